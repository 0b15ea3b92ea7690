#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tolveramin {

// The user's secret store (on Linux the Secret Service: GNOME Keyring, KWallet). One item
// per (service, account) pair; the item's data are the secret's bytes and nothing else.
//
// Every call blocks its caller until the store answers or the implementation's own time
// limit runs out, so callers keep these calls off the main thread. Implementations are
// safe to call from any thread. A store that cannot be reached (no D-Bus session, no
// Secret Service, no answer in time) gives a Failure, never a hang.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The item's data, or nothing when there is no such item.
    virtual Result<std::optional<QByteArray>> lookup(const QString& service,
                                                     const QString& account) = 0;

    // Creates the item or replaces the data of the existing one in one step: when this
    // fails, the item keeps its old data. `label` is what a keyring manager shows.
    virtual Result<void> store(const QString& service, const QString& account,
                               const QString& label, const QByteArray& secret) = 0;

    // Deletes the item; a missing item is no failure.
    virtual Result<void> remove(const QString& service, const QString& account) = 0;

    // For quitting: from now on every call, those waiting now included, gives up at once
    // (FailureKind::TimedOut) instead of waiting for a store that may never answer.
    virtual void stopWaiting() {}
};

}  // namespace tolveramin
