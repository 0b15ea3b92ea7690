/*
 * Drives video captions through cleaning, overlap search and line assembly on a fake clock, and
 * checks when text settles and which phrases reach the sink. The static helpers get tables of
 * strings; the rest runs a LineAssembler built on fakes, one text per read. A caption read twice
 * is confirmed and appears in growText(); once it stops growing it is settled, and an unfinished
 * one waits in heldText() before it goes out as a phrase. Tests that run several cases in one
 * fixture read an empty zone for a second between them, so that one case does not colour the next.
 */
#include "reader/video_subtitle_settler.h"

#include "fakes/fake_clock.h"
#include "fakes/fake_line_assembly_context.h"
#include "fakes/fake_speaker_labels.h"
#include "fakes/fake_text_repair.h"
#include "fakes/recording_line_sink.h"
#include "reader/line_assembler.h"

#include <QFile>
#include <QTemporaryDir>

#include "qstring_printer.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

QString u(const char* text) { return QString::fromUtf8(text); }
QStringList words(const char* text) { return u(text).split(u' ', Qt::SkipEmptyParts); }

TEST(VideoSubtitleSettler, CleansCaptionClutter)
{
    // Each pair is raw text and its cleaned form. Short round brackets go with their contents, but
    // the 43 characters in the long pair stay; a square bracket left open takes the rest of its
    // line along. A lone "|" becomes "I", while the bars in "a||b" are kept. Runs of spaces shrink
    // to one, yet the line break in the last pair survives.
    const std::pair<const char*, const char*> cases[] = {
        {"l'm going", "I'm going"},
        {"[DOOR OPENS] Who's there?", "Who's there?"},
        {"l'll be back, l'd say. l've seen it", "I'll be back, I'd say. I've seen it"},
        {"all'm fine", "all'm fine"},                        // "l" inside a word stays
        {"| think so |", "I think so I"},
        {"a||b", "a||b"},
        {"♪♪ La la la ♪", "La la la"},
        {"(laughs) No way", "No way"},
        {"(a remark in brackets far longer than thirty) ok",
         "(a remark in brackets far longer than thirty) ok"},
        {"Open the door [unclosed", "Open the door"},
        {">> Where are you?", "Where are you?"},
        {"- — • “Hello,” she said", "Hello,” she said"},
        {"Who's there? >> Me", "Who's there? Me"},
        {"Wait   for   me  ", "Wait for me"},
        {"[музыка]", ""},
        {"Первая строка\nвторая", "Первая строка\nвторая"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(VideoSubtitleSettler::clean(u(in)), u(out)) << in;
}

// overlap() counts the words at the start of the new caption that repeat the end of the previous
// one, or gives nullopt when there is no such run. afterAnchor() gives the index of the first new
// word behind a stretch of the previous caption found further inside, and 0 when it finds no
// anchor.
TEST(VideoSubtitleSettler, FindsTheWordsThatRepeatThePreviousCaption)
{
    struct Case {
        const char* previous;
        const char* next;
        std::optional<int> overlap;
        int afterAnchor;
    };
    const Case cases[] = {
        {"and then we went down to the river", "down to the river and found nothing", 4, 0},
        {"we went down to the rivr", "down to the river now", 4, 0},           // misread end
        {"and then we went down to the river", "we went down to the river and found nothing",
         6, 6},
        {"Я сказал тебе, что мы пойдём к реке", "пойдём к реке и там подождём", 3, 0},
        // The new caption repeats more than the previous one held: only the anchor sees it.
        {"the river bank now", "I said the river bank now and then left", std::nullopt, 6},
        {"I'm going home.", "Where are you?", std::nullopt, 0},
        {"ok", "ok then", std::nullopt, 0},                                   // too short
        {"", "Hello there", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VideoSubtitleSettler::overlap(u(c.previous), words(c.next)), c.overlap)
            << c.previous << " / " << c.next;
        EXPECT_EQ(VideoSubtitleSettler::afterAnchor(u(c.previous), words(c.next)), c.afterAnchor)
            << c.previous << " / " << c.next;
    }
}

// Video captions through line assembly, as the scan loop hands them over.
class VideoSettlingTest : public ::testing::Test {
protected:
    // The members are already constructed here, so the mode and the start time are set before the
    // first read. Phrase times are counted from videoStart. The environment variable holds for the
    // whole process, so each test points it at its own directory.
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
        context.video = true;
        context.videoStart = clock.now();
    }
    void read(const QString& text, double after = 0.2)
    {
        clock.advance(after);
        assembler.handle(text);
    }
    void readFor(const QString& text, double seconds, double step = 0.2)
    {
        // Accumulated steps are not exact: ten times 0.1 adds up to a hair under 1.0, and without
        // the 1e-9 an eleventh read would follow.
        for (double t = 0; t < seconds - 1e-9; t += step) read(text, step);
    }
    // Reads a caption twice so that it is confirmed; gives the time of its first read.
    SteadyTime show(const QString& caption)
    {
        read(caption);
        const SteadyTime first = clock.now();
        read(caption);
        return first;
    }
    double sinceStart(SteadyTime t) const { return secondsBetween(context.videoStart, t); }

    QTemporaryDir m_data;
    FakeClock clock;
    FakeLineAssemblyContext context;
    RecordingLineSink sink{clock};
    FakeTextRepair repair;
    FakeSpeakerLabels labels;
    // Declared last because it is built from the members above, and so destroyed before them.
    LineAssembler assembler{clock, context, sink, repair, labels};
};

TEST_F(VideoSettlingTest, GrowingCaptionSettlesWhenItStopsGrowing)
{
    struct Case {
        const char* caption;
        double settle;  // seconds without growth before it is settled
    };
    const Case cases[] = {{"I'm going home.", 0.4}, {"I'm going home", 1.8}};
    constexpr double kStep = 0.05;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        show(u(c.caption));
        ASSERT_EQ(assembler.video().growText(), u(c.caption));
        const SteadyTime grown = clock.now();
        // The cap of 100 reads, 5 s at this step, makes a caption that never settles fail the
        // bounds below instead of looping forever.
        for (int i = 0; i < 100 && !assembler.video().growText().isEmpty(); ++i)
            read(u(c.caption), kStep);
        const double waited = secondsBetween(grown, clock.now());
        EXPECT_GT(waited, c.settle);
        EXPECT_LE(waited, c.settle + kStep + 1e-6);
        readFor(QString(), 1.0);
    }
}

TEST_F(VideoSettlingTest, CaptionGrowingWordByWordIsOnePhrase)
{
    const SteadyTime first = show(u("I'm"));
    show(u("I'm going"));
    show(u("I'm going home."));
    EXPECT_TRUE(sink.phrases.empty());
    // Long enough for the 0.4 s pause of a finished sentence but far short of the 1.5 s holding
    // time, so the phrase must go out without being held that long.
    readFor(u("I'm going home."), 0.6, 0.1);
    ASSERT_EQ(sink.phraseTexts(), QStringList{u("I'm going home.")});
    const VideoPhrase& phrase = sink.phrases[0];
    EXPECT_NEAR(phrase.start, sinceStart(first), 1e-6);
    // 15 characters: the shortest display time of 2.1 s, less 0.5.
    EXPECT_NEAR(phrase.end - phrase.start, 1.6, 1e-6);
    EXPECT_FALSE(phrase.continues);
    EXPECT_FALSE(phrase.fromBrowser);
    EXPECT_FALSE(phrase.language.has_value());
}

// One word is added every 0.4 s, so the 1.8 s pause is never reached and the total time of growth
// has to settle the caption. The state is looked at after each show(), 0.2 s plus a multiple of
// 0.4 s from the first read: 5.4 s is too early, and 5.8 s is the one value that fits the bounds.
// The 23 words last for 8.6 s.
TEST_F(VideoSettlingTest, CaptionThatKeepsGrowingIsSettledAfterFiveAndAHalfSeconds)
{
    const QStringList all = words("so we walked along the road and we talked about the old days "
                                  "and the people we knew and the places we saw");
    const SteadyTime first = show(all.mid(0, 2).join(u' '));
    std::optional<SteadyTime> settled;
    for (qsizetype n = 3; n <= all.size() && !settled; ++n) {
        show(all.mid(0, n).join(u' '));
        if (!assembler.video().heldText().isEmpty()) settled = clock.now();
    }
    ASSERT_TRUE(settled);
    const double grew = secondsBetween(first, *settled);
    EXPECT_GT(grew, 5.5);
    EXPECT_LE(grew, 5.5 + 0.4 + 1e-6);
}

TEST_F(VideoSettlingTest, HeldPhraseIsReleasedAfterOneAndAHalfSecondsOrOnEmptyZone)
{
    const QString caption = u("so we walked along the road");
    show(caption);
    for (int i = 0; i < 100 && assembler.video().heldText().isEmpty(); ++i) read(caption, 0.05);
    ASSERT_EQ(assembler.video().heldText(), caption);
    const SteadyTime heldSince = clock.now();
    for (int i = 0; i < 100 && sink.phrases.empty(); ++i) read(caption, 0.05);
    ASSERT_EQ(sink.phraseTexts(), QStringList{caption});
    const double waited = secondsBetween(heldSince, sink.phraseTimes[0]);
    EXPECT_GT(waited, 1.5);
    EXPECT_LE(waited, 1.55 + 1e-6);

    // A held phrase goes as soon as the zone empties.
    readFor(QString(), 1.0);
    sink.phrases.clear();
    const QString next = u("and nobody was there");
    show(next);
    // 2.0 s lies between the 1.8 s needed to settle and the 3.3 s at which the holding time would
    // have run out too, so the phrase is still held when the zone empties.
    readFor(next, 2.0);
    ASSERT_EQ(assembler.video().heldText(), next);
    read(QString(), 0.05);
    EXPECT_EQ(sink.phraseTexts(), QStringList{next});
}

TEST_F(VideoSettlingTest, PiecesAreReleasedOnceTheyReachOneHundredTenCharacters)
{
    const char* first = "we waited for hours at the gate of the old mill, until the sun";
    const std::pair<const char*, bool> cases[] = {
        {"went down and the night came over the old hill", false},   // 109 characters
        {"went down and the night came over the old hills", true},   // 110
    };
    for (const auto& [second, released] : cases) {
        SCOPED_TRACE(second);
        sink.phrases.clear();
        show(u(first));
        show(u(second));   // replaces the first caption, which is settled and held
        ASSERT_EQ(assembler.video().heldText(), u(first));
        // By the time the second piece settles, the first has been held for over 1.5 s and is
        // still there to be joined: the holding time does not release it while another caption
        // grows. The joined text has then been held only briefly, so a release here is due to its
        // length.
        readFor(u(second), 2.0, 0.1);  // settles after 1.8 s
        const QString joined = u(first) + u' ' + u(second);
        if (released) {
            EXPECT_EQ(sink.phraseTexts(), QStringList{joined});
        } else {
            EXPECT_TRUE(sink.phrases.empty());
            EXPECT_EQ(assembler.video().heldText(), joined);
        }
        readFor(QString(), 1.0);
    }
}

TEST_F(VideoSettlingTest, RepeatedLeadingWordsAreDroppedFromTheNextCaption)
{
    const SteadyTime first = show(u("and then we went down to the river"));
    show(u("down to the river and found nothing"));
    readFor(u("down to the river and found nothing"), 2.0);
    EXPECT_EQ(assembler.video().heldText(), u("and then we went down to the river and found nothing"));
    read(QString());
    ASSERT_EQ(sink.phraseTexts(),
              QStringList{u("and then we went down to the river and found nothing")});
    EXPECT_NEAR(sink.phrases[0].start, sinceStart(first), 1e-6);
    EXPECT_FALSE(sink.phrases[0].continues);
}

TEST_F(VideoSettlingTest, PhraseAfterAReleasedOneCarriesOnItsSentence)
{
    show(u("and then we went down to the river"));
    readFor(u("and then we went down to the river"), 3.6);  // settled, held, released
    ASSERT_EQ(sink.phraseTexts(), QStringList{u("and then we went down to the river")});
    show(u("down to the river and found nothing"));
    readFor(u("down to the river and found nothing"), 2.0);
    read(QString());
    ASSERT_EQ(sink.phraseTexts(),
              (QStringList{u("and then we went down to the river"), u("and found nothing")}));
    EXPECT_TRUE(sink.phrases[1].continues);

    // After a finished sentence the next phrase does not continue it.
    readFor(QString(), 1.0);
    sink.phrases.clear();
    show(u("We went down to the river."));
    readFor(u("We went down to the river."), 1.0);
    // The overlap is found although the earlier text ends in "river." with a full stop; the stop
    // only decides that the next phrase does not continue it.
    show(u("down to the river and found nothing"));
    readFor(u("down to the river and found nothing"), 2.0);
    read(QString());
    ASSERT_EQ(sink.phraseTexts(),
              (QStringList{u("We went down to the river."), u("and found nothing")}));
    EXPECT_FALSE(sink.phrases[1].continues);
}

TEST_F(VideoSettlingTest, NewSentenceReleasesTheHeldPhraseFirst)
{
    show(u("we waited for hours"));
    show(u("Nobody came back"));
    readFor(u("Nobody came back"), 2.0);
    ASSERT_EQ(sink.phraseTexts(), QStringList{u("we waited for hours")});
    read(QString());
    EXPECT_EQ(sink.phraseTexts(), (QStringList{u("we waited for hours"), u("Nobody came back")}));

    // A capital after repeated words is a name inside the sentence, not a new one.
    readFor(QString(), 1.0);
    sink.phrases.clear();
    show(u("I told him about the Old Mill"));
    // The three words "the Old Mill" are dropped as a repeat, which leaves "Road was closed": its
    // capital follows an overlap and so does not split the sentence.
    show(u("the Old Mill Road was closed"));
    readFor(u("the Old Mill Road was closed"), 2.0);
    read(QString());
    EXPECT_EQ(sink.phraseTexts(), QStringList{u("I told him about the Old Mill Road was closed")});
}

TEST_F(VideoSettlingTest, CaptionIsNewTextOnlyWithThreeMoreCharactersOrADifferentLine)
{
    // Counted against the 25 characters of the first caption: "!!" makes 27 and is ignored, " at"
    // makes 28 and is taken. The last row has just 23 and is new because its letters differ.
    const struct {
        const char* next;
        bool isNew;
    } cases[] = {
        {"We went down to the river!!", false},   // 2 more characters, the same letters
        {"We went down to the river at", true},   // 3 more
        {"We went down to the rover", false},     // recognition noise
        {"Nobody was there at all", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        show(u("We went down to the river"));
        ASSERT_EQ(assembler.lastRecognizedText(), u("We went down to the river"));
        show(u(c.next));
        EXPECT_EQ(assembler.lastRecognizedText(),
                  c.isNew ? u(c.next) : u("We went down to the river"));
        // Stopping drops what is growing or held, and the empty second lets the same first caption
        // count as new text in the next round.
        assembler.stopReading();
        readFor(QString(), 1.0);
    }
}

TEST_F(VideoSettlingTest, DisplayTimeOfACaptionEndsWhenTheNextOneIsConfirmed)
{
    const QString caption = u("We went down to the river");  // 25 characters
    const SteadyTime first = show(caption);
    readFor(caption, 2.0);
    show(u("Nobody was there at all"));
    // A single value, since the second caption is still on the screen. It is 2.6 s over 25
    // characters, 0.104 s each: 0.2 s to confirm, 2.0 s of reading and 0.4 s until the next
    // caption is confirmed.
    ASSERT_EQ(assembler.statistics().shownSecondsPerChar().size(), 1u);
    EXPECT_NEAR(assembler.statistics().shownSecondsPerChar().front(),
                secondsBetween(first, clock.now()) / 25, 1e-6);
}

TEST_F(VideoSettlingTest, CaptionsWithNothingNewProduceNothing)
{
    const char* cases[] = {"[музыка]", "(шум дождя)"};
    for (const char* caption : cases) {
        show(u(caption));
        readFor(u(caption), 3.0);
        readFor(QString(), 1.0);
        EXPECT_TRUE(sink.phrases.empty()) << caption;
    }
    // A caption that only repeats the end of the previous one adds nothing to it.
    show(u("We went down to the river"));
    show(u("down to the river"));
    readFor(u("down to the river"), 2.0);
    read(QString());
    EXPECT_EQ(sink.phraseTexts(), QStringList{u("We went down to the river")});
}

TEST_F(VideoSettlingTest, SameCaptionAfterAPauseIsNewText)
{
    const QString caption = u("We went down to the river");
    show(caption);
    readFor(caption, 2.0);
    read(QString());
    readFor(QString(), 1.0);  // more than 0.7 s without text
    show(caption);
    readFor(caption, 2.0);
    read(QString());
    EXPECT_EQ(sink.phraseTexts(), (QStringList{caption, caption}));
}

TEST_F(VideoSettlingTest, StoppedReadingDropsGrowingAndHeldText)
{
    show(u("we waited for hours"));
    show(u("and nobody came"));
    // The first caption is held because the second replaced it, and the second is still growing,
    // so stopping has both kinds of text to drop.
    ASSERT_FALSE(assembler.video().heldText().isEmpty());
    assembler.stopReading();
    EXPECT_TRUE(assembler.video().growText().isEmpty());
    EXPECT_TRUE(assembler.video().heldText().isEmpty());
    context.running = false;
    readFor(u("and nobody came"), 3.0);
    read(QString());
    EXPECT_TRUE(sink.phrases.empty());
}

}  // namespace
}  // namespace tolveramin
