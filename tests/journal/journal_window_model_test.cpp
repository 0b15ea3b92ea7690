// The journal window's rules over a real journal in a temporary folder.
#include "fakes/fake_clock.h"
#include "journal/session_file.h"
#include "journal/session_journal.h"
#include "journal/session_stats.h"
#include "journal_fixture.h"
#include "ui/journal/journal_window_model.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

// Stands in for the hub: records what it was asked to speak again.
class ReplayRecorder : public QObject {
    Q_OBJECT
public:
    QStringList calls;
    // Q_INVOKABLE enters the method in the meta-object, so it can be called by name on a plain
    // QObject. That needs the moc include at the end of the file.
    Q_INVOKABLE void replay(const QString& text, const QString& gender, const QVariant& speaker)
    {
        // A missing speaker arrives as an invalid QVariant and is recorded as "none", which keeps
        // it apart from an empty name.
        calls << text + u'|' + gender + u'|' + (speaker.isValid() ? speaker.toString() : QStringLiteral("none"));
    }
};

// Gives each test a journal that holds the golden session on disk, and a model connected to it. No
// session is open at first, so the golden one is what the model shows until openSessionWithALine()
// puts an open session ahead of it.
class JournalWindowModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variable is process-wide; on Linux, QStandardPaths derives its data location from
        // it, so each SetUp points it into its own temporary folder.
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
        QDir().mkpath(folder());
        QFile f(QDir(folder()).filePath(SessionFile::fileName(testing::goldenSession().id)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(SessionFile::encode(testing::goldenSession()));
        // Closing flushes the bytes, so the journal created next finds a complete file.
        f.close();
        m_journal = std::make_unique<SessionJournal>(folder(), m_clock, [](const QString&) {});
        m_model.setJournal(m_journal.get());
        // A fixed zone makes the expected times independent of the machine: in December Kyiv is
        // two hours ahead of UTC, so the golden start of 10:00 reads 12:00.
        m_model.setTimeZone(QTimeZone(QByteArrayLiteral("Europe/Kyiv")));
    }
    QString folder() const { return m_dir.filePath(QStringLiteral("Sessions")); }
    QStringList shownSpoken() const
    {
        QStringList out;
        for (const QVariant& v : m_model.lines()) out << v.toMap().value(QStringLiteral("spoken")).toString();
        return out;
    }
    // The line matters: a session that has begun but holds no line is not yet in the journal's
    // list.
    void openSessionWithALine()
    {
        m_journal->begin(QStringLiteral("Steam Link"));
        JournalLine line;
        line.speaker = QStringLiteral("Борис");
        line.gender = Gender::Male;
        line.source = line.spoken = QStringLiteral("Подожди, я собираю вещи.");
        m_journal->add(line);
    }

    // Members are destroyed in reverse, so the model goes before the journal it points to, and the
    // journal before its clock and folder.
    QTemporaryDir m_dir;
    FakeClock m_clock;
    std::unique_ptr<SessionJournal> m_journal;
    JournalWindowModel m_model;
};

TEST_F(JournalWindowModelTest, ListsTheOpenSessionFirstAndOnceAndFallsBackToTheFirstListed)
{
    openSessionWithALine();
    const QVariantList listed = m_model.sessions();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_TRUE(listed.at(0).toMap().value(QStringLiteral("open")).toBool());
    EXPECT_EQ(listed.at(1).toMap().value(QStringLiteral("detail")).toString(), QStringLiteral("Steam Link — Ведьмак · 2 реплики"));
    // Nothing chosen: the open session is shown, no row is marked.
    EXPECT_EQ(m_model.selectedRow(), -1);
    EXPECT_EQ(shownSpoken(), QStringList{QStringLiteral("Подожди, я собираю вещи.")});

    const QString stored = SessionFile::idText(testing::goldenSession().id);
    m_model.setSelection(stored);
    // Row 0 is the open session, so the stored one is row 1.
    EXPECT_EQ(m_model.selectedRow(), 1);
    EXPECT_EQ(shownSpoken().size(), 2);
    const QVariantMap translated = m_model.lines().at(1).toMap();
    EXPECT_EQ(translated.value(QStringLiteral("time")).toString(), QStringLiteral("12:01:07"));
    // The second golden line has no speaker and an unknown gender, so a placeholder name is shown.
    EXPECT_EQ(translated.value(QStringLiteral("name")).toString(), QStringLiteral("Голос ?"));
    EXPECT_EQ(translated.value(QStringLiteral("source")).toString(), QStringLiteral("Say \"go\"\nnow"));
    EXPECT_EQ(m_model.lines().at(0).toMap().value(QStringLiteral("source")).toString(), QString()) << "same text: no second line";

    // The open session cannot be removed from the window; a removed selection falls back.
    m_model.remove(SessionFile::idText(m_journal->current()->id));
    // Still two: the request to remove the open session is ignored.
    EXPECT_EQ(m_model.sessions().size(), 2);
    m_model.remove(stored);
    EXPECT_EQ(m_model.sessions().size(), 1);
    // The selected id no longer exists, so the model returns to its unselected state and shows the
    // open session's line again.
    EXPECT_EQ(m_model.selectedRow(), -1);
    EXPECT_EQ(shownSpoken(), QStringList{QStringLiteral("Подожди, я собираю вещи.")});
}

TEST_F(JournalWindowModelTest, NamesTheMonthInTheInterfaceLanguageWhateverTheSystemsLocale)
{
    const QLocale system;
    // The C locale has English month names, so a month taken from the default locale would fail
    // the check below. The default is process-wide and is put back before the expectations run.
    QLocale::setDefault(QLocale::c());
    const QString when = m_model.sessions().at(0).toMap().value(QStringLiteral("when")).toString();
    QLocale::setDefault(system);
    EXPECT_TRUE(when.startsWith(QStringLiteral("31 дек"))) << when.toStdString();
    EXPECT_TRUE(when.endsWith(QStringLiteral("12:00"))) << when.toStdString();
}

TEST_F(JournalWindowModelTest, SearchesTheVoicedTextTheReadTextAndTheSpeakerWithoutLetterCase)
{
    // The query is matched as typed, without trimming: a single space finds both lines because
    // both texts contain one, while "марго " finds none because the name has no trailing space.
    // "say" occurs only in the read text of the second line, "«йди»" only in its voiced text.
    const std::pair<const char*, qsizetype> cases[] = {
        {"", 2}, {"МАРГО", 1}, {"уходить", 1}, {"say", 1}, {" ", 2}, {"«йди»", 1}, {"нет такого", 0}, {"марго ", 0},
    };
    for (const auto& [query, shown] : cases) {
        m_model.setQuery(QString::fromUtf8(query));
        EXPECT_EQ(m_model.lines().size(), shown) << query;
    }
}

TEST_F(JournalWindowModelTest, ReplaySpeaksTheLineAgainWithoutJournallingIt)
{
    ReplayRecorder reader;
    m_model.setReader(&reader);
    m_model.replay(0);
    m_model.replay(1);
    m_model.replay(7);
    EXPECT_EQ(reader.calls, (QStringList{QStringLiteral("Нам пора уходить отсюда.|female|Марго"),
                                         QStringLiteral("Кажи «йди» 👋🏽|unknown|none")}));
    // Equality with the golden session shows that the replays added no line to it.
    EXPECT_EQ(m_journal->sessions().first(), testing::goldenSession());
}

TEST_F(JournalWindowModelTest, ExportsTheTextAndSaysSoInOneLineWhenItCannot)
{
    const QString file = m_dir.filePath(QStringLiteral("out.txt"));
    EXPECT_TRUE(m_model.exportTo(QUrl::fromLocalFile(file)));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()),
              SessionText::exportText(testing::goldenSession(), QTimeZone(QByteArrayLiteral("Europe/Kyiv"))));
    EXPECT_TRUE(m_model.error().isEmpty());
    // The proposed name uses the start in the model's time zone, with a hyphen in place of the
    // colon: 12-00.
    EXPECT_TRUE(m_model.proposedFile().toLocalFile().endsWith(QStringLiteral("/TOLVERAMIN 2026-12-31 12-00.txt")));

    // The parent folder does not exist and is not created, so the export returns false and sets
    // the error; the next successful export clears it.
    EXPECT_FALSE(m_model.exportTo(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("no such folder/out.txt")))));
    EXPECT_EQ(m_model.error(), QStringLiteral("Не удалось сохранить файл. Проверьте папку и место на диске."));
    EXPECT_TRUE(m_model.exportTo(QUrl::fromLocalFile(file)));
    EXPECT_TRUE(m_model.error().isEmpty());
}

}  // namespace
}  // namespace tolveramin

#include "journal_window_model_test.moc"
