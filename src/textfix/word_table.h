#pragma once

#include "core/text.h"

#include <QJsonArray>
#include <QString>

namespace tolveramin::textfix {

// Reads one compiled-in table (":/tolveramin/textfix/lookalike.json") as a JSON array. The
// tables are part of the program: a missing or broken one is a build fault and stops the
// program with a message naming it.
[[nodiscard]] QJsonArray readWordTable(const QString& resourcePath);

// A pattern written into the program. One that does not compile is a programming error and
// stops the program, naming the pattern; patterns built from user text never come here.
[[nodiscard]] text::Regex fixedPattern(const QString& pattern, unsigned options = text::Regex::None);

}  // namespace tolveramin::textfix
