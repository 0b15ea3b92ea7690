#pragma once

#include "voicing/voicing_speech.h"

#include <QList>

#include <functional>

namespace tolveramin {

// A speaking engine that keeps every queued line and counts the stops; the backlog and the
// speaking rate are what the test sets.
class RecordingVoicingSpeech final : public VoicingSpeech {
public:
    QList<SpeechLine> lines;
    int stops = 0;
    double backlog = 0;
    double charsPerSecond = 14;
    // Each event in order: "stop" or "enqueue <text>".
    QStringList events;
    // Called for every job as it is enqueued: a speaking engine that fails at once (no key).
    std::function<void(const SpeechLine&)> onEnqueue;

    void enqueue(const SpeechLine& line) override
    {
        lines.append(line);
        events << QStringLiteral("enqueue ") + line.text;
        if (onEnqueue) onEnqueue(line);
    }
    void stop() override
    {
        ++stops;
        events << QStringLiteral("stop");
    }
    [[nodiscard]] double backlogSeconds() const override { return backlog; }
    [[nodiscard]] double localCharsPerSecond() const override { return charsPerSecond; }
};

}  // namespace tolveramin
