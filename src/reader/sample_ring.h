#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <span>

namespace tolveramin {

// A fixed ring of float samples between one writer thread and one reader thread, with no
// lock: the audio thread writes, a worker reads. What does not fit is not written (the
// writer is told how much went in); the reader never sees a half-written sample.
class SampleRing {
public:
    // `capacity` is rounded up to a power of two.
    explicit SampleRing(std::size_t capacity)
    {
        std::size_t size = 1;
        while (size < capacity) size <<= 1;
        m_mask = size - 1;
        m_buffer = std::make_unique<float[]>(size);
    }

    [[nodiscard]] std::size_t capacity() const { return m_mask + 1; }

    // Writer thread only. Returns how many samples were taken.
    std::size_t write(std::span<const float> samples) noexcept
    {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        const std::size_t tail = m_tail.load(std::memory_order_acquire);
        const std::size_t room = capacity() - (head - tail);
        const std::size_t n = samples.size() < room ? samples.size() : room;
        for (std::size_t i = 0; i < n; ++i) m_buffer[(head + i) & m_mask] = samples[i];
        m_head.store(head + n, std::memory_order_release);
        return n;
    }

    // Reader thread only. Returns how many samples were read into `out`.
    std::size_t read(std::span<float> out) noexcept
    {
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        const std::size_t head = m_head.load(std::memory_order_acquire);
        const std::size_t available = head - tail;
        const std::size_t n = out.size() < available ? out.size() : available;
        for (std::size_t i = 0; i < n; ++i) out[i] = m_buffer[(tail + i) & m_mask];
        m_tail.store(tail + n, std::memory_order_release);
        return n;
    }

    [[nodiscard]] std::size_t available() const
    {
        return m_head.load(std::memory_order_acquire) - m_tail.load(std::memory_order_acquire);
    }

private:
    std::unique_ptr<float[]> m_buffer;
    std::size_t m_mask = 0;
    alignas(64) std::atomic<std::size_t> m_head{0};
    alignas(64) std::atomic<std::size_t> m_tail{0};
};

}  // namespace tolveramin
