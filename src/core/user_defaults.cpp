/*
 * Holds the settings as one JSON object in memory, reads it from disk on first access and rewrites
 * the whole file when a change alters it. The typed getters go through value() and the typed
 * setters and remove() through setValue(), so locking, loading and signalling sit in few places.
 * Functions ending in Locked expect the caller to hold m_lock. That mutex is not recursive, so
 * they must not call the public accessors.
 */
#include "core/user_defaults.h"

#include "core/atomic_file.h"
#include "core/data_folder.h"
#include "core/diagnostics.h"
#include "core/file_notices.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <cmath>

namespace tolveramin {

namespace {
const QString kDataMark = QStringLiteral("$data");

// An object counts as byte data only when the mark is its single key and holds a string: {"$data":
// "QUI="} is data, while {"$data": "QUI=", "x": 1} stays a dictionary.
bool isData(const QJsonValue& v)
{
    if (!v.isObject()) return false;
    const QJsonObject o = v.toObject();
    return o.size() == 1 && o.value(kDataMark).isString();
}
}  // namespace

UserDefaults::UserDefaults(QString filePath, QObject* parent)
    : QObject(parent), m_filePath(std::move(filePath))
{
}

UserDefaults& UserDefaults::standard()
{
    // Static initialisation runs the lambda once even when several threads arrive together, and
    // m_reportsToUser is set before another thread can get the pointer, so it needs no lock.
    static UserDefaults* store = [] {
        auto* s = new UserDefaults(DataFolder::configPath() + QStringLiteral("/defaults.json"));
        s->m_reportsToUser = true;
        return s;
    }();
    return *store;
}

void UserDefaults::loadLocked() const
{
    if (m_loaded) return;
    // Set before the read, so a failed load is neither repeated nor reported again by later calls.
    m_loaded = true;
    QFile file(m_filePath);
    // A missing file is the normal first run: the store is empty and writing stays allowed.
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        // The settings are still in there: a write would replace them with the few changed now.
        m_writeRefused = true;
        Diagnostics::write(QStringLiteral("defaults: cannot read %1: %2; not writing it")
                               .arg(m_filePath, file.errorString()));
        notice(QStringLiteral("Не удалось прочитать файл настроек; изменения настроек действуют до выхода из программы."));
        return;
    }
    file.close();
    // The handle above only proved that the file opens. If no bytes come back here, an error is
    // filled in by hand so that the file takes the same move-aside path as damaged JSON.
    const std::optional<QByteArray> bytes = AtomicFile::readCapped(m_filePath);
    QJsonParseError error{};
    QJsonDocument doc;
    if (bytes) doc = QJsonDocument::fromJson(*bytes, &error);
    else error.error = QJsonParseError::DocumentTooLarge;
    // Valid JSON with another top level, such as [1], also counts as damaged, because m_values can
    // only hold an object.
    if (error.error == QJsonParseError::NoError && doc.isObject()) {
        m_values = doc.object();
        return;
    }
    // Keep the damaged file for the user instead of overwriting it with the next change.
    const std::optional<QString> aside = AtomicFile::moveAside(m_filePath, QDateTime::currentDateTimeUtc());
    // The file is still at its path, so the next write would replace it; refusing writes keeps its
    // content.
    if (!aside) {
        m_writeRefused = true;
        Diagnostics::write(QStringLiteral("defaults: unreadable settings %1 (%2) could not be moved aside; not writing it")
                               .arg(m_filePath, error.errorString()));
        notice(QStringLiteral("Файл настроек повреждён и не может быть отложен; изменения настроек не сохраняются."));
        return;
    }
    Diagnostics::write(QStringLiteral("defaults: unreadable settings moved to %1 (%2)")
                           .arg(*aside, error.errorString()));
    notice(QStringLiteral("Файл настроек повреждён: он сохранён как «%1», настройки сброшены.")
               .arg(QFileInfo(*aside).fileName()));
}

void UserDefaults::notice(const QString& text) const
{
    // Reached with m_lock held, from loading and from writing, so nothing that post() runs on this
    // thread may call back into this store.
    if (m_reportsToUser) FileNotices::shared().post(text);
}

bool UserDefaults::writeLocked() const
{
    // No message here: loadLocked() reported the reason when it set the flag.
    if (m_writeRefused) return false;
    // m_values already has the change, so after a failed write the next successful one carries it
    // to disk too.
    const Result<void> written = AtomicFile::write(m_filePath, QJsonDocument(m_values).toJson(QJsonDocument::Indented));
    if (!written) {
        Diagnostics::write(QStringLiteral("defaults: ") + written.failure().logText);
        notice(QStringLiteral("Не удалось сохранить настройки: изменения действуют до выхода из программы."));
    }
    return written.ok();
}

// An undefined value means removal. The result tells about the file, while changedOut tells
// whether the value in memory differs from before; the two are independent.
bool UserDefaults::storeLocked(const QString& key, const QJsonValue& value, bool& changedOut)
{
    loadLocked();
    const QJsonValue old = m_values.value(key);
    if (value.isUndefined()) {
        changedOut = !old.isUndefined();
        if (!changedOut) return true;
        m_values.remove(key);
    } else {
        changedOut = old != value;
        // Storing the value that is already there neither rewrites the file nor leads to a signal.
        if (!changedOut) return true;
        m_values.insert(key, value);
    }
    return writeLocked();
}

bool UserDefaults::setValue(const QString& key, const QJsonValue& value)
{
    bool didChange = false;
    bool written;
    {
        std::lock_guard guard(m_lock);
        written = storeLocked(key, value, didChange);
    }
    // The guard's block has ended, so a directly connected slot can read the store without
    // deadlocking. A failed write does not hold the signal back, since the new value is already in
    // effect.
    if (didChange) emit changed(key);
    return written;
}

QJsonValue UserDefaults::value(const QString& key) const
{
    std::lock_guard guard(m_lock);
    loadLocked();
    return m_values.value(key);
}

bool UserDefaults::contains(const QString& key) const
{
    // A missing key gives an undefined value, whereas a stored JSON null is a value and counts as
    // present.
    return !value(key).isUndefined();
}

QStringList UserDefaults::keys() const
{
    std::lock_guard guard(m_lock);
    loadLocked();
    return m_values.keys();
}

std::optional<bool> UserDefaults::boolValue(const QString& key) const
{
    const QJsonValue v = value(key);
    if (!v.isBool()) return std::nullopt;
    return v.toBool();
}

std::optional<qint64> UserDefaults::intValue(const QString& key) const
{
    const QJsonValue v = value(key);
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    // 3.0 passes as 3; 2.5 fails because its floor is 2. The bound is 2^53, up to which a double
    // represents every whole number exactly, and it also keeps the cast below in range.
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9.007199254740992e15)
        return std::nullopt;
    return qint64(d);
}

std::optional<double> UserDefaults::doubleValue(const QString& key) const
{
    const QJsonValue v = value(key);
    if (!v.isDouble()) return std::nullopt;
    return v.toDouble();
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const
{
    const QJsonValue v = value(key);
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

std::optional<QByteArray> UserDefaults::dataValue(const QString& key) const
{
    const QJsonValue v = value(key);
    if (!isData(v)) return std::nullopt;
    // Strict decoding makes a damaged string read as absent instead of giving partial bytes.
    const auto decoded = QByteArray::fromBase64Encoding(
        v.toObject().value(kDataMark).toString().toLatin1(),
        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

std::optional<QJsonArray> UserDefaults::arrayValue(const QString& key) const
{
    const QJsonValue v = value(key);
    if (!v.isArray()) return std::nullopt;
    return v.toArray();
}

std::optional<QJsonObject> UserDefaults::dictionaryValue(const QString& key) const
{
    const QJsonValue v = value(key);
    if (!v.isObject() || isData(v)) return std::nullopt;
    return v.toObject();
}

bool UserDefaults::setBool(const QString& key, bool v) { return setValue(key, QJsonValue(v)); }
bool UserDefaults::setInt(const QString& key, qint64 v) { return setValue(key, QJsonValue(v)); }
bool UserDefaults::setDouble(const QString& key, double v)
{
    // JSON has no NaN or infinity: such a value is not stored.
    if (!std::isfinite(v)) return false;
    return setValue(key, QJsonValue(v));
}
bool UserDefaults::setString(const QString& key, const QString& v)
{
    return setValue(key, QJsonValue(v));
}
bool UserDefaults::setData(const QString& key, const QByteArray& v)
{
    // JSON strings cannot carry arbitrary bytes, so they are wrapped as Base64, which is plain
    // ASCII and survives the Latin-1 conversion unchanged.
    return setValue(key, QJsonObject{{kDataMark, QString::fromLatin1(v.toBase64())}});
}
bool UserDefaults::setArray(const QString& key, const QJsonArray& v)
{
    return setValue(key, QJsonValue(v));
}
bool UserDefaults::setDictionary(const QString& key, const QJsonObject& v)
{
    return setValue(key, QJsonValue(v));
}
// Undefined is what storeLocked() takes as removal; removing an absent key writes nothing.
bool UserDefaults::remove(const QString& key) { return setValue(key, QJsonValue::Undefined); }

}  // namespace tolveramin
