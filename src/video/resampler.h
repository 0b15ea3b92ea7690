#pragma once

#include <memory>
#include <span>
#include <vector>

namespace tolveramin {

// Converts blocks of mono float samples from the rate they arrive at to a fixed target rate
// (16 kHz for the speech model). It keeps its filter between blocks, so a stream cut into
// blocks of any size converts as one: one per listener, for one stream. A block at another
// rate than the last makes a new filter. One thread at a time.
class Resampler {
public:
    explicit Resampler(double targetRate);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // The converted samples; empty when there is nothing to give yet or the rate cannot be
    // converted (not positive, or outside 1 kHz to 768 kHz). At the target rate the block
    // is passed on as it is.
    [[nodiscard]] std::vector<float> convert(std::span<const float> samples, double sampleRate);

    [[nodiscard]] double targetRate() const { return m_targetRate; }
    // The input rate the filter was made for; 0 before the first conversion.
    [[nodiscard]] double rate() const { return m_rate; }

private:
    struct Filter;
    double m_targetRate;
    double m_rate = 0;
    std::unique_ptr<Filter> m_filter;
};

}  // namespace tolveramin
