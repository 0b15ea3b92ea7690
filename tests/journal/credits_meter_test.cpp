// The credits meter: prices, the month record with its Pacific-day counters, budgets, limits,
// trials, additions from other threads, and the ElevenLabs quota against the loopback fake.
#include "journal/credits_meter.h"

#include "core/service_hosts.h"
#include "core/user_defaults.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_cloud_speech.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <qcorotask.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tolveramin {
namespace {

// Checks the meter at three levels: the value it returns, the JSON it leaves in the defaults
// store, and its change signal. A request is recorded, possibly from another thread, then waits in
// the event queue until the main thread applies it to the record of the current month. Costs are
// kept by month in the user's zone, while requests are counted by Pacific day, so the tests move a
// fake clock across both kinds of boundary. The quota tests replace the ElevenLabs host with a
// local fake and wait for each refresh to finish.
WallTime utc(int year, int month, int day, int hour, int minute)
{
    const QDateTime t(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
    return WallTime(std::chrono::milliseconds(t.toMSecsSinceEpoch()));
}

// Holds the store and the clock apart from the meter, so a test can drop the meter, change either
// one and build a new meter on the same data. The meter is declared last and goes first, before
// the store and clock it was given.
class CreditsMeterTest : public ::testing::Test {
protected:
    // A fixed zone keeps the month boundary independent of the machine the test runs on.
    explicit CreditsMeterTest(QByteArray localZone = "Europe/Berlin")
        : defaults(dir.filePath(QStringLiteral("defaults.json"))), zone(localZone)
    {
        // It is 14:00 in Berlin, so both zones agree on the day: the record is credits.2026-05 and
        // its counters start with req.07.
        clock.setWall(utc(2026, 5, 7, 12, 0));  // 7 May, 05:00 in Los Angeles
    }
    // Built on first use, so the clock and the stored values can be set up beforehand. After
    // m_meter.reset() the next call makes a new meter that knows only what the store holds.
    CreditsMeter& meter()
    {
        if (!m_meter) m_meter = std::make_unique<CreditsMeter>(defaults, clock, zone);
        return *m_meter;
    }
    // Applies what the record operations queued.
    void settle() { QCoreApplication::processEvents(); }
    // Reads past the meter, straight from the store. A key that is absent gives an empty object,
    // so a missing record fails on its values and not on a null.
    QJsonObject stored(const QString& key) const { return defaults.dictionaryValue(key).value_or(QJsonObject()); }

    QTemporaryDir dir;
    UserDefaults defaults;
    FakeClock clock;
    QTimeZone zone;
    std::unique_ptr<CreditsMeter> m_meter;
};

TEST_F(CreditsMeterTest, PricesEachKindOfRequestIntoTheMonthRecord)
{
    struct Case {
        const char* what;
        std::function<void(CreditsMeter&)> record;
        VoiceProvider provider;
        QString kind;
        double cost;
    };
    // The speech prices can be followed by hand. For Gemini, 2000 output tokens at $10 a million
    // are $0.02 and 1000 input tokens at $0.50 a million are $0.0005, together 0.0205. For OpenAI,
    // 1000 characters at $15 a million are $0.015.
    const std::vector<Case> cases{
        {"OpenAI chat 1000/500", [](CreditsMeter& m) { m.recordText(VoiceProvider::OpenAI, 1000, 500); },
         VoiceProvider::OpenAI, CreditsMeter::kText, 0.0012},
        {"Gemini chat 1000/500", [](CreditsMeter& m) { m.recordText(VoiceProvider::Gemini, 1000, 500); },
         VoiceProvider::Gemini, CreditsMeter::kText, 0.0003},
        {"Gemini speech 1000/2000", [](CreditsMeter& m) { m.recordGeminiSpeech(1000, 2000); },
         VoiceProvider::Gemini, CreditsMeter::kVoice, 0.0205},
        {"OpenAI speech 1000 characters", [](CreditsMeter& m) { m.recordOpenAISpeech(1000); },
         VoiceProvider::OpenAI, CreditsMeter::kVoice, 0.015},
        {"a chat without tokens", [](CreditsMeter& m) { m.recordText(VoiceProvider::OpenAI, 0, 0); },
         VoiceProvider::OpenAI, CreditsMeter::kText, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both the stored record and the meter have to go, or the entries of the case before would
        // break the count of 4 below.
        defaults.remove(QStringLiteral("credits.2026-05"));
        m_meter.reset();
        c.record(meter());
        EXPECT_EQ(meter().spent(c.provider), 0) << "nothing changes before the main thread applies it";
        settle();
        // The provider's raw value is part of each key, as in cost.gemini or req.07.openAI.
        const QString p = rawValue(c.provider);
        const QJsonObject record = stored(QStringLiteral("credits.2026-05"));
        EXPECT_NEAR(record.value("cost." + p).toDouble(), c.cost, 1e-12);
        EXPECT_NEAR(record.value("cost." + p + "." + c.kind).toDouble(), c.cost, 1e-12);
        EXPECT_EQ(record.value("req.07." + p).toDouble(), 1) << "a free request is still counted";
        EXPECT_EQ(record.value("req.07." + p + "." + c.kind).toDouble(), 1);
        // Two cost entries and two request entries, each once for the provider and once for the
        // kind. The chat without tokens has all four as well, with its costs at 0.
        EXPECT_EQ(record.size(), 4) << "no entries of other kinds or providers";
        EXPECT_EQ(meter().month(), record);
        EXPECT_NEAR(meter().spent(c.provider, c.kind), c.cost, 1e-12);
        EXPECT_EQ(meter().requestsToday(c.provider), 1);
    }
}

TEST_F(CreditsMeterTest, AdditionsFromManyThreadsAreAllAppliedOnceOnTheMainThread)
{
    // This also builds the meter on the main thread before any other thread starts. Left to the
    // threads, the first use would be a race between four of them to create it.
    QSignalSpy changed(&meter(), &CreditsMeter::changed);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this] {
            for (int i = 0; i < 25; ++i) meter().recordOpenAISpeech(1000);
        });
    // All the threads must have ended before the queue is run, or late additions would be missing
    // from the totals.
    for (std::thread& t : threads) t.join();
    settle();
    // 4 threads with 25 requests each make 100, at $0.015 apiece: $1.50. A lost or doubled update
    // would show in the sum and in the count.
    EXPECT_NEAR(meter().spent(VoiceProvider::OpenAI, CreditsMeter::kVoice), 100 * 0.015, 1e-9);
    EXPECT_EQ(meter().requestsToday(VoiceProvider::OpenAI, CreditsMeter::kVoice), 100);
    // One signal for each addition; they are not merged, even when applied in one go.
    EXPECT_EQ(changed.count(), 100);
    // A new meter on the same store reads what was written.
    m_meter.reset();
    EXPECT_EQ(meter().requestsToday(VoiceProvider::OpenAI), 100);
}

TEST_F(CreditsMeterTest, MonthFollowsTheUsersZoneAndCountersThePacificDay)
{
    // 31 May 23:30 in Berlin is still 31 May in Los Angeles (14:30): same month and day.
    // 1 June 00:30 in Berlin is 31 May 15:30 in Los Angeles: a new month record, but the
    // counter is of Pacific day 31.
    clock.setWall(utc(2026, 5, 31, 21, 30));
    meter().recordText(VoiceProvider::Gemini, 10, 10);
    settle();
    // Both the record's month and the counter's day are part of what is checked: May in Berlin,
    // day 31 in Los Angeles.
    EXPECT_EQ(stored("credits.2026-05").value("req.31.gemini").toDouble(), 1);
    clock.setWall(utc(2026, 5, 31, 22, 30));
    meter().recordText(VoiceProvider::Gemini, 10, 10);
    settle();
    const QJsonObject june = stored("credits.2026-06");
    EXPECT_EQ(june.value("req.31.gemini").toDouble(), 1) << "the new month starts today's count again";
    EXPECT_EQ(stored("credits.2026-05").value("req.31.gemini").toDouble(), 1) << "the old record stays";
    // The meter picks the record by the clock as it stands now, so the same object has moved on to
    // June.
    EXPECT_EQ(meter().month(), june);
}

TEST_F(CreditsMeterTest, FirstRequestOfAPacificDayPurgesEveryOtherDayAcrossDaylightSavingChanges)
{
    struct Case {
        const char* what;
        WallTime before, after;  // the last request of one Pacific day, the first of the next
        const char *oldDay, *newDay;
    };
    // Each pair lies 15 minutes either side of a Pacific midnight, just after the offset changed.
    // An outdated offset would put a moment on the wrong day: with winter's 8 hours, 07:15 UTC on
    // 9 March would still be 23:15 on the 8th.
    const std::vector<Case> cases{
        // Summer time began on 8 March 2026 at 02:00: midnight is 07:00 UTC from then on.
        {"spring", utc(2026, 3, 9, 6, 45), utc(2026, 3, 9, 7, 15), "08", "09"},
        // It ended on 1 November 2026 at 02:00: midnight of the 2nd is 08:00 UTC.
        {"autumn", utc(2026, 11, 2, 7, 45), utc(2026, 11, 2, 8, 15), "01", "02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock.setWall(c.before);
        m_meter.reset();
        meter().recordText(VoiceProvider::Gemini, 100, 100);
        // Gives a second provider a counter on the old day. It makes no request on the new one, so
        // only a purge across providers removes it.
        meter().recordOpenAISpeech(50);
        settle();
        // Taken before the clock moves and used again after: in Berlin both moments of a pair fall
        // in the same month.
        const QString month = CreditsMeter::monthKey(meter().now(), zone);
        EXPECT_EQ(stored(month).value(QStringLiteral("req.%1.openAI").arg(c.oldDay)).toDouble(), 1);

        clock.setWall(c.after);
        // Reading alone must not show yesterday's count, as the purge only comes with the next
        // recorded request.
        EXPECT_EQ(meter().requestsToday(VoiceProvider::Gemini), 0) << "the new day reads as 0 before any request";
        meter().recordText(VoiceProvider::Gemini, 100, 100);
        settle();
        const QJsonObject record = stored(month);
        EXPECT_EQ(record.value(QStringLiteral("req.%1.gemini").arg(c.newDay)).toDouble(), 1);
        for (const QString& key : record.keys())
            EXPECT_FALSE(key.startsWith(QStringLiteral("req.%1.").arg(c.oldDay))) << key.toStdString()
                << ": yesterday's counters go, also of the provider without a request today";
        EXPECT_GT(record.value("cost.openAI").toDouble(), 0) << "costs stay";
    }
}

TEST(CreditsMeterReset, NextPacificMidnightAcrossDaylightSavingChanges)
{
    const QTimeZone la = CreditsMeter::pacificZone();
    // Without this zone every expected time below would be off for a reason that has nothing to do
    // with the code under test, so the test stops here.
    ASSERT_EQ(la.id(), QByteArray("America/Los_Angeles")) << "the system's zone database lacks Los Angeles";
    struct Case {
        QDateTime now, reset;
    };
    const auto at = [](int y, int m, int d, int h, int min) { return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC); };
    // The two changeover days show why a midnight cannot be found by adding 24 hours. 8 March
    // begins at 08:00 UTC and the next midnight is 07:00 UTC, 23 hours later; 1 November begins at
    // 07:00 UTC and ends at 08:00 UTC the day after.
    const std::vector<Case> cases{
        {at(2026, 5, 7, 12, 0), at(2026, 5, 8, 7, 0)},    // summer: midnight is 07:00 UTC
        {at(2026, 1, 7, 12, 0), at(2026, 1, 8, 8, 0)},    // winter: 08:00 UTC
        {at(2026, 3, 8, 9, 0), at(2026, 3, 9, 7, 0)},     // a 23-hour day
        {at(2026, 11, 1, 8, 0), at(2026, 11, 2, 8, 0)},   // a 25-hour day
        {at(2026, 5, 8, 7, 0), at(2026, 5, 9, 7, 0)},     // at midnight itself: the next one
    };
    for (const Case& c : cases)
        EXPECT_EQ(CreditsMeter::nextPacificMidnight(c.now, la), c.reset) << c.now.toString(Qt::ISODate).toStdString();
}

TEST_F(CreditsMeterTest, BudgetsAndDailyLimitsAreNeverStoredNegative)
{
    QSignalSpy changed(&meter(), &CreditsMeter::changed);
    meter().setBudget(12.5, VoiceProvider::Gemini);
    EXPECT_EQ(meter().budget(VoiceProvider::Gemini), 12.5);
    EXPECT_EQ(meter().budget(VoiceProvider::OpenAI), 0);
    // NaN needs its own case: each ordering comparison with it is false, so a test for "below
    // zero" alone would let it into the store.
    for (double bad : {-3.0, std::nan("")}) {
        meter().setBudget(bad, VoiceProvider::Gemini);
        EXPECT_EQ(meter().budget(VoiceProvider::Gemini), 0);
    }
    meter().setDailyLimit(1000, VoiceProvider::Gemini, CreditsMeter::kText);
    meter().setDailyLimit(-5, VoiceProvider::Gemini, CreditsMeter::kVoice);
    EXPECT_EQ(meter().dailyLimit(VoiceProvider::Gemini, CreditsMeter::kText), 1000);
    EXPECT_EQ(meter().dailyLimit(VoiceProvider::Gemini, CreditsMeter::kVoice), 0);
    EXPECT_EQ(defaults.intValue("daily.gemini.text"), 1000);
    // Three budgets and two limits. The signal comes even when the stored value stays the same, as
    // with NaN after -3, where the budget was 0 already.
    EXPECT_EQ(changed.count(), 5);
}

TEST_F(CreditsMeterTest, TrialKeepsItsSpentSumOnlyForTheSameEndAndStopsGrowingAtTheEnd)
{
    // 17 May, so that the later step past the end stays in the same month record.
    const QDateTime end = meter().now().addDays(10);
    meter().setTrial(end, 300, VoiceProvider::Gemini);
    meter().recordGeminiSpeech(1000, 2000);
    settle();
    ASSERT_TRUE(meter().trial(VoiceProvider::Gemini));
    EXPECT_NEAR(meter().trial(VoiceProvider::Gemini)->spent, 0.0205, 1e-12);
    EXPECT_EQ(meter().trial(VoiceProvider::Gemini)->end, end);

    meter().setTrial(end, 250, VoiceProvider::Gemini);
    EXPECT_NEAR(meter().trial(VoiceProvider::Gemini)->spent, 0.0205, 1e-12) << "same end, new credit: spent stays";
    EXPECT_EQ(meter().trial(VoiceProvider::Gemini)->credit, 250);

    meter().setTrial(end.addDays(1), 250, VoiceProvider::Gemini);
    EXPECT_EQ(meter().trial(VoiceProvider::Gemini)->spent, 0) << "another end starts again";

    // After the end the month grows, the trial does not.
    clock.setWall(WallTime(std::chrono::milliseconds(end.addDays(2).toMSecsSinceEpoch())));
    // The clock is now at 19 May and the trial, moved by a day above, ended on the 18th.
    meter().recordGeminiSpeech(1000, 2000);
    settle();
    EXPECT_EQ(meter().trial(VoiceProvider::Gemini)->spent, 0);
    // Two requests of $0.0205 are in the month by now, 0.041 in all, while the trial still stands
    // at 0.
    EXPECT_GT(meter().spent(VoiceProvider::Gemini), 0.0205);

    // No end means no trial. The credit of 250 passed with it must not be stored either, so all
    // three keys are gone.
    meter().setTrial(std::nullopt, 250, VoiceProvider::Gemini);
    EXPECT_FALSE(meter().trial(VoiceProvider::Gemini));
    for (const char* key : {"trial.end.gemini", "trial.credit.gemini", "trial.spent.gemini"})
        EXPECT_FALSE(defaults.contains(key)) << key;

    // An end of 0 is no trial, whatever the other keys hold.
    defaults.setDouble("trial.end.openAI", 0);
    defaults.setDouble("trial.credit.openAI", 5);
    EXPECT_FALSE(meter().trial(VoiceProvider::OpenAI));
}

TEST_F(CreditsMeterTest, AMonthRecordOfTheWrongTypeStartsAgain)
{
    // A text where an object belongs reads as an empty month, and the next request replaces it
    // with a proper record.
    defaults.setString("credits.2026-05", "broken");
    EXPECT_TRUE(meter().month().isEmpty());
    meter().recordOpenAISpeech(1000);
    settle();
    EXPECT_NEAR(stored("credits.2026-05").value("cost.openAI").toDouble(), 0.015, 1e-12);
}

// Points the ElevenLabs host at a local fake before the first meter is built. The override is
// shared by the whole process, so it is cleared at the end, or later tests would call a server
// that no longer runs.
class CreditsMeterQuotaTest : public CreditsMeterTest {
protected:
    CreditsMeterQuotaTest() { EXPECT_TRUE(ServiceHosts::setOverride("elevenlabs", eleven.server.baseUrl()).ok()); }
    ~CreditsMeterQuotaTest() override { ServiceHosts::clearOverrides(); }
    // Runs the event loop until the refresh has finished, so the answer or the failure is in place
    // when this returns.
    void refresh(const QString& key) { QCoro::waitFor(meter().refreshEleven(key)); }

    FakeElevenLabs eleven{"el-key"};
};

TEST_F(CreditsMeterQuotaTest, PublishesTheQuotaAndKeepsTheLastGoodOneOnFailure)
{
    eleven.setSubscription({{"character_count", 250}, {"character_limit", 500}});
    QSignalSpy changed(&meter(), &CreditsMeter::changed);
    refresh("el-key");
    const FakeHttpRequest sent = eleven.server.requests().last();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.path, "/v1/user/subscription");
    EXPECT_EQ(sent.headers.value("xi-api-key"), "el-key");
    EXPECT_EQ(meter().eleven(), (CreditsMeter::ElevenQuota{250, 500, std::nullopt}));
    EXPECT_TRUE(meter().elevenError().isEmpty());
    // A successful refresh signals once, not separately for the quota and the error text.
    EXPECT_EQ(changed.count(), 1);

    // A rejected key: the failure text, the old quota stays.
    refresh("wrong");
    EXPECT_EQ(meter().elevenError(), CreditsMeter::kElevenError);
    EXPECT_EQ(meter().eleven(), (CreditsMeter::ElevenQuota{250, 500, std::nullopt}));

    // A good answer clears the failure; a null reset is no reset.
    eleven.setSubscription({{"character_count", 2500}, {"character_limit", 10000},
                            {"next_character_count_reset_unix", QJsonValue::Null}});
    refresh("el-key");
    EXPECT_TRUE(meter().elevenError().isEmpty());
    EXPECT_EQ(meter().eleven(), (CreditsMeter::ElevenQuota{2500, 10000, std::nullopt}));

    eleven.setSubscription({{"character_count", 1}, {"character_limit", 2}, {"next_character_count_reset_unix", 1780000000}});
    refresh("el-key");
    // Checks both optionals first, since the next line looks inside them.
    ASSERT_TRUE(meter().eleven() && meter().eleven()->reset);
    EXPECT_EQ(meter().eleven()->reset->toSecsSinceEpoch(), 1780000000);
}

TEST_F(CreditsMeterQuotaTest, AnswersWithoutBothCountsAreFailures)
{
    struct Case {
        const char* what;
        int status;
        QByteArray body;
    };
    // The last case carries two valid counts, so only its status makes it a failure. The others
    // fail on the body, although the status is 200.
    const std::vector<Case> cases{
        {"no limit, status 200", 200, R"({"character_count":10})"},
        {"a count as text", 200, R"({"character_count":"10","character_limit":100})"},
        {"not JSON", 200, "<html>"},
        {"server error", 500, R"({"character_count":10,"character_limit":100})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new meter for each case: the error text of the case before would otherwise satisfy the
        // check on its own.
        m_meter.reset();
        eleven.failNext(c.status, c.body);
        refresh("el-key");
        EXPECT_FALSE(meter().eleven());
        EXPECT_EQ(meter().elevenError(), CreditsMeter::kElevenError);
    }
    // No service at all (nothing listens there).
    ServiceHosts::setOverride("elevenlabs", QUrl("http://127.0.0.1:1"));
    m_meter.reset();
    refresh("el-key");
    EXPECT_EQ(meter().elevenError(), CreditsMeter::kElevenError);
}

}  // namespace
}  // namespace tolveramin
