// Capture preparation: which window is captured, its failures, the preview size, the black
// test and the stream health rules.
#include "reader/capture_preparation.h"

#include "fakes/fake_capture_backend.h"
#include "fakes/fake_clock.h"
#include "reader/capture_errors.h"
#include "reader/stream_health_watch.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <vector>

#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

CaptureWindow window(quint32 id, QString app, std::optional<QString> bundle, QRect frame, qint64 pid = 0)
{
    CaptureWindow w;
    w.windowID = id;
    w.appName = std::move(app);
    w.bundleID = std::move(bundle);
    w.frame = frame;
    w.pid = pid;
    return w;
}

CaptureWindow offScreen(CaptureWindow w)
{
    w.onScreen = false;
    return w;
}

const CaptureSource kSteamLink{QStringLiteral("app:steamLink"), 5, QStringLiteral("Steam Link"), {},
                               QStringLiteral("com.valvesoftware.SteamLink")};

class CapturePreparationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()));
        m_capture.listed.displays = {CaptureDisplay{1, QRect(0, 0, 1920, 1080)}, CaptureDisplay{2, QRect(1920, 0, 1280, 1024)}};
    }
    QTemporaryDir m_dir;
    FakeClock m_clock;
    FakeCaptureBackend m_capture;
    CapturePreparation m_prep{m_capture, m_clock};
};

TEST_F(CapturePreparationTest, AClientsWindowIsFoundAnewTheLargestFirstListedOnATie)
{
    const QString steam = QStringLiteral("com.valvesoftware.SteamLink");
    struct Case {
        const char* name;
        QList<CaptureWindow> windows;
        quint32 expected;
    };
    const std::vector<Case> cases{
        {"largest", {window(7, "Steam Link", steam, {0, 0, 640, 400}), window(8, "Steam Link", steam, {0, 0, 1280, 720})}, 8},
        {"first on a tie", {window(9, "Steam Link", steam, {0, 0, 800, 600}), window(8, "Steam Link", steam, {0, 0, 600, 800})}, 9},
        {"small windows are no stream", {window(7, "Steam Link", steam, {0, 0, 300, 900}), window(8, "Steam Link", steam, {0, 0, 400, 300})}, 8},
        {"an on-screen window before a larger minimised one",
         {offScreen(window(7, "Steam Link", steam, {0, 0, 1920, 1080})), window(8, "Steam Link", steam, {0, 0, 640, 400})}, 8},
        {"a minimised window when it is the only one", {offScreen(window(7, "Steam Link", steam, {0, 0, 1280, 720}))}, 7},
        {"another client's window does not count",
         {window(7, "chiaki", QStringLiteral("re.chiaki.Chiaki"), {0, 0, 1920, 1080}), window(8, "Steam Link", steam, {0, 0, 400, 300})}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_capture.listed.windows = c.windows;
        const Result<PreparedCapture> prepared = m_prep.prepare(kSteamLink);
        ASSERT_TRUE(prepared);
        EXPECT_EQ(prepared->picture.windowID, c.expected);
        // Reading pauses while the captured window is off screen.
        const bool onScreen = std::any_of(c.windows.begin(), c.windows.end(),
                                          [&](const CaptureWindow& w) { return w.windowID == c.expected && w.onScreen; });
        EXPECT_EQ(m_prep.streamWindowVisible(), onScreen);
    }
}

TEST_F(CapturePreparationTest, AWindowIsCapturedWithItsProcessesSoundOnTheDisplayThatShowsIt)
{
    m_capture.listed.windows = {window(21, "Game", QStringLiteral("game"), {2000, 100, 1024, 768}, 4242)};
    const CaptureSource game{QStringLiteral("21"), 21, QStringLiteral("Game"), {}, QStringLiteral("game")};
    const Result<PreparedCapture> prepared = m_prep.prepare(game);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->picture.displayID, 2u);
    EXPECT_EQ(prepared->picture.contentSize, QSize(1024, 768));
    EXPECT_EQ(prepared->sound, (SoundTarget{4242, 21}));
    EXPECT_TRUE(prepared->windowChanged);
    EXPECT_FALSE(prepared->hadWindow);
    EXPECT_EQ(m_prep.capturedWindowID(), 21u);

    // The same window again is no change; the whole screen is the first display.
    EXPECT_FALSE(m_prep.prepare(game)->windowChanged);
    const Result<PreparedCapture> screen = m_prep.prepare(CaptureSource::wholeScreen());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->picture.windowID, std::nullopt);
    EXPECT_EQ(screen->picture.displayID, 1u);
    EXPECT_EQ(screen->previewSize, QSize(1600, 900));
}

TEST_F(CapturePreparationTest, FailuresCarryTheirOwnTexts)
{
    const CaptureSource game{QStringLiteral("21"), 21, QStringLiteral("Game"), {}, QStringLiteral("game")};
    Result<PreparedCapture> gone = m_prep.prepare(game);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.failure().kind, FailureKind::WindowGone);
    EXPECT_EQ(CaptureErrors::statusText(gone.failure()),
              QStringLiteral("Выбранное окно не найдено. Открой его (не сворачивай) и обнови список источников."));
    EXPECT_FALSE(m_prep.prepare(kSteamLink));

    m_capture.listed.displays.clear();
    Result<PreparedCapture> noDisplay = m_prep.prepare(CaptureSource::wholeScreen());
    ASSERT_FALSE(noDisplay);
    EXPECT_EQ(CaptureErrors::statusText(noDisplay.failure()), QStringLiteral("Не удалось определить экран."));
    EXPECT_EQ(CaptureErrors::statusText(CaptureErrors::custom(QStringLiteral("Видео не найдено."))),
              QStringLiteral("Видео не найдено."));
}

TEST(CapturePreparationRules, PreviewSizeNeverEnlargesAndStaysUnder1600Pixels)
{
    struct Case {
        QSize points;
        double scale;
        QSize pixels;
    };
    const Case cases[] = {{{4000, 2000}, 2.0, {1600, 800}}, {{400, 300}, 2.0, {800, 600}}, {{1280, 720}, 1.0, {1280, 720}},
                          {{1, 1}, 1.0, {2, 2}},          {{0, 0}, 1.0, {2, 2}}};
    for (const Case& c : cases) EXPECT_EQ(CapturePreparation::previewSize(c.points, c.scale), c.pixels) << c.points.width() << "x" << c.points.height();
}

TEST(CapturePreparationRules, IsBlack)
{
    QImage black(640, 360, QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_TRUE(CapturePreparation::isBlack(black));

    QImage dots = black;
    {
        QPainter p(&dots);
        for (int i = 0; i < 3; ++i) p.fillRect(100 + i * 150, 180, 2, 2, Qt::white);
    }
    EXPECT_TRUE(CapturePreparation::isBlack(dots));

    QImage tenth = black;
    QPainter(&tenth).fillRect(0, 0, 64, 360, Qt::white);
    EXPECT_FALSE(CapturePreparation::isBlack(tenth));
    EXPECT_FALSE(CapturePreparation::isBlack(QImage()));
}

TEST(StreamHealthWatchRules, ProbeAndRestartRules)
{
    FakeClock clock;
    StreamHealthWatch watch(clock);
    watch.setLastStreamRestart(clock.now());
    using Health = SubtitleStream::Health;

    // No frame 3 s after the start: nothing.
    StreamHealthWatch::Actions a = watch.check(Health{3, std::nullopt}, false, false);
    EXPECT_FALSE(a.startProbe || a.restartStream);
    // 5 s: a probe, but no restart within 15 s of the last one; never a second probe at once.
    clock.advance(5);
    a = watch.check(Health{5, std::nullopt}, false, false);
    EXPECT_TRUE(a.startProbe);
    EXPECT_FALSE(a.restartStream);
    EXPECT_FALSE(watch.check(Health{5, std::nullopt}, false, true).startProbe);
    EXPECT_FALSE(watch.check(Health{5, std::nullopt}, true, false).startProbe);
    clock.advance(11);
    EXPECT_TRUE(watch.check(Health{16, std::nullopt}, false, true).restartStream);

    // Frames 9 s old with the last restart 25 s ago: restart; 10 s ago: nothing.
    clock.advance(25);
    a = watch.check(Health{60, 9.4}, false, false);
    EXPECT_TRUE(a.restartStream);
    EXPECT_EQ(a.lostSeconds, 9);
    clock.advance(10);
    EXPECT_FALSE(watch.check(Health{70, 9.4}, false, false).restartStream);
    // The first frame after a failed probe.
    a = watch.check(Health{70, 0.1}, true, false);
    EXPECT_TRUE(a.framesBack);
    EXPECT_FALSE(a.restartStream);
}

// Silence is what the stream gives across its restarts; an unchanged picture (idle frames,
// each a sign of life) is never silence.
TEST(StreamHealthWatchRules, ASilenceAcrossRestartsIsToldOnceAndEndsAtAFreshSignOfLife)
{
    using Health = SubtitleStream::Health;
    struct Case {
        const char* name;
        // What the stream's health says `t` seconds after reading started, checked every 0.5 s.
        std::function<Health(double t)> health;
        std::optional<double> toldAt;  // none: never told within a minute
    };
    const std::vector<Case> cases = {
        // Nothing ever comes; the stream is restarted every 15 s and starts counting again.
        {"no frame ever", [](double t) { return Health{std::fmod(t, 16.0), std::nullopt}; }, 30.5},
        // Idle frames of an unchanged screen every 0.1 s.
        {"unchanged picture", [](double t) { return Health{t, 0.05}; }, std::nullopt},
        // Frames for 10 s, then none: restarts at 18 s and 38 s reset what the stream knows.
        {"frames stop",
         [](double t) {
             if (t < 10) return Health{t, 0.05};
             if (t < 18) return Health{t, t - 10};
             return Health{std::fmod(t - 18, 20.0), std::nullopt};
         },
         40.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        StreamHealthWatch watch(clock);
        watch.reset(clock.now());
        std::optional<double> told;
        int tellings = 0;
        for (double t = 0; t <= 60; t += 0.5) {
            const StreamHealthWatch::Actions a = watch.check(c.health(t), false, true);
            if (a.silentSeconds) {
                ++tellings;
                if (!told) told = t;
            }
            EXPECT_FALSE(a.silenceOver);
            clock.advance(0.5);
        }
        EXPECT_EQ(told, c.toldAt);
        EXPECT_LE(tellings, 1);
    }

    // Told, then a frame: the silence is over; a check long after the last one (reading was
    // paused) measures afresh instead of counting the pause as silence.
    FakeClock clock;
    StreamHealthWatch watch(clock);
    watch.reset(clock.now());
    for (int i = 0; i <= 62; ++i, clock.advance(0.5)) (void)watch.check(Health{1, std::nullopt}, false, true);
    StreamHealthWatch::Actions a = watch.check(Health{2, 0.1}, true, false);
    EXPECT_TRUE(a.silenceOver);
    EXPECT_TRUE(a.framesBack);
    clock.advance(40);
    EXPECT_FALSE(watch.check(Health{1, std::nullopt}, false, true).silentSeconds);
    // An old sign of life is no end of a told stall.
    EXPECT_FALSE(watch.check(Health{40, 12}, true, true).framesBack);
}

}  // namespace
}  // namespace tolveramin
