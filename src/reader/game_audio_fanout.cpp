/*
 * Folds blocks to mono on the audio thread, records their loudness and passes the samples through
 * a ring to a worker that calls the listener. A counter bumped after the ring writes wakes the
 * worker, which drains the ring before it sleeps or exits.
 */
#include "reader/game_audio_fanout.h"

#include "reader/ducking_dsp.h"
#include "core/game_loudness.h"

#include <array>
#include <vector>

#include <pthread.h>

namespace tolveramin {

GameAudioFanOut::GameAudioFanOut(Clock& clock, Listener listener) : m_clock(clock), m_listener(std::move(listener))
{
    // Started last, as the worker uses the other members at once.
    m_worker = std::thread([this] { run(); });
}

GameAudioFanOut::~GameAudioFanOut()
{
    m_stopping.store(true, std::memory_order_release);
    // The flag is set before the counter changes, so the woken worker sees it.
    m_wake.fetch_add(1, std::memory_order_release);
    m_wake.notify_one();
    m_worker.join();
}

void GameAudioFanOut::samplesArrived(std::span<const float> interleaved, const AudioFormat& format) noexcept
{
    const int channels = format.channels > 0 ? format.channels : 1;
    const std::size_t frames = interleaved.size() / std::size_t(channels);
    if (frames == 0) return;
    m_rate.store(format.sampleRate, std::memory_order_relaxed);
    BlockEnergy energy;
    energy.frames = frames;
    energy.samples = frames * std::size_t(channels);
    std::array<float, kChunkFrames> mono;
    // Pieces fit the fixed stack buffer, which avoids allocation: 1200 frames go as 512, 512 and
    // 176.
    for (std::size_t start = 0; start < frames; start += kChunkFrames) {
        const std::size_t n = std::min(kChunkFrames, frames - start);
        for (std::size_t i = 0; i < n; ++i) {
            float sum = 0;
            for (int c = 0; c < channels; ++c) {
                const float x = interleaved[(start + i) * std::size_t(channels) + std::size_t(c)];
                sum += x;
                // Energy is summed per channel before the fold, so opposite channels that cancel
                // in mono still count as loud.
                energy.sumOfSquares += double(x) * x;
            }
            mono[i] = sum / float(channels);
        }
        if (m_listener) {
            const std::size_t written = m_ring.write(std::span<const float>(mono.data(), n));
            if (written < n) m_dropped.fetch_add(n - written, std::memory_order_relaxed);
        }
    }
    recordLoudness(GameLoudness::shared(), energy, format.sampleRate, m_clock.now());
    if (m_listener) {
        m_wake.fetch_add(1, std::memory_order_release);
        m_wake.notify_one();  // a futex wake: no lock, no allocation
    }
}

void GameAudioFanOut::run()
{
    pthread_setname_np(pthread_self(), "tolveramin.game");  // "tolveramin.game-audio", cut to the 15 bytes a thread name may have
    std::vector<float> chunk(4096);
    std::uint32_t seen = m_wake.load(std::memory_order_acquire);
    while (true) {
        std::size_t n;
        while ((n = m_ring.read(chunk)) > 0) {
            if (m_listener) m_listener(std::span<const float>(chunk.data(), n), m_rate.load(std::memory_order_relaxed));
            m_delivered.fetch_add(n, std::memory_order_relaxed);
        }
        // Checked after the drain, so samples already in the ring still reach the listener before
        // the worker ends.
        if (m_stopping.load(std::memory_order_acquire)) return;
        // Returns at once if the counter has moved past the value seen before the drain, so a
        // block arriving between drain and wait is not slept through.
        m_wake.wait(seen, std::memory_order_acquire);
        seen = m_wake.load(std::memory_order_acquire);
    }
}

}  // namespace tolveramin
