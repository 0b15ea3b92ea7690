#pragma once

namespace tolveramin {

// What reading asks of the speaking engine: to fall silent when reading stops, and to skip a
// line when the user asks. Main thread; returns at once.
class SpeechOutput {
public:
    virtual ~SpeechOutput() = default;
    // Drops the queue and ends the line being spoken.
    virtual void stop() = 0;
    // Ends the line being spoken; the queue goes on.
    virtual void skipCurrent() = 0;
};

}  // namespace tolveramin
