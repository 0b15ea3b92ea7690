// What the session panel and the summary bar show as a session begins, grows and ends.
#include "fakes/fake_clock.h"
#include "journal/session_journal.h"
#include "ui/journal/session_panel_model.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

// Follows one model through a session's life: no session, an open one that grows, and an ended
// one. The journal's changes reach the model through setJournal(), while elapsed time comes from
// the shared fake clock. tileValues() reduces the tiles to their values in display order: lines,
// speakers, duration, characters.
QStringList tileValues(const SessionPanelModel& model)
{
    QStringList out;
    for (const QVariant& t : model.tiles()) out << t.toMap().value(QStringLiteral("value")).toString();
    return out;
}

TEST(SessionPanelModel, FollowsTheLatestSessionFromNoneToOpenToEnded)
{
    QTemporaryDir dir;
    FakeClock clock;
    SessionJournal journal(dir.filePath(QStringLiteral("Sessions")), clock, [](const QString&) {});
    SessionPanelModel model;
    model.setJournal(&journal);

    EXPECT_FALSE(model.hasSession());
    EXPECT_FALSE(model.current());
    EXPECT_EQ(model.heading(), QStringLiteral("Последняя сессия"));
    // Without a session there are no tiles at all; an open session without lines, further down,
    // has four tiles that read zero.
    EXPECT_TRUE(model.tiles().isEmpty());
    EXPECT_TRUE(model.summary().isEmpty());

    QSignalSpy changed(&model, &SessionPanelModel::changed);
    journal.begin(QStringLiteral("Steam Link"));
    EXPECT_GE(changed.count(), 1);
    EXPECT_TRUE(model.current());
    EXPECT_EQ(model.heading(), QStringLiteral("Текущая сессия"));
    EXPECT_EQ(tileValues(model), (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0 мин"), QStringLiteral("0")}));
    EXPECT_EQ(model.summary(), QStringLiteral("0 реплик · 0 мин"));
    EXPECT_TRUE(model.topSpeaker().isEmpty());

    for (const char* speaker : {"Марго", "Борис", "Марго"}) {
        JournalLine line;
        line.speaker = QString::fromUtf8(speaker);
        // Three characters per line, so three lines give the 9 in the last tile.
        line.spoken = line.source = QStringLiteral("Да.");
        journal.add(line);
    }
    // 7530 seconds: the tile splits them into 2 h 5 min, the summary counts 125 min, and both drop
    // the remaining 30 seconds.
    clock.advance(125 * 60 + 30);
    // The tile gives hours, the summary whole minutes.
    EXPECT_EQ(tileValues(model), (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("2 ч 5 мин"), QStringLiteral("9")}));
    EXPECT_EQ(model.summary(), QStringLiteral("3 реплики · 125 мин"));
    EXPECT_EQ(model.topSpeaker(), QStringLiteral("Больше всех говорит: Марго · 2"));

    journal.end();
    EXPECT_FALSE(model.current());
    EXPECT_EQ(model.heading(), QStringLiteral("Последняя сессия"));
    // An hour more on the clock must not show, since the duration now runs to the stored end and
    // not to the present.
    clock.advance(3600);
    EXPECT_EQ(model.summary(), QStringLiteral("3 реплики · 125 мин")) << "an ended session no longer grows";
}

}  // namespace
}  // namespace tolveramin
