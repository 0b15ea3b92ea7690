#pragma once

#include "core/gender.h"

#include <QStringList>

namespace tolveramin {

// Lower-case word stems, English and Russian, whose presence in a voice's name, id or traits
// marks the voice as suiting an age or a temperament (data/speakers/age_hints.json and
// temperament_hints.json). Neutral has none. Callable from any thread.
[[nodiscard]] const QStringList& voiceHints(HeroAge age);
[[nodiscard]] const QStringList& voiceHints(Temperament temperament);

}  // namespace tolveramin
