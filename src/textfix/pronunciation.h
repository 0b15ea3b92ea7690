#pragma once

#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tolveramin {

class Clock;
class UserDefaults;
namespace text { class Regex; }

// The user's pronunciation replacements for all games: each a written form and the form to
// speak («Тарвен» → «Т+арвен»). Every text to be spoken goes through apply() just before the
// stress marks become accents. Written forms match as whole words (no letter or digit of any
// script directly before or after) without regard to case; longer forms go first.
//
// Stored under the user-defaults key "pronunciation.entries" as the bytes of a compact JSON
// array of {"id", "from", "to"}; every local change also sets "pronunciation.dirty", which the
// account service reads and clears. A stored value that cannot be read is kept aside under
// "pronunciation.entries.corrupt-<time>" and reported, so the next change cannot overwrite
// the user's list.
//
// Main thread only; no lock.
class Pronunciation : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QUuid id;
        QString from;
        QString to;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    static inline const QString kEntriesKey = QStringLiteral("pronunciation.entries");
    static inline const QString kDirtyKey = QStringLiteral("pronunciation.dirty");

    explicit Pronunciation(UserDefaults& defaults, const Clock& clock, QObject* parent = nullptr);
    ~Pronunciation() override;

    [[nodiscard]] const QList<Entry>& entries() const { return m_entries; }
    // Replaces the list: one change (saved, cache dropped, marked dirty, listener called).
    void setEntries(QList<Entry> entries);
    // Adds one replacement at the front, replacing an entry with the same written form (any
    // case). Both forms are trimmed of blanks and tabs; an empty one changes nothing. One call
    // is one change. Says which of the three it was.
    enum class Added { Skipped, New, Replaced };
    Added add(const QString& from, const QString& to);
    // Deletes the entry with this id (one change when there was one).
    void remove(const QUuid& id);

    // While set, a change of the list is stored and the cache dropped, but it is not marked
    // dirty and the listener is not called: for the list fetched from the user's account.
    [[nodiscard]] bool applyingRemote() const { return m_applyingRemote; }
    void setApplyingRemote(bool remote) { m_applyingRemote = remote; }

    // Called after every local change; the account service installs it.
    void setOnLocalChange(std::function<void()> listener) { m_onLocalChange = std::move(listener); }

    // The text with every replacement made. The compiled patterns are kept until the next change.
    [[nodiscard]] QString apply(const QString& text) const;

    // Russian, empty unless the stored list could not be read at start (it was kept aside).
    [[nodiscard]] const QString& problemText() const { return m_problemText; }

    // The JSON form shared with dictionary packs.
    [[nodiscard]] static QJsonArray toJson(const QList<Entry>& entries);
    // None when any entry lacks "id", "from" or "to", has another type or a malformed id.
    [[nodiscard]] static std::optional<QList<Entry>> fromJson(const QJsonArray& array);

signals:
    // After every change of the list, local or remote.
    void entriesChanged();

private:
    struct Compiled;
    void changed();
    void load();

    UserDefaults& m_defaults;
    const Clock& m_clock;
    QList<Entry> m_entries;
    bool m_applyingRemote = false;
    std::function<void()> m_onLocalChange;
    QString m_problemText;
    mutable std::shared_ptr<const std::vector<Compiled>> m_compiled;
};

}  // namespace tolveramin
