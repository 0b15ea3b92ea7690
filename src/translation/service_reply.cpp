/*
 * Maps an HTTP reply to success or a Failure carrying two texts: a Russian message for the user,
 * and a log line with the service and the status but nothing of the body. The checks run from
 * specific to general: success, key error named in the body, known status codes, then any other
 * status with the start of the body.
 */
#include "translation/service_reply.h"

#include <QStringDecoder>

namespace tolveramin {

Result<void> checkServiceReply(const HttpResponse& response, const QString& service)
{
    if (response.isSuccess()) return {};
    const QByteArray head = response.body.left(300);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString start = decoder.decode(head);
    // A cut in the middle of a character is not malformed; anything else is shown as nothing.
    if (decoder.hasError()) start.clear();

    const QString log = QStringLiteral("%1: HTTP %2").arg(service.toLower()).arg(response.status);
    // Tested before the status, so a 400 that names a bad key becomes KeyRejected instead of the
    // general "ошибка 400".
    if (head.contains("API key not valid") || head.contains("API_KEY_INVALID"))
        return Failure{FailureKind::KeyRejected, service + QStringLiteral(": неверный API-ключ."), log};
    switch (response.status) {
    case 401:
    case 403:
        if (service == QLatin1String("Azure"))
            return Failure{FailureKind::KeyRejected,
                           QStringLiteral("Azure: неверный ключ или регион (ключ работает только в регионе своего ресурса)."),
                           log};
        return Failure{FailureKind::KeyRejected,
                       service + QStringLiteral(": неверный API-ключ или у ключа нет нужных прав."), log};
    case 402:
    case 429:
        return Failure{FailureKind::HttpStatus,
                       service + QStringLiteral(": закончились символы на тарифе или превышен лимит запросов."), log};
    default:
        // The body text goes in last, so a "%1" inside it is not taken for a placeholder. With no
        // body text, trimmed() drops the blank left after the full stop.
        return Failure{FailureKind::HttpStatus,
                       QStringLiteral("%1: ошибка %2. %3").arg(service).arg(response.status).arg(start).trimmed(), log};
    }
}

}  // namespace tolveramin
