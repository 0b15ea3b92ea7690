/*
 * Decodes the audio tracks of a movie with FFmpeg, converts each to one requested rate and channel
 * count, and sums them into a single interleaved float stream. Opening sets up a decoder and a
 * converter per track; reading pumps packets until the running tracks have enough converted frames
 * waiting, then mixes and removes them. The tracks share one packet and one frame, and nothing
 * here locks, so calls on one reader must not overlap.
 */
#include "video/movie_audio_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <deque>

namespace tolveramin {
namespace {

Failure unreadable(const QString& why)
{
    return Failure{FailureKind::Io, QStringLiteral("Не удалось прочитать видео."), QStringLiteral("movie audio: ") + why};
}

}  // namespace

// Owns every FFmpeg object of a reader, so an early return while opening releases whatever was
// built so far. Track itself frees nothing: its raw pointers can be moved into the vector without
// a double free, but a track that is given up before that must be freed by hand.
struct MovieAudioReader::State {
    struct Track {
        int index = -1;
        AVCodecContext* codec = nullptr;
        SwrContext* swr = nullptr;
        std::deque<float> pending;  // converted, interleaved
        bool ended = false;
    };
    AVFormatContext* format = nullptr;
    std::vector<Track> tracks;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int rate = 0;
    int channels = 0;
    bool demuxed = false;

    ~State()
    {
        for (Track& t : tracks) {
            swr_free(&t.swr);
            avcodec_free_context(&t.codec);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        if (format) avformat_close_input(&format);
    }

    // Appends one decoded frame to the track's pending samples; a null frame flushes what the
    // resampler still holds back. The capacity is only an upper bound, and `made` counts frames
    // per channel: 300 made in stereo append 600 floats.
    bool convert(Track& t, const AVFrame* in)
    {
        const int capacity = swr_get_out_samples(t.swr, in ? in->nb_samples : 0);
        if (capacity < 0) return false;
        if (capacity == 0) return true;
        std::vector<float> out(std::size_t(capacity) * std::size_t(channels));
        auto* target = reinterpret_cast<uint8_t*>(out.data());
        const int made = swr_convert(t.swr, &target, capacity, in ? const_cast<const uint8_t**>(in->extended_data) : nullptr,
                                     in ? in->nb_samples : 0);
        if (made < 0) return false;
        t.pending.insert(t.pending.end(), out.begin(), out.begin() + std::ptrdiff_t(made) * channels);
        return true;
    }

    // Takes every frame the decoder has ready. EAGAIN is the normal way out and means it wants
    // another packet; emptying it each time leaves room for the next send.
    bool drain(Track& t)
    {
        for (;;) {
            const int got = avcodec_receive_frame(t.codec, frame);
            if (got == AVERROR(EAGAIN)) return true;
            if (got == AVERROR_EOF) {
                // The converter's delayed samples, then the track is over.
                const bool ok = convert(t, nullptr);
                t.ended = true;
                return ok;
            }
            if (got < 0) return false;
            const bool ok = convert(t, frame);
            av_frame_unref(frame);
            if (!ok) return false;
        }
    }

    // Frames every track can give now (an ended track gives silence for the rest).
    [[nodiscard]] std::size_t ready() const
    {
        // With 500 and 300 frames pending the answer is 300 while both tracks run, but 500 once
        // the shorter one has ended. If no track is running, `least` keeps its start value and the
        // longest remainder counts.
        std::size_t least = SIZE_MAX;
        std::size_t most = 0;
        for (const Track& t : tracks) {
            const std::size_t frames = t.pending.size() / std::size_t(channels);
            most = std::max(most, frames);
            if (!t.ended) least = std::min(least, frames);
        }
        return least == SIZE_MAX ? most : least;
    }

    // One step forward: a single packet, or the end of the file. Success doesn't promise new
    // samples, since the packet may belong to another stream or the decoder may need more input,
    // so the caller loops.
    Result<void> pump()
    {
        const int read = av_read_frame(format, packet);
        // A read error with the input at its end counts as a normal end, so the sound decoded
        // until then is still delivered.
        if (read == AVERROR_EOF || (read < 0 && avio_feof(format->pb))) {
            demuxed = true;
            for (Track& t : tracks) {
                if (t.ended) continue;
                // A null packet switches the decoder to draining: it hands out the frames it held
                // back and then reports the end, which is where drain() marks the track as ended.
                avcodec_send_packet(t.codec, nullptr);
                if (!drain(t)) return unreadable(QStringLiteral("decoding failed"));
            }
            return {};
        }
        if (read < 0) return unreadable(QStringLiteral("read failed"));
        for (Track& t : tracks) {
            if (t.index != packet->stream_index || t.ended) continue;
            const int sent = avcodec_send_packet(t.codec, packet);
            // A damaged packet loses its samples; the rest of the track still plays.
            if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
                av_packet_unref(packet);
                return unreadable(QStringLiteral("decoder refused a packet"));
            }
            if (!drain(t)) {
                av_packet_unref(packet);
                return unreadable(QStringLiteral("decoding failed"));
            }
        }
        av_packet_unref(packet);
        return {};
    }
};

MovieAudioReader::MovieAudioReader(std::unique_ptr<State> state) : m_state(std::move(state)) {}
MovieAudioReader::~MovieAudioReader() = default;
int MovieAudioReader::channels() const { return m_state->channels; }
double MovieAudioReader::durationSeconds() const
{
    // The container counts in units of AV_TIME_BASE, so 90500000 becomes 90.5 s. An unknown
    // duration is a negative value and gives 0.
    const std::int64_t d = m_state->format->duration;
    return d > 0 ? double(d) / AV_TIME_BASE : 0.0;
}

Result<std::shared_ptr<MovieAudioReader>> MovieAudioReader::open(const QString& path, int rate, int channels)
{
    auto s = std::make_unique<State>();
    s->rate = rate;
    s->channels = channels;
    if (avformat_open_input(&s->format, path.toUtf8().constData(), nullptr, nullptr) < 0) {
        s->format = nullptr;
        return unreadable(QStringLiteral("cannot open"));
    }
    if (avformat_find_stream_info(s->format, nullptr) < 0) return unreadable(QStringLiteral("no stream info"));
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    for (unsigned i = 0; i < s->format->nb_streams; ++i) {
        AVStream* stream = s->format->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
            // Lets the demuxer skip packets of video and subtitles, which no track here would
            // take.
            stream->discard = AVDISCARD_ALL;
            continue;
        }
        const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
        // A track that can't be decoded or converted is left out; opening fails for lack of sound
        // only if no track remains.
        if (!decoder) continue;
        State::Track t;
        t.index = int(i);
        t.codec = avcodec_alloc_context3(decoder);
        if (!t.codec || avcodec_parameters_to_context(t.codec, stream->codecpar) < 0
            || avcodec_open2(t.codec, decoder, nullptr) < 0 || t.codec->sample_rate <= 0
            || t.codec->ch_layout.nb_channels <= 0) {
            avcodec_free_context(&t.codec);
            continue;
        }
        if (t.codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            // The converter needs a definite speaker order, so a bare channel count gets the
            // default one, such as stereo for 2. The count is saved first because uninit clears
            // it.
            const int n = t.codec->ch_layout.nb_channels;
            av_channel_layout_uninit(&t.codec->ch_layout);
            av_channel_layout_default(&t.codec->ch_layout, n);
        }
        if (swr_alloc_set_opts2(&t.swr, &layout, AV_SAMPLE_FMT_FLT, rate, &t.codec->ch_layout, t.codec->sample_fmt,
                                t.codec->sample_rate, 0, nullptr) < 0
            || swr_init(t.swr) < 0) {
            swr_free(&t.swr);
            avcodec_free_context(&t.codec);
            continue;
        }
        s->tracks.push_back(std::move(t));
    }
    av_channel_layout_uninit(&layout);
    if (s->tracks.empty())
        return Failure{FailureKind::NotFound, QStringLiteral("В файле нет звука."), QStringLiteral("movie audio: no audio track")};
    s->packet = av_packet_alloc();
    s->frame = av_frame_alloc();
    if (!s->packet || !s->frame) return unreadable(QStringLiteral("out of memory"));
    return std::shared_ptr<MovieAudioReader>(new MovieAudioReader(std::move(s)));
}

// Returns fewer frames than asked only at the end of the sound, and an empty block after it.
// Tracks are added at full level without clipping, so the sum can leave the range -1 to 1.
Result<std::vector<float>> MovieAudioReader::read(std::size_t frames)
{
    State& s = *m_state;
    while (!s.demuxed && s.ready() < frames) {
        Result<void> pumped = s.pump();
        if (!pumped) return pumped.failure();
    }
    const std::size_t n = std::min(frames, s.ready());
    const std::size_t floats = n * std::size_t(s.channels);
    std::vector<float> out(floats, 0.0f);
    for (State::Track& t : s.tracks) {
        // An ended track may have less left than the block needs; the rest of its share stays
        // silent.
        const std::size_t take = std::min(floats, t.pending.size());
        for (std::size_t i = 0; i < take; ++i) out[i] += t.pending[i];
        t.pending.erase(t.pending.begin(), t.pending.begin() + std::ptrdiff_t(take));
    }
    return out;
}

// Reads in blocks of one second until an empty one. The whole sound ends up in memory: an hour of
// mono at 16000 Hz is 57.6 million floats, about 230 MB.
Result<std::vector<float>> MovieAudioReader::readAll(const QString& path, int rate, int channels)
{
    auto opened = open(path, rate, channels);
    if (!opened) return opened.failure();
    std::vector<float> all;
    for (;;) {
        auto block = (*opened)->read(std::size_t(rate));
        if (!block) return block.failure();
        if (block->empty()) return all;
        all.insert(all.end(), block->begin(), block->end());
    }
}

}  // namespace tolveramin
