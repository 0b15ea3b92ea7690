/*
 * Checks the account client from both ends: the request as the fake server recorded it and the
 * reply as the client decoded it. Tests that count requests clear the server's list first and then
 * run a call to completion. The address and error-text tests need no server. The account address
 * is shared by the whole process, so the tests that change it set it back to an empty URL.
 */
#include "account_fixture.h"

#include <functional>

namespace tolveramin::testing {
namespace {

using namespace Qt::StringLiterals;

class AccountClientTest : public AccountFixture {};

// Each route as the service receives it: method, target with its query still encoded, the
// headers and the body. Bearer "token" is a session's access token; without one the public
// client key stands in.
TEST_F(AccountClientTest, EveryRouteGoesOutInItsExactForm)
{
    const QByteArray key = FakeAccountService::kClientKey.toUtf8();
    const QByteArray redirect = "?redirect_to=tolveramin%3A%2F%2Fauth";
    struct Case {
        // A function rather than a ready task: a QCoro task starts running when it is created, so
        // tasks stored in the table would send their requests before the loop clears the list.
        std::function<QCoro::Task<AccountReply>()> send;
        QByteArray method;
        QByteArray target;
        QByteArray bearer;
        QByteArray body;  // compact JSON as QJsonDocument writes it (keys sorted); empty: none
        QByteArray prefer;
    };
    // Some arguments are chosen to show in the output: the user id "u 1" must arrive as "u%201" in
    // the query, and uploading an empty dictionary still sends "entries" as []. Deleting the
    // account expects the body "{}", while logging out, a POST as well, expects an empty one.
    const QList<Case> cases = {
        {[&] { return client.signInWithPassword(u"a@b.c"_s, u"pw"_s); }, "POST",
         "/auth/v1/token?grant_type=password", key, R"({"email":"a@b.c","password":"pw"})", {}},
        {[&] { return client.refreshSession(u"r1"_s); }, "POST", "/auth/v1/token?grant_type=refresh_token", key,
         R"({"refresh_token":"r1"})", {}},
        {[&] { return client.usernameAvailable(u"anna"_s); }, "POST", "/rest/v1/rpc/username_available", key,
         R"({"name":"anna"})", {}},
        {[&] { return client.signUp(u"a@b.c"_s, u"pw"_s, u"anna"_s); }, "POST", "/auth/v1/signup" + redirect, key,
         R"({"data":{"username":"anna"},"email":"a@b.c","password":"pw"})", {}},
        {[&] { return client.verify(u"recovery"_s, u"a@b.c"_s, u"123456"_s); }, "POST", "/auth/v1/verify", key,
         R"({"email":"a@b.c","token":"123456","type":"recovery"})", {}},
        {[&] { return client.resendSignUpCode(u"a@b.c"_s); }, "POST", "/auth/v1/resend" + redirect, key,
         R"({"email":"a@b.c","options":{"email_redirect_to":"tolveramin://auth"},"type":"signup"})", {}},
        {[&] { return client.requestRecovery(u"a@b.c"_s); }, "POST", "/auth/v1/recover" + redirect, key,
         R"({"email":"a@b.c"})", {}},
        {[&] { return client.setPassword(u"token"_s, u"pw2"_s); }, "PUT", "/auth/v1/user", "token",
         R"({"password":"pw2"})", {}},
        {[&] { return client.fetchUser(u"token"_s); }, "GET", "/auth/v1/user", "token", {}, {}},
        {[&] { return client.logout(u"token"_s); }, "POST", "/auth/v1/logout", "token", {}, {}},
        {[&] { return client.deleteMyAccount(u"token"_s); }, "POST", "/rest/v1/rpc/delete_my_account", "token", "{}",
         {}},
        {[&] { return client.profile(u"token"_s, u"u 1"_s); }, "GET", "/rest/v1/profiles?select=username&id=eq.u%201",
         "token", {}, {}},
        {[&] { return client.downloadDictionary(u"token"_s, u"u1"_s); }, "GET",
         "/rest/v1/user_dictionary?select=entries&user_id=eq.u1", "token", {}, {}},
        {[&] { return client.uploadDictionary(u"token"_s, u"u1"_s, QJsonArray{}); }, "POST",
         "/rest/v1/user_dictionary?on_conflict=user_id", "token", R"({"entries":[],"user_id":"u1"})",
         "resolution=merge-duplicates,return=minimal"},
        // An authorised request without a session's token carries the public key.
        {[&] { return client.api(u"/rest/v1/profiles?select=username"_s, "GET", std::nullopt, QString()); }, "GET",
         "/rest/v1/profiles?select=username", key, {}, {}},
    };
    for (const Case& c : cases) {
        // Drops what the previous case sent, so the count of 1 below proves that this call made
        // one request and that first() is its own.
        service.server().clearRequests();
        const AccountReply reply = run(c.send());
        // The reply is checked for a transport failure and nothing more, since the made-up token
        // and ids need not be accepted by the service.
        EXPECT_FALSE(reply.net) << c.target.constData();
        const auto requests = service.server().requests();
        ASSERT_EQ(requests.size(), 1) << c.target.constData();
        const FakeHttpRequest& r = requests.first();
        EXPECT_EQ(r.method, c.method) << c.target.constData();
        EXPECT_EQ(r.target, c.target);
        EXPECT_EQ(r.headers.value("apikey"), key) << c.target.constData();
        EXPECT_EQ(r.headers.value("Content-Type"), "application/json") << c.target.constData();
        EXPECT_EQ(r.headers.value("Authorization"), "Bearer " + c.bearer) << c.target.constData();
        EXPECT_EQ(r.headers.find("Prefer").value_or("<none>"), c.prefer.isEmpty() ? "<none>" : c.prefer)
            << c.target.constData();
        EXPECT_EQ(r.body, c.body) << c.target.constData();
    }
}

TEST_F(AccountClientTest, RepliesKeepStatusJsonAndTransportApart)
{
    service.server().clearRequests();
    // A bare JSON truth value is a reply too.
    AccountReply reply = run(client.usernameAvailable(u"nobody"_s));
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.status, 200);
    ASSERT_TRUE(reply.json.has_value());
    EXPECT_TRUE(reply.json->isBool() && reply.json->toBool());

    // The injected answer replaces the service's own. A 502 with HTML is still an HTTP answer: net
    // stays false and the status is kept, while the unreadable body leaves json empty and the user
    // gets the general message.
    service.injectFault("GET", u"/auth/v1/user"_s, FakeHttpAnswer::bytes("<html>oops</html>", "text/html", 502));
    reply = run(client.fetchUser(u"token"_s));
    EXPECT_FALSE(reply.ok);
    EXPECT_FALSE(reply.net);
    EXPECT_EQ(reply.status, 502);
    EXPECT_FALSE(reply.json.has_value());
    EXPECT_EQ(AccountClient::why(reply.object()), u"Что-то пошло не так. Попробуйте ещё раз."_s);

    // 4000 ms is past the 1500 ms timeout set by the fixture, so the client gives up first. With
    // no HTTP answer there is no status either, hence net with status 0.
    FakeHttpAnswer slow = FakeHttpAnswer::json("{}");
    slow.delay = std::chrono::milliseconds(4000);
    service.injectFault("GET", u"/auth/v1/user"_s, slow);
    reply = run(client.fetchUser(u"token"_s));
    EXPECT_TRUE(reply.net);
    EXPECT_EQ(reply.status, 0);

    // No address configured: nothing is sent anywhere, the key included.
    (void)ServiceHosts::setConfiguredBase(u"account"_s, QUrl());
    EXPECT_FALSE(client.configured());
    service.server().clearRequests();
    reply = run(client.fetchUser(u"token"_s));
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(service.server().requestCount(), 0);
}

TEST(AccountServiceAddress, OnlyHttpsOriginsOrLoopbackStandInsAreTaken)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://accounts.example.org", true},
        {"https://accounts.example.org:8443/", true},
        {"http://127.0.0.1:5400", true},
        {"http://accounts.example.org", false},       // a key in the clear
        {"https://user@accounts.example.org", false},
        {"https://accounts.example.org/rest", false},  // an origin has no path
        {"http://192.168.1.5:5400", false},
    };
    for (const auto& [text, taken] : cases) {
        const QUrl url{QString::fromLatin1(text)};
        EXPECT_EQ(ServiceHosts::setConfiguredBase(u"account"_s, url).ok(), taken) << text;
        EXPECT_EQ(ServiceHosts::base(u"account"_s).isValid(), taken) << text;
        if (taken) {
            QUrl route = url;
            route.setPath(u"/auth/v1/user"_s);
            EXPECT_TRUE(ServiceHosts::belongsTo(route, u"account"_s)) << text;
            EXPECT_FALSE(ServiceHosts::belongsTo(QUrl(u"https://elsewhere.example.org/auth/v1/user"_s), u"account"_s));
        }
    }
    (void)ServiceHosts::setConfiguredBase(u"account"_s, QUrl());
    EXPECT_FALSE(ServiceHosts::base(u"account"_s).isValid());
    // An https origin is not enough: the address of "openai" can't be set this way.
    EXPECT_FALSE(ServiceHosts::setConfiguredBase(u"openai"_s, QUrl(u"https://x.example.org"_s)).ok());
}

TEST(AccountClientWhy, ErrorRepliesBecomeTheUsersMessage)
{
    // A known string code decides even when a message is present, as in the first row, where "x"
    // is not shown. With a numeric code the message matters: the 422 row passes "Plain text"
    // through, and the database error in the 500 row reads as a taken login. The rate limit is
    // also found in the message, whatever its case. With neither a known code nor a text, the
    // general message is left.
    const std::pair<QJsonObject, QString> cases[] = {
        {{{"error_code", "invalid_credentials"}, {"msg", "x"}}, u"Неверная почта или пароль."_s},
        {{{"error_code", "email_exists"}}, u"Эта почта уже зарегистрирована. Войдите во вкладке «Вход»."_s},
        {{{"code", "user_already_exists"}}, u"Эта почта уже зарегистрирована. Войдите во вкладке «Вход»."_s},
        {{{"error_code", "weak_password"}}, u"Пароль слишком простой. Нужно не меньше 6 символов."_s},
        {{{"error_code", "otp_expired"}}, u"Код неверный или устарел. Отправьте новый."_s},
        {{{"error_code", "email_address_invalid"}}, u"Похоже, почта написана с ошибкой."_s},
        {{{"error_code", "same_password"}}, u"Новый пароль совпадает со старым."_s},
        {{{"error_code", "over_email_send_rate_limit"}}, u"Слишком много писем подряд. Подождите немного и попробуйте снова."_s},
        {{{"msg", "Email RATE LIMIT exceeded"}}, u"Слишком много писем подряд. Подождите немного и попробуйте снова."_s},
        {{{"code", 500}, {"msg", "Database error saving new user"}}, u"Этот логин уже занят. Выберите другой."_s},
        {{{"error_code", "unexpected_failure"}}, u"Этот логин уже занят. Выберите другой."_s},
        {{{"error_description", "Something odd"}}, u"Something odd"_s},
        {{{"code", 422}, {"msg", "Plain text"}}, u"Plain text"_s},
        // "error_code" wins over "code", and codes compare with case.
        {{{"error_code", "Invalid_Credentials"}, {"code", "invalid_credentials"}}, u"Что-то пошло не так. Попробуйте ещё раз."_s},
        {{}, u"Что-то пошло не так. Попробуйте ещё раз."_s},
    };
    for (const auto& [reply, message] : cases)
        EXPECT_EQ(AccountClient::why(reply), message) << QJsonDocument(reply).toJson(QJsonDocument::Compact).constData();
}

}  // namespace
}  // namespace tolveramin::testing

namespace tolveramin::testing {
namespace {

using namespace Qt::StringLiterals;

// The stand-in keeps each user's rows to that user, as the real service's row rules do.
TEST_F(AccountClientTest, RowsAreReadAndWrittenOnlyByTheirOwner)
{
    const QString anna = service.addUser(u"anna@example.org"_s, u"secret-1"_s, u"anna"_s);
    const QString boris = service.addUser(u"boris@example.org"_s, u"secret-1"_s, u"boris"_s);
    // Boris's row holds one entry, so an overwrite by the empty upload below would show as a size
    // of 0.
    service.setDictionaryRow(boris, QJsonArray{QJsonObject{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                                           {"from", "Boris"}, {"to", "Борис"}}});
    const QString annaToken = service.issueSession(anna).value(u"access_token"_s).toString();

    // Anna's own valid token with Boris's id: the service goes by the token's user, not by the id
    // in the request.
    const AccountReply write = run(client.uploadDictionary(annaToken, boris, QJsonArray{}));
    EXPECT_EQ(write.status, 403);
    EXPECT_EQ(service.dictionaryRow(boris)->size(), 1);
    // A foreign row is filtered out rather than refused: the read succeeds with an empty array
    // where the write got 403.
    const AccountReply read = run(client.downloadDictionary(annaToken, boris));
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.json->toArray(), QJsonArray());
    EXPECT_EQ(run(client.profile(u"not-a-token"_s, anna)).status, 401);
}

}  // namespace
}  // namespace tolveramin::testing
