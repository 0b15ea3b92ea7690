// The program for real: started under the test environment's X server and window manager,
// driven from outside like a user would (window manager close, a second launch).
#include "support/first_run.h"
#include "support/wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace tolveramin {
namespace {

const QString kProgram = QStringLiteral(TOLVERAMIN_BINARY_DIR "/bin/tolveramin");

QString run(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);  // a busy copy may take seconds to answer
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

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Pixels of the notices' warning colour (#FFD24A) in the band under the window's top where
// the notices sit. The window's picture is kept as `shot` (PNG); ImageMagick writes a BMP
// first, which takes it a tenth of the time.
int noticePixels(const QString& windowId, const QString& shot)
{
    const QString bmp = shot + QStringLiteral(".bmp");
    run(QStringLiteral("import"), {QStringLiteral("-window"), windowId, bmp});
    const QImage image(bmp);
    QFile::remove(bmp);
    if (image.isNull()) return -1;
    image.save(shot);
    int count = 0;
    for (int y = 60; y < std::min(image.height(), 260); ++y)
        for (int x = image.width() / 2 - 280; x < image.width() / 2 + 280; ++x) {
            const QColor c = image.pixelColor(x, y);
            count += std::abs(c.red() - 0xFF) < 40 && std::abs(c.green() - 0xD2) < 40 && std::abs(c.blue() - 0x4A) < 60;
        }
    return count;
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
        // The program counts the frames it draws here: the window is clicked only once drawn.
        env.insert(QStringLiteral("TOLVERAMIN_FRAME_LOG"), m_frames);
        m_program.setProcessEnvironment(env);
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        const QString config = env.value(QStringLiteral("XDG_CONFIG_HOME"), QDir::homePath() + QStringLiteral("/.config"));
        ASSERT_TRUE(testing::markFirstRunDone(config + QStringLiteral("/TOLVERAMIN/defaults.json")));
    }
    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(5000);
        }
    }
    // The window has drawn its first frame (on a machine that starts slowly the window is
    // mapped, and black, well before).
    bool drawn() const
    {
        QFile file(m_frames);
        return file.open(QIODevice::ReadOnly) && file.readAll().trimmed().toULongLong() > 0;
    }

    QProcess m_program;
    QTemporaryDir m_dir;
    QString m_frames = m_dir.filePath(QStringLiteral("frames"));
};

TEST_F(TolveraminAppTest, ShowsMainOpensAboutSurvivesClosingTheWindowAndQuitsOnCommand)
{
    // Started as a bare session would, in the plain C locale: the windows' Cyrillic titles
    // still reach the window system whole (the About window is found by its title below).
    QProcessEnvironment env = m_program.processEnvironment();
    env.remove(QStringLiteral("LANG"));
    env.remove(QStringLiteral("LC_CTYPE"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    m_program.setProcessEnvironment(env);
    m_program.start(kProgram, {});
    ASSERT_TRUE(m_program.waitForStarted(5000));

    QStringList main;
    ASSERT_TRUE(testing::waitUntil([&] { return !(main = windowsTitled(QStringLiteral("TOLVERAMIN"))).isEmpty(); }, 20000))
        << "the main window did not appear";
    ASSERT_EQ(main.size(), 1);
    EXPECT_EQ(windowSize(main.first()), QSize(1320, 860));
    ASSERT_TRUE(testing::waitUntil([&] { return drawn(); }, 30000)) << "the main window drew nothing";
    testing::waitUntil([] { return false; }, 1000);  // the first frames of the start-up work
    QDir().mkpath(QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts"));
    run(QStringLiteral("import"), {QStringLiteral("-window"), main.first(),
                                   QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts/main-window.png")});

    // The menu command: the program's menu at the top left, its first item is About.
    const QString xdotool = QStringLiteral("xdotool");
    // Other tests may show windows on the same display: bring ours to the front first.
    run(xdotool, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), main.first()});
    const QString aboutTitle = QStringLiteral("О программе TOLVERAMIN");
    QStringList about;
    // A click that lands while the window is still busy starting is lost, as a user's would
    // be: the menu is tried again then, a few times at most.
    // The menu's first opening builds its popup, which takes long on a machine that never ran
    // the program: the item is clicked only well after the menu was.
    for (int attempt = 0; attempt < 4 && about.isEmpty(); ++attempt) {
        run(xdotool, {QStringLiteral("key"), QStringLiteral("Escape")});
        run(xdotool, {QStringLiteral("mousemove"), QStringLiteral("--window"), main.first(), QStringLiteral("30"),
                      QStringLiteral("12"), QStringLiteral("click"), QStringLiteral("1")});
        testing::waitUntil([] { return false; }, 1500 + attempt * 1000);
        run(xdotool, {QStringLiteral("mousemove"), QStringLiteral("--window"), main.first(), QStringLiteral("60"),
                      QStringLiteral("40"), QStringLiteral("click"), QStringLiteral("1")});
        testing::waitUntil([&] { return !(about = windowsTitled(aboutTitle)).isEmpty(); }, 5000);
    }
    ASSERT_FALSE(about.isEmpty()) << "the About window did not open from the menu";
    EXPECT_EQ(windowSize(about.first()), QSize(580, 620));

    // Closed, it opens again when a second launch asks the running copy for it.
    run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), about.first()});
    ASSERT_TRUE(testing::waitUntil([&] { return windowsTitled(aboutTitle).isEmpty(); }, 10000));
    int code = -1;
    run(kProgram, {QStringLiteral("--about")}, &code);
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(testing::waitUntil([&] { return (about = windowsTitled(aboutTitle)).size() == 1; }, 10000));
    // Taken again until the window has drawn its header (a just-mapped window is one colour).
    const QString aboutShot = QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts/about-window.png");
    EXPECT_TRUE(testing::waitUntil(
        [&] {
            run(QStringLiteral("import"), {QStringLiteral("-window"), about.first(), aboutShot});
            const QImage shot(aboutShot);
            if (shot.isNull()) return false;
            for (int y = 24; y < 60; ++y)
                for (int x = 24; x < 300; ++x)
                    if (shot.pixel(x, y) != shot.pixel(4, 4)) return true;
            return false;
        },
        10000));

    // The window manager's close: the window goes, the program stays, in its mini view
    // where there is no tray to come back by (as here).
    run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), main.first()});
    ASSERT_TRUE(testing::waitUntil([&] { return windowsTitled(QStringLiteral("TOLVERAMIN")).isEmpty(); }, 10000));
    EXPECT_TRUE(testing::waitUntil([&] { return windowsTitled(QStringLiteral("Мини-вид TOLVERAMIN")).size() == 1; }, 10000));
    EXPECT_EQ(m_program.state(), QProcess::Running);

    // Launching again brings the main window back.
    run(kProgram, {}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(testing::waitUntil([&] { return windowsTitled(QStringLiteral("TOLVERAMIN")).size() == 1; }, 10000));
    EXPECT_TRUE(testing::waitUntil([&] { return windowsTitled(QStringLiteral("Мини-вид TOLVERAMIN")).isEmpty(); }, 5000))
        << "the mini view stayed beside the window";

    run(kProgram, {QStringLiteral("--quit")}, &code);
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(m_program.waitForFinished(10000)) << "the program did not quit";
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.exitCode(), 0);

    // With nothing running, the quit command says so and fails.
    run(kProgram, {QStringLiteral("--quit")}, &code);
    EXPECT_EQ(code, 1);
}

// The program on its own data: a fresh, private data and settings folder.
class TolveraminAppOwnDataTest : public TolveraminAppTest {
protected:
    void SetUp() override
    {
        TolveraminAppTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(m_home.isValid());
        m_env = m_program.processEnvironment();
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        m_program.setProcessEnvironment(m_env);
        ASSERT_TRUE(testing::markFirstRunDone(settingsFile()));
    }
    QString dataFile(const QString& name) const { return m_home.filePath(QStringLiteral("data/TOLVERAMIN/") + name); }
    QString settingsFile() const { return m_home.filePath(QStringLiteral("config/TOLVERAMIN/defaults.json")); }
    QString log() const { return QString::fromUtf8(readFile(dataFile(QStringLiteral("diagnostics.log")))); }
    QString startAndWaitForTheWindow()
    {
        m_program.start(kProgram, {});
        if (!m_program.waitForStarted(5000)) return {};
        QStringList main;
        testing::waitUntil([&] { return !(main = windowsTitled(QStringLiteral("TOLVERAMIN"))).isEmpty(); }, 20000);
        return main.isEmpty() ? QString() : main.first();
    }
    // Quits through the running copy; how long it took to end, or -1 when it did not end.
    qint64 quitAndTime(int boundMs)
    {
        QProcess quit;
        quit.setProcessEnvironment(m_env);
        QElapsedTimer timer;
        timer.start();
        quit.start(kProgram, {QStringLiteral("--quit")});
        quit.waitForFinished(10000);
        return m_program.waitForFinished(boundMs) ? timer.elapsed() : -1;
    }

    // Walks the first-run wizard, which `window` shows at start, to its end with Return.
    bool finishFirstRun(const QString& window)
    {
        const QString finished = QStringLiteral("onboarding: finished");
        if (!testing::waitUntil([&] { return log().contains(QStringLiteral("onboarding: shown")); }, 20000)) return false;
        for (int press = 0; press < 8 && !log().contains(finished); ++press) {
            const qsizetype steps = log().count(QStringLiteral("onboarding: step"));
            run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
            run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--window"), window, QStringLiteral("Return")});
            testing::waitUntil([&] { return log().contains(finished) || log().count(QStringLiteral("onboarding: step")) > steps; },
                               5000);
        }
        return log().contains(finished);
    }

    QTemporaryDir m_home;
    QProcessEnvironment m_env;
};

TEST_F(TolveraminAppOwnDataTest, DamagedSettingsAndCharactersAreToldOnceInTheWindow)
{
    writeFile(settingsFile(), "{ \"dubLanguage\": ");
    writeFile(dataFile(QStringLiteral("characters.json")), "[ {\"name\": ");
    const QString main = startAndWaitForTheWindow();
    ASSERT_FALSE(main.isEmpty()) << "the main window did not appear";
    // The settings were lost with the damaged file, so the first-run wizard opens again over
    // the window; it is walked to its end first.
    ASSERT_TRUE(finishFirstRun(main)) << "the first-run wizard did not open or end";
    // The window's content settles, then the notices stand over it (on a busy machine a
    // while after the window appeared).
    QDir().mkpath(QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts"));
    const QString shot = QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts/file-notices.png");
    int shown = 0;
    testing::waitUntil([&] { return (shown = noticePixels(main, shot)) > 200; }, 15000);
    testing::waitUntil([] { return false; }, 500);  // the notices' fade-in ends
    shown = noticePixels(main, shot);
    EXPECT_GT(shown, 200) << "no notice in the window; see " << shot.toStdString();
    // Both damaged files were kept aside, and the log says where.
    EXPECT_EQ(QDir(QFileInfo(settingsFile()).absolutePath()).entryList({QStringLiteral("defaults.json.corrupt-*")}).size(), 1);
    EXPECT_EQ(QDir(QFileInfo(dataFile(QStringLiteral("characters.json"))).absolutePath())
                  .entryList({QStringLiteral("characters.json.corrupt-*")}).size(), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("defaults: unreadable settings moved to")));

    // Each notice closes with its button at the bar's right, level with the notice's first line.
    run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), main});
    for (int i = 0; i < 2; ++i) {
        const QImage image(shot);
        int top = -1;
        for (int y = 60; y < std::min(image.height(), 260) && top < 0; ++y)
            for (int x = image.width() / 2 - 280; x < image.width() / 2 + 280 && top < 0; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - 0xFF) < 40 && std::abs(c.green() - 0xD2) < 40 && std::abs(c.blue() - 0x4A) < 60) top = y;
            }
        if (top < 0) break;
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), main,
                                        QString::number(image.width() / 2 + 280 - 45), QString::number(top + 12),
                                        QStringLiteral("click"), QStringLiteral("1")});
        testing::waitUntil([] { return false; }, 600);
        noticePixels(main, shot);
    }
    const QString closedShot = QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts/file-notices-closed.png");
    EXPECT_LT(noticePixels(main, closedShot), shown / 10) << "the notices stayed after they were closed";
    ASSERT_GE(quitAndTime(10000), 0);

    // The next start has nothing new to tell.
    const QString again = startAndWaitForTheWindow();
    ASSERT_FALSE(again.isEmpty());
    testing::waitUntil([] { return false; }, 2500);
    EXPECT_LT(noticePixels(again, QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts/file-notices-next-start.png")), shown / 10);
    ASSERT_GE(quitAndTime(10000), 0);
}

TEST_F(TolveraminAppOwnDataTest, SigtermQuitsAsTheMenuDoes)
{
    ASSERT_FALSE(startAndWaitForTheWindow().isEmpty());
    // No account service is configured here: the window opens straight to its content.
    EXPECT_TRUE(testing::waitUntil([&] { return log().contains(QStringLiteral("account gate: content")); }, 10000));
    EXPECT_FALSE(log().contains(QStringLiteral("account gate: sign-in card")));
    ::kill(pid_t(m_program.processId()), SIGTERM);
    ASSERT_TRUE(m_program.waitForFinished(10000)) << "SIGTERM did not end the program";
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.exitCode(), 0);
    EXPECT_TRUE(log().contains(QStringLiteral("app: signal 15 received")));
    EXPECT_TRUE(log().contains(QStringLiteral("app: quit")));
}

// A session bus whose Secret Service is announced but never answers (its activation starts
// a program that never takes the name), as on a desktop whose keyring hangs.
TEST_F(TolveraminAppOwnDataTest, QuitsAtOnceWhenTheSecretServiceNeverAnswers)
{
    const QString services = m_home.filePath(QStringLiteral("bus/services"));
    writeFile(services + QStringLiteral("/org.freedesktop.secrets.service"),
              "[D-BUS Service]\nName=org.freedesktop.secrets\nExec=/bin/sleep 600\n");
    writeFile(m_home.filePath(QStringLiteral("bus/session.conf")),
              QStringLiteral("<busconfig><type>session</type><listen>unix:tmpdir=%1</listen>"
                             "<servicedir>%2</servicedir><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                             "<allow own=\"*\"/></policy></busconfig>")
                  .arg(m_home.filePath(QStringLiteral("bus")), services).toUtf8());
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + m_home.filePath(QStringLiteral("bus/session.conf")),
                                              QStringLiteral("--print-address=1"), QStringLiteral("--nofork")});
    ASSERT_TRUE(bus.waitForStarted(5000));
    ASSERT_TRUE(testing::waitUntil([&] { return bus.canReadLine(); }, 5000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    m_program.setProcessEnvironment(m_env);

    ASSERT_FALSE(startAndWaitForTheWindow().isEmpty());
    // The keys are still being looked up (each lookup would wait some 25 s) when the user quits.
    const qint64 took = quitAndTime(20000);
    // A bound well above the program's own (about a second), far below a hang on the keyring.
    EXPECT_GE(took, 0) << "the program did not end within 20 s";
    EXPECT_TRUE(log().contains(QStringLiteral("keys: the secret store did not answer in time at quit")));
    // The bus and the never-answering program it started, by their pids.
    for (const QByteArray& child : readFile(QStringLiteral("/proc/%1/task/%1/children").arg(bus.processId())).split(' '))
        if (child.trimmed().toLongLong() > 0) ::kill(pid_t(child.trimmed().toLongLong()), SIGKILL);
    bus.kill();
    bus.waitForFinished(5000);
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
    // The check starts the voice server at the quality of the settings (the stored one, else
    // "4bit"), so it is not started once more at another.
    QStringList qualities;
    static const QRegularExpression start(QStringLiteral("local engine start port=\\d+ quality=(\\w+)"));
    for (auto m = start.globalMatch(log); m.hasNext();) qualities << m.next().captured(1);
    ASSERT_FALSE(qualities.isEmpty()) << log.toStdString();
    const QString all = qualities.join(u' ');
    qualities.removeDuplicates();
    EXPECT_EQ(qualities, QStringList{QStringLiteral("4bit")}) << all.toStdString();
}

// "--help" started the whole program (and a second copy's window) instead of answering.
// Asked without any display, as on a bare terminal, it prints the options and ends at once.
TEST(TolveraminCommandLine, HelpAndVersionPrintAndEndWithoutADisplay)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    struct Case {
        QStringList args;
        QString uiLanguage;
        QStringList expected;
    } const cases[] = {
        {{QStringLiteral("--help")}, QString(),
         {QStringLiteral("--dub-file ВХОД ВЫХОД"), QStringLiteral("--quit"), QStringLiteral("--about"),
          QStringLiteral("--show"), QStringLiteral("показать эту справку")}},
        {{QStringLiteral("-h")}, QStringLiteral("uk"),
         {QStringLiteral("--dub-file ВХІД ВИХІД"), QStringLiteral("показати цю довідку")}},
        {{QStringLiteral("--version")}, QString(), {QStringLiteral("TOLVERAMIN " TOLVERAMIN_VERSION)}},
        {{QStringLiteral("--dub-file"), QStringLiteral("a.mp4"), QStringLiteral("b.mp4"), QStringLiteral("-V")},
         QString(), {QStringLiteral("TOLVERAMIN ")}},
    };
    for (const Case& c : cases) {
        if (!c.uiLanguage.isEmpty())
            writeFile(config.filePath(QStringLiteral("TOLVERAMIN/defaults.json")),
                      "{\"uiLanguage\": \"" + c.uiLanguage.toUtf8() + "\"}");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));  // a window would fail at once
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(kProgram, c.args);
        ASSERT_TRUE(p.waitForFinished(30000)) << c.args.join(u' ').toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << c.args.join(u' ').toStdString();
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString& e : c.expected) EXPECT_TRUE(out.contains(e)) << e.toStdString() << " in\n" << out.toStdString();
    }
}

}  // namespace
}  // namespace tolveramin
