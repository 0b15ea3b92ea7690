#pragma once

#include "platform/secret_store.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace tolveramin {

// The Secret Service through libsecret (GNOME Keyring, KWallet). Items carry the
// attributes "service" and "account", so `secret-tool lookup service S account A` finds
// them too; new items go into the default collection.
//
// Every call blocks its thread until the service answers, at most `timeout`: a call still
// running then is cancelled and left to end on its own thread, and the caller gets
// FailureKind::TimedOut. The time limit is generous because the keyring may ask the user
// to unlock it first. No D-Bus session, or no Secret Service on it, gives
// FailureKind::NoSecretStore.
class LibsecretSecretStore final : public SecretStore {
public:
    explicit LibsecretSecretStore(std::chrono::milliseconds timeout = std::chrono::seconds(60));

    Result<std::optional<QByteArray>> lookup(const QString& service, const QString& account) override;
    Result<void> store(const QString& service, const QString& account, const QString& label,
                       const QByteArray& secret) override;
    Result<void> remove(const QString& service, const QString& account) override;
    void stopWaiting() override;

private:
    std::chrono::milliseconds m_timeout;
    std::shared_ptr<std::atomic<bool>> m_stopped = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace tolveramin
