// The program's speech wiring, end to end, for the four cloud voice services: the speech
// stack exactly as the program builds it (speaking engine, cloud hooks, voice catalogue,
// libpulse output) with a key saved for each service in turn, each service a loopback fake
// that answers as its API does with real speech made by espeak-ng. For each: the voice list
// loads into the settings, a voice is chosen from it, and a line spoken with that provider is
// heard on the test environment's sink; and the program itself lists the chosen service's voices
// with its saved key. Run under scripts/test-env.
#include "app/speech_stack.h"
#include "journal/credits_meter.h"

#include "core/pcm16_wav.h"
#include "core/service_hosts.h"
#include "cloudtts/cloud_voices.h"
#include "core/user_defaults.h"
#include "fakes/fake_cloud_voices.h"
#include "fakes/fake_local_engine_control.h"
#include "fakes/fake_secret_store.h"
#include "speech/api_key_store.h"
#include "speech/speech_engine.h"
#include "speech/speech_settings.h"
#include "speech/voice_list_loader.h"
#include "speech/voice_settings.h"
#include "support/qt_print.h"
#include "support/sink_monitor.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace tolveramin {
namespace {

using testing::SinkMonitor;

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

QStringList ids(const QList<RemoteVoice>& voices)
{
    QStringList out;
    for (const RemoteVoice& v : voices) out << v.id;
    return out;
}

struct Service {
    VoiceProvider provider;
    const char* host;            // the ServiceHosts id
    QString key;
    FakeCloudVoiceService* fake;
    QStringList listed;          // the voice list the settings should show
    QString maleVoice;           // the voice chosen for a male line
};

TEST(SpeechStackCloud, EachCloudServiceListsItsVoicesAndSpeaksALineHeardOnTheSink)
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) GTEST_SKIP() << "needs the sound server of scripts/test-env";
    for (const char* tool : {"espeak-ng", "ffmpeg"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) GTEST_SKIP() << tool << " is not installed";
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());

    // Real speech in each service's own format.
    const QString sentence = u("Проверка облачного голоса.");
    const QByteArray mp3At24k = espeakSpeech(sentence, {"-ar", "24000", "-b:a", "96k", "-f", "mp3"});
    const QByteArray rawAt24k = espeakSpeech(sentence, {"-ar", "24000", "-f", "s16le"});
    const QByteArray rawAt44k = espeakSpeech(sentence, {"-ar", "44100", "-f", "s16le"});
    const QByteArray mp3At32k = espeakSpeech(sentence, {"-ar", "32000", "-b:a", "128k", "-f", "mp3"});
    ASSERT_FALSE(mp3At24k.isEmpty() || rawAt24k.isEmpty() || rawAt44k.isEmpty() || mp3At32k.isEmpty());

    FakeAzureSpeech azure("az-e2e", mp3At24k);
    azure.setVoices({QJsonObject{{"ShortName", "ru-RU-SvetlanaNeural"}, {"LocalName", "Светлана"}, {"Gender", "Female"}, {"Locale", "ru-RU"}},
                     QJsonObject{{"ShortName", "en-GB-RyanNeural"}, {"LocalName", "Ryan"}, {"Gender", "Male"}, {"Locale", "en-GB"}},
                     QJsonObject{{"ShortName", "ru-RU-DmitryNeural"}, {"LocalName", "Дмитрий"}, {"Gender", "Male"}, {"Locale", "ru-RU"}}});
    FakeGeminiSpeech gemini("gm-e2e", rawAt24k);
    gemini.setModels({u("gemini-2.5-flash-preview-tts")});
    FakeCartesia cartesia("ca-e2e", pcm16Wav(rawAt44k, 44100));
    cartesia.setVoices({QJsonObject{{"id", "ca-anna"}, {"name", "Anna"}, {"gender", "feminine"}, {"language", "ru"}},
                        QJsonObject{{"id", "ca-ivan"}, {"name", "Ivan"}, {"gender", "masculine"}, {"language", "ru"}}});
    FakeMiniMax minimax("mm-e2e", mp3At32k);
    minimax.setVoices(QJsonObject{{"system_voice", QJsonArray{QJsonObject{{"voice_id", "Russian_Reliable_Man"}},
                                                              QJsonObject{{"voice_id", "Russian_Kind_Lady"}},
                                                              QJsonObject{{"voice_id", "English_Graceful_Lady"}}}}});

    const Service services[] = {
        {VoiceProvider::Azure, "azure", u("az-e2e"), &azure, {"ru-RU-DmitryNeural", "ru-RU-SvetlanaNeural"}, u("ru-RU-DmitryNeural")},
        {VoiceProvider::Gemini, "gemini", u("gm-e2e"), &gemini, ids(CloudVoices::geminiVoices()), u("Algenib")},
        {VoiceProvider::Cartesia, "cartesia", u("ca-e2e"), &cartesia, {"ca-anna", "ca-ivan"}, u("ca-ivan")},
        {VoiceProvider::MiniMax, "minimax", u("mm-e2e"), &minimax, {"Russian_Reliable_Man", "Russian_Kind_Lady"}, u("Russian_Reliable_Man")},
    };
    for (const Service& s : services) ASSERT_TRUE(ServiceHosts::setOverride(QLatin1String(s.host), s.fake->server.baseUrl()).ok());

    FakeSecretStore secrets;
    ApiKeyStore keys(secrets, dir.filePath("data/TOLVERAMIN/keys.json"));
    FakeLocalEngineControl localEngine;
    VoiceSettings settings(UserDefaults::standard(), keys, localEngine);
    SpeechStack stack(settings);
    QStringList errors;
    stack.engine().onError = [&](const QString& e) { errors << e; };

    SinkMonitor monitor;
    ASSERT_TRUE(monitor.start()) << "no monitor of the default sink";
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.size() >= SinkMonitor::kRate / 2; }, 10000));

    CreditsMeter& credits = CreditsMeter::shared();
    const double geminiBefore = credits.spent(VoiceProvider::Gemini, CreditsMeter::kVoice);
    for (const Service& s : services) {
        const std::string name = title(s.provider).toStdString();
        // What the user does: chooses the provider and saves its key.
        settings.setProvider(s.provider);
        settings.saveKey(s.key, s.provider);
        // The list of the service before shows until the new one has loaded.
        QTest::qWaitFor([&] { return stack.voiceLists().running() == 0 && ids(settings.voices()) == s.listed; }, 20000);
        ASSERT_EQ(ids(settings.voices()), s.listed) << name << ": " << settings.voicesError().toStdString();
        EXPECT_EQ(settings.voiceID(Gender::Male), s.maleVoice) << name;

        const std::size_t before = monitor.size();
        SpeechLine line;
        line.text = u("Это проверка облачного голоса: строку слышно.");
        line.gender = Gender::Male;
        line.language = DubLanguage::Russian;
        stack.engine().enqueue(line, SpeechSettings::from(settings, UserDefaults::standard()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !stack.engine().isBusy(); }, 30000)) << name;
        QTest::qWait(300);  // the tail of the stream reaches the monitor
        ASSERT_TRUE(errors.isEmpty()) << name << ": " << errors.join(' ').toStdString();
        EXPECT_EQ(s.fake->served(), 1) << name;
        const double loudest = monitor.loudestBetween(before, monitor.size());
        ::testing::Test::RecordProperty(name + "_loudest_dbfs", std::to_string(loudest));
        EXPECT_GT(loudest, -30.0) << name << ": the line is heard on the sink";
        EXPECT_GT(monitor.size() - before, SinkMonitor::kRate) << name << ": more than a second of sound";
    }
    // Gemini's token counts (12 in, 240 out) reach the credits meter; the others are not priced.
    ASSERT_TRUE(QTest::qWaitFor([&] { return credits.spent(VoiceProvider::Gemini, CreditsMeter::kVoice) > geminiBefore; }, 2000));
    EXPECT_NEAR(credits.spent(VoiceProvider::Gemini, CreditsMeter::kVoice) - geminiBefore, (12 * 0.5 + 240 * 10) / 1e6, 1e-9);
    for (VoiceProvider p : {VoiceProvider::Azure, VoiceProvider::Cartesia, VoiceProvider::MiniMax})
        EXPECT_EQ(credits.spent(p), 0) << title(p).toStdString();
    // The key went with every request, and only to its own service.
    for (const Service& s : services)
        for (const FakeHttpRequest& r : s.fake->server.requests())
            EXPECT_TRUE(r.headers.value("Authorization").endsWith(s.key.toUtf8()) || r.headers.value("x-goog-api-key") == s.key.toUtf8()
                        || r.headers.value("Ocp-Apim-Subscription-Key") == s.key.toUtf8())
                << title(s.provider).toStdString() << ' ' << r.path.toStdString();
    ServiceHosts::clearOverrides();
}


// The program itself: with a Gemini key saved (the old key file, which the program moves into
// the secret store) and Gemini chosen, it asks the service for the key's models as it starts,
// takes the key's speech model and shows Gemini's voices.
TEST(SpeechStackCloud, TheProgramListsTheVoicesOfTheChosenServiceWithItsSavedKey)
{
    const QString program = QStringLiteral(TOLVERAMIN_BINARY_DIR "/bin/tolveramin");
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs the test environment's X server";
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the program is not built";
    QTemporaryDir dir;
    for (const char* folder : {"config/TOLVERAMIN", "data/TOLVERAMIN", "home"}) ASSERT_TRUE(QDir().mkpath(dir.filePath(folder)));
    const auto write = [&](const char* path, const QJsonObject& object) {
        QFile file(dir.filePath(QLatin1String(path)));
        return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(object).toJson()) > 0;
    };
    ASSERT_TRUE(write("config/TOLVERAMIN/defaults.json",
                      QJsonObject{{"onboardingDone", true}, {"provider", "gemini"}, {"dubLanguage", "russian"}}));
    ASSERT_TRUE(write("data/TOLVERAMIN/keys.json", QJsonObject{{"gemini", "gm-program"}}));

    FakeGeminiSpeech gemini("gm-program");
    gemini.setModels({u("gemini-2.5-flash-preview-tts")});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.filePath("home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath("config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath("data"));
    env.insert(QStringLiteral("TOLVERAMIN_HOST_GEMINI"), gemini.server.baseUrl().toString());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess tolveramin;
    tolveramin.setProcessEnvironment(env);
    tolveramin.setProcessChannelMode(QProcess::ForwardedChannels);
    tolveramin.start(program, {});
    ASSERT_TRUE(tolveramin.waitForStarted(10000));
    const auto listed = [&] {
        for (const FakeHttpRequest& r : gemini.server.requests())
            if (r.path == u("/v1beta/models") && r.headers.value("x-goog-api-key") == "gm-program") return true;
        return false;
    };
    const bool asked = QTest::qWaitFor(listed, 60000);
    const auto log = [&] {
        QFile file(dir.filePath("data/TOLVERAMIN/diagnostics.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QTest::qWaitFor([&] { return log().contains(u("gemini tts model: ")); }, 10000);
    tolveramin.terminate();
    if (!tolveramin.waitForFinished(10000)) tolveramin.kill();
    ASSERT_TRUE(asked) << log().toStdString();
    EXPECT_TRUE(log().contains(u("gemini tts model: gemini-2.5-flash-preview-tts"))) << log().toStdString();
    // The key went nowhere but to the service's own address.
    for (const FakeHttpRequest& r : gemini.server.requests()) EXPECT_EQ(r.headers.value("x-goog-api-key"), "gm-program");
}

}  // namespace
}  // namespace tolveramin
