/*
 * Tests the diagnostics log through the file it leaves: the shape of a line, appending, writing
 * from several threads, the size limit with its two older files, and a folder that cannot be used.
 * Each of these tests gets a temporary data folder through XDG_DATA_HOME, so the user's own log is
 * not touched. The escaping of outside text is a pure function and is tested without that setup.
 */
#include "core/diagnostics.h"

#include "core/data_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tolveramin {
namespace {

class DiagnosticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // The folder "data" is not created here; the first write has to make whatever is missing.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path() + QStringLiteral("/data")));
    }
    // Withdraws the small limit that two tests set, so it does not carry over to the next test in
    // the same process.
    void TearDown() override { Diagnostics::setLimitBytesForTesting(0); }

    // Returns the lines of the current log, or an empty list when it cannot be opened. The line
    // feed at the end of the file makes split() yield one empty last element, which is removed so
    // that size() is the number of lines.
    static QStringList logLines()
    {
        QFile f(Diagnostics::logPath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }

    QTemporaryDir m_home;
};

TEST_F(DiagnosticsTest, FirstWriteCreatesTheFolderAndOneLine)
{
    ASSERT_FALSE(QDir(DataFolder::path()).exists());
    Diagnostics::write(QStringLiteral("capture: started"));
    ASSERT_TRUE(QFile::exists(DataFolder::path() + QStringLiteral("/diagnostics.log")));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    // "2026-05-04 17:03:21 +0000 /path/to/program message"
    static const QRegularExpression format(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}) \\+0000 (\\S+) capture: started$"));
    const auto match = format.match(lines.first());
    ASSERT_TRUE(match.hasMatch()) << lines.first().toStdString();
    // On Linux this link points to the running program, which is the path expected in the line.
    EXPECT_EQ(match.captured(2), QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    QDateTime asUtc = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // fromString gives a local time; changing the spec keeps the digits and reads them as UTC,
    // with no shift by the time zone.
    asUtc.setTimeSpec(Qt::UTC);
    // Leaves a few seconds between writing and checking.
    EXPECT_LT(std::abs(asUtc.secsTo(QDateTime::currentDateTimeUtc())), 5);
}

TEST_F(DiagnosticsTest, LaterWritesAppendAndKeepEarlierLines)
{
    Diagnostics::write(QStringLiteral("one"));
    Diagnostics::write(QStringLiteral("two\nthree"));  // a line feed spans two file lines
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" one")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" two")));
    // The prefix is written once per call and not per line, so the continuation stands bare.
    EXPECT_EQ(lines[2], QStringLiteral("three"));
}

TEST_F(DiagnosticsTest, ConcurrentWritersLeaveWholeLines)
{
    // Together 8000 lines; with fewer, the writers might hardly overlap.
    constexpr int kThreads = 8, kWrites = 1000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            const QString message = QStringLiteral("writer %1 ").arg(t) + QString(100, QLatin1Char('x'));
            for (int i = 0; i < kWrites; ++i) Diagnostics::write(message + QString::number(i));
        });
    for (auto& t : threads) t.join();
    const QStringList lines = logLines();
    // The count catches lost or split lines, and the pattern below catches two writers mixed
    // within one line.
    ASSERT_EQ(lines.size(), kThreads * kWrites);
    static const QRegularExpression whole(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} \\+0000 \\S+ writer [0-7] x{100}\\d+$"));
    for (const QString& line : lines) ASSERT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
}

TEST_F(DiagnosticsTest, KeepsTwoOlderGenerationsWithinTheLimitInAll)
{
    // Shared by the log and its two older files, so each may take about 1000 bytes.
    Diagnostics::setLimitBytesForTesting(3000);
    const QString log = Diagnostics::logPath();
    for (int i = 0; i < 200; ++i) {
        Diagnostics::write(QStringLiteral("line %1 ").arg(i) + QString(50, QLatin1Char('y')));
        // QFileInfo::size() is 0 for a file that does not exist, so the sum also holds before the
        // first rotation. It is checked after each write, as the limit could be broken between
        // rotations.
        const qint64 all = QFileInfo(log).size() + QFileInfo(log + QStringLiteral(".1")).size()
            + QFileInfo(log + QStringLiteral(".2")).size();
        ASSERT_LE(all, 3000) << "after line " << i;
    }
    EXPECT_TRUE(QFile::exists(log + QStringLiteral(".1")));
    EXPECT_TRUE(QFile::exists(log + QStringLiteral(".2")));
    // The oldest generation is dropped and not moved on to a third file.
    EXPECT_FALSE(QFile::exists(log + QStringLiteral(".3")));
    EXPECT_TRUE(logLines().last().contains(QStringLiteral("line 199 ")));
    // The generations follow each other: the last line of ".1" comes right before the log's first.
    QFile older(log + QStringLiteral(".1"));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    const QList<QByteArray> olderLines = older.readAll().trimmed().split('\n');
    // Split at spaces, a line is date, time, offset, program path, "line", number, so the number
    // is at index 5. This holds only while the program path has no space.
    const int lastOlder = olderLines.last().split(' ').at(5).toInt();
    EXPECT_TRUE(logLines().first().contains(QStringLiteral("line %1 ").arg(lastOlder + 1)));
}

TEST_F(DiagnosticsTest, ALineLongerThanItsShareIsCutNotLetPastTheLimit)
{
    Diagnostics::setLimitBytesForTesting(3000);
    Diagnostics::write(QString(5000, QLatin1Char('z')));
    // 1000 is a third of the 3000 set above and includes the prefix and the line feed, so fewer
    // than 1000 of the 5000 characters remain.
    EXPECT_LE(QFileInfo(Diagnostics::logPath()).size(), 1000);
    // The cut line still ends properly and is not continued on a second one.
    EXPECT_EQ(logLines().size(), 1);
}

TEST_F(DiagnosticsTest, AnUnwritableFolderLosesTheLineWithoutHarm)
{
    // The data folder path is taken by a plain file: nothing can be written, nothing throws.
    QDir().mkpath(m_home.path() + QStringLiteral("/data"));
    // Only the parent folder was created, so this name is free for a plain file.
    QFile blocker(DataFolder::path());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();
    Diagnostics::write(QStringLiteral("lost"));
    QFile again(DataFolder::path());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // The blocking file is neither replaced nor appended to.
    EXPECT_EQ(again.readAll(), QByteArray("not a folder"));
}

TEST(DiagnosticsEscaped, MakesOutsideTextOneLine)
{
    // The backslash is doubled too, so a real line feed and the two characters "\n" in the text
    // remain distinguishable.
    EXPECT_EQ(Diagnostics::escaped(QStringLiteral("a\nb\r\tc\\")), QStringLiteral("a\\nb\\r\\tc\\\\"));
    EXPECT_EQ(Diagnostics::escaped(QString(QChar(0x1b)) + QStringLiteral("[31m")),
              QStringLiteral("\\u001b[31m"));
    // Letters outside ASCII stay readable; only control characters and the backslash are rewritten
    // in these samples.
    EXPECT_EQ(Diagnostics::escaped(QStringLiteral("Привет")), QStringLiteral("Привет"));
}

}  // namespace
}  // namespace tolveramin
