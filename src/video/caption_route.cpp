/*
 * Turns one parsed request into a verdict through a chain of early returns, keeping no state
 * between calls. Method, address and origin are checked first, then path, guard header and token,
 * and the JSON body is parsed only for a request that passed them all. Header lookups use
 * lower-case names, so the request's headers must be keyed that way.
 */
#include "video/caption_route.h"

#include "core/text.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace tolveramin {
namespace {

CaptionRoute answer(int status)
{
    CaptionRoute out;
    out.status = status;
    return out;
}

bool hostIsOurs(const QString& host, quint16 port)
{
    // The port is required: with port 47811, "LOCALHOST:47811" passes, while a bare "localhost"
    // fails.
    const QString suffix = QStringLiteral(":%1").arg(port);
    if (!host.endsWith(suffix)) return false;
    const QString name = host.first(host.size() - suffix.size()).toLower();
    return name == u"127.0.0.1" || name == u"localhost" || name == u"[::1]";
}

// No Origin (a plain local client) or a browser extension's own origin; a web page, a
// sandboxed frame ("null") or anything else is refused.
bool originAllowed(const QHash<QString, QString>& headers)
{
    const auto origin = headers.constFind(QStringLiteral("origin"));
    if (origin == headers.cend()) return true;
    return origin->startsWith(QStringLiteral("chrome-extension://"))
           || origin->startsWith(QStringLiteral("moz-extension://"));
}

// Compares without stopping at the first difference, so the answer's timing tells nothing
// about how much of a guess was right.
bool sameToken(const QString& given, const QString& token)
{
    // A missing token header reads as an empty string, so an empty configured token would match it
    // without this check.
    if (token.isEmpty() || given.size() != token.size()) return false;
    char16_t diff = 0;
    for (qsizetype i = 0; i < token.size(); ++i) diff |= given[i].unicode() ^ token[i].unicode();
    return diff == 0;
}

}  // namespace

CaptionRoute CaptionRoute::of(const HTTPRequest& request, const Rules& rules)
{
    if (request.method == u"OPTIONS") return answer(403);
    const QHash<QString, QString>& headers = request.headers;
    // A request without Host yields an empty string here, which lacks the port suffix and gets
    // 403.
    if (!hostIsOurs(headers.value(QStringLiteral("host")), rules.port)) return answer(403);
    if (!originAllowed(headers)) return answer(403);

    const bool caption = request.path == u"/caption";
    const bool translate = request.path == u"/translate";
    if (request.method != u"POST" || (!caption && !translate)) return answer(400);
    if (headers.value(QLatin1StringView(kGuardHeader)) != u"1") return answer(400);
    if (!sameToken(headers.value(QLatin1StringView(kTokenHeader)), rules.token)) return answer(403);

    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject() || json.object().isEmpty()) return answer(400);
    const QJsonObject object = json.object();
    const QJsonValue text = object.value(QStringLiteral("text"));
    if (!text.isString()) return answer(400);
    // Trimming comes before the cut, so surrounding blanks don't use up the limit, and text of
    // blanks alone gets 400.
    const QString trimmed = text.toString().trimmed();
    if (trimmed.isEmpty()) return answer(400);

    CaptionRoute out;
    out.text = text::graphemePrefix(trimmed, kTextLimit);
    if (caption) {
        out.kind = Kind::Caption;
        out.status = 204;
        return out;
    }
    out.kind = Kind::Translate;
    out.status = 200;
    const QJsonValue context = object.value(QStringLiteral("context"));
    // A context of another type is ignored and the translation still goes ahead.
    if (context.isString()) out.context = text::graphemePrefix(context.toString(), kContextLimit);
    return out;
}

}  // namespace tolveramin
