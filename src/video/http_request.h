#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace tolveramin {

struct HTTPParse;

// One request as the caption endpoint reads it off a loopback connection: HTTP/1.1, one
// request per connection, the body by Content-Length only.
struct HTTPRequest {
    QString method;                   // as sent, case kept
    QString path;                     // as sent; a query stays part of it
    QHash<QString, QString> headers;  // name lower-cased, value trimmed of spaces and tabs
    QByteArray body;                  // exactly Content-Length bytes

    // The largest request kept: head, blank line and body together.
    static constexpr qsizetype kLimitBytes = 65536;

    // Never changes or keeps the bytes; call again with all of them after every read. A head
    // that is not UTF-8, has no method and path, carries any Transfer-Encoding, or a
    // Content-Length that is not a plain decimal number (signs included) or that two lines
    // give differently, is refused with 400; a Content-Length that would take the request
    // past the limit with 413, at once, without waiting for the body. Any thread.
    [[nodiscard]] static HTTPParse parse(const QByteArray& bytes, qsizetype limit = kLimitBytes);
};

// What the bytes gathered so far on one connection amount to.
struct HTTPParse {
    enum class Outcome {
        More,     // not a whole request yet: read on
        Request,  // `request` is complete; bytes beyond its body are ignored
        Refuse,   // a whole head that can never become a good request: answer `status` now
        Drop,     // more than the limit without a whole head: close without an answer
    };
    Outcome outcome = Outcome::More;
    HTTPRequest request;
    int status = 0;  // with Refuse: 400 or 413
};

}  // namespace tolveramin
