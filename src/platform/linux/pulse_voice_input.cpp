#include "platform/linux/pulse_voice_input.h"

#include "platform/linux/pulse_context.h"

#include <pulse/pulseaudio.h>

#include <QString>

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace tolveramin {

namespace {

class PulseVoiceRecording final : public VoiceRecording {
public:
    PulseVoiceRecording(std::unique_ptr<PulseContext> context, std::size_t maxFrames)
        : m_context(std::move(context)), m_samples(maxFrames)
    {
    }
    ~PulseVoiceRecording() override { disconnect(); }

    Result<void> connect(int sampleRate)
    {
        PulseContext::Lock lock(*m_context);
        const pa_sample_spec spec{PA_SAMPLE_S16LE, uint32_t(sampleRate), 1};
        m_stream = pa_stream_new(m_context->context(), "TOLVERAMIN own voice", &spec, nullptr);
        if (!m_stream) return m_context->failure(QStringLiteral("own voice: record stream"));
        pa_stream_set_state_callback(m_stream, &PulseVoiceRecording::onState, this);
        pa_stream_set_read_callback(m_stream, &PulseVoiceRecording::onRead, this);
        // Blocks of 50 ms: the meter reads every 100 ms and sees a fresh block each time.
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(-1);
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(pa_usec_to_bytes(50'000, &spec));
        if (pa_stream_connect_record(m_stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY) < 0)
            return m_context->failure(QStringLiteral("own voice: connect record"));
        const bool settled = m_context->waitFor([this] {
            const pa_stream_state_t state = pa_stream_get_state(m_stream);
            return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
        });
        if (!settled || pa_stream_get_state(m_stream) != PA_STREAM_READY)
            return m_context->failure(QStringLiteral("own voice: record stream not ready"));
        return {};
    }

    [[nodiscard]] std::size_t frames() const override { return m_written.load(std::memory_order_acquire); }
    [[nodiscard]] float powerDb() const override { return m_powerDb.load(std::memory_order_relaxed); }

    QByteArray finish() override
    {
        disconnect();
        const std::size_t n = frames();
        return QByteArray(reinterpret_cast<const char*>(m_samples.data()), qsizetype(n * sizeof(qint16)));
    }

private:
    void disconnect()
    {
        if (!m_stream) return;
        PulseContext::Lock lock(*m_context);
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }

    static void onState(pa_stream*, void* self) { static_cast<PulseVoiceRecording*>(self)->m_context->signal(); }

    // On the mainloop thread: copies into the buffer made at the start, never allocates.
    static void onRead(pa_stream* stream, size_t, void* opaque)
    {
        auto* self = static_cast<PulseVoiceRecording*>(opaque);
        const void* data = nullptr;
        size_t bytes = 0;
        while (pa_stream_readable_size(stream) > 0) {
            if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return;
            const std::size_t count = bytes / sizeof(qint16);
            std::size_t at = self->m_written.load(std::memory_order_relaxed);
            const std::size_t room = self->m_samples.size() - at;
            const std::size_t take = std::min(count, room);
            double sum = 0;
            if (data) {
                const auto* in = static_cast<const qint16*>(data);
                std::memcpy(self->m_samples.data() + at, in, take * sizeof(qint16));
                for (std::size_t i = 0; i < count; ++i) sum += double(in[i]) * double(in[i]);
            } else {
                // A hole in the stream: silence of its length.
                std::memset(self->m_samples.data() + at, 0, take * sizeof(qint16));
            }
            if (count > 0) {
                const double mean = sum / double(count) / (32768.0 * 32768.0);
                self->m_powerDb.store(mean > 0 ? float(10.0 * std::log10(mean)) : -160.0f, std::memory_order_relaxed);
            }
            self->m_written.store(at + take, std::memory_order_release);
            pa_stream_drop(stream);
        }
    }

    std::unique_ptr<PulseContext> m_context;
    pa_stream* m_stream = nullptr;
    std::vector<qint16> m_samples;
    std::atomic<std::size_t> m_written{0};
    std::atomic<float> m_powerDb{-160.0f};
};

}  // namespace

Result<std::unique_ptr<VoiceRecording>> PulseVoiceInput::record(int sampleRate, std::size_t maxFrames)
{
    Result<std::unique_ptr<PulseContext>> context = PulseContext::connect(QStringLiteral("TOLVERAMIN own voice"));
    if (!context) return context.failure();
    auto recording = std::make_unique<PulseVoiceRecording>(std::move(*context), maxFrames);
    if (Result<void> connected = recording->connect(sampleRate); !connected) return connected.failure();
    return std::unique_ptr<VoiceRecording>(std::move(recording));
}

}  // namespace tolveramin
