#pragma once

#include <QString>

namespace tolveramin {

// How alike two recognised texts are, from 0 to 1. Both texts are lower-cased, "ё" is
// folded to "е" and only letters and digits are kept, counted in user-perceived characters;
// the result is 1 − edit distance ÷ the longer length. Equal forms give 1 (two empty ones
// too), one empty form gives 0. 0.85 or more counts as the same line everywhere.
// Pure and callable from any thread.
namespace TextSimilarity {

inline constexpr double kSameLine = 0.85;

[[nodiscard]] double ratio(const QString& a, const QString& b);

}  // namespace TextSimilarity
}  // namespace tolveramin
