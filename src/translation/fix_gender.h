#pragma once

#include "core/dub_language.h"
#include "core/gender.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace tolveramin {

// Puts the words with which a speaker speaks of themselves after «я» into the speaker's
// grammatical gender in a translated Russian or Ukrainian line (the translator leaves them
// masculine or feminine at random): past-tense verbs by their endings, short adjectives and
// participles from two fixed tables («я был готов» → «я была готова» for a woman). Up to four
// words after «я» are looked at; particles («не», «уже»…) are passed over, a pronoun, a
// conjunction or a punctuation mark ends the look. Unknown gender, Spanish and Portuguese
// leave the line as it is.
//
// Pure; callable from any thread (the tables are built once).
[[nodiscard]] QString fixGender(const QString& line, Gender gender, DubLanguage language);

// The tables, in their order: masculine → feminine pairs, the particles and the stop words.
namespace GenderTables {
[[nodiscard]] const QList<QPair<QString, QString>>& russianFemale();
[[nodiscard]] const QList<QPair<QString, QString>>& ukrainianFemale();
[[nodiscard]] const QStringList& particles();
[[nodiscard]] const QStringList& stops();
}  // namespace GenderTables

}  // namespace tolveramin
