#include "reader/zone_recognition.h"

#include "core/text.h"

#include <algorithm>
#include <cmath>

namespace tolveramin::ZoneRecognition {

namespace {

bool alignedNeighbour(const RecognizedLine& other, const RecognizedLine& kept)
{
    const TextBox& k = kept.box;
    const TextBox& o = other.box;
    const bool near = std::abs(k.midY() - o.midY()) <= 1.7 * std::max(k.height(), o.height());
    const double ratio = o.height() / std::max(0.001, k.height());
    const bool similar = ratio > 0.7 && ratio < 1.4;
    const bool aligned = std::abs(k.minX - o.minX) <= 0.03 || std::abs(k.maxX - o.maxX) <= 0.03;
    return near && similar && aligned;
}

// The recogniser sometimes cuts one subtitle line into pieces where its ink changes (a speaker's
// name in another colour, a word over a bright patch of the scene); a piece that stands on the
// same row as a line, about as tall, with letters in it and no more than a few of the line's
// characters away, is part of that line, however far it lies from the centre.
constexpr double kMostRowGapInCharacters = 3.0;
// A piece half as tall as the line is smaller text, unless its letters are all of the small
// letters' height («ma,», «на»): against a line with capitals, accents and descenders those
// stand only 0.4 of its height.
constexpr double kLeastRowHeight = 0.5;
constexpr double kLeastSmallLettersHeight = 0.35;

// Only lower-case letters with neither an ascender, a descender, nor a mark above them, and
// punctuation beside them.
bool smallLettersOnly(const QString& text)
{
    static const QString kSmall = QStringLiteral("acemnorsuvwxzавгежзиклмнопстхчшъыьэюяє");
    bool letter = false;
    for (const QChar c : text) {
        if (c.isLetter()) {
            if (!kSmall.contains(c)) return false;
            letter = true;
        } else if (!c.isPunct() && !c.isSpace()) {
            return false;
        }
    }
    return letter;
}

bool pieceOfRow(const RecognizedLine& piece, const RecognizedLine& line)
{
    const TextBox& l = line.box;
    const TextBox& p = piece.box;
    if (p.midY() < l.minY || p.midY() > l.maxY || l.midY() < p.minY || l.midY() > p.maxY) return false;
    const double ratio = p.height() / std::max(0.001, l.height());
    if (ratio < (smallLettersOnly(piece.text) ? kLeastSmallLettersHeight : kLeastRowHeight)
        || ratio > 1 / (smallLettersOnly(line.text) ? kLeastSmallLettersHeight : kLeastRowHeight))
        return false;
    const double characterWidth = l.width() / std::max<qsizetype>(1, line.text.size());
    const double gap = p.minX >= l.maxX ? p.minX - l.maxX : l.minX - p.maxX;
    return gap >= -characterWidth && gap <= kMostRowGapInCharacters * characterWidth && hasEnoughLetters(piece.text)
        && hasEnoughLetters(line.text);
}

// `left` and `right` as one line, in this order.
RecognizedLine joinedRow(const RecognizedLine& left, const RecognizedLine& right)
{
    RecognizedLine line = left;
    line.text = left.text + QLatin1Char(' ') + right.text;
    line.box = left.box.united(right.box);
    const double weightLeft = double(left.text.size());
    const double weightRight = double(right.text.size());
    line.confidence = float((left.confidence * weightLeft + right.confidence * weightRight) / std::max(1.0, weightLeft + weightRight));
    const qsizetype shift = left.text.size() + 1;
    for (GlyphBox glyph : right.glyphs) {
        glyph.start += shift;
        line.glyphs.append(glyph);
    }
    return line;
}

bool vividColour(const InkColour& c)
{
    const float high = std::max({c.red, c.green, c.blue});
    const float low = std::min({c.red, c.green, c.blue});
    return high > 0.25f && (high - low) / high > 0.22f;
}

float colourDistance(const InkColour& a, const InkColour& b)
{
    return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

constexpr float kSameInk = 0.15f;       // two words of one name's colour
constexpr double kAroundGap = 0.25;     // of a word's height: from its box to the ground looked at
constexpr double kAroundBand = 0.35;    // and that ground's height
constexpr float kOtherInk = 0.25f;      // the line's text after the name
constexpr int kMostNameWords = 3;
constexpr qsizetype kMostNameLength = 32;

// Whether the scene just over or under the word in `box` shows `colour` too: a light line over
// a vivid patch of the scene takes the patch's colour for its first word's.
bool groundOfColour(const QImage& frame, const TextBox& box, const InkColour& colour)
{
    const double h = box.height();
    const TextBox above{box.minX, box.maxY + kAroundGap * h, box.maxX, std::min(1.0, box.maxY + (kAroundGap + kAroundBand) * h)};
    const TextBox below{box.minX, std::max(0.0, box.minY - (kAroundGap + kAroundBand) * h), box.maxX, box.minY - kAroundGap * h};
    for (const TextBox& band : {above, below}) {
        if (band.maxY <= band.minY) continue;
        const auto ground = NameInks::textColor(frame, band);
        if (ground && colourDistance(*ground, colour) < kSameInk) return true;
    }
    return false;
}

}  // namespace

RecognizedLine withNameColon(const RecognizedLine& line, const QImage& frame)
{
    const QString& t = line.text;
    if (t.left(kMostNameLength + 2).contains(QLatin1Char(':'))) return line;
    // The words of the line as [start, end) ranges.
    QList<std::pair<qsizetype, qsizetype>> words;
    for (qsizetype i = 0; i < t.size() && words.size() <= kMostNameWords;) {
        while (i < t.size() && t.at(i).isSpace()) ++i;
        const qsizetype start = i;
        while (i < t.size() && !t.at(i).isSpace()) ++i;
        if (i > start) words.append({start, i});
    }
    if (words.size() < 2 || !t.at(words.first().first).isUpper()) return line;
    auto nameWord = [&](const std::pair<qsizetype, qsizetype>& w) {
        for (qsizetype i = w.first; i < w.second; ++i) {
            const QChar c = t.at(i);
            if (!c.isLetter() && c != u'-' && c != u'\'' && c != QChar(0x2019)) return false;
        }
        return w.second - w.first >= 3;  // two letters is too short to tell a name from a misread speck
    };
    auto colourOf = [&](const std::pair<qsizetype, qsizetype>& w) -> std::optional<InkColour> {
        const auto box = line.boxFor(w.first, w.second - w.first);
        if (!box) return std::nullopt;
        return NameInks::textColor(frame, *box);
    };
    const auto first = colourOf(words.first());
    if (!first || !vividColour(*first)) return line;
    if (const auto box = line.boxFor(words.first().first, words.first().second - words.first().first);
        box && groundOfColour(frame, *box, *first))
        return line;
    for (qsizetype k = 0; k < words.size() - 1 && k < kMostNameWords; ++k) {
        if (!nameWord(words.at(k)) || words.at(k).second > kMostNameLength) return line;
        const auto next = colourOf(words.at(k + 1));
        if (!next) return line;
        const float apart = colourDistance(*first, *next);
        if (apart < kSameInk) continue;  // the name goes on
        if (apart < kOtherInk) return line;
        RecognizedLine named = line;
        const qsizetype at = words.at(k).second;
        // A name closing in an apostrophe («Marcus’ Tell…»): that is the colon's upper dot, read
        // apart from the lower one on a ground out of focus, and the colon takes its place.
        const QChar last = t.at(at - 1);
        if ((last == u'\'' || last == QChar(0x2019)) && t.at(at - 2).isLetter()) {
            named.text[at - 1] = QLatin1Char(':');
            return named;
        }
        named.text.insert(at, QLatin1Char(':'));
        for (GlyphBox& glyph : named.glyphs) {
            if (glyph.start >= at) ++glyph.start;
        }
        return named;
    }
    return line;
}

QList<RecognizedLine> keptLines(const QList<RecognizedLine>& lines, bool centeredOnly, double centerTolerance)
{
    QList<RecognizedLine> candidates;
    for (const RecognizedLine& line : lines) {
        if (line.confidence < kMinimumConfidence) continue;
        // Lines cut by the zone's top or bottom edge are half lines of a video's captions.
        if (centerTolerance >= kEdgeRuleTolerance && !(line.box.maxY < kTopBand && line.box.minY > kBottomBand))
            continue;
        candidates.append(line);
    }
    // The pieces of one row become one line first, so that a line cut in two, neither half of
    // it centred, is centred as a whole.
    for (bool joined = true; joined;) {
        joined = false;
        for (qsizetype i = 0; i < candidates.size() && !joined; ++i) {
            for (qsizetype j = 0; j < candidates.size() && !joined; ++j) {
                if (i == j || !pieceOfRow(candidates.at(j), candidates.at(i))) continue;
                const RecognizedLine& line = candidates.at(i);
                const RecognizedLine& piece = candidates.at(j);
                candidates[i] = piece.box.midX() < line.box.midX() ? joinedRow(piece, line) : joinedRow(line, piece);
                candidates.removeAt(j);
                joined = true;
            }
        }
    }

    QList<RecognizedLine> kept;
    if (!centeredOnly) {
        kept = candidates;
    } else {
        QList<RecognizedLine> others;
        for (const RecognizedLine& line : candidates) {
            if (std::abs(line.box.midX() - 0.5) <= centerTolerance) kept.append(line);
            else others.append(line);
        }
        if (kept.isEmpty()) return {};
        // A left- or right-aligned block stays whole when one of its lines is centred; a
        // joined line can anchor the next.
        for (bool joined = true; joined;) {
            joined = false;
            for (qsizetype i = 0; i < others.size() && !joined; ++i) {
                for (const RecognizedLine& anchor : std::as_const(kept)) {
                    if (alignedNeighbour(others.at(i), anchor)) {
                        kept.append(others.takeAt(i));
                        joined = true;
                        break;
                    }
                }
            }
        }
    }
    // Top first; pieces of one row (centres within a quarter of a line's height) left first,
    // whatever order the recogniser found them in.
    std::stable_sort(kept.begin(), kept.end(), [](const RecognizedLine& a, const RecognizedLine& b) {
        if (std::abs(a.box.midY() - b.box.midY()) <= 0.25 * std::min(a.box.height(), b.box.height()))
            return a.box.minX < b.box.minX;
        return a.box.midY() > b.box.midY();
    });
    return kept;
}

QList<RecognizedLine> linesOfFrame(const QList<RecognizedLine>& lines, const QImage& frame, bool centeredOnly,
                                   double centerTolerance)
{
    QList<RecognizedLine> kept = keptLines(lines, centeredOnly, centerTolerance);
    for (RecognizedLine& line : kept) line = withNameColon(line, frame);
    return kept;
}

bool hasEnoughLetters(const QString& line)
{
    qsizetype letters = 0;
    for (const char32_t scalar : line.toUcs4()) {
        switch (QChar::category(scalar)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing: ++letters; break;
        default: break;
        }
    }
    const qsizetype characters = text::graphemeCount(line);
    return letters > 1 && double(letters) / double(std::max<qsizetype>(1, characters)) >= 0.5;
}

QString joinedText(const QList<RecognizedLine>& kept)
{
    QStringList texts;
    for (const RecognizedLine& line : kept) {
        if (hasEnoughLetters(line.text)) texts.append(line.text);
    }
    return texts.join(QLatin1Char(' ')).trimmed();
}

Result<ZoneReading> recognize(TextRecognizer& recognizer, const QImage& frame, const ZoneRecognitionParams& params,
                              SteadyTime now)
{
    const auto lines = recognizer.recognize(frame, {RecognitionLevel::Accurate, params.languages, params.timeLimitSeconds});
    if (!lines.ok()) return lines.failure();
    const QList<RecognizedLine> kept = linesOfFrame(lines.value(), frame, params.centeredOnly, params.centerTolerance);
    ZoneReading reading;
    if (params.wantNames) {
        QList<NameInk> names;
        for (const RecognizedLine& line : kept) {
            if (auto ink = NameInks::read(line, frame, now)) names.append(std::move(*ink));
        }
        reading.names = std::move(names);
    }
    reading.text = joinedText(kept);
    return reading;
}

}  // namespace tolveramin::ZoneRecognition
