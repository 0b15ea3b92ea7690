/*
 * Drives SubtitleReader through its public calls and handlers and checks what it publishes:
 * status, pipeline, latency, history and their change signals. A fixture gives each reader
 * temporary storage and a fake clock, and tests add only the services or arguments they need.
 * Events that would come from speech are passed straight to the handlers, so their effect is
 * checked right after the call. Command-line dubbing is tested in two stages: parsing as a table
 * of cases, then the delayed start, which needs a wait. Environment variables are process-wide, so
 * they are set before a reader is built.
 */
#include "reader/subtitle_reader.h"
#include "reader/reading_settings.h"

#include "core/user_defaults.h"
#include "fakes/fake_clock.h"
#include "support/wait.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace tolveramin {
namespace {

// Members are built in declaration order, so m_dir has to stay above m_defaults, whose path is
// taken from it. Both exist before SetUp runs.
class SubtitleReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its directory.
        ASSERT_TRUE(m_dir.isValid());
        // The diagnostics log goes under this directory, where the latency test reads it back.
        // Without this line the tests would write into the data directory of whoever runs them.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/data")));
        // One test below sets this variable and does not remove it. Clearing it here keeps the
        // sample lines out of the histories of later tests, whatever order they run in.
        qunsetenv("TOLVERAMIN_HISTORY_PREVIEW");
    }
    // The first argument is the program's own name, as in a real command line, so options start at
    // the second. Services left at their defaults give a reader without a file dubber.
    std::unique_ptr<SubtitleReader> makeReader(QStringList args = {QStringLiteral("tolveramin")},
                                               ReaderServices services = {})
    {
        return std::make_unique<SubtitleReader>(m_defaults, m_clock, args, std::move(services));
    }

    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.path() + QStringLiteral("/defaults.json")};
    FakeClock m_clock;
};

TEST_F(SubtitleReaderTest, FirstStatusSpeaksToTheModeTheProgramStartsIn)
{
    EXPECT_EQ(makeReader()->status(), QStringLiteral("Выбери окно игры и нажми «Начать»."));
    PlainReadingSettings video;
    video.video = true;
    // The services hold only a pointer to the local settings, so `video` must outlive the reader.
    // Here the reader is a temporary that dies at the end of its statement.
    ReaderServices services;
    services.reading.settings = &video;
    EXPECT_EQ(makeReader({QStringLiteral("tolveramin")}, std::move(services))->status(),
              QStringLiteral("Выберите окно с видео и нажмите «Начать»."));
}

TEST_F(SubtitleReaderTest, StartsWithDefaults)
{
    const auto reader = makeReader();
    EXPECT_FALSE(reader->isRunning());
    EXPECT_EQ(reader->selectedSourceID(), QStringLiteral("screen"));
    EXPECT_EQ(reader->pipeline(), Pipeline::Idle);
    EXPECT_TRUE(reader->hasScreenAccess());
    // An empty optional, not 0.0: no latency has been measured yet.
    EXPECT_FALSE(reader->latency());
    EXPECT_TRUE(reader->history().isEmpty());
    EXPECT_FALSE(reader->property("latency").isValid());  // QML sees null
}

TEST_F(SubtitleReaderTest, HistoryPreviewShowsThreeSampleLinesEvenWhenTheVariableIsEmpty)
{
    // Set but empty still counts as set: the presence of the variable switches the preview on, not
    // its text.
    qputenv("TOLVERAMIN_HISTORY_PREVIEW", "");
    const auto reader = makeReader();
    const QList<SubtitleLine>& h = reader->history();
    ASSERT_EQ(h.size(), 3);
    EXPECT_EQ(h[0].speaker, QStringLiteral("Люсия"));
    EXPECT_EQ(h[0].gender, Gender::Female);
    EXPECT_EQ(h[0].translated, QStringLiteral("Ходімо, нам треба йти звідси."));
    EXPECT_EQ(h[0].engine, QStringLiteral("Gemini"));
    EXPECT_EQ(h[1].speaker, QStringLiteral("Джейсон"));
    EXPECT_EQ(h[1].gender, Gender::Male);
    EXPECT_FALSE(h[2].speaker);
    EXPECT_EQ(h[2].gender, Gender::Male);
    // The third sample covers a line with no speaker and no translation engine: source and
    // translation are the same text, yet it still carries a gender.
    EXPECT_EQ(h[2].source, h[2].translated);
    EXPECT_FALSE(h[2].engine);
    EXPECT_NE(h[0].id, h[1].id);
    for (const SubtitleLine& line : h) EXPECT_FALSE(line.byVoice);
    // QML reads the history through the property, so the list has to survive the conversion to a
    // variant list as well.
    EXPECT_EQ(reader->property("history").toList().size(), 3);
}

TEST_F(SubtitleReaderTest, LatencyIsTheMeanOfTheLastEightValidValues)
{
    const auto reader = makeReader();
    QSignalSpy changed(reader.get(), &SubtitleReader::latencyChanged);
    // Nine values go into a window of eight, so the 1 drops out. The mean of 2 to 9 is 44 / 8 =
    // 5.5.
    for (int v = 1; v <= 9; ++v) reader->onLatency(v);
    EXPECT_EQ(std::vector<double>(reader->latencies().begin(), reader->latencies().end()),
              (std::vector<double>{2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_DOUBLE_EQ(*reader->latency(), 5.5);
    EXPECT_EQ(changed.count(), 9);
    // Rejected values leave the window, the mean and the signal count alone. A single NaN let into
    // the window would turn the mean into NaN. The test fixes 9 as accepted and 30 as rejected,
    // not where the limit lies between them.
    for (double bad : {30.0, -1.0, std::nan(""), double(INFINITY)}) reader->onLatency(bad);
    EXPECT_EQ(changed.count(), 9);
    EXPECT_EQ(reader->latencies().size(), 8u);
    EXPECT_DOUBLE_EQ(*reader->latency(), 5.5);

    QFile log(m_dir.path() + QStringLiteral("/data/TOLVERAMIN/diagnostics.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log is read while the reader is still alive, so the line must have reached the file by
    // now. It gives the newest value and the mean after it, both with two decimals.
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("latency subtitle→voice 9.00s (avg 5.50s)")));
}

TEST_F(SubtitleReaderTest, SpeakingChangesThePipelineAndClearsTheTintWhenItEnds)
{
    const auto reader = makeReader();
    QSignalSpy speaking(reader.get(), &SubtitleReader::isSpeakingChanged);
    QSignalSpy pipeline(reader.get(), &SubtitleReader::pipelineChanged);
    reader->onSpeakingChanged(true);
    EXPECT_TRUE(reader->isSpeaking());
    EXPECT_EQ(reader->pipeline(), Pipeline::Speaking);
    reader->onSpeakingChanged(false);
    // The pipeline falls back to Idle because nothing is being read here.
    EXPECT_EQ(reader->pipeline(), Pipeline::Idle);  // reading is stopped
    EXPECT_FALSE(reader->speakerTint());
    reader->onSpeakingChanged(false);  // no change, no signal
    // Three calls but two real changes, true and then false. The pipeline follows with two of its
    // own, to Speaking and back to Idle.
    EXPECT_EQ(speaking.count(), 2);
    EXPECT_EQ(pipeline.count(), 2);
}

TEST_F(SubtitleReaderTest, SpeechErrorsBecomeTheStatusUnchanged)
{
    const auto reader = makeReader();
    QSignalSpy status(reader.get(), &SubtitleReader::statusChanged);
    reader->onSpeechError(QStringLiteral("OpenAI: неверный API-ключ."));
    EXPECT_EQ(reader->status(), QStringLiteral("OpenAI: неверный API-ключ."));
    // The same text again is not a change, so statusChanged stays at one emission.
    reader->onSpeechError(QStringLiteral("OpenAI: неверный API-ключ."));
    EXPECT_EQ(status.count(), 1);
}

TEST_F(SubtitleReaderTest, HistoryKeepsTheNewestFiftyFirst)
{
    const auto reader = makeReader();
    for (int i = 0; i < 60; ++i) {
        SubtitleLine line;
        line.source = QString::number(i);
        reader->addToHistory(line);
    }
    ASSERT_EQ(reader->history().size(), 50);
    EXPECT_EQ(reader->history().first().source, QStringLiteral("59"));
    EXPECT_EQ(reader->history().last().source, QStringLiteral("10"));
}

// Request and error are separate flags because a plain start has neither. The paths are compared
// only when a request was parsed.
struct CommandLineCase {
    QStringList arguments;
    bool hasRequest;
    QString input, output;
    bool hasError;
};

TEST(ParseCommandLine, ReadsTheFirstCompleteDubFilePairAndReportsAnIncompleteOne)
{
    const QString t = QStringLiteral("tolveramin");
    const QString dub = QStringLiteral("--dub-file");
    // Relative paths are resolved against the working directory passed in: from /work/films,
    // "a.mp4" becomes /work/films/a.mp4 and "../b.mp4" becomes /work/b.mp4. A second option after
    // a complete pair is ignored.
    const std::vector<CommandLineCase> cases = {
        {{t}, false, {}, {}, false},
        {{t, dub, QStringLiteral("/m/in.mp4")}, false, {}, {}, true},
        {{t, dub}, false, {}, {}, true},
        {{t, dub, QStringLiteral("/m/in.mp4"), QStringLiteral("/m/out.mp4")}, true,
         QStringLiteral("/m/in.mp4"), QStringLiteral("/m/out.mp4"), false},
        {{t, dub, QStringLiteral("a.mp4"), QStringLiteral("../b.mp4"), dub, QStringLiteral("/x"), QStringLiteral("/y")},
         true, QStringLiteral("/work/films/a.mp4"), QStringLiteral("/work/b.mp4"), false},
        // The program's own name is never taken for the option.
        {{dub, QStringLiteral("/a"), QStringLiteral("/b")}, false, {}, {}, false},
    };
    for (const CommandLineCase& c : cases) {
        const CommandLine parsed = parseCommandLine(c.arguments, QStringLiteral("/work/films"));
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(parsed.dubFile.has_value(), c.hasRequest);
        // Only the presence of an error text is checked, so its wording can change without
        // touching the table.
        EXPECT_EQ(!parsed.error.isEmpty(), c.hasError);
        if (parsed.dubFile) {
            EXPECT_EQ(parsed.dubFile->input, c.input);
            EXPECT_EQ(parsed.dubFile->output, c.output);
        }
    }
}

TEST_F(SubtitleReaderTest, CommandLineFileDubStartsOnceAfterTheDelay)
{
    // The service below captures this list by reference, so it is declared before the reader and
    // outlives it.
    std::vector<DubFileRequest> started;
    ReaderServices services;
    services.startFileDub = [&](const DubFileRequest& r) { started.push_back(r); };
    // A delay of zero still postpones the start until after construction, which the first check
    // relies on.
    services.fileDubDelaySeconds = 0;
    const auto reader = makeReader({QStringLiteral("tolveramin"), QStringLiteral("--dub-file"),
                                    QStringLiteral("/m/in.mkv"), QStringLiteral("/m/out.mkv")},
                                   services);
    EXPECT_TRUE(started.empty());  // never inside the constructor
    ASSERT_TRUE(testing::waitUntil([&] { return !started.empty(); }));
    EXPECT_EQ(started[0].input, QStringLiteral("/m/in.mkv"));
    // The condition never holds, so this waits out its full limit and gives a wrong second start
    // time to show up.
    testing::waitUntil([] { return false; }, 50);
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(SubtitleReaderTest, FileDubWithoutADubberSaysSoInsteadOfPretending)
{
    // startFileDub is left unset, so the request from the command line can only end in a status
    // text.
    ReaderServices services;
    services.fileDubDelaySeconds = 0;
    const auto reader = makeReader({QStringLiteral("tolveramin"), QStringLiteral("--dub-file"),
                                    QStringLiteral("/m/in.mkv"), QStringLiteral("/m/out.mkv")},
                                   services);
    EXPECT_TRUE(testing::waitUntil([&] {
        return reader->status() == QStringLiteral("Дубляж файла в этой версии программы ещё недоступен.");
    }));
}

}  // namespace
}  // namespace tolveramin
