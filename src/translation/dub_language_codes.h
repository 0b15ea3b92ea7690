#pragma once

#include "core/dub_language.h"
#include "core/result.h"

#include <QJsonValue>
#include <QString>

#include <array>
#include <optional>

namespace tolveramin {

// What translation needs of a dubbing language beyond its raw value and two-letter code
// (core/dub_language.h).

// Every language in declaration order: Russian, Ukrainian, Spanish, Portuguese.
[[nodiscard]] inline std::array<DubLanguage, 4> allDubLanguages() { return kDubLanguageText.all(); }

// The code given to the system translator and the readiness views: "ru", "uk", "es", and
// "pt-BR" (Brazilian Portuguese).
[[nodiscard]] QString appleCode(DubLanguage language);

// The case whose raw value is exactly `raw` ("russian"…); none for anything else ("ru").
[[nodiscard]] std::optional<DubLanguage> dubLanguage(const QString& raw);

// The stored form: a single JSON string of the raw value. Anything else fails as corrupt data.
[[nodiscard]] QJsonValue toJson(DubLanguage language);
[[nodiscard]] Result<DubLanguage> dubLanguageFromJson(const QJsonValue& value);

}  // namespace tolveramin
