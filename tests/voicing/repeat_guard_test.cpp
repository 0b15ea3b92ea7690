// Repeat suppression and grown lines: each case is a script of lines read at given times, with
// what is spoken of each and the log line it leaves.
#include "voicing/repeat_guard.h"

#include "fakes/fake_clock.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tolveramin {
namespace {

// The cases below fill this positionally, so the field order is part of every script: inserting or
// swapping a field changes their meaning, and the compiler may still accept it. A field left out
// at the end takes its default, which is why a dropped line can stop after its spoken text and
// then expects silence in the log.
struct Step {
    double after;             // seconds since the previous step
    const char* text;
    bool stacked = false;
    bool zoneEmptied = false; // the zone was empty for a while before this line
    const char* spoken = nullptr;  // null: dropped
    const char* log = nullptr;     // null: no log line
};

struct Script {
    // Becomes the suffix of the generated test name, so it must be unique within the suite and
    // hold just ASCII letters, digits and underscores, as GoogleTest requires.
    const char* name;
    std::vector<Step> steps;
};

const char* const kLong = "Нам нужно уходить отсюда";  // 24 characters
// Read between two readings of the same line. Without it the second reading would equal the last
// spoken line and be dropped silently, before the repeat rules that the case is after.
const char* const kOther = "Где ты был всё это время";

class RepeatGuardScript : public ::testing::TestWithParam<Script> {};

// One guard and one clock serve the whole script, so each step is judged against what the steps
// before it left behind. In the 20 s and 26 s case the long line is read at 0, 20 and 26 s. The
// skip at 20 s does not renew the entry, otherwise the reading at 26 s would be a repeat of one
// just 6 s old.
TEST_P(RepeatGuardScript, SpeaksAndLogsAsScripted)
{
    FakeClock clock;
    QStringList log;
    RepeatGuard guard(clock, [&](const QString& line) { log << line; });
    int n = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(testing::Message() << "step " << ++n << ": " << step.text);
        clock.advance(step.after);
        // Must come after the clock moves and before admit. It removes just the silent last-line
        // drop; the remembered lines stay, so the same text 5 s later is still skipped, now with a
        // log line.
        if (step.zoneEmptied) guard.forgetLastSpoken();
        // Cleared before each admit, so the comparison below covers this step alone and a leftover
        // line from an earlier step cannot satisfy it.
        log.clear();
        const std::optional<QString> spoken = guard.admit(QString::fromUtf8(step.text), step.stacked);
        if (step.spoken) {
            // An assertion that ends the test, since the next line dereferences the optional.
            ASSERT_TRUE(spoken.has_value());
            EXPECT_EQ(*spoken, QString::fromUtf8(step.spoken));
        } else {
            // The streamed part is evaluated on failure alone, when the optional does hold a
            // value, so the dereference is valid there.
            EXPECT_FALSE(spoken.has_value()) << spoken->toStdString();
        }
        // Compares the whole list: exactly one line with exactly this text, so an extra log line
        // fails too.
        if (step.log) EXPECT_EQ(log, QStringList{QString::fromUtf8(step.log)});
        else EXPECT_TRUE(log.isEmpty()) << log.join(" | ").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatGuardScript,
    ::testing::Values(
        Script{"LastLineDroppedSilentlyHoweverLate",
               {{0, kLong, false, false, kLong}, {60, kLong, false, false, nullptr}}},
        Script{"AfterAnEmptyZoneTheRepeatRulesDecide",
               {{0, kLong, false, false, kLong},
                {5, kLong, false, true, nullptr, "skip repeat: Нам нужно уходить отсюда"}}},
        Script{"LongLineAgainAfter20sIsARepeatAfter26sItIsNew",
               {{0, kLong, false, false, kLong},
                {1, kOther, false, false, kOther},
                {19, kLong, false, false, nullptr, "skip repeat: Нам нужно уходить отсюда"},
                {0, kOther, false, false, nullptr},
                {6, kLong, false, false, kLong}}},
        Script{"ShortLineAgainAfter5sIsSpoken",
               {{0, "Да.", false, false, "Да."}, {1, kOther, false, false, kOther}, {4, "Да.", false, false, "Да."}}},
        Script{"ShortLineAgainAfter3sIsARepeat",
               {{0, "Да.", false, false, "Да."},
                {1, kOther, false, false, kOther},
                {2, "Да.", false, false, nullptr, "skip repeat: Да."}}},
        Script{"ShortStackedLineAgainIsARepeat",
               {{0, "Да.", false, false, "Да."},
                {1, kOther, false, false, kOther},
                {5, "Да.", true, false, nullptr, "skip repeat: Да."}}},
        Script{"GrownLineSpeaksOnlyItsNewPart",
               {{0, "Стой", false, false, "Стой"},
                {2, "Стой, кто идёт?", false, false, "кто идёт?", "speak only the new part: кто идёт?"}}},
        // Spoken only once: re-reading the grown line must not speak its new part again.
        Script{"GrownLineReadAgainIsARepeat",
               {{0, "Стой", false, false, "Стой"},
                {2, "Стой, кто идёт?", false, false, "кто идёт?", "speak only the new part: кто идёт?"},
                {1, "Стой, кто идёт?", false, false, nullptr, "skip repeat: Стой, кто идёт?"}}},
        // A long line grown by a short tail is close to its start as a whole: still a growth.
        Script{"LongLineGrownByAShortTailSpeaksTheTail",
               {{0, "Я знаю, где он прячется, но не скажу", false, false, "Я знаю, где он прячется, но не скажу"},
                {2, "Я знаю, где он прячется, но не скажу тебе.", false, false, "тебе.", "speak only the new part: тебе."},
                {1, "Я знаю, где он прячется, но не скажу тебе.", false, false, nullptr,
                 "skip repeat: Я знаю, где он прячется, но не скажу теб"}}},
        Script{"GrownLineLaterThan10sIsSpokenWhole",
               {{0, "Стой", false, false, "Стой"}, {10, "Стой, кто идёт?", false, false, "Стой, кто идёт?"}}},
        Script{"GrownByPunctuationOnlyIsDroppedSilently",
               {{0, "Стой", false, false, "Стой"}, {1, "Стой . . . !", false, false, nullptr}}},
        Script{"ShorterRereadIsAPartialRepeat",
               {{0, "Стой, кто идёт?", false, false, "Стой, кто идёт?"},
                {1, "Стой, кто", false, false, nullptr, "skip partial repeat: Стой, кто"}}},
        Script{"LogQuotesAtMost40Characters",
               {{0, "Этот очень длинный ответ стражника никто не дослушал до конца", false, false,
                 "Этот очень длинный ответ стражника никто не дослушал до конца"},
                {5, "Этот очень длинный ответ стражника никто не дослушал до конца", false, true, nullptr,
                 "skip repeat: Этот очень длинный ответ стражника никто"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RepeatGuard, GrownLineRecordsTheWholeTextAndTheNewPart)
{
    FakeClock clock;
    RepeatGuard guard(clock, [](const QString&) {});
    ASSERT_TRUE(guard.admit(QStringLiteral("Стой"), false));
    clock.advance(2);
    ASSERT_TRUE(guard.admit(QStringLiteral("Стой, кто идёт?"), false));
    QStringList texts;
    for (const auto& entry : guard.recentLines()) texts << entry.text;
    // Growth leaves two entries, first the whole text and then the part that was spoken. The whole
    // text is what makes a second reading of the grown line a repeat.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Стой"), QStringLiteral("Стой, кто идёт?"), QStringLiteral("кто идёт?")}));
    EXPECT_EQ(guard.lastSpokenText(), QStringLiteral("кто идёт?"));

    // Entries leave after 25 s, at the next line.
    clock.advance(26);
    // The clock is now at 28 s: the first entry is 28 s old and the two from the growth are 26 s
    // old, so all three are past the limit and the new line is left alone.
    ASSERT_TRUE(guard.admit(QStringLiteral("Новая строка"), false));
    ASSERT_EQ(guard.recentLines().size(), 1);
}

}  // namespace
}  // namespace tolveramin
