// The sign-in card's rules (the checks before any request, the moves between its modes by the
// account's answers), the gate's choice of what the main window shows and the account's menu
// entry, against the stateful fake account service on loopback.
#include "ui/account/account_gate_model.h"
#include "ui/account/account_menu_model.h"
#include "ui/account/auth_card_model.h"

#include "account/account_fixture.h"
#include "account/account_sign_in.h"

#include <QSignalSpy>

namespace tolveramin::testing {
namespace {

using namespace Qt::StringLiterals;
using Mode = AuthCardModel::Mode;
using Phase = AccountStore::Phase;
using Row = AccountGateModel::Row;

const QString kEmailMessage = u"Впишите почту, например name@example.com"_s;
const QString kLoginMessage = u"Логин: 3–20 символов, латиница, цифры, _ и точка."_s;
const QString kPasswordMessage = u"Пароль должен быть не короче 6 символов."_s;
const QString kCodeMessage = u"Введите код из письма."_s;

// check() returns the message of the first rule broken, or nullopt when the mode's input may be
// sent. Each mode looks only at the fields it asks for, so a bad login passes in sign-in and a
// missing e-mail passes in the new password.
TEST(AuthCardChecks, TheFirstFailingCheckOfTheModeGivesItsMessage)
{
    struct Case {
        const char* name;
        Mode mode;
        QString email, username, code, password;
        std::optional<QString> message;
    };
    const QString ok = u"anna@example.org"_s;
    const Case cases[] = {
        {"capitals and spaces around the e-mail", Mode::SignIn, u" \tAnna@Example.ORG  "_s, {}, {}, u"secret"_s, std::nullopt},
        {"no domain ending", Mode::SignIn, u"anna@example"_s, {}, {}, u"secret"_s, kEmailMessage},
        {"a one-letter ending", Mode::Reset, u"anna@example.o"_s, {}, {}, {}, kEmailMessage},
        {"a space inside the e-mail", Mode::SignUp, u"an na@example.org"_s, u"anna"_s, {}, u"secret"_s, kEmailMessage},
        {"bad e-mail and short password: only the e-mail", Mode::SignUp, u"x"_s, u"anna"_s, {}, u"123"_s, kEmailMessage},
        {"a login of 3 with _ and .", Mode::SignUp, ok, u" a_.  "_s, {}, u"secret"_s, std::nullopt},
        {"a login of 20", Mode::SignUp, ok, QString(20, u'z'), {}, u"secret"_s, std::nullopt},
        {"a login of 21", Mode::SignUp, ok, QString(21, u'z'), {}, u"secret"_s, kLoginMessage},
        {"a login of two", Mode::SignUp, ok, u"an"_s, {}, u"secret"_s, kLoginMessage},
        {"a space inside the login", Mode::SignUp, ok, u"an na"_s, {}, u"secret"_s, kLoginMessage},
        {"a Cyrillic login", Mode::SignUp, ok, u"анна"_s, {}, u"secret"_s, kLoginMessage},
        {"the login is not checked in sign-in", Mode::SignIn, ok, u"x"_s, {}, u"secret"_s, std::nullopt},
        {"5 characters", Mode::SignIn, ok, {}, {}, u"12345"_s, kPasswordMessage},
        {"6 characters, spaces count", Mode::SignIn, ok, {}, {}, u"  12  "_s, std::nullopt},
        {"a short new password", Mode::NewPassword, {}, {}, {}, u"abc"_s, kPasswordMessage},
        {"no e-mail asked in the new password", Mode::NewPassword, {}, {}, {}, u"abcdef"_s, std::nullopt},
        {"a code with spaces and dashes", Mode::Code, {}, {}, u"12 3-45 6"_s, {}, std::nullopt},
        {"five digits", Mode::ResetCode, {}, {}, u"12345"_s, {}, kCodeMessage},
        // Other scripts' digits are not the service's: six Arabic-Indic digits are no code.
        {"non-ASCII digits", Mode::Code, {}, {}, u"١٢٣٤٥٦"_s, {}, kCodeMessage},
        {"fullwidth digits beside ASCII ones", Mode::Code, {}, {}, u"１２３123"_s, {}, kCodeMessage},
    };
    // Input is normalised before it is checked, as these cases need: the spaces around an e-mail
    // or a login are gone by the time the rules look at it.
    for (const Case& c : cases)
        EXPECT_EQ(AuthCardModel::check(c.mode, AuthCardModel::normalised(c.email, c.username, c.code, c.password)), c.message)
            << c.name;

    // The e-mail is trimmed and put in small letters, the login is trimmed but keeps its capitals,
    // and the password stays as typed. The code keeps only ASCII digits: the dash, the spaces, the
    // Arabic-Indic digit and the x drop out, which leaves 123456.
    const auto input = AuthCardModel::normalised(u" \tAnna@Example.ORG "_s, u"  Vera.K "_s, u"1-2 3٤4x5 6"_s, u" pw "_s);
    EXPECT_EQ(input.email, u"anna@example.org"_s);
    EXPECT_EQ(input.username, u"Vera.K"_s);
    EXPECT_EQ(input.digits, u"123456"_s);
    EXPECT_EQ(input.password, u" pw "_s);
}

// Joins the card and the gate to one store and one sign-in, as the main window needs them: the
// card sends the requests, the store's phase changes, and the gate picks its row from that. Tests
// drive the card and read the result from all three.
class AuthCardModelTest : public AccountFixture {
protected:
    AuthCardModelTest() : signIn(*store, client)
    {
        // Takes the store past its start and leaves it signed out, so the gate begins at the
        // sign-in row and not at the spinner.
        store->markStarted();
        store->signOutLocally();
        card.setParts(store.get(), &signIn);
        gate.setAccount(store.get());
        gate.setSignIn(&signIn);
    }
    // Runs the whole request to its end, so the checks after it see the final state. card.submit()
    // by contrast returns while the request is still going.
    void submit() { run(card.submitNow()); }
    int requests() const { return int(service.server().requests().size()); }

    // The card and the gate keep pointers to this, so it is declared before them and destroyed
    // after them.
    AccountSignIn signIn;
    AuthCardModel card;
    AccountGateModel gate;
};

TEST_F(AuthCardModelTest, BadInputNeverReachesTheService)
{
    card.setEmail(u"anna@"_s);
    card.setPassword(u"secret-1"_s);
    // Forgets whatever was sent while the fixture was set up, so the count below belongs to this
    // submit alone.
    service.server().clearRequests();
    submit();
    EXPECT_EQ(card.shownMessage(), kEmailMessage);
    EXPECT_FALSE(card.good());
    EXPECT_FALSE(card.busy());
    EXPECT_EQ(requests(), 0);
    EXPECT_EQ(card.mode(), Mode::SignIn);
}

// Walks one new account through sign-up, a sign-in that comes too early, a resend and wrong codes,
// up to the right one. The card stays in Code mode throughout the wrong codes, so the user can
// simply try again.
TEST_F(AuthCardModelTest, AnUnconfirmedAccountIsConfirmedWithItsCodeAndTheGateLetsTheUserIn)
{
    EXPECT_EQ(gate.row(), Row::SignIn);
    // Sign-up first, then the user comes back to sign in before confirming.
    card.setMode(Mode::SignUp);
    card.setEmail(u"  New@Example.org "_s);
    card.setUsername(u"vera"_s);
    card.setPassword(u"secret-1"_s);
    submit();
    EXPECT_EQ(card.mode(), Mode::Code);
    EXPECT_EQ(card.shownMessage(), QString());
    EXPECT_EQ(card.email(), u"new@example.org"_s);  // the field shows what was sent
    EXPECT_TRUE(card.subtitle().contains(u"new@example.org"_s));
    EXPECT_FALSE(card.hasSegments());
    EXPECT_TRUE(card.hasResendLink() && card.hasBackLink() && card.hasCode() && !card.hasPassword());

    card.switchTo(Mode::SignIn);
    EXPECT_EQ(card.password(), u"secret-1"_s);  // typed values survive a change of mode
    submit();
    EXPECT_EQ(card.mode(), Mode::Code);
    // The service's refusal is turned into a step forward: the card moves to the code and shows
    // this as a good message, not as an error.
    EXPECT_EQ(card.shownMessage(), u"Почта ещё не подтверждена — мы отправили новый код."_s);
    EXPECT_TRUE(card.good());

    card.resend();
    // resend() returns at once, so its message can be read only after busy() has dropped.
    ASSERT_TRUE(waitUntil([&] { return !card.busy(); }));
    EXPECT_EQ(card.shownMessage(), u"Новый код отправлен на new@example.org"_s);
    EXPECT_TRUE(card.good());

    card.setCode(u"12345"_s);
    submit();
    EXPECT_EQ(card.shownMessage(), kCodeMessage);
    // Six digits pass the card's own check and go to the service, which refuses them; that is why
    // the message differs from the one for 12345.
    card.setCode(u"000 000"_s);
    submit();
    EXPECT_EQ(card.shownMessage(), u"Код неверный или устарел. Отправьте новый."_s);
    EXPECT_FALSE(card.good());
    EXPECT_EQ(card.mode(), Mode::Code);

    // More than one code has been mailed by now, and the newest is the one to use.
    const QString code = service.mailbox(u"new@example.org"_s).last().code;
    // Typed as in "123 - 456": the space and the dash are dropped before the code is sent.
    card.setCode(code.left(3) + u" - "_s + code.mid(3));
    submit();
    EXPECT_FALSE(card.busy());
    EXPECT_EQ(card.mode(), Mode::Code);  // the card stays; the gate moves on
    EXPECT_EQ(store->phase(), Phase::SignedIn);
    EXPECT_EQ(gate.row(), Row::Content);
}

// The mailed code signs the user in before a new password exists. The gate therefore cannot go by
// the phase alone and holds the content back until the password is set.
TEST_F(AuthCardModelTest, AForgottenPasswordIsResetWithTheMailedCodeBeforeTheContentShows)
{
    service.addUser(u"anna@example.org"_s, u"secret-1"_s, u"anna"_s);
    card.setEmail(u"anna@example.org"_s);
    card.setPassword(u"wrong-pw"_s);
    submit();
    EXPECT_EQ(card.shownMessage(), u"Неверная почта или пароль."_s);

    card.switchTo(Mode::Reset);
    EXPECT_EQ(card.shownMessage(), QString());
    EXPECT_TRUE(card.hasEmail() && !card.hasPassword() && !card.hasForgotLink() && card.hasBackLink());
    // The e-mail typed for the sign-in is still in its field, so the reset can be sent without
    // typing it again.
    submit();
    EXPECT_EQ(card.mode(), Mode::ResetCode);
    card.setCode(service.mailbox(u"anna@example.org"_s).last().code);
    submit();
    EXPECT_EQ(card.mode(), Mode::NewPassword);
    // The password tried at sign-in must not remain here, or it could be sent as the new one.
    EXPECT_TRUE(card.password().isEmpty());
    EXPECT_EQ(gate.row(), Row::NewPassword);  // signed in, yet the content waits for the password
    EXPECT_TRUE(card.hasPassword() && !card.hasEmail() && !card.hasSegments());
    // No link leads out of this step; it ends by setting a password.
    EXPECT_FALSE(card.hasForgotLink() || card.hasResendLink() || card.hasBackLink());

    card.setPassword(u"secret-2"_s);
    submit();
    EXPECT_EQ(store->phase(), Phase::SignedIn);
    // Setting the password clears this mark, and with it the gate moves from NewPassword to
    // Content.
    EXPECT_FALSE(store->needsNewPassword());
    EXPECT_EQ(gate.row(), Row::Content);
}

// The card's own message goes with each change of mode, while the link's error belongs to
// AccountSignIn and is shown whenever the card has nothing of its own to say.
TEST_F(AuthCardModelTest, MessagesFollowTheModeAndTheLinksError)
{
    card.setEmail(u"anna@example.org"_s);
    card.setPassword(u"123"_s);
    submit();
    ASSERT_EQ(card.shownMessage(), kPasswordMessage);
    // The tabs clear the message and keep what was typed.
    card.setMode(Mode::SignUp);
    EXPECT_EQ(card.shownMessage(), QString());
    EXPECT_EQ(card.email(), u"anna@example.org"_s);
    EXPECT_EQ(card.password(), u"123"_s);
    EXPECT_TRUE(card.hasUsername());
    EXPECT_FALSE(card.hasForgotLink() || card.hasResendLink() || card.hasBackLink());
    card.setMode(Mode::SignIn);
    // A code belongs to the step it was typed for: switchTo() empties it, though the e-mail and
    // the password survive a change of mode.
    card.setCode(u"123456"_s);
    card.switchTo(Mode::Reset);
    EXPECT_TRUE(card.code().isEmpty());

    // A failed link shows on the card until it has a message of its own.
    run(signIn.handle(QUrl(u"tolveramin://auth#error_description=Token+has+expired"_s)));
    EXPECT_EQ(card.shownMessage(), AccountSignIn::outdatedLinkText());
    EXPECT_FALSE(card.good());
    card.setEmail(u"bad"_s);
    submit();
    EXPECT_EQ(card.shownMessage(), kEmailMessage);
    card.switchTo(Mode::SignIn);
    EXPECT_EQ(card.shownMessage(), AccountSignIn::outdatedLinkText());  // the card never clears it
}

// The links stay usable while a request runs: a resend beside a slow sign-in leaves the card
// busy until the sign-in has answered too.
TEST_F(AuthCardModelTest, TheCardIsBusyUntilEveryRequestHasEnded)
{
    // A refused sign-in held back for 600 ms, long enough for the resend below to be answered
    // first.
    FakeHttpAnswer slow = FakeHttpAnswer::json(R"({"error_code":"invalid_credentials","msg":"Invalid login credentials"})", 400);
    slow.delay = std::chrono::milliseconds(600);
    service.injectFault("POST", u"/auth/v1/token"_s, slow);
    card.setEmail(u"anna@example.org"_s);
    card.setPassword(u"secret-1"_s);
    card.submit();
    ASSERT_TRUE(card.busy());
    card.submit();  // the button does nothing while busy
    card.resend();
    // The resend has finished and shown its message, yet the card must stay busy because the
    // sign-in is still waiting.
    ASSERT_TRUE(waitUntil([&] { return card.shownMessage().startsWith(u"Новый код отправлен"_s); }));
    EXPECT_TRUE(card.busy());
    ASSERT_TRUE(waitUntil([&] { return !card.busy(); }));
    // The later answer wins: the sign-in's refusal replaces the resend's message.
    EXPECT_EQ(card.shownMessage(), u"Неверная почта или пароль."_s);
    int signIns = 0;
    // The comparison adds 1 for each request to the sign-in path. A total of 1 proves that the
    // second submit() sent nothing.
    for (const auto& r : service.server().requests()) signIns += r.path == u"/auth/v1/token"_s;
    EXPECT_EQ(signIns, 1);
}

TEST_F(AuthCardModelTest, TheGateWaitsForTheStartAndShowsTheContentWithoutAnAccountService)
{
    // A store of its own that has not been started, unlike the fixture's, so the gate has to begin
    // at the spinner.
    AccountStore fresh(AccountStore::Parts{&client, &vault, &pronunciation, &defaults, &clock, &sleeper});
    AccountGateModel waiting;
    waiting.setAccount(&fresh);
    EXPECT_EQ(waiting.row(), Row::Spinner);
    // Made after setAccount(), so it counts only what shown() brings about: the single step from
    // the spinner to the sign-in.
    QSignalSpy rows(&waiting, &AccountGateModel::rowChanged);
    waiting.shown();
    ASSERT_TRUE(waitUntil([&] { return waiting.row() == Row::SignIn; }));
    waiting.shown();  // a second showing changes nothing
    EXPECT_EQ(rows.size(), 1);

    AccountClient unconfigured(HttpClient::shared(), QString());
    AccountStore none(AccountStore::Parts{&unconfigured, &vault, &pronunciation, &defaults, &clock, &sleeper});
    AccountGateModel open;
    open.setAccount(&none);
    // With no account service set up there is nothing to sign in to, so the content is open from
    // the first moment, before shown() and without a spinner.
    EXPECT_EQ(open.row(), Row::Content);
    open.shown();
    EXPECT_EQ(open.row(), Row::Content);
    AccountMenuModel menu;
    menu.setAccount(&none);
    EXPECT_TRUE(menu.notSetUp());
    EXPECT_TRUE(menu.shown());
    EXPECT_EQ(menu.title(), u"Вход в аккаунт не настроен"_s);
    AccountGateModel nothing;
    // A gate that was never given an account lets the content through as well.
    EXPECT_EQ(nothing.row(), Row::Content);
}

TEST_F(AuthCardModelTest, TheMenuNamesTheAccountSignsOutAtOnceAndReportsAFailedDeletion)
{
    const QString id = signedIn();
    // Brings in the account's data, from which the menu takes the login name.
    run(store->sync());
    AccountMenuModel menu;
    menu.setAccount(store.get());
    EXPECT_FALSE(menu.notSetUp());
    EXPECT_EQ(menu.title(), u"anna"_s);

    // The service refuses the deletion: the account stays, and the user is told.
    service.injectFault("POST", u"/rest/v1/rpc/delete_my_account"_s, FakeHttpAnswer::json(R"({"message":"no"})", 500));
    // Returns before the service has answered; a refusal arrives later as the menu's problem text.
    menu.deleteAccount();
    ASSERT_TRUE(waitUntil([&] { return !menu.problem().isEmpty(); }));
    EXPECT_EQ(menu.problem(), AccountStore::deleteFailedText());
    EXPECT_EQ(store->phase(), Phase::SignedIn);
    EXPECT_TRUE(service.userExists(id));
    menu.clearProblem();

    // Without a network the session here still ends at once.
    (void)ServiceHosts::setConfiguredBase(u"account"_s, QUrl(u"http://127.0.0.1:9"_s));
    menu.signOut();
    // Read straight after signOut() with no waiting, so the local session must end without the
    // service's reply.
    EXPECT_EQ(store->phase(), Phase::SignedOut);
    EXPECT_FALSE(menu.shown());
    EXPECT_EQ(gate.row(), Row::SignIn);

    // An account without a login name is named by its e-mail.
    (void)ServiceHosts::setConfiguredBase(u"account"_s, service.baseUrl());
    // Puts a ready session into the store in place of a sign-in through the card; the user is made
    // without a login name.
    ASSERT_TRUE(store->save(service.issueSession(service.addUser(u"boris@example.org"_s, u"secret-1"_s, QString()))));
    run(store->sync());
    EXPECT_EQ(store->phase(), Phase::SignedIn);
    EXPECT_EQ(menu.title(), u"boris@example.org"_s);
}

}  // namespace
}  // namespace tolveramin::testing
