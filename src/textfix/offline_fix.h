#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tolveramin {

class SpellChecker;

// Word-level repair of a settled Russian or Ukrainian subtitle line with the spell checker,
// without any network service. A correction is taken only when the difference looks like a
// recognition error: a same-length word whose every change is a look-alike letter, or one
// letter lost or added; at most one change in a word of up to 6 letters, two in a longer one.
// Short words, protected names, hyphenated words and capitalised words inside a sentence are
// never touched.
//
// Pure apart from the spell checker; callable from any thread the checker allows.
namespace OfflineFix {

// `language`: "ru" or "uk". `protectedWords`: names that must never change (any case).
[[nodiscard]] QString correct(const QString& text, const QString& language,
                              const QSet<QString>& protectedWords, SpellChecker& checker);

// Levenshtein distance over user-perceived characters.
[[nodiscard]] int distance(const QString& a, const QString& b);

// Whether one word can be a recognition error of the other: lengths one apart, or equal
// lengths where every differing pair of letters is a look-alike pair. Compare lower case.
[[nodiscard]] bool ocrPlausible(const QString& a, const QString& b);

// The look-alike groups, in order.
[[nodiscard]] const QList<QStringList>& lookalikeGroups();

}  // namespace OfflineFix
}  // namespace tolveramin
