#include "video/whisper_listener.h"

#include "core/diagnostics.h"
#include "core/text.h"
#include "features/l10n.h"
#include "localtts/local_voice_engine.h"
#include "video/resampler.h"
#include "video/speech_segmenter.h"

#include <QCoroTimer>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <deque>
#include <mutex>

namespace tolveramin {

namespace {

constexpr int kModelLoadTries = 120;  // 30 s

bool hasLetter(const QString& text)
{
    bool found = false;
    text::forEachCodePoint(text, [&](char32_t cp) { found = found || QChar::isLetter(cp); });
    return found;
}

}  // namespace

namespace {

// A coroutine of its own, not a lambda's: it keeps what it needs in its frame, so it may
// outlive the listener that asked.
QCoro::Task<Result<LocalTranscript>> transcribeOn(QPointer<LocalVoiceEngine> held, std::vector<float> samples,
                                                  QString language, QString quality)
{
    // The server is ready once its voices are, and refuses recognition ("503") for the moment
    // its speech model still loads: such a piece is sent again shortly.
    for (int attempt = 0;; ++attempt) {
        if (!held) co_return Failure{FailureKind::Cancelled, QString(), QStringLiteral("video speech: local engine gone")};
        std::vector<float> sent = samples;
        QString lang = language;
        QString q = quality;
        auto heard = co_await held->transcribe(std::move(sent), std::move(lang), std::move(q));
        const bool loading = !heard && heard.failure().kind == FailureKind::HttpStatus
                          && heard.failure().logText.endsWith(QStringLiteral(" status 503"));
        if (!loading || attempt + 1 >= kModelLoadTries) co_return heard;
        co_await QCoro::sleepFor(std::chrono::milliseconds(250));
    }
}

}  // namespace

WhisperListener::Engine WhisperListener::engineOf(LocalVoiceEngine& engine)
{
    QPointer<LocalVoiceEngine> held(&engine);
    return Engine{[held] { return held && held->hasWhisper(); },
                  [held](std::vector<float> samples, QString language, QString quality) {
                      return transcribeOn(held, std::move(samples), std::move(language), std::move(quality));
                  }};
}

struct WhisperListener::Core : std::enable_shared_from_this<WhisperListener::Core> {
    Core(Engine engine, QString quality, Clock& clock);
    ~Core();

    // Listener thread.
    void take(std::vector<float> block, double rate, double heardAt);
    // Main thread.
    void enqueue(quint64 generation, SpeechSegment segment);
    void startWorker();
    static QCoro::Task<void> work(std::weak_ptr<Core> weak, quint64 generation);
    void emitPhrase(VideoPhrase phrase);

    Engine engine;
    QString quality;
    Clock& clock;
    std::atomic<SteadyTime::rep> origin;
    std::mutex sinkLock;
    PhraseSink onPhrase;
    std::atomic<quint64> generation{0};

    QThread thread;
    QObject* context = nullptr;   // lives on `thread`; work posted to it runs there
    QObject main;                 // lives on the main thread; segments are posted to it

    // Listener thread only.
    bool running = false;
    quint64 runGeneration = 0;
    Resampler resampler{SpeechSegmenter::kRate};
    SpeechSegmenter segmenter;

    // Main thread only.
    QString language;
    bool workerOpen = false;   // warmed up: segments may go to the model
    bool working = false;
    std::deque<SpeechSegment> waiting;
};

WhisperListener::Core::Core(Engine e, QString q, Clock& c)
    : engine(std::move(e)), quality(std::move(q)), clock(c), origin(c.now().time_since_epoch().count())
{
    thread.setObjectName(QStringLiteral("tolveramin.video.whisper"));
    context = new QObject();
    context->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, context, &QObject::deleteLater);
    thread.start();
}

WhisperListener::Core::~Core()
{
    thread.quit();
    thread.wait();
}

WhisperListener::WhisperListener(Engine engine, QString quality, Clock& clock)
    : m_core(std::make_shared<Core>(std::move(engine), std::move(quality), clock))
{
}

WhisperListener::~WhisperListener()
{
    m_core->generation.fetch_add(1);
    if (QThread::currentThread() == m_core->main.thread()) return;
    // The application object lives on the main thread for the whole run.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [core = std::move(m_core)]() mutable { core.reset(); },
                              Qt::QueuedConnection);
}

void WhisperListener::setOnPhrase(PhraseSink sink)
{
    const std::lock_guard lock(m_core->sinkLock);
    m_core->onPhrase = std::move(sink);
}

void WhisperListener::setOrigin(SteadyTime origin) { m_core->origin.store(origin.time_since_epoch().count()); }

QCoro::Task<Result<void>> WhisperListener::start(QString language)
{
    // Held to the end: a listener released while it warms up finishes this start first.
    const std::shared_ptr<Core> core = m_core;
    co_await stop();
    if (!core->engine.hasModel || !core->engine.hasModel())
        co_return Failure{FailureKind::NotFound,
                          L10n::tr(QStringLiteral("Модель распознавания речи не скачана — нажмите «Скачать» в панели «Видео».")),
                          QStringLiteral("video speech (Whisper): no speech model")};
    const quint64 generation = core->generation.fetch_add(1) + 1;
    core->language = language;
    Core* c = core.get();
    QMetaObject::invokeMethod(
        core->context,
        [c, generation] {
            c->running = true;
            c->runGeneration = generation;
            c->segmenter.restart();
        },
        Qt::BlockingQueuedConnection);

    // The first request loads the model; without it the first words would wait for that.
    // Arguments are made first: GCC 12 mishandles temporaries inside a co_await expression.
    std::vector<float> silence(kWarmUpSamples, 0.0f);
    QString warmLanguage = language == QLatin1String("auto") ? QStringLiteral("en") : language;
    QString quality = core->quality;
    auto warm = co_await core->engine.transcribe(std::move(silence), std::move(warmLanguage), std::move(quality));
    Q_UNUSED(warm);
    if (core->generation.load() != generation) co_return Result<void>{};
    core->workerOpen = true;
    if (!core->waiting.empty()) core->startWorker();
    Diagnostics::write(QStringLiteral("video speech (Whisper): listening ") + Diagnostics::escaped(language));
    co_return Result<void>{};
}

QCoro::Task<void> WhisperListener::stop()
{
    Core* c = m_core.get();
    c->generation.fetch_add(1);
    QMetaObject::invokeMethod(c->context, [c] { c->running = false; }, Qt::BlockingQueuedConnection);
    c->workerOpen = false;
    c->working = false;
    c->waiting.clear();
    co_return;
}

void WhisperListener::feed(std::span<const float> samples, double sampleRate)
{
    if (samples.empty()) return;
    Core* c = m_core.get();
    const SteadyTime origin{SteadyTime::duration(c->origin.load())};
    const double heardAt = secondsBetween(origin, c->clock.now());
    QMetaObject::invokeMethod(
        c->context,
        [c, block = std::vector<float>(samples.begin(), samples.end()), sampleRate, heardAt]() mutable {
            c->take(std::move(block), sampleRate, heardAt);
        },
        Qt::QueuedConnection);
}

void WhisperListener::waitIdle()
{
    QMetaObject::invokeMethod(m_core->context, [] {}, Qt::BlockingQueuedConnection);
}

void WhisperListener::Core::take(std::vector<float> block, double rate, double heardAt)
{
    if (!running) return;
    const std::vector<float> converted = resampler.convert(block, rate);
    if (converted.empty()) return;
    for (SpeechSegment& segment : segmenter.push(converted, heardAt)) {
        QMetaObject::invokeMethod(
            &main,
            [this, g = runGeneration, segment = std::move(segment)]() mutable { enqueue(g, std::move(segment)); },
            Qt::QueuedConnection);
    }
}

void WhisperListener::Core::enqueue(quint64 g, SpeechSegment segment)
{
    if (g != generation.load()) return;
    waiting.push_back(std::move(segment));
    while (waiting.size() > kWaitingSegments) waiting.pop_front();
    if (workerOpen && !working) startWorker();
}

void WhisperListener::Core::startWorker()
{
    working = true;
    work(weak_from_this(), generation.load());
}

// One piece at a time, oldest first. The core is looked up again after every request: the
// listener may have been stopped, restarted or released meanwhile.
QCoro::Task<void> WhisperListener::Core::work(std::weak_ptr<Core> weak, quint64 g)
{
    for (;;) {
        std::vector<float> samples;
        double start = 0;
        QString language;
        QString quality;
        {
            const std::shared_ptr<Core> self = weak.lock();
            if (!self || self->generation.load() != g) co_return;
            if (self->waiting.empty()) {
                self->working = false;
                co_return;
            }
            SpeechSegment segment = std::move(self->waiting.front());
            self->waiting.pop_front();
            samples = std::move(segment.samples);
            start = segment.start;
            language = self->language;
            quality = self->quality;
        }
        const double seconds = double(samples.size()) / SpeechSegmenter::kRate;
        // The engine outlives the core only as a copy of its function.
        auto transcribe = [&] {
            const std::shared_ptr<Core> self = weak.lock();
            return self ? self->engine.transcribe : decltype(self->engine.transcribe){};
        }();
        if (!transcribe) co_return;
        auto heard = co_await transcribe(std::move(samples), std::move(language), std::move(quality));
        const std::shared_ptr<Core> self = weak.lock();
        // Stopped or restarted meanwhile: the words belong to a run that is over.
        if (!self || self->generation.load() != g) co_return;
        if (!heard) {
            Diagnostics::write(QStringLiteral("whisper FAIL ") + heard.failure().logText);
            continue;
        }
        const QString text = heard->text.trimmed();
        if (!hasLetter(text)) continue;
        VideoPhrase phrase;
        phrase.text = text;
        phrase.start = start;
        phrase.end = start + seconds;
        if (!heard->language.isEmpty()) phrase.language = heard->language;
        self->emitPhrase(std::move(phrase));
    }
}

void WhisperListener::Core::emitPhrase(VideoPhrase phrase)
{
    PhraseSink sink;
    {
        const std::lock_guard lock(sinkLock);
        sink = onPhrase;
    }
    if (!sink) return;
    QMetaObject::invokeMethod(
        context, [sink = std::move(sink), phrase = std::move(phrase)] { sink(phrase); }, Qt::QueuedConnection);
}

}  // namespace tolveramin
