#include "core/text_similarity.h"

#include "core/text.h"

#include <algorithm>
#include <vector>

namespace tolveramin::TextSimilarity {

namespace {

// One user-perceived character as a number: its code point when it is one code point,
// else an index into the clusters of this comparison above the code point range.
using Symbol = char32_t;
constexpr Symbol kClusterBase = 0x110000;

bool isSimpleUnit(char16_t c)
{
    // Code points that never join a neighbour into one cluster, never change under NFC and
    // lower-case to one code point: Latin-1 and Latin Extended, and Cyrillic without its
    // combining marks (U+0483–U+0489). U+0130 lower-cases to two code points.
    if (c == 0x0130) return false;
    return c < 0x0300 || (c >= 0x0400 && c <= 0x0482) || (c >= 0x048A && c <= 0x052F);
}

bool keepCodePoint(char32_t cp)
{
    return QChar::isLetterOrNumber(cp);
}

Symbol fold(char32_t cp)
{
    return cp == U'ё' ? U'е' : cp;
}

// Normal form: lower-cased, ё → е, letters and numbers only, as symbols.
std::vector<Symbol> normalise(const QString& input, std::vector<QString>& clusters)
{
    std::vector<Symbol> out;
    out.reserve(size_t(input.size()));
    const bool simple = std::all_of(input.begin(), input.end(),
                                    [](QChar c) { return isSimpleUnit(c.unicode()); });
    if (simple) {
        for (const QChar c : input) {
            const char32_t lowered = QChar::toLower(char32_t(c.unicode()));
            if (keepCodePoint(lowered)) out.push_back(fold(lowered));
        }
        return out;
    }
    const QString lowered = text::nfc(text::lower(input)).replace(QStringLiteral("ё"),
                                                                  QStringLiteral("е"));
    for (const QString& cluster : text::graphemes(lowered)) {
        const char32_t first = cluster.at(0).isHighSurrogate() && cluster.size() > 1
            ? QChar::surrogateToUcs4(cluster.at(0), cluster.at(1))
            : char32_t(cluster.at(0).unicode());
        if (!keepCodePoint(first)) continue;
        const qsizetype firstLength = QChar::requiresSurrogates(first) ? 2 : 1;
        if (cluster.size() == firstLength) {
            out.push_back(first);
            continue;
        }
        auto it = std::find(clusters.begin(), clusters.end(), cluster);
        if (it == clusters.end()) it = clusters.insert(clusters.end(), cluster);
        out.push_back(kClusterBase + Symbol(it - clusters.begin()));
    }
    return out;
}

}  // namespace

double ratio(const QString& a, const QString& b)
{
    std::vector<QString> clusters;  // shared, so one cluster gets one symbol in both texts
    const std::vector<Symbol> x = normalise(a, clusters);
    const std::vector<Symbol> y = normalise(b, clusters);
    if (x == y) return 1.0;
    if (x.empty() || y.empty()) return 0.0;

    const size_t n = y.size();
    std::vector<size_t> previous(n + 1), current(n + 1);
    for (size_t j = 0; j <= n; ++j) previous[j] = j;
    for (size_t i = 1; i <= x.size(); ++i) {
        current[0] = i;
        for (size_t j = 1; j <= n; ++j) {
            const size_t substitution = previous[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    const double distance = double(previous[n]);
    return 1.0 - distance / double(std::max(x.size(), n));
}

}  // namespace tolveramin::TextSimilarity
