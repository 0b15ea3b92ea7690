#pragma once

#include "core/clock.h"
#include "core/result.h"
#include "platform/text_recognizer.h"
#include "reader/name_ink.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolveramin {

// What the scan step asks of one recognition of the zone.
struct ZoneRecognitionParams {
    bool centeredOnly = true;
    double centerTolerance = 0.12;  // of the zone's width; 0.3 in video mode
    QStringList languages;          // in order of preference, e.g. "ru-RU", "en-US"
    bool wantNames = false;         // measure the colours of "Name: text" labels
    double timeLimitSeconds = 0;    // the recogniser stops after this long; 0: no limit
};

struct ZoneReading {
    QString text;                         // the kept lines, top first, one blank between them
    std::optional<QList<NameInk>> names;  // the frame's name colours; none when not asked
    bool abandoned = false;               // stopped at its time limit: nothing was read
};

// Turns one frame of the subtitle zone into one line of text: the recogniser's lines go
// through a confidence cut, the edge rule (video mode), the centred rule with aligned lines
// joined back in, a top-down order and a letter-share rule. The rule functions are pure;
// recognize() runs on the recognition task's thread and blocks while the recogniser works.
namespace ZoneRecognition {

inline constexpr float kMinimumConfidence = 0.4f;
inline constexpr double kEdgeRuleTolerance = 0.2;  // tolerances from here on mean video mode
inline constexpr double kTopBand = 0.985;
inline constexpr double kBottomBand = 0.015;

// Steps up to the order: the lines that count, top line first.
[[nodiscard]] QList<RecognizedLine> keptLines(const QList<RecognizedLine>& lines, bool centeredOnly,
                                              double centerTolerance);
// At least 2 letters (or marks), making at least half of the line's characters.
[[nodiscard]] bool hasEnoughLetters(const QString& line);
// A line that opens with a speaker's name drawn in a colour of its own but came without the
// colon after it («Marcus Where did…», the colon too thin to survive): the colon put back
// after the last of the leading words (at most three, of three letters or more, 32 characters
// in all, the first capitalised) that share the first word's vivid colour, when the next
// word's colour clearly differs.
// `frame` is the zone in 32-bit BGRA; the line comes back as it was when anything is unsure.
[[nodiscard]] RecognizedLine withNameColon(const RecognizedLine& line, const QImage& frame);
// The rules that need the frame too: the kept lines of `lines`, each with its name's colon.
[[nodiscard]] QList<RecognizedLine> linesOfFrame(const QList<RecognizedLine>& lines, const QImage& frame,
                                                 bool centeredOnly, double centerTolerance);
// The kept lines' texts that pass the letter share, joined with one blank and trimmed.
[[nodiscard]] QString joinedText(const QList<RecognizedLine>& kept);

// The whole recognition of `frame` (the zone, 32-bit BGRA). The recogniser's failure is
// handed on; the caller then treats the zone as empty.
[[nodiscard]] Result<ZoneReading> recognize(TextRecognizer& recognizer, const QImage& frame,
                                            const ZoneRecognitionParams& params, SteadyTime now);

}  // namespace ZoneRecognition
}  // namespace tolveramin
