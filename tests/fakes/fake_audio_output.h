#pragma once

#include "platform/audio_output.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

namespace tolveramin {

// A virtual sound device whose clock is the test: advance() renders device time in 10 ms
// periods, as a real device pulls, and keeps everything that came out. Nothing is rendered
// while the player keeps it paused. Open, play and close may come from the player's thread.
class FakeAudioOutput final : public AudioOutput {
public:
    static constexpr std::size_t kPeriod = kSampleRate / 100;

    Result<void> open(AudioRenderSource& source) override
    {
        std::lock_guard lock(m_lock);
        if (failOpen)
            return Failure{FailureKind::NoSoundServer, QStringLiteral("Нет звукового сервера."),
                           QStringLiteral("fake output: no sound server")};
        m_source = &source;
        ++opens;
        return {};
    }
    void setPlaying(bool playing) override
    {
        std::lock_guard lock(m_lock);
        m_playing = playing;
    }
    void close() override
    {
        std::lock_guard lock(m_lock);
        m_source = nullptr;
        m_playing = false;
    }
    [[nodiscard]] bool isOpen() const override
    {
        std::lock_guard lock(m_lock);
        return m_source != nullptr;
    }

    // Renders `seconds` of device time (whole periods) while playing; returns the frames
    // rendered.
    std::size_t advance(double seconds)
    {
        std::lock_guard lock(m_lock);
        const auto periods = std::size_t(std::lround(seconds * 100));
        std::size_t rendered = 0;
        float buffer[kPeriod * 2];
        for (std::size_t p = 0; p < periods; ++p) {
            if (!m_source || !m_playing) break;
            m_source->render(buffer, kPeriod);
            m_recorded.insert(m_recorded.end(), buffer, buffer + kPeriod * 2);
            rendered += kPeriod;
        }
        return rendered;
    }

    [[nodiscard]] bool isPlaying() const
    {
        std::lock_guard lock(m_lock);
        return m_playing;
    }
    // What came out: interleaved left, right.
    [[nodiscard]] std::vector<float> recorded() const
    {
        std::lock_guard lock(m_lock);
        return m_recorded;
    }
    [[nodiscard]] std::vector<float> channel(int which) const
    {
        std::lock_guard lock(m_lock);
        std::vector<float> out(m_recorded.size() / 2);
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = m_recorded[2 * i + std::size_t(which)];
        return out;
    }
    [[nodiscard]] std::size_t framesRecorded() const
    {
        std::lock_guard lock(m_lock);
        return m_recorded.size() / 2;
    }
    // The first frame that is not silent, if any.
    [[nodiscard]] std::optional<std::size_t> firstSound(float above = 1e-6f) const
    {
        std::lock_guard lock(m_lock);
        for (std::size_t i = 0; i < m_recorded.size(); ++i)
            if (std::abs(m_recorded[i]) > above) return i / 2;
        return std::nullopt;
    }
    void clearRecording()
    {
        std::lock_guard lock(m_lock);
        m_recorded.clear();
    }

    bool failOpen = false;
    int opens = 0;

private:
    mutable std::mutex m_lock;
    AudioRenderSource* m_source = nullptr;
    bool m_playing = false;
    std::vector<float> m_recorded;
};

}  // namespace tolveramin
