// A Russian line spoken by the real local voice server, through the speaking engine, the
// stream player and the libpulse output, heard on the test environment's null sink: its
// monitor is recorded and measured. Run under scripts/test-env.
#include "speech/speech_engine.h"

#include "localtts/local_stream_player.h"
#include "localtts/local_voice_engine.h"
#include "platform/linux/pulse_audio_output.h"
#include "speech/local_voice_service.h"
#include "speech/remote_tts.h"
#include "support/sink_monitor.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::SinkMonitor;

TEST(SpeechEngineSound, RussianLineOfTheLocalServerIsHeardOnTheSink)
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) GTEST_SKIP() << "needs the sound server of scripts/test-env";
    QTemporaryDir dir;
    // The engine gets a temporary base directory and a settings reader that returns the fallback
    // each time, so the run depends neither on the user's own voice files nor on stored
    // preferences.
    LocalVoiceEngine::Options engineOptions;
    engineOptions.paths.base = dir.filePath("LocalTTS");
    engineOptions.paths.program = QStringLiteral(TOLVERAMIN_BINARY_DIR "/bin/tolveramin-voiced");
    engineOptions.setting = [](const QString&, const QString& fallback) { return fallback; };
    LocalVoiceEngine voices(engineOptions);
    if (!voices.isInstalled()) GTEST_SKIP() << "espeak-ng's data is not installed";
    LocalVoiceEngineService local(voices);

    // The player and the engine borrow these objects through raw pointers. Locals are destroyed in
    // reverse order, so declaring the output, player and remote before the engine lets them
    // outlive it.
    PulseAudioOutput output;
    LocalStreamPlayer::Options playerOptions;
    playerOptions.output = &output;
    LocalStreamPlayer player(playerOptions);
    RemoteTTS remote;
    QStringList log, errors;
    SpeechEngine::Options options;
    options.local = &local;
    options.player = &player;
    options.remote = &remote;
    options.log = [&](const QString& line) { log << line; };
    SpeechEngine engine(options);
    engine.onError = [&](const QString& e) { errors << e; };

    SinkMonitor monitor;
    ASSERT_TRUE(monitor.start()) << "no monitor of the default sink";
    // Recording has to start before the line is queued: these first 24000 samples are the quiet
    // that the lead-in check measures.
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.size() >= 48000 / 2; }, 10000));  // half a second of quiet

    SpeechSettings settings;
    settings.voiceID = [](Gender, VoiceProvider) { return std::optional<QString>(QStringLiteral("male_deep")); };
    SpeechLine line;
    line.text = QStringLiteral("Привет! Это проверка звука: строку слышно в динамиках.");
    line.gender = Gender::Male;
    line.language = DubLanguage::Russian;
    line.provider = VoiceProvider::Local;
    engine.enqueue(line, settings);
    // qWaitFor() keeps the event loop turning, which the engine needs to make progress while this
    // thread waits.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.isBusy(); }, 60000));
    ASSERT_TRUE(errors.isEmpty()) << errors.join(' ').toStdString();
    // The size is read before the extra wait, so the tail does not count towards the length. More
    // than 96000 samples means over two seconds, the quiet half second included.
    const std::size_t spoken = monitor.size();
    QTest::qWait(300);  // the last 40 ms of the stream and the server's latency
    ASSERT_GT(spoken, 48000u * 2);

    const auto [loudest, leadInQuietest] = monitor.levels(8);
    ::testing::Test::RecordProperty("loudest_dbfs", std::to_string(loudest));
    ::testing::Test::RecordProperty("lead_in_dbfs", std::to_string(leadInQuietest));
    // Both bounds are needed: a loud peak shows that sound arrived, and the quiet lead-in shows
    // that it was not there already.
    EXPECT_GT(loudest, -30.0) << "the line is heard on the sink";
    EXPECT_LT(leadInQuietest, -80.0) << "nothing was heard before it";
    voices.stop();
}

}  // namespace
}  // namespace tolveramin
