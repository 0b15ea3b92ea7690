#pragma once

#include "core/clock.h"
#include "platform/audio_router.h"
#include "reader/sample_ring.h"

#include <atomic>
#include <functional>
#include <span>
#include <thread>

namespace tolveramin {

// Hands the game's sound from the audio thread to the listeners (the pitch monitor, the
// speech listener, the game-audio route…): the audio thread folds each block to mono, adds
// it to the game's loudness and puts it into a lock-free ring; a worker thread,
// "tolveramin.game-audio", takes it out and calls the listener. The audio thread neither
// locks nor allocates; when the worker falls behind, the newest samples are dropped and
// counted.
class GameAudioFanOut final : public AudioTapSink {
public:
    // Mono samples and their rate; runs on the worker thread.
    using Listener = std::function<void(std::span<const float> mono, double sampleRate)>;

    static constexpr std::size_t kRingSamples = 1 << 16;  // 1.4 s at 48 kHz
    static constexpr std::size_t kChunkFrames = 512;

    // `clock` stamps the loudness. The listener may be empty: then only the loudness is kept.
    GameAudioFanOut(Clock& clock, Listener listener);
    ~GameAudioFanOut() override;  // stops and joins the worker

    // Audio thread.
    void samplesArrived(std::span<const float> interleaved, const AudioFormat& format) noexcept override;

    // Samples the worker could not keep up with.
    [[nodiscard]] std::size_t droppedSamples() const { return m_dropped.load(std::memory_order_relaxed); }
    // Samples handed to the listener so far.
    [[nodiscard]] std::size_t deliveredSamples() const { return m_delivered.load(std::memory_order_relaxed); }

private:
    void run();

    Clock& m_clock;
    Listener m_listener;
    SampleRing m_ring{kRingSamples};
    std::atomic<double> m_rate{48000};
    std::atomic<std::uint32_t> m_wake{0};
    std::atomic<bool> m_stopping{false};
    std::atomic<std::size_t> m_dropped{0};
    std::atomic<std::size_t> m_delivered{0};
    std::thread m_worker;
};

}  // namespace tolveramin
