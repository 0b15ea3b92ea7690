#pragma once

#include "core/result.h"

#include <QByteArray>

#include <cstddef>
#include <memory>

namespace tolveramin {

// One running recording from the user's microphone: mono 16-bit samples at the rate it was
// opened with, held in memory up to its length limit, after which it stops taking sound.
// Destroying it ends the recording. Every method is called from one thread (the main one); the
// sound arrives on the sound server's thread and is handed over without locks.
class VoiceRecording {
public:
    virtual ~VoiceRecording() = default;
    // Samples recorded so far.
    [[nodiscard]] virtual std::size_t frames() const = 0;
    // The mean power of the last block heard, in decibels relative to full scale (−160 for
    // silence or before any sound).
    [[nodiscard]] virtual float powerDb() const = 0;
    // Ends the recording and returns its samples, little-endian 16-bit. Called once.
    [[nodiscard]] virtual QByteArray finish() = 0;
};

// The user's microphone: the sound server's default input.
class VoiceInput {
public:
    virtual ~VoiceInput() = default;
    // Starts recording the default input at `sampleRate`, at most `maxFrames` samples.
    // NoSoundServer when there is no sound server or no input to record from.
    [[nodiscard]] virtual Result<std::unique_ptr<VoiceRecording>> record(int sampleRate, std::size_t maxFrames) = 0;
};

}  // namespace tolveramin
