#include "video/whisper_listener.h"

#include "core/diagnostics.h"
#include "core/text.h"
#include "features/l10n.h"
#include "localtts/local_voice_engine.h"

#include <QCoroTimer>
#include <QPointer>
#include <QThread>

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

WhisperListener::WhisperListener(Engine engine, QString quality, Clock& clock)
    : m_engine(std::move(engine)),
      m_quality(std::move(quality)),
      m_clock(clock),
      m_origin(clock.now().time_since_epoch().count()),
      m_thread(std::make_unique<QThread>()),
      m_main(std::make_unique<QObject>())
{
    m_thread->setObjectName(QStringLiteral("tolveramin.video.whisper"));
    m_context = new QObject();
    m_context->moveToThread(m_thread.get());
    QObject::connect(m_thread.get(), &QThread::finished, m_context, &QObject::deleteLater);
    m_thread->start();
}

WhisperListener::~WhisperListener()
{
    *m_alive = false;
    m_thread->quit();
    m_thread->wait();
}

void WhisperListener::setOnPhrase(PhraseSink sink)
{
    const std::lock_guard lock(m_sinkLock);
    m_onPhrase = std::move(sink);
}

void WhisperListener::setOrigin(SteadyTime origin) { m_origin.store(origin.time_since_epoch().count()); }

QCoro::Task<Result<void>> WhisperListener::start(QString language)
{
    co_await stop();
    if (!m_engine.hasModel || !m_engine.hasModel())
        co_return Failure{FailureKind::NotFound,
                          L10n::tr(QStringLiteral("Модель распознавания речи не скачана — нажмите «Скачать» в панели «Видео».")),
                          QStringLiteral("video speech (Whisper): no speech model")};
    const quint64 generation = m_generation.fetch_add(1) + 1;
    m_language = language;
    QMetaObject::invokeMethod(
        m_context,
        [this, generation] {
            m_running = true;
            m_runGeneration = generation;
            m_segmenter.restart();
        },
        Qt::BlockingQueuedConnection);

    // The first request loads the model; without it the first words would wait for that.
    const std::shared_ptr<bool> alive = m_alive;
    // Arguments are made first: GCC 12 mishandles temporaries inside a co_await expression.
    std::vector<float> silence(kWarmUpSamples, 0.0f);
    QString warmLanguage = language == QLatin1String("auto") ? QStringLiteral("en") : language;
    QString quality = m_quality;
    auto warm = co_await m_engine.transcribe(std::move(silence), std::move(warmLanguage), std::move(quality));
    Q_UNUSED(warm);
    if (!*alive || m_generation.load() != generation) co_return Result<void>{};
    m_workerOpen = true;
    if (!m_waiting.empty()) startWorker();
    Diagnostics::write(QStringLiteral("video speech (Whisper): listening ") + Diagnostics::escaped(language));
    co_return Result<void>{};
}

QCoro::Task<void> WhisperListener::stop()
{
    m_generation.fetch_add(1);
    QMetaObject::invokeMethod(m_context, [this] { m_running = false; }, Qt::BlockingQueuedConnection);
    m_workerOpen = false;
    m_working = false;
    m_waiting.clear();
    co_return;
}

void WhisperListener::feed(std::span<const float> samples, double sampleRate)
{
    if (samples.empty()) return;
    const SteadyTime origin{SteadyTime::duration(m_origin.load())};
    const double heardAt = secondsBetween(origin, m_clock.now());
    QMetaObject::invokeMethod(
        m_context,
        [this, block = std::vector<float>(samples.begin(), samples.end()), sampleRate, heardAt]() mutable {
            take(std::move(block), sampleRate, heardAt);
        },
        Qt::QueuedConnection);
}

void WhisperListener::waitIdle()
{
    QMetaObject::invokeMethod(m_context, [] {}, Qt::BlockingQueuedConnection);
}

void WhisperListener::take(std::vector<float> block, double rate, double heardAt)
{
    if (!m_running) return;
    const std::vector<float> converted = m_resampler.convert(block, rate);
    if (converted.empty()) return;
    for (SpeechSegment& segment : m_segmenter.push(converted, heardAt)) {
        QMetaObject::invokeMethod(
            m_main.get(),
            [this, generation = m_runGeneration, segment = std::move(segment)]() mutable {
                enqueue(generation, std::move(segment));
            },
            Qt::QueuedConnection);
    }
}

void WhisperListener::enqueue(quint64 generation, SpeechSegment segment)
{
    if (generation != m_generation.load()) return;
    m_waiting.push_back(std::move(segment));
    while (m_waiting.size() > kWaitingSegments) m_waiting.pop_front();
    if (m_workerOpen && !m_working) startWorker();
}

void WhisperListener::startWorker()
{
    m_working = true;
    work(this, m_alive, m_generation.load());
}

QCoro::Task<void> WhisperListener::work(WhisperListener* self, std::shared_ptr<bool> alive, quint64 generation)
{
    while (*alive && self->m_generation.load() == generation) {
        if (self->m_waiting.empty()) {
            self->m_working = false;
            co_return;
        }
        SpeechSegment segment = std::move(self->m_waiting.front());
        self->m_waiting.pop_front();
        const double seconds = double(segment.samples.size()) / SpeechSegmenter::kRate;
        QString language = self->m_language;
        QString quality = self->m_quality;
        auto heard = co_await self->m_engine.transcribe(std::move(segment.samples), std::move(language), std::move(quality));
        // Stopped or restarted meanwhile: the words belong to a run that is over.
        if (!*alive || self->m_generation.load() != generation) co_return;
        if (!heard) {
            Diagnostics::write(QStringLiteral("whisper FAIL ") + heard.failure().logText);
            continue;
        }
        const QString text = heard->text.trimmed();
        if (!hasLetter(text)) continue;
        VideoPhrase phrase;
        phrase.text = text;
        phrase.start = segment.start;
        phrase.end = segment.start + seconds;
        if (!heard->language.isEmpty()) phrase.language = heard->language;
        self->emitPhrase(std::move(phrase));
    }
}

void WhisperListener::emitPhrase(VideoPhrase phrase)
{
    PhraseSink sink;
    {
        const std::lock_guard lock(m_sinkLock);
        sink = m_onPhrase;
    }
    if (!sink) return;
    QMetaObject::invokeMethod(
        m_context, [sink = std::move(sink), phrase = std::move(phrase)] { sink(phrase); }, Qt::QueuedConnection);
}

}  // namespace tolveramin
