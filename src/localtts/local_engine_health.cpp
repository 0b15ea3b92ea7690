/*
 * Parses the health answer strictly for its three required flags and leniently for the rest, and
 * gives either a complete value or none.
 */
#include "localtts/local_engine_health.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tolveramin {

std::optional<LocalEngineHealth> LocalEngineHealth::decode(const QByteArray& body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    // Checked before reading because toBool() turns a value of another type into false: "ru": 1
    // would pass for a missing voice, while here it makes the whole answer invalid.
    for (const char* key : {"ru", "uk", "mt"})
        if (!o.value(QLatin1String(key)).isBool()) return std::nullopt;
    LocalEngineHealth h;
    h.ru = o.value(QLatin1String("ru")).toBool();
    h.uk = o.value(QLatin1String("uk")).toBool();
    h.mt = o.value(QLatin1String("mt")).toBool();
    // Optional keys of the wrong type are treated as absent rather than failing the poll.
    if (o.value(QLatin1String("error")).isString()) h.error = o.value(QLatin1String("error")).toString();
    if (o.value(QLatin1String("quality")).isString()) h.quality = o.value(QLatin1String("quality")).toString();
    if (o.value(QLatin1String("done")).isBool()) h.done = o.value(QLatin1String("done")).toBool();
    if (o.value(QLatin1String("llm")).isBool()) h.llm = o.value(QLatin1String("llm")).toBool();
    return h;
}

}  // namespace tolveramin
