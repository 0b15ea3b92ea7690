// The console link watch on a fake clock with a scripted probe: the states, the loss and
// the return logged once each, the address forgotten after 30 s, the sequence wrap.
#include "reader/ps5_link.h"

#include "fakes/fake_clock.h"
#include "fakes/fake_sleeper.h"
#include "platform/ps5_probe.h"

#include <QCoroTask>
#include <QFile>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>

#include "support/qt_print.h"

#include <gtest/gtest.h>

#include <deque>

namespace tolveramin {
namespace {

// Answers from scripts; an empty script answers none. Called on the watch's worker.
class ScriptedProbe final : public PS5Probe {
public:
    // A call without a target is a broadcast and is recorded under that word, so the tests can
    // tell a search from a question to a known address. A standing answer goes before the script
    // and leaves it unused.
    std::optional<Reply> probe(const std::optional<QString>& target) override
    {
        QMutexLocker lock(&m_lock);
        probes.push_back(target.value_or(QStringLiteral("broadcast")));
        if (discoveryAlways) return discoveryAlways;
        return next(discovery);
    }
    std::optional<double> ping(const QString& address, std::uint16_t sequence) override
    {
        QMutexLocker lock(&m_lock);
        // The attempt is recorded before the answer is chosen, so pings without an echo are in the
        // list too.
        pings.push_back({address, sequence});
        if (pingAlways) return pingAlways;
        return next(echoes);
    }
    QStringList broadcastAddresses() override { return {QStringLiteral("127.0.0.1")}; }

    std::deque<std::optional<Reply>> discovery;
    std::deque<std::optional<double>> echoes;
    std::optional<double> pingAlways;
    std::optional<Reply> discoveryAlways;
    QStringList probes;
    QList<std::pair<QString, std::uint16_t>> pings;

private:
    template <typename T>
    static std::optional<T> next(std::deque<std::optional<T>>& script)
    {
        // Each call uses up one entry. An entry without a value is a planned silence, and after
        // the last entry every call stays unanswered.
        if (script.empty()) return std::nullopt;
        std::optional<T> value = script.front();
        script.pop_front();
        return value;
    }
    QMutex m_lock;
};

const PS5Probe::Reply kAwake{QStringLiteral("127.0.0.1"), QStringLiteral("PS5-A1"), 12.4, true};

class PS5LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()));
    }
    // Runs one whole round and returns when the coroutine has ended, its wait included. The fake
    // sleeper moves the clock by that wait, so with a client running each call takes 2 s of test
    // time. The probe's lists are read without its lock, which relies on the round being over.
    void cycle() { QCoro::waitFor(m_link.cycle()); }
    QStringList log() const
    {
        QFile file(m_dir.path() + QStringLiteral("/TOLVERAMIN/diagnostics.log"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList lines;
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Counts the log lines that contain the text, so a short beginning such as "ps5: found" counts
    // the lines for all names and addresses.
    qsizetype logged(const QString& text) const
    {
        const QStringList lines = log();
        return std::count_if(lines.cbegin(), lines.cend(), [&](const QString& l) { return l.contains(text); });
    }
    PS5Link::Parts parts()
    {
        PS5Link::Parts p;
        p.probe = &m_probe;
        p.clock = &m_clock;
        p.sleeper = &m_sleeper;
        // The link asks through this function instead of keeping a value, so a test closes the
        // client by setting m_client to false between cycles.
        p.clientRunning = [this] { return m_client; };
        return p;
    }

    // The order of these members matters. m_link comes last because parts() hands it pointers to
    // the clock, the sleeper and the probe, which must be built before it and destroyed after it.
    // The sleeper likewise needs the clock first.
    QTemporaryDir m_dir;
    FakeClock m_clock;
    FakeSleeper m_sleeper{m_clock};
    ScriptedProbe m_probe;
    bool m_client = true;
    PS5Link m_link{parts()};
};

TEST_F(PS5LinkTest, WithoutAConsoleClientItIsOffSendsNothingAndLooksAgainIn3s)
{
    m_client = false;
    cycle();
    EXPECT_EQ(m_link.state().kind, PS5Link::Kind::Off);
    EXPECT_TRUE(m_probe.probes.isEmpty());
    EXPECT_TRUE(m_probe.pings.isEmpty());
    EXPECT_EQ(m_sleeper.waits, QList<double>{3.0});
    EXPECT_FALSE(m_link.consoleLost());
}

TEST_F(PS5LinkTest, SearchesThenFindsByBroadcastAndPingsTheFoundAddress)
{
    // The first cycle gets no discovery answer, so it has no address to ping and uses no echo. The
    // second finds the console and pings it in the same cycle: 23.6 ms is shown as 24.
    m_probe.discovery = {std::nullopt, kAwake};
    m_probe.echoes = {23.6, 30.2};

    cycle();
    EXPECT_EQ(m_link.state().kind, PS5Link::Kind::Searching);
    EXPECT_EQ(m_link.stateName(), QStringLiteral("searching"));

    cycle();
    EXPECT_EQ(m_link.state(), (PS5Link::State{PS5Link::Kind::Ok, 24, true, {}}));
    EXPECT_EQ(m_link.name(), QStringLiteral("PS5-A1"));
    EXPECT_EQ(m_link.address(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(logged(QStringLiteral("ps5: found PS5-A1 at 127.0.0.1, awake=true")), 1);

    // A known console is pinged, not searched for.
    cycle();
    EXPECT_EQ(m_link.state().ms, 30);
    // Two broadcasts and two pings over three cycles: the third cycle only pings.
    EXPECT_EQ(m_probe.probes, (QStringList{QStringLiteral("broadcast"), QStringLiteral("broadcast")}));
    ASSERT_EQ(m_probe.pings.size(), 2);
    EXPECT_EQ(m_probe.pings.last().first, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(m_sleeper.waits, (QList<double>{2.0, 2.0, 2.0}));
}

TEST_F(PS5LinkTest, EveryTwentySecondsItAsksTheKnownAddressAgainWithoutLoggingItAsFound)
{
    const PS5Probe::Reply rest{QStringLiteral("127.0.0.1"), QStringLiteral("PS5-A1"), 8.0, false};
    m_probe.discovery = {kAwake, rest};
    m_probe.pingAlways = 10.0;
    cycle();  // found; the search was at t = 0
    // The 20 s count from the search at t = 0, so these nine cycles send pings alone.
    for (int i = 0; i < 9; ++i) cycle();  // pings at t = 2 … 18
    EXPECT_EQ(m_probe.probes.size(), 1);
    cycle();  // t = 20: the discovery again, to the known address
    EXPECT_EQ(m_probe.probes, (QStringList{QStringLiteral("broadcast"), QStringLiteral("127.0.0.1")}));
    EXPECT_EQ(logged(QStringLiteral("ps5: found")), 1);
    // That answer came from rest mode.
    EXPECT_EQ(m_link.state(), (PS5Link::State{PS5Link::Kind::Ok, 10, false, {}}));
}

TEST_F(PS5LinkTest, ADiscoveryAnswerWithoutAnEchoShowsTheDiscoveryTime)
{
    // With no echo scripted, the state falls back on the discovery's own 12.4 ms, shown as 12.
    m_probe.discovery = {kAwake};
    cycle();
    EXPECT_EQ(m_link.state(), (PS5Link::State{PS5Link::Kind::Ok, 12, true, {}}));
}

TEST_F(PS5LinkTest, LostAfterMoreThan3sLoggedOnceSearchedByBroadcastAfter30sAndBackLoggedOnce)
{
    m_probe.discovery = {kAwake};
    m_probe.echoes = {5.0};
    cycle();
    const WallTime lastAnswer = m_clock.wallNow();  // the answer came before the 2 s wait
    ASSERT_EQ(m_link.state().kind, PS5Link::Kind::Ok);

    // No answers from here on. 2 s since the answer: not yet lost.
    cycle();
    EXPECT_EQ(m_link.state().kind, PS5Link::Kind::Ok);
    // The answer came at t = 0 and this cycle starts at t = 4, which is over the 3 s limit; the
    // one before started at t = 2.
    cycle();  // 4 s
    ASSERT_EQ(m_link.state().kind, PS5Link::Kind::Lost);
    EXPECT_TRUE(m_link.consoleLost());
    const WallTime since = m_link.state().since;
    // The loss is dated from the last answer, not from the moment it was noticed. lastAnswer was
    // read after the 2 s wait, so those seconds are taken off again.
    EXPECT_LE(std::chrono::abs(since - (lastAnswer - std::chrono::seconds(2))), std::chrono::milliseconds(1));
    EXPECT_EQ(logged(QStringLiteral("ps5: no reply for 4s (console dropped off the network)")), 1);

    // These cycles start at t = 6 to 32 and pass the 30 s after which the address is dropped. The
    // state stays lost and must not log the loss a second time.
    for (int i = 0; i < 14; ++i) cycle();  // to 32 s
    EXPECT_EQ(logged(QStringLiteral("ps5: no reply")), 1);
    EXPECT_EQ(m_link.state().since, since);  // the first since is kept
    EXPECT_FALSE(m_link.address().has_value());
    m_probe.probes.clear();
    cycle();
    EXPECT_EQ(m_probe.probes, QStringList{QStringLiteral("broadcast")});
    EXPECT_EQ(m_link.state().kind, PS5Link::Kind::Lost);  // never back to searching

    m_probe.discovery = {kAwake};
    m_probe.echoes = {7.0};
    cycle();
    EXPECT_EQ(m_link.state(), (PS5Link::State{PS5Link::Kind::Ok, 7, true, {}}));
    // This cycle starts at t = 36, hence the 36 s. The log line carries the discovery's 12 ms,
    // while the state shows the 7 ms of the echo that follows.
    EXPECT_EQ(logged(QStringLiteral("ps5: back on network after 36s, 12 ms")), 1);
    EXPECT_EQ(logged(QStringLiteral("ps5: found")), 2);  // searched for by broadcast again
}

TEST_F(PS5LinkTest, LeavingTheClientEndsTheEpisodeButKeepsTheName)
{
    m_probe.discovery = {kAwake};
    cycle();
    // The cycles at t = 2, 4 and 6 get no answer, so the console is lost from the second one on.
    for (int i = 0; i < 3; ++i) cycle();
    ASSERT_TRUE(m_link.consoleLost());
    m_client = false;
    cycle();
    EXPECT_EQ(m_link.state().kind, PS5Link::Kind::Off);
    EXPECT_FALSE(m_link.address().has_value());
    EXPECT_EQ(m_link.name(), QStringLiteral("PS5-A1"));
}

TEST_F(PS5LinkTest, SlowEchoesAreLoggedEachTime)
{
    m_probe.discovery = {kAwake};
    m_probe.echoes = {20.0, 151.0, 150.0, 180.4};
    for (int i = 0; i < 4; ++i) cycle();
    EXPECT_EQ(logged(QStringLiteral("ps5: slow ping 151 ms")), 1);
    EXPECT_EQ(logged(QStringLiteral("ps5: slow ping 180 ms")), 1);
    EXPECT_EQ(logged(QStringLiteral("ps5: slow ping")), 2);  // 150 is not above 150
}

TEST_F(PS5LinkTest, TheEchoSequenceWrapsFrom65535ToZero)
{
    // Standing answers are needed because discovery is repeated every 20 s and the loop covers
    // more than 36 hours of fake time; a script would run dry and the console would count as lost.
    m_probe.discoveryAlways = kAwake;
    m_probe.pingAlways = 3.0;
    // Each cycle sends one ping, and the number goes up before sending: the first ping carries 1,
    // the 65535th carries 65535 and the 65536th wraps to 0. sequence() is therefore the number
    // last sent.
    for (int i = 0; i < 65536; ++i) {
        cycle();
        if (i == 65534) {
            EXPECT_EQ(m_link.sequence(), 65535);
        }
    }
    EXPECT_EQ(m_link.sequence(), 0);
    EXPECT_EQ(m_probe.pings.last().second, 0);
    EXPECT_EQ(m_link.state().kind, PS5Link::Kind::Ok);
}

}  // namespace
}  // namespace tolveramin
