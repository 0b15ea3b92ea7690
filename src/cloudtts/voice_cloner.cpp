/*
 * Clones a voice by uploading recordings as one multipart/form-data request and reading the new
 * voice's id from the JSON answer. create() drives the rest: it makes a boundary, lets body() read
 * the files and frame them, sends the result through RemoteTTS::fetch and hands the answer to
 * voiceID(). A failure at any stage is returned at once and the later stages do not run. The
 * boundary is the one value the body and the request header must share.
 */
#include "cloudtts/voice_cloner.h"

#include "core/diagnostics.h"
#include "core/http_client.h"
#include "core/service_hosts.h"
#include "speech/remote_tts.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QUuid>

#include <chrono>

namespace tolveramin {

namespace {

// Multipart framing requires CRLF after each delimiter and header line, and an empty line between
// headers and content.
const QByteArray kCrlf = "\r\n";

// Appends one text part. `name` goes between the quotes unescaped, so it must be a plain literal,
// as in body(); `value` is copied as it is.
void field(QByteArray& body, const QByteArray& boundary, const QByteArray& name, const QByteArray& value)
{
    body += "--" + boundary + kCrlf;
    body += "Content-Disposition: form-data; name=\"" + name + "\"" + kCrlf + kCrlf;
    body += value + kCrlf;
}

// A file name inside the quoted filename parameter: a quote or a line break there would end
// the parameter or the header line and let a crafted name add parts of its own, so they are
// percent-escaped as browsers send them.
QByteArray quotedFileName(const QString& name)
{
    QByteArray out = name.toUtf8();
    // "%" has to be replaced first, since the other replacements insert it: done last, a quote
    // would become "%22" and then "%2522".
    out.replace('%', "%25").replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return out;
}

}  // namespace

// The boundary must not occur inside any part, or the receiver would split the recording there; a
// random UUID makes that practically impossible.
QByteArray VoiceCloner::newBoundary()
{
    return "TOLVERAMIN-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper();
}

QByteArray VoiceCloner::mimeType(const QString& file)
{
    // MatchExtension looks at the name alone, so the recording is not opened here. An unknown
    // extension gives the default type, application/octet-stream, which the next line replaces.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QFileInfo(file).fileName(), QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) return "audio/mpeg";
    return type.name().toUtf8();
}

// Holds all the recordings in memory at once, and the first one that cannot be opened discards
// what was built so far.
Result<QByteArray> VoiceCloner::body(const QString& name, Gender gender, const QStringList& files,
                                     const QByteArray& boundary)
{
    QByteArray body;
    field(body, boundary, "name", name.toUtf8());
    field(body, boundary, "description", QStringLiteral("Создан в TOLVERAMIN").toUtf8());
    const QJsonObject labels{{QStringLiteral("gender"), gender == Gender::Female ? QStringLiteral("female") : QStringLiteral("male")}};
    field(body, boundary, "labels", QJsonDocument(labels).toJson(QJsonDocument::Compact));
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return Failure{FailureKind::Io, QStringLiteral("Не удалось прочитать запись: ") + QFileInfo(path).fileName(),
                           QStringLiteral("voice clone: cannot read ") + Diagnostics::escaped(path) + QStringLiteral(": ")
                               + file.errorString()};
        const QByteArray bytes = file.readAll();
        body += "--" + boundary + kCrlf;
        body += "Content-Disposition: form-data; name=\"files\"; filename=\"" + quotedFileName(QFileInfo(path).fileName())
                + "\"" + kCrlf;
        body += "Content-Type: " + mimeType(path) + kCrlf + kCrlf;
        body += bytes + kCrlf;
    }
    // The two extra dashes mark the end of the whole body; without them the last part counts as
    // unfinished.
    body += "--" + boundary + "--" + kCrlf;
    return body;
}

Result<QString> VoiceCloner::voiceID(const QByteArray& answer)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(answer, &error);
    // object() of a document that is not an object is empty, so the look-up is harmless before the
    // checks below and gives an undefined value.
    const QJsonValue id = doc.object().value(QLatin1String("voice_id"));
    if (error.error != QJsonParseError::NoError || !doc.isObject() || !id.isString())
        return Failure{FailureKind::InvalidInput, QStringLiteral("ElevenLabs: в ответе нет идентификатора голоса."),
                       QStringLiteral("voice clone: answer without voice_id")};
    return id.toString();
}

// The parameters are taken by value because the coroutine may outlive the caller's own strings
// while it is suspended.
QCoro::Task<Result<QString>> VoiceCloner::create(QString name, Gender gender, QStringList files, QString apiKey)
{
    const QByteArray boundary = newBoundary();
    Result<QByteArray> content = body(name, gender, files, boundary);
    if (!content) co_return content.failure();
    HttpRequest request = HttpRequest::post(ServiceHosts::url(QStringLiteral("elevenlabs"), QStringLiteral("/v1/voices/add")),
                                            *content, "multipart/form-data; boundary=" + boundary);
    request.headers.set("xi-api-key", apiKey.toUtf8());
    request.keyService = QStringLiteral("elevenlabs");
    request.transferTimeout = std::chrono::seconds(120);
    const Result<QByteArray> answer = co_await RemoteTTS::fetch(std::move(request), QStringLiteral("ElevenLabs"));
    if (!answer) co_return answer.failure();
    co_return voiceID(*answer);
}

}  // namespace tolveramin
