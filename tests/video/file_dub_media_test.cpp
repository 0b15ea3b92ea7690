/*
 * Runs movies generated by ffmpeg through the sound reader, the dub mixer and the movie export,
 * then inspects the results with probe. The reader sums a movie's audio tracks, mix lays clips
 * over that sound and writes an AAC track, and exportMovie joins such a track to the source's
 * video streams. Failures are checked by the exact text shown to the user, and the export tests
 * also check that no temporary file stays behind. Each test works in its own temporary folder.
 */
#include "video/file_dub_media.h"
#include "video/movie_audio_reader.h"

#include "movie_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace tolveramin {
namespace {

using namespace testing;

class FileDubMediaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a failed assertion in SetUp keeps the test body from running, so the tests can
        // rely on both ffmpeg and the folder.
        if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
        ASSERT_TRUE(m_dir.isValid());
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(FileDubMediaTest, AllAudioTracksAreSummedInBlocks)
{
    // Two uncompressed tracks of constant level: the reader's sum is their sum.
    const QString movie = path("two.mkv");
    // The tracks differ in sample rate as well as level, so both must be resampled to 16 kHz
    // before they can be added. A sum gives 0.25 + 0.125 = 0.375, where an average would give
    // 0.1875.
    ASSERT_TRUE(makeMovie(movie, 2, {"aevalsrc=0.25:s=48000:d=2", "aevalsrc=0.125:s=44100:d=2"}, "pcm_s16le"));
    auto reader = MovieAudioReader::open(movie, 16000, 1);
    ASSERT_TRUE(reader.ok());
    std::size_t total = 0;
    double sum = 0;
    std::size_t counted = 0;
    for (;;) {
        auto block = (*reader)->read(7000);
        ASSERT_TRUE(block.ok());
        // An empty block that is still ok marks the end of the sound; a read error would have
        // stopped the test one line earlier.
        if (block->empty()) break;
        EXPECT_LE(block->size(), 7000u);
        // total runs on across blocks, so it is the sample's position in the whole track and,
        // after the loop, the track's length. The samples averaged lie between 0.1 s and 1.9 s.
        for (std::size_t i = 0; i < block->size(); ++i, ++total)
            if (total > 1600 && total < 30400) {  // away from the resamplers' edges
                sum += (*block)[i];
                ++counted;
            }
    }
    EXPECT_NEAR(double(total), 32000, 400);
    EXPECT_NEAR(sum / double(counted), 0.375, 0.01);

    const auto stereo = MovieAudioReader::readAll(movie, 48000, 2);
    ASSERT_TRUE(stereo.ok());
    // The size counts interleaved samples, not frames: 2 s at 48000 Hz is 96000 frames, or 192000
    // floats for two channels.
    EXPECT_NEAR(double(stereo->size()), 2 * 96000, 1200);
}

TEST_F(FileDubMediaTest, ReadingFailsPlainly)
{
    const QString silent = path("silent.mp4");
    ASSERT_TRUE(makeMovie(silent, 1, {}));
    const QString junk = path("junk.mp4");
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    // Closing flushes the bytes to disk before the reader opens the same path.
    file.close();
    struct Case {
        QString path;
        const char* message;
    };
    for (const Case& c : {Case{silent, "В файле нет звука."}, Case{junk, "Не удалось прочитать видео."},
                          Case{path("missing.mp4"), "Не удалось прочитать видео."}}) {
        const auto opened = MovieAudioReader::open(c.path, 16000, 1);
        // The error has to come from open itself, before any read. The assertion is fatal because
        // failure() is used next.
        ASSERT_FALSE(opened.ok()) << c.path.toStdString();
        EXPECT_EQ(opened.failure().userText, QString::fromUtf8(c.message)) << c.path.toStdString();
    }
}

TEST_F(FileDubMediaTest, MixedTrackIsAacStereoOfTheMoviesLength)
{
    const QString movie = path("in.mp4");
    ASSERT_TRUE(makeMovie(movie, 3, {"sine=f=300:sample_rate=44100:d=3"}));
    FileDubStages::Clip clip;
    clip.start = 1;
    clip.end = 5;  // past the movie's end: cut there
    // Clip samples are mono at 48 kHz, so 4 s take 192000 values. The movie lasts 3 s and the clip
    // starts at 1 s, so just the first 2 s of it fit.
    clip.samples.assign(4 * 48000, 0.2f);
    const QString track = path("dub.m4a");
    ASSERT_TRUE(FileDubMedia::mix(movie, {clip}, 0.2f, track).ok());
    const QJsonObject probed = probe(track);
    const QJsonArray audio = streamsOf(probed, "audio");
    ASSERT_EQ(audio.size(), 1);
    const QJsonObject a = audio[0].toObject();
    EXPECT_EQ(a.value("codec_name").toString(), "aac");
    EXPECT_EQ(a.value("sample_rate").toString(), "48000");
    EXPECT_EQ(a.value("channels").toInt(), 2);
    EXPECT_NEAR(a.value("bit_rate").toString().toDouble(), 192000, 40000);
    EXPECT_NEAR(probed.value("format").toObject().value("duration").toString().toDouble(), 3.0, 0.1);

    // The flag is set before mix begins, so the outcome does not depend on timing.
    std::atomic_bool stop{true};
    const Result<void> cancelled = FileDubMedia::mix(movie, {clip}, 0.2f, path("never.m4a"), &stop);
    ASSERT_FALSE(cancelled.ok());
    EXPECT_EQ(cancelled.failure().kind, FailureKind::Cancelled);
}

TEST_F(FileDubMediaTest, StoredClipsMixLikeHeldOnesAndALostOneFailsTheMix)
{
    FileDubStages::Clip held;
    held.start = 0.1;
    held.end = 0.2;
    for (int i = 0; i < 4800; ++i) held.samples.push_back(float(i % 100) / 400);
    // The copy is made before store, which empties the samples of the clip it is given; held keeps
    // its own.
    FileDubStages::Clip stored = held;
    FileDubMedia::ClipSpool spool;
    ASSERT_TRUE(spool.store(stored));
    EXPECT_EQ(stored.samples.capacity(), 0u);  // the memory is given back, not only the length
    const std::vector<FileDubStages::Clip> inMemory{held}, onDisk{stored};
    // 12000 stereo frames are 0.25 s, enough to cover the whole clip from 0.1 to 0.2 s and some
    // plain sound on both sides.
    std::vector<float> in(2 * 12000, 0.1f), a, b;
    FileDubStages::Mixer memoryMixer(inMemory, 0.2f);
    // The loader refers to spool, so spool must live as long as this mixer is used.
    FileDubStages::Mixer diskMixer(onDisk, 0.2f, [&](const FileDubStages::Clip& c) { return spool.load(c); });
    memoryMixer.process(in.data(), in.size(), a);
    diskMixer.process(in.data(), in.size(), b);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(diskMixer.failed());

    // A clip that cannot be read back is not mixed as silence: the mix fails.
    const QString movie = path("in.mp4");
    ASSERT_TRUE(makeMovie(movie, 1, {"sine=f=300:d=1"}));
    // This loader returns 10 samples where the clip's 0.1 s needs 4800. A wrong count is treated
    // as a lost clip.
    const Result<void> lost = FileDubMedia::mix(movie, onDisk, 0.2f, path("lost.m4a"), nullptr,
                                                [](const FileDubStages::Clip&) { return std::vector<float>(10); });
    ASSERT_FALSE(lost.ok());
    EXPECT_EQ(lost.failure().userText, QStringLiteral("Не удалось записать звук дубляжа."));
}

TEST_F(FileDubMediaTest, ExportCopiesEveryVideoStreamWithItsRotationAndOnlyTheDub)
{
    // The input: a rotated picture, a second picture, its own sound and a subtitle track.
    const QString plain = path("plain.mkv");
    // The pictures differ in size and frame rate, 30 frames against 15 over 3 s, so a swapped or
    // repeated stream would show in the packet counts.
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=10:duration=3", "-f", "lavfi", "-i",
                        "testsrc=size=96x64:rate=5:duration=3", "-f", "lavfi", "-i", "sine=f=500:d=3", "-map", "0:v",
                        "-map", "1:v", "-map", "2:a", "-c:v", "mpeg4", "-c:a", "aac", plain}));
    const QString movie = path("rotated.mov");
    ASSERT_TRUE(ffmpeg({"-i", plain, "-map", "0", "-c", "copy", "-metadata:s:v:0", "rotate=90", movie}));
    const QJsonObject source = probe(movie);
    ASSERT_EQ(streamsOf(source, "video").size(), 2);
    const double sourceRotation = rotationOf(streamsOf(source, "video")[0].toObject());
    // If the source carried no rotation, the comparison after the export would prove nothing, so
    // the test stops here.
    ASSERT_NE(sourceRotation, 0);

    const QString longer = path("long.mkv");  // a dub track longer than the picture
    ASSERT_TRUE(makeMovie(longer, 5, {"sine=f=300:d=5"}));
    const QString track = path("dub.m4a");
    ASSERT_TRUE(FileDubMedia::mix(longer, {}, 0.2f, track).ok());

    for (const char* name : {"out.MOV", "out.mp4", "out"}) {
        const QString output = path(QString::fromLatin1(name));
        const Result<void> done = FileDubMedia::exportMovie(movie, track, output, {});
        ASSERT_TRUE(done.ok()) << name << " " << done.failure().logText.toStdString();
        const QJsonObject probed = probe(output);
        const QString format = probed.value("format").toObject().value("format_name").toString();
        // MOV and MP4 share this one format name in the probe, which is why the brand is compared
        // separately below.
        EXPECT_EQ(format, "mov,mp4,m4a,3gp,3g2,mj2") << name;
        const QJsonArray video = streamsOf(probed, "video");
        ASSERT_EQ(video.size(), 2) << name;
        const QJsonArray sourceVideo = streamsOf(source, "video");
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(video[i].toObject().value("codec_name"), sourceVideo[i].toObject().value("codec_name")) << name;
            // An equal codec and packet count for each stream fits a plain copy of the packets.
            EXPECT_EQ(video[i].toObject().value("nb_read_packets"), sourceVideo[i].toObject().value("nb_read_packets")) << name;
        }
        EXPECT_EQ(rotationOf(video[0].toObject()), sourceRotation) << name;
        EXPECT_EQ(rotationOf(video[1].toObject()), 0) << name;
        const QJsonArray audio = streamsOf(probed, "audio");
        ASSERT_EQ(audio.size(), 1) << name;
        // ffmpeg's sine source is mono and mix writes stereo, so two channels show that the one
        // audio stream is the dub and not the movie's own sound.
        EXPECT_EQ(audio[0].toObject().value("channels").toInt(), 2) << name;
        // The dub track lasts 5 s and the picture 3 s, so the export has to cut the sound to the
        // picture.
        EXPECT_LE(audio[0].toObject().value("duration").toString().toDouble(), 3.1) << name;
        EXPECT_EQ(streamsOf(probed, "subtitle").size(), 0) << name;
    }
    // QuickTime for "mov" in any case, MPEG-4 otherwise: the brand tells them apart.
    const auto brand = [&](const char* name) {
        return probe(path(QString::fromLatin1(name))).value("format").toObject().value("tags").toObject().value("major_brand").toString();
    };
    // A brand is four characters long, so the two trailing spaces belong to the value.
    EXPECT_EQ(brand("out.MOV"), "qt  ");
    EXPECT_NE(brand("out.mp4"), "qt  ");
    EXPECT_NE(brand("out"), "qt  ");
    // Nothing temporary is left beside the outputs.
    EXPECT_TRUE(QDir(m_dir.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(FileDubMediaTest, ExportRefusesAndReplacesSafely)
{
    const QString movie = path("in.mp4");
    ASSERT_TRUE(makeMovie(movie, 2, {"sine=f=300:d=2"}));
    const QString track = path("dub.m4a");
    ASSERT_TRUE(FileDubMedia::mix(movie, {}, 0.2f, track).ok());
    const QString noPicture = path("sound.m4a");
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=d=1", "-c:a", "aac", noPicture}));

    struct Case {
        QString video, audio, output;
        const char* message;
    };
    // The second case names the source by another spelling, so comparing the raw strings would not
    // catch it. The upper-case SRT shows that the extension check ignores case.
    const std::vector<Case> cases{
        {movie, track, movie, "Готовое видео нельзя записать поверх исходного файла."},
        {movie, track, m_dir.path() + "/./in.mp4", "Готовое видео нельзя записать поверх исходного файла."},
        {movie, track, path("film.SRT"), "Готовое видео нельзя записать в файл субтитров .srt."},
        {noPicture, track, path("a.mp4"), "В файле нет видео."},
        {movie, movie + ".missing", path("b.mp4"), "Не удалось собрать видео."},
        {movie, track, path("no/such/folder/c.mp4"), "Не удалось собрать видео."},
    };
    for (const Case& c : cases) {
        const Result<void> got = FileDubMedia::exportMovie(c.video, c.audio, c.output, {});
        ASSERT_FALSE(got.ok()) << c.output.toStdString();
        EXPECT_EQ(got.failure().userText, QString::fromUtf8(c.message)) << c.output.toStdString();
        // cleanPath turns "/./in.mp4" into the source's own path, so both cases that aim at the
        // source are left out: that file exists anyway.
        if (c.video == movie && QDir::cleanPath(c.output) != movie) {
            EXPECT_FALSE(QFileInfo::exists(c.output)) << c.output.toStdString();
        }
    }

    // An earlier output goes to the trash only once the new movie is complete; a trash that
    // fails keeps the earlier file and leaves nothing temporary.
    const QString output = path("out.mp4");
    QFile old(output);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier");
    old.close();
    const Result<void> refused = FileDubMedia::exportMovie(movie, track, output, [](const QString&) -> Result<void> {
        return Failure{FailureKind::Io, QStringLiteral("Корзина недоступна."), QStringLiteral("no trash")};
    });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().userText, QStringLiteral("Корзина недоступна."));
    // "earlier" is 7 bytes long, so this size means the old file is still in place after the
    // refusal.
    EXPECT_EQ(QFileInfo(output).size(), 7);
    QStringList trashed;
    const Result<void> replaced = FileDubMedia::exportMovie(movie, track, output, [&](const QString& p) -> Result<void> {
        trashed << p;
        // Renaming frees the output path for the new movie and keeps the old file where its size
        // can be checked.
        QFile::rename(p, p + ".trashed");
        return {};
    });
    ASSERT_TRUE(replaced.ok());
    EXPECT_EQ(trashed, QStringList{output});
    EXPECT_GT(QFileInfo(output).size(), 1000);
    EXPECT_EQ(QFileInfo(output + ".trashed").size(), 7);
    // The search covers the whole folder, so it also speaks for the refused exports above.
    // QDir::Hidden is needed to list names that start with a dot.
    EXPECT_TRUE(QDir(m_dir.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace
}  // namespace tolveramin
