#include "video/aac_file_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace tolveramin {
namespace {

Failure writeFailure(const QString& why)
{
    return Failure{FailureKind::Io, QStringLiteral("Не удалось записать звук дубляжа."), QStringLiteral("aac writer: ") + why};
}

}  // namespace

struct AacFileWriter::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::vector<float> pending;  // interleaved
    std::int64_t pts = 0;

    ~State()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    Result<void> drain()
    {
        for (;;) {
            const int got = avcodec_receive_packet(codec, packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return {};
            if (got < 0) return writeFailure(QStringLiteral("encoding failed"));
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0) return writeFailure(QStringLiteral("write failed"));
        }
    }

    Result<void> encode(std::size_t frames)
    {
        av_frame_unref(frame);
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = codec->sample_rate;
        frame->nb_samples = int(frames);
        av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
        if (av_frame_get_buffer(frame, 0) < 0) return writeFailure(QStringLiteral("no frame buffer"));
        auto* left = reinterpret_cast<float*>(frame->data[0]);
        auto* right = reinterpret_cast<float*>(frame->data[1]);
        for (std::size_t i = 0; i < frames; ++i) {
            left[i] = pending[2 * i];
            right[i] = pending[2 * i + 1];
        }
        pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(frames * 2));
        frame->pts = pts;
        pts += std::int64_t(frames);
        if (avcodec_send_frame(codec, frame) < 0) return writeFailure(QStringLiteral("encoder refused a frame"));
        return drain();
    }

    [[nodiscard]] std::size_t frameSize() const { return std::size_t(codec->frame_size > 0 ? codec->frame_size : 1024); }
};

AacFileWriter::AacFileWriter() = default;
AacFileWriter::~AacFileWriter() = default;
int AacFileWriter::sampleRate() const { return m_state && m_state->codec ? m_state->codec->sample_rate : 0; }

Result<void> AacFileWriter::open(const QString& path, int sampleRate, int bitRate)
{
    m_state = std::make_unique<State>();
    State& s = *m_state;
    if (avformat_alloc_output_context2(&s.format, nullptr, "mp4", path.toUtf8().constData()) < 0)
        return writeFailure(QStringLiteral("no muxer"));
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!encoder) return writeFailure(QStringLiteral("no AAC encoder"));
    s.codec = avcodec_alloc_context3(encoder);
    s.stream = avformat_new_stream(s.format, nullptr);
    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.codec || !s.stream || !s.frame || !s.packet) return writeFailure(QStringLiteral("out of memory"));
    s.codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    s.codec->sample_rate = sampleRate;
    s.codec->bit_rate = bitRate;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&s.codec->ch_layout, &stereo);
    s.codec->time_base = AVRational{1, sampleRate};
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER) s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(s.codec, encoder, nullptr) < 0) return writeFailure(QStringLiteral("encoder refused"));
    if (avcodec_parameters_from_context(s.stream->codecpar, s.codec) < 0) return writeFailure(QStringLiteral("parameters"));
    s.stream->time_base = s.codec->time_base;
    if (avio_open(&s.format->pb, path.toUtf8().constData(), AVIO_FLAG_WRITE) < 0)
        return writeFailure(QStringLiteral("cannot create the file"));
    if (avformat_write_header(s.format, nullptr) < 0) return writeFailure(QStringLiteral("header"));
    return {};
}

Result<void> AacFileWriter::write(const float* interleaved, std::size_t frames)
{
    if (!m_state || !m_state->codec) return writeFailure(QStringLiteral("not open"));
    State& s = *m_state;
    s.pending.insert(s.pending.end(), interleaved, interleaved + frames * 2);
    while (s.pending.size() >= s.frameSize() * 2) {
        Result<void> done = s.encode(s.frameSize());
        if (!done) return done;
    }
    return {};
}

Result<void> AacFileWriter::finish()
{
    if (!m_state || !m_state->codec) return writeFailure(QStringLiteral("not open"));
    State& s = *m_state;
    if (!s.pending.empty()) {
        std::size_t frames = s.pending.size() / 2;
        if (!(s.codec->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME)) {
            s.pending.resize(s.frameSize() * 2, 0.0f);
            frames = s.frameSize();
        }
        Result<void> done = s.encode(frames);
        if (!done) return done;
    }
    if (avcodec_send_frame(s.codec, nullptr) < 0) return writeFailure(QStringLiteral("flush"));
    Result<void> done = s.drain();
    if (!done) return done;
    if (av_write_trailer(s.format) < 0) return writeFailure(QStringLiteral("trailer"));
    m_state.reset();
    return {};
}

}  // namespace tolveramin
