// The game tab's cards drive the real program: the fixture posing as a streaming client, the
// program reading it, and a user's clicks and typing in the main window. The dub language
// switched on the card makes the next line spoken in that language; a word added to the
// pronunciation dictionary changes the text handed to the voice server; English subtitles
// chosen in the picker bring the English recognition model and the line is dubbed.
// Screenshots of the window go to build/artifacts. Runs under scripts/test-env.
#include "side_column.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::GameModeSession;
using testing::activate;
using testing::kSide;
using testing::parts;

// The side column with the game tab's own control: the dub language chips.
class Window : public testing::SideColumn {
public:
    explicit Window(QString id) : SideColumn(std::move(id), QStringLiteral("game-tab-")) {}

    // The compact language switch under the card's title is too small to read back: its chips
    // are found from the title, at their fixed steps (RU, UA, ES, PT).
    bool clickLanguage(const QString& shot, int chip) const
    {
        activate(id());
        // The side column may still be scrolled down from another tab: it is scrolled back up
        // while the card's title is not on it.
        // (The profile card above it says «язык» in its note: the title's capital tells them apart.)
        std::optional<QRect> title;
        const QRect area(980, 140, 340, 400);
        for (int i = 0; i < 6 && !title; ++i) {
            for (int t = 0; t < 2 && !title; ++t) {
                const QImage picture = GameModeSession::shot(id(), QStringLiteral("game-tab-") + shot);
                for (const auto& w : testing::screenWords(picture, area, true, testing::scaleForTry(t)))
                    if (w.text.startsWith(QStringLiteral("Язык")) && area.contains(w.box.center())) {
                        title = w.box;
                        break;
                    }
            }
            if (!title) scroll(4);
        }
        if (!title) return false;
        GameModeSession::click(id(), QPoint(title->left() + 30 * chip, title->center().y() + 29));
        return true;
    }
};

TEST(GameTabEndToEnd, TheCardsChooseTheDubLanguageThePronunciationAndTheSubtitles)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    GameModeSession session;
    // Where the program draws its named controls: the dictionary's listen button has no word.
    session.setEnvironment(QStringLiteral("TOLVERAMIN_ITEM_LOG"), session.path(QStringLiteral("items.json")));
    // A voice of each gender chosen, women the default: a sample is said with the woman's.
    ASSERT_TRUE(session.prepare({{"expertUI", true}, {"sideTab", "game"}, {"gameSubtitles", "ru"},
                                 {"gameTranslator", "offline"}, {"webTranslation", false}, {"defaultGender", "female"},
                                 {"voiceIDs", QJsonObject{{"local.uk.female", "ua_f03"}, {"local.uk.male", "ua_m03"}}}}));
    QString id;
    ASSERT_NO_FATAL_FAILURE(openWindow(session, id));
    const Window window(id);

    // ---- before reading: the user's choices in the window ----
    // The dubbing language on the card's switch.
    ASSERT_TRUE(window.clickLanguage(QStringLiteral("card"), 1)) << "no dub language card (see game-tab-card.png)";
    ASSERT_TRUE(testing::waitUntil([&] { return stored(session).value(QStringLiteral("dubLanguage")) == QStringLiteral("ukrainian"); }, 5000))
        << "dubLanguage is " << stored(session).value(QStringLiteral("dubLanguage")).toString().toStdString();

    // A word and how to say it, in the dictionary of the sound tab.
    window.clickTab(2);
    const auto from = window.findScrolling(QStringLiteral("dictionary"), QStringLiteral("субтитрах"), kSide);
    ASSERT_TRUE(from) << "no dictionary fields (see game-tab-dictionary.png)";
    const auto to = window.find(QStringLiteral("dictionary"), QStringLiteral("Произносить"), kSide);
    ASSERT_TRUE(to);
    const auto entries = [&] {
        // Stored as bytes: {"<mark>": base64 of the compact JSON list}.
        QString all;
        for (const QJsonValue& v : stored(session).value(QStringLiteral("pronunciation.entries")).toObject())
            all += QString::fromUtf8(QByteArray::fromBase64(v.toString().toLatin1()));
        return all;
    };
    const auto added = [&] {
        const QString all = entries();
        return all.contains(QStringLiteral("\"from\":\"Марго\"")) && all.contains(QStringLiteral("\"to\":\"Маргоша\""));
    };
    // Typing may lose a letter on a busy machine: the pair is typed again until it is stored whole.
    for (int attempt = 0; attempt < 3 && !added(); ++attempt) {
        GameModeSession::click(window.id(), from->center());
        GameModeSession::type(window.id(), QStringLiteral("Марго"));
        GameModeSession::click(window.id(), to->center());
        GameModeSession::type(window.id(), QStringLiteral("Маргоша"));
        GameModeSession::shot(window.id(), QStringLiteral("game-tab-dictionary-typed"));
        GameModeSession::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Return")});
        (void)testing::waitUntil(added, 5000);
    }
    ASSERT_TRUE(added()) << "the entry was not stored: " << entries().toStdString();
    GameModeSession::shot(window.id(), QStringLiteral("game-tab-dictionary-added"));
    // The entry's listen button says its spoken form with the default gender's voice.
    const auto drawnAt = [&](const QString& name) -> std::optional<QRect> {
        const QJsonArray r = QJsonDocument::fromJson(session.file(QStringLiteral("items.json"))).object().value(name).toArray();
        const QRect shown = r.size() == 8 ? QRect(r.at(0).toInt(), r.at(1).toInt(), r.at(2).toInt(), r.at(3).toInt()) : QRect();
        return shown.isEmpty() ? std::nullopt : std::optional(shown);
    };
    const auto sampled = [&] { return serverLog(session).count(QStringLiteral("speak lang=uk voice=ua_f03")); };
    const qsizetype sampledBefore = sampled();
    for (int attempt = 0; attempt < 3 && sampled() == sampledBefore; ++attempt) {
        std::optional<QRect> listen;
        (void)testing::waitUntil([&] { return (listen = drawnAt(QStringLiteral("pronunciationListen"))).has_value(); }, 5000);
        ASSERT_TRUE(listen) << "no listen button on the entry (see game-tab-dictionary-added.png)";
        activate(window.id());
        GameModeSession::click(window.id(), listen->center());
        (void)testing::waitUntil([&] { return sampled() > sampledBefore; }, 60000);
    }
    EXPECT_GT(sampled(), sampledBefore) << serverLog(session).right(2000).toStdString();
    window.clickTab(0);

    // ---- reading, with the client's window in front ----
    activate(GameModeSession::windowTitled(QStringLiteral("Steam Link")));
    ASSERT_TRUE(session.startReading()) << "reading did not start:\n" << session.file("program.out").toStdString();
    ASSERT_TRUE(session.show(QString()).has_value());
    GameModeSession::pause(3000);
    const QString warm = play(session, QStringLiteral("Диктор: Проверка связи, начинаем."));
    ASSERT_FALSE(warm.isEmpty()) << "reading never voiced a line:\n" << session.log().join(u'\n').toStdString();

    // The next line: in Ukrainian, with the dictionary's spoken form in what the voice server gets.
    const qsizetype spokenBefore = serverLog(session).count(QStringLiteral("speak lang=uk"));
    const QString line = play(session, QStringLiteral("Борис: Марго, иди сюда."));
    ASSERT_EQ(parts(line).size(), 3) << line.toStdString() << "\n" << session.log().join(u'\n').toStdString();
    EXPECT_TRUE(parts(line).at(1).startsWith(QStringLiteral("ua_"))) << line.toStdString();
    EXPECT_TRUE(parts(line).at(2).contains(QRegularExpression(QStringLiteral("[іїєґІЇЄҐ]|йди")))) << line.toStdString();
    EXPECT_GT(serverLog(session).count(QStringLiteral("speak lang=uk")), spokenBefore) << serverLog(session).toStdString();
    const QStringList prepared = session.logWith(QStringLiteral("prepared: "));
    EXPECT_TRUE(!prepared.isEmpty() && prepared.last().contains(QStringLiteral("→ ")) && prepared.last().contains(QStringLiteral("Маргоша")))
        << line.toStdString() << "\n" << entries().toStdString() << "\n" << prepared.join(u'\n').toStdString() << "\n" << session.log().join(u'\n').right(4000).toStdString();

    // English subtitles dubbed in Spanish, both chosen in the window.
    const QString main = window.id();
    ASSERT_TRUE(window.clickLanguage(QStringLiteral("card-es"), 2));
    ASSERT_TRUE(window.click(QStringLiteral("picker"), QStringLiteral("Английские"), kSide)) << "see game-tab-picker.png";
    ASSERT_TRUE(testing::waitUntil([&] {
        const QJsonObject s = stored(session);
        return s.value(QStringLiteral("gameSubtitles")) == QStringLiteral("en") && s.value(QStringLiteral("dubLanguage")) == QStringLiteral("spanish");
    }, 5000)) << QJsonDocument(stored(session)).toJson().toStdString();
    GameModeSession::shot(main, QStringLiteral("game-tab-english"));
    activate(GameModeSession::windowTitled(QStringLiteral("Steam Link")));
    const qsizetype spanishBefore = serverLog(session).count(QStringLiteral("speak lang=es"));
    const QString english = play(session, QStringLiteral("Margo: Where are you going?"));
    // Read with the English model first: alone ("eng") for the first reading, or with the others.
    EXPECT_FALSE(session.logWith(QStringLiteral("ocr: models eng")).isEmpty()) << session.logWith(QStringLiteral("ocr: ")).join(u'\n').toStdString();
    ASSERT_EQ(parts(english).size(), 3) << english.toStdString() << "\n" << session.log().join(u'\n').toStdString();
    EXPECT_TRUE(parts(english).at(2).contains(QStringLiteral("Dónde"), Qt::CaseInsensitive)) << english.toStdString();
    EXPECT_GT(serverLog(session).count(QStringLiteral("speak lang=es")), spanishBefore);
}

// The level set on the game audio panel (video mode's sound tab) is the level the game's tone
// falls to on the sink while a line plays, back in game mode.
TEST(GameTabEndToEnd, TheGameAudioPanelsLevelIsWhereTheGamesToneFallsWhileALinePlays)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    GameModeSession session;
    ASSERT_TRUE(session.prepare({{"sideTab", "sound"}, {"duckLevel", 0.2}, {"duckSpeechOnly", false}, {"duckSmoothness", 0}}));
    ASSERT_TRUE(session.startMonitor()) << "no monitor of the default sink";
    QString id;
    ASSERT_NO_FATAL_FAILURE(openWindow(session, id));
    const Window window(id);

    // The panel is on the sound tab of video mode: there, then the slider well past the stored 20 %.
    const QRect header(0, 0, 1320, 80);
    ASSERT_TRUE(window.click(QStringLiteral("header"), QStringLiteral("Видео"), header));
    ASSERT_TRUE(testing::waitUntil([&] { return stored(session).value(QStringLiteral("appMode")) == QStringLiteral("video"); }, 5000));
    const auto percent = window.find(QStringLiteral("audio"), QStringLiteral("20%"), kSide);
    ASSERT_TRUE(percent) << "no level on the game audio panel (see game-tab-audio.png)";
    // The slider runs from the left edge of the card's content to the speaker before the value.
    const int left = 1035, right = percent->left() - 50;
    GameModeSession::click(window.id(), QPoint(left + (right - left) * 3 / 4, percent->center().y()));
    double level = 0.2;
    ASSERT_TRUE(testing::waitUntil([&] {
        level = stored(session).value(QStringLiteral("duckLevel")).toDouble(0.2);
        return level > 0.3;
    }, 5000)) << "the slider did not move (see game-tab-audio.png)";
    GameModeSession::shot(window.id(), QStringLiteral("game-tab-audio-set"));
    ASSERT_TRUE(window.click(QStringLiteral("header-back"), QStringLiteral("Игра"), header));
    ASSERT_TRUE(testing::waitUntil([&] { return stored(session).value(QStringLiteral("appMode")) == QStringLiteral("game"); }, 5000));

    activate(GameModeSession::windowTitled(QStringLiteral("Steam Link")));
    ASSERT_TRUE(session.startReading()) << "reading did not start:\n" << session.file("program.out").toStdString();
    ASSERT_TRUE(session.show(QString()).has_value());
    GameModeSession::pause(4000);
    ASSERT_FALSE(play(session, QStringLiteral("Диктор: Проверка связи, начинаем.")).isEmpty())
        << "reading never voiced a line:\n" << session.log().join(u'\n').toStdString();
    GameModeSession::pause(3000);
    const auto quietFrom = GameModeSession::Clock::now();
    GameModeSession::pause(1500);
    const double toneAlone = session.toneDb(quietFrom, 1.0);
    const double voiceBefore = session.voicePower(quietFrom, 1.0);

    const auto shown = GameModeSession::Clock::now();
    ASSERT_FALSE(play(session, QStringLiteral("Марго: Нам пора уходить отсюда, быстрее.")).isEmpty());
    const auto onset = session.voiceOnset(shown, std::max(voiceBefore * 20, 1e-6));
    ASSERT_TRUE(onset.has_value()) << "no voice on the sink";
    const double toneUnder = session.toneDb(*onset + std::chrono::milliseconds(400), 0.5);
    const double expected = 20 * std::log10(level);
    // The tone falls by the level chosen, not by the 20 % that was stored before.
    EXPECT_NEAR(toneUnder - toneAlone, expected, 3.0)
        << "level " << level << ": tone alone " << toneAlone << " dB, under the voice " << toneUnder << " dB";
    std::printf("game audio level %.3f: expected %.1f dB, measured %.1f dB\n", level, expected, toneUnder - toneAlone);
}

}  // namespace
}  // namespace tolveramin
