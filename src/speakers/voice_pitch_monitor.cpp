/*
 * Follows the pitch and loudness of the game's voices and guesses a speaker's gender from them.
 * `ingest` and `streamSamples` post blocks to one worker thread, where `analyze` fills the
 * readings, the levels and the speech marks. Queries run on the caller's thread and copy or scan
 * that data under `m_lock`. A generation counter, raised by `stop`, makes blocks queued earlier
 * fall away. The frame buffer and the classifier have no lock, as only work on the worker touches
 * them.
 */
#include "speakers/voice_pitch_monitor.h"

#include "core/clock.h"
#include "core/diagnostics.h"
#include "speakers/game_character.h"
#include "core/game_loudness.h"
#include "speakers/sound_classifier.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace tolveramin {

VoicePitchMonitor::VoicePitchMonitor(Clock& clock) : m_clock(clock)
{
    m_thread = new QThread();
    m_thread->setObjectName(QStringLiteral("tolveramin.pitch"));
    m_context = new QObject();
    // The context has no parent, which moving it needs, and it receives all posted work. It is
    // deleted through `finished`, in the thread it belongs to.
    m_context->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread->start();
}

VoicePitchMonitor::~VoicePitchMonitor()
{
    m_thread->quit();
    // Posted work captures `this`, so the thread must have ended before any member is destroyed.
    m_thread->wait();
    delete m_thread;
}

double VoicePitchMonitor::now() const
{
    const auto since = std::chrono::duration_cast<std::chrono::duration<double>>(m_clock.wallNow().time_since_epoch());
    return since.count() - kReferenceDateUnixSeconds;
}

// Queued even when called on the worker itself, so work runs in the order it was posted.
void VoicePitchMonitor::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(m_context, std::move(work), Qt::QueuedConnection);
}

// Work posted before this call is done when it returns. Calling it on the pitch worker would
// deadlock, as the thread would wait for itself.
void VoicePitchMonitor::waitIdle()
{
    QMetaObject::invokeMethod(m_context, [] {}, Qt::BlockingQueuedConnection);
}

void VoicePitchMonitor::setOnSamples(SampleSink sink)
{
    std::lock_guard guard(m_sinkLock);
    m_onSamples = std::move(sink);
}

void VoicePitchMonitor::ingest(std::vector<float> samples, double sampleRate)
{
    // The generation is read when the block is posted and compared when it runs, so a block still
    // waiting at `stop` is dropped.
    post([this, samples = std::move(samples), sampleRate, generation = m_generation.load()] {
        if (generation != m_generation.load()) return;
        m_lastIngest = now();
        analyze(samples, sampleRate, generation);
    });
}

void VoicePitchMonitor::streamSamples(std::vector<float> samples, std::optional<double> sampleRate)
{
    post([this, samples = std::move(samples), sampleRate, generation = m_generation.load()] {
        if (generation != m_generation.load()) return;
        const double t = now();
        // While the tap feeds ingest, the stream's own sound is not used.
        if (t - m_lastIngest < 1.0) return;
        const double rate = sampleRate.value_or(48000);
        analyze(samples, rate, generation);
        SampleSink sink;
        {
            std::lock_guard guard(m_sinkLock);
            // The sink is copied and called without the lock, so it may call `setOnSamples`
            // itself.
            sink = m_onSamples;
        }
        if (sink) sink(samples, rate);
        if (samples.empty()) return;
        double squares = 0;
        for (const float s : samples) squares += double(s) * s;
        const double rms = std::sqrt(squares / double(samples.size()));
        // The floor makes digital silence −100 dB instead of minus infinity.
        const double level = 20 * std::log10(std::max(rms, 0.00001));
        // Moves the stored loudness towards this block with a time scale of 1.5 s, whatever the
        // block size. A block of 0.1 s at −25 dB moves a value of −40 dB by a fifteenth of the
        // gap, to −39 dB.
        const double fraction = std::min(double(samples.size()) / rate / 1.5, 1.0);
        GameLoudness& loudness = GameLoudness::shared();
        loudness.store(static_cast<float>(loudness.db() + fraction * (level - loudness.db())), m_clock.now());
    });
}

void VoicePitchMonitor::analyze(std::span<const float> samples, double sourceRate, quint64 generation)
{
    if (samples.empty()) return;
    std::vector<float> run;
    const auto frames = m_frames.append(samples, sourceRate, &run);
    if (!frames.empty()) {
        const double t = now();
        std::lock_guard guard(m_lock);
        // The test must be made under the lock. `stop` raises the counter before it locks and
        // clears, so readings stored here are either cleared by it or never stored.
        if (generation != m_generation.load()) return;  // stopped while this block was analysed
        for (const auto& frame : frames) {
            m_readings.push_back({t, frame.hz});
            m_levels.push_back({t, frame.rms});
        }
        std::erase_if(m_readings, [&](const Reading& r) { return t - r.time > 6.0; });
        // Levels are kept in time order, so everything before the first one young enough can go in
        // a single cut.
        const auto old = std::find_if(m_levels.begin(), m_levels.end(), [&](const Reading& r) { return t - r.time <= 90.0; });
        m_levels.erase(m_levels.begin(), old);
    }
    if (run.empty()) return;
    if (!m_classifier) m_classifier = std::make_unique<SoundClassifier>();
    for (const auto& scores : m_classifier->feed(run)) m_presence.record(now(), scores.speech, scores.music);
}

void VoicePitchMonitor::stop()
{
    // Raised before the lists are cleared; the other way round, a running block could refill them
    // in between.
    ++m_generation;
    {
        std::lock_guard guard(m_lock);
        m_readings.clear();
        m_levels.clear();
    }
    // Posted because the classifier belongs to the worker. Its half-filled window goes with it, so
    // old sound does not mix into the next session.
    post([this] { m_classifier.reset(); });
    m_presence.clear();
}

void VoicePitchMonitor::record(double time, float hz, float rms)
{
    std::lock_guard guard(m_lock);
    m_readings.push_back({time, hz});
    m_levels.push_back({time, rms});
    std::erase_if(m_readings, [&](const Reading& r) { return time - r.time > 6.0; });
    std::erase_if(m_levels, [&](const Reading& r) { return time - r.time > 90.0; });
}

std::vector<VoicePitchMonitor::Reading> VoicePitchMonitor::readings() const
{
    std::lock_guard guard(m_lock);
    return m_readings;
}

std::vector<VoicePitchMonitor::Reading> VoicePitchMonitor::levels() const
{
    std::lock_guard guard(m_lock);
    return m_levels;
}

// Gives the pitches in a span that most likely come from a voice, sorted so that callers can take
// the middle one as the median. Readings above 300 Hz are left out, although the analysis finds
// pitches up to 400 Hz.
std::vector<float> VoicePitchMonitor::voicedValues(double from, double to) const
{
    std::vector<Reading> inSpan;
    {
        std::lock_guard guard(m_lock);
        for (const Reading& r : m_readings)
            if (r.time >= from && r.time <= to && r.value <= 300) inSpan.push_back(r);
    }
    // The presence's lock is taken per reading, never together with ours.
    const auto pass = [&](double threshold) {
        std::vector<Reading> kept;
        for (const Reading& r : inSpan) {
            const auto speech = m_presence.highestSpeechNear(r.time, 0.8);
            // A reading with no speech mark nearby is kept, since nothing speaks against it.
            if (!speech || *speech >= threshold) kept.push_back(r);
        }
        return kept;
    };
    // The filter loosens in steps until more than three readings remain: a speech score of 0.3,
    // then 0.12. If both fail, a span ruled by music gives nothing, and any other span falls back
    // to all its readings.
    std::vector<Reading> kept = pass(0.3);
    if (kept.size() <= 3) kept = pass(0.12);
    if (kept.size() <= 3 && m_presence.musicDominates(from, to)) return {};
    const std::vector<Reading>& chosen = kept.size() > 3 ? kept : inSpan;
    std::vector<float> values;
    values.reserve(chosen.size());
    for (const Reading& r : chosen) values.push_back(r.value);
    std::sort(values.begin(), values.end());
    return values;
}

VoicePitchMonitor::Estimate VoicePitchMonitor::estimate(double window) const
{
    const double t = now();
    const auto values = voicedValues(t - window, t);
    if (values.size() < 6) return {};
    const float m = values[values.size() / 2];
    // Between 155 and 170 Hz male and female voices overlap, so a median of 160 Hz gives no gender
    // here.
    const Gender gender = m >= 170 ? Gender::Female : m <= 155 ? Gender::Male : Gender::Unknown;
    return {gender, m};
}

VoicePitchMonitor::Estimate VoicePitchMonitor::estimate(double from, double to) const
{
    const auto values = voicedValues(from, to);
    if (values.size() >= 4) {
        const float m = values[values.size() / 2];
        // A closed span has to be decided, so there is one cut and fewer readings are enough: 160
        // Hz is male here.
        return {m >= 162 ? Gender::Female : Gender::Male, m};
    }
    // Counted before any filtering, so the log tells a span without pitch from one whose readings
    // were filtered out.
    std::size_t any = 0;
    {
        std::lock_guard guard(m_lock);
        for (const Reading& r : m_readings)
            if (r.time >= from && r.time <= to) ++any;
    }
    const bool music = m_presence.musicDominates(from, to);
    Diagnostics::write(QStringLiteral("pitch gap: readings %1, music %2").arg(any).arg(music ? "true" : "false"));
    return {};
}

bool VoicePitchMonitor::speechHeard(double window) const
{
    const double t = now();
    const auto share = m_presence.speechShare(t - window, t);
    // Too few marks give no share, and that counts as no speech heard.
    return share && *share >= 0.4;
}

VoicePitchMonitor::Share VoicePitchMonitor::speechShare(double from, double to) const
{
    return {m_presence.speechShare(from, to), m_presence.musicDominates(from, to)};
}

// Compares how loud the voice is now with its usual level over the stored 90 s. With an upper
// quartile of 0.06 in the window and a median of 0.04 overall the result is 1.5. The quartile
// leans towards the stressed syllables, so weak frames between them do not pull the value down.
std::optional<double> VoicePitchMonitor::energy(double window) const
{
    std::vector<float> all, recent;
    const double t = now();
    {
        std::lock_guard guard(m_lock);
        for (const Reading& level : m_levels) {
            all.push_back(level.value);
            if (t - level.time <= window) recent.push_back(level.value);
        }
    }
    // At 32 ms per frame, 40 levels are about 1.3 s of voiced sound; with less there is no usual
    // level to compare with.
    if (all.size() < 40 || recent.size() < 6) return std::nullopt;
    std::sort(all.begin(), all.end());
    std::sort(recent.begin(), recent.end());
    const float median = all[all.size() / 2];
    if (!(median > 0)) return std::nullopt;
    return recent[3 * recent.size() / 4] / double(median);
}

}  // namespace tolveramin
