// Export on one installation and import on another, against the real local voice server: the
// character's own voice travels with it, is installed under its id, and speaks; an engine that
// is not running is started for the import at the quality the settings run it with.
#include "core/user_defaults.h"
#include "fakes/fake_clock.h"
#include "fakes/temporary_voice_settings.h"
#include "localtts/local_voice_engine.h"
#include "speakers/character_exchange.h"
#include "speakers/character_library.h"
#include "speakers/local_engine_voices.h"
#include "speakers/wav_pitch.h"
#include "support/pcm_wav.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <numbers>

namespace tolveramin {
namespace {

// Takes the task by value, so it lives in this coroutine until it is done, and returns its result
// inside an optional.
template <typename T>
QCoro::Task<std::optional<T>> held(QCoro::Task<T> task)
{
    co_return co_await std::move(task);
}
template <typename T>
T run(QCoro::Task<T>&& task)
{
    // waitFor runs an event loop until the task ends, so signals are still served while the test
    // waits. The optional holds a value here, since held() fills it with the task's result.
    return std::move(*QCoro::waitFor(held(std::move(task))));
}

// One installation: its own data folder, settings and local engine.
struct Installation {
    explicit Installation(const QString& root)
        : defaults(root + "/config/defaults.json")
    {
        LocalVoiceEngine::Options options;
        options.paths.base = root + "/data/LocalTTS";
        options.paths.program = QStringLiteral(TOLVERAMIN_BINARY_DIR "/bin/tolveramin-voiced");
        // Each setting falls back to the value the engine itself proposes, as if nothing had been
        // stored.
        options.setting = [](const QString&, const QString& fallback) { return fallback; };
        options.wavPitch = [](const QString& path) { return WavPitch::median(path); };
        engine = std::make_unique<LocalVoiceEngine>(options);
        CharacterLibrary::Options libraryOptions;
        // The library is given the addresses of two members. They are declared above it, so they
        // are destroyed after it.
        libraryOptions.defaults = &defaults;
        libraryOptions.clock = &clock;
        libraryOptions.dataFolder = root + "/data";
        library = std::make_unique<CharacterLibrary>(libraryOptions);
    }
    ~Installation()
    {
        // The engine counts as stopped once isRunning() turns false, and the wait comes before the
        // members and the test's temporary folder go away. It gives up after 5 seconds without
        // failing the test.
        engine->stop();
        (void)QTest::qWaitFor([this] { return !engine->isRunning(); }, 5000);
    }

    UserDefaults defaults;
    FakeClock clock;
    std::unique_ptr<LocalVoiceEngine> engine;
    std::unique_ptr<CharacterLibrary> library;
};

float peak(const std::vector<float>& samples)
{
    float p = 0;
    for (const float s : samples) p = std::max(p, std::abs(s));
    return p;
}

TEST(CharacterExchangeServer, TheOwnVoiceTravelsWithTheCharacterAndSpeaks)
{
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath("xdg").toUtf8());
    QByteArray exported;
    QString voiceID;
    {
        // The first installation lives in its own block, so its engine is told to stop and waited
        // for before the second installation is created. Just the exported bytes and the voice's
        // id are carried over.
        Installation home(dir.filePath("home"));
        if (!home.engine->isInstalled()) GTEST_SKIP() << "espeak-ng's data is not installed";
        auto designed = run(home.engine->designVoice(QStringLiteral("Капитан"), Gender::Male,
                                                     QStringLiteral("низкий хриплый голос старого моряка"), QStringLiteral("8bit")));
        ASSERT_TRUE(designed.ok()) << designed.failure().logText.toStdString();
        voiceID = *designed;
        const GameCharacter captain = home.library->registerSpeaker(QStringLiteral("Капитан Прайс"), Gender::Male);
        home.library->setVoice(voiceID, QStringLiteral("local.ru"), captain.id, true);
        // The character also gets a voice under a second engine key, yet the export is expected to
        // carry one recording, that of the local voice.
        home.library->setVoice(QStringLiteral("onyx"), QStringLiteral("openAI"), captain.id, true);
        home.library->renameProfile(QStringLiteral("Морская игра"));
        exported = home.library->exportData(home.engine->base());
    }
    const auto json = nlohmann::json::parse(exported.toStdString());
    ASSERT_EQ(json["voices"].size(), 1u);
    EXPECT_EQ(json["voices"][0]["id"], voiceID.toStdString());

    Installation away(dir.filePath("away"));
    LocalEngineVoices voices(*away.engine, [] { return QStringLiteral("8bit"); });
    // Either outcome will do: the list cannot be read yet, or it can and lacks the voice.
    ASSERT_FALSE(voices.russianVoiceIDs().ok() && voices.russianVoiceIDs()->contains(voiceID));
    const auto imported = run(away.library->importData(exported, voices));
    ASSERT_TRUE(imported.ok()) << imported.failure().logText.toStdString();
    EXPECT_EQ(imported->game, QStringLiteral("Морская игра"));
    EXPECT_EQ(imported->heroes, 1);
    EXPECT_EQ(imported->voices, 1);

    const auto captain = away.library->character(QStringLiteral("Капитан Прайс"));
    ASSERT_TRUE(captain.has_value());
    EXPECT_EQ(captain->voice("local.ru"), voiceID);
    const auto listed = voices.russianVoiceIDs();
    ASSERT_TRUE(listed.ok());
    EXPECT_TRUE(listed->contains(voiceID));
    // The installed recording is the exported one, and the voice speaks.
    QFile recording(away.engine->base() + "/voices/ru/" + voiceID + ".wav");
    ASSERT_TRUE(recording.open(QIODevice::ReadOnly));
    // Equal base64 text means equal bytes, so the installed file must match the exported recording
    // exactly.
    EXPECT_EQ(recording.readAll().toBase64().toStdString(), json["voices"][0]["wav"].get<std::string>());
    auto speech = run(away.engine->synthesize(QStringLiteral("Все по местам, отдать швартовы!"), DubLanguage::Russian, voiceID));
    ASSERT_TRUE(speech.ok()) << speech.failure().logText.toStdString();
    // A peak above 0.01 rules out silence, and the length check rules out a fragment of 0.8
    // seconds or less.
    EXPECT_GT(peak(speech->samples), 0.01f);
    EXPECT_GT(speech->samples.size() / speech->rate, 0.8);

    // A second import of the same file installs nothing more.
    const auto again = run(away.library->importData(exported, voices));
    ASSERT_TRUE(again.ok());
    // The voice is already installed under the same id, so the count is 0, while the game comes in
    // again and its taken name gets a number added.
    EXPECT_EQ(again->voices, 0);
    EXPECT_EQ(again->game, QStringLiteral("Морская игра (2)"));
}

TEST(CharacterExchangeServer, AStoppedEngineIsStartedForTheImportAtTheQualityTheSettingsRun)
{
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath("xdg").toUtf8());
    Installation away(dir.filePath("away"));
    if (!away.engine->isInstalled()) GTEST_SKIP() << "espeak-ng's data is not installed";
    // Settings that were never changed: no quality stored anywhere.
    TemporaryVoiceSettings program;
    ASSERT_FALSE(program.defaults.stringValue(QStringLiteral("localQuality")).has_value());
    LocalEngineVoices voices(*away.engine, [&] { return program.settings.localQuality(); });
    ASSERT_FALSE(away.engine->isRunning());

    std::vector<double> tone(16000);
    // One second of a 190 Hz sine at amplitude 0.3: 16000 samples at 16000 a second, about 84
    // samples to a period (16000 / 190).
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.3 * std::sin(2 * std::numbers::pi * 190.0 * double(i) / 16000.0);
    ExportFile file;
    file.game = QStringLiteral("Порт");
    // The test sets just a game name and one voice, so it is the voice that makes the import need
    // the engine.
    file.voices = {{QStringLiteral("custom_port1"), QStringLiteral("male"), QStringLiteral("Боцман"), {}, std::nullopt,
                    testing::pcm16Wav(tone, 1, 16000)}};
    const auto imported = run(away.library->importData(encodeExportFile(file), voices));
    ASSERT_TRUE(imported.ok()) << imported.failure().logText.toStdString();
    EXPECT_EQ(imported->voices, 1) << imported->problem.toStdString();
    // The engine runs as the settings would start it, so their own start leaves it running.
    EXPECT_EQ(away.engine->runningQuality(), program.settings.localQuality());
    // The spy is attached after the import, so it counts just the status changes that follow.
    // Asking for the quality that is already running must cause none before start() returns; a
    // restart announced there would raise the count.
    QSignalSpy restarted(away.engine.get(), &LocalVoiceEngine::statusChanged);
    away.engine->start(program.settings.localQuality(), false);
    EXPECT_EQ(restarted.count(), 0);
    EXPECT_TRUE(away.engine->isRunning());
}

}  // namespace
}  // namespace tolveramin
