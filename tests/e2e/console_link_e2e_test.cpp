// The console link watch in the real program: the fixture window poses as a PlayStation
// remote-play client, a fake console answers the discovery on 127.0.0.1 (the program's target
// injected with TOLVERAMIN_CONSOLE_TARGET), and the stage's badge shows the link (its dot's
// colour read from screenshots). When the
// console stops answering the loss is logged once, the badge says so, and the automatic
// start holds back until the console is back.
#include "game_mode_session.h"

#include "fakes/fake_console.h"

#include <QImage>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::GameModeSession;

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// How many pixels of the badge's dot the stage's top bar shows (a band across the
// main window's upper part, on its left), from a screenshot kept as an artifact. The bar is drawn dimmed over
// the glass, so the dot is told by its hue: the green of a console that answers fast (the
// pipeline's dots and bars are a bluer green), or the red of a lost one.
enum class Dot { Green, Red };
int dotPixels(const QString& window, const QString& name, Dot dot)
{
    const QString artifacts = QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts");
    QDir().mkpath(artifacts);
    const QString path = artifacts + QStringLiteral("/console-link-") + name + QStringLiteral(".png");
    run(QStringLiteral("import"), {QStringLiteral("-window"), window, path});
    const QImage image = QImage(path).convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = image.height() / 12; y < image.height() / 6; ++y)
        for (int x = 0; x < image.width() * 3 / 4; ++x) {
            const QColor c = image.pixelColor(x, y);
            const int r = c.red(), g = c.green(), b = c.blue();
            if (dot == Dot::Green ? (g > 100 && g * 10 > r * 19 && g * 100 > b * 145)
                                  : (r > 100 && r * 10 > g * 19 && r * 10 > b * 20))
                ++count;
        }
    return count;
}

TEST(ConsoleLinkEndToEnd, TheBadgeShowsTheLinkTheLossIsLoggedOnceAndHoldsTheAutomaticStart)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    for (const char* tool : {"import", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) GTEST_SKIP() << tool << " is missing";
    FakeConsole console("PS5-FAKE");
    qputenv("TOLVERAMIN_CONSOLE_TARGET", QByteArray("127.0.0.1:") + QByteArray::number(console.port()));

    GameModeSession session;
    ASSERT_TRUE(session.prepare());
    // Chiaki's id makes the fixture a PlayStation remote-play client; its picture stays still
    // for now, so the automatic start waits.
    ASSERT_TRUE(session.startFixture({QStringLiteral("--wm-class"), QStringLiteral("re.chiaki.Chiaki"),
                                      QStringLiteral("--wm-instance"), QStringLiteral("chiaki"), QStringLiteral("--title"),
                                      QStringLiteral("PS Remote Play"), QStringLiteral("--line"), QStringLiteral("·")}));
    ASSERT_TRUE(session.startProgram());
    qunsetenv("TOLVERAMIN_CONSOLE_TARGET");

    ASSERT_TRUE(testing::waitUntil(
        [&] { return !session.logWith(QStringLiteral("ps5: found PS5-FAKE at 127.0.0.1, awake=true")).isEmpty(); }, 30000))
        << session.log().join(QLatin1Char('\n')).toStdString();
    QStringList windows;
    ASSERT_TRUE(testing::waitUntil([&] {
        windows = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                  QStringLiteral("--name"), QStringLiteral("^TOLVERAMIN$")})
                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return !windows.isEmpty();
    }, 20000));
    const QString window = windows.first();
    run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    ASSERT_TRUE(testing::waitUntil([&] { return dotPixels(window, QStringLiteral("ok"), Dot::Green) >= 8; }, 15000))
        << "the badge shows no answering console";
    EXPECT_EQ(dotPixels(window, QStringLiteral("ok"), Dot::Red), 0);

    // The console drops off the network.
    console.answering = false;
    ASSERT_TRUE(testing::waitUntil([&] { return !session.logWith(QStringLiteral("ps5: no reply for ")).isEmpty(); }, 15000));
    ASSERT_TRUE(testing::waitUntil([&] { return dotPixels(window, QStringLiteral("lost"), Dot::Red) >= 8; }, 15000))
        << "the badge does not show the console lost";
    EXPECT_EQ(dotPixels(window, QStringLiteral("lost"), Dot::Green), 0);

    // The client's window has been seen long enough: the automatic start waits for the console
    // instead of starting (logged once), and nothing starts reading while it is lost.
    ASSERT_TRUE(testing::waitUntil(
        [&] { return !session.logWith(QStringLiteral("auto start: waiting, the console is off the network")).isEmpty(); },
        20000))
        << session.log().join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(session.show(i % 2 ? QStringLiteral("•") : QStringLiteral("·")).has_value());
        GameModeSession::pause(500);
    }
    const auto started = [&] {
        const QStringList lines = session.logWith(QStringLiteral("auto start: "));
        return std::any_of(lines.cbegin(), lines.cend(), [](const QString& l) { return l.endsWith(QStringLiteral(" connected")); });
    };
    EXPECT_FALSE(started()) << session.log().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(session.logWith(QStringLiteral("auto start: waiting")).size(), 1);
    EXPECT_EQ(session.logWith(QStringLiteral("ps5: no reply for ")).size(), 1);

    // Back: the return is logged once and the badge is green again.
    console.answering = true;
    ASSERT_TRUE(testing::waitUntil(
        [&] { return !session.logWith(QStringLiteral("ps5: back on network after ")).isEmpty(); }, 15000));
    EXPECT_TRUE(testing::waitUntil([&] { return dotPixels(window, QStringLiteral("back"), Dot::Green) >= 8; }, 15000));
    EXPECT_EQ(session.logWith(QStringLiteral("ps5: back on network after ")).size(), 1);
    ASSERT_TRUE(session.programRunning()) << session.file("program.out").toStdString();
}

}  // namespace
}  // namespace tolveramin
