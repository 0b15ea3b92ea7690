// The watchdog's restart rules on a fake clock.
#include "reader/watchdog.h"

#include "fakes/fake_clock.h"
#include "fakes/fake_sleeper.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

// The stop and start callbacks note the fake time in `calls`, so one list comparison checks both
// the order and the timing of a restart.
class WatchdogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()));
    }
    Watchdog::Reader reader()
    {
        Watchdog::Reader r;
        // The flags are read through `this` at call time, so a test can change them after m_dog
        // has been built.
        r.isRunning = [this] { return running; };
        r.paused = [this] { return paused; };
        r.stop = [this] { calls << QStringLiteral("stop at %1").arg(elapsed()); };
        r.start = [this] { calls << QStringLiteral("start at %1").arg(elapsed()); };
        r.setStatus = [this](const QString& s) { calls << QStringLiteral("status ") + s; };
        return r;
    }
    double elapsed() const { return secondsBetween(m_zero, m_clock.now()); }
    QString log() const
    {
        QFile file(m_dir.path() + QStringLiteral("/TOLVERAMIN/diagnostics.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    FakeClock m_clock;
    SteadyTime m_zero = m_clock.now();
    FakeSleeper m_sleeper{m_clock};
    bool running = true;
    bool paused = false;
    QStringList calls;
    // Built from the clock, the sleeper and reader(), so it has to stay below the members they
    // use.
    Watchdog m_dog{m_clock, m_sleeper, reader()};
};

TEST_F(WatchdogTest, RestartsAfterFifteenSilentSecondsAtMostOncePerMinute)
{
    m_dog.tick();
    m_clock.advance(15);
    EXPECT_FALSE(m_dog.checkStall());  // 15 s is not more than 15 s
    m_clock.advance(1);
    EXPECT_TRUE(m_dog.checkStall());
    // The restart waits one second between stop and start, and the sleeper spends it on the fake
    // clock.
    const QStringList first{QStringLiteral("stop at 16"), QStringLiteral("start at 17"),
                            QStringLiteral("status Чтение зависло — перезапустил автоматически.")};
    EXPECT_EQ(calls, first);
    EXPECT_TRUE(log().contains(QStringLiteral("watchdog: scan loop stalled 16s — restarting capture")));

    // Silent again 20 s later: no second restart within 60 s of the first.
    calls.clear();
    m_dog.tick();
    m_clock.advance(20);
    // At 37 s the loop has been silent for 20 s, but the last restart was at 16 s. At 77 s both
    // limits are passed: 61 s since that restart and 60 s since the tick at 17 s, the figure in
    // the log.
    EXPECT_FALSE(m_dog.checkStall());
    m_clock.advance(40);  // 61 s after the first restart
    EXPECT_TRUE(m_dog.checkStall());
    EXPECT_EQ(calls.size(), 3);
    EXPECT_TRUE(log().contains(QStringLiteral("watchdog: scan loop stalled 60s — restarting capture")));
}

TEST_F(WatchdogTest, APauseIsNoStallAndTheStallClockStartsAfreshWhenItEnds)
{
    m_dog.tick();
    paused = true;
    m_clock.advance(100);
    // The check made during the pause is what moves the stall clock: it then counts from 100 s, so
    // 110 s is quiet and 116 s is 16 s of silence.
    EXPECT_FALSE(m_dog.checkStall());
    paused = false;
    m_clock.advance(10);
    EXPECT_FALSE(m_dog.checkStall());  // 10 s since the pause's last look
    m_clock.advance(6);
    EXPECT_TRUE(m_dog.checkStall());
}

TEST_F(WatchdogTest, ALoopThatTicksKeepsItQuiet)
{
    for (int i = 0; i < 20; ++i) {
        m_clock.advance(5);
        m_dog.tick();
        EXPECT_FALSE(m_dog.checkStall());
    }
    EXPECT_TRUE(calls.isEmpty());
}

}  // namespace
}  // namespace tolveramin
