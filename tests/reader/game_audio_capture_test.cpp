/*
 * Starts and stops game audio capture against a fake router and clock and checks what the status
 * line and the reader get to know. Capture drives a ducker: a start for a window either leaves it
 * active or returns a failure already worded for the user. A second way in waits for a live stream
 * and spaces its attempts out in time. The last test hands the same ducker to a reader, so that
 * speech lowers the sound the capture attached.
 */
#include "reader/game_audio_capture.h"
#include "reader/game_audio_ducker.h"
#include "reader/subtitle_reader.h"

#include "core/user_defaults.h"
#include "fakes/fake_audio_router.h"
#include "fakes/fake_clock.h"
#include "qstring_printer.h"
#include "support/wait.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

constexpr qint64 kGamePid = 777;

template <typename T>
T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    // The wrapper coroutine works on `task` and `result` in this frame, so the wait below has to
    // come before the return.
    auto run = [&]() -> QCoro::Task<> { result = co_await std::move(task); };
    run();
    EXPECT_TRUE(testing::waitUntil([&] { return result.has_value(); }));
    return std::move(*result);
}

class GameAudioCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/data")));
        ducker.setTimerDriven(false);
    }

    QTemporaryDir m_dir;
    // Declared in order of use: capture refers to the ducker and the ducker to the router and
    // clock, and destruction runs the other way round.
    FakeAudioRouter router;
    FakeClock clock;
    GameAudioDucker ducker{router, clock};
    GameAudioCapture capture{ducker, clock};
};

TEST_F(GameAudioCaptureTest, StartWordsAMissingSoundForTheStatusLine)
{
    EXPECT_TRUE(await(capture.start(SoundTarget{0, std::nullopt}))) << "whole screen: nothing to duck, no complaint";
    EXPECT_FALSE(ducker.isActive());

    const Result<void> silent = await(capture.start(SoundTarget{kGamePid, 5u}));
    ASSERT_FALSE(silent);
    EXPECT_EQ(silent.failure().userText,
              QStringLiteral("Субтитры читаются, но звук игры не приглушается: У приложения ещё нет звука — "
                             "подключись к PS5 и нажми «Начать» снова."));
    capture.setVideoMode([] { return true; });
    EXPECT_TRUE(await(capture.start(SoundTarget{kGamePid, 5u})).failure().userText.startsWith(
        QStringLiteral("Не удалось перехватить звук окна: ")));

    router.playing = {kGamePid};
    EXPECT_TRUE(await(capture.start(SoundTarget{kGamePid, 5u})));
    EXPECT_TRUE(ducker.isActive());
    capture.stop();
    EXPECT_FALSE(ducker.isActive());
    EXPECT_EQ(router.log.routesOpen, 0);
}

TEST_F(GameAudioCaptureTest, AClientsSoundIsAttachedOnceItsStreamIsLiveAndItPlays)
{
    bool live = false;
    capture.setStreamIsLive([&] { return live; });
    const SoundTarget client{kGamePid, 9u};
    EXPECT_FALSE(await(capture.startWhenStreaming(client))) << "picture not live yet";
    live = true;
    EXPECT_FALSE(await(capture.startWhenStreaming(client))) << "live, but the console plays nothing yet";
    router.playing = {kGamePid};
    // The sound is there by now, but the failed attempt just before started the wait of
    // kRetrySeconds, and the fake clock has stood still since.
    EXPECT_FALSE(await(capture.startWhenStreaming(client))) << "tried a moment ago: waits";
    EXPECT_FALSE(ducker.isActive());
    clock.advance(GameAudioCapture::kRetrySeconds);
    EXPECT_TRUE(await(capture.startWhenStreaming(client)));
    EXPECT_TRUE(ducker.isActive());
}

TEST_F(GameAudioCaptureTest, TheHubDucksWhileSpeakingAndPublishesWhetherDuckingWorks)
{
    UserDefaults defaults(m_dir.path() + QStringLiteral("/defaults.json"));
    ReaderServices services;
    services.ducker = &ducker;
    SubtitleReader reader(defaults, clock, {QStringLiteral("tolveramin")}, std::move(services));
    QSignalSpy published(&reader, &SubtitleReader::duckingActiveChanged);

    router.playing = {kGamePid};
    ASSERT_TRUE(await(capture.start(SoundTarget{kGamePid, 5u})));
    EXPECT_TRUE(reader.duckingActive());
    reader.onSpeakingChanged(true);
    EXPECT_FLOAT_EQ(ducker.targetGain(), 0.15f);
    reader.onSpeakingChanged(false);
    EXPECT_TRUE(ducker.restorePending());
    // Longer than the default hold of 0.45 s, so one tick is enough to set the target back to 1.
    clock.advance(0.5);
    ducker.tick();
    EXPECT_FLOAT_EQ(ducker.targetGain(), 1.0f);

    capture.stop();
    EXPECT_FALSE(reader.duckingActive());
    // One change at the start and one at the stop; speaking in between doesn't alter whether
    // ducking works.
    EXPECT_EQ(published.count(), 2);
}

}  // namespace
}  // namespace tolveramin
