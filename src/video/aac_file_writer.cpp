/*
 * Encodes interleaved stereo floats to AAC with libavcodec and muxes them into an MP4 with
 * libavformat. With one lane, write() gathers samples in pending and feeds whole encoder frames to
 * a single codec, whose packets go straight to the muxer. With more lanes, startPiece hands
 * overlapping copies of the sound to encodePiece on other threads, and writePiece muxes the
 * results on the caller's thread in track order. Positions are counted in sample frames, one left
 * and one right value, from the track's start. finish() flushes, writes the trailer and drops the
 * state, which closes the file.
 */
#include "video/aac_file_writer.h"

#include <algorithm>
#include <deque>
#include <future>
#include <limits>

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

// The caller owns the returned context; null means no encoder, no memory or refused settings.
// State and the pieces open their encoders here with the same settings, so that all their packets
// fit the one stream header.
AVCodecContext* openEncoder(int sampleRate, int bitRate, bool globalHeader)
{
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!encoder) return nullptr;
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    if (!codec) return nullptr;
    codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec->sample_rate = sampleRate;
    codec->bit_rate = bitRate;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&codec->ch_layout, &stereo);
    // One tick per sample, so packet times and frame counts are in the same unit.
    codec->time_base = AVRational{1, sampleRate};
    if (globalHeader) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Freeing also sets codec to null, so the return below reports the failure.
    if (avcodec_open2(codec, encoder, nullptr) < 0) avcodec_free_context(&codec);
    return codec;
}

// Interleaved frames into one planar frame of the encoder; false when no buffer can be had.
bool fill(AVFrame* frame, const AVCodecContext* codec, const float* interleaved, std::size_t frames, std::int64_t pts)
{
    // The encoder may still hold a reference to the last buffer, so the frame lets go of it and
    // gets a new one instead of writing over it.
    av_frame_unref(frame);
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->sample_rate = codec->sample_rate;
    frame->nb_samples = int(frames);
    av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
    if (av_frame_get_buffer(frame, 0) < 0) return false;
    auto* left = reinterpret_cast<float*>(frame->data[0]);
    auto* right = reinterpret_cast<float*>(frame->data[1]);
    for (std::size_t i = 0; i < frames; ++i) {
        left[i] = interleaved[2 * i];
        right[i] = interleaved[2 * i + 1];
    }
    frame->pts = pts;
    return true;
}

// The packets of one piece of the track, their times counted from the track's start.
struct Piece {
    bool ok = false;
    std::vector<AVPacket*> packets;
    ~Piece()
    {
        // Packets already written are null by now, which av_packet_free accepts. This frees the
        // others when writing stopped early or never came.
        for (AVPacket*& packet : packets) av_packet_free(&packet);
    }
};

// Encodes `interleaved`, which starts at frame `first` of the track, and keeps the packets
// whose time is in [keepFrom, keepTo).
std::shared_ptr<Piece> encodePiece(std::vector<float> interleaved, std::int64_t first, std::int64_t keepFrom,
                                   std::int64_t keepTo, int sampleRate, int bitRate, bool globalHeader)
{
    auto piece = std::make_shared<Piece>();
    AVCodecContext* codec = openEncoder(sampleRate, bitRate, globalHeader);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // Each return of encodePiece goes through here. The free functions accept null, so a half-made
    // set is released too.
    const auto done = [&](bool ok) {
        piece->ok = ok;
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        return piece;
    };
    if (!codec || !frame || !packet) return done(false);
    const auto drain = [&] {
        for (;;) {
            const int got = avcodec_receive_packet(codec, packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) return false;
            // The encoder counts from the start of its own sound, and first shifts that to the
            // track. With first = 406528, a packet at 73728 becomes 480256, where the second piece
            // begins to keep.
            const std::int64_t at = packet->pts + first;
            if (at >= keepFrom && at < keepTo) {
                // The same packet is unreferenced and filled again in the next round, so what is
                // kept must be a clone.
                AVPacket* kept = av_packet_clone(packet);
                if (!kept) return false;
                kept->pts = at;
                kept->dts = packet->dts + first;
                piece->packets.push_back(kept);
            }
            av_packet_unref(packet);
        }
    };
    const std::size_t size = std::size_t(codec->frame_size > 0 ? codec->frame_size : 1024);
    const std::size_t frames = interleaved.size() / 2;
    for (std::size_t at = 0; at < frames; at += size) {
        std::size_t n = std::min(size, frames - at);
        // An encoder that takes no short last frame gets it filled up with silence. The resize may
        // move the samples, so their address is taken only after it.
        if (n < size && !(codec->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME)) {
            interleaved.resize((at + size) * 2, 0.0f);
            n = size;
        }
        if (!fill(frame, codec, interleaved.data() + 2 * at, n, std::int64_t(at))) return done(false);
        if (avcodec_send_frame(codec, frame) < 0 || !drain()) return done(false);
    }
    // A null frame starts the flush: the encoder gives out what it still holds, and drain ends at
    // AVERROR_EOF.
    if (avcodec_send_frame(codec, nullptr) < 0 || !drain()) return done(false);
    return done(true);
}

}  // namespace

struct AacFileWriter::State {
    AVFormatContext* format = nullptr;
    // With several lanes this encoder gets no samples; it only provides the stream's parameters
    // and time base.
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::vector<float> pending;  // interleaved
    std::int64_t pts = 0;
    // With lanes: the sound from frame `heldFrom` on, the next piece's first frame, the pieces
    // being encoded, oldest first.
    int lanes = 1;
    int bitRate = 0;
    std::int64_t heldFrom = 0;
    std::int64_t nextPiece = 0;
    std::deque<std::future<std::shared_ptr<Piece>>> pieces;

    ~State()
    {
        for (auto& piece : pieces) piece.wait();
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
            // The muxer may have changed the stream's time base when the header was written, so
            // times are converted from ticks of 1/sampleRate.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // Takes over the packet's data and leaves the packet blank for the next receive.
            if (av_interleaved_write_frame(format, packet) < 0) return writeFailure(QStringLiteral("write failed"));
        }
    }

    Result<void> encode(std::size_t frames)
    {
        if (!fill(frame, codec, pending.data(), frames, pts)) return writeFailure(QStringLiteral("no frame buffer"));
        pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(frames * 2));
        pts += std::int64_t(frames);
        if (avcodec_send_frame(codec, frame) < 0) return writeFailure(QStringLiteral("encoder refused a frame"));
        return drain();
    }

    // Starts the piece from `nextPiece` to `end` (the track's end when `last`).
    void startPiece(std::int64_t end, bool last)
    {
        // The first piece takes frames 0 to 553984 and keeps packets before 480256. The second, if
        // more sound follows it, takes 406528 to 1034240 and keeps 480256 up to 960512. These are
        // all multiples of 1024, so with 1024-frame packets each packet at a joint is kept by
        // exactly one piece.
        const std::int64_t from = std::max<std::int64_t>(nextPiece - kMarginFrames, 0);
        const std::int64_t to = std::min<std::int64_t>(last ? end : end + kMarginFrames, heldFrom + std::int64_t(pending.size() / 2));
        std::vector<float> sound(pending.begin() + std::ptrdiff_t((from - heldFrom) * 2),
                                 pending.begin() + std::ptrdiff_t((to - heldFrom) * 2));
        // The outer ends are open: packets timed before zero, which come from the encoder's delay,
        // go to the first piece, and those past the last frame to the last.
        const std::int64_t keepFrom = nextPiece == 0 ? std::numeric_limits<std::int64_t>::min() : nextPiece;
        const std::int64_t keepTo = last ? std::numeric_limits<std::int64_t>::max() : end;
        const bool global = codec->flags & AV_CODEC_FLAG_GLOBAL_HEADER;
        pieces.push_back(std::async(std::launch::async, encodePiece, std::move(sound), from, keepFrom, keepTo,
                                    codec->sample_rate, bitRate, global));
        nextPiece = end;
        // What the next piece needs from before its start stays.
        const std::int64_t keep = std::max<std::int64_t>(nextPiece - kMarginFrames, heldFrom);
        // The piece has its own copy, so erasing here does not touch it. The max above keeps the
        // count from going negative: a track ending at frame 1000 would otherwise give 1000 -
        // 73728.
        pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t((keep - heldFrom) * 2));
        heldFrom = keep;
    }

    // Writes the oldest piece's packets.
    Result<void> writePiece()
    {
        // Blocks until this piece is encoded, even when later ones are ready, as the packets must
        // be written in time order.
        const std::shared_ptr<Piece> piece = pieces.front().get();
        pieces.pop_front();
        if (!piece->ok) return writeFailure(QStringLiteral("encoding failed"));
        for (AVPacket*& packet : piece->packets) {
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            const int wrote = av_interleaved_write_frame(format, packet);
            av_packet_free(&packet);
            if (wrote < 0) return writeFailure(QStringLiteral("write failed"));
        }
        return {};
    }

    [[nodiscard]] std::size_t frameSize() const { return std::size_t(codec->frame_size > 0 ? codec->frame_size : 1024); }
};

AacFileWriter::AacFileWriter() = default;
AacFileWriter::~AacFileWriter() = default;
int AacFileWriter::sampleRate() const { return m_state && m_state->codec ? m_state->codec->sample_rate : 0; }

Result<void> AacFileWriter::open(const QString& path, int sampleRate, int bitRate, int lanes)
{
    // A state left from an earlier open() goes here, which waits for its pieces and closes its
    // file.
    m_state = std::make_unique<State>();
    State& s = *m_state;
    s.lanes = std::max(lanes, 1);
    s.bitRate = bitRate;
    if (avformat_alloc_output_context2(&s.format, nullptr, "mp4", path.toUtf8().constData()) < 0)
        return writeFailure(QStringLiteral("no muxer"));
    s.stream = avformat_new_stream(s.format, nullptr);
    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.stream || !s.frame || !s.packet) return writeFailure(QStringLiteral("out of memory"));
    s.codec = openEncoder(sampleRate, bitRate, s.format->oformat->flags & AVFMT_GLOBALHEADER);
    if (!s.codec) return writeFailure(QStringLiteral("encoder refused"));
    // Copies the encoder's setup data too, which the MP4 header needs. So the encoder is opened
    // before this and the header is written after it.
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
    if (s.lanes > 1) {
        // A piece starts only when the margin after it has arrived as well; the first needs 553984
        // frames, about 11.5 s at 48 kHz.
        while (s.heldFrom + std::int64_t(s.pending.size() / 2) >= s.nextPiece + kPieceFrames + kMarginFrames) {
            s.startPiece(s.nextPiece + kPieceFrames, false);
            // With lanes = 4, starting the fourth piece makes the caller wait for the first, so at
            // most three are left when write() returns.
            if (int(s.pieces.size()) >= s.lanes) {
                Result<void> written = s.writePiece();
                if (!written) return written;
            }
        }
        return {};
    }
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
    if (s.lanes > 1) {
        const std::int64_t end = s.heldFrom + std::int64_t(s.pending.size() / 2);
        // With nothing written, end and nextPiece are both 0. A piece is still started; it holds
        // no samples and only flushes its encoder.
        if (end > s.nextPiece || s.nextPiece == 0) s.startPiece(end, true);
        while (!s.pieces.empty()) {
            Result<void> written = s.writePiece();
            if (!written) return written;
        }
        if (av_write_trailer(s.format) < 0) return writeFailure(QStringLiteral("trailer"));
        m_state.reset();
        return {};
    }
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
    // Closes the file. After this write() and finish() fail with "not open" until open() is called
    // again.
    m_state.reset();
    return {};
}

}  // namespace tolveramin
