#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tolveramin {

// A line split at its speaker label ("Name: text", a role label or "Name — text").
struct SpeakerSplit {
    std::optional<QString> speaker;  // the label, normalised; none without one
    QString line;                    // the spoken rest, or the whole line without a label
};

// What line assembly and the subtitle filters need of speaker-name parsing. Implementations
// are pure text processing: callable from any thread, never failing.
class SpeakerLabels {
public:
    virtual ~SpeakerLabels() = default;
    [[nodiscard]] virtual SpeakerSplit split(const QString& line) const = 0;
    // A stacked block cut into one line per speaker label; never empty (a text without such
    // labels gives itself).
    [[nodiscard]] virtual QStringList lines(const QString& text) const = 0;
};

}  // namespace tolveramin
