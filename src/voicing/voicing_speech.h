#pragma once

#include "speech/speech_job.h"

namespace tolveramin {

// What line voicing asks of the speaking engine. Main thread; every call returns at once.
class VoicingSpeech {
public:
    virtual ~VoicingSpeech() = default;
    // Queues one line; the engine fills what the line leaves open from the settings.
    virtual void enqueue(const SpeechLine& line) = 0;
    // Ends the line being spoken and empties the queue.
    virtual void stop() = 0;
    // Seconds of speech still waiting in the queue.
    [[nodiscard]] virtual double backlogSeconds() const = 0;
    // The measured speaking rate of the local engine, characters per second.
    [[nodiscard]] virtual double localCharsPerSecond() const = 0;
};

}  // namespace tolveramin
