/*
 * Starts and stops the reading of a video by either method, captions or speech, and joins the
 * window's sound to the speech listener. A start cancels the previous run, takes the window's
 * sound, starts the listener if speech is chosen, and last of all the pause watch. The main thread
 * and the sound thread meet only in the tap, whose lock guards the current listener. Each start
 * and stop raises the generation number, and a start that resumes from a wait under another number
 * gives up quietly.
 */
#include "video/video_mode_reading.h"

#include "core/diagnostics.h"
#include "reader/capture_errors.h"
#include "reader/game_audio.h"
#include "reader/live_preview.h"
#include "reader/sleeper.h"
#include "reader/subtitle_reader.h"
#include "video/video_activity.h"
#include "video/video_settings.h"
#include "video/video_speakers.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace tolveramin {

namespace {
const QString kListeningPrefix = QStringLiteral("Слушаю видео: ");
const QString kReadingPrefix = QStringLiteral("Читаю субтитры видео: ");

// A listener finishes stopping by itself; it is kept until then.
QCoro::Task<void> finishStopping(std::shared_ptr<VideoListener> listener)
{
    // The pointer is taken by value so that it lives in the coroutine's frame; dropListener does
    // not await this call, and a reference would dangle once it returned.
    co_await listener->stop();
}
}  // namespace

// The watch is built from the moved parts, so m_parts must stay declared before m_watch. The
// callbacks look at m_reader when they run, because attach comes only after construction.
VideoModeReading::VideoModeReading(Parts parts)
    : m_parts(std::move(parts)),
      m_watch(clock(), m_parts.sleeper ? *m_parts.sleeper : Sleeper::real(), *m_parts.activity,
              VideoWatch::Host{
                  [this] { return readingVideo(); },
                  [this] {
                      LivePreview* live = m_reader ? m_reader->live() : nullptr;
                      // Without a live preview the picture counts as still for 0 seconds.
                      return live && live->isLive() ? live->motion().stillSeconds() : 0.0;
                  },
                  [this] { return duckingActive(); },
                  [this](const QString& status) {
                      if (m_reader) m_reader->setStatus(status);
                  },
                  [this] { return playingStatus(); },
                  [this] {
                      if (m_parts.dropQueue) m_parts.dropQueue();
                  }})
{
    Q_ASSERT(m_parts.video && m_parts.activity);
}

VideoModeReading::~VideoModeReading()
{
    ++m_generation;
    m_watch.cancel();
    // Sinks already handed out share the tap and may outlive this object, so it is emptied under
    // the lock.
    const std::lock_guard lock(m_tap->lock);
    m_tap->listener.reset();
}

void VideoModeReading::attach(SubtitleReader& reader) { m_reader = &reader; }

GameAudioFanOut::Listener VideoModeReading::soundSink()
{
    // The sink captures the activity and the tap, never `this`. The activity is a plain pointer
    // and must outlive every sink.
    VideoActivity* activity = m_parts.activity;
    std::shared_ptr<Tap> tap = m_tap;
    return [activity, tap](std::span<const float> mono, double rate) {
        activity->ingest(mono);
        // The listener is copied under the lock and fed outside it, so a slow feed never holds up
        // the main thread. A listener just dropped may therefore still get one last block.
        std::shared_ptr<VideoListener> listener;
        {
            const std::lock_guard lock(tap->lock);
            listener = tap->listener;
        }
        if (listener) listener->feed(mono, rate);
    };
}

bool VideoModeReading::listening() const
{
    const std::lock_guard lock(m_tap->lock);
    return bool(m_tap->listener);
}

bool VideoModeReading::readingVideo() const
{
    // The mode is read from the settings at each call, so a switch to game mode shows here while
    // the reader is still running.
    return m_reader && m_reader->isRunning() && m_parts.video->mode() == AppMode::Video;
}

bool VideoModeReading::duckingActive() const
{
    if (m_parts.duckingActive) return m_parts.duckingActive();
    return m_reader && m_reader->duckingActive();
}

bool VideoModeReading::speechMethod() const { return m_parts.video->method() == VideoMethod::Speech; }

QString VideoModeReading::playingStatus() const
{
    const QString label = m_reader ? m_reader->selectedSource().label() : QString();
    return (speechMethod() ? kListeningPrefix : kReadingPrefix) + label;
}

void VideoModeReading::dropListener()
{
    // The swap empties the tap under the lock, so the next block of sound finds no listener;
    // stopping begins only after the lock is released.
    std::shared_ptr<VideoListener> listener;
    {
        const std::lock_guard lock(m_tap->lock);
        listener.swap(m_tap->listener);
    }
    if (listener) finishStopping(std::move(listener));
}

QCoro::Task<Result<void>> VideoModeReading::start(CaptureTarget, SoundTarget sound)
{
    // For example, this run gets 5 and a stop during a wait makes it 6: on resuming, 5 differs
    // from 6 and the run returns success without touching the status.
    const quint64 generation = ++m_generation;
    m_watch.cancel();
    dropListener();
    if (m_parts.onStart) m_parts.onStart();
    if (m_parts.speakers) m_parts.speakers->clear();
    m_startedAt = clock().now();
    // The start counts as the last loud moment, so silence from before this run is not held
    // against the video.
    m_parts.activity->setLastLoud(m_startedAt);
    if (!m_reader) co_return CaptureErrors::custom(QStringLiteral("Видеорежим не подключён к чтению."));
    const CaptureSource source = m_reader->selectedSource();

    if (!speechMethod()) {
        if (m_parts.gameAudio) {
            const Result<void> audio = co_await m_parts.gameAudio->start(sound);
            if (generation != m_generation) co_return Result<void>{};
            // Captions can be read without sound, so a failed capture is only logged.
            if (!audio) Diagnostics::write(audio.failure().logText);
        }
        m_reader->setStatus(kReadingPrefix + source.label());
        m_watch.start();
        Diagnostics::write(QStringLiteral("video start: subtitles ") + Diagnostics::escaped(source.label()));
        co_return Result<void>{};
    }

    if (!source.windowID) co_return CaptureErrors::custom(kWholeScreenRefusal);
    std::unique_ptr<VideoListener> made;
    // A missing factory and a factory that returns nothing both leave `made` empty and end in the
    // same refusal.
    if (m_parts.makeListener)
        made = m_parts.makeListener(m_parts.localQuality ? m_parts.localQuality() : QStringLiteral("8bit"));
    if (!made) co_return CaptureErrors::custom(kNoListenerStatus);
    std::shared_ptr<VideoListener> listener(std::move(made));
    listener->setOrigin(m_startedAt);
    // Phrases come on the listener's thread; the reader takes them on the main thread, and a
    // reader that is gone by then takes nothing.
    QPointer<SubtitleReader> reader = m_reader;
    listener->setOnPhrase([reader](const VideoPhrase& phrase) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [reader, phrase] {
            if (reader) reader->videoPhrase(phrase);
        }, Qt::QueuedConnection);
    });
    {
        // The listener goes into the tap before the capture starts, so that the first sound
        // already reaches it.
        const std::lock_guard lock(m_tap->lock);
        m_tap->listener = listener;
    }
    if (m_parts.gameAudio) {
        const Result<void> audio = co_await m_parts.gameAudio->start(sound);
        // The listener is not dropped here: the stop or start that raised the number has already
        // done so, and the tap may now hold a newer run's listener.
        if (generation != m_generation) co_return Result<void>{};
        if (!audio) Diagnostics::write(audio.failure().logText);
    }
    // Speech cannot go on without the window's sound, and this state decides it, not the capture's
    // result, which is only logged above.
    if (!duckingActive()) {
        dropListener();
        Failure failure = CaptureErrors::custom(kNoSoundStatus);
        failure.logText = QStringLiteral("video speech: the window's sound could not be taken");
        co_return failure;
    }
    m_reader->setStatus(QStringLiteral("Загружаю распознавание речи…"));
    const Result<void> started = co_await listener->start(m_parts.video->source());
    // Checked before the failure, so that an error from a run already replaced is not reported.
    if (generation != m_generation || !m_reader) co_return Result<void>{};
    if (!started) {
        dropListener();
        co_return started;
    }
    if (!m_reader->isRunning()) co_return Result<void>{};
    m_reader->setPipeline(Pipeline::Watching);
    m_reader->setStatus(kListeningPrefix + source.label());
    m_watch.start();
    Diagnostics::write(QStringLiteral("video start: speech ") + Diagnostics::escaped(source.label()));
    co_return Result<void>{};
}

void VideoModeReading::stop()
{
    ++m_generation;
    m_watch.cancel();
    dropListener();
}

}  // namespace tolveramin
