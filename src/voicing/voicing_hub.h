#pragma once

#include "core/gender.h"
#include "core/pipeline.h"
#include "core/subtitle_line.h"
#include "reader/name_ink.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace tolveramin {

// What line voicing reads and writes of the reader hub: the published values of the stage and
// the transcript, and what reading measured (name colours, how long subtitles stay on screen).
// The program hands the hub itself (ReaderVoicingHub); tests hand a recording one. Main thread.
class VoicingHub {
public:
    virtual ~VoicingHub() = default;

    [[nodiscard]] virtual bool isRunning() const = 0;
    [[nodiscard]] virtual QString status() const = 0;
    virtual void setStatus(const QString& status) = 0;
    // The stage: the spoken text with its speaker and gender.
    virtual void showLine(const QString& spoken, const std::optional<QString>& speaker, Gender gender) = 0;
    // The source text on the stage before its line is voiced (video phrases). Default: not shown.
    virtual void showSource(const QString& text) { (void)text; }
    virtual void setSpeakerTint(std::optional<quint32> tint) = 0;
    virtual void setPipeline(Pipeline pipeline) = 0;
    virtual void setLastTranslationEngine(const QString& engine) = 0;

    // The transcript, newest first; adding keeps the newest 50.
    [[nodiscard]] virtual QList<SubtitleLine> history() const = 0;
    virtual void addToHistory(SubtitleLine line) = 0;
    // Replaces the line with that id; false (and nothing changes) when there is none.
    virtual bool replaceHistoryLine(const QUuid& id, SubtitleLine line) = 0;

    // The name colours read in the last 15 s, oldest first.
    [[nodiscard]] virtual QList<NameInk> nameInks() const = 0;
    // Seconds a subtitle of `chars` characters is expected to stay on screen.
    [[nodiscard]] virtual double expectedShowTime(qsizetype chars) const = 0;
    // Seconds per character of the game's own spoken phrases, as measured by reading.
    [[nodiscard]] virtual std::vector<double> originalSecondsPerChar() const = 0;
    // Speaker names read from labels in this run.
    [[nodiscard]] virtual QSet<QString> knownSpeakers() const = 0;
};

}  // namespace tolveramin
