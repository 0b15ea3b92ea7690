/*
 * Loads word tables from JSON in the Qt resources and hands out references to the parsed result.
 * list(), pairs() and groups() each go through cached(), which on the first request for a name
 * runs the matching make function; that reads the file with readTable() and checks its shape. Any
 * mismatch ends in broken(), so callers never see a partial table.
 */
#include "speakers/word_tables.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string>

namespace tolveramin::WordTables {

namespace {

using Json = nlohmann::ordered_json;

// Does not return, so the checks below need no error path and may use the value straight after.
[[noreturn]] void broken(const char* name, const char* why)
{
    qFatal("speakers: word table %s.json %s", name, why);
}

Json readTable(const char* name)
{
    QFile file(QStringLiteral(":/tolveramin/speakers/%1.json").arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly)) broken(name, "is missing");
    const QByteArray bytes = file.readAll();
    Json json = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (json.is_discarded()) broken(name, "is no JSON");
    return json;
}

QString text(const Json& value, const char* name)
{
    if (!value.is_string()) broken(name, "holds a value that is no string");
    return QString::fromStdString(value.get<std::string>());
}

QStringList strings(const Json& array, const char* name)
{
    if (!array.is_array()) broken(name, "holds no array");
    QStringList out;
    for (const auto& value : array) out << text(value, name);
    return out;
}

// Tables live for the whole process; the map owns them, so references stay valid.
template <typename T>
const T& cached(const char* name, T (*make)(const char*))
{
    // Each T has its own lock and map, so one name requested through both list() and pairs() is
    // parsed and kept separately for each.
    static std::mutex lock;
    static std::map<std::string, T> tables;
    std::lock_guard guard(lock);
    auto it = tables.find(name);
    // make() runs with the lock held, so threads asking together parse the table once. It must not
    // call cached() for the same T, because std::mutex is not recursive.
    if (it == tables.end()) it = tables.emplace(name, make(name)).first;
    return it->second;
}

QStringList makeList(const char* name)
{
    return strings(readTable(name), name);
}

QList<QPair<QString, QString>> makePairs(const char* name)
{
    // Kept in a named variable because items() only refers to the object; iterating over a
    // temporary would leave it dangling.
    const Json json = readTable(name);
    if (!json.is_object()) broken(name, "holds no object");
    QList<QPair<QString, QString>> out;
    for (const auto& [key, value] : json.items())
        out.append({QString::fromStdString(key), text(value, name)});
    return out;
}

QList<QPair<QString, QStringList>> makeGroups(const char* name)
{
    const Json json = readTable(name);
    if (!json.is_object()) broken(name, "holds no object");
    QList<QPair<QString, QStringList>> out;
    for (const auto& [key, value] : json.items())
        out.append({QString::fromStdString(key), strings(value, name)});
    return out;
}

}  // namespace

const QStringList& list(const char* name)
{
    return cached<QStringList>(name, makeList);
}

const QList<QPair<QString, QString>>& pairs(const char* name)
{
    return cached<QList<QPair<QString, QString>>>(name, makePairs);
}

const QList<QPair<QString, QStringList>>& groups(const char* name)
{
    return cached<QList<QPair<QString, QStringList>>>(name, makeGroups);
}

}  // namespace tolveramin::WordTables
