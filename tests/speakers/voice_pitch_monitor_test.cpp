// The pitch monitor: YIN on sines, decimation, the ingest and own-stream paths, and the rules
// of the estimates, speech shares and energy at their boundaries.
#include "speakers/voice_pitch_monitor.h"

#include "core/diagnostics.h"
#include "fakes/fake_clock.h"
#include "core/game_loudness.h"
#include "speakers/pitch_frames.h"
#include "sound_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using test::sine16k;

TEST(PitchFrames, YinFindsTheSinesPitchAndIgnoresSilence)
{
    for (const double hz : {200.0, 100.0, 150.0, 80.0, 320.0}) {
        const auto frame = sine16k(0.064, hz, 0.1f);
        const auto pitch = PitchFrames::yin(frame, 16000);
        ASSERT_TRUE(pitch.has_value()) << hz;
        // Whole lags only: 16000 / τ lies within half a lag step of the true pitch.
        const double step = hz * hz / 16000;
        EXPECT_NEAR(*pitch, hz, std::max(1.0, step)) << hz;
    }
    EXPECT_NEAR(*PitchFrames::yin(sine16k(0.064, 200), 16000), 200.0, 1.0);
    EXPECT_NEAR(*PitchFrames::yin(sine16k(0.064, 100), 16000), 100.0, 1.0);
    EXPECT_FALSE(PitchFrames::yin(sine16k(0.064, 200, 0.0015f), 16000));  // RMS 0.00106: under the gate
    EXPECT_FALSE(PitchFrames::yin(std::vector<float>(1024, 0.0f), 16000));
    EXPECT_FALSE(PitchFrames::yin(sine16k(0.064, 200).data() ? std::span<const float>(sine16k(0.064, 200)).first(228) : std::span<const float>{}, 16000));
}

TEST(PitchFrames, DecimatesByTheRoundedRatio)
{
    const struct {
        double rate;
        std::size_t factor;
    } cases[] = {{48000, 3}, {44100, 3}, {16000, 1}, {8000, 1}, {24000, 2}, {32000, 2}, {96000, 6}};
    for (const auto& c : cases) EXPECT_EQ(PitchFrames::decimation(c.rate), c.factor) << c.rate;

    PitchFrames frames;
    std::vector<float> decimated;
    // 1 s at 48 kHz: 16000 samples at 16 kHz, (16000 − 1024) / 512 + 1 = 30 frames.
    const auto readings = frames.append(sine16k(1.0, 200, 0.1f, 48000), 48000, &decimated);
    EXPECT_EQ(decimated.size(), 16000u);
    ASSERT_EQ(readings.size(), 30u);
    for (const auto& r : readings) EXPECT_NEAR(r.hz, 200.0, 1.0);
    EXPECT_NEAR(readings.front().rms, 0.1 / std::sqrt(2.0), 0.002);
    EXPECT_EQ(frames.pending(), 16000u - 30u * 512u);
    // Two samples at 48 kHz make no 16 kHz sample.
    decimated.clear();
    EXPECT_TRUE(frames.append(std::vector<float>(2, 0.5f), 48000, &decimated).empty());
    EXPECT_TRUE(decimated.empty());
}

class VoicePitchMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
        monitor = std::make_unique<VoicePitchMonitor>(clock);
    }
    // n readings spread over the last second, all at `hz` except where `values` says.
    void readings(const std::vector<float>& values, double span = 1.0)
    {
        const double t = monitor->now();
        for (std::size_t i = 0; i < values.size(); ++i)
            monitor->record(t - span + span * double(i + 1) / double(values.size()), values[i], 0.1f);
    }
    QString log() const
    {
        QFile file(Diagnostics::logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    FakeClock clock;
    std::unique_ptr<VoicePitchMonitor> monitor;
};

TEST_F(VoicePitchMonitorTest, IngestedSoundBecomesReadingsAndLevels)
{
    monitor->ingest(sine16k(1.0, 100, 0.1f, 48000), 48000);
    monitor->waitIdle();
    const auto readings = monitor->readings();
    ASSERT_EQ(readings.size(), 30u);
    for (const auto& r : readings) EXPECT_NEAR(r.value, 100.0, 1.0);
    EXPECT_EQ(monitor->levels().size(), 30u);
    // A held tone is music to the classifier, and music hides pitch: judge the pitch alone.
    monitor->presence().clear();
    const auto estimate = monitor->estimate(2.5);
    EXPECT_EQ(estimate.gender, Gender::Male);
    EXPECT_NEAR(*estimate.hz, 100.0, 1.0);

    // Silence leaves no trace; only the frame that still holds the tone's last 640 samples
    // is voiced.
    monitor->ingest(std::vector<float>(48000, 0.0f), 48000);
    monitor->waitIdle();
    EXPECT_EQ(monitor->readings().size(), 31u);
    monitor->ingest(std::vector<float>(48000, 0.0f), 48000);
    monitor->waitIdle();
    EXPECT_EQ(monitor->readings().size(), 31u);
}

TEST_F(VoicePitchMonitorTest, TheOwnStreamIsIgnoredForASecondAfterAnIngest)
{
    int calls = 0;
    monitor->setOnSamples([&](const std::vector<float>&, double) { ++calls; });
    GameLoudness::shared().store(-100, kDistantPast);
    monitor->ingest(sine16k(0.05, 200, 0.1f, 16000), 16000);
    monitor->waitIdle();
    clock.advance(0.9);
    monitor->streamSamples(sine16k(1.0, 200, 0.1f, 48000), std::nullopt);
    monitor->waitIdle();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(monitor->readings().empty());  // 0.05 s at 16 kHz fills no frame
    EXPECT_EQ(GameLoudness::shared().updated(), kDistantPast);

    clock.advance(0.2);
    double rate = 0;
    monitor->setOnSamples([&](const std::vector<float>&, double r) {
        ++calls;
        rate = r;
    });
    monitor->streamSamples(sine16k(1.0, 200, 0.1f, 48000), std::nullopt);
    monitor->streamSamples({}, 44100);
    monitor->waitIdle();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(rate, 44100);
    EXPECT_FALSE(monitor->readings().empty());
    // 1 s of sound moves the level two thirds of the way to −23 dB (RMS 0.0707).
    EXPECT_NEAR(GameLoudness::shared().db(), -100 + (2.0 / 3.0) * (-23.01 + 100), 0.1);
    EXPECT_EQ(GameLoudness::shared().updated(), clock.now());
}

TEST_F(VoicePitchMonitorTest, WindowEstimateNeedsSixValuesAndSplitsAt155And170)
{
    const struct {
        std::vector<float> values;
        Gender gender;
        std::optional<float> hz;
    } cases[] = {
        {{160, 160, 160, 160, 160}, Gender::Unknown, std::nullopt},  // five values: empty
        {{150, 155, 160, 160, 165, 170}, Gender::Unknown, 160},      // upper median of six
        {{100, 120, 150, 155, 180, 190}, Gender::Male, 155},
        {{100, 120, 150, 170, 180, 190}, Gender::Female, 170},
        {{100, 120, 150, 169.9f, 180, 190}, Gender::Unknown, 169.9f},
        {{150, 150, 150, 150, 150, 150, 350, 350, 350}, Gender::Male, 150},  // above 300: not used
    };
    for (const auto& c : cases) {
        monitor->stop();
        readings(c.values);
        const auto estimate = monitor->estimate(2.5);
        EXPECT_EQ(estimate.gender, c.gender) << c.values.size();
        EXPECT_EQ(estimate.hz, c.hz) << c.values.size();
    }
    // Readings above 300 Hz stay kept for 6 s though no estimate uses them.
    EXPECT_EQ(monitor->readings().size(), 9u);
    clock.advance(5.5);
    EXPECT_FALSE(monitor->estimate(2.5).hz);
}

TEST_F(VoicePitchMonitorTest, SpanEstimateNeedsFourValuesAndSplitsAt162)
{
    const double t = monitor->now();
    const struct {
        std::vector<float> values;
        Gender gender;
    } cases[] = {{{150, 160, 162, 170}, Gender::Female}, {{150, 160, 161.9f, 170}, Gender::Male}};
    for (const auto& c : cases) {
        monitor->stop();
        readings(c.values);
        EXPECT_EQ(monitor->estimate(t - 2, t).gender, c.gender);
    }
    monitor->stop();
    readings({120, 130, 140, 400});
    EXPECT_EQ(monitor->estimate(t - 2, t), VoicePitchMonitor::Estimate{});
    EXPECT_TRUE(log().contains("pitch gap: readings 4, music false"));
    monitor->stop();
    readings({120, 130, 140});
    EXPECT_EQ(monitor->estimate(t - 2, t), VoicePitchMonitor::Estimate{});
    EXPECT_TRUE(log().contains("pitch gap: readings 3, music false"));
}

TEST_F(VoicePitchMonitorTest, ReadingsUnderMarksWithoutSpeechAreDroppedWhileEnoughRemain)
{
    const double t = monitor->now();
    SpeechPresence& presence = monitor->presence();
    // Readings 0.1 s apart over the last second; marks without speech over the first half.
    readings({100, 100, 100, 100, 100, 200, 200, 200, 200, 200}, 1.0);
    for (double m = t - 1.0; m <= t - 0.45; m += 0.1) presence.record(m - 0.3, 0.1, 0.0);  // stands at m − 0.8
    // Kept: the five 200 Hz readings more than 0.8 s after the last speechless mark.
    const auto unmarked = monitor->estimate(t - 1.1, t);
    EXPECT_EQ(unmarked.hz, 200);

    // Everything under speechless marks of 0.2: the 0.3 pass keeps nothing, the 0.12 pass all.
    monitor->stop();
    readings({100, 100, 100, 100, 200, 200, 200});
    for (double m = t - 1.5; m <= t + 0.5; m += 0.25) presence.record(m + 0.5, 0.2, 0.0);
    EXPECT_EQ(monitor->estimate(t - 1.1, t).hz, 100);

    // Music dominates with marks of speech 0.05: neither pass keeps more than 3, so nothing.
    monitor->stop();
    readings({100, 100, 100, 100, 200, 200});
    for (double m = t - 1.5; m <= t + 0.5; m += 0.25) presence.record(m + 0.5, 0.05, 0.9);
    EXPECT_EQ(monitor->estimate(t - 1.1, t), VoicePitchMonitor::Estimate{});
    // Without music the span uses all its readings of at most 300 Hz.
    monitor->stop();
    readings({100, 100, 100, 100, 200, 200});
    for (double m = t - 1.5; m <= t + 0.5; m += 0.25) presence.record(m + 0.5, 0.05, 0.1);
    EXPECT_EQ(monitor->estimate(t - 1.1, t).hz, 100);
}

TEST_F(VoicePitchMonitorTest, SpeechSharesAndMusic)
{
    const double t = monitor->now();
    SpeechPresence& presence = monitor->presence();
    presence.record(t - 1.5, 0.9, 0);
    presence.record(t - 1.0, 0.9, 0);
    presence.record(t - 0.5, 0.9, 0);
    EXPECT_FALSE(monitor->speechShare(t - 5, t).share);  // three marks
    EXPECT_FALSE(monitor->speechHeard(8));
    presence.record(t, 0.1, 0);
    EXPECT_DOUBLE_EQ(*monitor->speechShare(t - 5, t).share, 0.75);
    EXPECT_TRUE(monitor->speechHeard(8));

    EXPECT_FALSE(presence.musicDominates(t + 10, t + 20));
    presence.clear();
    presence.record(t + 0.5, 0.19, 0.6);
    EXPECT_TRUE(presence.musicDominates(t, t));
    presence.record(t + 0.5, 0.2, 0.6);
    EXPECT_FALSE(presence.musicDominates(t, t));
    // Marks more than 30 s older than the newest are dropped.
    presence.record(t + 31, 0.0, 0.0);
    EXPECT_EQ(presence.marks().size(), 1u);
}

TEST_F(VoicePitchMonitorTest, EnergyNeedsFortyLevelsAndSixRecent)
{
    const double t = monitor->now();
    for (int i = 0; i < 33; ++i) monitor->record(t - 60 + i, 150, 0.1f);
    for (int i = 0; i < 6; ++i) monitor->record(t - 0.5 + 0.05 * i, 150, 0.1f * (i + 1));
    EXPECT_FALSE(monitor->energy(2.5));  // 39 levels
    monitor->record(t, 150, 0.7f);
    // 40 levels, median 0.1; recent ones 0.1 … 0.7 (7 values), index 5: 0.6.
    EXPECT_NEAR(*monitor->energy(2.5), 6.0, 1e-5);
    // Levels older than 90 s are dropped.
    clock.advance(61);
    monitor->record(monitor->now(), 150, 0.1f);
    EXPECT_LT(monitor->levels().size(), 41u);
}

TEST_F(VoicePitchMonitorTest, StopForgetsEverything)
{
    readings({150, 150, 150, 150, 150, 150});
    monitor->presence().record(monitor->now(), 1, 0);
    monitor->stop();
    EXPECT_EQ(monitor->estimate(2.5), VoicePitchMonitor::Estimate{});
    EXPECT_FALSE(monitor->energy(2.5));
    EXPECT_TRUE(monitor->presence().marks().empty());
    monitor->ingest(sine16k(2.0, 125, 0.1f), 16000);
    monitor->waitIdle();
    ASSERT_FALSE(monitor->readings().empty());
    EXPECT_NEAR(monitor->readings().back().value, 125, 1.0);
    EXPECT_FALSE(monitor->presence().marks().empty());  // a new classifier after the stop
}

TEST_F(VoicePitchMonitorTest, EspeakVoicesGiveTheirGenders)
{
    if (!voiced::EspeakSynth::initialize()) GTEST_SKIP() << "espeak-ng is not available";
    for (const bool female : {false, true}) {
        monitor->stop();
        const auto speech = test::speech16k(female);
        const double seconds = double(speech.size()) / 16000;
        const double start = monitor->now();
        // Fed in 20 ms blocks, with the clock moving as the sound plays.
        for (std::size_t i = 0; i < speech.size(); i += 320) {
            monitor->ingest(std::vector<float>(speech.begin() + i, speech.begin() + std::min(speech.size(), i + 320)), 16000);
            monitor->waitIdle();
            clock.advance(0.02);
        }
        const auto estimate = monitor->estimate(start, start + seconds + 0.1);
        EXPECT_EQ(estimate.gender, female ? Gender::Female : Gender::Male) << (estimate.hz ? *estimate.hz : 0);
        EXPECT_GT(*monitor->speechShare(start, start + seconds).share, 0.5);
    }
}

}  // namespace
}  // namespace tolveramin
