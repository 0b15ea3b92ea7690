#pragma once

namespace tolveramin {

// What stopping asks of the dub recorder. Its state is read under the recorder's own lock,
// since the audio thread writes it. Main thread.
class DubRecording {
public:
    struct Finished {
        double seconds = 0;    // the length of the recorded track
        bool hasFile = false;  // a track file was written
    };
    virtual ~DubRecording() = default;
    // Begins a new recording (video mode's start).
    virtual void start() = 0;
    [[nodiscard]] virtual bool isRecording() const = 0;
    virtual Finished finish() = 0;
};

}  // namespace tolveramin
