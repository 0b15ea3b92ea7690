#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tolveramin::text {

// A compiled ICU regular expression. ICU's syntax is what our patterns are written in:
// `\b`, `\s`, `\p{L}` and case-insensitive matching know Cyrillic, look-behind works, and
// replacement templates use `$1`. Compile once and keep: a Regex is immutable and may be
// used from several threads at once (each call makes its own matcher).
class Regex {
public:
    enum Option : unsigned {
        None = 0,
        CaseInsensitive = 1u << 0,
        DotAll = 1u << 1,      // "." also matches line breaks
        Multiline = 1u << 2,   // "^" and "$" at every line
    };

    // An invalid pattern gives a Regex that matches nothing; isValid() tells.
    explicit Regex(const QString& pattern, unsigned options = None);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    [[nodiscard]] bool isValid() const;
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] const QString& pattern() const { return m_pattern; }

    // Search anywhere in the text.
    [[nodiscard]] bool contains(const QString& text) const;
    // The whole text must match.
    [[nodiscard]] bool matchesWhole(const QString& text) const;

    struct Match {
        qsizetype start = 0;              // UTF-16 offsets, as QString counts
        qsizetype end = 0;
        QStringList groups;               // group 0 is the whole match; an unset group is null
        std::vector<qsizetype> groupStarts;  // -1 for an unset group
    };
    [[nodiscard]] std::optional<Match> firstMatch(const QString& text) const;
    [[nodiscard]] std::vector<Match> allMatches(const QString& text) const;

    // Replaces every match; the template may name groups as `$1`, and `\$` is a dollar.
    [[nodiscard]] QString replaceAll(const QString& text, const QString& replacement) const;
    [[nodiscard]] QString replaceFirst(const QString& text, const QString& replacement) const;

    // Escapes a literal text so that it matches itself.
    [[nodiscard]] static QString escape(const QString& literal);

private:
    struct Compiled;
    QString m_pattern;
    std::unique_ptr<Compiled> m_compiled;
};

// Counts and cuts in user-perceived characters (grapheme clusters), not code units.
[[nodiscard]] qsizetype graphemeCount(const QString& text);
[[nodiscard]] QString graphemePrefix(const QString& text, qsizetype count);
[[nodiscard]] QStringList graphemes(const QString& text);

// Locale-independent case mapping (the root locale: no Turkish dotless i surprises).
[[nodiscard]] QString lower(const QString& text);
[[nodiscard]] QString upper(const QString& text);

[[nodiscard]] QString nfc(const QString& text);

// Calls `visit(char32_t)` for every code point, a surrogate pair as one; a lone surrogate
// is passed as it is.
template <typename Visit>
void forEachCodePoint(const QString& text, Visit visit)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t cp = text.at(i).unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        visit(cp);
    }
}

}  // namespace tolveramin::text
