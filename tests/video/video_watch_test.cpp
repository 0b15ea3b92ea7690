#include "video/video_watch.h"

#include "fakes/fake_clock.h"
#include "fakes/fake_sleeper.h"
#include "video/video_activity.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace tolveramin {
namespace {

// The watch over a picture and a sound the test moves: `still` seconds without motion (0 when
// the live preview is off), the sound loud until the test says otherwise.
class VideoWatchTest : public ::testing::Test {
protected:
    VideoWatchTest()
        : activity(clock), sleeper(clock),
          watch(clock, sleeper, activity,
                VideoWatch::Host{[this] { return reading; }, [this] { return still; }, [this] { return ducking; },
                                 [this](const QString& s) { statuses << s; },
                                 [] { return QStringLiteral("Читаю субтитры видео: Firefox"); },
                                 [this] { ++drops; }})
    {
        activity.setLastLoud(clock.now());
    }

    // Runs the watch's rounds over `seconds`, the picture standing still throughout.
    void stillFor(double seconds)
    {
        for (double t = 0; t < seconds - 1e-9; t += VideoWatch::kRoundSeconds) {
            clock.advance(VideoWatch::kRoundSeconds);
            still += VideoWatch::kRoundSeconds;
            ASSERT_TRUE(watch.step());
        }
    }

    FakeClock clock;
    VideoActivity activity;
    FakeSleeper sleeper;
    bool reading = true;
    double still = 0;
    bool ducking = true;
    QStringList statuses;
    int drops = 0;
    VideoWatch watch;
};

TEST_F(VideoWatchTest, WithoutTheLivePreviewNothingIsEverAPause)
{
    ducking = false;
    for (int i = 0; i < 80; ++i) {
        clock.advance(0.25);
        ASSERT_TRUE(watch.step());
    }
    EXPECT_FALSE(watch.paused());
    EXPECT_TRUE(statuses.isEmpty());
}

TEST_F(VideoWatchTest, WithDuckingAStillPictureWhoseSoundGoesOnIsNoPause)
{
    // Loud sound keeps arriving while the picture stands.
    const std::vector<float> loud(480, 0.1f);
    for (int i = 0; i < 20; ++i) {
        clock.advance(0.25);
        still += 0.25;
        activity.ingest(loud);
        ASSERT_TRUE(watch.step());
    }
    EXPECT_FALSE(watch.paused());
    // Quiet sound (RMS 0.002, under the gate) does not count as the video playing.
    const std::vector<float> quiet(480, 0.002f);
    for (int i = 0; i < 9; ++i) {
        clock.advance(0.25);
        activity.ingest(quiet);
        ASSERT_TRUE(watch.step());
    }
    EXPECT_TRUE(watch.paused()) << "sound last loud 2.25 s ago";
}

TEST_F(VideoWatchTest, ThePauseThresholdsWithAndWithoutDucking)
{
    struct Case {
        bool ducking;
        double still;
        double quiet;  // seconds since the last loud sound
        bool paused;
    };
    const Case cases[] = {
        {true, 1.8, 5.0, false}, {true, 1.85, 5.0, true}, {true, 5.0, 1.9, false}, {true, 5.0, 1.95, true},
        {false, 3.0, 9.0, false}, {false, 3.05, 0.0, true},
    };
    for (const Case& c : cases) {
        FakeClock caseClock;
        VideoActivity sound(caseClock);
        FakeSleeper sleep(caseClock);
        sound.setLastLoud(caseClock.now());
        caseClock.advance(c.quiet);
        VideoWatch w(caseClock, sleep, sound,
                     VideoWatch::Host{[] { return true; }, [&] { return c.still; }, [&] { return c.ducking; }, {}, {}, {}});
        ASSERT_TRUE(w.step());
        EXPECT_EQ(w.paused(), c.paused) << "ducking " << c.ducking << " still " << c.still << " quiet " << c.quiet;
    }
}

TEST_F(VideoWatchTest, APauseOfThreeSecondsKeepsTheQueueOneOfOverFourDropsItOnce)
{
    ducking = false;
    stillFor(3.25);  // paused from the first round past 3 s
    ASSERT_TRUE(watch.paused());
    EXPECT_EQ(statuses, QStringList{QStringLiteral("Пауза: видео остановлено — продолжу, когда оно пойдёт")});
    stillFor(3.0);
    EXPECT_FALSE(watch.hardPaused()) << "3 s into the pause";
    EXPECT_EQ(drops, 0);
    stillFor(1.25);
    EXPECT_TRUE(watch.hardPaused());
    EXPECT_EQ(drops, 1);
    stillFor(10.0);
    EXPECT_EQ(drops, 1) << "the queue is dropped once per pause";
    EXPECT_EQ(statuses.size(), 1);

    // The video plays again: phrases are taken at once and the status names the source.
    still = 0;
    clock.advance(0.25);
    ASSERT_TRUE(watch.step());
    EXPECT_FALSE(watch.paused());
    EXPECT_FALSE(watch.hardPaused());
    EXPECT_EQ(statuses.last(), QStringLiteral("Читаю субтитры видео: Firefox"));
}

TEST_F(VideoWatchTest, TheWatchEndsWhenReadingStops)
{
    reading = false;
    EXPECT_FALSE(watch.step());
}

}  // namespace
}  // namespace tolveramin
