#include "video/http_request.h"

#include <QStringDecoder>
#include <QStringList>

#include <optional>

namespace tolveramin {
namespace {

using Outcome = HTTPParse::Outcome;

HTTPParse refuse(int status)
{
    HTTPParse out;
    out.outcome = Outcome::Refuse;
    out.status = status;
    return out;
}

QString trimSpacesAndTabs(QStringView value)
{
    qsizetype from = 0, to = value.size();
    while (from < to && (value[from] == u' ' || value[from] == u'\t')) ++from;
    while (to > from && (value[to - 1] == u' ' || value[to - 1] == u'\t')) --to;
    return value.sliced(from, to - from).toString();
}

// A plain decimal number of at most 18 digits (anything longer is far past any limit);
// none for an empty value, a sign, a space inside or any other character.
std::optional<qint64> decimal(const QString& value, bool& tooLong)
{
    tooLong = false;
    if (value.isEmpty()) return std::nullopt;
    qint64 n = 0;
    for (QChar c : value) {
        if (c < u'0' || c > u'9') return std::nullopt;
        if (n > 99'999'999'999'999'999LL / 10) {
            tooLong = true;
            return std::nullopt;
        }
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

}  // namespace

HTTPParse HTTPRequest::parse(const QByteArray& bytes, qsizetype limit)
{
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0) {
        HTTPParse out;
        out.outcome = bytes.size() > limit ? Outcome::Drop : Outcome::More;
        return out;
    }
    // A head that alone is past the limit was already dropped while it was read; one that
    // arrives whole in one read is treated the same way.
    if (end + 4 > limit) {
        HTTPParse out;
        out.outcome = Outcome::Drop;
        return out;
    }

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString head = utf8.decode(QByteArrayView(bytes.constData(), end));
    if (utf8.hasError()) return refuse(400);

    const QStringList lines = head.split(QStringLiteral("\r\n"));
    const QStringList words = lines.first().split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 2) return refuse(400);

    HTTPRequest request;
    request.method = words[0];
    request.path = words[1];
    std::optional<QString> length;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0) continue;
        const QString name = line.first(colon).toLower();
        const QString value = trimSpacesAndTabs(QStringView(line).sliced(colon + 1));
        if (name == u"content-length") {
            // Two lengths that disagree are how a request is smuggled past a proxy.
            if (length && *length != value) return refuse(400);
            length = value;
        }
        request.headers.insert(name, value);
    }
    // We read bodies by length only; a chunked body would be misread as the next request.
    if (request.headers.contains(QStringLiteral("transfer-encoding"))) return refuse(400);

    qint64 contentLength = 0;
    if (length) {
        bool tooLong = false;
        const std::optional<qint64> n = decimal(*length, tooLong);
        if (tooLong) return refuse(413);
        if (!n) return refuse(400);
        contentLength = *n;
    }
    const qsizetype bodyAt = end + 4;
    if (contentLength > limit - bodyAt) return refuse(413);
    if (bytes.size() - bodyAt < contentLength) return {};

    request.body = bytes.mid(bodyAt, qsizetype(contentLength));
    HTTPParse out;
    out.outcome = Outcome::Request;
    out.request = std::move(request);
    return out;
}

}  // namespace tolveramin
