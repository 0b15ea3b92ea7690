// The program's main job, end to end: `tolveramin` itself reads a scripted Russian dialogue of
// two named speakers from the fixture window, speaks every line once and in order through its
// local voice server, keeps one voice per speaker and different voices for the two, and lowers
// the game's own tone while the lines play. Once reading stops, the session journal holds what
// was voiced, the transcript's summary counts it, and the journal window lists, filters,
// replays and exports it. Runs under scripts/test-env.
#include "core/text_similarity.h"
#include "game_mode_session.h"
#include "journal/session_file.h"
#include "journal/session_stats.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <unistd.h>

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
    ASSERT_TRUE(session.startReading()) << "reading did not start:\n" << session.file("program.out").toStdString();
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
        if (voiceOf.contains(parts.at(0))) {
            EXPECT_EQ(voiceOf.value(parts.at(0)), parts.at(1));
        }
        voiceOf.insert(parts.at(0), parts.at(1));
    }
    ASSERT_EQ(voiceOf.size(), 2);
    // Started without OpenMP settings of its own, the program gave the recogniser's runtime one
    // thread that sleeps while it waits, and the runtime took them.
    EXPECT_EQ(session.logWith(QStringLiteral("ocr: OpenMP ")),
              QStringList{QStringLiteral("ocr: OpenMP threads at most 1, wait policy PASSIVE")});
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

    // ---- the session journal ----
    // Reading stops (the header's stop button): the session's file gets its end.
    const QString mainWindow = GameModeSession::windowTitled(QStringLiteral("TOLVERAMIN"));
    ASSERT_FALSE(mainWindow.isEmpty());
    // The start/stop button ends the header on the right (Tesseract does not read its short
    // dark caption reliably, so it is clicked where it stands).
    const QImage header = GameModeSession::shot(mainWindow, QStringLiteral("journal-stop"));
    GameModeSession::click(mainWindow, QPoint(header.width() - 60, 53));
    const QDir sessions(session.path(QStringLiteral("data/TOLVERAMIN/Sessions")));
    std::optional<JournalSession> journal;
    QString journalFile;
    EXPECT_TRUE(testing::waitUntil([&] {
        for (const QString& name : sessions.entryList({QStringLiteral("*.json")}, QDir::Files)) {
            QFile f(sessions.filePath(name));
            if (!f.open(QIODevice::ReadOnly)) continue;
            journal = SessionFile::decode(f.readAll());
            journalFile = name;
        }
        return journal && journal->ended;
    }, 10000)) << "no ended session in " << sessions.path().toStdString() << "\n" << session.log().join(u'\n').toStdString();
    ASSERT_TRUE(journal.has_value());
    EXPECT_EQ(journalFile, SessionFile::fileName(journal->id));
    EXPECT_EQ(sessions.entryList({QStringLiteral("*.json")}, QDir::Files).size(), 1);
    // Exactly the voiced lines (the warm-up line too), in order, the dialogue's with their
    // speakers (the warm-up's "Диктор" is a role, not a speaker).
    const QStringList allVoiced = voicedLines(session);
    ASSERT_EQ(journal->lines.size(), allVoiced.size());
    for (qsizetype i = 0; i < allVoiced.size(); ++i) {
        const QStringList parts = allVoiced.at(i).mid(QStringLiteral("game voice: ").size()).split(QStringLiteral(" · "));
        if (journal->lines.at(i).speaker) {
            EXPECT_EQ(*journal->lines.at(i).speaker, parts.value(0));
        }
        EXPECT_GE(TextSimilarity::ratio(journal->lines.at(i).spoken.left(60), parts.value(2)), TextSimilarity::kSameLine)
            << journal->lines.at(i).spoken.toStdString();
    }
    for (qsizetype i = 0; i < qsizetype(std::size(kDialogue)); ++i)
        EXPECT_EQ(journal->lines.at(warmUp + i).speaker, QString::fromUtf8(kDialogue[i].speaker));
    const int count = int(journal->lines.size());

    // The transcript's heading counts them.
    std::optional<QRect> journalButton;
    bool counted = false;
    for (int i = 0; i < 10 && !(journalButton && counted); ++i) {
        // The transcript: the lower part of the window's left column.
        const QImage shot = GameModeSession::shot(mainWindow, QStringLiteral("journal-summary"));
        const auto found = GameModeSession::words(shot, QRect(0, shot.height() / 2, shot.width() * 3 / 4, shot.height() * 2 / 5));
        journalButton = GameModeSession::find(found, QStringLiteral("Журнал"));
        for (qsizetype w = 1; w < found.size(); ++w)
            if (found.at(w).text.startsWith(QStringLiteral("реплик")) && found.at(w - 1).text == QString::number(count)) counted = true;
        if (!(journalButton && counted)) GameModeSession::pause(500);
    }
    EXPECT_TRUE(counted) << "the summary bar does not show " << count << " lines";
    ASSERT_TRUE(journalButton.has_value()) << "no journal button in the transcript's heading";

    // The journal window lists the session.
    GameModeSession::click(mainWindow, journalButton->center());
    QString journalWindow;
    ASSERT_TRUE(testing::waitUntil([&] { return !(journalWindow = GameModeSession::windowTitled(QStringLiteral("Журнал прохождения"))).isEmpty(); }, 5000));
    GameModeSession::pause(800);
    const QImage listedShot = GameModeSession::shot(journalWindow, QStringLiteral("journal-window"));
    const auto listedWords = GameModeSession::words(listedShot);
    EXPECT_TRUE(GameModeSession::find(listedWords, QStringLiteral("Steam")).has_value()) << "the session is not listed";
    EXPECT_TRUE(GameModeSession::find(listedWords, QStringLiteral("уходить")).has_value());
    // Dark on its light button, in the toolbar.
    const std::optional<QRect> exportButton =
        GameModeSession::find(GameModeSession::words(listedShot, QRect(listedShot.width() - 220, 0, 220, 50), false), QStringLiteral("Экспорт"));

    // The search keeps Борис's lines only.
    QList<GameModeSession::Word> filtered;
    for (int i = 0; i < 5; ++i) {
        GameModeSession::type(journalWindow, QStringLiteral("борис"));
        const QImage searched = GameModeSession::shot(journalWindow, QStringLiteral("journal-search"));
        filtered = GameModeSession::words(searched);
        // The field (dark on light) holds exactly what was typed.
        if (GameModeSession::find(GameModeSession::words(searched, QRect(232, 0, searched.width() - 232 - 190, 50), false),
                                  QStringLiteral("борис")))
            break;
    }
    // The list follows the field a moment later on a busy machine.
    for (int i = 0; i < 8 && GameModeSession::find(filtered, QStringLiteral("уходить")); ++i) {
        GameModeSession::pause(600);
        filtered = GameModeSession::words(GameModeSession::shot(journalWindow, QStringLiteral("journal-search")));
    }
    EXPECT_FALSE(GameModeSession::find(filtered, QStringLiteral("уходить")).has_value()) << "Марго's line is still shown";
    const std::optional<QRect> borisLine = GameModeSession::find(filtered, QStringLiteral("Подожди"));
    ASSERT_TRUE(borisLine.has_value()) << "Борис's line is not shown";

    // Its replay button (at the row's right end) is heard on the sink.
    const Time beforeReplay = GameModeSession::Clock::now();
    GameModeSession::pause(600);
    const double quietBeforeReplay = session.voicePower(beforeReplay, 0.5);
    const Time clicked = GameModeSession::Clock::now();
    GameModeSession::click(journalWindow, QPoint(820 - 14 - 20, borisLine->center().y()));
    GameModeSession::pause(6000);
    EXPECT_TRUE(session.voiceOnset(clicked, std::max(quietBeforeReplay * 20, std::max(voiceBefore * 20, 1e-6))).has_value())
        << "the replay was not heard";

    // The export writes the session's text where the save dialog proposes. The dialog is a
    // window of its own with the proposed name in its field: Enter saves.
    ASSERT_TRUE(exportButton.has_value());
    auto visibleWindows = [] {
        return GameModeSession::run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                               QStringLiteral("--class"), QStringLiteral(".")})
            .split(u'\n', Qt::SkipEmptyParts);
    };
    const QStringList before = visibleWindows();
    GameModeSession::click(journalWindow, exportButton->center());
    QString dialog;
    for (int i = 0; i < 20 && dialog.isEmpty(); ++i) {
        for (const QString& w : visibleWindows())
            if (!before.contains(w)) dialog = w;
        if (dialog.isEmpty()) GameModeSession::pause(500);
    }
    ASSERT_FALSE(dialog.isEmpty()) << "no save dialog";
    // Its name field: the whole path the dialog proposed, typed over whatever it holds.
    GameModeSession::pause(1000);
    GameModeSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog,
                                                     QStringLiteral("key"), QStringLiteral("ctrl+a")});
    GameModeSession::run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                                     session.path(QStringLiteral("home/")
                                                                  + SessionText::exportFileName(*journal, QTimeZone::systemTimeZone()))});
    GameModeSession::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    const QString exported = session.path(QStringLiteral("home/") + SessionText::exportFileName(*journal, QTimeZone::systemTimeZone()));
    EXPECT_TRUE(testing::waitUntil([&] { return QFileInfo::exists(exported); }, 5000)) << exported.toStdString();
    EXPECT_EQ(QString::fromUtf8(session.file(QStringLiteral("home/") + QFileInfo(exported).fileName())),
              SessionText::exportText(*journal, QTimeZone::systemTimeZone()));
}

// The journal on a disk that fills while the program reads: the session's file keeps what it
// last held (never an empty file), and the user is told once.
// Subtitles in a thin rounded font, where the recogniser's first choice for some letters is a
// look-alike («аверь», «оважоы»): the program voices the words right, from the letters the
// engine weighed beside them.
TEST(GameModeEndToEnd, WordsARoundedFontMisleadsAreVoicedRight)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    GameModeSession session;
    ASSERT_TRUE(session.prepare());
    ASSERT_TRUE(session.startFixture({QStringLiteral("--font-family"), QStringLiteral("Comfortaa Light"),
                                      QStringLiteral("--font-size"), QStringLiteral("18"), QStringLiteral("--text-rect"),
                                      QStringLiteral("0,0.55,1,0.35")}));
    ASSERT_TRUE(session.startProgram());
    ASSERT_TRUE(session.startReading()) << "reading did not start:\n" << session.file("program.out").toStdString();
    ASSERT_TRUE(session.show(QString()).has_value());
    ASSERT_TRUE(session.show(QStringLiteral("Проверка связи, начинаем.")).has_value());
    ASSERT_TRUE(testing::waitUntil([&] { return !voicedLines(session).isEmpty(); }, 90000))
        << "reading never voiced a line:\n" << session.log().join(QLatin1Char(10)).toStdString();
    GameModeSession::pause(2500);
    ASSERT_TRUE(session.show(QString()).has_value());
    GameModeSession::pause(2000);

    const qsizetype voicedBefore = voicedLines(session).size();
    ASSERT_TRUE(session.show(QStringLiteral("Вдруг в дверь постучали дважды.")).has_value());
    ASSERT_TRUE(testing::waitUntil([&] { return voicedLines(session).size() > voicedBefore; }, 60000))
        << "the line was not voiced:\n" << session.log().join(QLatin1Char(10)).toStdString();
    const QString voiced = voicedLines(session).at(voicedBefore);
    for (const QString& word : {QStringLiteral("дверь"), QStringLiteral("постучали"), QStringLiteral("дважды")})
        EXPECT_TRUE(voiced.contains(word)) << word.toStdString() << " in " << voiced.toStdString();
}

TEST(GameModeEndToEnd, OnAFullDiskTheJournalKeepsItsLastFileAndTheUserIsTold)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    struct Unmount {
        QByteArray at;
        ~Unmount()
        {
            if (!at.isEmpty()) ::umount2(at.constData(), MNT_DETACH);
        }
    } unmount;  // after the program has gone
    GameModeSession session;
    ASSERT_TRUE(session.prepare());
    const QString sessions = session.path(QStringLiteral("data/TOLVERAMIN/Sessions"));
    ASSERT_TRUE(QDir().mkpath(sessions));
    if (::mount("tmpfs", QFile::encodeName(sessions).constData(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << ")";
    unmount.at = QFile::encodeName(sessions);
    ASSERT_TRUE(session.startFixture({QStringLiteral("--font-size"), QStringLiteral("30"), QStringLiteral("--text-rect"),
                                      QStringLiteral("0,0.55,1,0.35")}));
    ASSERT_TRUE(session.startProgram());
    ASSERT_TRUE(session.startReading()) << "reading did not start:\n" << session.file("program.out").toStdString();
    ASSERT_TRUE(session.show(QString()).has_value());

    // A first line lands in the session's file.
    const auto stored = [&]() -> std::optional<JournalSession> {
        const QStringList files = QDir(sessions).entryList({QStringLiteral("*.json")}, QDir::Files);
        if (files.size() != 1) return std::nullopt;
        QFile f(QDir(sessions).filePath(files.first()));
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        return SessionFile::decode(f.readAll());
    };
    ASSERT_TRUE(session.show(QStringLiteral("Диктор: Проверка связи, начинаем.")).has_value());
    ASSERT_TRUE(testing::waitUntil([&] { return stored() && !stored()->lines.isEmpty(); }, 90000))
        << "the first line was not journaled:\n" << session.log().join(QLatin1Char(10)).toStdString();
    const JournalSession before = *stored();
    ASSERT_TRUE(session.show(QString()).has_value());

    // The disk fills up; the next line is voiced, but its session cannot be written.
    {
        QFile filler(sessions + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        for (int i = 0; i < 1000 && filler.write(block) == block.size(); ++i) {}
    }
    const qsizetype voicedBefore = voicedLines(session).size();
    ASSERT_TRUE(session.show(QStringLiteral("Марго: Нам пора уходить отсюда.")).has_value());
    ASSERT_TRUE(testing::waitUntil([&] { return voicedLines(session).size() > voicedBefore; }, 60000))
        << "the line was not voiced:\n" << session.log().join(QLatin1Char(10)).toStdString();
    EXPECT_TRUE(testing::waitUntil([&] {
        return !session.logWith(QStringLiteral("notice: Не удалось сохранить журнал сеанса")).isEmpty();
    }, 10000)) << "the user was not told:\n" << session.log().join(QLatin1Char(10)).toStdString();
    EXPECT_FALSE(session.logWith(QStringLiteral("journal: session ")).isEmpty());
    const std::optional<JournalSession> after = stored();
    ASSERT_TRUE(after.has_value()) << "the session's file was lost";
    EXPECT_EQ(after->lines, before.lines) << "the session's file changed on a full disk";
}

}  // namespace
}  // namespace tolveramin
