/*
 * Builds a dubbed movie in two steps that can run separately. mix() pulls the movie's sound block
 * by block through the Mixer into an AAC encoder; exportMovie() joins that track with the movie's
 * picture by copying packets, without encoding again. Between rendering and mixing, ClipSpool can
 * hold the clips' samples on disk, where a loader fetches them by sample offset. Errors travel as
 * Failure values with a Russian text for the user and an English one for the log.
 */
#include "video/file_dub_media.h"

#include "video/aac_file_writer.h"
#include "video/movie_audio_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cstring>
#include <thread>

namespace tolveramin::FileDubMedia {
namespace {

Failure mixFailure(const QString& why)
{
    return Failure{FailureKind::Io, QStringLiteral("Не удалось записать звук дубляжа."), QStringLiteral("file dub mix: ") + why};
}
Failure exportFailure(const QString& why)
{
    return Failure{FailureKind::Io, QStringLiteral("Не удалось собрать видео."), QStringLiteral("file dub export: ") + why};
}

// Frees the muxer on every return path of writeMovie(). avformat_free_context() does not close the
// file behind pb, so that has to happen first, while the context still exists.
struct Output {
    AVFormatContext* format = nullptr;
    ~Output()
    {
        if (!format) return;
        if (format->pb) avio_closep(&format->pb);
        avformat_free_context(format);
    }
};
// Unlike the muxer side, avformat_close_input() both closes the file and frees the context, so one
// call is enough.
struct Input {
    AVFormatContext* format = nullptr;
    ~Input()
    {
        if (format) avformat_close_input(&format);
    }
};

bool isCancelled(const std::atomic_bool* cancel) { return cancel && cancel->load(); }

}  // namespace

ClipSpool::ClipSpool()
    : m_path(QDir::temp().filePath(QStringLiteral("tolveramin-filedub-")
                                   + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8) + QStringLiteral(".clips")))
{
    // A failed fopen() is not reported here: m_file stays null, and store() and load() then fail.
    m_file = std::fopen(QFile::encodeName(m_path).constData(), "w+b");
}

ClipSpool::~ClipSpool()
{
    // Closed before it is removed, because Windows does not delete a file that is still open this
    // way.
    if (m_file) std::fclose(m_file);
    QFile::remove(m_path);
}

bool ClipSpool::store(FileDubStages::Clip& clip)
{
    // The seek puts each clip at the end of the file; C also requires a repositioning call when a
    // stream opened for update turns from reading to writing.
    if (!m_file || clip.samples.empty() || std::fseek(m_file, 0, SEEK_END) != 0) return false;
    if (std::fwrite(clip.samples.data(), sizeof(float), clip.samples.size(), m_file) != clip.samples.size()) return false;
    // The offset counts samples, not bytes: after a first clip of 48000 samples the second gets
    // stored = 48000, and load() seeks to byte 192000.
    clip.stored = m_size;
    clip.count = clip.samples.size();
    m_size += std::int64_t(clip.count);
    std::vector<float>().swap(clip.samples);  // its memory too, not only its length
    return true;
}

std::vector<float> ClipSpool::load(const FileDubStages::Clip& clip)
{
    std::vector<float> out(clip.count);
    // store() refuses empty clips, so for a stored clip an empty result can only mean that it
    // could not be read.
    if (!m_file || clip.stored < 0 || std::fseek(m_file, long(clip.stored * std::int64_t(sizeof(float))), SEEK_SET) != 0
        || std::fread(out.data(), sizeof(float), out.size(), m_file) != out.size())
        return {};
    return out;
}

Result<void> mix(const QString& input, const std::vector<FileDubStages::Clip>& clips, float duck, const QString& to,
                 const std::atomic_bool* cancel, FileDubStages::ClipLoader loader)
{
    // The encoder's closing statistics are not for the user's terminal.
    if (av_log_get_level() > AV_LOG_WARNING) av_log_set_level(AV_LOG_WARNING);
    auto reader = MovieAudioReader::open(input, int(FileDubStages::kMixRate), 2);
    if (!reader) return reader.failure();
    AacFileWriter writer;
    // The encoder is the mix's slowest part: its pieces are encoded side by side.
    const int lanes = std::clamp(int(std::thread::hardware_concurrency()) / 2, 1, 4);
    // hardware_concurrency() may report 0, which still gives one lane; 6 threads give 3, and from
    // 8 up it stays at 4.
    Result<void> opened = writer.open(to, int(FileDubStages::kMixRate), 192000, lanes);
    if (!opened) return opened;
    // One mixer has to serve the whole movie, in order: it carries its position and filter state
    // from block to block.
    FileDubStages::Mixer mixer(clips, duck, std::move(loader));
    std::vector<float> mixed;
    for (;;) {
        if (isCancelled(cancel))
            return Failure{FailureKind::Cancelled, QString(), QStringLiteral("file dub mix: cancelled")};
        auto block = (*reader)->read(48000);
        if (!block) return block.failure();
        if (block->empty()) break;
        mixer.process(block->data(), block->size(), mixed);
        // The mixer plays silence for samples it cannot load and only raises a flag, so without
        // this check a lost clip would pass unnoticed into the track.
        if (mixer.failed()) return mixFailure(QStringLiteral("a stored clip could not be read back"));
        Result<void> written = writer.write(mixed);
        if (!written) return written;
    }
    return writer.finish();
}

QString refusal(const QString& input, const QString& output)
{
    if (output.trimmed().isEmpty()) return QStringLiteral("Не указан файл для готового видео.");
    if (output.endsWith(QLatin1String(".srt"), Qt::CaseInsensitive))
        return QStringLiteral("Готовое видео нельзя записать в файл субтитров .srt.");
    const QFileInfo in(input);
    const QFileInfo out(output);
    // canonicalFilePath() resolves symbolic links, so a link to the movie is recognised as the
    // movie. It is empty for a file that does not exist, such as a new output, and then the
    // absolute path is compared.
    const QString inPath = in.canonicalFilePath().isEmpty() ? in.absoluteFilePath() : in.canonicalFilePath();
    const QString outPath = out.exists() && !out.canonicalFilePath().isEmpty() ? out.canonicalFilePath() : out.absoluteFilePath();
    if (QDir::cleanPath(inPath) == QDir::cleanPath(outPath))
        return QStringLiteral("Готовое видео нельзя записать поверх исходного файла.");
    return {};
}

namespace {

// Remuxes into `temporary` in the order the muxer needs: all streams declared, file opened,
// header, packets, trailer. On failure it may leave a partial file behind, which exportMovie()
// removes.
Result<void> writeMovie(const QString& video, const QString& audio, const QString& temporary, bool quickTime)
{
    Input picture;
    if (avformat_open_input(&picture.format, video.toUtf8().constData(), nullptr, nullptr) < 0) {
        picture.format = nullptr;
        return exportFailure(QStringLiteral("cannot open the movie"));
    }
    if (avformat_find_stream_info(picture.format, nullptr) < 0) return exportFailure(QStringLiteral("movie stream info"));
    Input sound;
    if (avformat_open_input(&sound.format, audio.toUtf8().constData(), nullptr, nullptr) < 0) {
        sound.format = nullptr;
        return exportFailure(QStringLiteral("cannot open the dub track"));
    }
    if (avformat_find_stream_info(sound.format, nullptr) < 0) return exportFailure(QStringLiteral("dub stream info"));

    Output out;
    // The format is named outright because the temporary name ends in ".part", from which
    // libavformat could not tell the container.
    if (avformat_alloc_output_context2(&out.format, nullptr, quickTime ? "mov" : "mp4", temporary.toUtf8().constData()) < 0)
        return exportFailure(QStringLiteral("no muxer"));

    // Source stream → output stream; -1 for what is left out.
    std::vector<int> pictureMap(picture.format->nb_streams, -1);
    int videoStreams = 0;
    for (unsigned i = 0; i < picture.format->nb_streams; ++i) {
        AVStream* in = picture.format->streams[i];
        // Cover art is a video stream to FFmpeg too, but it holds a still image and must not
        // become a track of the new movie. AVDISCARD_ALL lets the demuxer skip unwanted packets
        // early.
        if (in->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || (in->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            in->discard = AVDISCARD_ALL;
            continue;
        }
        AVStream* o = avformat_new_stream(out.format, nullptr);
        if (!o || avcodec_parameters_copy(o->codecpar, in->codecpar) < 0) return exportFailure(QStringLiteral("video stream"));
        // The source's codec tag is kept only when the new container uses the same one for this
        // codec. Otherwise 0 lets the muxer choose, since a foreign tag can make
        // avformat_write_header() fail.
        unsigned tag = 0;
        if (av_codec_get_tag2(out.format->oformat->codec_tag, in->codecpar->codec_id, &tag) == 0
            || tag != in->codecpar->codec_tag)
            o->codecpar->codec_tag = 0;
        o->time_base = in->time_base;
        o->avg_frame_rate = in->avg_frame_rate;
        o->r_frame_rate = in->r_frame_rate;
        o->sample_aspect_ratio = in->sample_aspect_ratio;
        o->disposition = in->disposition;
        // The rotation lives in the display matrix.
        for (int k = 0; k < in->nb_side_data; ++k) {
            const AVPacketSideData& side = in->side_data[k];
            uint8_t* copy = av_stream_new_side_data(o, side.type, side.size);
            if (!copy) return exportFailure(QStringLiteral("side data"));
            std::memcpy(copy, side.data, side.size);
        }
        pictureMap[i] = o->index;
        ++videoStreams;
    }
    if (videoStreams == 0)
        return Failure{FailureKind::InvalidInput, QStringLiteral("В файле нет видео."), QStringLiteral("file dub export: no video stream")};

    int soundIn = -1;
    for (unsigned i = 0; i < sound.format->nb_streams; ++i) {
        if (soundIn < 0 && sound.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) soundIn = int(i);
        else sound.format->streams[i]->discard = AVDISCARD_ALL;
    }
    if (soundIn < 0) return exportFailure(QStringLiteral("the dub track has no sound"));
    AVStream* soundSource = sound.format->streams[soundIn];
    AVStream* soundOut = avformat_new_stream(out.format, nullptr);
    if (!soundOut || avcodec_parameters_copy(soundOut->codecpar, soundSource->codecpar) < 0)
        return exportFailure(QStringLiteral("audio stream"));
    soundOut->codecpar->codec_tag = 0;
    soundOut->time_base = soundSource->time_base;

    if (avio_open(&out.format->pb, temporary.toUtf8().constData(), AVIO_FLAG_WRITE) < 0)
        return exportFailure(QStringLiteral("cannot create the file"));
    if (avformat_write_header(out.format, nullptr) < 0) return exportFailure(QStringLiteral("header"));

    // The picture's length: the container's, else its longest video stream's.
    std::int64_t length = picture.format->duration;  // AV_TIME_BASE units
    // The fallback rescales to microseconds: 900000 ticks of 1/90000 s become 10000000. If no
    // stream knows its duration either, length stays at 0 or below and the sound is not cut.
    if (length <= 0) {
        for (unsigned i = 0; i < picture.format->nb_streams; ++i)
            if (pictureMap[i] >= 0 && picture.format->streams[i]->duration > 0)
                length = std::max(length, av_rescale_q(picture.format->streams[i]->duration, picture.format->streams[i]->time_base,
                                                       AV_TIME_BASE_Q));
    }

    AVPacket* vp = av_packet_alloc();
    AVPacket* ap = av_packet_alloc();
    if (!vp || !ap) {
        av_packet_free(&vp);
        av_packet_free(&ap);
        return exportFailure(QStringLiteral("out of memory"));
    }
    // Leaves the next packet of a copied stream in vp, or returns false when no more can be read.
    // Packets of other streams are released before vp is filled again, or their buffers would
    // leak.
    const auto nextVideo = [&]() -> bool {
        for (;;) {
            if (av_read_frame(picture.format, vp) < 0) return false;
            if (pictureMap[std::size_t(vp->stream_index)] >= 0) return true;
            av_packet_unref(vp);
        }
    };
    const auto nextAudio = [&]() -> bool {
        for (;;) {
            if (av_read_frame(sound.format, ap) < 0) return false;
            if (ap->stream_index != soundIn) {
                av_packet_unref(ap);
                continue;
            }
            // Sound past the end of the picture is left out.
            if (length > 0 && ap->pts != AV_NOPTS_VALUE
                && av_compare_ts(ap->pts, soundSource->time_base, length, AV_TIME_BASE_Q) >= 0) {
                // One packet at or past the end finishes the sound. With a 10 s picture, a packet
                // starting at 9.99 s is still kept whole, one at 10 s is not.
                av_packet_unref(ap);
                return false;
            }
            return true;
        }
    };
    // The merge below needs one packet in hand from each side; vp and ap hold valid data just as
    // long as their flags are true.
    bool haveVideo = nextVideo();
    bool haveAudio = nextAudio();
    int videoPackets = 0;
    int audioPackets = 0;
    Result<void> outcome;
    while (haveVideo || haveAudio) {
        bool takeVideo = haveVideo;
        if (haveVideo && haveAudio) {
            const AVStream* vs = picture.format->streams[vp->stream_index];
            // Packets are written in decoding order, so dts counts before pts. The two times are
            // in different time bases and must go through av_compare_ts(). On a tie, or when a
            // time is unknown, the picture goes first.
            const std::int64_t vt = vp->dts != AV_NOPTS_VALUE ? vp->dts : vp->pts;
            const std::int64_t at = ap->dts != AV_NOPTS_VALUE ? ap->dts : ap->pts;
            takeVideo = vt == AV_NOPTS_VALUE || at == AV_NOPTS_VALUE
                        || av_compare_ts(vt, vs->time_base, at, soundSource->time_base) <= 0;
        }
        AVPacket* packet = takeVideo ? vp : ap;
        // Both source and target stream are looked up through vp->stream_index, so this must come
        // before the index is overwritten with the output's.
        AVStream* from = takeVideo ? picture.format->streams[vp->stream_index] : soundSource;
        AVStream* to = out.format->streams[takeVideo ? pictureMap[std::size_t(vp->stream_index)] : soundOut->index];
        packet->stream_index = to->index;
        // The time base set on a new stream is only a hint that avformat_write_header() may
        // replace, so timestamps are converted to whatever the muxer settled on.
        av_packet_rescale_ts(packet, from->time_base, to->time_base);
        // The byte position belongs to the source file and means nothing in the new one; -1 marks
        // it unknown.
        packet->pos = -1;
        // The muxer takes over the packet's data and leaves the packet blank, even on an error, so
        // vp and ap can be filled again without an unref.
        if (av_interleaved_write_frame(out.format, packet) < 0) {
            outcome = exportFailure(QStringLiteral("write failed"));
            break;
        }
        if (takeVideo) {
            ++videoPackets;
            haveVideo = nextVideo();
        } else {
            ++audioPackets;
            haveAudio = nextAudio();
        }
    }
    av_packet_free(&vp);
    av_packet_free(&ap);
    if (!outcome) return outcome;
    if (videoPackets == 0)
        return Failure{FailureKind::InvalidInput, QStringLiteral("В файле нет видео."), QStringLiteral("file dub export: no video packets")};
    if (audioPackets == 0) return exportFailure(QStringLiteral("the dub track is empty"));
    // The trailer completes the index of an MP4 or MOV file, without which players cannot open it.
    // The file itself is closed by Output as this function returns, before exportMovie() renames
    // it.
    if (av_write_trailer(out.format) < 0) return exportFailure(QStringLiteral("trailer"));
    return {};
}

}  // namespace

Result<void> exportMovie(const QString& video, const QString& audio, const QString& output,
                         const std::function<Result<void>(const QString&)>& trash)
{
    const QString refused = refusal(video, output);
    if (!refused.isEmpty())
        return Failure{FailureKind::InvalidInput, refused, QStringLiteral("file dub export: output refused")};
    const QFileInfo target(output);
    const bool quickTime = target.suffix().compare(QLatin1String("mov"), Qt::CaseInsensitive) == 0;
    // Being in the same folder, the file can be renamed into place without a copy across file
    // systems. For "/films/a.mp4" it looks like "/films/.a.tolveramin-1a2b3c4d.part"; the random
    // part keeps exports to the same name apart.
    const QString temporary = target.absolutePath() + QStringLiteral("/.") + target.completeBaseName()
                              + QStringLiteral(".tolveramin-") + QUuid::createUuid().toString(QUuid::Id128).left(8)
                              + QStringLiteral(".part");
    Result<void> written = writeMovie(video, audio, temporary, quickTime);
    if (!written) {
        QFile::remove(temporary);
        return written;
    }
    if (QFileInfo::exists(output)) {
        // Without a trash callback this counts as moved, but the file still exists, so the check
        // below turns it into a failure. An earlier file is thus never overwritten here.
        Result<void> moved = trash ? trash(output) : Result<void>{};
        if (!moved || QFileInfo::exists(output)) {
            QFile::remove(temporary);
            if (!moved) return moved;
            return exportFailure(QStringLiteral("the earlier file stayed"));
        }
    }
    // QFile::rename() refuses an existing target, which is why the earlier file has to be gone by
    // now.
    if (!QFile::rename(temporary, output)) {
        QFile::remove(temporary);
        return exportFailure(QStringLiteral("cannot move the new movie in place"));
    }
    return {};
}

}  // namespace tolveramin::FileDubMedia
