// LocalVoiceEngine with the real tolveramin-voiced: start, speech in every voice of every
// language, custom voices, translation and recognition, end to end.
#include "localtts/local_voice_engine.h"

#include "voiceserver/espeak_synth.h"
#include "voiceserver/pitch_tracker.h"
#include "voiceserver/wav_file.h"

#include "engine_test_support.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sstream>

namespace tolveramin {
namespace {

using test::run;
using Kind = LocalEngineStatus::Kind;

// Gives nothing when the file can't be read, when it can't be decoded, or when the tracker finds
// no median pitch. The engine gets this function as its way to measure voices, and the test of
// blended voices calls it directly.
std::optional<double> measuredPitch(const QString& wavPath)
{
    const auto bytes = voiced::WavFile::readAll(wavPath.toStdString());
    const auto audio = bytes ? voiced::WavFile::decode(*bytes) : std::nullopt;
    if (!audio) return std::nullopt;
    const auto hz = voiced::PitchTracker::median(audio->samples, audio->rate);
    return hz ? std::optional<double>(*hz) : std::nullopt;
}

// Returns 0 for an empty answer, so a speech result without samples fails the loudness checks as
// well.
float peak(const std::vector<float>& samples)
{
    float p = 0;
    for (float s : samples) p = std::max(p, std::abs(s));
    return p;
}

// Speaks the text inside the test process, not through the server, so the input for speech
// detection and recognition does not depend on the server's own voices. The blocks are gathered in
// order and then brought from the synthesizer's rate to 16000 Hz.
std::vector<float> fixtureSpeech16k(const std::string& text, const std::string& language, const voiced::VoiceParams& voice)
{
    std::vector<float> out;
    voiced::EspeakSynth::synthesize(text, language, voice, 1.0, [&](const float* s, std::size_t n) {
        out.insert(out.end(), s, s + n);
        return true;
    });
    return LocalVoiceEngine::resample(out, voiced::EspeakSynth::sampleRate(), 16000);
}

// All cases share one engine and one server, which saves a start for each. The price is that state
// carries over: the first case expects a stopped engine, custom voices have to be deleted by the
// case that made them, and the last case ends the server.
class LocalVoiceEngineServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir();
        LocalVoiceEngine::Options options;
        options.paths.base = s_dir->filePath("LocalTTS");
        options.paths.program = QStringLiteral(TOLVERAMIN_BINARY_DIR "/bin/tolveramin-voiced");
        // Answers with the fallback for any setting, so the user's own settings have no influence
        // on the result.
        options.setting = [](const QString&, const QString& fallback) { return fallback; };
        options.wavPitch = measuredPitch;
        s_engine = new LocalVoiceEngine(options);
    }
    static void TearDownTestSuite()
    {
        // The engine goes first, because its files lie in the directory that the second line
        // removes.
        delete s_engine;
        delete s_dir;
    }
    void SetUp() override
    {
        // Skipping in SetUp keeps the body of the test from running at all.
        if (!s_engine->isInstalled()) GTEST_SKIP() << "espeak-ng's data is not installed";
        // Needed by fixtureSpeech16k(), which uses the synthesizer in this process.
        ASSERT_TRUE(voiced::EspeakSynth::initialize());
    }
    static LocalVoiceEngine& engine() { return *s_engine; }
    // Called at the start of most cases, so that a case can also run alone, without the one that
    // starts the server. A failed assertion here ends only this function; the case goes on and
    // fails at its own checks.
    static void ready()
    {
        ASSERT_TRUE(run(engine().waitReady(DubLanguage::Russian, QString("8bit"))));
    }

    static QTemporaryDir* s_dir;
    static LocalVoiceEngine* s_engine;
};
QTemporaryDir* LocalVoiceEngineServerTest::s_dir = nullptr;
LocalVoiceEngine* LocalVoiceEngineServerTest::s_engine = nullptr;

TEST_F(LocalVoiceEngineServerTest, StartsThroughStartingToReady)
{
    // Declared before `receiver`, so the list is still alive when the connection that writes to it
    // ends.
    QList<Kind> seen;
    // The engine is shared by every case: the connection must end with this one.
    QObject receiver;
    QObject::connect(&engine(), &LocalVoiceEngine::statusChanged, &receiver, [&] { seen << engine().status().kind; });
    // Holds only if no earlier case has started the shared engine, so this case must stay first in
    // the file.
    EXPECT_EQ(engine().status().kind, Kind::Stopped);
    engine().start("8bit");
    ASSERT_TRUE(QTest::qWaitFor([] { return engine().status().kind != Kind::Starting; }, 20000));
    // Compares the whole sequence, so a status reported twice or a detour through another one
    // fails too.
    EXPECT_EQ(seen, (QList<Kind>{Kind::Starting, Kind::Ready}));
    // Ready comes with the voices; the poll goes on until every part has loaded (the
    // translator may come a poll later on a busy machine).
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return engine().health().ru && engine().health().uk && engine().health().mt; }, 20000));
    // The server's log is the user's alone.
    const QFileInfo log(s_dir->filePath("LocalTTS/server.log"));
    ASSERT_TRUE(log.exists());
    // Masks out all but the read and write bits of group and others; what remains must be empty,
    // whatever the owner's own bits are.
    EXPECT_EQ(log.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                   | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST_F(LocalVoiceEngineServerTest, EveryVoiceSpeaksEveryLanguageAudibly)
{
    ready();
    struct Line { DubLanguage language; QString text; };
    const Line lines[] = {
        {DubLanguage::Russian, "Ты опоздал. Корабль ушёл ещё утром, но я знаю другой путь."},
        {DubLanguage::Ukrainian, "Ти запізнився. Корабель пішов ще вранці, але я знаю інший шлях."},
        {DubLanguage::Spanish, "Llegas tarde. El barco se fue esta mañana, pero conozco otro camino."},
        {DubLanguage::Portuguese, "Você chegou tarde. O navio partiu de manhã, mas conheço outro caminho."},
    };
    // Runs through the full list of each language. The voice's id goes into the messages, since
    // the position in the code would not tell which voice failed.
    for (const Line& line : lines) {
        auto voices = engine().voices(line.language);
        ASSERT_TRUE(voices.ok()) << voices.failure().logText.toStdString();
        ASSERT_GE(voices->size(), 8);
        for (const LocalVoice& voice : *voices) {
            auto speech = run(engine().synthesize(line.text, line.language, voice.id));
            ASSERT_TRUE(speech.ok()) << voice.id.toStdString();
            // An answer can arrive without an error and still be almost silent or cut short, so
            // both loudness and length are checked.
            EXPECT_GT(peak(speech->samples), 0.01f) << voice.id.toStdString();
            EXPECT_GT(speech->samples.size() / speech->rate, 0.8) << voice.id.toStdString();
        }
    }
}

TEST_F(LocalVoiceEngineServerTest, TheListsHaveMenAndWomenSpreadOverPitch)
{
    ready();
    const auto women = engine().ruVoicePitches(Gender::Female);
    const auto men = engine().ruVoicePitches(Gender::Male);
    ASSERT_GE(women.size(), 5);
    ASSERT_GE(men.size(), 5);
    // Sorted by pitch, lowest first; the women's middle voice sits above the men's.
    EXPECT_LE(women.front().second, women.back().second);
    // Compares the middle entries, not the extremes, so one low woman's voice or one high man's
    // voice does not decide the result.
    EXPECT_GT(women[women.size() / 2].second, men[men.size() / 2].second);
    EXPECT_GT(men.back().second - men.front().second, 30.0);
    auto uk = engine().voices(DubLanguage::Ukrainian);
    ASSERT_TRUE(uk.ok());
    int ukWomen = 0;
    // Adds 1 for each woman. The remainder checked below holds everyone else, voices of unknown
    // gender included.
    for (const LocalVoice& v : *uk) ukWomen += v.gender == Gender::Female;
    EXPECT_GE(ukWomen, 2);
    EXPECT_GE(uk->size() - ukWomen, 2);
}

TEST_F(LocalVoiceEngineServerTest, DesignedAndBlendedVoicesAppearAndCanBeDeleted)
{
    ready();
    // On success the result is the id of the new voice, which the later steps use to find, speak
    // and delete it.
    auto designed = run(engine().designVoice("Ведьма", Gender::Female, "старая женщина, высокий звонкий голос", "8bit"));
    ASSERT_TRUE(designed.ok()) << designed.failure().userText.toStdString();
    auto blended = run(engine().blendVoice("Смесь", Gender::Male, "", "male_bass", "male_young", 0.5, "8bit"));
    ASSERT_TRUE(blended.ok()) << blended.failure().userText.toStdString();

    const QList<LocalVoice> custom = engine().customVoices();
    // The exact count relies on no other custom voice being left in the shared directory.
    ASSERT_EQ(custom.size(), 2);
    EXPECT_EQ(custom[0], (LocalVoice{*designed, "Ведьма", Gender::Female, "custom"}));
    EXPECT_EQ(custom[1], (LocalVoice{*blended, "Смесь", Gender::Male, "custom"}));

    const auto women = engine().ruVoicePitches(Gender::Female);
    const auto found = std::find_if(women.begin(), women.end(), [&](const auto& p) { return p.first == *designed; });
    ASSERT_NE(found, women.end());
    // The description asks for a high, ringing voice, and the measured pitch has to follow it.
    EXPECT_GT(found->second, 160.0);
    // A blend sounds between its two voices.
    const auto sample = [&](const QString& id) { return measuredPitch(engine().base() + "/voices/ru/" + id + ".wav"); };
    const auto low = sample("male_bass"), high = sample("male_young"), mid = sample(*blended);
    ASSERT_TRUE(low && high && mid);
    EXPECT_GT(*mid, *low);
    EXPECT_LT(*mid, *high);

    auto speech = run(engine().synthesize("Кто здесь?", DubLanguage::Russian, *designed));
    ASSERT_TRUE(speech.ok());
    EXPECT_GT(peak(speech->samples), 0.01f);

    // Besides testing deletion, this leaves the shared engine without custom voices for the cases
    // that follow.
    EXPECT_TRUE(run(engine().deleteVoice(*designed, "8bit")).ok());
    EXPECT_TRUE(run(engine().deleteVoice(*blended, "8bit")).ok());
    EXPECT_TRUE(engine().customVoices().isEmpty());
    // The same id a second time: the voice is gone, so the call has to report a failure and not
    // succeed silently.
    auto again = run(engine().deleteVoice(*designed, "8bit"));
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.failure().userText, "Не удалось удалить голос.");
}

TEST_F(LocalVoiceEngineServerTest, TranslatesARussianLineIntoUkrainian)
{
    ready();
    auto translated = run(engine().translate("Привет, это проверка голоса.", "8bit"));
    ASSERT_TRUE(translated.ok()) << translated.failure().userText.toStdString();
    // Only two words are looked for, which leaves the translator free in the rest of its wording.
    EXPECT_TRUE(translated->contains("Привіт")) << translated->toStdString();
    EXPECT_TRUE(translated->contains("перевірка")) << translated->toStdString();
}

TEST_F(LocalVoiceEngineServerTest, VadMarksSpeechAndNotSilence)
{
    ready();
    const std::vector<float> speech = fixtureSpeech16k("Мы уходим на рассвете, будь готов.", "ru", {"m3", 40, 50, 170});
    auto speechProbs = run(engine().vad(speech, "selfcheck"));
    ASSERT_TRUE(speechProbs.ok());
    const auto speaking = std::count_if(speechProbs->begin(), speechProbs->end(), [](float p) { return p > 0.5f; });
    // More than half of the probabilities must lie above 0.5; pauses and the ends of the sentence
    // may stay below. The cast gives both sides a signed type, as count_if returns one.
    EXPECT_GT(speaking, static_cast<long>(speechProbs->size() / 2));
    // 32000 samples are two seconds at 16000 Hz.
    auto silenceProbs = run(engine().vad(std::vector<float>(32000, 0.0f), "selfcheck"));
    ASSERT_TRUE(silenceProbs.ok());
    // The number of probabilities is checked first, since an empty answer would also contain no
    // speech and pass the next line.
    EXPECT_EQ(silenceProbs->size(), 63u);
    EXPECT_EQ(std::count_if(silenceProbs->begin(), silenceProbs->end(), [](float p) { return p > 0.5f; }), 0);
}

TEST_F(LocalVoiceEngineServerTest, TranscribesAnEnglishSentence)
{
    ready();
    // espeak-ng's Klatt voice is the one PocketSphinx's English model hears best.
    const std::string sentence = "this is a test of the speech recognition system";
    auto heard = run(engine().transcribe(fixtureSpeech16k(sentence, "en-us", {"klatt", 50, 50, 140}), "en", "8bit"));
    ASSERT_TRUE(heard.ok()) << heard.failure().userText.toStdString();
    const QStringList words = heard->text.split(' ', Qt::SkipEmptyParts);
    std::istringstream expected(sentence);
    int total = 0, found = 0;
    // Counts the words of the sentence that appear anywhere in the result, without regard to
    // order. With nine words, six found give 0.67 and pass, five give 0.56 and fail.
    for (std::string w; expected >> w; ++total) found += words.contains(QString::fromStdString(w));
    EXPECT_GE(double(found) / total, 0.6) << heard->text.toStdString();
    // The refusal is about the language, so a second of silence is enough as input.
    auto russian = run(engine().transcribe(std::vector<float>(16000, 0.0f), "ru", "8bit"));
    ASSERT_FALSE(russian.ok());
    EXPECT_EQ(russian.failure().userText, "Whisper: ошибка 422");
}

TEST_F(LocalVoiceEngineServerTest, SetUpWritesTheCataloguesWithVisibleProgress)
{
    // Uses its own engine and an empty directory, because the shared one may already hold the
    // catalogues and set-up would have nothing to show.
    QTemporaryDir fresh;
    LocalVoiceEngine::Options options;
    options.paths.base = fresh.filePath("LocalTTS");
    options.paths.program = QStringLiteral(TOLVERAMIN_BINARY_DIR "/bin/tolveramin-voiced");
    LocalVoiceEngine setUp(options);
    QStringList steps;
    QObject::connect(&setUp, &LocalVoiceEngine::installChanged, [&] {
        // The signal may come again while the step stays the same, so only a change of text is
        // recorded.
        if (steps.isEmpty() || steps.back() != setUp.installStep()) steps << setUp.installStep();
    });
    setUp.install();
    // install() returns while the work is still going on; the end is seen only when the flag
    // falls.
    EXPECT_TRUE(setUp.isInstalling());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !setUp.isInstalling(); }, 30000));
    EXPECT_EQ(setUp.installError(), "");
    EXPECT_EQ(setUp.installStep(), "Готово");
    EXPECT_EQ(setUp.installProgress(), 1.0);
    EXPECT_GT(steps.size(), 10);   // one step per voice
    EXPECT_TRUE(QFile::exists(fresh.filePath("LocalTTS/voices/ru/voices.json")));
    EXPECT_TRUE(QFile::exists(fresh.filePath("LocalTTS/voices/uk.json")));
    EXPECT_TRUE(QFile::exists(fresh.filePath("LocalTTS/install.log")));
    // The same engine must find the new lists without being built again.
    auto voices = setUp.voices(DubLanguage::Russian);
    ASSERT_TRUE(voices.ok());
    EXPECT_EQ(voices->size(), 22);
}

TEST_F(LocalVoiceEngineServerTest, SelfCheckPassesEveryBuiltInPart)
{
    QStringList steps;
    // No ready() before this: starting the engine is the first step of the self-check itself, as
    // the list of steps confirms at the end.
    const auto rows = run(engine().selfCheck("8bit", [&](const QString& step) { steps << step; }));
    QStringList titles;
    for (const SelfCheckItem& row : rows) titles << row.title;
    // Stops the test when the rows differ, because the checks below reach into them by index.
    ASSERT_EQ(titles, (QStringList{"Движок на компьютере", "Русский голос Qwen", "Русский голос ZONOS3", "Украинский голос",
                                   "Перевод RU→UA", "Распознавание Whisper", "Поиск речи (VAD)", "Отпечаток голоса героя"}));
    for (const SelfCheckItem& row : rows) {
        SCOPED_TRACE(row.title.toStdString() + ": " + row.detail.toStdString());
        // The built-in recogniser hears English only: Russian recognition comes with the voice pack.
        EXPECT_EQ(row.ok, row.title == "Распознавание Whisper" ? std::nullopt : std::optional<bool>(true));
    }
    // Fits a detail such as "первый звук через 0.25 с, фраза 2.4 с": two decimals for the first
    // sound, one for the length of the phrase.
    EXPECT_TRUE(rows[1].detail.contains(QRegularExpression("^первый звук через \\d+\\.\\d\\d с, фраза \\d+\\.\\d с$")))
        << rows[1].detail.toStdString();
    EXPECT_TRUE(rows[4].detail.startsWith("«")) << rows[4].detail.toStdString();
    EXPECT_EQ(steps.first(), "Запускаю движок…");
    EXPECT_EQ(steps.last(), "Определяю голос героя…");
}

// Runs last in the file: it ends the shared server.
TEST_F(LocalVoiceEngineServerTest, StopEndsTheServer)
{
    ready();
    engine().stop();
    EXPECT_EQ(engine().status().kind, Kind::Stopped);
    EXPECT_FALSE(engine().isRunning());
    // The engine's own status has just been checked; this asks the port itself, so a server that
    // lived on would be noticed.
    HttpRequest health = HttpRequest::get(QUrl(QStringLiteral("http://127.0.0.1:%1/health").arg(engine().port())));
    health.transferTimeout = std::chrono::milliseconds(2000);
    // The process may need a moment to go, so the request is repeated until it fails, for up to
    // five seconds. Here a failed request is the wanted result.
    bool closed = QTest::qWaitFor([&] { return !run(HttpClient::shared().send(health)).ok(); }, 5000);
    EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace tolveramin
