#include "account/dictionary_sync.h"

#include "account/account_client.h"
#include "core/diagnostics.h"
#include "core/user_defaults.h"
#include "reader/sleeper.h"

#include <QJsonDocument>
#include <QSet>

namespace tolveramin {

using Entry = Pronunciation::Entry;

namespace {

// What the account holds, read from the download's reply; none when the reply cannot be read
// (a list that is not one, an entry without its members): that counts as a failed download,
// so a broken row never replaces the user's list.
struct AccountList {
    bool hasRow = false;
    QList<Entry> entries;
};

std::optional<AccountList> readAccountList(const AccountReply& reply)
{
    if (!reply.json || !reply.json->isArray()) return std::nullopt;
    const QJsonArray rows = reply.json->toArray();
    if (rows.isEmpty()) return AccountList{};
    if (!rows.first().isObject()) return std::nullopt;
    const QJsonValue value = rows.first().toObject().value(QLatin1String("entries"));
    if (value.isUndefined() || value.isNull()) return AccountList{true, {}};
    if (!value.isArray()) return std::nullopt;
    auto entries = Pronunciation::fromJson(value.toArray());
    if (!entries) return std::nullopt;
    return AccountList{true, std::move(*entries)};
}

}  // namespace

DictionarySync::DictionarySync(Parts parts, QObject* parent) : QObject(parent), m_parts(std::move(parts)) {}

bool DictionarySync::unsent() const
{
    return m_parts.defaults->boolValue(Pronunciation::kDirtyKey).value_or(false);
}

void DictionarySync::apply(const QList<Entry>& entries)
{
    m_parts.pronunciation->setApplyingRemote(true);
    m_parts.pronunciation->setEntries(entries);
    m_parts.pronunciation->setApplyingRemote(false);
}

// `first` in its order, then every entry of `second` whose written form (any case) `first`
// does not have.
QList<Entry> DictionarySync::merged(const QList<Entry>& first, const QList<Entry>& second)
{
    QSet<QString> taken;
    for (const Entry& entry : first) taken.insert(entry.from.toLower());
    QList<Entry> out = first;
    for (const Entry& entry : second)
        if (!taken.contains(entry.from.toLower())) out.append(entry);
    return out;
}

void DictionarySync::takeBackKeptAside(const QString& userID)
{
    const QString key = kUnsentPrefix + userID;
    const auto data = m_parts.defaults->dataValue(key);
    if (!data) return;
    std::optional<QList<Entry>> kept;
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (document.isArray()) kept = Pronunciation::fromJson(document.array());
    if (!kept) {
        Diagnostics::write(QStringLiteral("account: unreadable unsent dictionary edits were dropped"));
        m_parts.defaults->remove(key);
        return;
    }
    const auto owner = m_parts.defaults->stringValue(kOwnerKey);
    // Without an owner the local list is the user's own (made while signed out): it joins in.
    apply(owner ? *kept : merged(*kept, m_parts.pronunciation->entries()));
    m_parts.defaults->setString(kOwnerKey, userID);
    m_parts.defaults->setBool(Pronunciation::kDirtyKey, true);
    m_parts.defaults->remove(key);
}

QCoro::Task<void> DictionarySync::sync()
{
    const auto session = m_parts.session();
    if (!session) co_return;
    const QString userID = session->userID;
    m_parts.pronunciation->setOnLocalChange([self = QPointer(this)] {
        if (self && self->m_parts.session()) self->scheduleUpload();
    });

    QPointer self(this);
    const AccountReply reply = co_await m_parts.client->downloadDictionary(session->access, userID);
    if (!self || !reply.ok) co_return;
    const auto now = m_parts.session();
    if (!now || now->userID != userID) co_return;  // signed out or switched while downloading
    const auto account = readAccountList(reply);
    if (!account) {
        Diagnostics::write(QStringLiteral("account: the dictionary reply could not be read; the local list stays"));
        co_return;
    }

    UserDefaults& defaults = *m_parts.defaults;
    auto owner = defaults.stringValue(kOwnerKey);
    if (owner && *owner != userID && unsent()) {
        // The list of an account that was switched away from without a sign-out: keep it for
        // that account's next sign-in instead of wiping it.
        defaults.setData(kUnsentPrefix + *owner,
                         QJsonDocument(Pronunciation::toJson(m_parts.pronunciation->entries())).toJson(QJsonDocument::Compact));
    }
    if (owner != userID) takeBackKeptAside(userID);
    owner = defaults.stringValue(kOwnerKey);
    const QList<Entry> local = m_parts.pronunciation->entries();

    bool send = false;
    if (!owner) {
        const QList<Entry> list = merged(account->entries, local);
        apply(list);
        defaults.setString(kOwnerKey, userID);
        if (list.size() <= account->entries.size() && account->hasRow) {
            defaults.setBool(Pronunciation::kDirtyKey, false);
        } else {
            // Marked unsent before it goes out: a failed upload must not let the next re-sync
            // take the account's shorter list in its place.
            defaults.setBool(Pronunciation::kDirtyKey, true);
            send = true;
        }
    } else if (*owner == userID) {
        if (unsent()) {
            send = true;
        } else if (account->hasRow) {
            apply(account->entries);
        } else if (!local.isEmpty()) {
            defaults.setBool(Pronunciation::kDirtyKey, true);
            send = true;
        }
    } else {
        apply(account->entries);
        defaults.setBool(Pronunciation::kDirtyKey, false);
    }
    if (send) {
        co_await upload();
        if (!self) co_return;
    }
    const auto after = m_parts.session();
    if (after && after->userID == userID) defaults.setString(kOwnerKey, userID);
}

QCoro::Task<bool> DictionarySync::upload()
{
    if (!m_parts.session()) co_return false;
    QPointer self(this);
    const AccountTokenState state = co_await m_parts.freshToken();
    if (!self || state != AccountTokenState::Fresh) co_return false;
    const auto session = m_parts.session();
    if (!session) co_return false;
    const QList<Entry> sent = m_parts.pronunciation->entries();
    const AccountReply reply =
        co_await m_parts.client->uploadDictionary(session->access, session->userID, Pronunciation::toJson(sent));
    if (!self) co_return false;
    const auto now = m_parts.session();
    if (reply.ok && now && now->userID == session->userID) {
        m_parts.defaults->setString(kOwnerKey, session->userID);
        // A change made while the list was on its way is not on the account yet.
        if (m_parts.pronunciation->entries() == sent) m_parts.defaults->setBool(Pronunciation::kDirtyKey, false);
    }
    if (!reply.ok)
        Diagnostics::write(QStringLiteral("account: dictionary upload failed (status %1%2); the list stays unsent")
                               .arg(reply.status)
                               .arg(reply.net ? QStringLiteral(", no answer") : QString()));
    emit uploaded(reply.ok);
    co_return reply.ok;
}

void DictionarySync::scheduleUpload()
{
    const quint64 generation = ++m_uploadGeneration;
    const QPointer<DictionarySync> guard(this);
    Sleeper* const sleeper = m_parts.sleeper;
    [](QPointer<DictionarySync> self, Sleeper* sleeper, quint64 generation) -> QCoro::Task<void> {
        co_await sleeper->sleep(kUploadDelaySeconds);
        if (!self || generation != self->m_uploadGeneration) co_return;  // a later change took over
        co_await self->upload();
    }(guard, sleeper, generation);
}

QList<Entry> DictionarySync::signOut(const QString& userID)
{
    ++m_uploadGeneration;
    QList<Entry> kept;
    if (unsent() && !userID.isEmpty()) {
        kept = m_parts.pronunciation->entries();
        m_parts.defaults->setData(kUnsentPrefix + userID,
                                  QJsonDocument(Pronunciation::toJson(kept)).toJson(QJsonDocument::Compact));
    }
    apply({});
    m_parts.defaults->remove(kOwnerKey);
    m_parts.defaults->setBool(Pronunciation::kDirtyKey, false);
    return kept;
}

void DictionarySync::forgetKeptAside(const QString& userID)
{
    m_parts.defaults->remove(kUnsentPrefix + userID);
}

}  // namespace tolveramin
