#pragma once

#include "core/gender.h"

#include <QString>

#include <optional>

namespace tolveramin::text {
class Regex;
}

namespace tolveramin {

// A speaker's gender from Russian first-person forms: «я устала», «я сама сделала» are a
// woman's, «я уже устал», «я готов» a man's. Pure; callable from any thread.
namespace GrammarGender {

[[nodiscard]] const text::Regex& femaleRegex();
[[nodiscard]] const text::Regex& maleRegex();

// More female than male matches (counted without overlap over the whole text) give Female,
// more male matches Male; a tie, none included, gives none.
[[nodiscard]] std::optional<Gender> of(const QString& text);

}  // namespace GrammarGender
}  // namespace tolveramin
