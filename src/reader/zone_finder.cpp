/*
 * Turns a series of screenshots into one subtitle zone: find() recognises each shot, a line filter
 * keeps the plausible lines, and zoneFor() fits a zone around the fullest band of them. Recognised
 * boxes measure height upward from the picture's bottom edge while a zone measures downward from
 * the top, so zoneFor() flips the axis. With anywhere set, the shots stay separate frames because
 * changingBoxes() compares them; otherwise their boxes go into one list.
 */
#include "reader/zone_finder.h"

#include "core/text.h"
#include "core/text_similarity.h"

#include <algorithm>
#include <cmath>

namespace tolveramin::ZoneFinder {

namespace {

struct Counts {
    qsizetype characters = 0;
    qsizetype letters = 0;
};

Counts countsOf(const QString& line)
{
    Counts counts;
    for (const QString& grapheme : text::graphemes(line)) {
        ++counts.characters;
        // A letter with combining marks is one character, judged by its first code point.
        if (QChar::isLetter(grapheme.toUcs4().value(0))) ++counts.letters;
    }
    return counts;
}

QList<RecognizedLine> recognized(TextRecognizer& recognizer, const QImage& shot)
{
    auto lines = recognizer.recognize(shot, {RecognitionLevel::Fast, kLanguages});
    return lines.ok() ? lines.value() : QList<RecognizedLine>{};  // a failed recognition counts as no text
}

}  // namespace

Frame textLines(const QList<RecognizedLine>& lines)
{
    Frame frame;
    for (const RecognizedLine& line : lines) {
        const Counts counts = countsOf(line.text);
        // Doubling avoids the rounding of an integer division: 9 characters need 5 letters, not 4.
        if (counts.characters >= 8 && counts.letters * 2 >= counts.characters && line.box.height() < 0.12)
            frame.append({line.text, line.box});
    }
    return frame;
}

QList<TextBox> textBoxes(const QList<RecognizedLine>& lines)
{
    QList<TextBox> boxes;
    for (const RecognizedLine& line : lines) {
        const Counts counts = countsOf(line.text);
        const TextBox& b = line.box;
        if (counts.characters >= 8 && counts.letters >= 1 && b.maxY < 0.55 && std::abs(b.midX() - 0.5) < 0.18
            && b.height() < 0.12)
            boxes.append(b);
    }
    return boxes;
}

QList<TextBox> changingBoxes(const QList<Frame>& frames)
{
    if (frames.size() < 3) return {};
    // Half of 3 would round down to 1, which a line reaches by matching itself in its own frame,
    // so nothing would count as changing.
    const qsizetype threshold = frames.size() == 3 ? 2 : frames.size() / 2;
    QList<TextBox> changing;
    for (const Frame& frame : frames) {
        for (const TextLine& line : frame) {
            qsizetype seen = 0;
            for (const Frame& other : frames) {
                const bool holds = std::any_of(other.begin(), other.end(), [&](const TextLine& m) {
                    return std::abs(m.box.midX() - line.box.midX()) < 0.03 && std::abs(m.box.midY() - line.box.midY()) < 0.03
                        && TextSimilarity::ratio(m.text, line.text) >= 0.7;
                });
                if (holds) ++seen;
            }
            // A caption is added once for each shot that shows it: of 8 frames (threshold 4), one
            // seen in 3 adds three boxes, one seen in 4 adds none.
            if (seen < threshold) changing.append(line.box);
        }
    }
    return changing;
}

std::optional<Zone> zoneFor(QList<TextBox> candidates, bool anywhere)
{
    if (candidates.isEmpty()) return std::nullopt;
    std::stable_sort(candidates.begin(), candidates.end(), [](const TextBox& a, const TextBox& b) { return a.minY < b.minY; });
    QList<TextBox> band;
    for (const TextBox& anchor : candidates) {
        QList<TextBox> members;
        for (const TextBox& b : candidates) {
            // An anchor is a member of its own band, so the band is not empty when the median is
            // taken below.
            if (b.minY >= anchor.minY - 0.02 && b.maxY <= anchor.maxY + 0.12) members.append(b);
        }
        if (members.size() > band.size()) band = members;  // equal counts: the lower anchor stays
    }
    double low = 1, high = 0;
    QList<double> centres;
    for (const TextBox& b : band) {
        low = std::min(low, b.minY);
        high = std::max(high, b.maxY);
        centres.append(b.midX());
    }
    std::sort(centres.begin(), centres.end());
    const double center = anywhere ? centres.at(centres.size() / 2) : 0.5;
    double half = 0;
    // The farthest edge on either side sets the half width, as the zone is symmetric about its
    // centre.
    for (const TextBox& b : band) half = std::max({half, std::abs(b.minX - center), std::abs(b.maxX - center)});

    Zone zone;
    // Boxes between heights 0.10 and 0.20 give top 0.75 and bottom 0.93; if they span 0.3 to 0.7
    // across, the width is 0.52.
    zone.top = std::max(0.0, 1 - high - 0.05);
    zone.bottom = std::max(zone.top + 0.08, std::min(1.0, 1 - low + 0.03));
    zone.width = std::min(1.0, std::max(anywhere ? 0.25 : 0.4, 2 * half + 0.12));
    zone.center = center;
    return zone;
}

std::optional<Zone> find(const Search& search, double seconds, bool anywhere)
{
    // Fractions are cut off: 2.9 s gives 5 shots, and under 0.5 s gives none, hence no zone.
    const int shots = int(std::max(0.0, seconds) * kShotsPerSecond);
    QList<Frame> frames;
    QList<TextBox> boxes;
    for (int i = 0; i < shots; ++i) {
        if (search.cancel.isCancelled()) return std::nullopt;
        if (search.progress) search.progress(double(i + 1) / shots);
        if (const std::optional<QImage> shot = search.screenshots.take()) {
            const QList<RecognizedLine> lines = recognized(search.recognizer, *shot);
            if (anywhere) frames.append(textLines(lines));
            else boxes.append(textBoxes(lines));
        }
        // The index counts failed shots too. The comparison of all frames, repeated per shot,
        // starts only at the eighth.
        const bool enough = anywhere ? i >= 7 && changingBoxes(frames).size() >= 4 : i >= 5 && boxes.size() >= 6;
        if (enough) break;
        if (search.wait) search.wait(kShotInterval);
    }
    // A search cancelled during its last wait must not write the zone either.
    if (search.cancel.isCancelled()) return std::nullopt;

    QList<TextBox> candidates;
    if (anywhere) {
        for (const TextBox& b : changingBoxes(frames)) {
            // Changing text centred in the picture's top quarter is not taken for captions.
            if (b.midY() < 0.75) candidates.append(b);
        }
    } else {
        candidates = boxes;
    }
    return zoneFor(candidates, anywhere);
}

}  // namespace tolveramin::ZoneFinder
