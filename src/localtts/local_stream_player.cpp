/*
 * Plays spoken lines, one current line at a time, from an HTTP answer, a prefetched stream, raw
 * float samples or an encoded sound. The public methods queue their work to Core on its own
 * thread, which runs the samples through the effect chain and packs them into blocks; a ring
 * carries these to the render thread, and a second ring brings them back to be deleted. Each line
 * has a rising token, by which both threads tell blocks and events of older lines from current
 * ones. A line ends through finish(), and callbacks are queued to the caller's context object.
 */
#include "localtts/local_stream_player.h"

#include "localtts/prefetch_stream.h"
#include "localtts/spsc_ring.h"
#include "localtts/voice_fx_chain.h"
#include "localtts/voice_loudness.h"
#include "platform/audio_output.h"

#include <QCoroTask>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>

namespace tolveramin {
namespace {

// One piece of processed sound on its way to the render thread. Made and freed on the
// player's thread; the render thread only reads it and hands it back.
struct RenderBlock {
    std::vector<float> frames;  // stereo, interleaved, at the output rate
    quint64 token = 0;          // the line it belongs to
    float volume = 1;
    std::size_t offset = 0;     // frames already rendered
    bool played = false;        // rendered to its end (not dropped)
};

constexpr std::size_t kRingSize = 256;
constexpr int kPumpMs = 5;
constexpr int kIdlePauseMs = 2000;  // the output idles this long after the last line

Failure unplayable(const QString& why)
{
    return Failure{FailureKind::InvalidInput, QStringLiteral("Не удалось прочитать звук."),
                   QStringLiteral("local player: ") + why};
}

}  // namespace

// Works on two threads: render() and retire() run on the audio output's thread, the rest on the
// player's. They exchange data through the two rings and the atomics; the plain members belong to
// one side, as grouped at the end of the class.
class LocalStreamPlayer::Core : public QObject, public AudioRenderSource {
public:
    explicit Core(Options options) : m_options(std::move(options)), m_pump(this), m_idle(this), m_scene(this)
    {
        m_pump.setInterval(kPumpMs);
        QObject::connect(&m_pump, &QTimer::timeout, this, [this] { pumpOnce(); });
        m_idle.setSingleShot(true);
        m_idle.setInterval(kIdlePauseMs);
        QObject::connect(&m_idle, &QTimer::timeout, this, [this] {
            // Checked again when the timer fires, since a new line may have begun and still be
            // buffering; the timer is stopped only when playback starts.
            if (!m_completion && m_outstanding == 0 && m_options.output->isOpen()) m_options.output->setPlaying(false);
        });
        m_scene.setInterval(300);
        QObject::connect(&m_scene, &QTimer::timeout, this, [this] { updateSceneGain(); });
    }

    // On the player's thread, once: the scene gain follows the game every 0.3 s.
    void begin() { m_scene.start(); }

    ~Core() override { shutdown(); }

    void shutdown()
    {
        // The completion is dropped without being called. The output must be closed before the
        // blocks are deleted, because until then the render thread may be reading m_current and
        // taking blocks from the ring.
        m_cancel.cancel();
        m_completion = nullptr;
        if (m_options.output->isOpen()) m_options.output->close();
        RenderBlock* block = nullptr;
        while (m_toRender.pop(block)) delete block;
        while (m_returned.pop(block)) delete block;
        delete m_current;
        m_current = nullptr;
        for (RenderBlock* held : m_held) delete held;
        m_held.clear();
        m_outstanding = 0;
    }

    // ---- the four kinds of line ----

    void play(HttpRequest request, VoiceFX fx, float volume, double prebuffer, PlayerCallbacks callbacks)
    {
        // Only this kind of line reports onGenerated and measures lastRate, as its samples arrive
        // while they are being generated.
        startLine(fx, volume, prebuffer, std::move(callbacks), true);
        run(std::move(request), m_token, m_cancel.token());
    }

    void playStream(const std::shared_ptr<PrefetchStream>& stream, VoiceFX fx, float volume, double prebuffer,
                    PlayerCallbacks callbacks)
    {
        startLine(fx, volume, prebuffer, std::move(callbacks), false);
        const quint64 token = m_token;
        QPointer<Core> self(this);
        // Whatever thread the stream calls from, the event is handled later on the player's
        // thread. The token travels with it, so onStreamEvent() can ignore events of a line that
        // has been replaced or finished in the meantime.
        const auto post = [self, token](const PrefetchStream::Event& event) {
            if (!self) return;
            QMetaObject::invokeMethod(self.data(), [self, token, event] {
                if (self) self->onStreamEvent(token, event);
            }, Qt::QueuedConnection);
        };
        // Past and later events take the same queue, so they are handled in the order in which
        // they were posted. The first function holds post by reference and may therefore run only
        // during attach().
        stream->attach([&post](const QList<PrefetchStream::Event>& history) {
            for (const auto& event : history) post(event);
        }, post);
    }

    void playReady(const QByteArray& data, double rate, VoiceFX fx, float volume, PlayerCallbacks callbacks)
    {
        startLine(fx, volume, 0, std::move(callbacks), false);
        m_statusCode = 200;
        // The bytes are 32-bit little-endian floats at the given rate. With no prebuffer, feed()
        // starts playback once it schedules samples; a very short sound starts in endOfInput()
        // instead.
        if (!setFormat(rate)) return;
        feed(data);
        endOfInput();
    }

    void playAudio(const QByteArray& data, VoiceFX fx, float volume, PlayerCallbacks callbacks)
    {
        startLine(fx, volume, 0, std::move(callbacks), false);
        const quint64 token = m_token;
        Result<PcmAudio> audio = AudioDecoder::decode(data);
        if (token != m_token) return;
        if (!audio) return finish(audio.failure());
        if (!VoiceFxChain::allFinite(audio->samples)) return finish(unplayable(QStringLiteral("samples not finite")));
        m_statusCode = 200;
        if (!setFormat(audio->rate)) return;
        std::vector<float> frames;
        // The sound goes to the chain whole, past feed() and schedule(). It therefore gets no fade
        // at either end and adds nothing to the speech level, so finish() leaves the loudness
        // memory unchanged.
        m_chain.process(audio->samples, frames);
        m_chain.finish(frames);
        pushBlock(std::move(frames));
        m_streamDone = true;
        startPlayback();
        if (m_completion && m_played >= m_scheduled) finish(std::nullopt);
    }

    void stop(double fade)
    {
        if (fade > 0 && m_started && m_completion) {
            // The fade has ten steps: 0.5 s at 48000 frames per second would make 2400 frames
            // each. The step length is stored before the token, whose release order ensures that
            // the render thread sees the length once it sees the token. The line stays current
            // until the render thread reports the fade done and pumpOnce() finishes it.
            m_fadeStepFrames.store(std::max<std::uint64_t>(1, std::uint64_t(fade / 10 * AudioOutput::kSampleRate)),
                                   std::memory_order_relaxed);
            m_fadeToken.store(m_token, std::memory_order_release);
            return;
        }
        // Nothing audible to fade, or no fade wanted: finish() raises the flush limit, and the
        // render thread drops the blocks still waiting.
        finish(std::nullopt);
    }

    std::atomic<double> lastRate{-1};

    // ---- the render thread ----

    void render(float* out, std::size_t frames) noexcept override
    {
        // Starts from silence, so each path that leaves the loop early, for lack of blocks or
        // because a line is still buffering, needs no filling of its own.
        std::fill(out, out + frames * 2, 0.0f);
        const quint64 flushBelow = m_flushBelow.load(std::memory_order_acquire);
        const quint64 playToken = m_playToken.load(std::memory_order_acquire);
        const quint64 fadeToken = m_fadeToken.load(std::memory_order_acquire);
        if (fadeToken != m_renderFade) {
            m_renderFade = fadeToken;
            m_fadeElapsed = 0;
            m_fadeStep = m_fadeStepFrames.load(std::memory_order_relaxed);
            m_fading = true;
        }
        std::size_t filled = 0;
        while (filled < frames) {
            // m_current keeps a partly rendered block from one call to the next; a new one is
            // taken only when it is empty.
            if (!m_current && !m_toRender.pop(m_current)) break;
            RenderBlock* b = m_current;
            // Dropped blocks go back with played unset. The player frees them but does not count
            // them as heard.
            if (b->token < flushBelow || b->token <= m_dropped) {
                retire(false);
                continue;
            }
            if (b->token > playToken) break;  // still buffering: silence until it may start
            const std::size_t available = b->frames.size() / 2 - b->offset;
            const std::size_t n = std::min(available, frames - filled);
            const float* src = b->frames.data() + b->offset * 2;
            float* dst = out + filled * 2;
            const bool fading = m_fading && b->token == m_renderFade;
            for (std::size_t i = 0; i < n; ++i) {
                float gain = b->volume;
                if (fading) {
                    // With steps of 2400 frames, frames 0 to 2399 play at full gain, the next 2400
                    // at 0.9, and from frame 24000 on the gain is 0.
                    const std::uint64_t step = (m_fadeElapsed + filled + i) / m_fadeStep;
                    gain *= step >= 10 ? 0.0f : float(10 - step) / 10.0f;
                }
                dst[2 * i] = std::clamp(src[2 * i] * gain, -1.0f, 1.0f);
                dst[2 * i + 1] = std::clamp(src[2 * i + 1] * gain, -1.0f, 1.0f);
            }
            filled += n;
            b->offset += n;
            if (b->offset * 2 >= b->frames.size()) retire(true);
        }
        if (m_fading) {
            // Counts the frames of the whole call, not those filled, so the fade also comes to its
            // end when the line has run out of blocks.
            m_fadeElapsed += frames;
            if (m_fadeElapsed >= 10 * m_fadeStep) {
                // The fade is over: the rest of that line is dropped, and the player is told.
                m_fading = false;
                // The waiting blocks of this line were let through by the flush limit; this makes
                // the loop above drop them. The maximum keeps the limit from ever moving back.
                m_dropped = std::max(m_dropped, m_renderFade);
                m_fadeDone.store(m_renderFade, std::memory_order_release);
            }
        }
        m_framesRendered.fetch_add(frames, std::memory_order_relaxed);
        if (filled > 0 && m_options.tap) m_options.tap->rendered(out, frames, std::chrono::steady_clock::now());
    }

private:
    void retire(bool played) noexcept
    {
        // Written before the push: once in the ring, the block belongs to the player's thread,
        // which may delete it at once.
        m_current->played = played;
        // Never full: the player keeps at most kRingSize blocks out at once.
        m_returned.push(m_current);
        m_current = nullptr;
    }

    // ---- line life ----

    void startLine(const VoiceFX& fx, float volume, double prebuffer, PlayerCallbacks callbacks, bool generated)
    {
        const quint64 previous = m_token;
        m_cancel.reset();
        const quint64 fade = m_fadeToken.load(std::memory_order_acquire);
        // Must be read before resetLine(), which clears m_started. The old line counts as fading
        // when its fade was requested and the render thread has not yet reported it done.
        const bool previousFading = fade == previous && m_fadeDone.load(std::memory_order_acquire) != previous
                                    && m_started;
        resetLine();
        m_token = previous + 1;
        // A line fading out finishes its fade; anything else of older lines goes at once.
        m_flushBelow.store(previousFading ? previous : m_token, std::memory_order_release);

        const float voiceGain = m_options.loudness ? m_options.loudness->gain(fx.voiceKey) : 0.0f;
        m_fxSettings = m_fxState.apply(fx, m_options.place ? m_options.place() : ScenePlace::Unknown, voiceGain);
        // Values that are not finite fall back to full volume and no prebuffer. A volume above 1
        // amplifies; render() limits the result to ±1.
        m_volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 4.0f) : 1.0f;
        m_prebuffer = std::isfinite(prebuffer) ? std::max(prebuffer, 0.0) : 0.0;
        m_context = callbacks.context;
        m_onStart = std::move(callbacks.onStart);
        m_onGenerated = generated ? std::move(callbacks.onGenerated) : nullptr;
        m_completion = std::move(callbacks.completion);
        // A set m_completion is the mark of a live line throughout this class, so a caller without
        // one gets an empty function.
        if (!m_completion) m_completion = [](std::optional<Failure>) {};
        m_pump.start();
    }

    void resetLine()
    {
        m_hasFormat = false;
        m_rate = 0;
        m_pending.clear();
        m_errorBody.clear();
        m_tail.clear();
        m_scheduled = m_played = 0;
        m_statusCode = 0;
        m_streamDone = m_started = m_fadedIn = false;
        m_bufferedSeconds = m_speechPower = 0;
        m_speechSamples = 0;
        m_firstChunkAt.reset();
    }

    // Has to succeed before feed() takes samples. On failure the line is already finished, and
    // later samples are ignored because m_completion is gone.
    bool setFormat(double rate)
    {
        Result<void> ready = m_chain.begin(m_fxSettings, rate);
        if (!ready) {
            finish(ready.failure());
            return false;
        }
        m_hasFormat = true;
        m_rate = rate;
        return true;
    }

    void deliver(std::function<void()> fn)
    {
        if (!fn || !m_context) return;
        // Queued, so the callback runs on the context object's thread and never in the middle of
        // the player's own work. When the context has been destroyed, the callback is dropped.
        QMetaObject::invokeMethod(m_context.data(), std::move(fn), Qt::QueuedConnection);
    }

    void finish(std::optional<Failure> error)
    {
        // The one place where a live line's completion is delivered. Several checks can find the
        // same line done, so a second call does nothing.
        if (!m_completion) return;
        if (!error && m_streamDone && m_options.loudness) {
            const qint64 half = m_hasFormat ? qint64(m_rate * 0.5) : 12000;
            // Below half a second of speech the level would say little about the voice. A mean
            // power of 0.01 gives −20 dB; the lower bound of 1e-12 keeps the logarithm finite.
            if (m_speechSamples > half) {
                const double level = 10 * std::log10(std::max(m_speechPower / double(m_speechSamples), 1e-12));
                m_options.loudness->update(m_fxState.fx().voiceKey, level);
            }
        }
        auto completion = std::move(m_completion);
        m_completion = nullptr;
        m_onStart = nullptr;
        m_onGenerated = nullptr;
        const quint64 line = m_token;
        m_token = line + 1;  // late block completions and events of this line are ignored
        m_cancel.cancel();
        m_flushBelow.store(m_token, std::memory_order_release);
        deliver([completion = std::move(completion), error] { completion(error); });
    }

    void startPlayback()
    {
        if (m_started || !m_completion) return;
        AudioOutput& output = *m_options.output;
        if (!output.isOpen()) {
            Result<void> opened = output.open(*this);
            if (!opened) return finish(opened.failure());
        }
        m_idle.stop();
        // Lets the render thread past its buffering check for this line. Blocks may have been
        // waiting in the ring since before this point.
        m_playToken.store(m_token, std::memory_order_release);
        output.setPlaying(true);
        m_started = true;
        deliver(m_onStart);
    }

    // ---- samples of a line ----

    void feed(QByteArrayView bytes)
    {
        if (!m_hasFormat || !m_completion) return;
        m_pending.append(bytes);
        // Chunks can end in the middle of a sample. Of 10 pending bytes, 8 become two samples and
        // 2 wait for the next chunk.
        const qsizetype whole = m_pending.size() / 4 * 4;
        if (whole == 0) return;
        const std::size_t start = m_tail.size();
        m_tail.resize(start + std::size_t(whole / 4));
        for (qsizetype i = 0; i < whole / 4; ++i)
            m_tail[start + std::size_t(i)] = qFromLittleEndian<float>(m_pending.constData() + i * 4);
        m_pending.remove(0, whole);
        if (!VoiceFxChain::allFinite(std::span<const float>(m_tail).subspan(start)))
            return finish(unplayable(QStringLiteral("samples not finite")));
        if (!m_firstChunkAt) m_firstChunkAt = m_options.clock->now();
        // The newest 12 ms, 288 samples at 24000 Hz, stay behind. Nobody knows which samples are
        // the last until the input ends, and flushTail() needs those for its fade-out.
        const std::size_t keep = std::size_t(m_rate * 0.012);
        if (m_tail.size() <= keep) return;
        std::vector<float> now(m_tail.begin(), m_tail.end() - std::ptrdiff_t(keep));
        m_tail.erase(m_tail.begin(), m_tail.end() - std::ptrdiff_t(keep));
        schedule(std::move(now));
    }

    void schedule(std::vector<float> samples)
    {
        // The first samples of a line rise from zero over 5 ms, or over the whole piece if it is
        // shorter, so that the start does not click.
        if (!m_fadedIn) {
            m_fadedIn = true;
            const std::size_t n = std::min(samples.size(), std::size_t(m_rate * 0.005));
            for (std::size_t i = 0; i < n; ++i) samples[i] *= float(i) / float(n);
        }
        // Measures speech power in windows of 20 ms, before the effects change it. Windows at or
        // below 3.2e-5, about −45 dB, count as pauses and would otherwise pull the mean down. A
        // remainder shorter than one window is not measured.
        const std::size_t window = std::max<std::size_t>(1, std::size_t(m_rate * 0.02));
        for (std::size_t at = 0; at + window <= samples.size(); at += window) {
            double sum = 0;
            for (std::size_t i = at; i < at + window; ++i) sum += double(samples[i]) * samples[i];
            if (sum / double(window) > 3.2e-5) {
                m_speechPower += sum;
                m_speechSamples += qint64(window);
            }
        }
        m_bufferedSeconds += double(samples.size()) / m_rate;
        std::vector<float> frames;
        m_chain.process(samples, frames);
        pushBlock(std::move(frames));
        // Compares seconds of source sound, not blocks. A line that never reaches its prebuffer is
        // started when its input ends.
        if (!m_started && m_bufferedSeconds >= m_prebuffer) startPlayback();
    }

    // The last samples of the line: the held-back tail with its fade-out, and what the chain
    // still holds.
    void flushTail()
    {
        if (!m_hasFormat) return;
        if (!m_tail.empty()) {
            std::vector<float> tail = std::move(m_tail);
            m_tail.clear();
            const std::size_t n = tail.size();
            // Falls from full gain to 1/n, so the line does not break off with a click.
            for (std::size_t i = 0; i < n; ++i) tail[i] *= float(n - i) / float(n);
            schedule(std::move(tail));
        }
        std::vector<float> rest;
        m_chain.finish(rest);
        pushBlock(std::move(rest));
    }

    void endOfInput()
    {
        flushTail();
        m_streamDone = true;
        if (!m_started && m_scheduled > 0) startPlayback();
        // A line that produced no blocks is complete here at once; otherwise pumpOnce() notices
        // when the last one has been played.
        if (m_completion && m_played >= m_scheduled) finish(std::nullopt);
    }

    void pushBlock(std::vector<float> frames)
    {
        if (frames.empty() || !m_completion) return;
        // Ownership moves with the pointer: first m_held, then the ring to the render thread, then
        // the ring back, until pumpOnce() deletes it. shutdown() collects blocks at each of these
        // places.
        auto* block = new RenderBlock{std::move(frames), m_token, m_volume};
        ++m_scheduled;
        m_held.push_back(block);
        pushHeld();
        m_pump.start();
    }

    void pushHeld()
    {
        // The limit on outstanding blocks leaves room in the return ring for each block handed
        // out, so retire() need not wait. The rest stays in m_held in order, and each pump tick
        // tries again.
        while (!m_held.empty() && m_outstanding < kRingSize && m_toRender.push(m_held.front())) {
            m_held.pop_front();
            ++m_outstanding;
        }
    }

    void pumpOnce()
    {
        RenderBlock* block = nullptr;
        while (m_returned.pop(block)) {
            --m_outstanding;
            // Dropped blocks and those of older lines are freed without counting, as m_scheduled
            // covers just the current line.
            if (block->played && block->token == m_token && m_completion) ++m_played;
            delete block;
        }
        pushHeld();
        if (m_completion && m_fadeDone.load(std::memory_order_acquire) == m_token) finish(std::nullopt);
        if (m_completion && m_streamDone && m_played >= m_scheduled) finish(std::nullopt);
        // The pump outlives the line: it runs until the render thread has returned each block, and
        // only then does the countdown to pausing the output begin.
        if (!m_completion && m_outstanding == 0 && m_held.empty()) {
            m_pump.stop();
            m_idle.start();
        }
    }

    void updateSceneGain()
    {
        const auto level = m_options.gameLevel ? m_options.gameLevel() : std::nullopt;
        if (const auto gain = m_fxState.updateSceneGain(level, m_options.clock->now())) m_chain.setGlobalGain(*gain);
    }

    // ---- the streamed answers ----

    QCoro::Task<void> run(HttpRequest request, quint64 token, CancelToken cancel)
    {
        QPointer<Core> self(this);
        HttpStreamHandlers handlers;
        handlers.onHead = [self, token](const HttpResponse& head) {
            if (!self || self->m_token != token) return;
            self->m_statusCode = head.status;
            // The format comes from the answer's headers, which arrive before the first chunk, so
            // feed() already knows the rate.
            if (head.status == 200) self->setFormat(PrefetchStream::sampleRateOf(head.headers));
        };
        handlers.onChunk = [self, token](QByteArrayView chunk) {
            if (!self || self->m_token != token) return;
            if (self->m_statusCode == 200) return self->feed(chunk);
            // The body of an answer with another status is text about the error, not sound; it is
            // kept up to the limit for the failure message.
            const qsizetype room = PrefetchStream::kErrorBodyLimit - self->m_errorBody.size();
            if (room > 0) self->m_errorBody.append(chunk.first(std::min(room, chunk.size())));
        };
        const Result<HttpResponse> result = co_await HttpClient::shared().stream(std::move(request), handlers, cancel);
        // The player may have been deleted during the wait, so self is tested before a member is
        // touched. A changed token means that this answer belongs to a line already over.
        if (!self || self->m_token != token) co_return;
        // A cancelled transfer whose line is still current is treated like a normal end: what
        // arrived is played out.
        if (!result && result.failure().kind != FailureKind::Cancelled) co_return finish(result.failure());
        if (result && m_statusCode != 200) co_return finish(PrefetchStream::serverError(m_statusCode, m_errorBody));
        endOfStreamedAnswer();
    }

    void endOfStreamedAnswer()
    {
        flushTail();
        m_streamDone = true;
        lastRate.store(-1);
        if (m_firstChunkAt) {
            const double elapsed = secondsBetween(*m_firstChunkAt, m_options.clock->now());
            // Seconds of sound made per second of waiting since the first chunk: 6 s received in 2
            // s give 3.0. Very short lines or times give no useful figure and leave −1, which
            // lastGenerationRate() reports as no value.
            if (m_bufferedSeconds > 1 && elapsed > 0.2) lastRate.store(m_bufferedSeconds / elapsed);
        }
        if (!m_started && m_scheduled > 0) startPlayback();
        // Comes after startPlayback(), so the context receives onStart before onGenerated.
        if (m_completion) deliver(std::move(m_onGenerated));
        m_onGenerated = nullptr;
        if (m_completion && m_played >= m_scheduled) finish(std::nullopt);
    }

    void onStreamEvent(quint64 token, const PrefetchStream::Event& event)
    {
        if (token != m_token || !m_completion) return;
        switch (event.kind) {
        case PrefetchStream::Event::Kind::Format:
            m_statusCode = 200;
            setFormat(event.rate);
            break;
        case PrefetchStream::Event::Kind::Data:
            feed(event.bytes);
            break;
        case PrefetchStream::Event::Kind::End:
            // A cancelled stream still plays the samples it delivered; another error ends the line
            // immediately.
            if (!event.error || event.error->kind == FailureKind::Cancelled) endOfInput();
            else finish(event.error);
            break;
        }
    }

    Options m_options;
    VoiceFxState m_fxState;
    FxChainSettings m_fxSettings;
    VoiceFxChain m_chain;
    CancelSource m_cancel;
    QTimer m_pump, m_idle, m_scene;

    // The current line (player thread).
    quint64 m_token = 0;
    QPointer<QObject> m_context;
    std::function<void()> m_onStart, m_onGenerated;
    std::function<void(std::optional<Failure>)> m_completion;
    float m_volume = 1;
    double m_prebuffer = 0;
    bool m_hasFormat = false;
    double m_rate = 0;
    QByteArray m_pending, m_errorBody;
    std::vector<float> m_tail;
    int m_scheduled = 0, m_played = 0, m_statusCode = 0;
    bool m_streamDone = false, m_started = false, m_fadedIn = false;
    double m_bufferedSeconds = 0, m_speechPower = 0;
    qint64 m_speechSamples = 0;
    std::optional<SteadyTime> m_firstChunkAt;
    std::deque<RenderBlock*> m_held;
    // Blocks handed to the render thread and not yet collected by pumpOnce(), including those
    // waiting in the return ring.
    std::size_t m_outstanding = 0;

    // Between the player's thread and the render thread.
    SpscRing<RenderBlock*, kRingSize> m_toRender, m_returned;
    // Line tokens. The player's thread writes the first three: blocks below m_flushBelow are
    // dropped, those up to m_playToken may sound, and those equal to m_fadeToken fade out. The
    // render thread answers through m_fadeDone.
    std::atomic<quint64> m_flushBelow{0}, m_playToken{0}, m_fadeToken{0}, m_fadeDone{0};
    std::atomic<std::uint64_t> m_fadeStepFrames{1};
    std::atomic<std::uint64_t> m_framesRendered{0};

    // The render thread's own.
    RenderBlock* m_current = nullptr;
    quint64 m_renderFade = 0, m_dropped = 0;
    std::uint64_t m_fadeElapsed = 0, m_fadeStep = 1;
    bool m_fading = false;
};

LocalStreamPlayer::LocalStreamPlayer(Options options) : m_thread(std::make_unique<QThread>())
{
    m_thread->setObjectName(QStringLiteral("tolveramin.local-player"));
    m_core = new Core(std::move(options));
    // Moved before the thread starts; the timers are children of Core and move with it. begin()
    // then has to run over there, because a timer can be started only from its own thread.
    m_core->moveToThread(m_thread.get());
    m_thread->start();
    Core* core = m_core;
    QMetaObject::invokeMethod(core, [core] { core->begin(); }, Qt::BlockingQueuedConnection);
}

LocalStreamPlayer::~LocalStreamPlayer()
{
    Core* core = m_core;
    // Core is deleted on its own thread, where its timers live, and the caller waits for it.
    // Called from the player's thread itself, this would wait for ever.
    QMetaObject::invokeMethod(core, [core] { delete core; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

void LocalStreamPlayer::play(HttpRequest request, VoiceFX fx, float volume, double prebuffer, PlayerCallbacks cb)
{
    Core* core = m_core;
    // The arguments are captured by value because the call returns before the line starts. Calls
    // from one thread are carried out in the order they were made.
    QMetaObject::invokeMethod(core, [core, request = std::move(request), fx, volume, prebuffer, cb]() mutable {
        core->play(std::move(request), fx, volume, prebuffer, std::move(cb));
    }, Qt::QueuedConnection);
}

void LocalStreamPlayer::playStream(std::shared_ptr<PrefetchStream> stream, VoiceFX fx, float volume,
                                   double prebuffer, PlayerCallbacks cb)
{
    Core* core = m_core;
    QMetaObject::invokeMethod(core, [core, stream = std::move(stream), fx, volume, prebuffer, cb]() mutable {
        core->playStream(stream, fx, volume, prebuffer, std::move(cb));
    }, Qt::QueuedConnection);
}

void LocalStreamPlayer::playReady(QByteArray data, double sampleRate, VoiceFX fx, float volume, PlayerCallbacks cb)
{
    Core* core = m_core;
    QMetaObject::invokeMethod(core, [core, data = std::move(data), sampleRate, fx, volume, cb]() mutable {
        core->playReady(data, sampleRate, fx, volume, std::move(cb));
    }, Qt::QueuedConnection);
}

void LocalStreamPlayer::playAudio(QByteArray data, VoiceFX fx, float volume, PlayerCallbacks cb)
{
    Core* core = m_core;
    QMetaObject::invokeMethod(core, [core, data = std::move(data), fx, volume, cb]() mutable {
        core->playAudio(data, fx, volume, std::move(cb));
    }, Qt::QueuedConnection);
}

void LocalStreamPlayer::stop(double fade)
{
    Core* core = m_core;
    QMetaObject::invokeMethod(core, [core, fade] { core->stop(fade); }, Qt::QueuedConnection);
}

std::optional<double> LocalStreamPlayer::lastGenerationRate() const
{
    // Read directly from the atomic, without a trip through the player's queue, so the answer may
    // lag behind calls still waiting there.
    const double rate = m_core->lastRate.load();
    return rate >= 0 ? std::optional<double>(rate) : std::nullopt;
}

void LocalStreamPlayer::sync()
{
    // An empty blocking call returns once the work queued before it is done. It must not be made
    // from the player's thread, which would wait for itself.
    QMetaObject::invokeMethod(m_core, [] {}, Qt::BlockingQueuedConnection);
}

}  // namespace tolveramin
