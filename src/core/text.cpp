/*
 * Runs ICU's regular expressions, character breaking, case mapping and normalisation on QString.
 * Text is copied into an icu::UnicodeString on the way in and back on the way out; both count
 * UTF-16 units, so ICU's offsets fit the QString unchanged. Each Regex search or replacement
 * creates its own matcher from the shared compiled pattern, and the grapheme functions all walk
 * the text through forEachGrapheme(). ICU errors do not reach callers as such: searches stop or
 * find nothing, while replacements and nfc() return their input.
 */
#include "core/text.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace tolveramin::text {

namespace {

icu::UnicodeString toIcu(const QString& s)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(s.utf16()), int32_t(s.size()));
}

QString fromIcu(const icu::UnicodeString& s)
{
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

// One character break iterator per thread: creating one costs far more than a short line.
icu::BreakIterator* characterBreaks()
{
    // Thread-local because setText() changes the iterator. Creation is tried once per thread, and
    // a failure is remembered as null. The thread keeps ownership; callers must not delete the
    // pointer.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(it) : nullptr;
    }();
    return iterator.get();
}

// Calls visit(start, end) for each cluster until it returns false; empty text gives no call. The
// iterator is shared within the thread, so a visitor must not call another grapheme function: that
// would move the iterator to a different text.
template <typename Visit>
void forEachGrapheme(const QString& text, Visit visit)
{
    icu::BreakIterator* it = characterBreaks();
    if (!it) {  // no ICU data: fall back to code points
        for (qsizetype i = 0; i < text.size();) {
            // A high surrogate at the very end counts as one unit, which keeps the range inside
            // the text.
            const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            if (!visit(i, i + len)) return;
            i += len;
        }
        return;
    }
    // Must stay alive for the whole loop, because the iterator refers to this string's buffer.
    icu::UnicodeString u = toIcu(text);
    it->setText(u);
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next())
        if (!visit(start, end)) return;
}

}  // namespace

// Defined here so that the header needs no ICU includes. `error` stays empty when compilation
// succeeds.
struct Regex::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
    QString error;
};

Regex::Regex(const QString& pattern, unsigned options)
    : m_pattern(pattern), m_compiled(std::make_unique<Compiled>())
{
    uint32_t flags = 0;
    if (options & CaseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
    if (options & DotAll) flags |= UREGEX_DOTALL;
    if (options & Multiline) flags |= UREGEX_MULTILINE;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    m_compiled->pattern.reset(
        icu::RegexPattern::compile(toIcu(pattern), flags, parseError, status));
    if (U_FAILURE(status)) {
        m_compiled->pattern.reset();
        m_compiled->error = QStringLiteral("%1 at offset %2")
                                .arg(QString::fromLatin1(u_errorName(status)))
                                .arg(parseError.offset);
    }
}

// Defaulted here and not in the header, because unique_ptr needs the complete Compiled type to
// delete it.
Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

// A moved-from Regex has no m_compiled, so the pointer is tested first; such an object acts like
// an invalid pattern.
bool Regex::isValid() const { return m_compiled && m_compiled->pattern; }
QString Regex::errorText() const { return m_compiled ? m_compiled->error : QString(); }

bool Regex::contains(const QString& text) const
{
    if (!isValid()) return false;
    UErrorCode status = U_ZERO_ERROR;
    // The matcher keeps a reference to its input, so this has to be a named variable that outlives
    // it, not a temporary. The same holds in the methods below.
    const icu::UnicodeString input = toIcu(text);
    std::unique_ptr<icu::RegexMatcher> m(m_compiled->pattern->matcher(input, status));
    // The status is checked again after find(), since matching itself can fail, for instance on a
    // stack limit; that counts as no match.
    return U_SUCCESS(status) && m->find(status) && U_SUCCESS(status);
}

bool Regex::matchesWhole(const QString& text) const
{
    if (!isValid()) return false;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = toIcu(text);
    std::unique_ptr<icu::RegexMatcher> m(m_compiled->pattern->matcher(input, status));
    return U_SUCCESS(status) && m->matches(status) && U_SUCCESS(status);
}

std::vector<Regex::Match> Regex::allMatches(const QString& text) const
{
    std::vector<Match> out;
    if (!isValid()) return out;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = toIcu(text);
    std::unique_ptr<icu::RegexMatcher> m(m_compiled->pattern->matcher(input, status));
    if (U_FAILURE(status)) return out;
    // An error midway ends the loop, and the matches found so far are returned.
    while (m->find(status) && U_SUCCESS(status)) {
        Match match;
        match.start = m->start(status);
        match.end = m->end(status);
        const int32_t groups = m->groupCount();
        // groupCount() leaves out group 0, hence "<=". For (a)|(b) on "xb", groups becomes "b",
        // null, "b" and groupStarts 1, -1, 1.
        for (int32_t g = 0; g <= groups; ++g) {
            const int32_t s = m->start(g, status);
            match.groupStarts.push_back(s);
            match.groups.push_back(s < 0 ? QString() : fromIcu(m->group(g, status)));
        }
        out.push_back(std::move(match));
    }
    return out;
}

std::optional<Regex::Match> Regex::firstMatch(const QString& text) const
{
    if (!isValid()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = toIcu(text);
    std::unique_ptr<icu::RegexMatcher> m(m_compiled->pattern->matcher(input, status));
    if (U_FAILURE(status) || !m->find(status) || U_FAILURE(status)) return std::nullopt;
    Match match;
    match.start = m->start(status);
    match.end = m->end(status);
    for (int32_t g = 0; g <= m->groupCount(); ++g) {
        const int32_t s = m->start(g, status);
        match.groupStarts.push_back(s);
        match.groups.push_back(s < 0 ? QString() : fromIcu(m->group(g, status)));
    }
    return match;
}

QString Regex::replaceAll(const QString& text, const QString& replacement) const
{
    if (!isValid()) return text;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = toIcu(text);
    std::unique_ptr<icu::RegexMatcher> m(m_compiled->pattern->matcher(input, status));
    if (U_FAILURE(status)) return text;
    // A template that names a group the pattern lacks sets an error status, so the text comes back
    // unchanged.
    const icu::UnicodeString result = m->replaceAll(toIcu(replacement), status);
    return U_SUCCESS(status) ? fromIcu(result) : text;
}

QString Regex::replaceFirst(const QString& text, const QString& replacement) const
{
    if (!isValid()) return text;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = toIcu(text);
    std::unique_ptr<icu::RegexMatcher> m(m_compiled->pattern->matcher(input, status));
    if (U_FAILURE(status)) return text;
    const icu::UnicodeString result = m->replaceFirst(toIcu(replacement), status);
    return U_SUCCESS(status) ? fromIcu(result) : text;
}

QString Regex::escape(const QString& literal)
{
    // Works one UTF-16 unit at a time: "a.b" becomes "a\.b". Surrogate pairs pass through whole,
    // as neither half is in the special list.
    if (literal.isEmpty()) return literal;
    // \Q…\E would break on a literal "\E"; escaping each special character does not.
    static const QString special = QStringLiteral("\\^$.|?*+()[]{}/-#&~");
    QString out;
    out.reserve(literal.size() * 2);
    for (const QChar c : literal) {
        if (special.contains(c)) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

qsizetype graphemeCount(const QString& text)
{
    qsizetype n = 0;
    forEachGrapheme(text, [&](qsizetype, qsizetype) { ++n; return true; });
    return n;
}

QString graphemePrefix(const QString& text, qsizetype count)
{
    if (count <= 0) return QString();
    qsizetype n = 0;
    // Starts at the full length, so a text with fewer clusters than asked for is returned whole.
    // For "e", a combining acute and "x" with count 1, the first cluster ends at 2, and both units
    // of the accented letter are kept.
    qsizetype cut = text.size();
    forEachGrapheme(text, [&](qsizetype, qsizetype end) {
        if (++n == count) {
            cut = end;
            return false;
        }
        return true;
    });
    return text.left(cut);
}

QStringList graphemes(const QString& text)
{
    QStringList out;
    forEachGrapheme(text, [&](qsizetype start, qsizetype end) {
        out.push_back(text.mid(start, end - start));
        return true;
    });
    return out;
}

QString lower(const QString& text)
{
    icu::UnicodeString u = toIcu(text);
    u.toLower(icu::Locale::getRoot());
    return fromIcu(u);
}

// The length may change, "ß" becoming "SS", so offsets into the original do not carry over to the
// result.
QString upper(const QString& text)
{
    icu::UnicodeString u = toIcu(text);
    u.toUpper(icu::Locale::getRoot());
    return fromIcu(u);
}

QString nfc(const QString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    // A shared instance owned by ICU; it must not be deleted.
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return text;
    const icu::UnicodeString result = normalizer->normalize(toIcu(text), status);
    return U_SUCCESS(status) ? fromIcu(result) : text;
}

}  // namespace tolveramin::text
