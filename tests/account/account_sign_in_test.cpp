/*
 * Takes sign-up, sign-in, password recovery and mailed links through AccountSignIn, checking both
 * what the caller gets back and what the store holds afterwards. An Outcome names the next step
 * and may carry a message; a message with Next::Done is a refusal. Codes and tokens come from the
 * fake service's mailbox and sessions, so the flows use values the service itself accepts. What
 * the store holds when a link is opened decides whether the link is ignored, followed or put to
 * the user.
 */
#include "account/account_sign_in.h"

#include "account_fixture.h"

namespace tolveramin::testing {
namespace {

using namespace Qt::StringLiterals;
using Next = AccountSignIn::Next;
using Outcome = AccountSignIn::Outcome;
using Phase = AccountStore::Phase;

class AccountSignInTest : public AccountFixture {
protected:
    // Built on the store the base constructor has made. markStarted takes the place of start(),
    // which the last test uses to read a stored session.
    AccountSignInTest() : signIn(*store, client) { store->markStarted(); }
    AccountSignIn signIn;
};

TEST_F(AccountSignInTest, ANewAccountIsConfirmedWithTheMailedCodeAndSignedIn)
{
    EXPECT_EQ(run(signIn.signUp(u"new@example.org"_s, u"vera"_s, u"secret-1"_s)), (Outcome{Next::EnterCode, std::nullopt}));
    const auto mails = service.mailbox(u"new@example.org"_s);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(mails.first().link.startsWith(u"tolveramin://auth#"_s));

    // Not confirmed yet: signing in asks for the code and sends a new one.
    EXPECT_EQ(run(signIn.signIn(u"new@example.org"_s, u"secret-1"_s)), (Outcome{Next::EnterCode, std::nullopt}));
    EXPECT_EQ(requestsTo(u"/auth/v1/resend"_s).size(), 1);
    EXPECT_EQ(run(signIn.verify(u"new@example.org"_s, u"000000"_s, false)),
              (Outcome{Next::Done, u"Код неверный или устарел. Отправьте новый."_s}));

    // The sign-in above mailed a second code, so the newest mail is the one to read.
    const QString code = service.mailbox(u"new@example.org"_s).last().code;
    EXPECT_EQ(run(signIn.verify(u"new@example.org"_s, code, false)), Outcome{});
    EXPECT_EQ(store->phase(), Phase::SignedIn);
    EXPECT_EQ(store->username(), u"vera"_s);
    EXPECT_EQ(store->email(), u"new@example.org"_s);
}

TEST_F(AccountSignInTest, SignUpAndSignInRefusalsGiveTheUsersMessage)
{
    // The stored login is "anna", so "Anna" below shows that logins are compared without case,
    // while the message keeps the user's spelling.
    service.addUser(u"anna@example.org"_s, u"secret-1"_s, u"anna"_s);
    service.server().clearRequests();
    // A taken login sends no sign-up at all.
    EXPECT_EQ(run(signIn.signUp(u"x@example.org"_s, u"Anna"_s, u"secret-1"_s)),
              (Outcome{Next::Done, u"Логин «Anna» уже занят. Выберите другой."_s}));
    EXPECT_EQ(requestsTo(u"/auth/v1/signup"_s).size(), 0);
    // The service answers 200 with no identities for an address that has an account.
    EXPECT_EQ(run(signIn.signUp(u"anna@example.org"_s, u"anna2"_s, u"secret-1"_s)),
              (Outcome{Next::Done, u"Эта почта уже зарегистрирована. Войдите во вкладке «Вход»."_s}));
    EXPECT_EQ(run(signIn.signIn(u"anna@example.org"_s, u"wrong"_s)), (Outcome{Next::Done, u"Неверная почта или пароль."_s}));
    EXPECT_EQ(store->phase(), Phase::Checking);

    (void)ServiceHosts::setConfiguredBase(u"account"_s, QUrl(u"http://127.0.0.1:9"_s));
    // The loopback address is accepted as a base, but with nothing listening there the request
    // fails in transport, which must not read as a wrong password.
    EXPECT_EQ(run(signIn.signIn(u"anna@example.org"_s, u"secret-1"_s)),
              (Outcome{Next::Done, AccountClient::noConnectionText()}));
}

TEST_F(AccountSignInTest, ARecoveryCodeOwesANewPasswordBeforeTheWindowOpens)
{
    service.addUser(u"anna@example.org"_s, u"secret-1"_s, u"anna"_s);
    store->signOutLocally();
    EXPECT_EQ(run(signIn.requestReset(u"anna@example.org"_s)), std::nullopt);
    const QString code = service.mailbox(u"anna@example.org"_s).last().code;
    // The last argument marks a recovery code. The code is right, yet the caller is sent to choose
    // a password and the phase stays SignedOut until that is done.
    EXPECT_EQ(run(signIn.verify(u"anna@example.org"_s, code, true)), (Outcome{Next::NewPassword, std::nullopt}));
    EXPECT_EQ(store->phase(), Phase::SignedOut);
    EXPECT_TRUE(store->needsNewPassword());
    // The debt is written to the defaults too, so it outlasts the running program; once paid, the
    // key is removed rather than stored as false.
    EXPECT_TRUE(defaults.boolValue(AccountStore::kNeedsNewPasswordKey).value_or(false));

    // A refused password leaves the debt in place, and the next try can still pay it.
    EXPECT_EQ(run(signIn.setNewPassword(u"secret-1"_s)), u"Новый пароль совпадает со старым."_s);
    EXPECT_EQ(run(signIn.setNewPassword(u"secret-2"_s)), std::nullopt);
    EXPECT_FALSE(store->needsNewPassword());
    EXPECT_FALSE(defaults.contains(AccountStore::kNeedsNewPasswordKey));
    EXPECT_EQ(store->phase(), Phase::SignedIn);
}

TEST_F(AccountSignInTest, LinksFromTheServicesMails)
{
    const QString id = service.addUser(u"anna@example.org"_s, u"secret-1"_s, u"anna"_s);
    // One token pair serves the whole table, so signing out locally between rows must leave it
    // valid at the service.
    const QJsonObject tokens = service.issueSession(id);
    const QString access = tokens.value(u"access_token"_s).toString();
    const QString refresh = tokens.value(u"refresh_token"_s).toString();
    const QString fine = u"tolveramin://auth#access_token=%1&refresh_token=%2"_s.arg(access, refresh);
    struct Case {
        const char* name;
        QString link;
        std::optional<FakeHttpAnswer> userAnswer;  // instead of the service's own
        QString linkError;
        bool signedIn;
        bool needsNewPassword;
    };
    // The first three rows are dropped without a word, because the scheme is another one or a
    // token is missing; in the third, access_token is empty. Error links do set a text: the
    // "expired" row is recognised with plus signs for spaces and INVALID in capitals. Two tokens
    // are not enough either, as the service must answer with a user that has an id and an e-mail.
    const Case cases[] = {
        {"another scheme", u"https://auth#access_token=%1&refresh_token=%2"_s.arg(access, refresh), {}, {}, false, false},
        {"only an access token", u"tolveramin://auth#access_token=%1"_s.arg(access), {}, {}, false, false},
        {"empty values and names", u"tolveramin://auth#access_token=&=x&&refresh_token=%1"_s.arg(refresh), {}, {}, false, false},
        {"expired", u"tolveramin://auth#error=access_denied&error_description=Email+link+is+INVALID+or+has+expired"_s,
         {}, AccountSignIn::outdatedLinkText(), false, false},
        // The link's own words never reach the user.
        {"another error", u"tolveramin://auth#error_description=Call%20%2B1-555%20now"_s, {},
         AccountSignIn::failedLinkText(), false, false},
        {"an error wins over tokens", fine + u"&error=server_error"_s, {}, AccountSignIn::failedLinkText(), false, false},
        {"user request fails", u"tolveramin://auth#access_token=nope&refresh_token=%1"_s.arg(refresh), {},
         AccountSignIn::failedLinkText(), false, false},
        {"no connection", fine, FakeHttpAnswer{.status = 200, .headers = {}, .body = {}, .delay = {}, .chunks = {}, .closeMidBody = true},
         AccountSignIn::failedLinkText(), false, false},
        {"a user without an e-mail", fine, FakeHttpAnswer::json(R"({"id":"u-1"})"), AccountSignIn::failedLinkText(), false, false},
        {"a user without an id", fine, FakeHttpAnswer::json(R"({"email":"x@example.org"})"), AccountSignIn::failedLinkText(), false, false},
        {"percent-encoded tokens", u"tolveramin://auth#access_token=%1&refresh_token=%2"_s.arg(
             QString::fromLatin1(QUrl::toPercentEncoding(access)), QString::fromLatin1(QUrl::toPercentEncoding(refresh))),
         {}, {}, true, false},
        // The query's "type" wins over the fragment's.
        {"recovery", u"tolveramin://auth?type=recovery#access_token=%1&refresh_token=%2&type=signup"_s.arg(access, refresh),
         {}, {}, true, true},
        {"signup over recovery", u"tolveramin://auth?type=signup#access_token=%1&refresh_token=%2&type=recovery"_s.arg(access, refresh),
         {}, {}, true, false},
    };
    for (const Case& c : cases) {
        // Clears what the last row left. A session still held could make the next link be ignored,
        // and an old error or flag would pass for the new row's.
        store->signOutLocally();
        store->setLinkError(QString());
        store->setNeedsNewPassword(false);
        // An injected answer serves one request: the percent-encoded row, which follows the
        // injected ones, reaches the service itself and signs in.
        if (c.userAnswer) service.injectFault("GET", u"/auth/v1/user"_s, *c.userAnswer);
        run(signIn.handle(QUrl(c.link)));
        EXPECT_EQ(store->linkError(), c.linkError) << c.name;
        EXPECT_EQ(store->session().has_value(), c.signedIn) << c.name;
        EXPECT_EQ(store->needsNewPassword(), c.needsNewPassword) << c.name;
        if (c.signedIn) {
            EXPECT_EQ(store->session()->userID, id) << c.name;
            EXPECT_EQ(store->email(), u"anna@example.org"_s) << c.name;
            // The recovery row expects SignedIn as well, with the password still owed, whereas a
            // recovery code keeps the phase at SignedOut.
            EXPECT_EQ(store->phase(), Phase::SignedIn) << c.name;
        }
    }
}

// Any page can open a "tolveramin://" link: it never takes an account in use, a failed one
// leaves the held session as it was, and one for another account waits for the user.
TEST_F(AccountSignInTest, ALinkNeverTakesTheAccountInUseAndAsksBeforeSwitching)
{
    const QString anna = signedIn();
    // The first part needs an account in full use, so the test stops if the sync doesn't end in
    // SignedIn.
    run(store->sync());
    ASSERT_EQ(store->phase(), Phase::SignedIn);
    const QString other = service.addUser(u"boris@example.org"_s, u"secret-1"_s, u"boris"_s);
    const QJsonObject tokens = service.issueSession(other);
    const QString link = u"tolveramin://auth#access_token=%1&refresh_token=%2"_s.arg(
        tokens.value(u"access_token"_s).toString(), tokens.value(u"refresh_token"_s).toString());

    // Signed in, nothing owed: the link is left alone, not even sent to the service.
    service.server().clearRequests();
    run(signIn.handle(QUrl(link)));
    run(signIn.handle(QUrl(u"tolveramin://auth#error_description=expired"_s)));
    EXPECT_EQ(store->session()->userID, anna);
    EXPECT_TRUE(store->linkError().isEmpty());
    EXPECT_TRUE(service.server().requests().isEmpty());

    // A reset owed for Anna: Boris's link is checked, then waits for the answer.
    store->setNeedsNewPassword(true);
    run(signIn.handle(QUrl(link)));
    // The address of the waiting account is what the user is asked about; Anna's session stays
    // until the answer.
    EXPECT_EQ(signIn.switchEmail(), u"boris@example.org"_s);
    EXPECT_EQ(store->session()->userID, anna);
    signIn.answerSwitch(false);
    EXPECT_TRUE(signIn.switchEmail().isEmpty());
    EXPECT_EQ(store->session()->userID, anna);
    EXPECT_TRUE(store->needsNewPassword());

    // A link that fails keeps Anna's session.
    run(signIn.handle(QUrl(u"tolveramin://auth#access_token=nope&refresh_token=nope"_s)));
    EXPECT_EQ(store->session()->userID, anna);
    EXPECT_EQ(store->linkError(), AccountSignIn::failedLinkText());

    // The link declined earlier still works, since saying no used up neither token.
    run(signIn.handle(QUrl(link)));
    ASSERT_EQ(signIn.switchEmail(), u"boris@example.org"_s);
    signIn.answerSwitch(true);
    // The name and phase arrive from the service after answerSwitch returns, so the test polls for
    // them.
    ASSERT_TRUE(waitUntil([&] { return store->username() == u"boris"_s && store->phase() == Phase::SignedIn; }, 5000));
    EXPECT_EQ(store->session()->userID, other);
    EXPECT_TRUE(store->linkError().isEmpty());
    EXPECT_EQ(store->email(), u"boris@example.org"_s);
    EXPECT_FALSE(store->needsNewPassword());  // Anna's reset stays with Anna
    // A second answer has nothing left to take.
    signIn.answerSwitch(true);
    EXPECT_EQ(store->session()->userID, other);
}

// A first launch opened by a link: the link waits until the stored session has been read, and
// then leaves the account found there alone.
TEST_F(AccountSignInTest, ALinkAtStartWaitsForTheStoredSession)
{
    const QString anna = signedIn();
    // The session may reach the secret store some time after signedIn returns; without this wait
    // the second store could find nothing there.
    ASSERT_TRUE(waitUntil([&] {
        const auto stored = secrets.lookup(AccountVault::kService, AccountVault::kAccount);
        return stored.ok() && stored.value().has_value();
    }));
    const QString boris = service.addUser(u"boris@example.org"_s, u"secret-1"_s, u"boris"_s);
    const QJsonObject tokens = service.issueSession(boris);

    // A second store on the same vault and defaults plays the restarted program.
    AccountStore restarted(AccountStore::Parts{&client, &vault, &pronunciation, &defaults, &clock, &sleeper});
    AccountSignIn links(restarted, client);
    restarted.start();
    ASSERT_EQ(restarted.phase(), Phase::Checking);
    // The phase is still Checking when the link is opened. By the time handle ends, the stored
    // session is in place, and Boris's valid link neither replaces it nor asks to switch.
    run(links.handle(QUrl(u"tolveramin://auth#access_token=%1&refresh_token=%2"_s.arg(
        tokens.value(u"access_token"_s).toString(), tokens.value(u"refresh_token"_s).toString()))));
    ASSERT_TRUE(restarted.session().has_value());
    EXPECT_EQ(restarted.session()->userID, anna);
    EXPECT_TRUE(links.switchEmail().isEmpty());
}

}  // namespace
}  // namespace tolveramin::testing
