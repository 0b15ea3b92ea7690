/*
 * Saves a session through one AccountStore and reads it back through a second one, with the real
 * keyring in between. The two inner blocks stand for two runs of the program: the secret store,
 * the vault and the account store are built anew, while the defaults, the clock and the service
 * carry over. The second block ends with a sign-out, after which the keyring must no longer hold
 * the item.
 */
#include "account/account_client.h"
#include "account/account_store.h"
#include "account/account_vault.h"
#include "core/http_client.h"
#include "core/service_hosts.h"
#include "core/user_defaults.h"
#include "fakes/fake_account_service.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_timer_sleeper.h"
#include "platform/linux/libsecret_secret_store.h"
#include "support/wait.h"
#include "textfix/pronunciation.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin::testing {
namespace {

using namespace Qt::StringLiterals;

// The session kept in the test environment's real GNOME Keyring, as one run leaves it for the next.
TEST(AccountVault, TheSessionOutlivesTheRunInTheKeyringAndSignOutRemovesIt)
{
    // True for an unset variable as well as an empty one. The bus address is needed because
    // libsecret reaches the keyring over the D-Bus session bus.
    if (qEnvironmentVariableIsEmpty("TOLVERAMIN_TEST_KEYRING_PASSWORD") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs the GNOME Keyring of scripts/test-env";
    QTemporaryDir dir;
    FakeClock clock;
    FakeTimerSleeper sleeper(clock);
    UserDefaults defaults(dir.filePath(u"defaults.json"_s));
    Pronunciation pronunciation(defaults, clock);
    FakeAccountService service;
    ASSERT_TRUE(ServiceHosts::setConfiguredBase(u"account"_s, service.baseUrl()).ok());
    AccountClient client(HttpClient::shared(), FakeAccountService::kClientKey);
    const QString id = service.addUser(u"anna@example.org"_s, u"secret-1"_s, u"anna"_s);

    std::optional<AccountSession> saved;
    {
        LibsecretSecretStore keyring(std::chrono::seconds(20));
        AccountVault vault(keyring);
        AccountStore store({&client, &vault, &pronunciation, &defaults, &clock, &sleeper});
        ASSERT_TRUE(store.save(service.issueSession(id)));
        saved = store.session();
        // The save has only been queued so far. It must reach the keyring before the lookup below
        // and before this block destroys the vault.
        ASSERT_TRUE(vault.waitIdle(20000));
        EXPECT_TRUE(store.storageProblem().isEmpty());
        // The item holds the session's JSON object and nothing else.
        const auto item = keyring.lookup(AccountVault::kService, AccountVault::kAccount);
        ASSERT_TRUE(item.ok() && item.value());
        // QJsonObject returns its keys sorted, hence the alphabetical list; one key more or less
        // fails the comparison.
        EXPECT_EQ(QJsonDocument::fromJson(*item.value()).object().keys(),
                  (QStringList{u"access"_s, u"email"_s, u"expires"_s, u"refresh"_s, u"userID"_s}));
    }
    {
        LibsecretSecretStore keyring(std::chrono::seconds(20));
        AccountVault vault(keyring);
        AccountStore store({&client, &vault, &pronunciation, &defaults, &clock, &sleeper});
        store.start();
        ASSERT_TRUE(waitUntil([&] { return store.phase() != AccountStore::Phase::Checking; }, 20000));
        EXPECT_EQ(store.phase(), AccountStore::Phase::SignedIn);
        EXPECT_EQ(store.session(), saved);
        EXPECT_EQ(store.email(), u"anna@example.org"_s);
        store.signOutLocally();
        ASSERT_TRUE(vault.waitIdle(20000));
        const auto item = keyring.lookup(AccountVault::kService, AccountVault::kAccount);
        // A lookup that works and finds nothing is the proof of removal; a failed lookup would
        // prove nothing.
        ASSERT_TRUE(item.ok());
        EXPECT_FALSE(item.value().has_value());
    }
    (void)ServiceHosts::setConfiguredBase(u"account"_s, QUrl());
}

}  // namespace
}  // namespace tolveramin::testing
