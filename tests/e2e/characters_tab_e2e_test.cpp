// The characters tab drives the real program: the fixture posing as a streaming client, the
// program reading its dialogue, and a user's clicks and typing in the main window. The tab
// shows a card per speaker (in both interface languages); a voice drawn on a card is the one
// the voice server speaks when the card's play button is pressed; a card removed after the
// question is gone from its game's file; a new game gets the next game's characters; a game's
// characters with their own voices go to a file and come back in a fresh data folder; a
// damaged file only says so. Screenshots of the window go to build/artifacts. Runs under
// scripts/test-env.
#include "side_column.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::GameModeSession;
using testing::activate;
using testing::kSide;
using testing::parts;

void store(const GameModeSession& session, const QString& key, const QJsonValue& value)
{
    QJsonObject all = stored(session);
    all.insert(key, value);
    QFile file(session.path(QStringLiteral("config/TOLVERAMIN/defaults.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(all).toJson());
}

// The names of a character file's records (empty for a missing file).
QStringList heroesIn(const GameModeSession& session, const QString& file)
{
    QStringList names;
    for (const QJsonValue& c : QJsonDocument::fromJson(session.file(QStringLiteral("data/TOLVERAMIN/") + file)).array())
        names << c.toObject().value(QStringLiteral("name")).toString();
    return names;
}

// The profile list the program keeps in its settings, {id → name}.
QHash<QString, QString> profiles(const GameModeSession& session)
{
    // Stored as bytes: {"<mark>": base64 of the compact JSON list}.
    QByteArray bytes;
    for (const QJsonValue& v : stored(session).value(QStringLiteral("heroProfiles")).toObject())
        bytes = QByteArray::fromBase64(v.toString().toLatin1());
    QHash<QString, QString> out;
    for (const QJsonValue& p : QJsonDocument::fromJson(bytes).array())
        out.insert(p.toObject().value(QStringLiteral("id")).toString(), p.toObject().value(QStringLiteral("name")).toString());
    return out;
}

void key(const QString& name)
{
    GameModeSession::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), name});
}

// The side column with the characters tab's own gesture: a card's menu opens on a right click.
class Window : public testing::SideColumn {
public:
    explicit Window(QString id) : SideColumn(std::move(id), QStringLiteral("characters-")) {}

    void rightClick(QPoint at) const
    {
        activate(id());
        GameModeSession::run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), id(),
                                                         QString::number(at.x()), QString::number(at.y())});
        GameModeSession::pause(150);
        GameModeSession::run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("3")});
        GameModeSession::pause(400);
    }
};

void startReadingAndWarmUp(GameModeSession& session)
{
    activate(GameModeSession::windowTitled(QStringLiteral("Steam Link")));
    ASSERT_TRUE(session.startReading()) << "reading did not start:\n" << session.file("program.out").toStdString();
    ASSERT_TRUE(session.show(QString()).has_value());
    GameModeSession::pause(3000);
    ASSERT_FALSE(play(session, QStringLiteral("Диктор: Проверка связи, начинаем.")).isEmpty())
        << "reading never voiced a line:\n" << session.log().join(u'\n').toStdString();
}

// The window that appeared since `before` (a file dialog is a window of its own).
QString newWindow(const QStringList& before)
{
    auto visible = [] {
        return GameModeSession::run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                               QStringLiteral("--class"), QStringLiteral(".")})
            .split(u'\n', Qt::SkipEmptyParts);
    };
    for (int i = 0; i < 20; ++i) {
        for (const QString& w : visible())
            if (!before.contains(w)) return w;
        GameModeSession::pause(500);
    }
    return {};
}
QStringList visibleWindows()
{
    return GameModeSession::run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                           QStringLiteral("--class"), QStringLiteral(".")})
        .split(u'\n', Qt::SkipEmptyParts);
}
// Answers a file dialog opened by a click: the whole path typed into its name field, then Enter.
bool answerFileDialog(const QStringList& before, const QString& path)
{
    const QString dialog = newWindow(before);
    if (dialog.isEmpty()) return false;
    GameModeSession::pause(1000);
    GameModeSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog,
                                                     QStringLiteral("key"), QStringLiteral("ctrl+a")});
    GameModeSession::run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), path});
    key(QStringLiteral("Return"));
    // The window is read again only once the dialog has gone from over it.
    (void)testing::waitUntil([&] { return !visibleWindows().contains(dialog); }, 10000);
    GameModeSession::pause(1000);
    return true;
}

// Opens the profiles bar's menu (its button shows the current game) and clicks an item.
// The column is scrolled to its end first, which brings the bar up with room for the menu.
// `row`, when given, is where the item stands below the button's middle, for an item whose
// word Tesseract reads in look-alike letters («Новая» with a Latin «Н» and «о»).
bool profileCommand(const Window& window, const QString& game, const QString& item, const QString& shot,
                    std::optional<int> row = std::nullopt)
{
    for (int i = 0; i < 4; ++i) window.scroll(5);
    const auto button = window.findScrolling(shot, game);
    if (!button) return false;
    const QRect menu(button->left() - 40, button->top(), 360, std::min(300, 855 - button->top()));
    for (int attempt = 0; attempt < 3; ++attempt) {
        GameModeSession::click(window.id(), button->center());
        if (window.click(shot + QStringLiteral("-menu"), item, menu, 4)) return true;
        if (row) {
            GameModeSession::click(window.id(), QPoint(button->left() + 40, button->center().y() + *row));
            return true;
        }
        key(QStringLiteral("Escape"));
    }
    return false;
}

TEST(CharactersTabEndToEnd, TheDialoguesTwoSpeakersGetCardsWhoseVoiceIsDrawnReplayedAndRemoved)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    GameModeSession session;
    ASSERT_TRUE(session.prepare({{"sideTab", "characters"}}));
    QString id;
    ASSERT_NO_FATAL_FAILURE(openWindow(session, id));
    ASSERT_NO_FATAL_FAILURE(startReadingAndWarmUp(session));
    const QString margo = play(session, QStringLiteral("Марго: Нам пора уходить отсюда."));
    const QString boris = play(session, QStringLiteral("Борис: Подожди, я собираю вещи."));
    ASSERT_EQ(parts(margo).value(0), QStringLiteral("Марго")) << margo.toStdString();
    ASSERT_EQ(parts(boris).value(0), QStringLiteral("Борис")) << boris.toStdString();
    const QString borisVoice = parts(boris).value(1);

    // Both cards on the tab, in the Russian interface…
    {
        const Window window(id);
        activate(id);
        ASSERT_TRUE(window.findScrolling(QStringLiteral("ru"), QStringLiteral("Борис"))) << "no card of Борис (see characters-ru.png)";
        EXPECT_TRUE(window.find(QStringLiteral("ru"), QStringLiteral("Марго"), kSide)) << "no card of Марго";
        EXPECT_TRUE(window.find(QStringLiteral("ru"), QStringLiteral("Персонажи"), kSide));
    }
    // … and in the Ukrainian one.
    ASSERT_TRUE(session.stopProgram());
    ASSERT_NO_FATAL_FAILURE(store(session, QStringLiteral("uiLanguage"), QStringLiteral("uk")));
    ASSERT_NO_FATAL_FAILURE(openWindow(session, id, false));
    const Window window(id);
    const auto borisName = window.findScrolling(QStringLiteral("uk"), QStringLiteral("Борис"));
    ASSERT_TRUE(borisName) << "no card of Борис (see characters-uk.png)";
    EXPECT_TRUE(window.find(QStringLiteral("uk"), QStringLiteral("Марго"), kSide));
    EXPECT_TRUE(window.find(QStringLiteral("uk"), QStringLiteral("Основна"), kSide)) << "the panel is not in Ukrainian";
    // The cards' rows stand below the names: the column is scrolled to its end first, and the
    // pointer rests on the stage (a card under it is drawn lit).
    for (int i = 0; i < 4; ++i) window.scroll(5);
    GameModeSession::run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), id,
                                                     QStringLiteral("500"), QStringLiteral("300")});
    // The newest card stands first, under the bar (small crops read best; the whole column
    // when the crop's reading misses the name).
    auto borisCard = window.find(QStringLiteral("uk-end"), QStringLiteral("Борис"), QRect(1000, 300, 300, 400));
    if (!borisCard) borisCard = window.find(QStringLiteral("uk-end-side"), QStringLiteral("Борис"), kSide);
    ASSERT_TRUE(borisCard) << "see characters-uk-end.png";

    // Another voice drawn on Борис's card: its menu under the name, its first item.
    const QPoint voiceMenu(borisCard->left() + 40, borisCard->center().y() + 51);
    const auto drawn = [&] {
        const QJsonArray all = QJsonDocument::fromJson(session.file(QStringLiteral("data/TOLVERAMIN/characters.json"))).array();
        for (const QJsonValue& c : all)
            if (c.toObject().value(QStringLiteral("name")) == QStringLiteral("Борис")) {
                const QString now = c.toObject().value(QStringLiteral("voiceIDs")).toObject().value(QStringLiteral("local.ru")).toString();
                const bool pinned = c.toObject().value(QStringLiteral("pinnedVoices")).toArray().contains(QStringLiteral("local.ru"));
                return pinned && !now.isEmpty() && now != borisVoice ? now : QString();
            }
        return QString();
    };
    for (int attempt = 0; attempt < 3 && drawn().isEmpty(); ++attempt) {
        GameModeSession::click(id, voiceMenu);
        window.click(QStringLiteral("uk-voice-menu"), QStringLiteral("випадковий"),
                     QRect(voiceMenu.x() - 60, voiceMenu.y(), 420, 200));
        (void)testing::waitUntil([&] { return !drawn().isEmpty(); }, 3000);
    }
    const QString newVoice = drawn();
    ASSERT_FALSE(newVoice.isEmpty()) << "no other voice was stored for Борис (see characters-uk-voice-menu.png)";
    // The row's play button, at the card's right end: the voice server speaks with that voice.
    const qsizetype spokenBefore = serverLog(session).count(QStringLiteral("voice=") + newVoice);
    GameModeSession::click(id, QPoint(1260, voiceMenu.y()));
    EXPECT_TRUE(testing::waitUntil([&] { return serverLog(session).count(QStringLiteral("voice=") + newVoice) > spokenBefore; }, 60000))
        << newVoice.toStdString() << " was not spoken:\n" << serverLog(session).right(3000).toStdString();

    // Марго removed from the card's menu, after the question.
    // Марго's card is the second, one card below Борис's (its tinted name reads badly).
    std::optional<QRect> margoName = window.find(QStringLiteral("uk-remove"), QStringLiteral("Марго"), QRect(1000, 300, 300, 500), 2);
    if (!margoName) margoName = borisCard->translated(0, 146);
    for (int attempt = 0; attempt < 3 && heroesIn(session, QStringLiteral("characters.json")).contains(QStringLiteral("Марго")); ++attempt) {
        window.rightClick(margoName->center());
        if (!window.click(QStringLiteral("uk-remove-menu"), QStringLiteral("персонажа"),
                          QRect(margoName->left() - 20, margoName->top(), 360, 120), 4))
            continue;
        // The question stands in the middle of the window, its destructive button first, just
        // before «Скасувати» (the question itself begins with the same word).
        const auto cancel = window.find(QStringLiteral("uk-remove-question"), QStringLiteral("Скасувати"), QRect(300, 250, 720, 360));
        if (cancel) GameModeSession::click(id, QPoint(cancel->left() - 45, cancel->center().y()));
        (void)testing::waitUntil([&] { return !heroesIn(session, QStringLiteral("characters.json")).contains(QStringLiteral("Марго")); }, 5000);
    }
    const QStringList left = heroesIn(session, QStringLiteral("characters.json"));
    EXPECT_FALSE(left.contains(QStringLiteral("Марго"))) << left.join(u',').toStdString();
    EXPECT_TRUE(left.contains(QStringLiteral("Борис"))) << left.join(u',').toStdString();
    GameModeSession::shot(id, QStringLiteral("characters-uk-after"));
}

TEST(CharactersTabEndToEnd, ANewGameTakesTheNextHeroesAndAGamesFileBringsThemBackInAFreshDataFolder)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    GameModeSession session;
    ASSERT_TRUE(session.prepare({{"sideTab", "characters"}}));
    // The default game holds a heroine with a voice of the user's own making.
    {
        QDir().mkpath(session.path(QStringLiteral("data/TOLVERAMIN")));
        QFile heroes(session.path(QStringLiteral("data/TOLVERAMIN/characters.json")));
        ASSERT_TRUE(heroes.open(QIODevice::WriteOnly));
        heroes.write(R"([{"id":"5B1F8C0A-6E0D-4E57-9C2B-7A1D3F4E5A6B","name":"Вера","confirmedGender":"female",)"
                     R"("femaleVotes":0,"maleVotes":0,"voiceIDs":{"local.ru":"custom_vera1"},"lineCount":4,)"
                     R"("pinnedVoices":["local.ru"]}])");
    }
    // Her voice, where the voice server keeps the user's own voices (it keeps them as it sets up).
    {
        const QString folder = session.path(QStringLiteral("data/TOLVERAMIN/LocalTTS/voices/ru"));
        QDir().mkpath(folder);
        QFile list(folder + QStringLiteral("/voices.json"));
        QJsonObject entries;
        if (list.open(QIODevice::ReadOnly)) entries = QJsonDocument::fromJson(list.readAll()).object();
        list.close();
        entries.insert(QStringLiteral("custom_vera1"), QJsonObject{{"gender", "female"}, {"title", "Вера"}, {"custom", true}});
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(QJsonDocument(entries).toJson());
        std::vector<double> tone(16000);
        for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.3 * std::sin(2 * M_PI * 210.0 * double(i) / 16000.0);
        ASSERT_TRUE(testing::writePcm16Wav(folder + QStringLiteral("/custom_vera1.wav"), tone, 1, 16000));
    }
    QString id;
    ASSERT_NO_FATAL_FAILURE(openWindow(session, id));
    ASSERT_NO_FATAL_FAILURE(startReadingAndWarmUp(session));
    ASSERT_EQ(parts(play(session, QStringLiteral("Марго: Нам пора уходить отсюда."))).value(0), QStringLiteral("Марго"));
    const Window window(id);

    // The default game's heroes saved to a file in the save dialog.
    const QString exported = session.path(QStringLiteral("home/heroes.tolveramin.json"));
    QStringList before = visibleWindows();
    ASSERT_TRUE(profileCommand(window, QStringLiteral("Основная"), QStringLiteral("Экспорт"), QStringLiteral("export")))
        << "no export command (see characters-export-menu.png)";
    ASSERT_TRUE(answerFileDialog(before, exported)) << "no save dialog";
    ASSERT_TRUE(testing::waitUntil([&] { return QFileInfo::exists(exported); }, 10000));
    const QJsonObject file = QJsonDocument::fromJson(session.file(QStringLiteral("home/heroes.tolveramin.json"))).object();
    EXPECT_EQ(file.value(QStringLiteral("game")), QStringLiteral("Основная"));
    EXPECT_EQ(file.value(QStringLiteral("characters")).toArray().size(), 2);
    ASSERT_EQ(file.value(QStringLiteral("voices")).toArray().size(), 1);
    EXPECT_EQ(file.value(QStringLiteral("voices")).toArray().at(0).toObject().value(QStringLiteral("id")), QStringLiteral("custom_vera1"));
    EXPECT_TRUE(window.find(QStringLiteral("exported"), QStringLiteral("Сохранено:"), kSide)) << "no result line";

    // A new game, named in the prompt, takes the heroes of the next lines.
    ASSERT_TRUE(profileCommand(window, QStringLiteral("Основная"), QStringLiteral("Новая"), QStringLiteral("new"), 57));
    const auto named = [&] {
        const QHash<QString, QString> all = profiles(session);
        for (auto it = all.begin(); it != all.end(); ++it)
            if (it.value() == QStringLiteral("Порт")) return it.key();
        return QString();
    };
    for (int attempt = 0; attempt < 3 && named().isEmpty(); ++attempt) {
        GameModeSession::type(id, QStringLiteral("Порт"));
        key(QStringLiteral("Return"));
        (void)testing::waitUntil([&] { return !named().isEmpty(); }, 5000);
        if (named().isEmpty()) {
            ASSERT_TRUE(profileCommand(window, QStringLiteral("Основная"), QStringLiteral("Новая"), QStringLiteral("new"), 57));
        }
    }
    const QString port = named();
    ASSERT_FALSE(port.isEmpty()) << QJsonDocument(stored(session)).toJson().toStdString();
    // The list and the current game are two writes of the settings file: the second may come
    // a moment after the first was read.
    EXPECT_TRUE(testing::waitUntil([&] { return stored(session).value(QStringLiteral("heroProfile")) == port; }, 5000))
        << QJsonDocument(stored(session)).toJson().toStdString();
    activate(GameModeSession::windowTitled(QStringLiteral("Steam Link")));
    ASSERT_EQ(parts(play(session, QStringLiteral("Борис: Подожди, я собираю вещи."))).value(0), QStringLiteral("Борис"));
    EXPECT_EQ(heroesIn(session, QStringLiteral("heroes/") + port + QStringLiteral(".json")), QStringList{QStringLiteral("Борис")});
    EXPECT_FALSE(heroesIn(session, QStringLiteral("characters.json")).contains(QStringLiteral("Борис")));
    ASSERT_TRUE(session.stopProgram());
    session.stop();

    // A fresh data folder: the file brings the game back with its heroes and her voice.
    GameModeSession fresh;
    // Settings never changed there: no engine quality is stored.
    ASSERT_TRUE(fresh.prepare({{"sideTab", "characters"}}));
    QDir().mkpath(fresh.path(QStringLiteral("home")));
    ASSERT_TRUE(QFile::copy(exported, fresh.path(QStringLiteral("home/heroes.tolveramin.json"))));
    {
        QFile damaged(fresh.path(QStringLiteral("home/damaged.tolveramin.json")));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(session.file(QStringLiteral("home/heroes.tolveramin.json")).left(300));
    }
    QString freshID;
    ASSERT_NO_FATAL_FAILURE(openWindow(fresh, freshID, false));
    const Window freshWindow(freshID);

    // A damaged file says so and adds nothing.
    before = visibleWindows();
    ASSERT_TRUE(profileCommand(freshWindow, QStringLiteral("Основная"), QStringLiteral("Импорт"), QStringLiteral("damaged")));
    ASSERT_TRUE(answerFileDialog(before, fresh.path(QStringLiteral("home/damaged.tolveramin.json")))) << "no open dialog";
    EXPECT_TRUE(freshWindow.find(QStringLiteral("damaged-message"), QStringLiteral("TOLVERAMIN:"), kSide))
        << "no message (see characters-damaged-message.png)";
    EXPECT_TRUE(freshWindow.find(QStringLiteral("damaged-message"), QStringLiteral("повреждён"), kSide));
    EXPECT_LE(profiles(fresh).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(fresh.path(QStringLiteral("data/TOLVERAMIN/heroes"))) && !QDir(fresh.path(QStringLiteral("data/TOLVERAMIN/heroes"))).isEmpty());

    // The whole file: its voices are shown first, then the import adds the game.
    before = visibleWindows();
    ASSERT_TRUE(profileCommand(freshWindow, QStringLiteral("Основная"), QStringLiteral("Импорт"), QStringLiteral("import")));
    ASSERT_TRUE(answerFileDialog(before, fresh.path(QStringLiteral("home/heroes.tolveramin.json")))) << "no open dialog";
    ASSERT_TRUE(freshWindow.find(QStringLiteral("import-question"), QStringLiteral("custom"), QRect(300, 200, 720, 460)))
        << "the file's voice is not shown (see characters-import-question.png)";
    for (int attempt = 0; attempt < 3 && fresh.logWith(QStringLiteral("hero import: confirmed")).isEmpty(); ++attempt) {
        ASSERT_TRUE(freshWindow.click(QStringLiteral("import-question"), QStringLiteral("Импортировать"), QRect(300, 200, 720, 460)));
        (void)testing::waitUntil([&] { return !fresh.logWith(QStringLiteral("hero import: confirmed")).isEmpty(); }, 3000);
    }
    GameModeSession::shot(freshID, QStringLiteral("characters-importing"));
    const auto imported = [&] {
        const QHash<QString, QString> all = profiles(fresh);
        for (auto it = all.begin(); it != all.end(); ++it)
            if (it.value() == QStringLiteral("Основная (2)")) return it.key();
        return QString();
    };
    ASSERT_TRUE(testing::waitUntil([&] { return !imported().isEmpty(); }, 180000))
        << QJsonDocument(stored(fresh)).toJson().toStdString() << fresh.log().join(u'\n').right(3000).toStdString()
        << serverLog(fresh).right(2000).toStdString();
    const QStringList back = heroesIn(fresh, QStringLiteral("heroes/") + imported() + QStringLiteral(".json"));
    EXPECT_TRUE(back.contains(QStringLiteral("Вера")) && back.contains(QStringLiteral("Марго"))) << back.join(u',').toStdString();
    // Her voice is the engine's again, under its own id.
    EXPECT_TRUE(QFileInfo::exists(fresh.path(QStringLiteral("data/TOLVERAMIN/LocalTTS/voices/ru/custom_vera1.wav"))))
        << fresh.log().join(u'\n').right(3000).toStdString();
    EXPECT_TRUE(freshWindow.find(QStringLiteral("imported"), QStringLiteral("Добавлена"), kSide)) << "no result line";
    // The engine ran at one quality throughout, the one the settings start it with when none
    // is stored: the import never started it at another.
    const QStringList starts = fresh.logWith(QStringLiteral("local engine start "));
    EXPECT_FALSE(starts.isEmpty());
    for (const QString& start : starts) EXPECT_TRUE(start.contains(QStringLiteral("quality=4bit"))) << start.toStdString();
}

}  // namespace
}  // namespace tolveramin
