// The program's atomic writes on a disk that is full: every write must fail, say so, and
// leave the old file as it was. A damaged file whose ".corrupt-<time>" name is taken must
// still be moved aside, under a free name, and the earlier copy kept.
#include "cloudtts/voice_presets.h"
#include "core/atomic_file.h"
#include "core/file_notices.h"
#include "core/user_defaults.h"
#include "fakes/fake_clock.h"
#include "fakes/temporary_voice_settings.h"
#include "features/l10n.h"
#include "journal/session_journal.h"
#include "platform/linux/audio_routing_state.h"
#include "speakers/character_files.h"
#include "textfix/game_dictionary.h"
#include "textfix/pronunciation.h"
#include "ui/journal/journal_window_model.h"
#include "video/srt_writer.h"
#include "voiceserver/wav_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include <sys/mount.h>
#include <unistd.h>

namespace tolveramin {
namespace {

// A file that cannot be opened gives "<missing>" instead of an empty array, so a comparison can
// tell a lost file from one that was cut to nothing.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Makes the parent directories first, since some callers name files in directories that do not
// exist yet. A failed ASSERT leaves only put(), not the test that called it. The file is closed,
// and its buffer written out, when f goes out of scope.
void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A small tmpfs of its own, mounted for the test (root only).
class FullDiskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // GTEST_SKIP returns from SetUp. gtest then leaves out the test body but still calls
        // TearDown, which is why the mount is remembered in m_mounted.
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
        // The tmpfs is mounted over the temporary directory itself, so paths under m_dir lead to
        // the small disk from here on. 256k is 262144 bytes, room for at most 64 blocks of 4096:
        // enough for the small first writes and quickly filled.
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, "size=256k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << "): run as root outside a restricted container";
        m_mounted = true;
    }
    void TearDown() override
    {
        // MNT_DETACH takes the mount out of the tree even if something still holds a file open on
        // it. This runs before m_dir is destroyed, so QTemporaryDir then removes the plain
        // directory that was underneath.
        if (m_mounted) ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }

    // Takes every free block of the file system.
    void fill()
    {
        // The filler is left in place on purpose: removing it would give the blocks back, and the
        // writes under test would find room again.
        QFile filler(m_dir.path() + QStringLiteral("/filler"));
        // Without Unbuffered, QFile could take a block into its own buffer and report it written,
        // and the loop below would not notice the end of the space.
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        // Stops at the first short or failed write. The limit of 1000 blocks, about 4 MB, is far
        // above the 256 KiB of the disk and only keeps the loop from running on if the size limit
        // did not work.
        for (int i = 0; i < 1000 && filler.write(block) == block.size(); ++i) {}
        filler.close();
        // Proves that a new file cannot get even one block. The name can still be created, because
        // an empty file on a tmpfs needs no data block; it is the write that has to fall short.
        QFile probe(m_dir.path() + QStringLiteral("/probe"));
        ASSERT_TRUE(probe.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        ASSERT_LT(probe.write(block), block.size()) << "the disk is not full";
        probe.close();
        probe.remove();
    }

    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }

    // Both the temporary directory and the mount point of the small disk.
    QTemporaryDir m_dir;
    // Set only after mount() succeeded, so that TearDown undoes nothing but a mount made by SetUp.
    bool m_mounted = false;
};

// Works in three passes: each writer stores a first version while there is room, the disk is
// filled once, then each writer tries a different version. Both its answer and the bytes on disk
// are checked, since a writer could report the failure and still have damaged the file.
TEST_F(FullDiskTest, EveryAtomicWriteFailsAndKeepsTheOldFile)
{
    FakeClock clock;
    struct Case {
        const char* what;
        QString file;
        std::function<void()> writeFirst;   // on the empty disk
        std::function<bool()> writeAgain;   // on the full disk: true when it says it worked
    };
    // The stores and the data below are locals of the test because the lambdas in the cases
    // capture them by reference; they have to live until the last writeAgain has run.
    UserDefaults settingsStore(path(QStringLiteral("config/defaults.json")));
    CharacterFiles characters(path(QStringLiteral("data")), clock);
    UserDefaults pronunciationStore(path(QStringLiteral("pronunciation.json")));
    Pronunciation pronunciation(pronunciationStore, clock);
    GameDictionary dictionary(path(QStringLiteral("dictionary")), pronunciation, clock);
    GameCharacter hero;
    hero.id = QUuid::createUuid();
    hero.name = QStringLiteral("Геральт");
    AudioRoutingState routing;
    // The first save stores this one volume entry. The second save adds a sink to a copy, so the
    // new state differs from the old one and a replaced file would show in the byte comparison.
    routing.volumes.push_back({{7, 1234, QStringLiteral("game")}, {65536, 65536}});

    const QList<Case> cases{
        {"settings", settingsStore.filePath(),
         [&] { ASSERT_TRUE(settingsStore.setString(QStringLiteral("dubLanguage"), QStringLiteral("ru"))); },
         [&] { return settingsStore.setString(QStringLiteral("dubLanguage"), QStringLiteral("uk")); }},
        {"character file", characters.path(QStringLiteral("default")),
         [&] { ASSERT_TRUE(characters.write(QStringLiteral("default"), {hero}).ok()); },
         [&] {
             // The second list holds both heroes where the first held one, so the refused version
             // is not the same as the one already on disk.
             GameCharacter other = hero;
             other.name = QStringLiteral("Йеннифэр");
             return characters.write(QStringLiteral("default"), {hero, other}).ok();
         }},
        {"game dictionary", path(QStringLiteral("dictionary/witcher.json")),
         [&] {
             // load() chooses the game whose file the following set() calls write, here
             // witcher.json. set() gives no result that is used here, so an empty problemText()
             // stands for a save that worked.
             dictionary.load(QStringLiteral("witcher"));
             dictionary.set(QStringLiteral("Гсральт"), QStringLiteral("ru"), QStringLiteral("Геральт"));
             ASSERT_TRUE(dictionary.problemText().isEmpty());
         },
         [&] {
             dictionary.set(QStringLiteral("Цирн"), QStringLiteral("ru"), QStringLiteral("Цири"));
             return dictionary.problemText().isEmpty();
         }},
        {"routing state", path(QStringLiteral("audio-routing.json")),
         [&] { ASSERT_TRUE(routing.save(path(QStringLiteral("audio-routing.json")))); },
         [&] {
             AudioRoutingState more = routing;
             more.sinks.push_back(QStringLiteral("tolveramin_duck"));
             return more.save(path(QStringLiteral("audio-routing.json")));
         }},
    };
    // before[i] belongs to cases[i], so both lists must keep the same order.
    QList<QByteArray> before;
    for (const Case& c : cases) {
        c.writeFirst();
        before.push_back(contents(c.file));
        ASSERT_FALSE(before.last().isEmpty()) << c.what;
    }
    // Must come after the last writeFirst: from here on there is no block left for a new file.
    fill();
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_FALSE(cases[i].writeAgain()) << "a write on a full disk reported success";
        EXPECT_EQ(contents(cases[i].file), before[i]) << "the old file was not kept";
    }
    // No temporary file is left behind to take the space.
    const QStringList left = QDir(path(QStringLiteral("config"))).entryList(QDir::Files);
    EXPECT_EQ(left, QStringList{QStringLiteral("defaults.json")});
    // What was read back on the next start is the old settings, not an empty file.
    EXPECT_EQ(UserDefaults(settingsStore.filePath()).stringValue(QStringLiteral("dubLanguage")), QStringLiteral("ru"));
}

// The writers of the journal, its export, the voice preset and the subtitles: on the full
// disk the old file stays as it was and the user hears of it (a notice, or the window's
// error for a save the user asked for).
TEST_F(FullDiskTest, EveryFileWriterKeepsTheOldFileAndTellsTheUser)
{
    // The journal and the export window share one SessionJournal, and the window exports what the
    // journal recorded. The files compared below are all placed on the small disk through path().
    FakeClock clock;
    SessionJournal journal(path(QStringLiteral("Sessions")), clock, [](const QString&) {});
    JournalWindowModel window;
    window.setJournal(&journal);
    TemporaryVoiceSettings voices;
    VoicePresets::Options presetOptions;
    presetOptions.settings = &voices.settings;
    presetOptions.defaults = &voices.defaults;
    presetOptions.exportPath = path(QStringLiteral("voice-preset.json"));
    presetOptions.log = [](const QString&) {};
    VoicePresets presets(presetOptions);
    const QString subtitles = path(QStringLiteral("movie.srt"));
    // The callback takes the place of the question where to save and returns the path on the small
    // disk. The name "movie.srt" is passed separately, and it is the name the notice is expected
    // to show.
    const auto saveSubtitles = [&](const QString& text) {
        SRTWriter::save({VideoCue{1.0, 2.5, QStringLiteral("hi"), text}}, QStringLiteral("movie.srt"),
                        [&](const QString&) { return std::optional(subtitles); });
    };
    // This local name does not get in the way of voiced::WavFile further down: before "::" the
    // compiler looks only for namespaces and types, so it finds the namespace there and not this
    // lambda.
    const auto voiced = [](const char* text) {
        JournalLine line;
        line.source = QString::fromUtf8(text);
        line.spoken = QString::fromUtf8(text);
        return line;
    };
    // Compares only the start of a notice, so whatever detail follows the fixed words does not
    // matter.
    const auto noticed = [](const QString& start) {
        for (const QString& text : FileNotices::shared().pending())
            if (text.startsWith(start)) return true;
        return false;
    };
    // The journal picks its own file name, so it is looked up. With no file, or with more than
    // one, the result is an empty path; contents() then gives "<missing>" and the checks fail, so
    // a second session file would be noticed as well.
    const auto sessionFile = [&] {
        const QStringList files = QDir(path(QStringLiteral("Sessions"))).entryList({QStringLiteral("*.json")});
        return files.size() == 1 ? path(QStringLiteral("Sessions/") + files.first()) : QString();
    };
    const QUrl exported = QUrl::fromLocalFile(path(QStringLiteral("session.txt")));

    struct Case {
        const char* what;
        // A function and not a string, because the session file's name is not known until
        // writeFirst has run. It is asked again after the failed write.
        std::function<QString()> file;
        std::function<void()> writeFirst;    // on the empty disk
        std::function<void()> writeAgain;    // on the full disk
        // Asked after writeAgain. Writers that hand the failure straight to their caller have it
        // checked inside writeAgain, and simply answer true here.
        std::function<bool()> userWasTold;
    };
    // The order matters: the export case takes its session from the journal, so the journal case
    // has to stand before it. The last case replaces a few bytes with 64 KiB, which is 16 blocks
    // of 4096.
    const QList<Case> cases{
        {"session journal", sessionFile,
         [&] {
             journal.begin(QStringLiteral("game"));
             journal.add(voiced("Первая строка"));
         },
         [&] { journal.add(voiced("Вторая строка, которой нет места")); },
         [&] { return noticed(QStringLiteral("Не удалось сохранить журнал сеанса")); }},
        {"journal export", [&] { return exported.toLocalFile(); },
         [&] {
             // first() needs at least one session, which the journal case has begun by now. The
             // export works on the selected session, so the selection is set before exportTo().
             window.setSelection(journal.sessions().first().id.toString(QUuid::WithoutBraces));
             ASSERT_TRUE(window.exportTo(exported));
         },
         [&] { EXPECT_FALSE(window.exportTo(exported)); },
         [&] { return !window.error().isEmpty(); }},
        {"voice preset", [&] { return presetOptions.exportPath; },
         [&] { ASSERT_TRUE(presets.exportPreset({}).ok()); },
         [&] { EXPECT_FALSE(presets.exportPreset({}).ok()); },
         [] { return true; }},  // the failure goes back to the caller, which shows it
        {"subtitles", [&] { return subtitles; },
         [&] { saveSubtitles(QStringLiteral("Первая")); },
         [&] { saveSubtitles(QStringLiteral("Вторая, которой нет места")); },
         [&] { return noticed(QStringLiteral("Не удалось сохранить субтитры в «movie.srt»")); }},
        // The voice server's own writer (voice samples and lists): it says so to its caller.
        {"voice server sample", [&] { return path(QStringLiteral("sample.wav")); },
         [&] { ASSERT_TRUE(voiced::WavFile::writeAtomically(path(QStringLiteral("sample.wav")).toStdString(), "RIFF first")); },
         [&] { EXPECT_FALSE(voiced::WavFile::writeAtomically(path(QStringLiteral("sample.wav")).toStdString(),
                                                     std::string(64 * 1024, 's'))); },
         [] { return true; }},
    };
    QList<QByteArray> before;
    for (const Case& c : cases) {
        c.writeFirst();
        before.push_back(contents(c.file()));
        ASSERT_FALSE(before.last().isEmpty()) << c.what;
        // contents() gives a text that is not empty for a missing file, so the check above would
        // let it pass. Without this one, "<missing>" before and after would count as a file that
        // was kept.
        ASSERT_NE(before.last(), QByteArray("<missing>")) << c.what;
    }
    fill();
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        cases[i].writeAgain();
        EXPECT_EQ(contents(cases[i].file()), before[i]) << "the old file was not kept";
        EXPECT_TRUE(cases[i].userWasTold()) << "the failed save was not told";
    }
    // The journal's notice is posted once, however many lines fail.
    journal.add(voiced("Третья"));
    // By now two lines have failed to be saved, the second one and the third, yet only one notice
    // may mention the journal.
    EXPECT_EQ(FileNotices::shared().pending().filter(QStringLiteral("журнал сеанса")).size(), 1);
    EXPECT_EQ(QDir(path(QStringLiteral("Sessions"))).entryList(QDir::Files).size(), 1) << "a temporary file was left";
    // Each notice is shown in Ukrainian too.
    L10n::setUkrainian(true);
    // A text without a translation is expected to come back from tr() unchanged, so equality means
    // that the Ukrainian is lacking.
    for (const QString& text : FileNotices::shared().pending())
        EXPECT_NE(L10n::tr(text), text) << "no Ukrainian for: " << text.toStdString();
    // The language is set through a static call and would outlast this test. The loop uses EXPECT
    // and not ASSERT, so a lacking translation does not skip this line.
    L10n::setUkrainian(false);
}

// Not on the small disk: the taken ".corrupt-<time>" name.
class MoveAsideTest : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    // The names a move in the next seconds could pick, each taken by an earlier damaged copy.
    QStringList takeNames(const QString& file, const QDateTime& from, int seconds)
    {
        QStringList taken;
        // One name for each second: from 12:00:00 UTC with seconds = 5, the names end in -120000
        // to -120004.
        for (int s = 0; s < seconds; ++s) {
            const QString name = file + QStringLiteral(".corrupt-")
                + from.addSecs(s).toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
            put(name, "earlier copy");
            taken.push_back(name);
        }
        return taken;
    }
};

TEST_F(MoveAsideTest, ATakenNameGetsAFreeOneAndTheEarlierCopyIsKept)
{
    FakeClock clock;
    // The character files and the game dictionary are given the fake clock, so their stamps are
    // expected from its time, cut to whole seconds as in the file names.
    const QDateTime fixed = QDateTime::fromSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::seconds>(clock.wallNow().time_since_epoch()).count(), Qt::UTC);
    // The settings and the routing state are given no clock, so their stamps are expected from the
    // real time. It is read once here; taking five names in a row allows for the seconds that pass
    // until the move happens.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    struct Case {
        const char* what;
        QString file;
        QDateTime stampFrom;
        std::function<void()> readAndWrite;  // reads the damaged file, then stores a change
    };
    // Created inside its case and not here, because the constructor has to find the damaged file
    // already in place.
    UserDefaults* settings = nullptr;
    CharacterFiles characters(path(QStringLiteral("data")), clock);
    UserDefaults pronunciationStore(path(QStringLiteral("pronunciation.json")));
    Pronunciation pronunciation(pronunciationStore, clock);
    GameDictionary dictionary(path(QStringLiteral("dictionary")), pronunciation, clock);
    const QList<Case> cases{
        {"settings", path(QStringLiteral("defaults.json")), now,
         [&] {
             settings = new UserDefaults(path(QStringLiteral("defaults.json")));
             settings->setBool(QStringLiteral("x"), true);
         }},
        {"character file", characters.path(QStringLiteral("default")), fixed,
         [&] {
             // The read has to come first: it meets the damage and reports it. The write after it
             // must then succeed under the usual name.
             EXPECT_FALSE(characters.read(QStringLiteral("default")).ok());
             EXPECT_TRUE(characters.write(QStringLiteral("default"), {}).ok());
         }},
        {"game dictionary", path(QStringLiteral("dictionary/witcher.json")), fixed,
         [&] {
             dictionary.load(QStringLiteral("witcher"));
             dictionary.set(QStringLiteral("Гсральт"), QStringLiteral("ru"), QStringLiteral("Геральт"));
         }},
        {"routing state", path(QStringLiteral("audio-routing.json")), now,
         [&] {
             QString problem;
             AudioRoutingState state = AudioRoutingState::load(path(QStringLiteral("audio-routing.json")), &problem);
             // The problem text is how load() reports the damage; the state it returns must still
             // be fit to be changed and saved.
             EXPECT_FALSE(problem.isEmpty());
             state.sinks.push_back(QStringLiteral("tolveramin_duck"));
             EXPECT_TRUE(state.save(path(QStringLiteral("audio-routing.json"))));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Put down only now, after the stores were constructed, so it is readAndWrite that first
        // meets the damage.
        put(c.file, "{ damaged");
        const QStringList taken = takeNames(c.file, c.stampFrom, 5);
        c.readAndWrite();
        for (const QString& name : taken) EXPECT_EQ(contents(name), QByteArray("earlier copy")) << name.toStdString();
        const QFileInfo info(c.file);
        const QStringList aside = info.dir().entryList({info.fileName() + QStringLiteral(".corrupt-*")});
        // Five names were taken, so six are expected: the earlier copies and the one new file. The
        // file written anew has no ".corrupt-" in its name and is not counted.
        ASSERT_EQ(aside.size(), taken.size() + 1) << "the damaged file was not moved aside";
        bool kept = false;
        // The free name that was picked is not known here, so the damaged file is recognised by
        // its bytes among all the copies.
        for (const QString& name : aside) kept |= contents(info.dir().filePath(name)) == "{ damaged";
        EXPECT_TRUE(kept) << "the damaged file was lost";
    }
    delete settings;
}

// A file far larger than any the program writes would be read whole, and rewritten whole on
// every change: it is taken as damaged, moved aside, and the program starts that file anew.
TEST_F(MoveAsideTest, AFileOverTheCapIsMovedAsideLikeADamagedOne)
{
    FakeClock clock;
    CharacterFiles characters(path(QStringLiteral("data")), clock);
    UserDefaults pronunciationStore(path(QStringLiteral("pronunciation.json")));
    Pronunciation pronunciation(pronunciationStore, clock);
    GameDictionary dictionary(path(QStringLiteral("dictionary")), pronunciation, clock);
    struct Case {
        const char* what;
        QString file;
        // The settings have no message to look at. The large file holds the key "x", so a store
        // without that key shows that the content was not taken over.
        std::function<bool()> readReportsIt;  // reads the file; true when the reader says it was damaged
    };
    const QList<Case> cases{
        {"settings", path(QStringLiteral("defaults.json")),
         [&] { return !UserDefaults(path(QStringLiteral("defaults.json"))).contains(QStringLiteral("x")); }},
        {"character file", characters.path(QStringLiteral("default")),
         [&] {
             const auto read = characters.read(QStringLiteral("default"));
             // Only the beginning is compared, as the text goes on after these words.
             return !read.ok() && read.failure().userText.startsWith(QStringLiteral("Файл героев повреждён; он сохранён как"));
         }},
        {"game dictionary", path(QStringLiteral("dictionary/witcher.json")),
         [&] {
             dictionary.load(QStringLiteral("witcher"));
             return dictionary.problemText().startsWith(QStringLiteral("Словарь игры не прочитан"));
         }},
        {"routing state", path(QStringLiteral("audio-routing.json")),
         [&] {
             QString problem;
             const AudioRoutingState state = AudioRoutingState::load(path(QStringLiteral("audio-routing.json")), &problem);
             // An empty list of volumes shows that loading fell back to an empty state besides
             // reporting the problem.
             return !problem.isEmpty() && state.volumes.isEmpty();
         }},
    };
    // Valid JSON, one byte over the cap.
    const QByteArray head = R"({"x":")";
    const QByteArray tail = R"("})";
    // The head is 6 bytes and the tail 2, so the filling is kReadCapBytes - 7 letters and the
    // whole comes to kReadCapBytes + 1. Because the JSON is valid, only its size can be the reason
    // to refuse it.
    const QByteArray big = head + QByteArray(AtomicFile::kReadCapBytes + 1 - head.size() - tail.size(), 'a') + tail;
    ASSERT_EQ(big.size(), AtomicFile::kReadCapBytes + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(c.file, big);
        EXPECT_TRUE(c.readReportsIt());
        const QFileInfo info(c.file);
        const QStringList aside = info.dir().entryList({info.fileName() + QStringLiteral(".corrupt-*")});
        // Has to be an ASSERT: first() below may not be called on an empty list.
        ASSERT_EQ(aside.size(), 1) << "the large file was not moved aside";
        // Equal sizes show that the file was moved as a whole and not cut down to the cap.
        EXPECT_EQ(QFileInfo(info.dir().filePath(aside.first())).size(), big.size()) << "the large file was not kept whole";
    }
}

// The directory is empty, so there is nothing to rename, and moveAside() must answer false instead
// of claiming that a copy was kept.
TEST(AtomicFileMoveAside, AFileThatCannotBeMovedIsReported)
{
    QTemporaryDir dir;
    EXPECT_FALSE(AtomicFile::moveAside(dir.path() + QStringLiteral("/absent.json"), QDateTime::currentDateTimeUtc()));
}

}  // namespace
}  // namespace tolveramin
