// The game's own voice, end to end: while the fixture window's sound is a woman speaking, an
// unnamed line whose words tell no gender gets a woman's voice from the pitch the program hears
// in the game's sound; and a long line that grows on screen by a short tail speaks that tail.
// Runs under scripts/test-env.
#include "game_mode_session.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::GameModeSession;

QStringList voicedLines(const GameModeSession& session) { return session.logWith(QStringLiteral("game voice: ")); }

// Shows `text` and waits until one more line is voiced.
bool showAndWaitForVoice(GameModeSession& session, const QString& text)
{
    const qsizetype before = voicedLines(session).size();
    if (!session.show(text)) return false;
    return testing::waitUntil([&] { return voicedLines(session).size() > before; }, 60000);
}

TEST(GameVoiceEndToEnd, AnUnnamedSpeakerTakesTheGendersOfTheGamesVoiceAndAGrownLineSpeaksItsTail)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    GameModeSession session;
    // Unnamed lines without a role take the gender heard; voice detection is on.
    ASSERT_TRUE(session.prepare({{"useAudioDetection", true}, {"uniqueVoices", false}}));
    ASSERT_TRUE(session.useWomansVoice()) << "espeak-ng made no sound";
    ASSERT_TRUE(session.startMonitor()) << "no monitor of the default sink";
    ASSERT_TRUE(session.startFixture({QStringLiteral("--name-color"), QStringLiteral("#ffcc33"), QStringLiteral("--font-size"),
                                      QStringLiteral("30"), QStringLiteral("--text-rect"), QStringLiteral("0,0.55,1,0.35")}));
    ASSERT_TRUE(session.startProgram());

    ASSERT_TRUE(session.startReading()) << "reading did not start:\n" << session.file("program.out").toStdString();
    // The picture moves until the program has taken the client's sound (it waits for a
    // settled, moving stream).
    bool listening = false;
    for (int i = 0; i < 40 && !listening; ++i) {
        ASSERT_TRUE(session.show(i % 2 ? QStringLiteral("•") : QStringLiteral("·")).has_value());
        GameModeSession::pause(500);
        listening = !session.logWith(QStringLiteral("ducking ok ")).isEmpty();
    }
    ASSERT_TRUE(listening) << "the game's sound was never taken:\n" << session.log().join(QLatin1Char(10)).toStdString()
                           << "\n" << session.file("program.out").toStdString();
    ASSERT_TRUE(session.show(QString()).has_value());
    GameModeSession::pause(3000);  // the woman's voice is heard meanwhile

    // A line that says nothing of its speaker's gender.
    ASSERT_TRUE(showAndWaitForVoice(session, QStringLiteral("Корабль уходит на рассвете, не опаздывай.")))
        << "not voiced:\n" << session.log().join(QLatin1Char(10)).toStdString();
    const QStringList heard = session.logWith(QStringLiteral("speaker pitch "));
    ASSERT_FALSE(heard.isEmpty()) << "no pitch heard:\n" << session.log().join(QLatin1Char(10)).toStdString();
    EXPECT_TRUE(heard.last().endsWith(QStringLiteral(": female"))) << heard.last().toStdString();
    EXPECT_TRUE(voicedLines(session).last().startsWith(QStringLiteral("game voice: — · "))) << voicedLines(session).last().toStdString();
    GameModeSession::pause(2000);
    ASSERT_TRUE(session.show(QString()).has_value());
    GameModeSession::pause(1500);

    // A long line, then the same line grown by a short tail: only the tail is spoken again.
    ASSERT_TRUE(showAndWaitForVoice(session, QStringLiteral("Я знаю, где он прячется, но не скажу")))
        << session.log().join(QLatin1Char(10)).toStdString();
    ASSERT_TRUE(showAndWaitForVoice(session, QStringLiteral("Я знаю, где он прячется, но не скажу тебе.")))
        << "the grown line was dropped:\n" << session.log().join(QLatin1Char(10)).toStdString();
    EXPECT_FALSE(session.logWith(QStringLiteral("speak only the new part: тебе")).isEmpty())
        << session.log().join(QLatin1Char(10)).toStdString();
    EXPECT_TRUE(voicedLines(session).last().endsWith(QStringLiteral(" · тебе."))) << voicedLines(session).last().toStdString();
}

}  // namespace
}  // namespace tolveramin
