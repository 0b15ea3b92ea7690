/*
 * Speaks queued lines one at a time: enqueue() shapes a line's text and merges it into a waiting
 * job or adds a new one, and drain() takes jobs from the front until none is left. Each job goes
 * to playLocal() or playCloud(), which first ask takePrefetched() for work begun while an earlier
 * line was playing, then hand the sound to the player and suspend in waitForPlayer(). A line's
 * end, a skip and a stop all wake that wait through its LineWait. stop() also raises m_generation,
 * which the coroutines compare with the value they began with. The coroutines that use the engine
 * after a wait hold a QPointer to it, because they can outlive it.
 */
#include "speech/speech_engine.h"

#include "core/diagnostics.h"
#include "localtts/prefetch_stream.h"
#include "speech/local_voice_service.h"
#include "speech/remote_tts.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace tolveramin {

// What a preparation hands over. The code fills one of the two members: playCloud() looks at
// `remote`, playLocal() at `stream`. A preparation that failed or was cancelled is an empty
// optional around this struct, not a struct with both members empty.
struct SpeechEngine::Prepared {
    std::optional<QByteArray> remote;        // whole encoded audio of a cloud line
    std::shared_ptr<PrefetchStream> stream;  // a local line fetched ahead
};

// The one-shot wait of the line being played. Released once, queued, so that whatever
// releases it (a skip inside enqueue, a completion) finishes before the drain loop goes on.
class SpeechEngine::LineWait : public QObject {
    Q_OBJECT
public:
    // `released` turns true at once and shuts out late player callbacks; `signalled` turns true
    // only when the queued call runs. waitForPlayer() tests the second one: a line released while
    // the player is still being started has its done() yet to come, and awaiting it is correct.
    bool released = false;
    bool signalled = false;
    std::optional<Failure> error;
    void release()
    {
        if (released) return;
        released = true;
        // The wait itself is the context object, so if it is destroyed before the event loop gets
        // here, Qt drops the call.
        QMetaObject::invokeMethod(this, [this] {
            signalled = true;
            emit done();
        }, Qt::QueuedConnection);
    }
signals:
    void done();
};

// The preparation of one line ahead: its result once it has one.
class SpeechEngine::PrefetchTask : public QObject {
    Q_OBJECT
public:
    bool finished = false;
    bool cancelled = false;
    std::optional<Prepared> result;
    void finish(std::optional<Prepared> value)
    {
        // The first outcome stands. A cloud reply that arrives after cancel() ends here and its
        // audio is discarded.
        if (finished) return;
        finished = true;
        result = std::move(value);
        QMetaObject::invokeMethod(this, [this] { emit ended(); }, Qt::QueuedConnection);
    }
    // A cancelled preparation counts as finished for whoever waits on it.
    void cancel()
    {
        // Set apart from `finished` because prefetchLocal() reads it after its turn comes, to tell
        // whether its request should still be sent.
        cancelled = true;
        finish(std::nullopt);
    }
    QCoro::Task<void> wait()
    {
        // A task that has already finished may have emitted ended() before anyone listened;
        // awaiting the signal then would never return.
        if (finished) co_return;
        co_await qCoro(this, &PrefetchTask::ended);
    }
signals:
    void ended();
};

// One line being prepared. The task and the stream are shared with the coroutine doing the work,
// so removing the entry from the list does not destroy them under it. `stream` stays null for
// cloud lines.
struct SpeechEngine::PrefetchEntry {
    QUuid id;
    QString text;  // the job's text when the preparation started
    std::shared_ptr<PrefetchTask> task;
    std::shared_ptr<PrefetchStream> stream;
    void cancel() const
    {
        // For a cloud line this marks the task and wakes its waiters, but the synthesis already
        // under way runs on in prefetchRemote(), which still counts its usage.
        task->cancel();
        if (stream) stream->cancel();
    }
};

namespace {

QString providerName(VoiceProvider provider) { return rawValue(provider); }

}  // namespace

// The queue is built from *m_options.clock, so m_options has to stay declared before m_queue in
// the class, and the clock must not be null.
SpeechEngine::SpeechEngine(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_queue(*m_options.clock, [this](const QString& line) { log(line); })
{
}

SpeechEngine::~SpeechEngine()
{
    // Wakes a coroutine waiting on a preparation with no result; when it resumes, its QPointer
    // tells it that the engine is gone.
    for (const auto& entry : m_prefetches) entry->cancel();
}

void SpeechEngine::log(const QString& line) const
{
    if (m_options.log) m_options.log(line);
    else Diagnostics::write(line);
}

std::optional<bool> SpeechEngine::styleVoices() const
{
    return m_options.styleVoices ? m_options.styleVoices() : std::nullopt;
}

QString SpeechEngine::ruEngine() const
{
    // Asked anew on each call, so a changed setting counts from the next use. A missing hook and
    // an empty answer both give "qwen".
    const QString engine = m_options.ruEngine ? m_options.ruEngine() : QString();
    return engine.isEmpty() ? QStringLiteral("qwen") : engine;
}

bool SpeechEngine::selfTestRequested() { return qEnvironmentVariableIsSet("TOLVERAMIN_SELFTEST"); }

double SpeechEngine::backlogSeconds(const SpeechSettings& settings) const
{
    return m_queue.backlogSeconds(settings.speedUp);
}

QList<QUuid> SpeechEngine::prefetchIDs() const
{
    QList<QUuid> ids;
    for (const auto& entry : m_prefetches) ids << entry->id;
    return ids;
}

// ---- queueing ----

void SpeechEngine::enqueue(const SpeechLine& line, const SpeechSettings& settings)
{
    // The "queued" mark closes the "text" stage in stagesLine(). Only a new job receives this
    // extended list; tryMerge() is not given it.
    QList<StageMark> marks = line.marks;
    marks.append({QStringLiteral("queued"), m_options.clock->now()});

    // Shaping comes before merging, so that a merged line and a new job both carry the shaped
    // text.
    const QString shaped = m_options.shapeText ? m_options.shapeText(line.text) : line.text;
    if (shaped != line.text)
        log(QStringLiteral("prepared: ") + Diagnostics::escaped(SpeechQueue::prefix(line.text, 50)) + QStringLiteral(" → ")
            + Diagnostics::escaped(SpeechQueue::prefix(shaped, 50)));

    const SpeechQueue::Resolved resolved = SpeechQueue::resolve(line, settings);
    // Lets the merge rules know which waiting lines are already being prepared. A preparation
    // belongs to the exact text it started with, so a line whose text changes afterwards loses it.
    const auto isPrefetched = [this](const QUuid& id) {
        return std::any_of(m_prefetches.begin(), m_prefetches.end(), [&](const auto& e) { return e->id == id; });
    };
    if (!m_queue.tryMerge(line, shaped, resolved, settings, isPrefetched)) {
        m_queue.pending.append(m_queue.makeJob(line, shaped, resolved, settings, std::move(marks)));
        // A true answer from arrange() ends the line now being spoken, and the drain loop goes on
        // with the new front of the queue.
        if (m_queue.arrange()) skipCurrent();
    }
    // A drain loop is already running and will reach this job. A second loop would overwrite the
    // current job and m_finished of the first.
    if (m_busy) {
        // A skip only queues the release of the line's wait, so the current job is still set when
        // startPrefetch() checks for it below.
        dropStaleCurrent();
        startPrefetch(false);
        return;
    }
    // Set before drain(), which runs at once up to its first suspension and may call onError on
    // the way; a line queued from such a handler must find the engine busy.
    m_busy = true;
    drain();
}

void SpeechEngine::dropQueue()
{
    // m_busy and the current job stay as they are: the drain loop finds the queue empty when the
    // current line ends, and finishes by itself.
    m_queue.pending.clear();
    cancelPrefetch();
}

void SpeechEngine::dropStaleCurrent()
{
    if (m_queue.isCurrentStale()) skipCurrent();
}

// ---- the drain loop ----

QCoro::Task<void> SpeechEngine::drain()
{
    QPointer<SpeechEngine> self(this);
    for (;;) {
        // m_busy is cleared before the callback, so a handler that queues a line at this point
        // starts a new drain loop. Nothing of the engine is touched after the callback.
        if (m_queue.pending.isEmpty()) {
            cancelPrefetch();
            m_busy = false;
            if (onSpeakingChanged) onSpeakingChanged(false);
            co_return;
        }
        SpeechJob job = m_queue.pending.takeFirst();
        const SteadyTime now = m_options.clock->now();
        // A crowd line without a subtitle time is dropped when it is over 1.5 s late and something
        // else waits: with a deadline at 10.0 s it is spoken at 11.4 s and dropped at 11.6 s. The
        // job has already left the queue here, so the last waiting line is spoken however late it
        // is.
        if (job.priority == kCrowdPriority && !job.shownAt && !m_queue.pending.isEmpty() && job.deadline
            && secondsBetween(*job.deadline, now) > 1.5) {
            log(QStringLiteral("crowd line dropped (late): ") + Diagnostics::escaped(SpeechQueue::prefix(job.text, 30)));
            continue;
        }
        job.marks.append({QStringLiteral("picked"), now});
        // startPrefetch() does nothing without a current job, so this has to be set before play()
        // gets going.
        m_queue.current = job;
        // Belongs to the current line alone: until it turns true, no local line is prepared behind
        // this one unless the caller reports the generation as complete.
        m_currentGenerated = false;
        const Result<void> played = co_await play(job);
        if (!self) co_return;
        // An error is reported and the loop goes on with the next line. Skipped and stopped lines
        // come back as successes and show no message.
        if (!played && onError) onError(QStringLiteral("Ошибка озвучки: ") + played.failure().userText);
        m_queue.current.reset();
    }
}

QCoro::Task<Result<void>> SpeechEngine::play(SpeechJob job)
{
    if (job.provider == VoiceProvider::Local) co_return co_await playLocal(std::move(job));
    co_return co_await playCloud(std::move(job));
}

float SpeechEngine::volumeOf(const SpeechJob& job) const
{
    // A whisper is played at 70%: a scale of 1.2 gives 0.84. With useEmotion off the scale is used
    // unchanged.
    return job.useEmotion && job.emotion == Emotion::Whisper ? 0.7f * job.volumeScale : job.volumeScale;
}

double SpeechEngine::generationRate(const SpeechJob& job, bool live) const
{
    // Seconds of audio generated per second of real time. A learned figure wins; the numbers below
    // serve until the first measurement for this key, and the high Ukrainian one applies only to
    // lines generated live.
    const auto stored = m_generationRates.constFind(rateKey(job, ruEngine()));
    if (stored != m_generationRates.constEnd()) return *stored;
    if (live && job.language == DubLanguage::Ukrainian) return 8;
    return job.localQuality == QLatin1String("8bit") ? 0.85 : 1.4;
}

QCoro::Task<std::optional<Failure>> SpeechEngine::waitForPlayer(const SpeechJob& job,
                                                                std::function<void(PlayerCallbacks)> start,
                                                                std::function<void()> onGenerated)
{
    QPointer<SpeechEngine> self(this);
    auto wait = std::make_shared<LineWait>();
    // Set before start() is called, so a completion that arrives while the player is still
    // starting finds its wait here.
    m_finished = wait;
    // The callbacks hold the wait weakly: this coroutine owns it, and callbacks the player keeps
    // longer find nothing to lock.
    std::weak_ptr<LineWait> weak = wait;
    PlayerCallbacks callbacks;
    callbacks.context = this;
    // Each callback belongs to this line: once its wait is released (skip, stop, its end),
    // a late one changes nothing.
    callbacks.onStart = [this, weak, job] {
        const auto w = weak.lock();
        if (w && !w->released) speechStarted(job);
    };
    callbacks.onGenerated = [weak, onGenerated] {
        const auto w = weak.lock();
        if (!w || w->released) return;
        if (onGenerated) onGenerated();
    };
    callbacks.completion = [this, weak](std::optional<Failure> error) {
        const auto w = weak.lock();
        if (!w || w->released) return;
        // Stored before the release, as the coroutine reads it on waking. A skip releases without
        // setting it, so a skipped line ends without an error.
        w->error = std::move(error);
        // resumeFinished() also empties m_finished. A wait which that member no longer holds
        // releases itself and leaves the member to its present owner.
        if (m_finished == w) resumeFinished();
        else w->release();
    };
    start(std::move(callbacks));
    // The release is delivered through the event loop, so it cannot slip in between this test and
    // the start of the await.
    if (!wait->signalled) co_await qCoro(wait.get(), &LineWait::done);
    if (!self) co_return std::nullopt;
    co_return wait->error;
}

void SpeechEngine::resumeFinished()
{
    // With no line waiting this does nothing, so stop() and skipCurrent() can call it at any time,
    // even after the player has already reported the end.
    if (!m_finished) return;
    const std::shared_ptr<LineWait> wait = std::move(m_finished);
    m_finished.reset();
    wait->release();
}

void SpeechEngine::speechStarted(const SpeechJob& job)
{
    const SteadyTime now = m_options.clock->now();
    // playLocal() measures the speaking pace from this moment, which leaves out the time spent
    // waiting for the first sound.
    m_queue.currentStart = now;
    m_queue.currentChars = SpeechQueue::characters(job.text);
    if (onSpeakingChanged) onSpeakingChanged(true);
    if (job.shownAt) {
        if (onLatency) onLatency(secondsBetween(*job.shownAt, now));
        log(stagesLine(job, *job.shownAt, now));
    }
}

// ---- local lines ----

QCoro::Task<Result<void>> SpeechEngine::playLocal(SpeechJob job)
{
    QPointer<SpeechEngine> self(this);
    // Taken before the first suspension; a different value after a wait means that stop() was
    // called in between.
    const int generation = m_generation;
    LocalVoiceService& local = *m_options.local;
    const bool ready = co_await local.waitReady(job.language, job.localQuality);
    if (!self || generation != m_generation) co_return {};  // stopped meanwhile: no sound, no error
    if (!ready) {
        // Three cases: a failed engine explains itself, an installed one is still loading, and
        // otherwise the voices are missing.
        const LocalEngineStatus status = local.status();
        QString message = status.is(LocalEngineStatus::Kind::Failed) ? status.message
                        : local.isInstalled()                        ? QStringLiteral("Локальные голоса ещё загружаются.")
                                                                     : QStringLiteral("Локальные голоса не установлены.");
        co_return speechError(message, FailureKind::Unsupported, QStringLiteral("speech: local voices not ready"));
    }

    const int chars = SpeechQueue::characters(job.text);
    const std::optional<Prepared> prepared = co_await takePrefetched(job);
    if (!self) co_return {};
    if (prepared && prepared->stream) {
        const std::shared_ptr<PrefetchStream> stream = prepared->stream;
        // takePrefetched() has removed the entry from the list, so cancelPrefetch() no longer
        // reaches this stream and it must be cancelled here.
        if (generation != m_generation) {
            stream->cancel();
            co_return {};
        }
        const SpeechQueue::Tempo tempo = m_queue.localTempo(job, styleVoices(), ruEngine());
        const double r = generationRate(job, false);
        // T is the playback rate, at least 1, and B the estimated length of the audio in seconds
        // at the requested model speed.
        const double T = std::max(double(tempo.fx.rate), 1.0);
        const double B = chars / (tempo.model * m_queue.localCharsPerSecond);
        // Seconds of audio to hold before sound starts, so that playback does not overtake
        // generation; only 70% of the rate r is counted on. For 60 characters at 15 per second, B
        // is 4: with r = 0.85 and T = 1 this gives 4 × 0.405 + 0.25 = 1.87 s, while r = 1.4 gives
        // 0.33 and the floor of 0.5 applies. The cap of 6 × T is six seconds of listening.
        const double prebuffer = std::min(std::max(r < 1.6 ? 0.5 : 0.25, B * std::max(0.0, 1 - 0.7 * r / T) + 0.25), 6 * T);
        log(QString::asprintf("local line from prefetch stream: %d chars, prebuffer %.2fs", chars, prebuffer));
        // Has to precede startPrefetch(false), which otherwise refuses to prepare the next local
        // line.
        m_currentGenerated = true;
        startPrefetch(false);
        LocalStreamPlayer* player = m_options.player;
        const float volume = volumeOf(job);
        // Named, not a temporary in the co_await: GCC 12 destroys such temporaries twice.
        std::function<void(PlayerCallbacks)> start = [=](PlayerCallbacks callbacks) {
            player->playStream(stream, tempo.fx, volume, prebuffer, std::move(callbacks));
        };
        const std::optional<Failure> error = co_await waitForPlayer(job, std::move(start));
        // Also reached after a skip, when the stream may still be filling. Only local variables
        // are used from here on, because the engine may have gone during the wait.
        stream->cancel();
        if (error) co_return *error;
        co_return {};
    }

    const SpeechQueue::Tempo tempo = m_queue.localTempo(job, styleVoices(), ruEngine());
    // Used for the log line only: -1 means no deadline, and a deadline that is near or past counts
    // as 1.2 s.
    const double left = job.deadline ? std::max(secondsUntil(*job.deadline), 1.2) : -1;
    log(QString::asprintf("tempo local: %d chars, left %.1fs, speed %.2f, playback ×%.2f, queue %d, emotion ", chars,
                          left, tempo.model, double(tempo.fx.rate), int(m_queue.pending.size()))
        + rawValue(job.emotion));
    const HttpRequest request = local.speakRequest(job.text, job.language, job.voiceID, tempo.model);
    const double r = generationRate(job, true);
    const double T = std::max(double(tempo.fx.rate), 1.0);
    const double B = chars / (tempo.model * m_queue.localCharsPerSecond);
    // The same estimate as for a prefetched stream, with larger margins because nothing has been
    // generated yet: 60 characters at 15 per second with r = 1.4 give 0.38, raised to the floor of
    // 0.7. A rate of 8 leaves just the 0.3.
    const double prebuffer = std::min(std::max(r < 1.6 ? 0.7 : 0.3, B * std::max(0.0, 1 - 0.7 * r / T) + 0.3), 6 * T);

    // Shared, because the hook is copied into the player's callbacks while this coroutine reads
    // the flag after the line ends.
    const auto generated = std::make_shared<bool>(false);
    const auto onGenerated = [this, self, generation, generated] {
        if (!self || generation != m_generation) return;
        *generated = true;
        m_currentGenerated = true;
        // The whole answer has arrived while the line is still playing, so the local server can be
        // given the next one.
        startPrefetch(true);
    };
    LocalStreamPlayer* player = m_options.player;
    const float volume = volumeOf(job);
    std::function<void(PlayerCallbacks)> start = [=](PlayerCallbacks callbacks) {
        player->play(request, tempo.fx, volume, prebuffer, std::move(callbacks));
    };
    std::function<void()> generatedHook = onGenerated;
    const std::optional<Failure> error = co_await waitForPlayer(job, std::move(start), std::move(generatedHook));
    // Everything below reads or updates the engine, so a destroyed engine has to leave here.
    if (!self) co_return {};
    if (error) co_return *error;

    // Learn only from a line whose whole answer arrived: a skipped line's stream has no rate.
    if (const auto measured = player->lastGenerationRate(); measured && *generated) {
        const QString key = rateKey(job, ruEngine());
        const auto stored = m_generationRates.constFind(key);
        m_generationRates[key] =
            learnedRate(stored != m_generationRates.constEnd() ? std::optional<double>(*stored) : std::nullopt, *measured);
        log(QStringLiteral("local ") + key
            + QString::asprintf(": generation %.2fx realtime, prebuffer %.2fs", *measured, prebuffer));
    }
    // Learns the voice's pace from lines long enough to measure. Dividing by the model speed
    // brings it to speed 1: 60 characters in 4 s at 1.25 give 12, and a stored 15 becomes 0.2 × 12
    // + 0.8 × 15 = 14.4. Values outside 6 to 30 are ignored.
    if (m_queue.currentStart && generation == m_generation && chars > 24) {
        const double elapsed = secondsBetween(*m_queue.currentStart, m_options.clock->now());
        if (elapsed > 1) {
            const double c = chars / (elapsed * tempo.model);
            if (c >= 6 && c <= 30) m_queue.localCharsPerSecond = 0.2 * c + 0.8 * m_queue.localCharsPerSecond;
        }
    }
    co_return {};
}

// ---- cloud lines ----

QCoro::Task<Result<void>> SpeechEngine::playCloud(SpeechJob job)
{
    QPointer<SpeechEngine> self(this);
    const int generation = m_generation;
    // For a line still being prepared this waits for that request instead of sending a second one.
    // A failed preparation comes back empty, and the line is then synthesised again below.
    const std::optional<Prepared> prepared = co_await takePrefetched(job);
    if (!self) co_return {};
    QByteArray audio;
    if (prepared && prepared->remote) {
        log(providerName(job.provider) + QStringLiteral(" line from prefetch, ready instantly"));
        audio = *prepared->remote;
    } else {
        const Result<QByteArray> made = co_await m_options.remote->synthesize(job);
        if (!self || generation != m_generation) co_return {};
        if (!made) co_return made.failure();
        // Only for audio made here: a prefetched line was already counted by prefetchRemote().
        if (m_options.countUsage) m_options.countUsage(job.provider, SpeechQueue::characters(job.text), job.elevenModel);
        audio = *made;
    }
    // Needed for the prefetched branch, which may have waited for its audio and has not compared
    // the generation yet.
    if (generation != m_generation) co_return {};

    // Decoded here only to learn the length; the player is given the encoded bytes. If decoding
    // fails the length is 0 and the boost depends on the backlog alone.
    const Result<PcmAudio> decoded = LocalStreamPlayer::decode(audio);
    const double d = decoded ? decoded->seconds() : 0.0;
    double boost = m_queue.backlogBoost();
    const double left = job.deadline ? std::max(secondsUntil(*job.deadline), 1.2) : -1;
    if (job.deadline) {
        // The speed-up needed to end by the deadline: 6 s of audio at rate 1.0 with 4 s left needs
        // 1.5. The larger of this and the backlog's boost is used.
        const double need = d / double(job.fx.rate) / left;
        if (d > 0 && need >= boost) boost = need;
    }
    log(QStringLiteral("tempo ") + providerName(job.provider)
        + QString::asprintf(": audio %.1fs, left %.1fs, boost %.2f, emotion ", d, left, boost) + rawValue(job.emotion));
    VoiceFX fx = job.fx;
    // A gain of 2% or less is not applied. The cap is relative to the job's own rate: a needed 1.5
    // becomes 1.3, so a base of 1.1 plays at 1.43 at most.
    if (boost > 1.02) fx.rate = float(std::min(boost, 1.3) * double(job.fx.rate));
    startPrefetch(false);
    LocalStreamPlayer* player = m_options.player;
    const float volume = volumeOf(job);
    std::function<void(PlayerCallbacks)> start = [=](PlayerCallbacks callbacks) {
        player->playAudio(audio, fx, volume, std::move(callbacks));
    };
    const std::optional<Failure> error = co_await waitForPlayer(job, std::move(start));
    if (error) co_return *error;
    co_return {};
}

// ---- preparing ahead ----

void SpeechEngine::startPrefetch(bool localGenerated)
{
    if (!m_queue.current || m_queue.pending.isEmpty()) return;
    // The text is compared as well as the id, because a merge can change a waiting job's text
    // after its preparation began.
    const auto matchesAJob = [this](const PrefetchEntry& e) {
        return std::any_of(m_queue.pending.begin(), m_queue.pending.end(),
                           [&](const SpeechJob& j) { return j.id == e.id && j.text == e.text; });
    };
    // Runs backwards so that removing an entry does not shift those still to be checked.
    for (qsizetype i = m_prefetches.size() - 1; i >= 0; --i) {
        if (matchesAJob(*m_prefetches[i])) continue;
        m_prefetches[i]->cancel();
        m_prefetches.removeAt(i);
    }
    const auto entryFor = [this](const QUuid& id) {
        return std::any_of(m_prefetches.begin(), m_prefetches.end(), [&](const auto& e) { return e->id == id; });
    };
    const bool hot = m_options.runsHot && m_options.runsHot();
    const qsizetype ahead = std::min<qsizetype>(hot ? 1 : 3, m_queue.pending.size());
    for (qsizetype n = 1; n <= ahead; ++n) {
        const SpeechJob& job = m_queue.pending[n - 1];
        if (entryFor(job.id)) continue;
        if (n == m_queue.pending.size() && SpeechQueue::isUnfinished(job.text)) break;  // more may be merged in
        if (n > 1 && !entryFor(m_queue.pending[n - 2].id)) break;                        // in order
        const int chars = SpeechQueue::characters(job.text);
        auto entry = std::make_shared<PrefetchEntry>();
        entry->id = job.id;
        entry->text = job.text;
        entry->task = std::make_shared<PrefetchTask>();
        if (job.provider != VoiceProvider::Local) {
            log(QStringLiteral("prefetch %1 #%2: %3 chars").arg(providerName(job.provider)).arg(n).arg(chars));
            m_prefetches.append(entry);
            prefetchRemote(job, entry->task);
            continue;
        }
        // The local server is given one line at a time, and crowd lines are generated live.
        const bool serverFree = localGenerated || m_currentGenerated;
        // Breaks instead of moving on, so the lines behind this one, cloud lines included, are not
        // prepared before it; a later call tries again.
        if (job.priority < kOrdinaryPriority || !serverFree || m_queue.current->provider != VoiceProvider::Local
            || !m_options.local->isReady(job.language))
            break;
        // The model speed is fixed in the request now. playLocal() works out the tempo again when
        // the line's turn comes, and can then change only how the finished audio is played.
        const SpeechQueue::Tempo tempo = m_queue.localTempo(job, styleVoices(), ruEngine());
        const HttpRequest request = m_options.local->speakRequest(job.text, job.language, job.voiceID, tempo.model);
        log(QStringLiteral("prefetch local #%1: %2 chars").arg(n).arg(chars));
        entry->stream = std::make_shared<PrefetchStream>();
        // Read before the new entry is appended; afterwards the last task would be the line's own,
        // and it would wait for itself for ever.
        const std::shared_ptr<PrefetchTask> previous = m_prefetches.isEmpty() ? nullptr : m_prefetches.last()->task;
        m_prefetches.append(entry);
        prefetchLocal(request, previous, entry->task, entry->stream);
    }
}

QCoro::Task<void> SpeechEngine::prefetchRemote(SpeechJob job, std::shared_ptr<PrefetchTask> task)
{
    QPointer<SpeechEngine> self(this);
    const Result<QByteArray> made = co_await m_options.remote->synthesize(job);
    if (!self) co_return;
    // The error is not shown at this point: playCloud() finds no result, tries again and reports
    // its own failure.
    if (!made) co_return task->finish(std::nullopt);
    // The request was made and paid for, whether or not the line is still wanted.
    if (m_options.countUsage) m_options.countUsage(job.provider, SpeechQueue::characters(job.text), job.elevenModel);
    task->finish(Prepared{*made, nullptr});
}

QCoro::Task<void> SpeechEngine::prefetchLocal(HttpRequest request, std::shared_ptr<PrefetchTask> previous,
                                              std::shared_ptr<PrefetchTask> task, std::shared_ptr<PrefetchStream> stream)
{
    // Chains the preparations one after another. A cancelled predecessor also ends this wait, so
    // dropping one line does not block those behind it.
    if (previous) co_await previous->wait();
    // The line may have been dropped while it waited its turn; its request is then never sent.
    if (task->cancelled) co_return;
    stream->start(std::move(request));
    co_await stream->waitDone();
    task->finish(Prepared{std::nullopt, stream});
}

QCoro::Task<std::optional<SpeechEngine::Prepared>> SpeechEngine::takePrefetched(SpeechJob job)
{
    const auto at = std::find_if(m_prefetches.begin(), m_prefetches.end(), [&](const auto& e) { return e->id == job.id; });
    if (at == m_prefetches.end()) co_return std::nullopt;
    const std::shared_ptr<PrefetchEntry> entry = *at;
    const qsizetype index = at - m_prefetches.begin();
    // Entries ahead of this one belong to lines that will not be spoken before it, so their work
    // is cancelled. The removal below takes the entry itself too: at index 2, three entries go.
    for (qsizetype i = 0; i < index; ++i) m_prefetches[i]->cancel();
    m_prefetches.remove(0, index + 1);
    // Audio prepared from the earlier text would leave out whatever was merged in since.
    if (entry->text != job.text) {
        entry->cancel();
        co_return std::nullopt;
    }
    // A local stream is handed over at once, even while it fills, and playLocal() sizes the
    // prebuffer for that. Cloud audio is usable only whole, so that case waits for the task.
    if (entry->stream) co_return Prepared{std::nullopt, entry->stream};
    co_await entry->task->wait();
    co_return entry->task->result;
}

void SpeechEngine::cancelPrefetch()
{
    // A preparation already taken by the line being spoken is no longer in this list, so its sound
    // goes on.
    for (const auto& entry : m_prefetches) entry->cancel();
    m_prefetches.clear();
}

// ---- stop and skip ----

void SpeechEngine::skipCurrent()
{
    // The wait is released explicitly after the player's stop, so the drain loop goes on whether
    // or not the player reports an end. The generation stays the same, since the queue is meant to
    // continue.
    m_options.player->stop(0.25);
    resumeFinished();
}

void SpeechEngine::stop()
{
    // Raised before anything is released, so that woken coroutines see the new value. m_busy is
    // left for the drain loop to clear; a line queued before it does so is picked up by that same
    // loop.
    ++m_generation;
    m_queue.pending.clear();
    cancelPrefetch();
    m_options.player->stop(0.2);
    resumeFinished();
    if (onSpeakingChanged) onSpeakingChanged(false);
}

// ---- learned figures and the stage log ----

QString SpeechEngine::rateKey(const SpeechJob& job, const QString& ruEngine)
{
    return languageCode(job.language) + QLatin1Char('-') + job.localQuality + QLatin1Char('-')
         + SpeechQueue::engineName(job.language, ruEngine, QStringLiteral("std"));
}

double SpeechEngine::learnedRate(std::optional<double> stored, double measured)
{
    // A slower measurement weighs more because too high a rate makes the prebuffer too short. From
    // a stored 1.4, a measured 1.0 gives 1.16, while a measured 1.8 gives only 1.48.
    if (!stored) return measured;
    return measured < *stored ? 0.6 * measured + 0.4 * *stored : 0.2 * measured + 0.8 * *stored;
}

QString SpeechEngine::stagesLine(const SpeechJob& job, SteadyTime shown, SteadyTime now)
{
    // Each stage is paired with the mark that ends it, in the order the marks are expected.
    static const std::pair<const char*, const char*> kStages[] = {
        {"read", "read"}, {"wait", "text"}, {"text", "queued"}, {"queue", "picked"}};
    QStringList items;
    SteadyTime previous = shown;
    for (const auto& [stage, mark] : kStages) {
        const auto found = std::find_if(job.marks.begin(), job.marks.end(),
                                        [&](const StageMark& m) { return m.name == QLatin1String(mark); });
        // The time of a missing mark falls to the next stage found: with no "read", and "text"
        // 0.45 s after the subtitle, the line starts with "wait 0.45".
        if (found == job.marks.end()) continue;
        // A mark may be earlier than the one before it, or than the subtitle itself; such a stage
        // is shown as 0.
        items << QString::asprintf("%s %.2f", stage, std::max(0.0, secondsBetween(previous, found->at)));
        previous = found->at;
    }
    items << QString::asprintf("voice %.2f", std::max(0.0, secondsBetween(previous, now)));
    return QString::asprintf("stages %.2fs: ", secondsBetween(shown, now)) + items.join(QStringLiteral(" · "))
         + QString::asprintf(" | %d chars", SpeechQueue::characters(job.text));
}

// ---- self-test ----

void SpeechEngine::selfTest(const SpeechSettings& settings) { runSelfTest(settings); }

// Takes the settings by value, since the caller's reference may be gone once the coroutine has
// suspended.
QCoro::Task<void> SpeechEngine::runSelfTest(SpeechSettings settings)
{
    QPointer<SpeechEngine> self(this);
    const bool ready = co_await m_options.local->waitReady(DubLanguage::Russian, settings.localQuality);
    if (!self) co_return;
    if (!ready) co_return log(QStringLiteral("selftest: local voices not ready"));
    log(QStringLiteral("selftest: start"));
    static const std::pair<const char*, int> kLines[] = {
        {"Эй, дайте проехать, сколько можно стоять.", kCrowdPriority},
        {"Я здешних законов не знаю.", kCrowdPriority},
        {"Ты отстой!", kCrowdPriority},
        {"Осторожно, сзади!", kHeroPriority},
        {"Ладно, поехали к Ламару.", kHeroPriority},
    };
    for (const auto& [text, priority] : kLines) {
        SpeechLine line;
        line.text = QString::fromUtf8(text);
        line.gender = Gender::Male;
        line.language = DubLanguage::Russian;
        line.provider = VoiceProvider::Local;
        line.priority = priority;
        // Returns without waiting for the speech, so the lines pile up in the queue and its rules
        // come into play.
        enqueue(line, settings);
        if (m_options.pause) co_await m_options.pause(0.4);
        else co_await QCoro::sleepFor(std::chrono::milliseconds(400));
        if (!self) co_return;
    }
}

}  // namespace tolveramin

#include "speech_engine.moc"
