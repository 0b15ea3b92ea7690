// What the budget row shows of the meter, and what its budget field and setup form store.
#include "core/user_defaults.h"
#include "fakes/fake_clock.h"
#include "journal/credits_meter.h"
#include "ui/journal/budget_row_model.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

// Drives a BudgetRowModel together with the real CreditsMeter behind it, over a temporary store
// and a fake clock. In one direction, requests are recorded on the meter, applied by running the
// event loop, and read back as the row's texts and fractions. In the other, text goes in through
// the budget field or the setup form and is checked by what the meter then holds. Nothing recorded
// counts until the loop has run, so the tests spend through a helper that does both.
QString u(const char* text) { return QString::fromUtf8(text); }

TEST(BudgetRowText, AmountsAndTypedNumbers)
{
    // Small sums get a third decimal, so that 0.05 does not lose its detail; 0.1 already has the
    // usual two.
    EXPECT_EQ(BudgetRowModel::dollars(0.05), u("$0.050"));
    EXPECT_EQ(BudgetRowModel::dollars(0.1), u("$0.10"));
    EXPECT_EQ(BudgetRowModel::dollars(1.5), u("$1.50"));
    EXPECT_EQ(BudgetRowModel::dollars(0), u("$0.000"));

    // Comma and point both work as the decimal mark. Text that is no number gives 0, which as a
    // budget means none.
    for (const auto& [text, value] : std::vector<std::pair<const char*, double>>{
             {"12,5", 12.5}, {"12.5", 12.5}, {"300", 300}, {"abc", 0}, {"", 0}, {"1,2,3", 0}})
        EXPECT_EQ(BudgetRowModel::parseAmount(u(text)), value) << text;
    // Stricter than amounts: a space, a fraction or an exponent makes the whole text 0. A sign is
    // accepted, so -3 gets through here and it is the meter that turns it into no limit.
    for (const auto& [text, value] : std::vector<std::pair<const char*, int>>{
             {"1000", 1000}, {"+7", 7}, {"-3", -3}, {" 5", 0}, {"5 ", 0}, {"5.0", 0}, {"", 0}, {"1e3", 0}})
        EXPECT_EQ(BudgetRowModel::parseWholeNumber(u(text)), value) << text;
}

// Member order matters: the store needs the folder's path, and the row, declared last, is
// destroyed before the meter it points to.
class BudgetRowTest : public ::testing::Test {
protected:
    BudgetRowTest() : defaults(dir.filePath(QStringLiteral("defaults.json")))
    {
        // This is 17:03 UTC, the same date in Berlin and in Los Angeles, so the month and the day
        // counter agree.
        clock.setWall(WallTime(std::chrono::seconds(1777914201)));  // 4 May 2026
        meter = std::make_unique<CreditsMeter>(defaults, clock, QTimeZone("Europe/Berlin"));
        row.setMeter(meter.get());
        row.setProvider(QStringLiteral("gemini"));
    }
    void spend(int speechRequests)
    {
        // 100,000 output tokens at $10 a million make $1; the input count is 0 and adds nothing.
        for (int i = 0; i < speechRequests; ++i) meter->recordGeminiSpeech(0, 100'000);  // $1 each
        // The meter only queues a recorded request; running the loop applies it, so callers can
        // check at once.
        QCoreApplication::processEvents();
    }
    // Takes fractions of a day: the .01 in the cases below is about 14 minutes, which keeps the
    // end clear of an exact day boundary.
    QDateTime inDays(double days) const { return meter->now().addMSecs(qint64(days * 86400'000)); }

    QTemporaryDir dir;
    UserDefaults defaults;
    FakeClock clock;
    std::unique_ptr<CreditsMeter> meter;
    BudgetRowModel row;
};

TEST_F(BudgetRowTest, BudgetFieldStoresCommaDecimalsAndNoNumberRemovesTheBar)
{
    EXPECT_FALSE(row.hasBudget());
    EXPECT_EQ(row.budgetButtonText(), u("Задать бюджет — покажу % остатка"));
    EXPECT_EQ(row.budgetFieldText(), QString());

    row.saveBudget(u("12,5"));
    EXPECT_EQ(meter->budget(VoiceProvider::Gemini), 12.5);
    EXPECT_EQ(row.budgetFieldText(), u("12.5"));
    EXPECT_EQ(row.budgetButtonText(), u("Изменить бюджет"));

    // A word parses to 0, and storing 0 takes the budget away instead of keeping the old 12.5.
    row.saveBudget(u("много"));
    EXPECT_EQ(meter->budget(VoiceProvider::Gemini), 0);
    EXPECT_FALSE(row.hasBudget());
}

TEST_F(BudgetRowTest, SpendingAgainstTheBudgetAndWithoutOne)
{
    // Too small to show in the text's $0.000, yet it counts as a request: with the two speech
    // requests that makes 3.
    meter->recordText(VoiceProvider::Gemini, 1000, 500);  // $0.0003
    spend(2);
    EXPECT_EQ(row.spentText(), u("потрачено за месяц ≈ $2.00"));
    EXPECT_EQ(row.usageLine(), u("перевод $0.000, голос $2.00 · запросов сегодня: 3"));

    meter->setBudget(8, VoiceProvider::Gemini);
    ASSERT_TRUE(row.hasBudget());
    // (8 - 2.0003) / 8 is 0.74996, hence the wide tolerance.
    EXPECT_NEAR(row.budgetLeft(), 0.75, 1e-3);
    EXPECT_TRUE(row.budgetDetail().startsWith(u("потрачено ≈ $2.00 из $8.00 · перевод"))) << row.budgetDetail().toStdString();

    spend(10);
    EXPECT_EQ(row.budgetLeft(), 0) << "over the budget is 0 left, not below";
}

TEST_F(BudgetRowTest, TrialLineByEndAndCredit)
{
    struct Case {
        const char* what;
        double days;
        double credit;
        const char* kind;
        bool soon;
        const char* textStart;
    };
    const std::vector<Case> cases{
        {"ended, credit set", -1, 300, "ended", false, "Пробный период закончился "},
        {"8 days, no credit", 8.01, 0, "days", false, "Пробный период: осталось дней 8 (до "},
        {"7 days, no credit", 7.01, 0, "days", true, "Пробный период: осталось дней 7 (до "},
        {"with credit", 30.01, 300, "bar", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets another end, so none inherits spending. The last one, 30 days with $300,
        // stays set for the checks after the loop.
        meter->setTrial(inDays(c.days), c.credit, VoiceProvider::Gemini);
        EXPECT_EQ(row.trialKind(), u(c.kind));
        EXPECT_EQ(row.trialSoon(), c.soon);
        if (*c.textStart == 0) EXPECT_TRUE(row.trialText().isEmpty()) << "the bar instead of a line";
        else EXPECT_TRUE(row.trialText().startsWith(u(c.textStart))) << row.trialText().toStdString();
    }
    // $30 of the $300 credit is gone: 270 / 300 = 0.9.
    spend(30);
    EXPECT_NEAR(row.trialLeft(), 0.9, 1e-9);
    EXPECT_TRUE(row.trialDetail().startsWith(u("осталось дней: 30 (до "))) << row.trialDetail().toStdString();
    EXPECT_TRUE(row.trialDetail().endsWith(u("потрачено ≈ $30.00 из $300.00"))) << row.trialDetail().toStdString();
}

TEST_F(BudgetRowTest, SetupFormSavesAndReopensWithoutLosingTheTrialsSpending)
{
    EXPECT_EQ(row.openSetup(), (QVariantMap{{"trialOn", false}, {"limitText", ""}, {"limitVoice", ""}}))
        << "without a trial the end and credit fields keep what they hold";
    const QString end = row.initialTrialEnd();
    EXPECT_EQ(end, u("02.08.2026")) << "90 days on";

    // An empty result means saved; otherwise the text is the message for the user. The last two
    // texts are the daily limits for text and voice.
    EXPECT_EQ(row.saveSetup(true, end, u("300"), u("1000"), u("-3")), QString());
    EXPECT_EQ(meter->dailyLimit(VoiceProvider::Gemini, CreditsMeter::kText), 1000);
    EXPECT_EQ(meter->dailyLimit(VoiceProvider::Gemini, CreditsMeter::kVoice), 0) << "a negative limit is none";
    ASSERT_TRUE(meter->trial(VoiceProvider::Gemini));
    spend(1);

    // The voice limit of 0 comes back as an empty field, not as "0".
    const QVariantMap reopened = row.openSetup();
    EXPECT_EQ(reopened, (QVariantMap{{"trialOn", true}, {"trialEnd", end}, {"trialCredit", "300"},
                                     {"limitText", "1000"}, {"limitVoice", ""}}));
    // Saved again with the same date: the same end, so the trial keeps what it has spent.
    EXPECT_EQ(row.saveSetup(true, end, u("250"), u("1000"), u(" 5")), QString());
    // The $1 spent before reopening is still there, although the credit went from 300 to 250.
    EXPECT_EQ(meter->trial(VoiceProvider::Gemini)->spent, 1);
    EXPECT_EQ(meter->trial(VoiceProvider::Gemini)->credit, 250);
    EXPECT_EQ(row.saveSetup(true, u("03.08.2026"), u("250"), u("1000"), u("")), QString());
    EXPECT_EQ(meter->trial(VoiceProvider::Gemini)->spent, 0) << "another end starts again";

    // 31 February does not exist. The date has to be checked before anything is stored, or the 7
    // would replace the limit of 1000.
    EXPECT_EQ(row.saveSetup(true, u("31.02.2026"), u("250"), u("7"), u("")),
              u("Дата не распознана: введите её как 31.12.2026."));
    EXPECT_EQ(meter->dailyLimit(VoiceProvider::Gemini, CreditsMeter::kText), 1000) << "nothing saved";

    // With the trial switched off, the end and credit passed along are ignored, and empty limits
    // remove the daily bars.
    EXPECT_EQ(row.saveSetup(false, end, u("250"), u(""), u("")), QString());
    EXPECT_FALSE(meter->trial(VoiceProvider::Gemini));
    EXPECT_TRUE(row.dailyBars().isEmpty());
}

TEST_F(BudgetRowTest, DailyBarsForTheLimitsThatAreSet)
{
    // Only the voice limit is set, so there is one bar and none for text.
    meter->setDailyLimit(4, VoiceProvider::Gemini, CreditsMeter::kVoice);
    spend(1);
    const QVariantList bars = row.dailyBars();
    ASSERT_EQ(bars.size(), 1);
    const QVariantMap bar = bars.first().toMap();
    EXPECT_EQ(bar.value("title").toString(), u("Бесплатно сегодня: озвучка"));
    EXPECT_DOUBLE_EQ(bar.value("left").toDouble(), 0.75);
    EXPECT_TRUE(bar.value("detail").toString().startsWith(u("запросов 1 из 4 · обнулится в ")))
        << bar.value("detail").toString().toStdString();
}

}  // namespace
}  // namespace tolveramin
