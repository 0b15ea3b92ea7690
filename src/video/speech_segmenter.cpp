/*
 * Turns deliveries of samples into closed stretches of speech. push() slices the pending samples
 * into frames, process() measures each frame and moves between waiting and in-speech, and finish()
 * emits or drops the open stretch. Positions are counted in samples since the last restart and
 * become seconds only when a stretch is emitted, with the end of the current delivery as the
 * anchor.
 */
#include "video/speech_segmenter.h"

#include <algorithm>
#include <cmath>

namespace tolveramin {

namespace {

float rms(std::span<const float> frame)
{
    double sum = 0;
    for (float s : frame) sum += double(s) * double(s);
    return float(std::sqrt(sum / double(frame.size())));
}

void keepLast(std::vector<float>& samples, std::size_t count)
{
    if (samples.size() > count) samples.erase(samples.begin(), samples.end() - std::ptrdiff_t(count));
}

}  // namespace

void SpeechSegmenter::restart()
{
    m_pending.clear();
    m_segment.clear();
    m_frameLevels.clear();
    m_preroll.clear();
    m_processed = 0;
    m_deliveryEnd = 0;
    m_endTime = 0;
    m_voicedRun = 0;
    m_silentRun = 0;
    m_inSpeech = false;
}

std::vector<SpeechSegment> SpeechSegmenter::push(std::span<const float> samples, double endTime)
{
    std::vector<SpeechSegment> out;
    m_pending.insert(m_pending.end(), samples.begin(), samples.end());
    m_endTime = endTime;
    // Set before the loop, because timeOf() reads it while frames of this delivery close
    // stretches.
    m_deliveryEnd = m_processed + static_cast<long long>(m_pending.size());
    std::size_t taken = 0;
    while (m_pending.size() - taken >= kFrame) {
        process(std::span<const float>(m_pending).subspan(taken, kFrame), out);
        taken += kFrame;
        m_processed += static_cast<long long>(kFrame);
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(taken));
    return out;
}

double SpeechSegmenter::timeOf(long long index) const
{
    // If the delivery ends at index 16000 and 5.0 s, index 8000 lies 0.5 s earlier, at 4.5 s.
    return std::max(0.0, m_endTime - double(m_deliveryEnd - index) / kRate);
}

void SpeechSegmenter::process(std::span<const float> frame, std::vector<SpeechSegment>& out)
{
    const float level = rms(frame);
    // The floor moves a tenth of the way down but a five-hundredth up: from 0.004, a frame at
    // 0.002 gives 0.0038, while one at 0.104 gives only 0.0042.
    m_noiseFloor = level < m_noiseFloor ? m_noiseFloor * 0.9f + level * 0.1f : m_noiseFloor * 0.998f + level * 0.002f;
    const bool loud = level > std::max(m_noiseFloor * kLoudOverFloor, kMinThreshold);

    if (m_inSpeech) {
        m_segment.insert(m_segment.end(), frame.begin(), frame.end());
        m_frameLevels.push_back(level);
        if (loud) {
            m_silentRun = 0;
        } else if (++m_silentRun >= kEndFrames) {
            finish(m_segment.size(), out);
            return;
        }
        if (m_frameLevels.size() >= kLongestFrames) {
            const auto window = m_frameLevels.end() - std::ptrdiff_t(kCutWindowFrames);
            const auto lowest = std::min_element(window, m_frameLevels.end());  // the earliest on a tie
            const auto after = std::size_t(m_frameLevels.end() - lowest - 1);
            // Counted back from the end, because the segment also holds the pre-roll, which has no
            // entries in m_frameLevels. With 10 frames after the quietest one, the last 4800
            // samples become the rest.
            const std::size_t cut = std::max(kFrame, m_segment.size() - after * kFrame);
            finish(cut, out);
        }
        return;
    }

    m_preroll.insert(m_preroll.end(), frame.begin(), frame.end());
    keepLast(m_preroll, kPrerollSamples);
    if (!loud) {
        m_voicedRun = 0;
        return;
    }
    if (++m_voicedRun < kOnsetFrames) return;
    m_inSpeech = true;
    m_segment = std::move(m_preroll);
    m_preroll.clear();
    // m_processed does not include the current frame yet. At 9600 with a full pre-roll the start
    // is 9600 + 480 - 4800 = 5280.
    m_segmentStart = m_processed + static_cast<long long>(kFrame) - static_cast<long long>(m_segment.size());
    m_frameLevels.clear();
    m_silentRun = 0;
}

void SpeechSegmenter::finish(std::size_t cut, std::vector<SpeechSegment>& out)
{
    cut = std::min(cut, m_segment.size());
    std::vector<float> rest(m_segment.begin() + std::ptrdiff_t(cut), m_segment.end());
    // A stretch ended by a pause needs 27 recorded levels, 12 besides the 15 quiet ones. The onset
    // frames sit in the pre-roll and are not counted.
    if (static_cast<long long>(m_frameLevels.size()) - m_silentRun >= kShortestFrames) {
        m_segment.resize(cut);
        out.push_back(SpeechSegment{std::move(m_segment), timeOf(m_segmentStart)});
    }
    // A rest of five frames (2400 samples) closes the stretch and becomes pre-roll; six frames
    // (2880) carry on as the next piece.
    if (rest.size() < kShortestRest || m_silentRun >= kEndFrames) {
        m_inSpeech = false;
        m_voicedRun = 0;
        m_segment.clear();
        m_frameLevels.clear();
        keepLast(rest, kPrerollSamples);
        m_preroll = std::move(rest);
        return;
    }
    m_segmentStart += static_cast<long long>(cut);
    m_segment = std::move(rest);
    // Drops the levels of the emitted part, so that later cuts and length checks see the rest
    // alone.
    const std::size_t keep = m_segment.size() / kFrame;
    if (m_frameLevels.size() > keep)
        m_frameLevels.erase(m_frameLevels.begin(), m_frameLevels.end() - std::ptrdiff_t(keep));
    m_silentRun = 0;
}

}  // namespace tolveramin
