#pragma once

#include "core/cancel_token.h"
#include "platform/text_recognizer.h"
#include "reader/zone_screenshot_source.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tolveramin {

// Finds the band of the captured picture in which subtitles sit, from a series of screenshots.
// In game mode every line of text low in the middle counts; in video mode ("anywhere") only text
// that changes from shot to shot, and the band may lie off centre.
namespace ZoneFinder {

// The found zone, in the measures of the subtitle zone settings: top and bottom from the
// picture's top edge (0 top, 1 bottom), width and centre as fractions of the picture's width.
struct Zone {
    double top = 0;
    double bottom = 1;
    double width = 1;
    double center = 0.5;

    bool operator==(const Zone&) const = default;
};

struct TextLine {
    QString text;
    TextBox box;
};
using Frame = QList<TextLine>;

struct Search {
    ZoneScreenshotSource& screenshots;
    TextRecognizer& recognizer;
    // Told (i + 1) ÷ shots before each shot, on the finder's thread: the caller hands it to the
    // main thread.
    std::function<void(double)> progress;
    // Waits between shots (0.5 s); tests move a fake clock instead of sleeping.
    std::function<void(double seconds)> wait;
    CancelToken cancel;
};

inline constexpr double kShotsPerSecond = 2;
inline constexpr double kShotInterval = 0.5;
// The zone finder's recognition: a whole screenshot, fast, no language correction.
inline const QStringList kLanguages{QStringLiteral("ru-RU"), QStringLiteral("uk-UA"), QStringLiteral("en-US")};

// The search: takes seconds × 2 shots (fewer when the evidence is enough early), recognises
// each and computes the zone. None when nothing was found or the search was cancelled.
// Blocks for the whole search: run it off the main thread.
[[nodiscard]] std::optional<Zone> find(const Search& search, double seconds, bool anywhere);

// Lines of a screenshot that may be a video's captions: 8 characters or more, at least half of
// them letters, less than 0.12 of the picture high.
[[nodiscard]] Frame textLines(const QList<RecognizedLine>& lines);
// Boxes of lines that may be game subtitles: 8 characters or more with a letter, wholly in the
// lower 55 %, centred within 0.18 of the middle, less than 0.12 high.
[[nodiscard]] QList<TextBox> textBoxes(const QList<RecognizedLine>& lines);
// Boxes of the lines whose text does not stay put across the frames (in fewer than half of
// them, or fewer than 2 of 3); empty with fewer than 3 frames.
[[nodiscard]] QList<TextBox> changingBoxes(const QList<Frame>& frames);
// The zone around the largest band of candidate boxes; none without candidates.
[[nodiscard]] std::optional<Zone> zoneFor(QList<TextBox> candidates, bool anywhere);

}  // namespace ZoneFinder
}  // namespace tolveramin
