/*
 * Plays recognized texts to a LineAssembler on a fake clock and checks what it hands to the
 * recording sink, the text repair and the log. A text goes in through read(), which moves the
 * clock first; a second similar read confirms the line, which is then held until it settles, and
 * the sink notes the call with its time. Time passes only when a test advances the clock, so
 * limits can be checked to fractions of a read. One assembler lives through a whole test, so
 * tables of cases clear the recorded calls and empty the zone in between, or a held line would
 * leak into the next case.
 */
#include "reader/line_assembler.h"

#include "core/diagnostics.h"
#include "core/text_similarity.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_line_assembly_context.h"
#include "fakes/fake_speaker_labels.h"
#include "fakes/fake_text_repair.h"
#include "fakes/recording_line_sink.h"
#include "reader/line_text.h"

#include <QFile>
#include <QTemporaryDir>

#include "qstring_printer.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

class LineAssemblerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        // The assembler is already built when SetUp runs, so this directory counts for paths
        // looked up from here on. It keeps the log of a test run out of the user's own data
        // directory.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
    }

    // One recognition `after` seconds after the previous one.
    void read(const QString& text, double after = 0.2)
    {
        // The clock moves before the text is handed on, so clock.now() right after read() is the
        // time of that very read. The tests rely on this when they note firstRead, confirmed or
        // lastSeen.
        clock.advance(after);
        assembler.handle(text);
    }
    void readFor(const QString& text, double seconds, double step = 0.2)
    {
        // The slack of 1e-9 absorbs rounding: ten steps of 0.1 add up to 0.9999999999999999, which
        // would otherwise give an eleventh read. A time that is no multiple of the step is rounded
        // up: 0.5 s at 0.2 s gives three reads, thus 0.6 s.
        for (double t = 0; t < seconds - 1e-9; t += step) read(text, step);
    }
    // Shows `text` (read twice to confirm it) and keeps showing it until something is voiced,
    // at most `limit` seconds. Gives the seconds from the confirming read to the voicing.
    std::optional<double> showUntilVoiced(const QString& text, double step, double limit = 10)
    {
        read(text);
        read(text);
        const SteadyTime confirmed = clock.now();
        // Counted after the confirming read, so a call made by that read itself does not end the
        // wait below; the loop looks for a later one.
        const std::size_t before = sink.spoken.size();
        for (double t = 0; t < limit && sink.spoken.size() == before; t += step) read(text, step);
        if (sink.spoken.size() == before) return std::nullopt;
        return secondsBetween(confirmed, sink.spoken.back().calledAt);
    }
    QStringList logLines() const
    {
        QFile f(Diagnostics::logPath());
        // A log that does not exist yet reads as no lines, so logHas() then answers false instead
        // of failing the test.
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    bool logHas(const QString& piece) const
    {
        for (const QString& line : logLines())
            if (line.contains(piece)) return true;
        return false;
    }

    QTemporaryDir m_data;
    FakeClock clock;
    FakeLineAssemblyContext context;
    RecordingLineSink sink{clock};
    FakeTextRepair repair;
    FakeSpeakerLabels labels;
    // Declared last because it is built from the five objects above: members are constructed in
    // order of declaration and destroyed in reverse, so the fakes outlive the assembler that was
    // given them.
    LineAssembler assembler{clock, context, sink, repair, labels};
};

TEST_F(LineAssemblerTest, ConfirmsOnTheSecondSimilarReadAndNotBelowTheSameLineRatio)
{
    struct Case {
        const char* first;
        const char* second;
        double similarity;
        bool confirmed;
    };
    // The factory line has 40 letters without blanks and marks. Six misread letters leave 34/40 =
    // 0.85, which still confirms; a seventh leaves 33/40 = 0.825, which does not. The bar
    // therefore lies between the two.
    const Case cases[] = {
        {"Ты видел, что случилось у ворот", "Ты видел, что случилось у ворот", 1.0, true},
        {"Привет, как ты", "Привет, как ты?", 1.0, true},  // punctuation is not compared
        {"Борис: Что там происходит у ворот старой фабрики?",
         "Борис: Чта там праисхадит у варот старай фабрыки?", 0.85, true},
        {"Борис: Что там происходит у ворот старой фабрики?",
         "Борис: Чта там праисхадит у варот старай фабрыкы?", 0.825, false},
        {"Да", "Да", 1.0, false},  // two characters are noise
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        // Pins the ratio first, so a change in TextSimilarity shows up here and not as a puzzling
        // change in what is confirmed.
        ASSERT_NEAR(TextSimilarity::ratio(u(c.first), u(c.second)), c.similarity, 1e-9);
        assembler.startReading();
        read(u(c.first));
        EXPECT_EQ(assembler.lastRecognizedText(), QString());
        read(u(c.second));
        // A confirmed line takes the wording of the second read, not the first: the second case
        // ends up with the question mark that the first read lacked.
        EXPECT_EQ(assembler.lastRecognizedText(), c.confirmed ? u(c.second) : QString());
        read(QString(), 2.0);  // clear the zone for the next case
        read(QString());
    }
}

// Text recognition reads a lone "I" as "|", which the repair drops: before an English word it
// is the pronoun again, also right after a speaker's name; elsewhere it is left to the repair.
TEST_F(LineAssemblerTest, ALoneBarBeforeAnEnglishWordIsThePronounI)
{
    // In the last two rows the bar stays: before a Cyrillic word it is not the pronoun, and bars
    // that touch a letter or another bar do not stand alone.
    const struct {
        const char* read;
        const char* repaired;
    } cases[] = {
        {"Tobias: | will carry it.", "Tobias: I will carry it."},
        {"Tobias:| will carry it.", "Tobias:I will carry it."},
        {"| know. And | will.", "I know. And I will."},
        {"Марго: | Пошли", "Марго: | Пошли"},
        {"a|b and ||", "a|b and ||"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        repair.fixes.clear();
        // One read is enough here, because the text already goes to the repair before the line is
        // confirmed.
        read(u(c.read));
        ASSERT_FALSE(repair.fixes.empty());
        EXPECT_EQ(repair.fixes.back().text, u(c.repaired));
        read(QString(), 2.0);
        read(QString());
    }
}

TEST_F(LineAssemblerTest, HeldLineIsVoicedWhenItSettles)
{
    struct Case {
        const char* line;
        bool zoneEmpties;   // the zone goes empty right after confirmation
        double after;       // seconds without growth, or of empty zone
    };
    // A line that ends in a sentence mark needs less quiet than one that may still grow: 0.3 s
    // against 1.0 s while shown, 0.25 s against 0.6 s once the zone is empty.
    const Case cases[] = {
        {"Нам нужно уходить отсюда", false, 1.0},
        {"Нам нужно уходить отсюда.", false, 0.3},
        {"Нам нужно уходить отсюда", true, 0.6},
        {"Нам нужно уходить отсюда?", true, 0.25},
    };
    // Reads 50 ms apart bound the measured wait tightly: the call has to come later than the quiet
    // time but no later than one step after it.
    constexpr double kStep = 0.05;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        sink.spoken.clear();
        read(u(c.line));
        const SteadyTime firstRead = clock.now();
        read(u(c.line));
        const SteadyTime confirmed = clock.now();
        // A line that stays as it is settles when its quiet time has passed, and a read then voices it.
        ASSERT_TRUE(assembler.settlesAt());
        EXPECT_GT(secondsBetween(confirmed, *assembler.settlesAt()), c.after);
        // The zone still shows the line at this point, so settlesAt() cannot know that it will go
        // empty. Hence the upper bound for those cases is the 1.0 s of a shown line, not their
        // shorter time.
        EXPECT_LT(secondsBetween(confirmed, *assembler.settlesAt()), (c.zoneEmpties ? 1.0 : c.after) + 0.01);
        const QString shown = c.zoneEmpties ? QString() : u(c.line);
        std::optional<SteadyTime> firstEmpty;
        // At most 200 reads of 0.05 s, thus 10 s, so a line that is not voiced fails the size
        // check below instead of looping forever.
        for (int i = 0; i < 200 && sink.spoken.empty(); ++i) {
            read(shown, kStep);
            if (c.zoneEmpties && !firstEmpty) firstEmpty = clock.now();
        }
        ASSERT_EQ(sink.spoken.size(), 1u);
        // For a zone that empties, the wait counts from the first empty read; for a line that
        // stays, from the read that confirmed it.
        const double waited =
            secondsBetween(firstEmpty.value_or(confirmed), sink.spoken[0].calledAt);
        EXPECT_GT(waited, c.after);
        EXPECT_LE(waited, c.after + kStep + 1e-6);
        EXPECT_EQ(sink.spoken[0].line, u(c.line));
        // shownAt is the time of the first read, not of the confirming one, since the line was on
        // screen from then on.
        EXPECT_EQ(sink.spoken[0].shownAt, firstRead);
        EXPECT_FALSE(sink.spoken[0].stacked);
        // Once the line is voiced nothing is held, so there is no settle time left to wait for.
        EXPECT_FALSE(assembler.settlesAt());
        read(QString(), 2.0);
        read(QString());
    }
}

// A still zone is read at its own pace; the read handed on at the settle time voices the line
// then, not at the next read.
TEST_F(LineAssemblerTest, AReadAtTheSettleTimeVoicesTheHeldLine)
{
    const QString line = u("Марго: Сверни направо.");
    read(line);
    read(line);
    const std::optional<SteadyTime> settles = assembler.settlesAt();
    ASSERT_TRUE(settles);
    // Lands 2 ms before the settle time, where a read must not voice the line yet; the further 2
    // ms below reach it. An assembler that rounded the time to its usual read step would fail one
    // of the two checks.
    clock.advance(secondsBetween(clock.now(), *settles) - 0.002);
    assembler.handle(line);
    EXPECT_TRUE(sink.spoken.empty());
    clock.advance(0.002);
    assembler.handle(line);
    ASSERT_EQ(sink.spoken.size(), 1u);
    EXPECT_EQ(sink.spoken[0].line, line);
}

TEST_F(LineAssemblerTest, GrowingLineIsVoicedSevenSecondsAfterItsFirstRead)
{
    // A slow typewriter: one more letter every 0.1 s, read every 0.2 s, for 9 s.
    QString full;
    while (full.size() < 120) full += QStringLiteral("и снова мы идём вперёд ");
    // Read i shows 20 + 2i characters, two more than the one before, so the line has no quiet
    // time. The last one shows 110 of at least 120, so the text does not stop growing within the 9
    // s. It holds no sentence mark either, which leaves the time limit as the reason for voicing
    // it.
    for (int i = 1; i <= 45 && sink.spoken.empty(); ++i) read(full.left(20 + 2 * i));
    ASSERT_FALSE(sink.spoken.empty());
    const double held = secondsBetween(sink.spoken[0].shownAt, sink.spoken[0].calledAt);
    EXPECT_GT(held, 7.0);
    // The limit of 7 s is noticed by the first read after it, which is up to 0.2 s late.
    EXPECT_LE(held, 7.2 + 1e-6);
}

// After a head has been voiced ahead, the sink gets the whole line again from its start, not just
// the rest, which is why the expected lists repeat the first sentence.
TEST_F(LineAssemblerTest, CompleteSentencesOfATypedOutLineAreVoicedAhead)
{
    struct Case {
        std::vector<const char*> reads;  // each shown twice, then left to settle
        std::vector<const char*> voiced;
    };
    // Several rows sit right at a limit. "Мы должны уйти отсюда сейчас." has 29 characters and
    // waits; with a comma it has 30 and goes ahead. After the 36-character head, " Да!" leaves 4
    // characters and the line is voiced again, while " Да" leaves 3 and it is not.
    const Case cases[] = {
        // 36 characters of first sentence: voiced as soon as text follows it, then whole.
        {{"Нам нужно уходить отсюда немедленно.",
          "Нам нужно уходить отсюда немедленно. Они уже близко, я слышу шаги"},
         {"Нам нужно уходить отсюда немедленно.",
          "Нам нужно уходить отсюда немедленно. Они уже близко, я слышу шаги"}},
        // A first sentence under 30 characters is not voiced ahead.
        {{"Мы должны уходить. Они уже близко, я слышу шаги"},
         {"Мы должны уходить. Они уже близко, я слышу шаги"}},
        {{"Мы должны уйти отсюда сейчас. Они"}, {"Мы должны уйти отсюда сейчас. Они"}},
        {{"Мы должны уйти отсюда, сейчас. Они"},
         {"Мы должны уйти отсюда, сейчас.", "Мы должны уйти отсюда, сейчас. Они"}},
        // A second head must be at least 25 characters longer than the first: 24 are not.
        {{"Нам нужно уходить отсюда немедленно. Они",
          "Нам нужно уходить отсюда немедленно. Они уже подошли близко. Я слышу шаги"},
         {"Нам нужно уходить отсюда немедленно.",
          "Нам нужно уходить отсюда немедленно. Они уже подошли близко. Я слышу шаги"}},
        {{"Нам нужно уходить отсюда немедленно. Они",
          "Нам нужно уходить отсюда немедленно. Они уже подошли поближе. Я слышу шаги"},
         {"Нам нужно уходить отсюда немедленно.",
          "Нам нужно уходить отсюда немедленно. Они уже подошли поближе.",
          "Нам нужно уходить отсюда немедленно. Они уже подошли поближе. Я слышу шаги"}},
        // Voiced ahead all but 3 characters: the settled line is not voiced again.
        {{"Нам нужно уходить отсюда немедленно. Да!"},
         {"Нам нужно уходить отсюда немедленно.", "Нам нужно уходить отсюда немедленно. Да!"}},
        {{"Нам нужно уходить отсюда немедленно. Да"},
         {"Нам нужно уходить отсюда немедленно."}},
        // Stacked subtitles wait until they settle.
        {{"Анна: Нам нужно уходить отсюда немедленно. Борис: Иду"},
         {"Анна: Нам нужно уходить отсюда немедленно.", "Борис: Иду"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reads.back());
        sink.spoken.clear();
        for (const char* r : c.reads) {
            read(u(r));
            read(u(r));
        }
        // Longer than the 1.0 s of quiet a line without a sentence mark needs, so whatever is
        // still held gets voiced before the lists are compared.
        readFor(u(c.reads.back()), 1.4);
        QStringList expected;
        for (const char* v : c.voiced) expected << u(v);
        EXPECT_EQ(sink.spokenLines(), expected);
        read(QString(), 2.0);
        read(QString());
    }
}

TEST_F(LineAssemblerTest, StackedSpeakersGiveOneCallEachInOrder)
{
    const QString stack = u("Анна: Стой! Борис: Что там происходит у ворот старой фабрики?");
    showUntilVoiced(stack, 0.2);
    ASSERT_EQ(sink.spoken.size(), 2u);
    EXPECT_EQ(sink.spoken[0].line, u("Анна: Стой!"));
    // The first call is marked as stacked, the last is not. Both carry the same shownAt, as the
    // two subtitles appeared together.
    EXPECT_TRUE(sink.spoken[0].stacked);
    EXPECT_EQ(sink.spoken[1].line, u("Борис: Что там происходит у ворот старой фабрики?"));
    EXPECT_FALSE(sink.spoken[1].stacked);
    EXPECT_EQ(sink.spoken[0].shownAt, sink.spoken[1].shownAt);
    // Each deadline follows from its own line's length: 11 characters get the 1.6 s floor,
    // 49 get 49 × 0.072 s.
    EXPECT_NEAR(secondsBetween(sink.spoken[0].calledAt, sink.spoken[0].deadline), 2.1, 1e-6);
    EXPECT_NEAR(secondsBetween(sink.spoken[1].calledAt, sink.spoken[1].deadline),
                49 * 0.072 + 0.5, 1e-6);
    // The stack is shown once as a whole, though it is voiced in two calls.
    EXPECT_EQ(sink.shown, QStringList{stack});
    EXPECT_TRUE(logHas(QStringLiteral("stacked subtitles: 2 lines")));
}

TEST_F(LineAssemblerTest, FortyCharacterLineGetsItsDeadline)
{
    const QString line = u("Мы должны найти его раньше, чем стемнеет");
    // The deadline below depends on this count: 40 × 0.072 = 2.88 s lies above the 1.6 s floor, so
    // the length decides, not the floor.
    ASSERT_EQ(LineText::length(line), 40);
    showUntilVoiced(line, 0.2);
    ASSERT_EQ(sink.spoken.size(), 1u);
    // No display samples yet: max(40 × 0.072, 1.6) + 0.5 from the moment it is handed on.
    EXPECT_NEAR(secondsBetween(sink.spoken[0].calledAt, sink.spoken[0].deadline), 3.38, 1e-6);
}

TEST_F(LineAssemblerTest, EmptyZoneForMoreThanSevenTenthsMakesTheSameLineNewAgain)
{
    const std::pair<double, int> cases[] = {{0.5, 1}, {0.6, 1}, {0.8, 2}, {1.5, 2}};
    const QString line = u("Ты видел, что случилось у ворот?");
    for (const auto& [gap, calls] : cases) {
        SCOPED_TRACE(gap);
        sink.spoken.clear();
        // The 2 s of empty zone that close a case are long enough to make the assembler forget the
        // line as well, so the counter starts afresh here.
        sink.forgotten = 0;
        showUntilVoiced(line, 0.1);
        // Keeps the line up for a while after it was voiced, so the gap below falls on a line that
        // is already done and not on one still held.
        readFor(line, 0.5);
        readFor(QString(), gap, 0.1);
        // These reads come 0.2 s apart, so the line is seen again the gap plus 0.2 s after its
        // last sight: 0.8 s for a gap of 0.6, which still counts as the same line, and 1.0 s for a
        // gap of 0.8, which does not.
        readFor(line, 1.5);
        EXPECT_EQ(int(sink.spoken.size()), calls);
        EXPECT_EQ(sink.forgotten > 0, calls == 2);
        readFor(QString(), 2.0);
    }
}

TEST_F(LineAssemblerTest, TypewriterLineIsVoicedOnceWhole)
{
    // One more letter every 50 ms, read at several recognition paces.
    const QString full = u("Мы должны уйти отсюда, пока они не вернулись обратно.");
    for (const double pace : {0.05, 0.2, 0.35}) {
        SCOPED_TRACE(pace);
        sink.spoken.clear();
        double shownFor = 0;
        // The letters shown follow from the time passed, not from the number of reads: at a pace
        // of 0.2 s a read adds about four letters, at 0.35 s about seven.
        for (int typed = 0; typed < full.size(); typed = int(shownFor / 0.05)) {
            read(full.left(typed + 1), pace);
            shownFor += pace;
        }
        readFor(full, 2.0, pace);
        readFor(QString(), 1.0, pace);
        EXPECT_EQ(sink.spokenLines(), QStringList{full});
    }
}

TEST_F(LineAssemblerTest, OneFrameFlickerIsNotVoicedTwice)
{
    const QString line = u("Ты видел, что случилось у ворот старой фабрики");
    struct Case {
        const char* frame;
        double at;  // seconds after the line first appears
    };
    // The line has no sentence mark and is confirmed 0.2 s after it appears, so it settles a
    // little after 1.2 s. A frame at 0.6 s therefore hits it while held, one at 1.8 s after it was
    // voiced.
    const Case cases[] = {
        {"", 0.6},                 // a blank frame while the line is held
        {"", 1.8},                 // and after it was voiced
        {"Ьы :; тт", 0.6},         // a misread frame
        {"Ьы :; тт", 1.8},
        {"Ты видел, что", 0.6},    // half the line covered
        {"Ты видел, что", 1.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.frame) + " at " + std::to_string(c.at));
        sink.spoken.clear();
        double t = 0;
        for (; t < c.at - 1e-9; t += 0.2) read(line);
        read(u(c.frame));
        // The first step accounts for the bad frame just read, so the line is back 0.2 s after it
        // and stays until about 4 s.
        for (t += 0.2; t < 4.0; t += 0.2) read(line);
        readFor(QString(), 1.0);
        EXPECT_EQ(sink.spokenLines(), QStringList{line});
    }
}

TEST_F(LineAssemblerTest, EmptyZoneOfAnEarlierLineDoesNotCutTheNextOne)
{
    // The zone went empty under the first line, which was voiced for it; the next line,
    // still typing, then missed one frame. That frame alone must not voice it half-typed.
    const QString first = u("Где ты был всё это время");
    const QString next = u("Я искал тебя по всему городу, пока не стемнело.");
    read(first);
    read(first);
    readFor(QString(), 1.0);
    ASSERT_EQ(sink.spokenLines(), QStringList{first});
    read(next.left(30));
    read(next.left(30));
    // This read comes 1.4 s after the first empty one under the earlier line. Were the empty time
    // still counted from there, it would exceed the 0.6 s for an unfinished line and voice the 30
    // characters seen so far.
    read(QString());
    read(next.left(40));
    read(next.left(40));
    readFor(next, 1.0);
    EXPECT_EQ(sink.spokenLines(), (QStringList{first, next}));
}

TEST_F(LineAssemblerTest, SpeakerPrefixesAreRepairedFromKnownSpeakers)
{
    struct Case {
        const char* read;
        const char* voiced;
    };
    // Names learned in one row stay known in the next, as reading is not restarted in between.
    // "лекс" with four letters is still completed to the known name; "екс" with three is left
    // alone.
    const Case cases[] = {
        {"Алекс. Пойдём отсюда быстрее", "Алекс: Пойдём отсюда быстрее"},  // colon misread
        {"алекс; Пойдём отсюда быстрее", "Алекс: Пойдём отсюда быстрее"},
        {"лекс: Пойдём отсюда быстрее", "Алекс: Пойдём отсюда быстрее"},   // head lost
        {"ЛЕКС: Пойдём отсюда быстрее", "Алекс: Пойдём отсюда быстрее"},
        {"— Алекс: Пойдём отсюда быстрее", "Алекс: Пойдём отсюда быстрее"},
        {"• Марта: Пойдём отсюда быстрее", "Марта: Пойдём отсюда быстрее"},
        {"екс: Пойдём отсюда быстрее", "екс: Пойдём отсюда быстрее"},     // 3 letters: too short
        {"Рад. Пойдём отсюда быстрее", "Рад. Пойдём отсюда быстрее"},     // not a known name
        // A label found inside the line is not cut from the line's start.
        {"Тогда он сказал Лекс: пойдём", "Тогда он сказал Лекс: пойдём"},
    };
    // Teaches the assembler the name that the rows below are repaired from: a speaker becomes
    // known once a line of theirs is voiced.
    showUntilVoiced(u("Алекс: Привет, рад тебя видеть."), 0.2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        readFor(QString(), 1.0);
        sink.spoken.clear();
        showUntilVoiced(u(c.read), 0.2);
        EXPECT_EQ(sink.spokenLines(), QStringList{u(c.voiced)});
    }
    EXPECT_TRUE(assembler.knownSpeakers().count(u("Алекс")));
    EXPECT_TRUE(assembler.knownSpeakers().count(u("Марта")));
    EXPECT_FALSE(assembler.knownSpeakers().count(u("Екс")));
}

TEST_F(LineAssemblerTest, KnownSpeakersTakeNamesOfThreeToThirtyCharacters)
{
    showUntilVoiced(u("Ян: Привет, рад тебя видеть."), 0.2);
    readFor(QString(), 1.0);
    showUntilVoiced(u("Лев: Привет, рад тебя видеть."), 0.2);
    // "Ян" has two letters and is not kept, although its line was shown just like the other; "Лев"
    // with three is the shortest name that is.
    EXPECT_EQ(assembler.knownSpeakers(), (std::set<QString>{u("Лев")}));
    // Starting to read anew forgets the speakers, so names from an earlier session do not repair
    // the lines of the next.
    assembler.startReading();
    EXPECT_TRUE(assembler.knownSpeakers().empty());
}

TEST_F(LineAssemblerTest, UnvoicedLinesAreDroppedWithTheRightLog)
{
    struct Case {
        const char* line;
        bool namedOnly;
        bool voiced;
        bool logged;  // "skip interface text"
    };
    // The last row has no speaker while only named lines are wanted, yet it is logged as interface
    // text; the third from the end of the unlogged rows shows that a missing speaker alone leaves
    // no log line.
    const Case cases[] = {
        {"Нам нужно уходить", false, true, false},
        {"Нам нужно уходить", true, false, false},   // no speaker: dropped, no log line
        {"Анна: Нам нужно уходить", true, true, false},
        {"НАЖМИТЕ ЛЮБУЮ КЛАВИШУ", false, false, true},
        {"Загрузка...", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // logHas() searches the whole file, so an entry left by an earlier case would count for
        // this one.
        QFile::remove(Diagnostics::logPath());
        sink.spoken.clear();
        sink.shown.clear();
        context.onlyNamed = c.namedOnly;
        // Two seconds are enough for a line to settle, and dropped lines run through the full
        // limit, so the default of 10 s would just add reads.
        showUntilVoiced(u(c.line), 0.2, 2.0);
        EXPECT_EQ(sink.spoken.size(), c.voiced ? 1u : 0u);
        EXPECT_EQ(sink.shown.size(), c.voiced ? 1u : 0u);
        EXPECT_EQ(logHas(QStringLiteral("skip interface text: ")), c.logged);
        readFor(QString(), 1.0);
    }
}

TEST_F(LineAssemblerTest, RecognitionRepairAppliesToGameTextAndRussianVideoText)
{
    struct Case {
        bool video;
        const char* source;
        DubLanguage dub;
        const char* subtitles;
        bool repaired;
        bool ukrainian;
    };
    // Game text is repaired whatever the languages here; video text needs "ru" as its source. The
    // Ukrainian flag is set in the repaired rows where the dub is Ukrainian and the subtitles are
    // not set to "ru".
    const Case cases[] = {
        {false, "auto", DubLanguage::Russian, "ru", true, false},
        {false, "auto", DubLanguage::Ukrainian, "en", true, true},
        {false, "auto", DubLanguage::Ukrainian, "ru", true, false},
        {true, "auto", DubLanguage::Ukrainian, "en", false, false},
        {true, "en", DubLanguage::Russian, "en", false, false},
        {true, "ru", DubLanguage::Ukrainian, "auto", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.video ? "video " : "game ") + c.source + " " + c.subtitles);
        context.video = c.video;
        context.source = u(c.source);
        context.language = c.dub;
        context.subtitles = u(c.subtitles);
        repair.fixes.clear();
        read(u("Стой , кто идёт ?"));
        read(u("Стой , кто идёт ?"));
        // Two reads give two repairs: the text is repaired as it comes in, so the similarity check
        // and the confirmed line work with repaired text.
        EXPECT_EQ(repair.fixes.size(), c.repaired ? 2u : 0u);
        if (c.repaired) {
            EXPECT_EQ(repair.fixes.back().ukrainian, c.ukrainian);
        }
        EXPECT_EQ(assembler.lastRecognizedText(),
                  c.repaired ? u("Стой, кто идёт?") : u("Стой , кто идёт ?"));
        // Drops the line still held, so it is not voiced while the next case runs under other
        // settings.
        assembler.stopReading();
        readFor(QString(), 1.0);
    }
}

TEST_F(LineAssemblerTest, FinishedEnglishLinesAreTranslatedAhead)
{
    struct Case {
        const char* subtitles;
        bool video;
        const char* line;
        const char* prefetched;  // none: nothing asked
    };
    // The speaker's name is cut off before the translation is asked for: "Alex: We have to go
    // now." asks for "We have to go now."
    const Case cases[] = {
        {"en", false, "Alex: We have to go now.", "We have to go now."},
        {"auto", false, "We have to go now!", "We have to go now!"},
        {"ru", false, "We have to go now.", nullptr},    // English is not expected
        {"en", true, "We have to go now.", nullptr},     // video mode
        {"en", false, "We have to go now", nullptr},     // no sentence end yet
        {"en", false, "Нам нужно уходить.", nullptr},    // not English
    };
    context.characters = {u("Лара")};
    context.language = DubLanguage::Spanish;
    showUntilVoiced(u("Alex: Hello."), 0.2);  // a speaker becomes known when voiced
    readFor(QString(), 1.0);
    // The names to keep untranslated join the characters given by the context with the speakers
    // heard so far.
    const QSet<QString> names{u("Лара"), u("Alex")};
    EXPECT_EQ(assembler.heroNames(), names);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        context.subtitles = u(c.subtitles);
        context.video = c.video;
        repair.prefetches.clear();
        read(u(c.line));
        read(u(c.line));
        if (!c.prefetched) {
            EXPECT_TRUE(repair.prefetches.empty());
        } else {
            // One request, though the line was read twice.
            ASSERT_EQ(repair.prefetches.size(), 1u);
            EXPECT_EQ(repair.prefetches[0].line, u(c.prefetched));
            EXPECT_EQ(repair.prefetches[0].language, DubLanguage::Spanish);
            EXPECT_EQ(repair.prefetches[0].keepNames, names);
        }
        // Unlike startReading(), this keeps the known speakers: the second row still expects
        // "Alex" among the names.
        assembler.stopReading();
        readFor(QString(), 1.0);
    }
}

TEST_F(LineAssemblerTest, DisplayTimeIsMeasuredFromFirstReadToTheEmptyZone)
{
    context.audioDetection = true;
    context.heard = {0.5, false};
    const QString line = u("Ты видел, что случилось у ворот?");  // 32 characters
    read(line);
    const SteadyTime firstRead = clock.now();
    read(line);
    // Thirteen reads bring the last sight to 2.8 s after the first. With the 0.3 s added below the
    // line counts as shown for 3.1 s, thus 3.1 / 32 ≈ 0.097 s a character.
    readFor(line, 2.6);
    const SteadyTime lastSeen = clock.now();
    readFor(QString(), 0.4, 0.1);
    ASSERT_EQ(sink.spoken.size(), 1u);
    // Shown until the last read plus the 0.3 s in which the empty zone went unnoticed.
    const double shown = secondsBetween(firstRead, lastSeen) + 0.3;
    ASSERT_EQ(assembler.statistics().shownSecondsPerChar().size(), 1u);
    EXPECT_NEAR(assembler.statistics().shownSecondsPerChar().front(), shown / 32, 1e-6);
    ASSERT_EQ(assembler.statistics().originalSecondsPerChar().size(), 1u);
    // The context reports a share of 0.5, so the original voice is taken to have spoken for half
    // of the display time.
    EXPECT_NEAR(assembler.statistics().originalSecondsPerChar().front(), shown * 0.5 / 32, 1e-6);
    ASSERT_EQ(context.shareAsked.size(), 1u);
    // The share is asked for from the first read on, the same start as the display time.
    EXPECT_EQ(context.shareAsked[0].first, firstRead);
}

TEST_F(LineAssemblerTest, NothingIsVoicedOnceReadingStops)
{
    const QString line = u("Нам нужно уходить отсюда");
    read(line);
    read(line);
    // Makes sure that a line really is held, or the silence checked below would prove nothing.
    ASSERT_EQ(assembler.gameHoldText(), line);
    assembler.stopReading();
    context.running = false;
    readFor(line, 2.0);
    readFor(QString(), 1.0);
    EXPECT_TRUE(sink.spoken.empty());

    // Stopped with a line held, reading off: the hold is dropped when it settles.
    context.running = true;
    read(u("Где ты был всё это время"));
    read(u("Где ты был всё это время"));
    context.running = false;
    readFor(QString(), 1.0);
    EXPECT_TRUE(sink.spoken.empty());
}

TEST_F(LineAssemblerTest, SameTypingLineNeedsTheSameSpeakerAndTheSameHead)
{
    struct Case {
        const char* newer;
        const char* older;
        bool same;
    };
    // The order of the arguments matters: a newer text may grow beyond the older one, as in the
    // first row, but one cut back to "Мы идём" is no longer the same line. Three letters are too
    // few even when both texts are equal.
    const Case cases[] = {
        {"Анна: Мы идём домой сейчас", "Анна: Мы идём домой", true},
        {"Анна: Мы идём домой, Борис", "Анна: Мы идём дамой сйчас", true},  // end retyped
        {"Анна: Мы идём", "Анна: Мы идём домой", false},     // 6 letters fewer
        {"Борис: Мы идём домой сейчас", "Анна: Мы идём домой", false},
        {"Мы идём домой сейчас", "Мы идём домой", false},    // no speaker
        {"Анна: Где ты был вчера", "Анна: Мы идём домой", false},
        {"Анна: Иди", "Анна: Иди", false},                   // 3 letters: too short to tell
    };
    for (const Case& c : cases)
        EXPECT_EQ(assembler.sameTypingLine(u(c.newer), u(c.older)), c.same) << c.newer;
}

TEST_F(LineAssemblerTest, EnglishIsExpectedOnlyInGameModeWithEnglishOrAutomaticSubtitles)
{
    const std::tuple<bool, const char*, bool> cases[] = {
        {false, "en", true}, {false, "auto", true}, {false, "ru", false},
        {false, "uk", false}, {true, "en", false},
    };
    for (const auto& [video, subtitles, allowed] : cases) {
        // The settings change between calls without a restart of reading, so the answer has to
        // come from the context as it is at the time of the call.
        context.video = video;
        context.subtitles = u(subtitles);
        EXPECT_EQ(assembler.englishAllowed(), allowed) << subtitles << " video=" << video;
    }
}

}  // namespace
}  // namespace tolveramin
