#pragma once

#include "core/gender.h"
#include "speakers/pitch_frames.h"
#include "speakers/speech_presence.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

class QObject;
class QThread;

namespace tolveramin {

class Clock;
class SoundClassifier;

// Listens to the game's sound: the pitch of the voice in it about 31 times a second, the
// loudness of its voiced frames, and speech and music scores (SoundClassifier into
// SpeechPresence). Answers questions about a time span: the gender the median pitch suggests,
// whether speech was heard, whether music dominated, how loud the last seconds were.
//
// Sound arrives in two ways: `ingest` takes the blocks of the reader's game-audio tap, and
// `streamSamples` is the output handler of the monitor's own audio stream, which is ignored
// for 1 s after each ingest (the tap wins) and otherwise also feeds `onSamples` and the
// shared game loudness. Both return at once: the analysis runs on the worker thread
// "tolveramin.pitch". They copy the block and post it, so they are not meant for a real-time
// audio callback; the tap's reader thread calls them.
//
// The questions may be asked from any thread; each copies under a lock and computes outside
// it, and the monitor's lock and the presence's lock are never held together. Too little
// data gives an empty answer, never an error. Times are seconds since 2001-01-01 UTC from
// the injected clock. The worker is a Qt thread with an event loop: create the monitor after
// the application object.
class VoicePitchMonitor {
public:
    struct Estimate {
        Gender gender = Gender::Unknown;
        std::optional<float> hz;
        friend bool operator==(const Estimate&, const Estimate&) = default;
    };
    struct Share {
        std::optional<double> share;
        bool music = false;
    };
    using SampleSink = std::function<void(const std::vector<float>& samples, double rate)>;

    explicit VoicePitchMonitor(Clock& clock);
    ~VoicePitchMonitor();
    VoicePitchMonitor(const VoicePitchMonitor&) = delete;
    VoicePitchMonitor& operator=(const VoicePitchMonitor&) = delete;

    void ingest(std::vector<float> samples, double sampleRate);
    // A block of the monitor's own stream: first-channel floats; no rate means 48000.
    void streamSamples(std::vector<float> samples, std::optional<double> sampleRate);
    // Receives every block of the own stream (also an empty one); settable at any time.
    void setOnSamples(SampleSink sink);

    // Forgets every reading, level and mark; the classifier starts afresh with the next sound.
    // Up to 1023 leftover samples join the next frame.
    void stop();
    // Blocks until the worker has handled everything posted so far. Not from the worker.
    void waitIdle();

    // Over the last `window` seconds: with 6 or more voiced values, the upper median; female
    // from 170 Hz, male up to 155 Hz, unknown between.
    [[nodiscard]] Estimate estimate(double window) const;
    // Over a span: with 4 or more values, female from 162 Hz, else male; with fewer, the empty
    // estimate and a "pitch gap" line in the log.
    [[nodiscard]] Estimate estimate(double from, double to) const;
    [[nodiscard]] bool speechHeard(double window) const;
    [[nodiscard]] Share speechShare(double from, double to) const;
    // The upper-quartile level of the last `window` seconds over the median of the 90 s kept.
    [[nodiscard]] std::optional<double> energy(double window) const;

    [[nodiscard]] SpeechPresence& presence() { return m_presence; }
    [[nodiscard]] static std::optional<float> yin(std::span<const float> frame, double rate)
    {
        return PitchFrames::yin(frame, rate);
    }
    [[nodiscard]] double now() const;

    struct Reading {
        double time;
        float value;
    };
    // Adds one voiced frame's reading and level at `time`, as the analysis does; for replaying
    // recorded readings and for tests.
    void record(double time, float hz, float rms);
    // Copies for tests and the pitch read-out.
    [[nodiscard]] std::vector<Reading> readings() const;
    [[nodiscard]] std::vector<Reading> levels() const;

private:
    void post(std::function<void()> work);
    void analyze(std::span<const float> samples, double sourceRate, quint64 generation);  // on the worker
    [[nodiscard]] std::vector<float> voicedValues(double from, double to) const;

    Clock& m_clock;
    SpeechPresence m_presence;

    mutable std::mutex m_lock;  // readings and levels
    // Raised by stop(): sound handed over before it is dropped when its turn comes, so a stop
    // forgets everything heard until then.
    std::atomic<quint64> m_generation{0};
    std::vector<Reading> m_readings;
    std::vector<Reading> m_levels;

    std::mutex m_sinkLock;
    SampleSink m_onSamples;

    // Touched only on the worker.
    PitchFrames m_frames;
    std::unique_ptr<SoundClassifier> m_classifier;
    double m_lastIngest = 0;

    QThread* m_thread = nullptr;
    QObject* m_context = nullptr;  // lives on m_thread; work is posted to it
};

}  // namespace tolveramin
