// The program's main job, end to end: `tolveramin` itself reads a scripted Russian dialogue of
// two named speakers from the fixture window, speaks every line once and in order through its
// local voice server, keeps one voice per speaker and different voices for the two, and lowers
// the game's own tone while the lines play. Runs under scripts/test-env.
#include "core/text_similarity.h"
#include "game_mode_session.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>


namespace tolveramin {
namespace {

using testing::GameModeSession;
using Time = GameModeSession::Clock::time_point;

struct ScriptLine {
    const char* speaker;
    const char* text;
};

const ScriptLine kDialogue[] = {
    {"Марго", "Нам пора уходить отсюда."},
    {"Борис", "Подожди, я собираю вещи."},
    {"Марго", "Бросай всё, они близко."},
    {"Борис", "Хорошо, бежим к машине."},
};

QStringList voicedLines(const GameModeSession& session) { return session.logWith(QStringLiteral("game voice: ")); }

TEST(GameModeEndToEnd, TheProgramSpeaksEveryLineOnceInOrderWithAVoicePerSpeakerAndDucksTheGame)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    GameModeSession session;
    ASSERT_TRUE(session.prepare());
    ASSERT_TRUE(session.startMonitor()) << "no monitor of the default sink";
    ASSERT_TRUE(session.startFixture({QStringLiteral("--name-color"), QStringLiteral("#ffcc33"), QStringLiteral("--font-size"),
                                      QStringLiteral("30"), QStringLiteral("--text-rect"), QStringLiteral("0,0.55,1,0.35")}));
    ASSERT_TRUE(session.startProgram());

    // The program picks the client window and starts reading by itself once it has seen the
    // window for a while with a moving picture; else the user's space bar starts it.
    bool autoStarted = false;
    for (int i = 0; i < 40 && !autoStarted; ++i) {
        ASSERT_TRUE(session.show(i % 2 ? QStringLiteral("•") : QStringLiteral("·")).has_value());
        GameModeSession::pause(500);
        autoStarted = !session.logWith(QStringLiteral("auto start: ")).isEmpty();
        ASSERT_TRUE(session.programRunning()) << session.file("program.out").toStdString();
    }
    if (!autoStarted) ASSERT_TRUE(session.pressStart()) << "xdotool could not reach the main window";
    ASSERT_TRUE(session.show(QString()).has_value());
    GameModeSession::pause(4000);  // capture, the voice server and the ducker start

    // A first line warms recognition and the voice server up; it is voiced before the dialogue.
    ASSERT_TRUE(session.show(QStringLiteral("Диктор: Проверка связи, начинаем.")).has_value());
    ASSERT_TRUE(testing::waitUntil([&] { return !voicedLines(session).isEmpty(); }, 90000))
        << "reading never voiced a line:\n" << session.log().join(QLatin1Char(10)).toStdString();
    GameModeSession::pause(2500);
    ASSERT_TRUE(session.show(QString()).has_value());
    GameModeSession::pause(4000);
    const qsizetype warmUp = voicedLines(session).size();
    // The game's tone alone, nothing being said.
    const Time quietFrom = GameModeSession::Clock::now();
    GameModeSession::pause(1500);
    const double toneAlone = session.toneDb(quietFrom, 1.0);
    const double voiceBefore = session.voicePower(quietFrom, 1.0);

    Time firstShown{};
    for (const ScriptLine& line : kDialogue) {
        const qsizetype voicedBefore = voicedLines(session).size();
        const auto shown = session.show(QString::fromUtf8(line.speaker) + QStringLiteral(": ") + QString::fromUtf8(line.text));
        ASSERT_TRUE(shown.has_value());
        if (firstShown == Time{}) firstShown = *shown;
        // Kept on screen until it is voiced, then a little longer, then an empty zone.
        EXPECT_TRUE(testing::waitUntil([&] { return voicedLines(session).size() > voicedBefore; }, 60000))
            << "not voiced: " << line.text << "\n" << session.log().join('\n').toStdString();
        GameModeSession::pause(2500);
        ASSERT_TRUE(session.show(QString()).has_value());
        GameModeSession::pause(1500);
    }
    GameModeSession::pause(4000);  // the last line plays out

    // Every line once, in order, each speaker with one voice and the two with different ones.
    const QStringList voiced = voicedLines(session).mid(warmUp);
    ASSERT_EQ(voiced.size(), qsizetype(std::size(kDialogue))) << voiced.join(QLatin1Char(10)).toStdString();
    QHash<QString, QString> voiceOf;
    for (qsizetype i = 0; i < voiced.size(); ++i) {
        const QStringList parts = voiced.at(i).mid(QStringLiteral("game voice: ").size()).split(QStringLiteral(" · "));
        ASSERT_EQ(parts.size(), 3) << voiced.at(i).toStdString();
        EXPECT_EQ(parts.at(0), QString::fromUtf8(kDialogue[i].speaker));
        EXPECT_GE(TextSimilarity::ratio(parts.at(2), QString::fromUtf8(kDialogue[i].text)), TextSimilarity::kSameLine)
            << parts.at(2).toStdString();
        EXPECT_NE(parts.at(1), QStringLiteral("default"));
        if (voiceOf.contains(parts.at(0))) EXPECT_EQ(voiceOf.value(parts.at(0)), parts.at(1));
        voiceOf.insert(parts.at(0), parts.at(1));
    }
    ASSERT_EQ(voiceOf.size(), 2);
    EXPECT_NE(voiceOf.value(QStringLiteral("Марго")), voiceOf.value(QStringLiteral("Борис")));
    // The character file keeps those voices.
    const QJsonArray characters = QJsonDocument::fromJson(session.file(QStringLiteral("data/TOLVERAMIN/characters.json"))).array();
    QHash<QString, QString> stored;
    for (const QJsonValue& c : characters)
        stored.insert(c[QStringLiteral("name")].toString(), c[QStringLiteral("voiceIDs")][QStringLiteral("local.ru")].toString());
    EXPECT_EQ(stored.value(QStringLiteral("Марго")), voiceOf.value(QStringLiteral("Марго")));
    EXPECT_EQ(stored.value(QStringLiteral("Борис")), voiceOf.value(QStringLiteral("Борис")));

    // The engine started each line's sound, and the sink carried it.
    EXPECT_GE(session.logWith(QStringLiteral("stages ")).size(), qsizetype(std::size(kDialogue)));
    const std::optional<Time> onset = session.voiceOnset(firstShown, std::max(voiceBefore * 20, 1e-6));
    ASSERT_TRUE(onset.has_value()) << "no voice on the sink";

    // While a line plays, the game's tone is lower than alone.
    const double toneUnderVoice = session.toneDb(*onset + std::chrono::milliseconds(300), 0.6);
    EXPECT_LT(toneUnderVoice, toneAlone - 3.0) << "tone alone " << toneAlone << " dB, under the voice " << toneUnderVoice;
}

}  // namespace
}  // namespace tolveramin
