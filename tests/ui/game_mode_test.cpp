// The tray mode with a stand-in tray (shown or missing) and real windows on the test
// environment's X server.
#include "ui/main/game_mode.h"
#include "ui/main/menu_bar_mark.h"
#include "ui/main/tray_icon.h"

#include "support/wait.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

// What the tray mode reads of the hub.
class ReaderFlags : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning MEMBER running NOTIFY isRunningChanged)
    Q_PROPERTY(bool isSpeaking MEMBER speaking NOTIFY isSpeakingChanged)
public:
    // Writes both fields before sending either signal, so whoever handles isRunningChanged already
    // reads the new speaking value. A call with unchanged values sends nothing.
    void set(bool r, bool s)
    {
        const bool runningChanged = r != running, speakingChanged = s != speaking;
        running = r;
        speaking = s;
        if (runningChanged) emit isRunningChanged();
        if (speakingChanged) emit isSpeakingChanged();
    }
    bool running = false;
    bool speaking = false;
signals:
    void isRunningChanged();
    void isSpeakingChanged();
};

// Kept outside the tray object, so a test can still read it whatever becomes of the icon.
struct TrayRecord {
    int made = 0;
    bool shown = false;
    QList<qint64> images;  // cache keys, one per change
};

class FakeTray final : public TrayIcon {
public:
    // Counting in the constructor shows how many times the mode called its tray factory.
    FakeTray(TrayRecord& record, bool visible) : m_record(record), m_visible(visible) { ++m_record.made; }
    void show() override { m_record.shown = true; }
    void hide() override { m_record.shown = false; }
    // Copies of a QImage that share their data have the same cache key, so the record tells
    // whether the cached image itself was handed over.
    void setImage(const QImage& image) override { m_record.images << image.cacheKey(); }
    // With m_visible false the icon stays invisible even after show(), as on a desktop that has no
    // tray.
    bool reallyVisible() const override { return m_visible && m_record.shown; }
    QRect geometry() const override { return {}; }

private:
    TrayRecord& m_record;
    bool m_visible;
};

// Owns the windows, the reader and the tray record that a GameMode is given pointers or references
// to. Each test keeps its mode as a local, so the mode is destroyed before them.
class GameModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running.
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs the test environment's X server";
        m_main.resize(400, 300);
        m_main.show();
        // Sized but not shown: if this window becomes visible, the mode did it. The width of 320
        // returns in the corner position below.
        m_mini.resize(320, 62);
        // A window is not on screen as soon as show() returns, so wait until the X server has
        // exposed it.
        ASSERT_TRUE(testing::waitUntil([&] { return m_main.isExposed(); }));
    }
    std::unique_ptr<GameMode> make(bool trayVisible)
    {
        auto mode = std::make_unique<GameMode>(
            [this, trayVisible] { return std::make_unique<FakeTray>(m_tray, trayVisible); });
        // Without a settle time the tests do not sit through one; they still poll for the result
        // with waitUntil(), as it need not be there when enter() returns.
        mode->setSettleMs(0);
        mode->setReader(&m_reader);
        mode->setMainWindow(&m_main);
        mode->setMiniWindow(&m_mini);
        return mode;
    }
    ReaderFlags m_reader;
    TrayRecord m_tray;
    QWindow m_main;
    QWindow m_mini;
};

TEST_F(GameModeTest, WithoutATrayTheMiniViewFloatsInTheCornerInPlaceOfTheMainWindow)
{
    auto mode = make(false);
    mode->enter();
    ASSERT_TRUE(testing::waitUntil([&] { return m_mini.isVisible(); }));
    // The floating view is the way back, so the main window makes way as with a tray.
    EXPECT_FALSE(m_main.isVisible());
    EXPECT_TRUE(mode->floating());
    const QRect area = m_main.screen()->availableGeometry();
    // QRect::right() is the last column inside the area, hence the +1. On an area 1920 wide
    // starting at 0, right() is 1919 and the left edge comes to 1920 - 320 - 16 = 1584, a margin
    // of 16 at the side and 12 at the top.
    EXPECT_EQ(m_mini.geometry().topLeft(), QPoint(area.right() + 1 - 320 - 16, area.top() + 12));

    mode->leave();
    EXPECT_FALSE(m_mini.isVisible());
    EXPECT_FALSE(m_tray.shown);
    EXPECT_TRUE(m_main.isVisible());
    EXPECT_FALSE(mode->active());
    EXPECT_FALSE(mode->floating());
}

TEST_F(GameModeTest, AVisibleTrayTakesTheMainWindowsPlaceAndEnteringTwiceMakesOneIcon)
{
    auto mode = make(true);
    mode->enter();
    // The second call finds the mode already entered and must not ask the factory for another
    // icon.
    mode->enter();
    ASSERT_TRUE(testing::waitUntil([&] { return !m_main.isVisible(); }));
    EXPECT_EQ(m_tray.made, 1);
    // The tray icon is the way back here, so the floating view is not needed.
    EXPECT_FALSE(m_mini.isVisible());
    mode->leave();
    EXPECT_TRUE(m_main.isVisible());
}

TEST_F(GameModeTest, TheIconChangesOncePerStateChange)
{
    auto mode = make(true);
    mode->enter();
    m_reader.set(true, false);
    m_reader.set(true, true);
    // Repeats the state before it, so no signal goes out and no image is added.
    m_reader.set(true, true);
    m_reader.set(true, false);
    m_reader.set(false, false);
    using S = MenuBarMark::State;
    // One image on entering and one for each of the four real changes, five in all. Comparing keys
    // works because MenuBarMark::image() returns the same cached image for a state each time.
    const QList<qint64> expected{MenuBarMark::image(S::Idle).cacheKey(), MenuBarMark::image(S::Running).cacheKey(),
                                 MenuBarMark::image(S::Speaking).cacheKey(), MenuBarMark::image(S::Running).cacheKey(),
                                 MenuBarMark::image(S::Idle).cacheKey()};
    EXPECT_EQ(m_tray.images, expected);
    mode->leave();
}

TEST(MenuBarMark, OneCachedImagePerStateAndHalvesThatShareTheCrack)
{
    using S = MenuBarMark::State;
    const QImage idle = MenuBarMark::image(S::Idle);
    ASSERT_FALSE(idle.isNull());
    EXPECT_EQ(idle.size(), QSize(52, 36));
    EXPECT_EQ(MenuBarMark::image(S::Idle).cacheKey(), idle.cacheKey());
    const QImage running = MenuBarMark::image(S::Running), speaking = MenuBarMark::image(S::Speaking);
    // Compares pixels, not cache keys: the states have to look different.
    EXPECT_NE(idle, running);
    EXPECT_NE(running, speaking);
    // The idle mark is dimmed; the dot of reading sits in the top-right corner.
    auto alphaAt = [](const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); };
    // The scan stops before column 40 to leave out the dot at the right, so the two maxima compare
    // the mark itself.
    int brightestIdle = 0, brightestRunning = 0;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 40; ++x) {
            brightestIdle = std::max(brightestIdle, alphaAt(idle, x, y));
            brightestRunning = std::max(brightestRunning, alphaAt(running, x, y));
        }
    EXPECT_LT(brightestIdle, 160);
    EXPECT_GT(brightestRunning, 240);
    // The same point is fully transparent when idle and nearly opaque when running, so the dot is
    // absent from the idle image and not just dimmed.
    EXPECT_EQ(alphaAt(idle, 48, 5), 0);
    EXPECT_GT(alphaAt(running, 48, 5), 200);

    const QPainterPath left = MenuBarMark::crackHalf({0, 0, 100, 100}, true);
    const QPainterPath right = MenuBarMark::crackHalf({0, 0, 100, 100}, false);
    const QList<QPointF> crack{{54, 0}, {50, 22}, {58, 38}, {49, 55}, {56, 72}, {47, 100}};
    // Element 0 of each path is its outer top corner, so the crack starts at element 1. Both
    // halves run through the same six points in the same order; if one moved, a gap or an overlap
    // would show between them.
    for (int i = 0; i < crack.size(); ++i) {
        EXPECT_EQ(left.elementAt(i + 1), crack[i]);
        EXPECT_EQ(right.elementAt(i + 1), crack[i]);
    }
    EXPECT_EQ(QPointF(left.elementAt(0)), QPointF(0, 0));
    EXPECT_EQ(QPointF(right.elementAt(0)), QPointF(100, 0));
    // A point well inside each side shows that the flag picks the left half when true and the
    // right half when false.
    EXPECT_TRUE(left.contains(QPointF(10, 50)));
    EXPECT_TRUE(right.contains(QPointF(90, 50)));
}

}  // namespace
}  // namespace tolveramin

#include "game_mode_test.moc"
