/*
 * Runs the key test from start to finish and checks the message for the user, the log lines and
 * the usage count. The fixture joins voice settings, voice list, usage meter and player, with a
 * stepping clock for exact durations and a fake audio output in place of a device. Requests to
 * OpenAI are redirected to a local fake server, while loading a remote voice list fails with a
 * fixed error. Each test picks a provider and a key, then runs the tester to its end.
 */
#include "speech/key_tester.h"

#include "core/service_hosts.h"
#include "fakes/fake_audio_output.h"
#include "fakes/fake_cloud_speech.h"
#include "fakes/temporary_voice_settings.h"
#include "localtts/local_stream_player.h"
#include "speech/remote_tts.h"
#include "speech/usage_meter.h"
#include "speech/voice_catalog.h"
#include "speech/voice_list_loader.h"
#include "speech_test_support.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using test::run;

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// A clock whose every reading is `step` seconds after the one before: a request "takes" that.
class SteppingClock final : public Clock {
public:
    explicit SteppingClock(double step) : m_step(step) {}
    SteadyTime now() const override
    {
        // Reading n, counted from 0, is 1000 hours plus n steps. Two neighbouring readings differ
        // by one step; any extra reading between them would lengthen the measured time by another.
        const SteadyTime t = SteadyTime(std::chrono::hours(1000)) + fromSeconds(m_step * m_calls);
        ++m_calls;
        return t;
    }
    // Wall time stands still, so the month key a test computes matches the one used for the usage
    // entry.
    WallTime wallNow() const override { return WallTime(std::chrono::seconds(1777914201)); }

private:
    double m_step;
    mutable int m_calls = 0;
};

class KeyTesterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()));
        m_store = std::make_unique<TemporaryVoiceSettings>();
        settings = &m_store->settings;
        // The loader function fails with this text whichever provider asks; the failed-load test
        // expects it after the tester's own prefix.
        catalog = std::make_unique<VoiceCatalog>(VoiceCatalog::Sources{
            {}, [](VoiceProvider, QString, DubLanguage, QString) -> QCoro::Task<Result<QList<RemoteVoice>>> {
                co_return Failure{FailureKind::HttpStatus, u("Gemini: для этого ключа нет моделей озвучки (TTS)."), {}};
            }});
        loader = std::make_unique<VoiceListLoader>(*settings, *catalog);
        usage = std::make_unique<UsageMeter>(m_store->defaults, clock);
        LocalStreamPlayer::Options options;
        options.output = &output;
        player = std::make_unique<LocalStreamPlayer>(options);
        tester = std::make_unique<KeyTester>(*settings, *loader, remote, *usage, *player, clock,
                                             [this](const QString& line) { log << line; });
        // Lets the key store finish its queued work and delivers the resulting events before a
        // test starts saving keys.
        ASSERT_TRUE(m_store->keys.waitIdle(10000));
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The tester goes before the player, loader and settings it was built on. The overrides
        // are cleared so that the next test does not inherit the address of a server that is gone.
        tester.reset();
        player.reset();
        loader.reset();
        m_store.reset();
        ServiceHosts::clearOverrides();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TemporaryVoiceSettings> m_store;  // made once XDG_DATA_HOME points into m_dir
    // Points into m_store and owns nothing, so it is valid only until TearDown resets that.
    VoiceSettings* settings = nullptr;
    std::unique_ptr<VoiceCatalog> catalog;
    std::unique_ptr<VoiceListLoader> loader;
    SteppingClock clock{1.234};  // a request read between two readings "takes" 1.234 s
    std::unique_ptr<UsageMeter> usage;
    FakeAudioOutput output;
    std::unique_ptr<LocalStreamPlayer> player;
    RemoteTTS remote;
    std::unique_ptr<KeyTester> tester;
    QStringList log;
};

TEST_F(KeyTesterTest, LocalEngineNeedsNoKeyAndAMissingKeyIsSaid)
{
    EXPECT_EQ(run(tester->run()), (KeyTester::Outcome{true, u("Этому сервису ключ не нужен.")}));
    settings->setProvider(VoiceProvider::OpenAI);
    EXPECT_EQ(run(tester->run()), (KeyTester::Outcome{false, u("Ключ не добавлен.")}));
}

TEST_F(KeyTesterTest, EmptyListAfterAFailedLoadReportsTheLoadError)
{
    // The key is saved first; without one the run would end with the missing-key answer and never
    // report the load error.
    settings->saveKey(u("g-key"), VoiceProvider::Gemini);
    settings->setProvider(VoiceProvider::Gemini);
    EXPECT_EQ(run(tester->run()),
              (KeyTester::Outcome{false, u("Ключ не сработал: Gemini: для этого ключа нет моделей озвучки (TTS).")}));
}

TEST_F(KeyTesterTest, RejectedKeyAndWorkingKey)
{
    const QByteArray tone = fakeMp3Tone(0.3);
    if (tone.isEmpty()) GTEST_SKIP() << "ffmpeg is needed to make the MP3 the fake answers with";
    FakeOpenAISpeech openAI("sk-good", tone);
    ASSERT_TRUE(ServiceHosts::setOverride("openai", openAI.server.baseUrl()).ok());
    settings->setProvider(VoiceProvider::OpenAI);

    settings->saveKey(u("sk-bad"), VoiceProvider::OpenAI);
    const QString rejected = u("OpenAI: неверный API-ключ или у ключа нет нужных прав.");
    EXPECT_EQ(run(tester->run()), (KeyTester::Outcome{false, u("Не работает: ") + rejected}));
    EXPECT_TRUE(log.contains(u("key test openAI: ") + rejected));
    // A rejected request must not be counted, so the month has no entry at all.
    EXPECT_FALSE(m_store->defaults.dictionaryValue(UsageMeter::monthKey(clock.wallNow())));

    settings->saveKey(u("sk-good"), VoiceProvider::OpenAI);
    // Cleared so that the line found below can only come from the second run.
    log.clear();
    const KeyTester::Outcome ok = run(tester->run());
    // The 1.234 s step is shown to the user with one decimal, 1.2, and logged with two, 1.23.
    EXPECT_EQ(ok, (KeyTester::Outcome{true, u("Ключ работает: ответ за 1.2 с. Сейчас прозвучит проверочная фраза.")}));
    EXPECT_TRUE(log.contains(u("key test openAI: ok, 1.23s")));
    const QJsonObject body = QJsonDocument::fromJson(openAI.server.requests().last().body).object();
    EXPECT_EQ(body.value("input").toString(), u("Проверка связи. Всё работает."));
    EXPECT_EQ(body.value("voice").toString(), u("nova")) << "the first voice of the list";
    // The test phrase has 29 characters, spaces and full stops included; UTF-8 bytes would give a
    // larger number.
    EXPECT_EQ(m_store->defaults.dictionaryValue(UsageMeter::monthKey(clock.wallNow()))->value("openAI").toDouble(), 29);
    // The phrase is played.
    ASSERT_TRUE(QTest::qWaitFor([&] { return output.isOpen(); }, 5000));
}

// phrase() is called without an object, so no fixture is needed.
TEST(KeyTesterPhrases, OnePhrasePerDubbingLanguage)
{
    EXPECT_EQ(KeyTester::phrase(DubLanguage::Ukrainian), u("Перевірка зв'язку. Усе працює."));
    EXPECT_EQ(KeyTester::phrase(DubLanguage::Spanish), u("Probando, probando. Todo funciona."));
    EXPECT_EQ(KeyTester::phrase(DubLanguage::Portuguese), u("Testando, testando. Tudo funcionando."));
}

}  // namespace
}  // namespace tolveramin
