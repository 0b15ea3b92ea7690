/*
 * Gives the account tests their common setup: the fixture points the process-wide account address
 * at its own fake server, builds the store over its members, and clears the address at the end.
 * Helpers run a coroutine to completion and reduce dictionary entries to their source words for
 * comparison.
 */
#pragma once

// One account store wired as the program wires it, against the fake account service on
// loopback, with a fake clock, waits the test releases by hand and a secret store in memory.
#include "account/account_client.h"
#include "account/account_store.h"
#include "account/account_vault.h"
#include "core/http_client.h"
#include "core/service_hosts.h"
#include "core/user_defaults.h"
#include "fakes/fake_account_service.h"
#include "fakes/fake_secret_store.h"
#include "fakes/fake_timer_sleeper.h"
#include "support/wait.h"
#include "textfix/pronunciation.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace tolveramin::testing {

// Makes a new id on each call, so two entries with the same words still differ.
inline Pronunciation::Entry entry(const QString& from, const QString& to)
{
    return {QUuid::createUuid(), from, to};
}

inline QStringList froms(const QList<Pronunciation::Entry>& entries)
{
    QStringList out;
    for (const auto& e : entries) out << e.from;
    return out;
}

// Keeps order and length: an element that is not an object gives an empty string.
inline QStringList froms(const QJsonArray& entries)
{
    QStringList out;
    for (const auto& e : entries) out << e.toObject().value(QLatin1String("from")).toString();
    return out;
}

// Blocks the test until the task ends, while the event loop keeps running so that replies and
// timers arrive.
template <typename T>
T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}
inline void run(QCoro::Task<void> task)
{
    QCoro::waitFor(std::move(task));
}

class AccountFixture : public ::testing::Test {
protected:
    AccountFixture()
        : defaults(dir.filePath(QStringLiteral("defaults.json"))),
          pronunciation(defaults, clock),
          vault(secrets),
          client(HttpClient::shared(), FakeAccountService::kClientKey),
          sleeper(clock)
    {
        (void)ServiceHosts::setConfiguredBase(QStringLiteral("account"), service.baseUrl());
        // The service reads the same fake clock as the store, so moving the clock moves time for
        // both.
        service.setNow([this] { return wallSeconds(); });
        client.setTimeout(std::chrono::milliseconds(1500));
        store = std::make_unique<AccountStore>(AccountStore::Parts{&client, &vault, &pronunciation, &defaults,
                                                                   &clock, &sleeper});
    }
    ~AccountFixture() override
    {
        // The store was given pointers to the other members, so it goes first.
        store.reset();
        (void)ServiceHosts::setConfiguredBase(QStringLiteral("account"), QUrl());
    }

    double wallSeconds() const
    {
        using namespace std::chrono;
        return duration_cast<duration<double>>(clock.wallNow().time_since_epoch()).count();
    }

    // A user of the service whose session the store holds, as after a sign-in.
    QString signedIn(const QString& email = QStringLiteral("anna@example.org"))
    {
        const QString id = service.addUser(email, QStringLiteral("secret-1"), QStringLiteral("anna"));
        EXPECT_TRUE(store->save(service.issueSession(id)));
        return id;
    }

    // Matches the path without its query, so a sign-up is found whatever redirect it carries.
    QList<FakeHttpRequest> requestsTo(const QString& path) const
    {
        QList<FakeHttpRequest> out;
        for (const auto& r : service.server().requests())
            if (r.path == path) out << r;
        return out;
    }

    bool dirty() const { return defaults.boolValue(Pronunciation::kDirtyKey).value_or(false); }
    std::optional<QString> owner() const { return defaults.stringValue(DictionarySync::kOwnerKey); }

    // The order matters: members are built from those declared above them, as defaults from dir
    // and vault from secrets.
    QTemporaryDir dir;
    FakeClock clock;
    UserDefaults defaults;
    Pronunciation pronunciation;
    FakeSecretStore secrets;
    AccountVault vault;
    mutable FakeAccountService service;
    AccountClient client;
    FakeTimerSleeper sleeper;
    std::unique_ptr<AccountStore> store;
};

}  // namespace tolveramin::testing
