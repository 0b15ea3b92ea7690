/*
 * Checks what audio routing decides and remembers, without a sound server. A set of process ids,
 * as ProcProcessTree gathers it from stat files, is what streamBelongsTo weighs together with a
 * stream's sandbox id and program name. The matching test writes that set by hand, and the tree
 * tests use a made-up proc folder as well as the real one. The state tests send AudioRoutingState
 * through a file, including an empty state and a damaged file.
 */
#include "platform/audio_router.h"
#include "platform/linux/audio_routing_state.h"
#include "platform/linux/proc_process_tree.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

TEST(AudioStreamMatching, StreamsBelongByProcessTreeSandboxIdOrProgramName)
{
    const QSet<qint64> tree{100, 101, 102};
    const AudioApplication plain{100, std::nullopt, QStringLiteral("game.x86_64")};
    const AudioApplication sandboxed{100, QStringLiteral("com.example.Game"), QStringLiteral("game.x86_64")};
    struct Case {
        const char* name;
        AudioStreamInfo stream;
        // A reference, so plain and sandboxed must outlive the table.
        const AudioApplication& app;
        bool belongs;
    };
    auto stream = [](qint64 pid, const char* binary, const char* appId = "") {
        AudioStreamInfo s;
        s.pid = pid;
        s.binary = QString::fromUtf8(binary);
        s.appId = QString::fromUtf8(appId);
        return s;
    };
    // Without a sandbox a known pid decides alone: 555 is outside the tree, and the matching name
    // does not rescue it. The name counts only when the pid is 0. With a sandbox the stream's pid
    // may be the sandbox's own number, so pid 2 with the right name still belongs.
    const Case cases[] = {
        {"the window's own process", stream(100, "other"), plain, true},
        {"a child process", stream(102, "pacat"), plain, true},
        {"another process of the same program", stream(555, "game.x86_64"), plain, false},
        {"no pid, same program", stream(0, "game.x86_64"), plain, true},
        {"no pid, another program", stream(0, "pacat"), plain, false},
        {"the sandbox's id", stream(7, "x", "com.example.Game"), sandboxed, true},
        {"a sandbox's own pid with the same program", stream(2, "game.x86_64"), sandboxed, true},
        {"another sandbox", stream(7, "x", "org.other.App"), sandboxed, false},
        {"an id is not matched without a sandbox", stream(7, "x", "com.example.Game"), plain, false},
    };
    for (const Case& c : cases) EXPECT_EQ(streamBelongsTo(c.stream, c.app, tree), c.belongs) << c.name;
}

TEST(ProcProcessTree, ParentIsReadPastANameWithParenthesesAndSpaces)
{
    EXPECT_EQ(ProcProcessTree::parentFromStat("1234 (game) S 77 1234 1234 0 -1"), 77);
    // The name ends at the last closing parenthesis. Stopping at the first would leave "game)" as
    // the state and "R" where the parent is read; after the last one come R and then 88.
    EXPECT_EQ(ProcProcessTree::parentFromStat("1234 (my (odd) game) R 88 1 1"), 88);
    EXPECT_EQ(ProcProcessTree::parentFromStat("garbage"), 0);
    // The line ends before the parent field, which gives 0 as garbage does.
    EXPECT_EQ(ProcProcessTree::parentFromStat("12 (x) S"), 0);
}

TEST(ProcProcessTree, DescendantsOfAProcessInAProcFolder)
{
    QTemporaryDir proc;
    ASSERT_TRUE(proc.isValid());
    // 10 → 11 → 13, 10 → 12; 20 is a stranger; "self" is not a process.
    const std::pair<int, int> parents[] = {{10, 1}, {11, 10}, {12, 10}, {13, 11}, {20, 1}};
    for (const auto& [pid, parent] : parents) {
        QDir(proc.path()).mkpath(QString::number(pid));
        QFile stat(QStringLiteral("%1/%2/stat").arg(proc.path()).arg(pid));
        ASSERT_TRUE(stat.open(QIODevice::WriteOnly));
        stat.write(QStringLiteral("%1 (p %1) S %2 0 0").arg(pid).arg(parent).toUtf8());
    }
    QDir(proc.path()).mkpath(QStringLiteral("self"));
    // 13 is reached only through 11, so the search must go below direct children.
    EXPECT_EQ(ProcProcessTree::selfAndDescendants(10, proc.path()), (QSet<qint64>{10, 11, 12, 13}));
    EXPECT_EQ(ProcProcessTree::selfAndDescendants(13, proc.path()), (QSet<qint64>{13}));
    // Even the process asked for is left out when it has no folder.
    EXPECT_TRUE(ProcProcessTree::selfAndDescendants(99, proc.path()).isEmpty()) << "not a process";
}

TEST(ProcProcessTree, TheRealTreeHoldsAChildOfThisProcess)
{
    QProcess child;
    // The sleep outlasts the checks below but ends by itself.
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    const QSet<qint64> tree = ProcProcessTree::selfAndDescendants(QCoreApplication::applicationPid());
    EXPECT_TRUE(tree.contains(child.processId()));
    EXPECT_EQ(ProcProcessTree::binaryName(child.processId()), QStringLiteral("sleep"));
    // Ended and waited for, so the QProcess is not destroyed while its process runs.
    child.kill();
    child.waitForFinished();
}

TEST(AudioRoutingState, SavesLoadsAndRemovesItsFileWhenEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("audio-routing.json"));
    AudioRoutingState state;
    state.volumes.push_back({{7, 1234, QStringLiteral("pacat")}, {65536, 32768}});
    state.moves.push_back({{8, 1235, QStringLiteral("game")}, QStringLiteral("alsa_output.pci")});
    state.sinks.push_back(QStringLiteral("tolveramin_duck"));
    ASSERT_TRUE(state.save(path));
    // Compares the whole state, so a volume, move or sink lost on the way through the file shows
    // up.
    EXPECT_EQ(AudioRoutingState::load(path), state);

    // Saved over the file written above: an empty state must delete it, not write an empty one.
    // Loading a path with no file then gives an empty state.
    ASSERT_TRUE(AudioRoutingState{}.save(path));
    EXPECT_FALSE(QFile::exists(path)) << "nothing to undo: no file";
    EXPECT_TRUE(AudioRoutingState::load(path).isEmpty());
}

TEST(AudioRoutingState, AnUnreadableFileIsMovedAsideNotOverwritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("audio-routing.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{not json");
    file.close();
    QString problem;
    EXPECT_TRUE(AudioRoutingState::load(path, &problem).isEmpty());
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    // The damaged file stays beside the old path under a new name, which leaves the path free for
    // the next save.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("audio-routing.json.corrupt-*")}).size(), 1);
}

}  // namespace
}  // namespace tolveramin
