#pragma once

// The default sink's monitor of the test environment's sound server, recorded (mono float,
// 48 kHz) on a thread of its own, so a test can hear what the program played. Link
// libpulse-simple. Run under scripts/test-env.
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tolveramin::testing {

class SinkMonitor {
public:
    static constexpr std::size_t kRate = 48000;
    static constexpr std::size_t kWindow = kRate / 20;  // 50 ms

    bool start()
    {
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, 1};
        int error = 0;
        m_pa = pa_simple_new(nullptr, "TOLVERAMIN test", PA_STREAM_RECORD, "@DEFAULT_MONITOR@", "monitor", &spec,
                             nullptr, nullptr, &error);
        if (!m_pa) return false;
        m_thread = std::thread([this] {
            float block[480];
            while (!m_stop.load()) {
                if (pa_simple_read(m_pa, block, sizeof block, nullptr) < 0) break;
                std::lock_guard lock(m_lock);
                m_samples.insert(m_samples.end(), block, block + 480);
            }
        });
        return true;
    }
    ~SinkMonitor()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_pa) pa_simple_free(m_pa);
    }
    // The loudest 50 ms window and the quietest one among the first `leadIn` windows, in dBFS.
    std::pair<double, double> levels(int leadIn)
    {
        std::lock_guard lock(m_lock);
        double loudest = -200, firstQuietest = 0;
        for (std::size_t at = 0, window = 0; at + kWindow <= m_samples.size(); at += kWindow, ++window) {
            const double db = windowDb(at);
            loudest = std::max(loudest, db);
            if (int(window) < leadIn) firstQuietest = std::min(firstQuietest, db);
        }
        return {loudest, firstQuietest};
    }
    // The loudest 50 ms window between two sample counts, in dBFS.
    double loudestBetween(std::size_t from, std::size_t to)
    {
        std::lock_guard lock(m_lock);
        double loudest = -200;
        for (std::size_t at = from; at + kWindow <= std::min(to, m_samples.size()); at += kWindow)
            loudest = std::max(loudest, windowDb(at));
        return loudest;
    }
    std::size_t size()
    {
        std::lock_guard lock(m_lock);
        return m_samples.size();
    }

private:
    double windowDb(std::size_t at) const
    {
        double sum = 0;
        for (std::size_t i = at; i < at + kWindow; ++i) sum += double(m_samples[i]) * m_samples[i];
        return 10 * std::log10(std::max(sum / double(kWindow), 1e-20));
    }

    pa_simple* m_pa = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::vector<float> m_samples;
};

}  // namespace tolveramin::testing
