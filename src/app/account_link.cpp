#include "app/account_link.h"

#include "account/account_client.h"
#include "account/account_sign_in.h"
#include "account/account_store.h"
#include "account/account_vault.h"
#include "core/clock.h"
#include "core/http_client.h"
#include "core/service_hosts.h"
#include "core/user_defaults.h"
#include "reader/sleeper.h"

#include <QUrl>

namespace tolveramin {

AccountLink::AccountLink(SecretStore& secrets, Pronunciation& pronunciation, UserDefaults& defaults)
{
    const QString base = defaults.stringValue(kBaseKey).value_or(QString()).trimmed();
    // A refused address is logged and leaves the account without one.
    (void)ServiceHosts::setConfiguredBase(QStringLiteral("account"), base.isEmpty() ? QUrl() : QUrl(base));
    m_vault = std::make_unique<AccountVault>(secrets);
    m_client = std::make_unique<AccountClient>(HttpClient::shared(),
                                               defaults.stringValue(kClientKeyKey).value_or(QString()).trimmed());
    m_store = std::make_unique<AccountStore>(AccountStore::Parts{m_client.get(), m_vault.get(), &pronunciation,
                                                                 &defaults, &Clock::system(), &Sleeper::real()});
    m_signIn = std::make_unique<AccountSignIn>(*m_store, *m_client);
}

// The store goes first: its tasks use the client and the vault; the vault then lets a last
// write (a sign-out just before quitting) reach the secret store.
AccountLink::~AccountLink()
{
    m_signIn.reset();
    m_store.reset();
    m_client.reset();
    m_vault.reset();
}

}  // namespace tolveramin
