/*
 * Measures the colour of a speaker's name in a frame and later finds it again for a role. `read`
 * splits a recognised line at its label, asks the line for the box of the name alone and has
 * `textColor` average the bright pixels there. `nameColor` then searches the collected inks, using
 * `lineKey` to recognise the same line and `bucket` to judge whether colours agree.
 */
#include "reader/name_ink.h"

#include "reader/bgra_image.h"

#include "core/text.h"

#include <algorithm>
#include <cmath>

namespace tolveramin::NameInks {

namespace {

struct BrightPixel {
    float score;
    InkColour rgb;
};

bool vivid(const InkColour& c)
{
    const float high = std::max({c.red, c.green, c.blue});
    const float low = std::min({c.red, c.green, c.blue});
    // The second test is saturation: (0.9, 0.6, 0.5) gives 0.44 and passes, (0.9, 0.8, 0.75) gives
    // 0.17 and counts as grey. The first test also keeps the division away from zero.
    return high > 0.25f && (high - low) / high > 0.22f;
}

}  // namespace

std::optional<InkColour> textColor(const QImage& frame, const TextBox& box)
{
    if (frame.isNull() || !isBgra(frame.format())) return std::nullopt;
    const int W = frame.width();
    const int H = frame.height();
    // The recogniser's origin is the lower-left corner; the picture's first row is the top.
    const int x0 = std::max(0, int(box.minX * W));
    const int x1 = std::min(W, int(box.maxX * W));
    // With H = 800, minY 0.125 and maxY 0.25 become rows 600 up to 700.
    const int y0 = std::max(0, int((1 - box.maxY) * H));
    const int y1 = std::min(H, int((1 - box.minY) * H));
    if (x1 - x0 <= 3 || y1 - y0 <= 3) return std::nullopt;

    std::vector<BrightPixel> kept;
    for (int y = y0; y < y1; ++y) {
        const uchar* row = frame.constScanLine(y);
        for (int x = x0; x < x1; ++x) {
            const uchar* p = row + 4 * x;  // blue, green, red, alpha
            const InkColour rgb{p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f};
            const float score = std::max({rgb.red, rgb.green, rgb.blue});
            if (score > 0.35f) kept.push_back({score, rgb});
        }
    }
    if (kept.size() < 12) return std::nullopt;
    std::stable_sort(kept.begin(), kept.end(), [](const BrightPixel& a, const BrightPixel& b) { return a.score > b.score; });
    // 100 kept pixels give 25, while 12 give 24 / 4 = 6. At least 12 are present here, so n never
    // exceeds the list.
    const std::size_t n = std::max<std::size_t>(kept.size(), 24) / 4;
    InkColour mean;
    for (std::size_t i = 0; i < n; ++i) {
        mean.red += kept[i].rgb.red;
        mean.green += kept[i].rgb.green;
        mean.blue += kept[i].rgb.blue;
    }
    mean.red /= float(n);
    mean.green /= float(n);
    mean.blue /= float(n);
    return mean;
}

std::optional<NameInk> read(const RecognizedLine& line, const QImage& frame, SteadyTime now)
{
    // The name ends at the first colon and the lazy match leaves out spaces before it: "Anna : Go:
    // now" gives "Anna" and "Go: now".
    static const text::Regex kLabel(QStringLiteral("^\\s*([^:]{2,32}?)\\s*:\\s*(.*)$"), text::Regex::DotAll);
    const auto match = kLabel.firstMatch(line.text);
    if (!match || match->groupStarts.size() < 3 || match->groupStarts[1] < 0 || match->groupStarts[2] < 0)
        return std::nullopt;
    const auto box = line.boxFor(match->groupStarts[1], match->groups.at(1).size());
    if (!box) return std::nullopt;
    const auto colour = textColor(frame, *box);
    if (!colour) return std::nullopt;
    return NameInk{text::lower(match->groups.at(1)), match->groups.at(2), *colour, now};
}

QString bucket(const InkColour& c)
{
    return QString::number(int(c.red * 8)) + QString::number(int(c.green * 8)) + QString::number(int(c.blue * 8));
}

QString lineKey(const QString& line)
{
    QString letters;
    const QString lowered = text::lower(line);
    for (const char32_t scalar : lowered.toUcs4()) {
        if (QChar::isLetter(scalar)) letters.append(QString::fromUcs4(&scalar, 1));
    }
    return letters.left(12);
}

std::optional<InkColour> nameColor(const QString& role, const QString& line, const QList<NameInk>& inks)
{
    const QString key = lineKey(line);
    QList<const NameInk*> candidates;
    for (const NameInk& ink : inks) {
        // Containment works both ways, so a role "guard" also finds the ink "guard 2", and the
        // reverse.
        if (vivid(ink.color) && (ink.name.contains(role) || role.contains(ink.name))) candidates.append(&ink);
    }
    for (auto it = candidates.crbegin(); it != candidates.crend(); ++it) {
        if (lineKey((*it)->line) == key) return (*it)->color;
    }
    if (candidates.isEmpty()) return std::nullopt;
    const QString first = bucket(candidates.first()->color);
    // One ink in another bucket makes the role ambiguous, since several speakers may share its
    // name.
    for (const NameInk* ink : candidates) {
        if (bucket(ink->color) != first) return std::nullopt;
    }
    return candidates.last()->color;
}

quint32 nameHash(const QString& name)
{
    quint32 hash = 7;
    // Unsigned arithmetic makes the overflow well defined. "A" gives 7 × 31 + 65 = 282.
    for (const char32_t scalar : name.toUcs4()) hash = hash * 31u + quint32(scalar);
    return hash;
}

}  // namespace tolveramin::NameInks
