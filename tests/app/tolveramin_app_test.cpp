// The program for real: started under the test environment's X server and window manager,
// driven from outside like a user would (window manager close, a second launch).
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

const QString kProgram = QStringLiteral(TOLVERAMIN_BINARY_DIR "/bin/tolveramin");

QString run(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Visible windows whose title is exactly `title`.
QStringList windowsTitled(const QString& title)
{
    const QString out = run(QStringLiteral("xdotool"),
                            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                             QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
    return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
}

QSize windowSize(const QString& id)
{
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    const auto w = QRegularExpression(QStringLiteral("Width: (\\d+)")).match(info);
    const auto h = QRegularExpression(QStringLiteral("Height: (\\d+)")).match(info);
    return {w.captured(1).toInt(), h.captured(1).toInt()};
}

class TolveraminAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs the test environment's X server";
        for (const char* tool : {"xdotool", "xwininfo", "wmctrl"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is missing; run scripts/install-deps";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_program.setProcessEnvironment(env);
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(5000);
        }
    }
    QProcess m_program;
};

TEST_F(TolveraminAppTest, ShowsMainOpensAboutSurvivesClosingTheWindowAndQuitsOnCommand)
{
    m_program.start(kProgram, {});
    ASSERT_TRUE(m_program.waitForStarted(5000));

    QStringList main;
    ASSERT_TRUE(testing::waitUntil([&] { return !(main = windowsTitled(QStringLiteral("TOLVERAMIN"))).isEmpty(); }, 20000))
        << "the main window did not appear";
    ASSERT_EQ(main.size(), 1);
    EXPECT_EQ(windowSize(main.first()), QSize(1320, 860));
    QDir().mkpath(QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts"));
    run(QStringLiteral("import"), {QStringLiteral("-window"), main.first(),
                                   QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts/main-window.png")});

    // The menu command: the program's menu at the top left, its first item is About.
    const QString xdotool = QStringLiteral("xdotool");
    // Other tests may show windows on the same display: bring ours to the front first.
    run(xdotool, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), main.first()});
    run(xdotool, {QStringLiteral("mousemove"), QStringLiteral("--window"), main.first(), QStringLiteral("30"),
                  QStringLiteral("12"), QStringLiteral("click"), QStringLiteral("1")});
    testing::waitUntil([] { return false; }, 300);
    run(xdotool, {QStringLiteral("mousemove"), QStringLiteral("--window"), main.first(), QStringLiteral("60"),
                  QStringLiteral("40"), QStringLiteral("click"), QStringLiteral("1")});
    const QString aboutTitle = QStringLiteral("О программе TOLVERAMIN");
    QStringList about;
    ASSERT_TRUE(testing::waitUntil([&] { return !(about = windowsTitled(aboutTitle)).isEmpty(); }, 10000))
        << "the About window did not open from the menu";
    const QSize aboutSize = windowSize(about.first());
    EXPECT_GT(aboutSize.width(), 100);
    EXPECT_LT(aboutSize.width(), 1320);

    // Closed, it opens again when a second launch asks the running copy for it.
    run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), about.first()});
    ASSERT_TRUE(testing::waitUntil([&] { return windowsTitled(aboutTitle).isEmpty(); }, 10000));
    int code = -1;
    run(kProgram, {QStringLiteral("--about")}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(testing::waitUntil([&] { return windowsTitled(aboutTitle).size() == 1; }, 10000));

    // The window manager's close: the window goes, the program stays.
    run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), main.first()});
    ASSERT_TRUE(testing::waitUntil([&] { return windowsTitled(QStringLiteral("TOLVERAMIN")).isEmpty(); }, 10000));
    testing::waitUntil([] { return false; }, 500);
    EXPECT_EQ(m_program.state(), QProcess::Running);

    // Launching again brings the main window back.
    run(kProgram, {}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(testing::waitUntil([&] { return windowsTitled(QStringLiteral("TOLVERAMIN")).size() == 1; }, 10000));

    run(kProgram, {QStringLiteral("--quit")}, &code);
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(m_program.waitForFinished(10000)) << "the program did not quit";
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.exitCode(), 0);

    // With nothing running, the quit command says so and fails.
    run(kProgram, {QStringLiteral("--quit")}, &code);
    EXPECT_EQ(code, 1);
}

TEST_F(TolveraminAppTest, LocalEngineSelfCheckRunsInTheProgramAndLogsEveryRow)
{
    const QString logPath = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/TOLVERAMIN/diagnostics.log");
    const auto newLog = [&, before = QFileInfo(logPath).size()] {
        QFile log(logPath);
        if (!log.open(QIODevice::ReadOnly)) return QString();
        log.seek(before);
        return QString::fromUtf8(log.readAll());
    };
    QProcessEnvironment env = m_program.processEnvironment();
    env.insert(QStringLiteral("TOLVERAMIN_LOCAL_SELFCHECK"), QStringLiteral("1"));
    m_program.setProcessEnvironment(env);
    m_program.start(kProgram, {});
    ASSERT_TRUE(m_program.waitForStarted(5000));
    ASSERT_TRUE(testing::waitUntil([&] { return newLog().contains(QStringLiteral("self-check Отпечаток голоса героя: ")); }, 60000))
        << newLog().toStdString();
    const QString log = newLog();
    for (const char* row : {"self-check Движок на компьютере: ok — готов за ", "self-check Русский голос Qwen: ok — первый звук через ",
                            "self-check Украинский голос: ok — ", "self-check Перевод RU→UA: ok — «",
                            "self-check Распознавание Whisper: not installed — ", "self-check Поиск речи (VAD): ok — "})
        EXPECT_TRUE(log.contains(QString::fromUtf8(row))) << row;
}

}  // namespace
}  // namespace tolveramin
