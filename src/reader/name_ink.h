#pragma once

#include "core/clock.h"
#include "platform/text_recognizer.h"

#include <QImage>
#include <QList>
#include <QString>

#include <optional>

namespace tolveramin {

// A colour as three channels from 0 to 1 (an 8-bit channel divided by 255).
struct InkColour {
    float red = 0;
    float green = 0;
    float blue = 0;

    bool operator==(const InkColour&) const = default;
};

// The measured colour of a speaker's name on one recognised "Name: text" line.
struct NameInk {
    QString name;      // the name part, lower-cased
    QString line;      // the rest of the line after the colon
    InkColour color;
    SteadyTime date;   // when it was measured
};

// Speaker name colours: measuring them in a frame and answering which colour a speaker's name
// had. The measuring functions are pure and run on the recognition thread; nameColor() reads
// the reader's recent inks on the main thread.
namespace NameInks {

// The mean colour of the brightest quarter (at least 6) of the bright pixels in `box` of
// `frame`. `frame` must hold 32-bit BGRA pixels (QImage::Format_RGB32 or ARGB32); none for
// another format, a box 3 pixels wide or high or less, or fewer than 12 bright pixels.
[[nodiscard]] std::optional<InkColour> textColor(const QImage& frame, const TextBox& box);

// The NameInk of a recognised line "Name: text" in its frame; none when the line has no such
// label, the name's box is unknown, or its colour cannot be measured.
[[nodiscard]] std::optional<NameInk> read(const RecognizedLine& line, const QImage& frame, SteadyTime now);

// "740" for red 0.9, green 0.5, blue 0.1: colours in the same eighth of each channel agree.
[[nodiscard]] QString bucket(const InkColour& colour);
// The line lower-cased, letters only, at most 12 of them: lines that differ in case, spacing
// and punctuation share a key.
[[nodiscard]] QString lineKey(const QString& line);
// The colour of `role`'s name on `line` among `inks` (oldest first): the newest vivid ink of
// the role recorded with the same line, else the newest when all of the role's vivid inks share
// one bucket, else none. Grey or dark names never give a colour.
[[nodiscard]] std::optional<InkColour> nameColor(const QString& role, const QString& line, const QList<NameInk>& inks);

// The character palette's hash of a name: 7, then × 31 + each Unicode scalar, wrapping at 32 bits.
[[nodiscard]] quint32 nameHash(const QString& name);

}  // namespace NameInks
}  // namespace tolveramin
