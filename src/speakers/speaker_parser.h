#pragma once

#include "core/gender.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolveramin::text {
class Regex;
}

namespace tolveramin {

// Speaker labels in subtitle text: «Люсия: Пошли отсюда.», «ОХРАННИК — Стоять!», «Старый
// рыбак: Клюёт!», several speakers stacked in one block; and what a label says (a role or a
// personal name, a group, a voice described without a gender, the gender a role implies).
//
// Pure text processing over the compiled-in tables of data/speakers/: no state, never fails.
// The patterns and tables are built once on first use; every function may run on any thread.
namespace SpeakerParser {

struct Split {
    std::optional<QString> speaker;  // the label, normalised; none without one
    QString line;                    // the text after the label, or the whole line
};

// The speaker label of a line, normalised (title case for a label in capitals, the canonical
// name for an alias), and the text after it; text in front of the label is dropped.
[[nodiscard]] Split split(const QString& line);
// A stacked block cut into one trimmed piece per speaker label; never empty.
[[nodiscard]] QStringList lines(const QString& text);
// The part of a line to speak: stage directions, a broken tag and a leading label removed.
[[nodiscard]] QString spokenText(const QString& text);

[[nodiscard]] bool isRole(const QString& label);
[[nodiscard]] bool isGroupRole(const QString& label);
[[nodiscard]] bool isDescriptiveLabel(const QString& label);
[[nodiscard]] Gender roleGender(const QString& label);

// A lower-case written form of a name → the canonical name, in table order.
[[nodiscard]] const QList<QPair<QString, QString>>& aliases();
// Text in square brackets, in parentheses or between asterisks.
[[nodiscard]] const text::Regex& stageDirection();

}  // namespace SpeakerParser
}  // namespace tolveramin
