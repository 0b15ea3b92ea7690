/*
 * Stands in for the hub with no logic beyond plain storage: setters write public fields and
 * queries return them, so a test plants state before a call and reads the outcome after it.
 * History is one shared list with the newest line at index 0, which adding, replacing and reading
 * all use. The expected show time is computed from a rate that the test can change.
 */
#pragma once

#include "voicing/voicing_hub.h"

#include <QStringList>

namespace tolveramin {

// The reader hub as line voicing sees it, as plain values a test sets and reads. Keeps the
// transcript like the hub (newest first, at most 50) and records every status it was given.
class FakeVoicingHub final : public VoicingHub {
public:
    bool running = true;
    QString currentStatus;
    QStringList statuses;
    QString translatedText;
    std::optional<QString> currentSpeaker;
    Gender currentGender = Gender::Unknown;
    std::optional<quint32> tint;
    // Counts calls, not changes of value: setting the same tint twice, or clearing it, adds one
    // each time.
    int tintChanges = 0;
    Pipeline pipeline = Pipeline::Watching;
    std::optional<QString> lastTranslationEngine;
    QList<SubtitleLine> lines;
    QList<NameInk> inks;
    double showTimePerChar = 0.072;
    std::vector<double> originalPerChar;
    QSet<QString> speakers;

    [[nodiscard]] bool isRunning() const override { return running; }
    [[nodiscard]] QString status() const override { return currentStatus; }
    void setStatus(const QString& status) override
    {
        currentStatus = status;
        statuses << status;
    }
    void showLine(const QString& spoken, const std::optional<QString>& speaker, Gender gender) override
    {
        translatedText = spoken;
        currentSpeaker = speaker;
        currentGender = gender;
    }
    void setSpeakerTint(std::optional<quint32> value) override
    {
        tint = value;
        ++tintChanges;
    }
    void setPipeline(Pipeline value) override { pipeline = value; }
    void setLastTranslationEngine(const QString& engine) override { lastTranslationEngine = engine; }
    [[nodiscard]] QList<SubtitleLine> history() const override { return lines; }
    void addToHistory(SubtitleLine line) override
    {
        // Prepending first makes the trim below drop the oldest line: with 50 held, the new one
        // makes 51 and the last goes.
        lines.prepend(std::move(line));
        while (lines.size() > 50) lines.removeLast();
    }
    bool replaceHistoryLine(const QUuid& id, SubtitleLine line) override
    {
        for (SubtitleLine& l : lines)
            if (l.id == id) {
                // The line keeps its place in the list; with no matching id the list stays as it
                // was and the result is false.
                l = std::move(line);
                return true;
            }
        return false;
    }
    [[nodiscard]] QList<NameInk> nameInks() const override { return inks; }
    [[nodiscard]] double expectedShowTime(qsizetype chars) const override
    {
        // At the default rate 10 characters take 0.72 s, raised to the 1.6 s floor, so 2.1 s; 50
        // take 3.6 s, so 4.1 s.
        return std::max(double(chars) * showTimePerChar, 1.6) + 0.5;
    }
    [[nodiscard]] std::vector<double> originalSecondsPerChar() const override { return originalPerChar; }
    [[nodiscard]] QSet<QString> knownSpeakers() const override { return speakers; }
};

}  // namespace tolveramin
