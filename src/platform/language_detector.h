#pragma once

#include <QString>

#include <optional>

namespace tolveramin {

// Tells which language a text is written in.
class LanguageDetector {
public:
    virtual ~LanguageDetector() = default;
    // A two-letter code ("en", "ru", "uk", "es", "pt"…), or none when the text is too short or
    // the guess is unreliable. Pure; callable from any thread.
    [[nodiscard]] virtual std::optional<QString> detect(const QString& text) const = 0;
};

}  // namespace tolveramin
