/*
 * Drives an AccountStore through the life of a session, from a saved reply or a stored item
 * through refresh and re-sync to sign-out or deletion. Results are read in four places: the
 * store's published state, the item in the secret store, the user defaults, and the requests the
 * service has recorded. The vault writes from a queue, so the item is read after the vault has
 * gone idle. start() takes its session from the secret store, so an item has to be put there
 * first. The request record is cleared just before the step whose requests are counted.
 */
#include "account_fixture.h"

#include <QSignalSpy>

namespace tolveramin::testing {
namespace {

using namespace Qt::StringLiterals;
using Phase = AccountStore::Phase;

class AccountStoreTest : public AccountFixture {
protected:
    std::optional<AccountSession> storedSession()
    {
        // Saves and sign-outs leave their writes to the vault's queue; without this wait the
        // lookup could still find the previous item.
        vault.waitIdle(5000);
        const auto item = secrets.lookup(AccountVault::kService, AccountVault::kAccount);
        if (!item.ok() || !item.value()) return std::nullopt;
        return AccountSession::fromJson(*item.value());
    }
    // A stored session whose token expires `seconds` from now, as a previous run left it.
    QString storedUser(double seconds)
    {
        vault.waitIdle(5000);  // a removal still queued from the last sign-out would take it away
        const QString id = service.addUser(u"anna@example.org"_s, u"secret-1"_s, u"anna"_s);
        const QJsonObject reply = service.issueSession(id);
        // The tokens are the service's own, so it can answer a later refresh for itself, but the
        // expiry is set here and the reply's is left aside. With -3600 the token ran out an hour
        // ago.
        AccountSession session{reply.value(u"access_token"_s).toString(), reply.value(u"refresh_token"_s).toString(),
                               wallSeconds() + seconds, id, u"anna@example.org"_s};
        secrets.put(AccountVault::kService, AccountVault::kAccount, session.toJson());
        return id;
    }
    void startAndSettle()
    {
        QSignalSpy synced(store.get(), &AccountStore::synced);
        store->start();
        ASSERT_TRUE(waitUntil([&] { return store->phase() != Phase::Checking; }));
        // The phase turns to SignedIn before the first sync is through. Waiting for that sync
        // keeps its requests out of the counts a test makes afterwards.
        if (store->phase() == Phase::SignedIn) {
            ASSERT_TRUE(waitUntil([&] { return synced.count() > 0; }));
        }
    }
};

TEST_F(AccountStoreTest, SaveTakesTheExpiryFromTheReplyInThisOrder)
{
    const double now = wallSeconds();
    const QJsonObject user{{"id", "u1"}, {"email", "anna@example.org"}};
    struct Case {
        const char* name;
        QJsonObject reply;
        std::optional<double> expires;  // none: no session is made
    };
    // An absolute expires_at beats the relative expires_in, and an hour is taken when both are
    // missing. In the first row that gives now + 500 and not now + 60. A reply without a user,
    // without the user's id or with an access token that is not text makes no session; the number
    // 5 is not converted.
    const Case cases[] = {
        {"expires_at wins", {{"access_token", "a"}, {"refresh_token", "r"}, {"user", user}, {"expires_at", now + 500}, {"expires_in", 60}}, now + 500},
        {"expires_in", {{"access_token", "a"}, {"refresh_token", "r"}, {"user", user}, {"expires_in", 120}}, now + 120},
        {"neither", {{"access_token", "a"}, {"refresh_token", "r"}, {"user", user}}, now + 3600},
        {"no user", {{"access_token", "a"}, {"refresh_token", "r"}}, std::nullopt},
        {"user without id", {{"access_token", "a"}, {"refresh_token", "r"}, {"user", QJsonObject{{"email", "x@y.z"}}}}, std::nullopt},
        {"token of another type", {{"access_token", 5}, {"refresh_token", "r"}, {"user", user}}, std::nullopt},
    };
    for (const Case& c : cases) {
        // A new store for each row, so that an earlier row's session cannot be mistaken for one
        // made from a refused reply.
        AccountStore fresh({&client, &vault, &pronunciation, &defaults, &clock, &sleeper});
        EXPECT_EQ(fresh.save(c.reply), c.expires.has_value()) << c.name;
        if (!c.expires) {
            EXPECT_FALSE(fresh.session().has_value()) << c.name;
            continue;
        }
        EXPECT_DOUBLE_EQ(fresh.session()->expires, *c.expires) << c.name;
        EXPECT_EQ(fresh.email(), u"anna@example.org"_s);
        EXPECT_EQ(storedSession(), fresh.session()) << c.name;
    }
}

TEST_F(AccountStoreTest, SaveWithoutAnEmailKeepsThePublishedOneAndFailedWritesAreReported)
{
    signedIn();
    EXPECT_EQ(store->email(), u"anna@example.org"_s);
    EXPECT_TRUE(store->save({{"access_token", "a2"}, {"refresh_token", "r2"}, {"user", QJsonObject{{"id", "u1"}}}}));
    EXPECT_EQ(store->email(), u"anna@example.org"_s);
    EXPECT_EQ(storedSession()->access, u"a2"_s);

    // The old item stays in the secret store and the user hears of it; nothing goes elsewhere.
    secrets.failWritesOf(AccountVault::kAccount);
    // The answer is about the session, not about the write, so it is true here too. The write
    // fails later on the queue, which is why the problem text has to be waited for.
    EXPECT_TRUE(store->save({{"access_token", "a3"}, {"refresh_token", "r3"}, {"user", QJsonObject{{"id", "u1"}}}}));
    EXPECT_EQ(store->session()->access, u"a3"_s);
    ASSERT_TRUE(waitUntil([&] { return !store->storageProblem().isEmpty(); }));
    EXPECT_EQ(storedSession()->access, u"a2"_s);
}

TEST_F(AccountStoreTest, StoredItemsThatAreNotWholeSessionsAreIgnored)
{
    // The second item has all five keys, but its expiry is text instead of a number.
    const QByteArray cases[] = {
        R"({"access":"a","refresh":"r","expires":1,"userID":"u"})",  // older form without "email"
        R"({"access":"a","refresh":"r","expires":"1","userID":"u","email":""})",
        "not json",
    };
    for (const QByteArray& item : cases) EXPECT_FALSE(AccountSession::fromJson(item).has_value()) << item.constData();
    secrets.put(AccountVault::kService, AccountVault::kAccount, cases[0]);
    startAndSettle();
    EXPECT_EQ(store->phase(), Phase::SignedOut);
}

// When the token is refreshed, and what each answer of the service means for the session.
TEST_F(AccountStoreTest, RefreshRules)
{
    struct Case {
        const char* name;
        double secondsLeft;
        std::optional<FakeHttpAnswer> fault;  // none: the service answers for itself
        AccountTokenState state;
        bool refreshSent;
        Phase afterSync;
        bool offline;
    };
    // The first two rows close in on a margin of 60 s: at 61 the token is used as it is, at 59 it
    // is refreshed. A refresh answered with 400, 401 or a 200 that makes no session ends the
    // session. 503, 429, 408 and a connection cut off midway say nothing about the token, so the
    // session stays and the store is merely offline. The body in the dropped row is complete JSON
    // with a user, so the cut alone has to make it a failure.
    const Case cases[] = {
        {"61 s left", 61, std::nullopt, AccountTokenState::Fresh, false, Phase::SignedIn, false},
        {"59 s left", 59, std::nullopt, AccountTokenState::Fresh, true, Phase::SignedIn, false},
        {"expired an hour ago", -3600, std::nullopt, AccountTokenState::Fresh, true, Phase::SignedIn, false},
        {"refused with 400", 10, FakeHttpAnswer::json(R"({"error_code":"refresh_token_not_found"})", 400),
         AccountTokenState::Rejected, true, Phase::SignedOut, false},
        {"401 on refresh", 10, FakeHttpAnswer::json("{}", 401), AccountTokenState::Rejected, true, Phase::SignedOut, false},
        {"503", 10, FakeHttpAnswer::json("{}", 503), AccountTokenState::Unreachable, true, Phase::SignedIn, true},
        {"429", 10, FakeHttpAnswer::json("{}", 429), AccountTokenState::Unreachable, true, Phase::SignedIn, true},
        {"408", 10, FakeHttpAnswer::json("{}", 408), AccountTokenState::Unreachable, true, Phase::SignedIn, true},
        {"200 without a user", 10, FakeHttpAnswer::json(R"({"access_token":"a","refresh_token":"r"})"),
         AccountTokenState::Rejected, true, Phase::SignedOut, false},
        {"dropped connection", 10, [] { FakeHttpAnswer a = FakeHttpAnswer::json(R"({"access_token":"a","refresh_token":"r","user":{"id":"x"}})"); a.closeMidBody = true; return a; }(),
         AccountTokenState::Unreachable, true, Phase::SignedIn, true},
    };
    for (const Case& c : cases) {
        store = std::make_unique<AccountStore>(AccountStore::Parts{&client, &vault, &pronunciation, &defaults, &clock, &sleeper});
        storedUser(c.secondsLeft);
        const AccountSession before = *AccountSession::fromJson(
            *secrets.lookup(AccountVault::kService, AccountVault::kAccount).value());
        service.server().clearRequests();
        if (c.fault) service.injectFault("POST", u"/auth/v1/token?grant_type=refresh_token"_s, *c.fault);
        QSignalSpy synced(store.get(), &AccountStore::synced);
        QList<Phase> phases;
        // Collects the phases in order; the final phase alone would not show that SignedIn came
        // first in the rows that end signed out.
        QObject::connect(store.get(), &AccountStore::phaseChanged, [&] { phases << store->phase(); });
        store->start();
        ASSERT_TRUE(waitUntil([&] { return synced.count() > 0; })) << c.name;
        // A stored session is signed in at once, before the service has answered anything.
        ASSERT_FALSE(phases.isEmpty()) << c.name;
        EXPECT_EQ(phases.first(), Phase::SignedIn) << c.name;
        EXPECT_EQ(requestsTo(u"/auth/v1/token"_s).size(), c.refreshSent ? 1 : 0) << c.name;
        EXPECT_EQ(store->phase(), c.afterSync) << c.name;
        EXPECT_EQ(store->offline(), c.offline) << c.name;
        EXPECT_EQ(store->session().has_value(), c.afterSync == Phase::SignedIn) << c.name;
        if (c.afterSync == Phase::SignedOut) {
            EXPECT_FALSE(storedSession().has_value()) << c.name;
        }
        if (c.state == AccountTokenState::Fresh && c.refreshSent) {
            // Rotated: the old refresh token is spent and the new session is the stored one.
            EXPECT_FALSE(service.refreshTokenValid(before.refresh)) << c.name;
            EXPECT_EQ(storedSession(), store->session()) << c.name;
            EXPECT_NE(store->session()->refresh, before.refresh) << c.name;
        }
        // Clears the session for the next row. The removal is queued, and storedUser() waits for
        // it before it puts its own item in.
        store->signOutLocally();
    }
}

TEST_F(AccountStoreTest, CallersThatAskDuringARefreshShareIt)
{
    signedIn();
    AccountSession s = *store->session();
    // The same tokens, but now with 5 s left, which is under the 60 s margin, so freshToken() has
    // to ask the service.
    store->save({{"access_token", s.access}, {"refresh_token", s.refresh}, {"user", QJsonObject{{"id", s.userID}}},
                 {"expires_at", wallSeconds() + 5}});
    service.server().clearRequests();
    std::vector<AccountTokenState> answers;
    // QCoro tasks run at once up to their first suspension, so all three calls are made before the
    // event loop can deliver an answer. The lambda captures nothing and takes pointers as
    // parameters, because parameters are copied into the coroutine's frame while captures would
    // die with the temporary lambda.
    for (int i = 0; i < 3; ++i)
        [](AccountStore* store, std::vector<AccountTokenState>* out) -> QCoro::Task<void> {
            out->push_back(co_await store->freshToken());
        }(store.get(), &answers);
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers, std::vector<AccountTokenState>(3, AccountTokenState::Fresh));
    // One request with the refresh token then stored; a second would have been refused.
    EXPECT_EQ(requestsTo(u"/auth/v1/token"_s).size(), 1);
}

TEST_F(AccountStoreTest, ResyncPublishesTheProfileAndKeepsTheUsernameWhenThereIsNone)
{
    const QString id = storedUser(3600);
    startAndSettle();
    EXPECT_EQ(store->username(), u"anna"_s);
    EXPECT_EQ(defaults.stringValue(AccountStore::kUsernameKey), u"anna"_s);
    EXPECT_FALSE(store->offline());

    // The profile request answers 500: still signed in, not offline, the dictionary still synced.
    service.injectFault("GET", u"/rest/v1/profiles"_s, FakeHttpAnswer::json(R"({"message":"boom"})", 500));
    service.server().clearRequests();
    run(store->sync());
    EXPECT_EQ(store->phase(), Phase::SignedIn);
    EXPECT_FALSE(store->offline());
    EXPECT_EQ(store->username(), u"anna"_s);
    EXPECT_EQ(requestsTo(u"/rest/v1/user_dictionary"_s).size(), 1);

    // A profile answer of 401 ends the session here.
    service.injectFault("GET", u"/rest/v1/profiles"_s, FakeHttpAnswer::json("{}", 401));
    run(store->sync());
    EXPECT_EQ(store->phase(), Phase::SignedOut);
    EXPECT_EQ(store->username(), QString());
    EXPECT_FALSE(defaults.contains(AccountStore::kUsernameKey));

    // start() runs once per run, also after a sign-out.
    service.server().clearRequests();
    store->start();
    QCoreApplication::processEvents();
    EXPECT_EQ(service.server().requestCount(), 0);
    (void)id;
}

TEST_F(AccountStoreTest, EveryTimeSixHoursPassTheStoreResyncs)
{
    // A day's lifetime leaves 18 hours after the six-hour wait, so the re-sync needs no token
    // refresh.
    storedUser(3600 * 24);
    startAndSettle();
    service.server().clearRequests();
    sleeper.advance(AccountStore::kResyncSeconds - 1);
    EXPECT_EQ(requestsTo(u"/rest/v1/profiles"_s).size(), 0);
    QSignalSpy synced(store.get(), &AccountStore::synced);
    sleeper.advance(1);
    ASSERT_TRUE(waitUntil([&] { return synced.count() == 1; }));
    EXPECT_EQ(requestsTo(u"/rest/v1/profiles"_s).size(), 1);
}

TEST_F(AccountStoreTest, WithoutAServiceAddressTheAccountDoesNothing)
{
    (void)ServiceHosts::setConfiguredBase(u"account"_s, QUrl());
    storedUser(3600);
    // Nothing is waited for afterwards: without an address start() settles on SignedOut before it
    // returns.
    store->start();
    EXPECT_FALSE(store->available());
    EXPECT_EQ(store->phase(), Phase::SignedOut);
    QCoreApplication::processEvents();
    EXPECT_EQ(service.server().requestCount(), 0);
    // The stored item is not even looked up. storedUser() places it with put(), which must not
    // appear among these calls.
    EXPECT_TRUE(secrets.calls().isEmpty());
}

TEST_F(AccountStoreTest, SignOutEndsTheSessionAtOnceAndTellsTheService)
{
    const QString id = signedIn();
    const QString refresh = store->session()->refresh;
    defaults.setString(AccountStore::kUsernameKey, u"anna"_s);
    service.server().clearRequests();
    store->signOut();
    // Checked with no turn of the event loop in between: the local part is done inside signOut(),
    // and the message to the service follows.
    EXPECT_EQ(store->phase(), Phase::SignedOut);
    EXPECT_FALSE(store->session().has_value());
    EXPECT_EQ(store->email(), QString());
    EXPECT_FALSE(defaults.contains(AccountStore::kUsernameKey));
    ASSERT_TRUE(waitUntil([&] { return requestsTo(u"/auth/v1/logout"_s).size() == 1; }));
    EXPECT_FALSE(storedSession().has_value());
    ASSERT_TRUE(waitUntil([&] { return !service.refreshTokenValid(refresh); }));

    // Offline: the sign-out here happens all the same.
    signedIn(u"boris@example.org"_s);
    (void)ServiceHosts::setConfiguredBase(u"account"_s, QUrl(u"http://127.0.0.1:9"_s));
    store->signOut();
    EXPECT_EQ(store->phase(), Phase::SignedOut);
    (void)id;
}

TEST_F(AccountStoreTest, DeletionSignsOutOnlyWhenTheServiceDeletedTheAccount)
{
    const QString id = signedIn();
    // The fault answers one request. The first deletion meets it and keeps the account and the
    // session; the second reaches the service itself.
    service.injectFault("POST", u"/rest/v1/rpc/delete_my_account"_s, FakeHttpAnswer::json(R"({"message":"no"})", 500));
    EXPECT_EQ(run(store->deleteAccount()), AccountStore::deleteFailedText());
    EXPECT_TRUE(store->session().has_value());
    EXPECT_TRUE(service.userExists(id));

    EXPECT_EQ(run(store->deleteAccount()), std::nullopt);
    EXPECT_FALSE(service.userExists(id));
    EXPECT_EQ(store->phase(), Phase::SignedOut);
    EXPECT_FALSE(storedSession().has_value());
    EXPECT_FALSE(AccountStore::deleteConfirmationText().isEmpty());
}

TEST_F(AccountStoreTest, ANewPasswordStillOwedAfterARestartIsAskedForAgain)
{
    storedUser(3600);
    defaults.setBool(AccountStore::kNeedsNewPasswordKey, true);
    startAndSettle();
    EXPECT_TRUE(store->needsNewPassword());
    // Once settled, the flag is removed and not stored as false, so a missing key means that no
    // password is owed.
    store->setNeedsNewPassword(false);
    EXPECT_FALSE(defaults.contains(AccountStore::kNeedsNewPasswordKey));
}

}  // namespace
}  // namespace tolveramin::testing
