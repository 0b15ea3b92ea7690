#pragma once

#include "core/result.h"

#include <chrono>
#include <cstddef>

namespace tolveramin {

// What an output pulls its sound from. render() runs on the output's I/O thread: it must not
// allocate, lock, log or wait; a late return is a gap in the voice.
class AudioRenderSource {
public:
    virtual ~AudioRenderSource() = default;
    // Fills `frames` stereo frames (interleaved left, right, 32-bit float, kSampleRate).
    virtual void render(float* interleaved, std::size_t frames) noexcept = 0;
};

// Hears what the voice output plays, right after it is rendered (the dub recorder). rendered()
// runs on the output's I/O thread under the same rules as render(): no allocation, lock, log or
// wait. `at` is when the block was rendered.
class AudioRenderTap {
public:
    virtual ~AudioRenderTap() = default;
    virtual void rendered(const float* interleaved, std::size_t frames, std::chrono::steady_clock::time_point at) noexcept = 0;
};

// The program's own voice output: one stereo stream at 48 kHz to the user's default output.
// The local stream player is its only user. Open once; play and pause as lines come and go.
//
// Every method is called from one thread (the player's) and may block briefly on the sound
// server; none is called from the render thread.
class AudioOutput {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    virtual ~AudioOutput() = default;

    // Connects to the sound system and prepares the stream; render() is not called before
    // setPlaying(true). Calling it again while open does nothing. A missing sound server is a
    // Failure (NoSoundServer) to show, not a crash.
    virtual Result<void> open(AudioRenderSource& source) = 0;
    // Starts or pauses the pulls. Paused, the device idles and render() is not called.
    virtual void setPlaying(bool playing) = 0;
    // After close() returns, render() is no longer called.
    virtual void close() = 0;
    [[nodiscard]] virtual bool isOpen() const = 0;
};

}  // namespace tolveramin
