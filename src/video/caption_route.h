#pragma once

#include "video/http_request.h"

#include <QString>

#include <optional>

namespace tolveramin {

// What the caption endpoint does with one parsed request. Pure; any thread.
//
// Loopback is reachable from every local program and every page in a local browser, and the
// fixed guard header alone lets a page that rebinds its own DNS name to 127.0.0.1 in. So a
// request must also name our address in `Host`, carry no web `Origin` (the extension's
// service worker sends none or its own extension origin), and bring back the per-install
// token that only the written-out extension knows.
struct CaptionRoute {
    enum class Kind {
        Answer,     // answer `status` at once, no body
        Caption,    // answer 204 at once and hand `text` over
        Translate,  // hand `text` and `context` over, answer when the translation is in
    };
    Kind kind = Kind::Answer;
    int status = 400;
    QString text;                    // trimmed, cut to kTextLimit user-perceived characters
    std::optional<QString> context;  // only a JSON string; cut to kContextLimit

    static constexpr qsizetype kTextLimit = 500;
    static constexpr qsizetype kContextLimit = 2000;

    struct Rules {
        quint16 port = 0;
        QString token;  // an empty token refuses every caption and translation
    };

    [[nodiscard]] static CaptionRoute of(const HTTPRequest& request, const Rules& rules);
};

// The header names the extension sends.
inline constexpr char kGuardHeader[] = "x-tolveramin";
inline constexpr char kTokenHeader[] = "x-tolveramin-token";

}  // namespace tolveramin
