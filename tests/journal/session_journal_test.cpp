// The journal on real files in a temporary folder, with the time from a fake clock.
#include "fakes/fake_clock.h"
#include "journal/session_file.h"
#include "journal/session_journal.h"
#include "journal_fixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

// Runs the journal against a real folder and checks its list in memory and the files on disk side
// by side. Tests usually place files with put(), build the journal with make(), and then read the
// folder back through files() and read(). Time moves only when a test advances m_clock, and
// messages from the journal gather in m_log, so both durations and logging can be checked exactly.
class SessionJournalTest : public ::testing::Test {
protected:
    QString folder() const { return m_dir.filePath(QStringLiteral("Sessions")); }
    QStringList files() const { return QDir(folder()).entryList(QDir::Files, QDir::Name); }
    QByteArray read(const QString& name) const
    {
        QFile f(QDir(folder()).filePath(name));
        // A file that cannot be opened reads as empty bytes, which SessionFile::decode() turns
        // into no session.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void put(const QString& name, const QByteArray& bytes) const
    {
        // Files are placed before the journal exists, so the folder may have to be created here.
        QDir().mkpath(folder());
        QFile f(QDir(folder()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Built on request and not in SetUp, so that a test can fill the folder first. The log
    // callback captures the fixture, so the journal must not outlive it; the tests keep it in a
    // local variable.
    std::unique_ptr<SessionJournal> make()
    {
        return std::make_unique<SessionJournal>(folder(), m_clock, [this](const QString& m) { m_log << m; });
    }
    static JournalLine line(const QString& speaker, const QString& text)
    {
        JournalLine l;
        l.speaker = speaker;
        l.source = l.spoken = text;
        return l;
    }
    // A fresh id gives each session its own file name, and the offset sets its place in the
    // newest-first order.
    static JournalSession stored(int startOffsetSeconds)
    {
        JournalSession s = testing::goldenSession();
        s.id = QUuid::createUuid();
        s.started = testing::utc(2026, 1, 1, 0, 0, 0).addSecs(startOffsetSeconds);
        return s;
    }

    QTemporaryDir m_dir;
    FakeClock m_clock;
    QStringList m_log;
};

TEST_F(SessionJournalTest, BeginThenEndWithoutALineWritesNothing)
{
    put(SessionFile::fileName(testing::goldenSession().id), SessionFile::encode(testing::goldenSession()));
    auto journal = make();
    const QStringList before = files();
    journal->begin(QStringLiteral("Steam Link"));
    EXPECT_TRUE(journal->current().has_value());
    // The open session counts as the latest even before its first line, although it is neither
    // listed nor written yet.
    EXPECT_EQ(journal->latest()->sourceLabel, QStringLiteral("Steam Link"));
    journal->end();
    EXPECT_EQ(files(), before);
    EXPECT_FALSE(journal->current().has_value());
    ASSERT_EQ(journal->sessions().size(), 1);
    // Once the empty session ends it is dropped, and the stored one is the latest again.
    EXPECT_EQ(*journal->latest(), testing::goldenSession());
}

TEST_F(SessionJournalTest, RewritesTheSessionAfterEveryLineAndListsItOnce)
{
    auto journal = make();
    QSignalSpy listed(journal.get(), &SessionJournal::sessionsChanged);
    journal->add(line(QStringLiteral("Марго"), QStringLiteral("До начала.")));
    EXPECT_TRUE(files().isEmpty()) << "a line with no open session is dropped";

    journal->begin(QStringLiteral("Steam Link"));
    const QUuid id = journal->current()->id;
    const QString name = SessionFile::fileName(id);
    journal->add(line(QStringLiteral("Марго"), QStringLiteral("Нам пора.")));
    // Read back from disk while the session is still open: each line is saved at once, not only
    // when the session ends.
    std::optional<JournalSession> onDisk = SessionFile::decode(read(name));
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_EQ(onDisk->lines.size(), 1);
    EXPECT_FALSE(onDisk->ended.has_value()) << "an open session is written without its end";

    m_clock.advance(90);
    journal->add(line(QStringLiteral("Борис"), QStringLiteral("Подожди.")));
    EXPECT_EQ(SessionFile::decode(read(name))->lines.size(), 2);
    // The second line updates the existing entry and does not add another one.
    ASSERT_EQ(journal->sessions().size(), 1);
    EXPECT_EQ(journal->sessions().first(), *journal->current());

    // A new start ends the open session first: it gets its end and stays listed.
    m_clock.advance(30);
    journal->begin(QStringLiteral("Другое окно"));
    onDisk = SessionFile::decode(read(name));
    ASSERT_TRUE(onDisk && onDisk->ended);
    // The clock moved 90 seconds before the second line and 30 after it, so the end written by the
    // new begin() lies 120 seconds after the start.
    EXPECT_EQ(onDisk->started.secsTo(*onDisk->ended), 120);
    EXPECT_EQ(journal->sessions().size(), 1) << "the new session is listed from its first line on";
    journal->add(line(QStringLiteral("Марго"), QStringLiteral("Ещё.")));
    ASSERT_EQ(journal->sessions().size(), 2);
    EXPECT_EQ(journal->sessions().first().id, journal->current()->id);
    EXPECT_EQ(files().size(), 2);
    // A lower bound, so the journal is free to signal more often than this.
    EXPECT_GE(listed.count(), 4);
    EXPECT_TRUE(m_log.isEmpty()) << m_log.join(u'\n').toStdString();
}

TEST_F(SessionJournalTest, KeepsTheNewestHundredAndRemovesTheOlderFiles)
{
    QList<JournalSession> all;
    // 101 sessions one minute apart, one more than are kept: index 0 is the oldest and is removed,
    // index 100 comes first and index 1 last.
    for (int i = 0; i < 101; ++i) {
        all << stored(i * 60);
        put(SessionFile::fileName(all.last().id), SessionFile::encode(all.last()));
    }
    auto journal = make();
    ASSERT_EQ(journal->sessions().size(), 100);
    EXPECT_EQ(journal->sessions().first().id, all.last().id) << "newest first";
    EXPECT_EQ(journal->sessions().last().id, all.at(1).id);
    EXPECT_FALSE(files().contains(SessionFile::fileName(all.first().id))) << "the oldest file goes";
    EXPECT_EQ(files().size(), 100);
}

TEST_F(SessionJournalTest, LeavesFilesItCannotReadInPlaceAndUnlisted)
{
    const JournalSession good = stored(0);
    put(SessionFile::fileName(good.id), SessionFile::encode(good));
    const JournalSession upper = stored(60);
    // Valid content under an upper-case extension: the file is neither listed nor deleted, because
    // the extension is matched by letter case.
    put(SessionFile::idText(upper.id) + QStringLiteral(".JSON"), SessionFile::encode(upper));
    put(QStringLiteral("broken.json"), "{\"id\":");
    // This too is a valid session, but the extension alone rules it out.
    put(QStringLiteral("notes.txt"), SessionFile::encode(stored(120)));
    const QStringList before = files();
    QByteArray brokenBefore = read(QStringLiteral("broken.json"));

    auto journal = make();
    ASSERT_EQ(journal->sessions().size(), 1);
    EXPECT_EQ(journal->sessions().first().id, good.id);
    journal->begin(QStringLiteral("Steam Link"));
    journal->add(line(QStringLiteral("Марго"), QStringLiteral("Нам пора.")));
    journal->end();
    journal->remove(good.id);
    // The count stays at four: the new session adds a file and removing the good one takes a file
    // away.
    EXPECT_EQ(files().size(), before.size()) << files().join(u' ').toStdString();
    EXPECT_EQ(read(QStringLiteral("broken.json")), brokenBefore);
    EXPECT_TRUE(files().contains(SessionFile::idText(upper.id) + QStringLiteral(".JSON")));
}

TEST_F(SessionJournalTest, RemovesASessionByTheFilesItCameFromAndListsADuplicateIdOnce)
{
    // A copy under another name holds the same session: listed once, and both files go with it.
    const JournalSession s = stored(0);
    // The id inside the file decides, not the file name, so three files give two listed sessions.
    put(QStringLiteral("copy of session.json"), SessionFile::encode(s));
    put(SessionFile::fileName(s.id), SessionFile::encode(s));
    const JournalSession other = stored(60);
    put(SessionFile::fileName(other.id), SessionFile::encode(other));

    auto journal = make();
    ASSERT_EQ(journal->sessions().size(), 2);
    QSignalSpy listed(journal.get(), &SessionJournal::sessionsChanged);
    EXPECT_TRUE(journal->remove(s.id));
    EXPECT_EQ(files(), QStringList{SessionFile::fileName(other.id)});
    ASSERT_EQ(journal->sessions().size(), 1);
    // Deleting two files for one session is still a single change to the list.
    EXPECT_EQ(listed.count(), 1);

    // The open session's record can go too; it stays open and its next line writes it again.
    journal->begin(QStringLiteral("Steam Link"));
    journal->add(line(QStringLiteral("Марго"), QStringLiteral("Раз.")));
    const QUuid open = journal->current()->id;
    journal->remove(open);
    EXPECT_TRUE(journal->current().has_value());
    EXPECT_FALSE(files().contains(SessionFile::fileName(open)));
    // The open session is kept in memory with its first line, so this write brings back the file
    // with both lines and not just the new one.
    journal->add(line(QStringLiteral("Марго"), QStringLiteral("Два.")));
    EXPECT_EQ(journal->sessions().first().id, open);
    EXPECT_EQ(SessionFile::decode(read(SessionFile::fileName(open)))->lines.size(), 2);
}

TEST_F(SessionJournalTest, LogsAFailedWriteOnceWithoutTheLineTexts)
{
    auto journal = make();
    // The folder is taken away and a file put in its place: every write must fail.
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    // A plain file at the folder's path means that the folder cannot be created again and nothing
    // can be opened below it.
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    journal->begin(QStringLiteral("Steam Link"));
    journal->add(line(QStringLiteral("Марго"), QStringLiteral("Секретная реплика")));
    journal->add(line(QStringLiteral("Борис"), QStringLiteral("Вторая реплика")));
    // Both lines failed to be written, yet one message is logged. It names the session by id and
    // holds neither the speaker nor the spoken text.
    ASSERT_EQ(m_log.size(), 1) << m_log.join(u'\n').toStdString();
    EXPECT_TRUE(m_log.first().contains(SessionFile::idText(journal->current()->id)));
    EXPECT_FALSE(m_log.first().contains(QStringLiteral("реплика")));
    EXPECT_FALSE(m_log.first().contains(QStringLiteral("Марго")));
    // The session lives on in memory.
    EXPECT_EQ(journal->sessions().first().lines.size(), 2);
}

}  // namespace
}  // namespace tolveramin
