#pragma once

// API keys in the test session's keyring (GNOME Keyring under scripts/test-env) for the length
// of a test: the program started by the test finds them there, and they go when this goes.
#include "platform/linux/libsecret_secret_store.h"
#include "speech/api_key_store.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tolveramin::testing {

class SessionKeys {
public:
    SessionKeys() = default;
    SessionKeys(const SessionKeys&) = delete;
    SessionKeys& operator=(const SessionKeys&) = delete;
    ~SessionKeys()
    {
        for (const QString& provider : m_saved) (void)m_keyring.remove(ApiKeyStore::kService, provider);
    }

    // `provider` as the key store names it ("openAI", "elevenLabs"…).
    bool save(const QString& provider, const QByteArray& key)
    {
        if (!m_keyring.store(ApiKeyStore::kService, provider, QStringLiteral("e2e"), key).ok()) return false;
        m_saved << provider;
        return true;
    }

private:
    LibsecretSecretStore m_keyring;
    QStringList m_saved;
};

}  // namespace tolveramin::testing
