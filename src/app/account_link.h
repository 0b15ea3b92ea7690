#pragma once

#include <QString>

#include <memory>

namespace tolveramin {

class AccountClient;
class AccountSignIn;
class AccountStore;
class AccountVault;
class Pronunciation;
class SecretStore;
class UserDefaults;

// The account as the program builds it from two settings: "accountBase", the account service's
// origin (https, or a loopback stand-in for tests), and "accountClientKey", its public client
// key. Both are empty by default, and then the account does nothing: no request, no secret-store
// item, nobody asked to sign in.
class AccountLink {
public:
    static inline const QString kBaseKey = QStringLiteral("accountBase");
    static inline const QString kClientKeyKey = QStringLiteral("accountClientKey");

    AccountLink(SecretStore& secrets, Pronunciation& pronunciation, UserDefaults& defaults);
    ~AccountLink();

    [[nodiscard]] AccountStore& store() { return *m_store; }
    // The operations behind the sign-in card and the e-mail links.
    [[nodiscard]] AccountSignIn& signIn() { return *m_signIn; }

private:
    std::unique_ptr<AccountVault> m_vault;
    std::unique_ptr<AccountClient> m_client;
    std::unique_ptr<AccountStore> m_store;
    std::unique_ptr<AccountSignIn> m_signIn;
};

}  // namespace tolveramin
