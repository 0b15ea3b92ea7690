#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <mutex>
#include <optional>

namespace tolveramin {

// The settings store: typed values under the settings' own names, kept in one JSON file
// ("$XDG_CONFIG_HOME/TOLVERAMIN/defaults.json" for the program) that is rewritten
// atomically (temporary file + rename) on every change, so a crash leaves the old or the
// new file, never half of one.
//
// A value read as another type than it was stored reads as absent. Byte data is stored as
// {"$data": base64}. A file that cannot be parsed is moved aside as
// "defaults.json.corrupt-<time>" and reported in the log; the store then starts empty. A
// file that can neither be read nor moved aside is never written over (changes then last
// for this run only). The program's store also tells the user (FileNotices).
//
// Callable from any thread; `changed` is emitted on the thread that made the change,
// after the lock is released.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    explicit UserDefaults(QString filePath, QObject* parent = nullptr);

    // The program's store. Created on first use from the environment at that time.
    static UserDefaults& standard();

    [[nodiscard]] QString filePath() const { return m_filePath; }

    [[nodiscard]] bool contains(const QString& key) const;
    [[nodiscard]] std::optional<bool> boolValue(const QString& key) const;
    // A whole number; a stored double with a fraction is not one.
    [[nodiscard]] std::optional<qint64> intValue(const QString& key) const;
    // Any number.
    [[nodiscard]] std::optional<double> doubleValue(const QString& key) const;
    [[nodiscard]] std::optional<QString> stringValue(const QString& key) const;
    [[nodiscard]] std::optional<QByteArray> dataValue(const QString& key) const;
    [[nodiscard]] std::optional<QJsonArray> arrayValue(const QString& key) const;
    // A JSON object that is not byte data.
    [[nodiscard]] std::optional<QJsonObject> dictionaryValue(const QString& key) const;
    // The raw stored value (undefined when absent).
    [[nodiscard]] QJsonValue value(const QString& key) const;

    // Each setter stores the value and writes the file; false when the file could not be
    // written (the value is still kept for this run).
    bool setBool(const QString& key, bool value);
    bool setInt(const QString& key, qint64 value);
    bool setDouble(const QString& key, double value);
    bool setString(const QString& key, const QString& value);
    bool setData(const QString& key, const QByteArray& value);
    bool setArray(const QString& key, const QJsonArray& value);
    bool setDictionary(const QString& key, const QJsonObject& value);
    bool setValue(const QString& key, const QJsonValue& value);
    bool remove(const QString& key);

    [[nodiscard]] QStringList keys() const;

signals:
    void changed(const QString& key);

private:
    void loadLocked() const;
    bool storeLocked(const QString& key, const QJsonValue& value, bool& changedOut);
    bool writeLocked() const;
    void notice(const QString& text) const;

    QString m_filePath;
    mutable std::mutex m_lock;
    mutable bool m_loaded = false;
    mutable QJsonObject m_values;
    // Set when the file exists but could neither be read nor moved aside: it is never replaced.
    mutable bool m_writeRefused = false;
    bool m_reportsToUser = false;  // the program's store tells the user through FileNotices
};

}  // namespace tolveramin
