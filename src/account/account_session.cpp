/*
 * Converts a session to the compact JSON kept in the secret store and back, using the same five
 * member names in both directions. Reading is all or nothing: a parse error or a wrong member
 * yields no session.
 */
#include "account/account_session.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tolveramin {

QByteArray AccountSession::toJson() const
{
    const QJsonObject object{{QStringLiteral("access"), access},   {QStringLiteral("refresh"), refresh},
                             {QStringLiteral("expires"), expires}, {QStringLiteral("userID"), userID},
                             {QStringLiteral("email"), email}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<AccountSession> AccountSession::fromJson(const QByteArray& data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    // A missing member reads as undefined, so this one type test covers absence too; an empty
    // string passes.
    for (const char* text : {"access", "refresh", "userID", "email"})
        if (!o.value(QLatin1String(text)).isString()) return std::nullopt;
    if (!o.value(QLatin1String("expires")).isDouble())
        return std::nullopt;
    // The values fill the struct by position, so their order must follow the field declarations.
    return AccountSession{o.value(QLatin1String("access")).toString(), o.value(QLatin1String("refresh")).toString(),
                          o.value(QLatin1String("expires")).toDouble(), o.value(QLatin1String("userID")).toString(),
                          o.value(QLatin1String("email")).toString()};
}

}  // namespace tolveramin
