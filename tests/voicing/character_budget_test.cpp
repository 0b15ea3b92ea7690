// The character budget of a long Russian line: the rule on its inputs, and the inputs as the
// hub, the settings and the speaking engine give them.
#include "voicing/character_budget.h"

#include "voicing_fixture.h"

#include <cmath>
#include <limits>

namespace tolveramin {
namespace {

using Inputs = CharacterBudget::Inputs;

struct BudgetCase {
    const char* name;
    Inputs inputs;
    std::optional<int> expected;
};

class CharacterBudgetRule : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(CharacterBudgetRule, Gives)
{
    EXPECT_EQ(CharacterBudget::budget(GetParam().inputs), GetParam().expected);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A line of 100 characters; (phrase + 0.8 − elapsed − backlog) × rate × factor characters fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, CharacterBudgetRule,
    ::testing::Values(BudgetCase{"NinetyFitNoBudget", {100, 8.25, 0, 0, 10, 0}, std::nullopt},
                      BudgetCase{"EightyNineFit", {100, 8.15, 0, 0, 10, 0}, 89},
                      BudgetCase{"SeventyFit", {100, 6.25, 0, 0, 10, 0}, 70},
                      BudgetCase{"FewerThanSixtyGivesSixty", {100, 2, 0, 0, 10, 0}, 60},
                      BudgetCase{"ElapsedAndBacklogCount", {100, 9.25, 1, 1, 10, 0}, 80},
                      BudgetCase{"SpeedUpTriplesAtMost", {100, 2.15, 0, 0, 10, 5}, 88},
                      BudgetCase{"SpeedUpHalfDoubles", {100, 2.725, 0, 0, 10, 0.5}, 70},
                      BudgetCase{"NoRateGivesSixty", {100, 8, 0, 0, 0, 0}, 60},
                      BudgetCase{"NaNRateGivesNone", {100, 8, 0, 0, kNaN, 0}, std::nullopt},
                      BudgetCase{"InfiniteRateGivesNone", {100, 8, 0, 0, kInf, 0}, std::nullopt},
                      BudgetCase{"NaNPhraseGivesNone", {100, kNaN, 0, 0, 10, 0}, std::nullopt},
                      BudgetCase{"InfiniteBacklogGivesNone", {100, 8, 0, kInf, 10, 0}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CharacterBudgetPhrase, MeasuredSecondsPerCharacterWinFromThreeValues)
{
    // Fewer than 3 values: the show time less its 0.5 s margin.
    EXPECT_DOUBLE_EQ(CharacterBudget::phraseSeconds(100, {0.05, 0.05}, 7.7), 7.2);
    // The value at index count / 2 of the sorted values.
    EXPECT_DOUBLE_EQ(CharacterBudget::phraseSeconds(100, {0.09, 0.05, 0.07, 0.06}, 7.7), 7.0);
}

class CharacterBudgetTest : public test::VoicingFixture {};

TEST_F(CharacterBudgetTest, ReadsTheSettingsTheHubAndTheEngine)
{
    CharacterBudget budget(wire());
    const QString line(100, QChar(u'а'));
    m_settings->setDubFit(false);
    EXPECT_EQ(budget.fitBudget(line, std::nullopt), std::nullopt);

    m_settings->setDubFit(true);
    m_settings->setSpeedUp(0);
    m_hub.originalPerChar = {0.0725, 0.0725, 0.0725};  // the game speaks 100 characters in 7.25 s
    m_speech.charsPerSecond = 10;
    m_speech.backlog = 1;
    const SteadyTime shownAt = m_clock.now();
    m_clock.advance(1);
    // (7.25 + 0.8 − 1 − 1) × 10 = 60.5.
    EXPECT_EQ(budget.fitBudget(line, shownAt), 60);
    m_speech.backlog = 0;
    EXPECT_EQ(budget.fitBudget(line, shownAt), 70);
    EXPECT_EQ(budget.fitBudget(line, std::nullopt), 80);
    // Fewer than 3 measured values: the time subtitles stay on screen (7.2 + 0.5) less 0.5.
    m_hub.originalPerChar = {0.01};
    m_hub.showTimePerChar = 0.0725;
    EXPECT_EQ(budget.fitBudget(line, std::nullopt), 80);
    // 34 characters never need a cut.
    m_speech.charsPerSecond = 0.1;
    EXPECT_EQ(budget.fitBudget(QString(34, QChar(u'а')), shownAt), std::nullopt);
    EXPECT_EQ(budget.fitBudget(QString(35, QChar(u'а')), shownAt), 21);
}

}  // namespace
}  // namespace tolveramin
