#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace tolveramin {

// Interface texts are written in Russian where they are made; the Russian text itself is the
// key. `tr` gives the text in the interface language: unchanged while it is Russian, the
// Ukrainian form from the table (data/l10n/uk.json, compiled in) while it is Ukrainian.
//
// Texts arrive in two shapes and both work:
//  - a format string, translated first and filled afterwards:
//        L10n::tr(u"Шаг %lld из %lld"_s) then the numbers go in;
//  - a text composed in Russian with its values already in it ("Читаю субтитры: " + label),
//        translated where it is shown. It is not in the table, so it is matched against
//        templates made from the table's format strings; the captured values are carried
//        over by position, and a captured value that is itself a table key is translated.
//
// Placeholders are "%@", "%.Nf", "%lld", "%ld", "%d" and "%f"; "%%" is plain text.
//
// Callable from any thread. One lock guards the language flag, the templates and the cache;
// the common path (a text shown again) is one hash lookup under it.
namespace L10n {

// The text in the current interface language. Never fails: a text without a Ukrainian form
// comes back unchanged.
[[nodiscard]] QString tr(const QString& text);

// The Russian → Ukrainian pairs, read once from the compiled-in table.
[[nodiscard]] const QHash<QString, QString>& table();

// The placeholders of a text in order, e.g. {"%@", "%.1f"} for "%@ (~%.1f ГБ)".
[[nodiscard]] QStringList placeholders(const QString& text);

// Which form of a noun goes with a count. Russian and Ukrainian share the rule: "one" for 1,
// 21, 101 (not 11), "few" for 2–4, 22–24 (not 12–14), "many" for the rest (0, 5–20, 25…).
// Negative counts take the form of their absolute value.
enum class PluralForm { One, Few, Many };
[[nodiscard]] PluralForm pluralForm(qint64 n);

// The form of a noun for a count, from its three forms already in the interface language:
// `plural(n, L10n::tr(u"реплика"_s), L10n::tr(u"реплики"_s), L10n::tr(u"реплик"_s))`.
// The forms go through `tr` at the call so the source scan sees each of them.
[[nodiscard]] QString plural(qint64 n, const QString& one, const QString& few, const QString& many);

// At most this many results are kept; one more empties the cache before it is stored.
inline constexpr qsizetype kCacheLimit = 3000;

// The change steps of UILocale: sets the Ukrainian flag and empties the cache. Only
// UILocale (and benchmarks) call this; views change UILocale::language instead.
void setUkrainian(bool ukrainian);

// For tests: how many results the cache holds.
[[nodiscard]] qsizetype cacheSizeForTesting();

}  // namespace L10n
}  // namespace tolveramin
