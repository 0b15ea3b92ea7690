#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolveramin {

// The two preset main heroes, recognised by name, with a ready voice description (Russian)
// and a Gemini voice.
enum class HeroPreset { Jason, Lucia };

// Lower-cased substring test: "джейсон", "jason" → Jason, then "люсия", "люсія", "lucia" → Lucia.
[[nodiscard]] std::optional<HeroPreset> heroPreset(const QString& name);
[[nodiscard]] QString manner(HeroPreset preset);
[[nodiscard]] QString geminiVoice(HeroPreset preset);
// The preset Gemini voices, offered first in this order, and their labels (shown through
// L10n::tr).
[[nodiscard]] const QStringList& geminiOrder();
[[nodiscard]] const QList<QPair<QString, QString>>& geminiNames();

}  // namespace tolveramin
