#pragma once

#include "core/result.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace tolveramin {

// A rectangle in the normalised space of one recognised picture: x from 0 at the left edge
// to 1 at the right edge, y from 0 at the bottom edge to 1 at the top edge. The reading rules
// and the zone finder speak in these terms (a line "touches the top" when maxY nears 1).
struct TextBox {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;

    [[nodiscard]] double width() const { return maxX - minX; }
    [[nodiscard]] double height() const { return maxY - minY; }
    [[nodiscard]] double midX() const { return (minX + maxX) / 2; }
    [[nodiscard]] double midY() const { return (minY + maxY) / 2; }
    [[nodiscard]] TextBox united(const TextBox& other) const
    {
        return {std::min(minX, other.minX), std::min(minY, other.minY), std::max(maxX, other.maxX),
                std::max(maxY, other.maxY)};
    }

    bool operator==(const TextBox&) const = default;
};

// Where one recognised character (or ligature) stands in its line: the UTF-16 range of the
// line's text that it produced and its box.
struct GlyphBox {
    qsizetype start = 0;
    qsizetype length = 0;
    TextBox box;
};

// One recognised line of text.
struct RecognizedLine {
    QString text;
    TextBox box;
    float confidence = 0;  // 0 to 1; 0.4 is the level at which a line counts as text
    QList<GlyphBox> glyphs;

    // The box of the characters in [start, start + length) of `text`: the union of the glyphs
    // that overlap the range; none when no glyph does (an empty range, or only spaces).
    [[nodiscard]] std::optional<TextBox> boxFor(qsizetype start, qsizetype length) const
    {
        std::optional<TextBox> box;
        if (length <= 0) return box;
        for (const GlyphBox& glyph : glyphs) {
            if (glyph.start + glyph.length <= start || glyph.start >= start + length) continue;
            box = box ? box->united(glyph.box) : glyph.box;
        }
        return box;
    }
};

enum class RecognitionLevel {
    Fast,      // whole screenshots, text anywhere: the zone finder
    Accurate,  // the subtitle zone, one to three lines
};

struct RecognitionOptions {
    RecognitionLevel level = RecognitionLevel::Accurate;
    // Locale codes in order of preference ("ru-RU", "uk-UA", "en-US", "es-ES"…), or the one
    // code "auto" for the small set that reads Latin and Cyrillic subtitles of unknown language.
    QStringList languages{QStringLiteral("ru-RU"), QStringLiteral("en-US")};
    // Recognition is stopped after this many seconds and fails with TimedOut; 0: no limit.
    double timeLimitSeconds = 0;
};

// What the reader and the zone finder need of text recognition. The Linux implementation is
// TesseractTextRecognizer.
class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;

    // The lines of `image` (any QImage format; light text on a dark picture is fine), in the
    // engine's reading order. Blocks until they are known; callable from any thread, also
    // from several at once (calls for one language set run one after another). Fails with
    // Unsupported when none of the languages can be read on this machine.
    virtual Result<QList<RecognizedLine>> recognize(const QImage& image, const RecognitionOptions& options) = 0;

    // Readies the engine of a language set ahead of the first recognize() so that the first
    // frame is not slow; returns at once. Callable from any thread.
    virtual void prepare(const QStringList& languages) = 0;
};

}  // namespace tolveramin
