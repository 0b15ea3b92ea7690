// Video mode end to end: `tolveramin` itself dubs a video playing in a window. With the
// subtitles method it reads the English captions off the fixture window (posing as a video
// player) and speaks them in Spanish through Apertium and its local voice server; a caption
// posted to the browser caption endpoint, as the extension posts it with the per-install
// token, is voiced the same way. Runs under scripts/test-env.
#include "support/browser_caption_post.h"
#include "game_mode_session.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::GameModeSession;
using Time = GameModeSession::Clock::time_point;

QStringList videoLines(const GameModeSession& session) { return session.logWith(QStringLiteral("video line ")); }

// Video mode with the subtitles method on the fixture as a video player, dubbed into Spanish;
// the program started, and reading started by the user's space bar.
void startVideoReading(GameModeSession& session, quint16 port)
{
    ASSERT_TRUE(session.prepare({{"appMode", "video"}, {"videoMethod", "subtitles"}, {"dubLanguage", "spanish"},
                                 {"sourceKey", "VideoPlayer"}, {"autoStart", false}, {"videoSeparateVoices", false}}));
    QFile token(session.path("data/TOLVERAMIN/browser-extension.token"));
    ASSERT_TRUE(token.open(QIODevice::WriteOnly));
    token.write(testing::kCaptionToken.toLatin1());
    token.close();
    session.setEnvironment(QStringLiteral("TOLVERAMIN_BROWSER_CAPTIONS_PORT"), QString::number(port));
    ASSERT_TRUE(session.startMonitor()) << "no monitor of the default sink";
    ASSERT_TRUE(session.startFixtureAs(QStringLiteral("VideoPlayer"), QStringLiteral("videoplayer"), QStringLiteral("Movie"),
                                       {QStringLiteral("--font-size"), QStringLiteral("30"), QStringLiteral("--text-rect"),
                                        QStringLiteral("0,0.55,1,0.35")}));
    ASSERT_TRUE(session.startProgram());
    ASSERT_TRUE(testing::waitUntil([&] { return session.pressStart(); }, 30000)) << "the main window never showed:\n" << session.file("program.out").toStdString()
        << GameModeSession::run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("TOLVERAMIN"),
                                                            QStringLiteral("getwindowname"), QStringLiteral("%@")}).toStdString();
    ASSERT_TRUE(testing::waitUntil([&] { return !session.logWith(QStringLiteral("video start: subtitles ")).isEmpty(); }, 15000))
        << "video reading did not start:\n" << session.log().join(u'\n').toStdString();
}

// The sink carries a voice within `seconds` after `from`, well above what it carried before.
bool voiceHeard(GameModeSession& session, Time from, double quiet, int msecs)
{
    return testing::waitUntil([&] { return session.voiceOnset(from, std::max(quiet * 20, 1e-6)).has_value(); }, msecs);
}

TEST(VideoModeEndToEnd, CaptionsReadOffAVideoWindowAreSpokenInTheDubbingLanguage)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    GameModeSession session;
    const quint16 port = testing::freeLoopbackPort();
    ASSERT_NO_FATAL_FAILURE(startVideoReading(session, port));
    const Time quietFrom = GameModeSession::Clock::now();
    GameModeSession::pause(800);
    const double quiet = session.voicePower(quietFrom, 0.8);

    const auto shown = session.show(QStringLiteral("Where were you last night?"));
    ASSERT_TRUE(shown.has_value());
    ASSERT_TRUE(testing::waitUntil([&] { return !videoLines(session).isEmpty(); }, 30000))
        << "the caption was never voiced:\n" << session.log().join(u'\n').toStdString();
    const QString line = videoLines(session).first();
    EXPECT_TRUE(line.startsWith(QStringLiteral("video line en>es "))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("Where were you last night?"))) << line.toStdString();
    EXPECT_TRUE(voiceHeard(session, *shown, quiet, 30000)) << "nothing was heard on the sink";
    EXPECT_FALSE(session.logWith(QStringLiteral("reading start: ")).isEmpty());
}

TEST(VideoModeEndToEnd, ACaptionPostedByTheBrowserExtensionIsVoiced)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    GameModeSession session;
    const quint16 port = testing::freeLoopbackPort();
    ASSERT_NE(port, 0);
    ASSERT_NO_FATAL_FAILURE(startVideoReading(session, port));
    const Time quietFrom = GameModeSession::Clock::now();
    GameModeSession::pause(800);
    const double quiet = session.voicePower(quietFrom, 0.8);

    const Time posted = GameModeSession::Clock::now();
    ASSERT_EQ(testing::postToCaptions(port, "/caption", R"({"text":"The train leaves at dawn."})"), 204);
    ASSERT_TRUE(testing::waitUntil([&] { return !videoLines(session).isEmpty(); }, 30000))
        << "the caption was never voiced:\n" << session.log().join(u'\n').toStdString();
    EXPECT_FALSE(session.logWith(QStringLiteral("browser caption: The train leaves at dawn.")).isEmpty());
    EXPECT_TRUE(videoLines(session).first().startsWith(QStringLiteral("video line en>es ")));
    EXPECT_TRUE(voiceHeard(session, posted, quiet, 30000)) << "nothing was heard on the sink";
}

}  // namespace
}  // namespace tolveramin
