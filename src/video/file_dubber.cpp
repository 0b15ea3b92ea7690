/*
 * Makes a dubbed copy of a movie with subtitles beside it, one run at a time, as a coroutine that
 * hands decoding, fitting, mixing and export to pool threads. start() cancels the run before it
 * and packs settings and services into a shared Run; drive() awaits pipeline() and turns its
 * outcome into the final stage and signals. The sound is decoded once to find speech and again to
 * cut out the phrases, which are then recognised, given speakers and voices, translated, voiced
 * and placed in order. A run counts as current while its generation matches the dubber's and its
 * stop flag is clear, and a run that is no longer current publishes nothing. Results of
 * overlapping requests are taken in the order they were sent, which the later steps rely on.
 */
#include "video/file_dubber.h"

#include "core/diagnostics.h"
#include "core/user_defaults.h"
#include "features/l10n.h"
#include "speech/voice_provider.h"
#include "speech/voice_settings.h"
#include "video/file_dub_media.h"
#include "video/movie_audio_reader.h"
#include "video/srt_writer.h"

#include <QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <cmath>
#include <deque>
#include <thread>

namespace tolveramin {

namespace {

constexpr auto kOriginalKey = "fileDubOriginal";
// Both passes read at this rate, so it converts between sample counts and the seconds of segments
// throughout pipeline().
constexpr double kRate16k = 16000;

// The first text is passed through L10n::tr by drive(), so it must come here untranslated; the
// second goes to the diagnostics log.
Failure runFailure(const QString& russian, const QString& log)
{
    return Failure{FailureKind::Unknown, russian, QStringLiteral("file dub: ") + log};
}
// Carries no user text: drive() answers this kind by going back to Idle instead of showing a
// failure.
Failure cancelled() { return Failure{FailureKind::Cancelled, QString(), QStringLiteral("file dub: cancelled")}; }

QString shortUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).left(8); }

// Pool-thread work whose result comes back in a holder of its own, not in the future: the
// future of an awaited call may outlive the call (a run makes hundreds of them), and must not
// keep the blocks of sound it carried.
template <typename T>
using Held = std::shared_ptr<std::optional<T>>;
template <typename T>
Held<T> holder()
{
    return std::make_shared<std::optional<T>>();
}
// Call it once, after the work's future has been awaited: an empty holder must not be
// dereferenced. The reset drops the value even while the pool task still shares the holder.
template <typename T>
T take(const Held<T>& held)
{
    T value = std::move(**held);
    held->reset();
    return value;
}
template <typename T, typename F>
QFuture<void> onPool(Held<T> out, F work)
{
    return QtConcurrent::run([out = std::move(out), work = std::move(work)]() mutable { out->emplace(work()); });
}

using ReaderResult = Result<std::shared_ptr<MovieAudioReader>>;
using Samples = Result<std::vector<float>>;

QFuture<void> openReader(Held<ReaderResult> out, QString input)
{
    return onPool(std::move(out), [input] { return MovieAudioReader::open(input, int(kRate16k), 1); });
}
// A reader hands out its track in sequence, so a read must be awaited before the next one is
// started. The counter is atomic because it is added to on pool threads.
QFuture<void> readBlock(Held<Samples> out, std::shared_ptr<MovieAudioReader> reader, std::size_t frames,
                        std::shared_ptr<std::atomic<qint64>> spent)
{
    return onPool(std::move(out), [reader = std::move(reader), frames, spent = std::move(spent)] {
        QElapsedTimer clock;
        clock.start();
        Samples block = reader->read(frames);
        *spent += clock.nsecsElapsed();
        return block;
    });
}
// `stop` points into `run`, and the work captures the run for that reason: the flag stays alive
// while the pool thread polls it, even after the dubber has let the run go.
QFuture<void> mixTrack(Held<Result<void>> out, QString input, std::shared_ptr<std::vector<FileDubStages::Clip>> clips,
                       std::shared_ptr<FileDubMedia::ClipSpool> spool, float duck, QString to,
                       std::shared_ptr<FileDubber::Run> run, const std::atomic_bool* stop)
{
    return onPool(std::move(out), [input, clips, spool, duck, to, run, stop] {
        return FileDubMedia::mix(input, *clips, duck, to, stop,
                                 [spool](const FileDubStages::Clip& clip) { return spool->load(clip); });
    });
}
QFuture<void> exportTo(Held<Result<void>> out, QString video, QString audio, QString output,
                       std::function<Result<void>(const QString&)> trash)
{
    return onPool(std::move(out), [=] { return FileDubMedia::exportMovie(video, audio, output, trash); });
}
QFuture<void> renderClip(Held<Samples> out, std::vector<float> samples, double rate, float speed)
{
    return onPool(std::move(out), [samples = std::move(samples), rate, speed] {
        return FileDubStages::render(samples, rate, speed);
    });
}
double secondsOf(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e9; }

// A recognised segment joins the heard phrases unless nothing was heard in it.
void addHeard(std::vector<FileDubStages::Heard>& heard, std::size_t index, const FileDubStages::Segment& segment,
              const FileDubber::Hearing& hearing)
{
    const QString text = hearing.text.trimmed();
    if (text.isEmpty()) return;
    FileDubStages::Heard phrase;
    // The segment's number, not the position in the list: the two drift apart when a segment gave
    // no text. If segment 1 of 0, 1, 2 is silent, heard[1] has index 2, and pipeline() needs that
    // number to find the segment that follows.
    phrase.index = int(index);
    phrase.start = segment.start;
    phrase.end = segment.end;
    phrase.text = text;
    phrase.language = hearing.language;
    phrase.embedding = hearing.embedding;
    phrase.female = hearing.female.value_or(0.0f);
    heard.push_back(std::move(phrase));
}

}  // namespace

// One run: what it was started with, its generation and its cancel flag (read by the pool
// thread that mixes). Publishes only while it is the dubber's current run.
struct FileDubber::Run {
    // Turns null when the dubber is destroyed, so current() tests it before reading the generation
    // through it.
    QPointer<FileDubber> owner;
    quint64 generation = 0;
    // A copy, like the settings below: changes made in the dubber during a run do not reach that
    // run.
    FileDubber::Services services;
    QString input;
    QString output;
    DubLanguage target = DubLanguage::Russian;
    QString source;
    float duck = float(kDefaultOriginalVolume);
    QString quality;
    // No value means no preferred voice, which leaves the choice to the library's voices.
    std::optional<QString> maleVoice;
    std::optional<QString> femaleVoice;
    // Set on the dubber's side and read by the mixing thread, hence atomic.
    std::atomic_bool stop{false};
    // Seconds each kind of work took, summed over its requests (they may overlap).
    struct Times {
        // Shared on its own so that a decode still under way can add its time without holding the
        // run.
        std::shared_ptr<std::atomic<qint64>> decodeNs = std::make_shared<std::atomic<qint64>>(0);  // pool threads
        // Plain numbers, because they are added to by the coroutines after an await and not inside
        // pool work.
        double vad = 0, listen = 0, translate = 0, voice = 0, fit = 0, mix = 0, exported = 0;
    } times;

    [[nodiscard]] bool current() const { return owner && owner->m_generation == generation && !stop.load(); }
    [[nodiscard]] bool cancelledNow() const { return !current(); }
    [[nodiscard]] std::optional<QString> preferred(Gender gender) const
    {
        return gender == Gender::Female ? femaleVoice : maleVoice;
    }

    void stage(StageKind kind)
    {
        // Repeating the present stage is silent, so pipeline() may set Translating for every
        // phrase and signal once.
        if (!current() || owner->m_stage.kind == kind) return;
        owner->m_stage = Stage{kind, QString()};
        emit owner->stageChanged();
    }
    void detail(const QString& text)
    {
        if (!current() || owner->m_detail == text) return;
        owner->m_detail = text;
        emit owner->detailChanged();
    }
    // Progress never goes back within a run.
    void progress(double value)
    {
        if (!current() || value <= owner->m_progress) return;
        owner->m_progress = std::min(value, 1.0);
        emit owner->progressChanged();
    }
    // progress() refuses lower values, so a new run needs this way back to 0.
    void resetProgress()
    {
        if (!current() || owner->m_progress == 0) return;
        owner->m_progress = 0;
        emit owner->progressChanged();
    }
    void addCue(VideoCue cue)
    {
        // The cue list belongs to the dubber and may already be a newer run's, so a stale run must
        // not append to it.
        if (current()) owner->m_cues.append(std::move(cue));
    }
};

namespace {

// The task's answer, with the time it took added to one of the run's times. The run is held
// here: a task given up by a cancelled run still ends on its own.
template <typename T>
QCoro::Task<T> timed(std::shared_ptr<FileDubber::Run> run, double FileDubber::Run::Times::*field, QCoro::Task<T> task)
{
    QElapsedTimer clock;
    clock.start();
    // A QCoro task starts when its coroutine is called, so the request is already under way here,
    // and a timed() task put in a queue needs no further push.
    T value = co_await std::move(task);
    run->times.*field += double(clock.nsecsElapsed()) / 1e9;
    co_return value;
}

// A batch of phrases of one language: in one request when the services can take several, else
// one by one, each with the context of the phrases before it.
QCoro::Task<Result<QStringList>> translateMany(std::shared_ptr<FileDubber::Run> run, QStringList texts, QString from,
                                               QList<Gender> genders, FileDubber::Context context)
{
    // The reference stays valid across the awaits because the coroutine's own `run` parameter
    // keeps the services alive.
    const FileDubber::Services& s = run->services;
    QElapsedTimer clock;
    clock.start();
    QStringList out;
    if (s.translateMany) {
        // The whole batch shares the context from before its first phrase; in the loop below the
        // context grows from phrase to phrase.
        Result<QStringList> many = co_await s.translateMany(texts, from, run->target, genders, context);
        run->times.translate += double(clock.nsecsElapsed()) / 1e9;
        co_return many;
    }
    for (qsizetype i = 0; i < texts.size(); ++i) {
        Result<QString> one = co_await s.translate(texts[i], from, run->target, genders.value(i, Gender::Male), context);
        // One failed phrase fails the whole batch, and with it the run.
        if (!one) {
            run->times.translate += double(clock.nsecsElapsed()) / 1e9;
            co_return one.failure();
        }
        const QString dub = one->trimmed();
        if (!dub.isEmpty()) {
            // This is the coroutine's own copy of the context; pipeline() adds the same pairs to
            // its copy once the batch is back.
            context.append({texts[i], dub});
            while (context.size() > 4) context.removeFirst();
        }
        // Blank answers are kept so that out[i] still belongs to texts[i].
        out << dub;
        // The list is then shorter than the batch, which pipeline() does not get to see: it checks
        // for cancellation before it uses the answer.
        if (run->cancelledNow()) break;
    }
    run->times.translate += double(clock.nsecsElapsed()) / 1e9;
    co_return out;
}

}  // namespace

std::size_t FileDubber::listensInFlight()
{
    // Eight hardware threads give 2 × 4 = 8 requests; one thread, or an unknown count reported as
    // 0, gives 2; sixteen or more end at 2 × 7 = 14.
    return 2 * std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 7);
}

std::size_t FileDubber::voicesInFlight()
{
    // Between 1 and 4: four hardware threads give 2. The lower bound matters, because with 0
    // askVoices() in pipeline() would request nothing and the first phrase would fail.
    return std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 4);
}

FileDubber::FileDubber(Services services, QObject* parent) : QObject(parent), m_services(std::move(services))
{
    if (m_services.defaults) {
        const std::optional<double> stored = m_services.defaults->doubleValue(QString::fromLatin1(kOriginalKey));
        // A stored value that is not finite is ignored and the default stays; one out of range is
        // clamped.
        if (stored && std::isfinite(*stored)) m_originalVolume = std::clamp(*stored, 0.0, 1.0);
    }
}

FileDubber::~FileDubber()
{
    // The run's QPointer is cleared only later, in ~QObject, so the generation and the flag are
    // what make the run stale from here on. No signals are sent, unlike in cancel().
    ++m_generation;
    if (m_run) m_run->stop = true;
}

QString FileDubber::stageName() const
{
    switch (m_stage.kind) {
    case StageKind::Idle: return QStringLiteral("idle");
    case StageKind::Reading: return QStringLiteral("reading");
    case StageKind::Listening: return QStringLiteral("listening");
    case StageKind::Translating: return QStringLiteral("translating");
    case StageKind::Mixing: return QStringLiteral("mixing");
    case StageKind::Done: return QStringLiteral("done");
    case StageKind::Failed: return QStringLiteral("failed");
    }
    return QStringLiteral("idle");
}

void FileDubber::setOriginalVolume(double volume)
{
    // NaN and infinities become the default, as clamping would not make sense of NaN. The value is
    // stored even when it equals the present one; the signal goes out only on a change, and a run
    // under way keeps the level it started with.
    volume = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : kDefaultOriginalVolume;
    if (m_services.defaults) m_services.defaults->setDouble(QString::fromLatin1(kOriginalKey), volume);
    if (volume == m_originalVolume) return;
    m_originalVolume = volume;
    emit originalVolumeChanged();
}

// "a/film.mp4" becomes "a/film.srt" and "film.part.mp4" becomes "film.part.srt". Without a suffix
// ".srt" is appended, and so it is for a bare dot name: ".mp4" gives ".mp4.srt", because its whole
// name would otherwise be taken for the suffix.
QString FileDubber::subtitlePath(const QString& output)
{
    const QFileInfo info(output);
    const QString suffix = info.suffix();
    if (suffix.isEmpty() || (info.fileName().startsWith(u'.') && info.completeBaseName().isEmpty()))
        return output + QStringLiteral(".srt");
    return output.left(output.size() - suffix.size()) + QStringLiteral("srt");
}

void FileDubber::cancel()
{
    // The generation and the flag change before any signal, so the old run is already stale when
    // slots run or its coroutine resumes.
    ++m_generation;
    const bool wasRunning = m_run != nullptr;
    if (m_run) m_run->stop = true;
    m_run.reset();
    if (m_stage.kind != StageKind::Idle) {
        m_stage = Stage{};
        emit stageChanged();
    }
    if (m_progress != 0) {
        m_progress = 0;
        emit progressChanged();
    }
    if (!m_detail.isEmpty()) {
        m_detail.clear();
        emit detailChanged();
    }
    // finished() belongs to a run that was under way: cancelling after Done or Failed resets the
    // stage without it, while starting over an active run sends it for the old one first.
    if (wasRunning) {
        Diagnostics::write(QStringLiteral("file dub cancelled"));
        emit finished();
    }
}

// Takes the local provider's voices by name, so the run does not depend on which provider the
// settings have selected, and freezes the choice at this moment.
FileDubber::Choice FileDubber::choiceOf(const VoiceSettings& settings)
{
    return Choice{settings.dubLanguage(), settings.localQuality(), settings.voiceID(Gender::Male, VoiceProvider::Local),
                  settings.voiceID(Gender::Female, VoiceProvider::Local)};
}

void FileDubber::start(const QString& input, const QString& output, const VoiceSettings& settings)
{
    start(input, output, choiceOf(settings));
}

void FileDubber::start(const QString& input, const QString& output, const Choice& choice)
{
    // Must come before the generation is copied below: cancel() raises the number, and the new run
    // takes the raised one.
    cancel();
    auto run = std::make_shared<Run>();
    run->owner = this;
    run->generation = m_generation;
    run->services = m_services;
    run->input = input;
    run->output = output;
    run->target = choice.target;
    // Recognition gets "auto" both when there is no such service and when it answers with an empty
    // language.
    run->source = m_services.sourceLanguage ? m_services.sourceLanguage() : QStringLiteral("auto");
    if (run->source.isEmpty()) run->source = QStringLiteral("auto");
    run->duck = float(m_originalVolume);
    run->quality = choice.quality;
    run->maleVoice = choice.maleVoice;
    run->femaleVoice = choice.femaleVoice;
    // Set before drive(), which runs at once up to its first real wait. A run refused straight
    // away is finished and cleared from m_run inside this call; assigning it afterwards would
    // bring a dead run back.
    m_run = run;
    if (!m_warning.isEmpty()) {
        m_warning.clear();
        emit warningChanged();
    }
    // The returned task is dropped on purpose of its design: a QCoro coroutine goes on by itself,
    // and its parameter holds the run.
    drive(run);
}

QCoro::Task<void> FileDubber::drive(std::shared_ptr<Run> run)
{
    const Result<QString> outcome = co_await pipeline(run);
    if (!run->current()) co_return;  // cancelled or replaced: the newer state stands
    FileDubber* self = run->owner;
    // Cleared before the signals, so a slot that calls cancel() finds no run and does not send a
    // second finished().
    self->m_run.reset();
    if (outcome.ok()) {
        self->m_stage = Stage{StageKind::Done, outcome.value()};
        emit self->stageChanged();
        // The pipeline's own progress stops at 0.9, and the last step to 1 is made here, after
        // success.
        if (self->m_progress != 1) {
            self->m_progress = 1;
            emit self->progressChanged();
        }
    } else if (outcome.failure().kind == FailureKind::Cancelled) {
        // Reached when a step itself answered Cancelled while the run was still current; a run
        // stopped by cancel() has returned above.
        self->m_stage = Stage{};
        emit self->stageChanged();
    } else {
        const QString message = L10n::tr(outcome.failure().userText);
        Diagnostics::write(QStringLiteral("file dub FAIL ") + message + QStringLiteral(" (") + outcome.failure().logText
                           + u')');
        self->m_stage = Stage{StageKind::Failed, message};
        emit self->stageChanged();
    }
    emit self->finished();
}

// Reaches the dubber through the run and under current(), because the dubber may be gone or busy
// with another run after any await. Progress is shared out as 0 to 0.1 for finding speech, up to
// 0.4 for recognition, up to 0.9 for the phrases, and it stays there through mix and export.
QCoro::Task<Result<QString>> FileDubber::pipeline(std::shared_ptr<Run> run)
{
    QElapsedTimer clock;
    clock.start();
    const Services& s = run->services;
    const QString code = languageCode(run->target);
    run->stage(StageKind::Reading);
    run->detail(L10n::tr(QStringLiteral("Читаю звук видео…")));
    run->resetProgress();

    // Checked before any costly work; a non-empty answer is the reason, worded for the user.
    const QString refused = FileDubMedia::refusal(run->input, run->output);
    if (!refused.isEmpty()) co_return runFailure(refused, QStringLiteral("output refused"));

    const bool ready = s.waitReady ? co_await s.waitReady(run->target, run->quality) : false;
    // Tested before `ready`, so a wait ended by cancelling is not reported as voices that are not
    // installed.
    if (run->cancelledNow()) co_return cancelled();
    if (!ready)
        co_return runFailure(QStringLiteral("Голоса на этом компьютере не готовы — скачайте их в «Игра» → «Язык озвучки»."),
                             QStringLiteral("local voices not ready"));
    if (!s.hasRecognizer || !s.hasRecognizer())
        co_return runFailure(QStringLiteral("Нужна модель распознавания речи — установите пакет pocketsphinx-en-us."),
                             QStringLiteral("no recognition model"));

    // First pass: the speech probabilities, block after block.
    const auto openedHeld = holder<ReaderResult>();
    co_await openReader(openedHeld, run->input);
    ReaderResult opened = take(openedHeld);
    if (run->cancelledNow()) co_return cancelled();
    if (!opened) co_return opened.failure();
    std::shared_ptr<MovieAudioReader> reader = *opened;
    // Expected number of samples, used for progress alone. At least 1, so an unknown length of 0
    // does not divide by zero.
    const double estimate = std::max(reader->durationSeconds() * kRate16k, 1.0);

    const QString stream = QStringLiteral("file-") + shortUuid();
    std::vector<float> probabilities;
    // Samples really decoded. It later caps the segments' ends and gives the end of the last
    // phrase's room, in place of the length the container states.
    std::size_t total = 0;
    bool listening = false;
    // The next block is decoded while the server listens to the ones before it; the server
    // takes every block on its own (20 s is a whole number of frames), so several are sent at
    // once and their answers joined in order.
    std::deque<QCoro::Task<Result<std::vector<float>>>> asking;
    // Awaits the oldest request, whichever finishes first, since a probability's position in the
    // list is its time. It works on the locals by reference, so it has to be awaited on the spot.
    const auto takeAnswer = [&]() -> QCoro::Task<Result<void>> {
        auto task = std::move(asking.front());
        asking.pop_front();
        auto heard = co_await task;
        if (!heard) co_return heard.failure();
        probabilities.insert(probabilities.end(), heard->begin(), heard->end());
        // One probability stands for 512 samples, 0.032 s at 16 kHz. For a 60 s movie (960000
        // samples) the first 20 s block gives 625 of them, and progress reaches 0.1 × 320000 /
        // 960000 ≈ 0.033.
        run->progress(std::min(0.1 * double(probabilities.size() * 512) / estimate, 0.1));
        co_return Result<void>{};
    };
    auto nextHeld = holder<Samples>();
    QFuture<void> nextRead = readBlock(nextHeld, reader, kVadBlock, run->times.decodeNs);
    for (;;) {
        co_await nextRead;
        Samples block = take(nextHeld);
        if (run->cancelledNow()) co_return cancelled();
        if (!block) co_return block.failure();
        // An empty block is the end of the track.
        if (block->empty()) break;
        // Each read gets a holder of its own. The previous read has been awaited above, so the
        // reader still serves one read at a time while this block goes to the server.
        nextHeld = holder<Samples>();
        nextRead = readBlock(nextHeld, reader, kVadBlock, run->times.decodeNs);
        if (!listening) {
            listening = true;
            run->stage(StageKind::Listening);
            run->detail(L10n::tr(QStringLiteral("Ищу речь…")));
        }
        // Counted before the block is moved into the request on the next line.
        total += block->size();
        asking.push_back(timed(run, &Run::Times::vad, s.vad(std::move(*block), stream)));
        // Bounds both the requests under way and the sound they carry.
        while (asking.size() >= kVadsInFlight) {
            Result<void> taken = co_await takeAnswer();
            if (run->cancelledNow()) co_return cancelled();
            if (!taken) co_return taken.failure();
        }
    }
    while (!asking.empty()) {
        Result<void> taken = co_await takeAnswer();
        if (run->cancelledNow()) co_return cancelled();
        if (!taken) co_return taken.failure();
    }
    // It has been read to its end; the second pass opens a reader of its own.
    reader.reset();
    Diagnostics::write(QStringLiteral("file dub: %1 %2s → %3")
                           .arg(Diagnostics::escaped(QFileInfo(run->input).fileName()))
                           .arg(double(total) / kRate16k, 0, 'f', 0)
                           .arg(code));
    // For a track without a single block the loop never set this stage; otherwise both calls
    // change nothing.
    run->stage(StageKind::Listening);
    run->detail(L10n::tr(QStringLiteral("Ищу речь…")));

    const std::vector<FileDubStages::Segment> segments = FileDubStages::segments(probabilities);
    Diagnostics::write(QStringLiteral("file dub: %1 speech segments").arg(segments.size()));

    // Second pass: each segment's samples, cut from the track as it is read again.
    std::vector<FileDubStages::Heard> heard;
    std::shared_ptr<MovieAudioReader> second;
    // Without speech the second decode is skipped and the run ends at the "no speech" failure
    // further down.
    if (!segments.empty()) {
        const auto againHeld = holder<ReaderResult>();
        co_await openReader(againHeld, run->input);
        ReaderResult again = take(againHeld);
        if (run->cancelledNow()) co_return cancelled();
        if (!again) co_return again.failure();
        second = *again;
        // A sliding piece of the track, [windowStart, windowStart + size), so the whole movie's
        // sound is not held at once.
        std::vector<float> window;      // samples from windowStart on
        std::size_t windowStart = 0;
        bool ended = false;
        // Requests under way, oldest first. A cancelled or failed run leaves them to finish
        // on their own: a task given up ends by itself and touches nothing of the run.
        struct Listening {
            std::size_t segment;
            QCoro::Task<Result<Hearing>> task;
        };
        std::deque<Listening> listening;
        const std::size_t n = segments.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (run->cancelledNow()) co_return cancelled();
            run->detail(L10n::tr(QStringLiteral("Распознаю речь…")) + QStringLiteral(" %1 / %2").arg(i + 1).arg(n));
            run->progress(0.1 + 0.3 * double(i) / double(std::max<std::size_t>(n, 1)));
            // Seconds to samples: 2.5 s is sample 40000. It goes through a signed type because a
            // negative value cannot be converted to an unsigned one directly.
            const auto first = std::size_t(std::max<std::int64_t>(std::int64_t(segments[i].start * kRate16k), 0));
            const std::size_t last = std::min(total, std::size_t(segments[i].end * kRate16k));
            // Segments of 8000 samples (0.5 s) or less are not recognised. They keep their number,
            // so they still end the room of the phrase before them.
            if (last <= first || last - first < 8001) continue;
            while (!ended && windowStart + window.size() < last) {
                const auto blockHeld = holder<Samples>();
                co_await readBlock(blockHeld, second, kVadBlock, run->times.decodeNs);
                Samples block = take(blockHeld);
                if (run->cancelledNow()) co_return cancelled();
                if (!block) co_return block.failure();
                if (block->empty()) ended = true;
                window.insert(window.end(), block->begin(), block->end());
            }
            // Drops what lies before this segment, not up to its end, so samples shared with the
            // next segment remain. Segment starts must not go backwards, or the subtraction for
            // `from` would wrap. With first = 40000 and a window of 320000 from 0, 40000 samples
            // go, windowStart becomes 40000 and `from` is 0.
            if (first > windowStart) {
                const std::size_t drop = std::min(first - windowStart, window.size());
                window.erase(window.begin(), window.begin() + std::ptrdiff_t(drop));
                windowStart += drop;
            }
            const std::size_t from = first - windowStart;
            // The second decode may end sooner than the first; the segment is then shortened, or
            // skipped when nothing of it is left.
            const std::size_t to = std::min(last - windowStart, window.size());
            if (to <= from) continue;
            std::vector<float> samples(window.begin() + std::ptrdiff_t(from), window.begin() + std::ptrdiff_t(to));
            // The request starts now; its answer is taken in segment order once the most
            // requests allowed are under way.
            listening.push_back({i, timed(run, &Run::Times::listen, s.listen(std::move(samples), run->source, run->quality))});
            while (listening.size() >= listensInFlight()) {
                Listening next = std::move(listening.front());
                listening.pop_front();
                auto hearing = co_await next.task;
                if (run->cancelledNow()) co_return cancelled();
                if (!hearing) co_return hearing.failure();
                // Answers are taken in segment order, so `heard` stays sorted by time, as the
                // placing of clips needs.
                addHeard(heard, next.segment, segments[next.segment], *hearing);
            }
        }
        while (!listening.empty()) {
            Listening next = std::move(listening.front());
            listening.pop_front();
            auto hearing = co_await next.task;
            if (run->cancelledNow()) co_return cancelled();
            if (!hearing) co_return hearing.failure();
            addHeard(heard, next.segment, segments[next.segment], *hearing);
        }
    }

    const std::vector<FileDubStages::Speaker> speakers = FileDubStages::speakers(heard);
    QList<RemoteVoice> library;
    // No list, or a failed one, is not an error here: the library stays empty and the preferred
    // voices can still be assigned.
    if (s.voices) {
        Result<QList<RemoteVoice>> listed = s.voices(run->target);
        if (listed) library = *listed;
    }
    const QHash<int, QString> assignment = FileDubStages::assignVoices(
        speakers, library, [run](Gender gender) { return run->preferred(gender); });
    // Phrase position to speaker position, the reverse of each speaker's members.
    QHash<int, int> speakerOf;
    for (std::size_t k = 0; k < speakers.size(); ++k) {
        const FileDubStages::Speaker& speaker = speakers[k];
        Diagnostics::write(QStringLiteral("file dub speaker %1: %2 %3s, %4 lines → %5")
                               .arg(k + 1)
                               .arg(speaker.isFemale() ? QStringLiteral("female") : QStringLiteral("male"))
                               .arg(speaker.seconds, 0, 'f', 0)
                               .arg(speaker.members.size())
                               .arg(assignment.value(int(k), QStringLiteral("default"))));
        for (int member : speaker.members) speakerOf.insert(member, int(k));
    }

    // The earlier run's cues stay readable until this point, when new ones are about to replace
    // them.
    if (run->current()) run->owner->m_cues.clear();
    std::vector<FileDubStages::Clip> clips;
    // The rendered dub waits on disk until the mix, so a long movie's dub is not held here.
    auto spool = std::make_shared<FileDubMedia::ClipSpool>();
    const std::size_t m = heard.size();

    // What each phrase needs before its voice: gender, language, voice, and a dub text that a
    // dictionary fix or the dubbing language itself may give without the translator.
    struct Plan {
        Gender gender = Gender::Male;
        QString language;
        std::optional<QString> voice;
        std::optional<QString> dub;  // known; empty: dropped
        // Either `dub` is known or this is true. A batch later fills `dub`, and the flag stays
        // set.
        bool translate = false;
    };
    std::vector<Plan> plans(m);
    for (std::size_t p = 0; p < m; ++p) {
        const FileDubStages::Heard& phrase = heard[p];
        Plan& plan = plans[p];
        const auto speaker = speakerOf.constFind(int(p));
        // The speaker's overall gender outweighs the phrase's own score, so one voice does not
        // change gender between lines; the score decides for phrases that belong to no speaker.
        const bool female = speaker != speakerOf.cend() ? speakers[std::size_t(*speaker)].isFemale() : phrase.female > 0.5f;
        plan.gender = female ? Gender::Female : Gender::Male;
        plan.language = phrase.language;
        if (plan.language.isEmpty() && s.detectLanguage) plan.language = s.detectLanguage(phrase.text).value_or(QString());
        if (plan.language.isEmpty()) plan.language = QStringLiteral("en");
        if (speaker != speakerOf.cend()) {
            const auto assigned = assignment.constFind(*speaker);
            if (assigned != assignment.cend()) plan.voice = *assigned;
        }
        // May still be empty; the synthesizer then gets no voice id and the log says "default".
        if (!plan.voice) plan.voice = run->preferred(plan.gender);
        // The dictionary comes first, even for phrases already in the dubbing language. A fix with
        // empty text drops the phrase.
        const std::optional<QString> fixed = s.dictionaryFix ? s.dictionaryFix(phrase.text, code) : std::nullopt;
        if (fixed) plan.dub = *fixed;
        else if (plan.language == code) plan.dub = phrase.text;
        else plan.translate = true;
    }

    // Translation goes ahead of the voices in batches of consecutive phrases of one language,
    // one batch at a time and in phrase order, each with the context of every phrase before it;
    // the voices are asked for as soon as their texts are known, a few at a time; placing,
    // fitting and the cues follow in phrase order.
    Context context;
    const auto remember = [&context](const QString& source, const QString& dub) {
        if (dub.trimmed().isEmpty()) return;
        context.append({source, dub});
        while (context.size() > 4) context.removeFirst();
    };
    struct Batch {
        std::size_t first = 0, last = 0;  // phrases [first, last)
        QCoro::Task<Result<QStringList>> task;
    };
    std::optional<Batch> translating;
    std::size_t planned = 0;  // phrases before this one have their dub text or are in `translating`
    // Call it only when no batch is under way. Known phrases are put into the context on the way,
    // in order. Four untranslated phrases in en, en, de, en make the batches [0,2), [2,3) and
    // [3,4); a phrase with known text ends a batch too.
    const auto translateNext = [&] {
        while (planned < m && !plans[planned].translate) {
            remember(heard[planned].text, *plans[planned].dub);
            ++planned;
        }
        if (planned >= m) return;
        const std::size_t first = planned;
        QStringList texts;
        QList<Gender> genders;
        while (planned < m && plans[planned].translate && plans[planned].language == plans[first].language
               && planned - first < kTranslateBatch) {
            texts << heard[planned].text;
            genders << plans[planned].gender;
            ++planned;
        }
        // The context is passed by value, so pairs remembered later do not change a batch already
        // sent.
        translating.emplace(Batch{first, planned, translateMany(run, texts, plans[first].language, genders, context)});
    };
    struct Voicing {
        std::size_t phrase;
        QCoro::Task<Result<Speech>> task;
    };
    std::deque<Voicing> voicing;
    std::size_t asked = 0;  // phrases before this one have their voice asked for, or are dropped
    // Stops at the first phrase whose text is unknown, even if later ones are known, so the queue
    // follows phrase order. Its test for blank text must stay the same as the main loop's: a
    // phrase skipped in one place but not the other would put the queue out of step.
    const auto askVoices = [&] {
        while (asked < m && plans[asked].dub && voicing.size() < voicesInFlight()) {
            if (!plans[asked].dub->trimmed().isEmpty())
                voicing.push_back({asked, timed(run, &Run::Times::voice, s.synthesize(*plans[asked].dub, run->target, plans[asked].voice))});
            ++asked;
        }
    };
    translateNext();

    double previousEnd = 0;
    for (std::size_t p = 0; p < m; ++p) {
        if (run->cancelledNow()) co_return cancelled();
        const FileDubStages::Heard& phrase = heard[p];
        run->stage(StageKind::Translating);
        run->detail(L10n::tr(QStringLiteral("Фраза")) + QStringLiteral(" %1 / %2").arg(p + 1).arg(m));
        // Phrase 51 of 100 has p = 50 and gives 0.4 + 0.5 × 0.5 = 0.65.
        run->progress(0.4 + 0.5 * double(p) / double(std::max<std::size_t>(m, 1)));

        askVoices();
        // All phrases before p have their text, so a p without one is the first of the batch under
        // way and `translating` holds a value here.
        while (!plans[p].dub) {
            Batch batch = std::move(*translating);
            translating.reset();
            auto translated = co_await batch.task;
            if (run->cancelledNow()) co_return cancelled();
            if (!translated) co_return translated.failure();
            for (std::size_t k = batch.first; k < batch.last; ++k) {
                const qsizetype i = qsizetype(k - batch.first);
                // If fewer answers come back than texts were sent, the rest become empty and are
                // dropped; setting them also ends the wait for them.
                plans[k].dub = i < translated->size() ? (*translated)[i].trimmed() : QString();
                remember(heard[k].text, *plans[k].dub);
            }
            // After the loop, so the next batch sees the context with every pair of this one; it
            // is then translated while the voices are made.
            translateNext();
            askVoices();
        }
        const QString dub = *plans[p].dub;
        if (dub.trimmed().isEmpty()) continue;
        const Plan& plan = plans[p];

        if (voicing.empty() || voicing.front().phrase != p)
            co_return runFailure(QStringLiteral("Локальный голос не озвучил фразу."), QStringLiteral("voice out of order"));
        Voicing next = std::move(voicing.front());
        voicing.pop_front();
        auto speech = co_await next.task;
        if (run->cancelledNow()) co_return cancelled();
        if (!speech) co_return speech.failure();
        // A place in the queue is free again, so the next voice is requested before this clip is
        // fitted.
        askVoices();
        // The negated comparison also catches NaN; the rate is a divisor just below.
        if (speech->samples.empty() || !(speech->rate > 0))
            co_return runFailure(QStringLiteral("Локальный голос не озвучил фразу."), QStringLiteral("empty speech"));

        // The next segment by number ends the room, even if nothing was recognised in it. The last
        // segment's room ends with the track.
        const std::size_t following = std::size_t(phrase.index) + 1;
        const double roomEnd = following < segments.size() ? segments[following].start : double(total) / kRate16k;
        // Length in seconds at the voice's own rate: 48000 samples at 24000 Hz are 2 s. It is
        // taken before the samples are moved into the render.
        const FileDubStages::Placement placed = FileDubStages::place(
            phrase.start, roomEnd, previousEnd, double(speech->samples.size()) / speech->rate);
        const auto renderedHeld = holder<Samples>();
        QElapsedTimer fitting;
        fitting.start();
        co_await renderClip(renderedHeld, std::move(speech->samples), speech->rate, placed.speed);
        run->times.fit += secondsOf(fitting);
        Samples rendered = take(renderedHeld);
        if (run->cancelledNow()) co_return cancelled();
        if (!rendered) co_return rendered.failure();
        if (rendered->empty())
            co_return runFailure(QStringLiteral("Не удалось подогнать фразу по времени."), QStringLiteral("empty render"));
        FileDubStages::Clip clip;
        clip.start = placed.start;
        // Measured on the rendered samples, since trimming and speeding up change the length:
        // 96000 samples are 2 s. It must precede the store, which may empty clip.samples.
        clip.end = placed.start + double(rendered->size()) / FileDubStages::kMixRate;
        clip.samples = std::move(*rendered);
        spool->store(clip);  // kept here when it cannot be stored
        // Subtitles follow the clip's real times, not those of the original speech.
        run->addCue(VideoCue{clip.start, clip.end, phrase.text, dub});
        // Passes an overrun on to the next phrase: 2 s of speech in a 1 s room, sped up by the
        // most allowed 1.35, still lasts about 1.48 s, and the next clip has to start after it.
        previousEnd = clip.end;
        Diagnostics::write(QStringLiteral("file dub %1 %2–%3s ×%4 %5 %6>%7: %8 → %9")
                               .arg(phrase.index + 1)
                               .arg(clip.start, 0, 'f', 1)
                               .arg(clip.end, 0, 'f', 1)
                               .arg(double(placed.speed), 0, 'f', 2)
                               .arg(plan.voice.value_or(QStringLiteral("default")), plan.language, code,
                                    Diagnostics::escaped(phrase.text.left(40)), Diagnostics::escaped(dub.left(40))));
        clips.push_back(std::move(clip));
    }
    // Also reached when phrases were recognised but all of their dub texts were blank.
    if (clips.empty()) co_return runFailure(QStringLiteral("В видео не нашлось речи."), QStringLiteral("no speech"));

    run->stage(StageKind::Mixing);
    run->detail(L10n::tr(QStringLiteral("Собираю видео…")));
    run->progress(0.9);
    const QString temporary = QDir::temp().filePath(QStringLiteral("tolveramin-filedub-") + shortUuid() + QStringLiteral(".m4a"));
    // The temporary track goes on every path.
    const std::shared_ptr<void> removeTemporary(nullptr, [temporary](void*) { QFile::remove(temporary); });
    auto sharedClips = std::make_shared<std::vector<FileDubStages::Clip>>(std::move(clips));
    // Taken now because the clips are released before the closing log line.
    const std::size_t clipCount = sharedClips->size();
    const auto mixedHeld = holder<Result<void>>();
    QElapsedTimer mixing;
    mixing.start();
    co_await mixTrack(mixedHeld, run->input, sharedClips, spool, run->duck, temporary, run, &run->stop);
    run->times.mix += secondsOf(mixing);
    Result<void> mixed = take(mixedHeld);
    sharedClips.reset();
    if (run->cancelledNow()) co_return cancelled();
    if (!mixed) co_return mixed.failure();
    const auto exportedHeld = holder<Result<void>>();
    QElapsedTimer exporting;
    exporting.start();
    co_await exportTo(exportedHeld, run->input, temporary, run->output, run->services.trash);
    run->times.exported += secondsOf(exporting);
    Result<void> exported = take(exportedHeld);
    if (!exported) co_return exported.failure();
    // The export is not given the stop flag, so a cancel during it is noticed here: the movie may
    // already be written, and no subtitles follow.
    if (run->cancelledNow()) co_return cancelled();

    const QString subtitles = subtitlePath(run->output);
    QString srtError;
    // Copied only while the run is current, as the list may otherwise belong to a newer run.
    const QList<VideoCue> cues = run->current() ? run->owner->m_cues : QList<VideoCue>{};
    // The movie is finished by now, so failing to write the subtitles leaves a warning and the run
    // still ends as Done.
    if (!SRTWriter::write(cues, subtitles, &srtError)) {
        Diagnostics::write(QStringLiteral("file dub: subtitles not written: ") + Diagnostics::escaped(srtError));
        if (run->current()) {
            run->owner->m_warning = L10n::tr(QStringLiteral("Видео готово, но файл субтитров записать не удалось."));
            emit run->owner->warningChanged();
        }
    }
    const Run::Times& t = run->times;
    Diagnostics::write(QStringLiteral("file dub times: decode %1s, vad %2s, listen %3s, translate %4s, voice %5s, fit %6s, "
                                      "mix %7s, export %8s")
                           .arg(double(t.decodeNs->load()) / 1e9, 0, 'f', 2)
                           .arg(t.vad, 0, 'f', 2)
                           .arg(t.listen, 0, 'f', 2)
                           .arg(t.translate, 0, 'f', 2)
                           .arg(t.voice, 0, 'f', 2)
                           .arg(t.fit, 0, 'f', 2)
                           .arg(t.mix, 0, 'f', 2)
                           .arg(t.exported, 0, 'f', 2));
    Diagnostics::write(QStringLiteral("file dub done: %1 phrases, %2s video in %3s")
                           .arg(clipCount)
                           .arg(double(total) / kRate16k, 0, 'f', 0)
                           .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 0));
    // drive() puts this path into the Done stage.
    co_return run->output;
}

}  // namespace tolveramin
