/*
 * Plays float stereo sound through a libpulse stream whose callbacks run on a loop thread of its
 * own. open() builds loop, context and stream in that order, sleeping on the loop until the server
 * reports each of the last two ready. From then on the server's requests reach onWrite, which lets
 * the render source fill the buffer while playing is set and writes silence otherwise. Both
 * threads touch the libpulse objects, so the caller's side takes the loop lock first. A failed
 * open() and close() share one teardown, which leaves everything null for another open().
 */
#include "platform/linux/pulse_audio_output.h"

#include <pulse/pulseaudio.h>

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <optional>

namespace tolveramin {

struct PulseAudioOutput::Impl {
    QString streamName;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    AudioRenderSource* source = nullptr;
    // Written by setPlaying() on the caller's thread and read in onWrite on the loop thread.
    std::atomic<bool> playing{false};

    static void onContextState(pa_context*, void* self)
    {
        // Wakes the pa_threaded_mainloop_wait in open(), which then looks at the state again.
        pa_threaded_mainloop_signal(static_cast<Impl*>(self)->loop, 0);
    }
    static void onStreamState(pa_stream*, void* self)
    {
        pa_threaded_mainloop_signal(static_cast<Impl*>(self)->loop, 0);
    }
    // On libpulse's loop thread: the server wants `bytes` more. Renders into libpulse's own
    // buffer; no allocation or lock of ours.
    static void onWrite(pa_stream* stream, size_t bytes, void* self)
    {
        auto* d = static_cast<Impl*>(self);
        while (bytes > 0) {
            void* data = nullptr;
            // In: the bytes still wanted; out: what the server lends, which may be less. The outer
            // loop then asks again for the rest.
            size_t size = bytes;
            if (pa_stream_begin_write(stream, &data, &size) < 0 || !data || size == 0) return;
            // Only whole frames of 8 bytes are rendered: a lent buffer of 20 bytes takes 2 frames,
            // and 16 bytes are written.
            const size_t frames = size / (sizeof(float) * AudioOutput::kChannels);
            if (frames == 0) {
                // A buffer taken with pa_stream_begin_write must be written or cancelled, so one
                // too small for a frame is given back.
                pa_stream_cancel_write(stream);
                return;
            }
            auto* samples = static_cast<float*>(data);
            if (d->source && d->playing.load(std::memory_order_acquire)) d->source->render(samples, frames);
            else std::fill(samples, samples + frames * AudioOutput::kChannels, 0.0f);
            const size_t written = frames * sizeof(float) * AudioOutput::kChannels;
            pa_stream_write(stream, data, written, nullptr, 0, PA_SEEK_RELATIVE);
            // Guards the unsigned subtraction: it would wrap round if more was written than asked
            // for.
            bytes = bytes > written ? bytes - written : 0;
        }
    }

    Failure failure(const QString& what) const
    {
        // Without a context there is no error number to ask for, so a refused connection is
        // reported.
        const int code = context ? pa_context_errno(context) : PA_ERR_CONNECTIONREFUSED;
        return Failure{FailureKind::NoSoundServer,
                       QStringLiteral("Нет звукового сервера: озвучку не слышно. Запустите PulseAudio или PipeWire."),
                       QStringLiteral("audio: voice output %1: %2").arg(what, QString::fromUtf8(pa_strerror(code)))};
    }

    // With the loop locked.
    void teardownLocked()
    {
        // The stream goes before the context it belongs to. Callbacks are cleared first, so the
        // disconnect cannot call back into this object.
        if (stream) {
            pa_stream_set_write_callback(stream, nullptr, nullptr);
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
            stream = nullptr;
        }
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
    }
    void teardown()
    {
        if (!loop) return;
        pa_threaded_mainloop_lock(loop);
        teardownLocked();
        // The lock must be released before the stop, which waits for the loop thread to end; that
        // thread needs the lock to finish.
        pa_threaded_mainloop_unlock(loop);
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
        loop = nullptr;
        source = nullptr;
        playing = false;
    }
};

PulseAudioOutput::PulseAudioOutput(QString streamName) : d(std::make_unique<Impl>())
{
    d->streamName = std::move(streamName);
}

PulseAudioOutput::~PulseAudioOutput() { close(); }

bool PulseAudioOutput::isOpen() const { return d->stream != nullptr; }

Result<void> PulseAudioOutput::open(AudioRenderSource& source)
{
    // A second open() succeeds without effect and keeps the first source.
    if (d->stream) return {};
    d->loop = pa_threaded_mainloop_new();
    if (!d->loop || pa_threaded_mainloop_start(d->loop) < 0) {
        // Built before the teardown, which drops the context that holds the error number.
        const Failure f = d->failure(QStringLiteral("no mainloop"));
        d->teardown();
        return f;
    }
    // The loop thread is already running, so from here on the lock guards what is built.
    pa_threaded_mainloop_lock(d->loop);
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "TOLVERAMIN");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "app.tolveramin");
    d->context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(d->loop), "TOLVERAMIN", props);
    pa_proplist_free(props);
    if (!d->context) {
        pa_threaded_mainloop_unlock(d->loop);
        const Failure f = d->failure(QStringLiteral("no context"));
        d->teardown();
        return f;
    }
    pa_context_set_state_callback(d->context, &Impl::onContextState, d.get());
    std::optional<Failure> failed;
    if (pa_context_connect(d->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        failed = d->failure(QStringLiteral("connect"));
    } else {
        // The state is checked before each wait, so a change that has already happened is not
        // waited for. The wait itself releases the lock, which lets the loop thread make progress.
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(d->context);
            if (state == PA_CONTEXT_READY) break;
            if (!PA_CONTEXT_IS_GOOD(state)) {
                failed = d->failure(QStringLiteral("connect"));
                break;
            }
            pa_threaded_mainloop_wait(d->loop);
        }
    }
    if (!failed) {
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, uint32_t(kSampleRate), uint8_t(kChannels)};
        const QByteArray name = d->streamName.toUtf8();
        d->stream = pa_stream_new(d->context, name.constData(), &spec, nullptr);
        if (!d->stream) {
            failed = d->failure(QStringLiteral("stream"));
        } else {
            pa_stream_set_state_callback(d->stream, &Impl::onStreamState, d.get());
            pa_stream_set_write_callback(d->stream, &Impl::onWrite, d.get());
            // 40 ms ahead, refilled every 10 ms: short enough that a line starts at once.
            pa_buffer_attr attr;
            attr.maxlength = uint32_t(-1);
            // At 48000 frames a second and 8 bytes a frame, 40 ms are 15360 bytes and the 10 ms
            // below are 3840. Fields set to uint32_t(-1) leave the choice to the server.
            attr.tlength = uint32_t(pa_usec_to_bytes(40'000, &spec));
            attr.prebuf = uint32_t(-1);
            attr.minreq = uint32_t(pa_usec_to_bytes(10'000, &spec));
            attr.fragsize = uint32_t(-1);
            // Set before connecting, because onWrite can run as soon as the wait below lets go of
            // the lock.
            d->source = &source;
            // Starting corked matches the initial playing == false, so the first setPlaying(true)
            // is a real change and uncorks the stream.
            const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
            if (pa_stream_connect_playback(d->stream, nullptr, &attr, flags, nullptr, nullptr) < 0) {
                failed = d->failure(QStringLiteral("playback"));
            } else {
                for (;;) {
                    const pa_stream_state_t state = pa_stream_get_state(d->stream);
                    if (state == PA_STREAM_READY) break;
                    if (!PA_STREAM_IS_GOOD(state)) {
                        failed = d->failure(QStringLiteral("playback"));
                        break;
                    }
                    pa_threaded_mainloop_wait(d->loop);
                }
            }
        }
    }
    pa_threaded_mainloop_unlock(d->loop);
    if (failed) {
        d->teardown();
        return *failed;
    }
    return {};
}

void PulseAudioOutput::setPlaying(bool playing)
{
    if (!d->stream) return;
    pa_threaded_mainloop_lock(d->loop);
    // The exchange returns the former value, so only a real change sends a request. The reply is
    // not awaited; the reference to the operation is just dropped.
    if (d->playing.exchange(playing) != playing) {
        if (pa_operation* op = pa_stream_cork(d->stream, playing ? 0 : 1, nullptr, nullptr)) pa_operation_unref(op);
    }
    pa_threaded_mainloop_unlock(d->loop);
}

void PulseAudioOutput::close() { d->teardown(); }

}  // namespace tolveramin
