/*
 * Decodes a complete encoded sound held in memory into mono float samples with FFmpeg. decode()
 * lets the demuxer pull bytes through readPacket() and seekPacket(), picks one audio stream, sends
 * its packets to the codec, and appendFrame() converts what comes out and adds it to the result. A
 * Decoding object owns the FFmpeg objects, so an early return at whatever step releases what was
 * made up to then. Failures go through unreadable(): one fixed sentence for the user, the precise
 * reason in the detail text.
 */
#include "localtts/audio_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <QString>

#include <cstring>
#include <memory>

namespace tolveramin {
namespace {

Failure unreadable(const QString& why)
{
    return Failure{FailureKind::InvalidInput, QStringLiteral("Не удалось прочитать звук."),
                   QStringLiteral("audio decode: ") + why};
}

// The bytes being read by FFmpeg's custom input.
struct MemoryInput {
    const QByteArray* data;
    qint64 position = 0;
};

// Hands out the bytes in order and may return fewer than asked. With 20000 bytes and requests of
// 16384, the calls give 16384, then 3616, then AVERROR_EOF; the end has to be that code, not 0.
int readPacket(void* opaque, uint8_t* buffer, int size)
{
    auto* in = static_cast<MemoryInput*>(opaque);
    const qint64 left = in->data->size() - in->position;
    if (left <= 0) return AVERROR_EOF;
    const int n = int(std::min<qint64>(left, size));
    std::memcpy(buffer, in->data->constData() + in->position, std::size_t(n));
    in->position += n;
    return n;
}

int64_t seekPacket(void* opaque, int64_t offset, int whence)
{
    auto* in = static_cast<MemoryInput*>(opaque);
    // FFmpeg asks for the total size through the same callback; this must answer without moving
    // the position.
    if (whence == AVSEEK_SIZE) return in->data->size();
    qint64 target = offset;
    // AVSEEK_FORCE is a flag that can be combined with the origin, so it is masked off before
    // comparing. An absolute seek matches neither branch and keeps the offset as it came.
    if ((whence & ~AVSEEK_FORCE) == SEEK_CUR) target = in->position + offset;
    else if ((whence & ~AVSEEK_FORCE) == SEEK_END) target = in->data->size() + offset;
    // The position just behind the last byte is allowed; the next read then reports the end.
    if (target < 0 || target > in->data->size()) return -1;
    in->position = target;
    return target;
}

struct Decoding {
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    ~Decoding()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&swr);
        avcodec_free_context(&codec);
        if (format) avformat_close_input(&format);
        // The custom I/O flag makes closing the format leave io alone, so it is released here,
        // after the format that used it. The buffer is taken from io because FFmpeg may have
        // replaced the one first allocated.
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

bool appendFrame(Decoding& d, PcmAudio& out)
{
    // An upper bound: the vector grows to it and is cut back to the number of samples really made.
    // The target pointer is taken after the resize, which may move the storage.
    const int capacity = swr_get_out_samples(d.swr, d.frame->nb_samples);
    if (capacity < 0) return false;
    const std::size_t start = out.samples.size();
    out.samples.resize(start + std::size_t(capacity));
    auto* target = reinterpret_cast<uint8_t*>(out.samples.data() + start);
    const int made = swr_convert(d.swr, &target, capacity, const_cast<const uint8_t**>(d.frame->extended_data),
                                 d.frame->nb_samples);
    if (made < 0) return false;
    out.samples.resize(start + std::size_t(made));
    return true;
}

}  // namespace

Result<PcmAudio> AudioDecoder::decode(const QByteArray& data)
{
    if (data.isEmpty()) return unreadable(QStringLiteral("no data"));
    MemoryInput input{&data};
    // Declared after input and so destroyed before it, since io keeps a pointer to input.
    Decoding d;
    constexpr int kBuffer = 16 * 1024;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
    d.io = avio_alloc_context(buffer, kBuffer, 0, &input, readPacket, nullptr, seekPacket);
    d.format = avformat_alloc_context();
    if (!d.io || !d.format) return unreadable(QStringLiteral("out of memory"));
    d.format->pb = d.io;
    d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&d.format, nullptr, nullptr, nullptr) < 0) {
        d.format = nullptr;  // freed by FFmpeg on failure
        return unreadable(QStringLiteral("unknown format"));
    }
    if (avformat_find_stream_info(d.format, nullptr) < 0) return unreadable(QStringLiteral("no stream info"));
    const AVCodec* decoder = nullptr;
    const int stream = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) return unreadable(QStringLiteral("no audio stream"));
    d.codec = avcodec_alloc_context3(decoder);
    if (!d.codec || avcodec_parameters_to_context(d.codec, d.format->streams[stream]->codecpar) < 0
        || avcodec_open2(d.codec, decoder, nullptr) < 0)
        return unreadable(QStringLiteral("no decoder"));
    if (d.codec->sample_rate <= 0 || d.codec->ch_layout.nb_channels <= 0)
        return unreadable(QStringLiteral("no sample rate"));

    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    // Both sides use the same rate, so the converter changes just the channel layout and the
    // sample format.
    if (swr_alloc_set_opts2(&d.swr, &mono, AV_SAMPLE_FMT_FLT, d.codec->sample_rate, &d.codec->ch_layout,
                            d.codec->sample_fmt, d.codec->sample_rate, 0, nullptr) < 0
        || swr_init(d.swr) < 0)
        return unreadable(QStringLiteral("no converter"));

    PcmAudio out;
    out.rate = d.codec->sample_rate;
    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
    if (!d.packet || !d.frame) return unreadable(QStringLiteral("out of memory"));

    // One packet can give several frames or none. EAGAIN means the codec wants more input and EOF
    // that it is empty; both end the round normally.
    const auto drain = [&]() -> bool {
        for (;;) {
            const int got = avcodec_receive_frame(d.codec, d.frame);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) return false;
            const bool ok = appendFrame(d, out);
            av_frame_unref(d.frame);
            if (!ok) return false;
        }
    };
    while (av_read_frame(d.format, d.packet) >= 0) {
        if (d.packet->stream_index == stream) {
            const int sent = avcodec_send_packet(d.codec, d.packet);
            av_packet_unref(d.packet);
            // A damaged packet loses its frames; the rest of the line still plays.
            if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA)
                return unreadable(QStringLiteral("decoder refused a packet"));
            if (!drain()) return unreadable(QStringLiteral("decoding failed"));
        } else {
            av_packet_unref(d.packet);
        }
    }
    // A null packet tells the codec that no more input follows, so it gives out the frames it
    // still holds; without it the end of the sound could be missing.
    avcodec_send_packet(d.codec, nullptr);
    if (!drain()) return unreadable(QStringLiteral("decoding failed"));
    if (out.samples.empty()) return unreadable(QStringLiteral("no samples"));
    return out;
}

}  // namespace tolveramin
