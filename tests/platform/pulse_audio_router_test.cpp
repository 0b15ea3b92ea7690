/*
 * Runs the router against a live PulseAudio server, with a tone-playing child process standing in
 * for the game and a meter listening on a private sink. The fixture starts the game, notes its
 * undisturbed level, and each test then lowers, reroutes or taps the sound and compares the
 * measured level, the sink and the state file with that start. Handles returned by the router are
 * scoped, so letting one go is the step that must undo its effect. The crash tests do the ducking
 * in a separate probe process, which can be killed without ending the test.
 */
#include "platform/linux/pulse_audio_router.h"

#include "core/file_notices.h"
#include "features/l10n.h"
#include "platform/sound_fixture.h"
#include "reader/game_audio_ducker.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <cerrno>
#include <cstring>

#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

namespace tolveramin {
namespace {

using testing::GameProcess;
using testing::MonitorMeter;
using testing::waitUntil;

// What a 15 % volume does to a level.
const double kDuckDb = 20.0 * std::log10(0.15);

// Multiplies every sample by a fixed factor, so the change in level at the sink can be worked out
// beforehand. The atomic counter lets the test thread read how many blocks came through while
// processing goes on.
class Scaler final : public AudioProcessor {
public:
    explicit Scaler(float factor) : m_factor(factor) {}
    void prepare(const AudioFormat& format) override { m_channels = format.channels; }
    void process(const float* in, float* out, std::size_t frames) noexcept override
    {
        // Samples are interleaved, so the loop runs over frames times channels: 480 stereo frames
        // are 960 values.
        for (std::size_t i = 0; i < frames * std::size_t(m_channels); ++i) out[i] = m_factor * in[i];
        blocks.fetch_add(1, std::memory_order_relaxed);
    }
    std::atomic<int> blocks{0};

private:
    float m_factor;
    int m_channels = 2;
};

// Keeps running totals instead of the audio itself, so the callback neither allocates nor locks,
// and the test can poll the atomics from its own thread.
class CountingTapSink final : public AudioTapSink {
public:
    void samplesArrived(std::span<const float> interleaved, const AudioFormat& format) noexcept override
    {
        // Counts single values, not frames: one stereo frame adds 2.
        samples.fetch_add(interleaved.size(), std::memory_order_relaxed);
        float peak = 0;
        for (float v : interleaved) peak = std::max(peak, std::abs(v));
        // Load and store are two steps, so the maximum relies on one thread at a time delivering
        // samples.
        if (peak > loudest.load(std::memory_order_relaxed)) loudest.store(peak, std::memory_order_relaxed);
        channels.store(format.channels, std::memory_order_relaxed);
    }
    std::atomic<std::size_t> samples{0};
    std::atomic<float> loudest{0};
    std::atomic<int> channels{0};
};

// Members are destroyed in reverse order: first the game, then the router, then the private sink,
// and the temporary directory last. The router therefore still has its sink and its state file's
// directory while it shuts down.
class PulseAudioRouterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a failed assertion in SetUp keeps the test body from running, so the tests may
        // take the sink and the tone file for granted.
        if (!testing::haveSoundServer()) GTEST_SKIP() << "needs the PulseAudio of scripts/test-env";
        m_sink = std::make_unique<testing::PrivateSink>();
        ASSERT_TRUE(m_sink->ok());
        ASSERT_TRUE(m_dir.isValid());
        m_tone = m_dir.filePath(QStringLiteral("tone.wav"));
        // Both channels carry the same 440 Hz sine with a peak of 0.5. The tap test relies on that
        // peak.
        ASSERT_TRUE(testing::writeStereoWav(m_tone, 120, [](double t) {
            const double v = 0.5 * testing::sineAt(440, t);
            return std::pair{v, v};
        }));
        m_options.stateFile = m_dir.filePath(QStringLiteral("audio-routing.json"));
        // The process id keeps test processes running side by side from claiming the same sink
        // name.
        m_options.duckSinkName = QStringLiteral("tolveramin_duck_%1").arg(QCoreApplication::applicationPid());
    }

    // Starts the game and waits until the router sees its stream and the monitor its sound.
    void startGame(MonitorMeter& meter)
    {
        m_game = std::make_unique<GameProcess>(m_tone, m_sink->name());
        // A failed lookup and an empty list both mean "not yet", as the child needs a moment to
        // open its stream.
        ASSERT_TRUE(waitUntil([&] {
            auto streams = router().applicationStreams(game());
            return streams && !streams->isEmpty();
        }));
        // A sine of peak 0.5 lies near -6 dB by peak or -9 dB by RMS, so -15 dB is passed only
        // once the tone really sounds.
        ASSERT_TRUE(meter.waitForLevel([](double db) { return db > -15; }, 0.3));
        // Taken before anything is ducked; later checks are relative to this value, not to a fixed
        // level.
        m_baseDb = meter.levelDb(0.3);
    }

    PulseAudioRouter& router()
    {
        // Built on first use, so a test that needs other options must change m_options before its
        // first call of router() or startGame().
        if (!m_router) m_router = std::make_unique<PulseAudioRouter>(m_options);
        return *m_router;
    }
    // Dereferences m_game, so a game must have been started first.
    AudioApplication game() const { return AudioApplication{m_game->pid(), std::nullopt, {}}; }

    // Looks at the first stream only; an empty string stands for a failed lookup as well as for no
    // stream.
    QString sinkOfGame()
    {
        auto streams = router().applicationStreams(game());
        return streams && !streams->isEmpty() ? streams->first().sinkName : QString();
    }

    // Asks the server through pactl rather than the router, so the router's own view is not what
    // confirms that its sink came or went.
    static QString sinks()
    {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
        pactl.waitForFinished(5000);
        return QString::fromUtf8(pactl.readAllStandardOutput());
    }

    QTemporaryDir m_dir;
    std::unique_ptr<testing::PrivateSink> m_sink;
    QString m_tone;
    PulseAudioRouter::Options m_options;
    std::unique_ptr<PulseAudioRouter> m_router;
    std::unique_ptr<GameProcess> m_game;
    double m_baseDb = 0;
};

TEST_F(PulseAudioRouterTest, FindsTheGameThroughTheProcessTreeOfItsWindow)
{
    MonitorMeter meter(m_sink->name());
    ASSERT_NO_FATAL_FAILURE(startGame(meter));
    const auto streams = router().applicationStreams(game());
    ASSERT_TRUE(streams);
    ASSERT_EQ(streams->size(), 1);
    EXPECT_NE(streams->first().pid, m_game->pid()) << "the sound comes from the window process's child";
    EXPECT_EQ(streams->first().binary, QStringLiteral("pacat"));
    EXPECT_EQ(streams->first().sinkName, m_sink->name());

    // A process beside the game, not above it.
    QProcess other;
    other.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted());
    const AudioApplication stranger{other.processId(), std::nullopt, {}};
    const auto none = router().applicationStreams(stranger);
    // Having no streams is a successful, empty answer here, whereas asking for a volume handle for
    // the same process is a NotFound failure.
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
    const auto volume = router().controlVolume(stranger);
    ASSERT_FALSE(volume);
    EXPECT_EQ(volume.failure().kind, FailureKind::NotFound);
    EXPECT_EQ(volume.failure().userText,
              QStringLiteral("У приложения ещё нет звука — подключись к PS5 и нажми «Начать» снова."));
    Scaler same(1);
    EXPECT_FALSE(router().routeThrough(stranger, same));
    other.kill();
    other.waitForFinished();
}

TEST_F(PulseAudioRouterTest, VolumeFactorLowersTheGameAndTheHandleGivesItBack)
{
    MonitorMeter meter(m_sink->name());
    ASSERT_NO_FATAL_FAILURE(startGame(meter));
    auto volume = router().controlVolume(game());
    ASSERT_TRUE(volume);
    ASSERT_TRUE(volume.value()->setFactor(0.15));
    EXPECT_TRUE(QFile::exists(m_options.stateFile)) << "written before the change";
    // The factor applies to amplitude: 20·log10(0.15) is about -16.5 dB, so a game measured at -9
    // dB should settle near -25.5 dB.
    EXPECT_TRUE(meter.waitForLevel([&](double db) { return std::abs(db - (m_baseDb + kDuckDb)) < 1.0; }))
        << "base " << m_baseDb << " now " << meter.levelDb();

    // Destroying the handle is the whole release; no other call restores the volume or removes the
    // state file.
    volume.value().reset();
    EXPECT_TRUE(meter.waitForLevel([&](double db) { return std::abs(db - m_baseDb) < 0.5; }))
        << "base " << m_baseDb << " now " << meter.levelDb();
    EXPECT_FALSE(QFile::exists(m_options.stateFile)) << "nothing left to undo";
}

// The volume the server holds for a stream, first channel; -1 when it is not listed.
long streamVolume(quint32 index)
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    pactl.waitForFinished(5000);
    bool inBlock = false;
    for (const QByteArray& line : pactl.readAllStandardOutput().split('\n')) {
        const QByteArray t = line.trimmed();
        // The prefix is 12 characters long, so "Sink Input #42" leaves "42". Each new header sets
        // the flag again, which keeps another stream's volume line from being taken.
        if (t.startsWith("Sink Input #")) inBlock = t.mid(12).toUInt() == index;
        if (inBlock && t.startsWith("Volume:")) {
            // In "Volume: front-left: 65536 / 100% / 0.00 dB" the third word, 65536, is the raw
            // volume of the first channel.
            const QList<QByteArray> words = t.simplified().split(' ');
            return words.size() > 2 ? words[2].toLong() : -1;
        }
    }
    return -1;
}

// On a full disk the record that gives the game its volume back cannot be written: the game
// must not be lowered, and the ducker's status says why.
TEST_F(PulseAudioRouterTest, OnAFullDiskTheGameIsNotLoweredAndTheStatusSaysWhy)
{
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    const QString disk = m_dir.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << ")";
    // Also unmounts when a failed assertion returns early. As a local it goes before the fixture's
    // temporary directory is removed, and MNT_DETACH works even if something still holds a file
    // there.
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(disk)};
    {
        QFile filler(disk + QStringLiteral("/filler"));
        // Unbuffered, so a full disk shows up in the very write that no longer fits.
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        // At most 16 blocks of 4096 bytes fit in 64 KiB, so the short or failed write ends the
        // loop long before the limit of 100.
        for (int i = 0; i < 100 && filler.write(block) == block.size(); ++i) {}
    }
    // Has to come before startGame(), which creates the router from these options.
    m_options.stateFile = disk + QStringLiteral("/audio-routing.json");

    MonitorMeter meter(m_sink->name());
    ASSERT_NO_FATAL_FAILURE(startGame(meter));
    const auto streams = router().applicationStreams(game());
    ASSERT_TRUE(streams && !streams->isEmpty());
    const long full = streamVolume(streams->first().index);
    // Also rejects the -1 that streamVolume gives for a stream it cannot find.
    ASSERT_GT(full, 0);

    struct Case {
        const char* what;
        std::function<Failure()> duck;
    };
    GameAudioDucker ducker(router(), Clock::system());
    // The test calls tick() itself, so the ducking steps do not depend on an event loop.
    ducker.setTimerDriven(false);
    const auto duckWith = [&](DuckSettings settings) {
        // The settings are captured by value because the parameter is gone by the time the
        // returned function runs; the ducker is used by reference.
        return [&, settings]() -> Failure {
            ducker.setSettingsSource([settings] { return settings; });
            const Result<void> started = ducker.start(game());
            if (!started) return Failure{started.failure().kind, duckingFailedStatus(started.failure(), false), {}};
            ducker.updateDucking(true);
            for (int i = 0; i < 50; ++i) ducker.tick();
            // Reached only if ducking started after all. The empty failure carries no status text,
            // so the check in the loop reports it, and the ticks have given a wrong lowering the
            // chance to show.
            return Failure{};
        };
    };
    const QList<Case> cases{
        {"volume handle", [&]() -> Failure {
             auto volume = router().controlVolume(game());
             return volume ? Failure{} : volume.failure();
         }},
        {"ducker, whole sound", duckWith(DuckSettings{true, 0.15, false, false, 1})},
        {"ducker, voice band", duckWith(DuckSettings{true, 0.15, true, false, 1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Failure failed = c.duck();
        EXPECT_TRUE(failed.userText.contains(restoreNotSavedText())) << failed.userText.toStdString();
        // The checks up to the switch back are EXPECTs, so a failure still reaches it and later
        // cases do not run in Ukrainian.
        L10n::setUkrainian(true);
        EXPECT_FALSE(L10n::tr(failed.userText).contains(restoreNotSavedText())) << "no Ukrainian for the status";
        L10n::setUkrainian(false);
        EXPECT_EQ(streamVolume(streams->first().index), full) << "the game was lowered without its way back";
        EXPECT_EQ(sinkOfGame(), m_sink->name()) << "the game was moved without its way back";
        // One ducker serves several cases, so it is stopped before the next one starts it with
        // other settings.
        ducker.stop();
    }
    EXPECT_FALSE(QFile::exists(m_options.stateFile));
}

// A damaged routing state is told to the user, not only logged: the game may have been left
// quiet by the run that wrote it.
TEST_F(PulseAudioRouterTest, ADamagedRoutingStateIsToldToTheUser)
{
    QFile damaged(m_options.stateFile);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{ damaged");
    damaged.close();
    // No game is needed: reading the damaged file is enough to raise the notice and move the file
    // aside under a ".corrupt-" name.
    router().undoLeftoverRouting();
    // The notices are shared by the whole process, so only those naming this file are counted.
    EXPECT_EQ(FileNotices::shared().pending().filter(QStringLiteral("audio-routing.json")).size(), 1);
    const QStringList aside = QFileInfo(m_options.stateFile).dir().entryList({QStringLiteral("audio-routing.json.corrupt-*")});
    EXPECT_EQ(aside.size(), 1);
}

TEST_F(PulseAudioRouterTest, RouteSendsTheGameThroughTheProcessorAndBackAgain)
{
    MonitorMeter meter(m_sink->name());
    ASSERT_NO_FATAL_FAILURE(startGame(meter));
    // Declared outside the block so that it outlives the route that calls it.
    Scaler half(0.5f);
    {
        auto route = router().routeThrough(game(), half);
        ASSERT_TRUE(route) << qPrintable(route.failure().logText);
        EXPECT_EQ(sinkOfGame(), m_options.duckSinkName);
        EXPECT_TRUE(sinks().contains(m_options.duckSinkName));
        EXPECT_TRUE(QFile::exists(m_options.stateFile));
        // Halving the amplitude is 20·log10(0.5), about -6.02 dB.
        EXPECT_TRUE(meter.waitForLevel([&](double db) { return std::abs(db - (m_baseDb - 6.02)) < 1.0; }))
            << "base " << m_baseDb << " now " << meter.levelDb();
        EXPECT_GT(half.blocks.load(), 0);
    }
    // Read without waiting: the end of the route must have moved the game back and removed the
    // sink before it returns. Only the measured level is given time.
    EXPECT_EQ(sinkOfGame(), m_sink->name());
    EXPECT_FALSE(sinks().contains(m_options.duckSinkName));
    EXPECT_FALSE(QFile::exists(m_options.stateFile));
    EXPECT_TRUE(meter.waitForLevel([&](double db) { return std::abs(db - m_baseDb) < 0.5; }));
}

TEST_F(PulseAudioRouterTest, TapDeliversACopyOfTheGameSound)
{
    MonitorMeter meter(m_sink->name());
    ASSERT_NO_FATAL_FAILURE(startGame(meter));
    CountingTapSink sink;
    {
        auto tap = router().tapApplication(game(), sink);
        ASSERT_TRUE(tap) << qPrintable(tap.failure().logText);
        // The total covers both channels, so it is reached after half as many stereo frames as its
        // number suggests.
        EXPECT_TRUE(waitUntil([&] { return sink.samples.load() > std::size_t(testing::kSoundRate); }));
        EXPECT_EQ(sink.channels.load(), 2);
        EXPECT_NEAR(sink.loudest.load(), 0.5f, 0.02f);
    }
    // The tap is destroyed by now, so a count that still grows would mean a callback into a sink
    // its owner may already have freed.
    const std::size_t after = sink.samples.load();
    meter.waitFor(0.2);
    EXPECT_EQ(sink.samples.load(), after) << "no call after the tap is gone";
}

// A run that is killed while it ducks leaves the game quiet or on our own output; the next
// start gives both back.
TEST_F(PulseAudioRouterTest, AKilledRunIsUndoneAtTheNextStart)
{
    for (const char* mode : {"volume", "route"}) {
        SCOPED_TRACE(mode);
        MonitorMeter meter(m_sink->name());
        ASSERT_NO_FATAL_FAILURE(startGame(meter));
        QProcess probe;
        probe.start(QStringLiteral(AUDIO_DUCK_PROBE),
                    {m_options.stateFile, m_options.duckSinkName, QString::fromUtf8(mode), QString::number(m_game->pid())});
        // Waiting for exit as well lets a probe that fails early end the wait at once, and its
        // error output is shown below.
        ASSERT_TRUE(waitUntil([&] { return probe.canReadLine() || probe.state() == QProcess::NotRunning; }));
        ASSERT_EQ(probe.readLine().trimmed(), QByteArray("ready")) << probe.readAllStandardError().constData();
        // An upper bound of about -15.5 dB relative to the start, which both modes have to meet.
        EXPECT_TRUE(meter.waitForLevel([&](double db) { return db < m_baseDb + kDuckDb + 1.0; }));

        ::kill(pid_t(probe.processId()), SIGKILL);
        probe.waitForFinished(5000);
        // Gives the meter fresh sound from after the kill, so the reading does not rest on what
        // was heard before it.
        meter.waitFor(0.3);
        EXPECT_LT(meter.levelDb(), m_baseDb - 10) << "the crash left the game quiet";

        QProcess next;
        // No process id is passed: what to restore has to come from the state file.
        next.start(QStringLiteral(AUDIO_DUCK_PROBE), {m_options.stateFile, m_options.duckSinkName, QStringLiteral("undo")});
        ASSERT_TRUE(next.waitForFinished(10000));
        EXPECT_EQ(next.exitCode(), 0);
        EXPECT_TRUE(meter.waitForLevel([&](double db) { return std::abs(db - m_baseDb) < 0.5; }))
            << "base " << m_baseDb << " now " << meter.levelDb();
        EXPECT_EQ(sinkOfGame(), m_sink->name());
        EXPECT_FALSE(sinks().contains(m_options.duckSinkName));
        EXPECT_FALSE(QFile::exists(m_options.stateFile));
        // Stops this game before the next round. Otherwise startGame() would create the new one
        // while the old was still playing, as assignment destroys the old object last.
        m_game.reset();
    }
}

}  // namespace
}  // namespace tolveramin

namespace tolveramin {
namespace {

// Also false when pactl gives no output, in which case the test is skipped.
bool streamRestoreLoaded()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")});
    pactl.waitForFinished(5000);
    return pactl.readAllStandardOutput().contains("module-stream-restore");
}

// With module-stream-restore loaded, as on a desktop, the server remembers a program's volume
// for its next stream. A run that ducks the game and then ends, cleanly on SIGTERM or killed,
// must leave nothing of the ducking there: the game's next stream starts at full volume.
TEST_F(PulseAudioRouterTest, TheGamesNextStreamStartsAtFullVolumeHoweverADuckingRunEnds)
{
    if (!streamRestoreLoaded()) GTEST_SKIP() << "the sound server has no module-stream-restore (scripts/test-env loads it)";
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGKILL");
        double fullDb = 0;
        {
            MonitorMeter meter(m_sink->name());
            ASSERT_NO_FATAL_FAILURE(startGame(meter));
            fullDb = m_baseDb;
            QProcess probe;
            probe.start(QStringLiteral(AUDIO_DUCK_PROBE),
                        {m_options.stateFile, m_options.duckSinkName, QStringLiteral("volume"), QString::number(m_game->pid())});
            ASSERT_TRUE(waitUntil([&] { return probe.canReadLine() || probe.state() == QProcess::NotRunning; }));
            ASSERT_EQ(probe.readLine().trimmed(), QByteArray("ready")) << probe.readAllStandardError().constData();
            // The signal may only be sent once the volume is really down, or the test would prove
            // nothing about what the server remembers.
            ASSERT_TRUE(meter.waitForLevel([&](double db) { return db < m_baseDb + kDuckDb + 1.0; }));
            ::kill(pid_t(probe.processId()), signal);
            ASSERT_TRUE(probe.waitForFinished(5000));
            // SIGKILL gives the probe no chance to clean up, so an immediate restore can be
            // expected only after SIGTERM.
            if (signal == SIGTERM) {
                // A clean end gives the running stream its volume back at once.
                EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
                EXPECT_EQ(probe.exitCode(), 0);
                EXPECT_TRUE(meter.waitForLevel([&](double db) { return std::abs(db - m_baseDb) < 0.5; }))
                    << "base " << m_baseDb << " now " << meter.levelDb();
                EXPECT_FALSE(QFile::exists(m_options.stateFile));
            }
            // After SIGKILL the stream closes while still lowered, which is the moment a
            // remembered quiet volume could be kept for the next one.
            m_game.reset();  // the game closes its stream (or quits) while nothing has run since
        }
        // The game's next stream, before any new start of ours could repair anything.
        MonitorMeter meter(m_sink->name());
        // Not startGame(), which would wait for a loud tone and replace the baseline; a stream
        // that starts quiet should fail against fullDb instead.
        m_game = std::make_unique<GameProcess>(m_tone, m_sink->name());
        EXPECT_TRUE(meter.waitForLevel([&](double db) { return std::abs(db - fullDb) < 1.0; }))
            << "full " << fullDb << " dB, the next stream " << meter.levelDb() << " dB";
        m_game.reset();
        // What a killed run left behind is undone by the next start, as before.
        QProcess next;
        // Also clears the state file, so the SIGKILL round does not begin with leftovers.
        next.start(QStringLiteral(AUDIO_DUCK_PROBE), {m_options.stateFile, m_options.duckSinkName, QStringLiteral("undo")});
        ASSERT_TRUE(next.waitForFinished(10000));
    }
}

}  // namespace
}  // namespace tolveramin
