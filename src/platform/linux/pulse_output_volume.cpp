#include "platform/linux/pulse_output_volume.h"

#include "core/diagnostics.h"
#include "platform/linux/pulse_context.h"

#include <pulse/pulseaudio.h>

#include <cmath>

namespace tolveramin {

namespace {

struct SinkAnswer {
    PulseContext* context = nullptr;
    bool done = false;
    std::optional<OutputVolumeReading> reading;
};

void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata)
{
    auto* answer = static_cast<SinkAnswer*>(userdata);
    if (info && !answer->reading) {
        const pa_volume_t average = pa_cvolume_avg(&info->volume);
        const int percent = int(std::lround(double(average) * 100.0 / double(PA_VOLUME_NORM)));
        answer->reading = OutputVolumeReading{percent, info->mute != 0};
    }
    // A failed lookup (no default sink) ends with eol < 0 and no info.
    if (eol != 0) {
        answer->done = true;
        answer->context->signal();
    }
}

}  // namespace

std::optional<OutputVolumeReading> PulseOutputVolume::read()
{
    Result<std::unique_ptr<PulseContext>> connected = PulseContext::connect(QStringLiteral("TOLVERAMIN volume"));
    if (!connected) {
        Diagnostics::write(QStringLiteral("volume: ") + connected.failure().logText);
        return std::nullopt;
    }
    PulseContext& context = **connected;
    SinkAnswer answer;
    answer.context = &context;
    PulseContext::Lock lock(context);
    const QByteArray sink = m_sink.toUtf8();
    pa_operation* op = pa_context_get_sink_info_by_name(context.context(), sink.constData(), onSinkInfo, &answer);
    if (!context.await(op) || !answer.reading) {
        Diagnostics::write(QStringLiteral("volume: sink %1 not read: %2")
                               .arg(m_sink, QString::fromUtf8(pa_strerror(pa_context_errno(context.context())))));
        return std::nullopt;
    }
    return answer.reading;
}

}  // namespace tolveramin
