// The game tab's cards drive the real program: the fixture posing as a streaming client, the
// program reading it, and a user's clicks and typing in the main window. The dub language
// switched on the card makes the next line spoken in that language; a word added to the
// pronunciation dictionary changes the text handed to the voice server; English subtitles
// chosen in the picker bring the English recognition model and the line is dubbed.
// Screenshots of the window go to build/artifacts. Runs under scripts/test-env.
#include "game_mode_session.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::GameModeSession;

QStringList voiced(const GameModeSession& session) { return session.logWith(QStringLiteral("game voice: ")); }

// "game voice: Марго · ua_f02 · Привіт." → {speaker, voice, text}.
QStringList parts(const QString& line) { return line.mid(QStringLiteral("game voice: ").size()).split(QStringLiteral(" · ")); }

QString serverLog(const GameModeSession& session)
{
    return QString::fromUtf8(session.file(QStringLiteral("data/TOLVERAMIN/LocalTTS/server.log")));
}

QJsonObject stored(const GameModeSession& session)
{
    return QJsonDocument::fromJson(session.file(QStringLiteral("config/TOLVERAMIN/defaults.json"))).object();
}

void activate(const QString& window)
{
    GameModeSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    GameModeSession::pause(400);
}

const QRect kTabs(980, 80, 340, 60);
const QRect kSide(980, 140, 340, 700);

// The user's view of the main window: its side column is read for a word, then clicked.
class Window {
public:
    explicit Window(QString id) : m_id(std::move(id)) {}
    [[nodiscard]] const QString& id() const { return m_id; }

    std::optional<QRect> find(const QString& shot, const QString& word, QRect area, int tries = 8) const
    {
        for (int i = 0; i < tries; ++i) {
            const QImage picture = GameModeSession::shot(m_id, QStringLiteral("game-tab-") + shot);
            if (const auto box = testing::findWord(testing::screenWords(picture, area, true, testing::scaleForTry(i)), word))
                return box;
            GameModeSession::pause(500);
        }
        return std::nullopt;
    }
    // Like find, scrolling the side column down while the word is not on it (the panels
    // above it may fill the column).
    std::optional<QRect> findScrolling(const QString& shot, const QString& word, QRect area) const
    {
        for (int i = 0; i < 8; ++i) {
            if (const auto box = find(shot, word, area, 2)) return box;
            scroll(5);
        }
        return std::nullopt;
    }
    // Three wheel steps over the side column: button 5 scrolls down, 4 up.
    void scroll(int button) const
    {
        activate(m_id);
        GameModeSession::run(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QStringLiteral("--window"), m_id, QString::number(kSide.center().x()),
                              QString::number(kSide.center().y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                              QStringLiteral("3"), QString::number(button)});
        GameModeSession::pause(600);
    }
    bool click(const QString& shot, const QString& word, QRect area) const
    {
        activate(m_id);
        const auto box = find(shot, word, area);
        if (box) GameModeSession::click(m_id, box->center());
        return box.has_value();
    }

    // The compact language switch under the card's title is too small to read back: its chips
    // are found from the title, at their fixed steps (RU, UA, ES, PT).
    bool clickLanguage(const QString& shot, int chip) const
    {
        activate(m_id);
        // The side column may still be scrolled down from another tab: it is scrolled back up
        // while the card's title is not on it.
        // (The profile card above it says «язык» in its note: the title's capital tells them apart.)
        std::optional<QRect> title;
        const QRect area(980, 140, 340, 400);
        for (int i = 0; i < 6 && !title; ++i) {
            for (int t = 0; t < 2 && !title; ++t) {
                const QImage picture = GameModeSession::shot(m_id, QStringLiteral("game-tab-") + shot);
                for (const auto& w : testing::screenWords(picture, area, true, testing::scaleForTry(t)))
                    if (w.text.startsWith(QStringLiteral("Язык")) && area.contains(w.box.center())) {
                        title = w.box;
                        break;
                    }
            }
            if (!title) scroll(4);
        }
        if (!title) return false;
        GameModeSession::click(m_id, QPoint(title->left() + 30 * chip, title->center().y() + 29));
        return true;
    }

    // The tab bar's small labels do not read back reliably: its three tabs share its width.
    void clickTab(int tab) const
    {
        activate(m_id);
        GameModeSession::click(m_id, QPoint(kTabs.left() + kTabs.width() * (2 * tab + 1) / 6, kTabs.center().y()));
        GameModeSession::pause(800);
    }

private:
    QString m_id;
};

// The fixture as the client, the program started, and its main window's id once it shows.
void openWindow(GameModeSession& session, QString& id)
{
    ASSERT_TRUE(session.startFixture({QStringLiteral("--name-color"), QStringLiteral("#ffcc33"), QStringLiteral("--font-size"),
                                      QStringLiteral("30"), QStringLiteral("--text-rect"), QStringLiteral("0,0.55,1,0.35")}));
    ASSERT_TRUE(session.startProgram());
    ASSERT_TRUE(testing::waitUntil([&] { return !(id = GameModeSession::windowTitled(QStringLiteral("TOLVERAMIN"))).isEmpty(); }, 30000));
    GameModeSession::pause(2000);
}

// Shows a line until it is voiced, then clears the zone. Gives the new "game voice" line.
QString play(GameModeSession& session, const QString& line)
{
    const qsizetype before = voiced(session).size();
    EXPECT_TRUE(session.show(line));
    (void)testing::waitUntil([&] { return voiced(session).size() > before; }, 120000);
    GameModeSession::pause(2000);
    EXPECT_TRUE(session.show(QString()));
    GameModeSession::pause(1500);
    return voiced(session).value(before);
}

TEST(GameTabEndToEnd, TheCardsChooseTheDubLanguageThePronunciationAndTheSubtitles)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    GameModeSession session;
    ASSERT_TRUE(session.prepare({{"expertUI", true}, {"sideTab", "game"}, {"gameSubtitles", "ru"},
                                 {"gameTranslator", "offline"}, {"webTranslation", false}}));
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
    EXPECT_FALSE(session.logWith(QStringLiteral("ocr: models eng+")).isEmpty()) << session.logWith(QStringLiteral("ocr: ")).join(u'\n').toStdString();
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
