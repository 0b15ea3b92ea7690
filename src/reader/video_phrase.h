#pragma once

#include <QString>

#include <optional>

namespace tolveramin {

// One phrase of video speech or captions, ready to be translated and voiced.
struct VideoPhrase {
    QString text;
    double start = 0;   // seconds since video reading started
    double end = 0;
    std::optional<QString> language;  // none: not known
    bool continues = false;           // carries on the sentence of the previous phrase
    bool fromBrowser = false;

    friend bool operator==(const VideoPhrase&, const VideoPhrase&) = default;
};

}  // namespace tolveramin
