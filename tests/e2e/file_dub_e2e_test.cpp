// File mode in the real program: "tolveramin --dub-file in.mp4 out.mp4" under the test
// session, with the real local voice server. The input is made here: a picture from testsrc2
// and English speech from espeak-ng in two voices with a pause between them, over a quiet
// steady tone that stands for the movie's music. The dubbed movie must keep the picture packet
// for packet, carry one AAC stereo track of the movie's length, have its SRT file beside it, and
// sound right: inside every cue the dub stands clearly above the lowered tone, between the cues
// the tone is back at its own level.
#include "game_mode_session.h"

#include "../video/movie_fixture.h"
#include "video/movie_audio_reader.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace tolveramin {
namespace {

using testing::GameModeSession;

// The level of one frequency in a stretch of 16 kHz samples (Goertzel), as an amplitude.
double toneLevel(const std::vector<float>& s, double from, double to, double hz)
{
    const auto a = std::size_t(std::max(from, 0.0) * 16000);
    const auto b = std::min(s.size(), std::size_t(to * 16000));
    if (b <= a) return 0;
    const double w = 2 * M_PI * hz / 16000;
    double s1 = 0, s2 = 0;
    for (std::size_t i = a; i < b; ++i) {
        const double s0 = s[i] + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return 2 * std::sqrt(power) / double(b - a);
}
double rms(const std::vector<float>& s, double from, double to)
{
    const auto a = std::size_t(std::max(from, 0.0) * 16000);
    const auto b = std::min(s.size(), std::size_t(to * 16000));
    double sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += double(s[i]) * s[i];
    return b > a ? std::sqrt(sum / double(b - a)) : 0;
}


bool speak(const QString& voice, const QString& text, const QString& wav)
{
    return QProcess::execute(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), voice, QStringLiteral("-s"),
                                                           QStringLiteral("150"), QStringLiteral("-w"), wav, text})
           == 0;
}

TEST(FileDubEndToEnd, TheCommandLineDubsAMovieWithItsSubtitles)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    if (!testing::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    QTemporaryDir dir;
    const auto at = [&](const char* name) { return dir.filePath(QString::fromUtf8(name)); };
    ASSERT_TRUE(speak("en-us", "Where were you last night? I waited for you at the docks.", at("a.wav")));
    ASSERT_TRUE(speak("en+f3", "I was at home. Next time, call me first.", at("b.wav")));
    // 0.7 s of tone, the man, 2 s of tone, the woman, 1 s of tone; the tone throughout.
    ASSERT_TRUE(testing::ffmpeg(
        {"-i", at("a.wav"), "-i", at("b.wav"), "-f", "lavfi", "-i", "sine=f=180:sample_rate=16000:d=30", "-filter_complex",
         "[0:a]aresample=16000,adelay=700:all=1,apad=pad_dur=2[x];[1:a]aresample=16000,apad=pad_dur=1[y];"
         "[x][y]concat=n=2:v=0:a=1[speech];[2:a]volume=0.25[bed];[speech][bed]amix=inputs=2:duration=first:normalize=0[out]",
         "-map", "[out]", at("sound.wav")}));
    ASSERT_TRUE(testing::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=15", "-i", at("sound.wav"), "-shortest",
                                 "-c:v", "mpeg4", "-c:a", "aac", "-b:a", "128k", at("in.mp4")}));

    GameModeSession session;
    ASSERT_TRUE(session.prepare({{"dubLanguage", "spanish"}}));
    const QString output = at("Film — ES.mp4");
    const QProcessEnvironment env = session.homeEnvironment();
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(GameModeSession::binary("tolveramin"), {"--dub-file", at("in.mp4"), output});
    ASSERT_TRUE(program.waitForStarted(10000));
    QString said;
    ASSERT_TRUE(testing::waitUntil(
        [&] {
            said += QString::fromLocal8Bit(program.readAll());
            return said.contains("Дубляж готов") || said.contains("Дубляж не удался") || program.state() != QProcess::Running;
        },
        120000))
        << said.toStdString();
    // The run ends the way a user ends it: "tolveramin --quit".
    QProcess quit;
    quit.setProcessEnvironment(env);
    quit.start(GameModeSession::binary("tolveramin"), {"--quit"});
    quit.waitForFinished(20000);
    if (!program.waitForFinished(20000)) program.kill();
    ASSERT_TRUE(said.contains("tolveramin: Дубляж готов: " + output)) << said.toStdString();

    // The picture copied, the dub the only sound, the length kept.
    const QJsonObject in = testing::probe(at("in.mp4"));
    const QJsonObject out = testing::probe(output);
    const QJsonArray video = testing::streamsOf(out, "video");
    ASSERT_EQ(video.size(), 1);
    const QJsonObject sourceVideo = testing::streamsOf(in, "video")[0].toObject();
    EXPECT_EQ(video[0]["codec_name"], sourceVideo["codec_name"]);
    EXPECT_EQ(video[0]["nb_read_packets"], sourceVideo["nb_read_packets"]);
    const QJsonArray audio = testing::streamsOf(out, "audio");
    ASSERT_EQ(audio.size(), 1);
    EXPECT_EQ(audio[0]["codec_name"].toString(), "aac");
    EXPECT_EQ(audio[0]["channels"].toInt(), 2);
    EXPECT_EQ(audio[0]["sample_rate"].toString(), "48000");
    const double length = in["format"]["duration"].toString().toDouble();
    EXPECT_NEAR(out["format"]["duration"].toString().toDouble(), length, 0.15);

    QFile srtFile(at("Film — ES.srt"));
    ASSERT_TRUE(srtFile.open(QIODevice::ReadOnly));
    const QString srt = QString::fromUtf8(srtFile.readAll());
    const std::vector<testing::SrtCue> cues = testing::srtCues(srt);
    ASSERT_EQ(cues.size(), 2u) << srt.toStdString();

    // Inside every cue the dub is well above the lowered tone; between cues the tone is whole.
    const auto original = MovieAudioReader::readAll(at("in.mp4"), 16000, 1);
    const auto dubbed = MovieAudioReader::readAll(output, 16000, 1);
    ASSERT_TRUE(original.ok() && dubbed.ok());
    const double bed = toneLevel(*original, 0.1, 0.6, 180);
    ASSERT_GT(bed, 0.02);
    for (const testing::SrtCue& cue : cues) {
        const double from = cue.start + 0.1, to = cue.end - 0.1;
        EXPECT_LT(toneLevel(*dubbed, from, to, 180), bed * 0.75) << cue.start;
        EXPECT_GT(rms(*dubbed, from, to), 3 * toneLevel(*dubbed, from, to, 180)) << cue.start;
    }
    const double gapFrom = cues[0].end + 0.45, gapTo = cues[1].start - 0.3;
    if (gapTo - gapFrom > 0.2) {
        EXPECT_NEAR(toneLevel(*dubbed, gapFrom, gapTo, 180), bed, bed * 0.2);
    }
    EXPECT_NEAR(toneLevel(*dubbed, cues[1].end + 0.45, length - 0.1, 180), bed, bed * 0.2);
}

// A dub the dubber refuses on the program's own command line has nothing left to do: the
// program says why on the terminal and ends with a failure status, instead of waiting on.
TEST(FileDubEndToEnd, ARefusedCommandLineDubSaysWhyAndEnds)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    QTemporaryDir dir;
    const QString movie = dir.filePath("in.mp4");
    {
        QFile file(movie);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not looked at: the output is refused first");
    }
    struct Case {
        const char* name;
        QString output;
        const char* said;
    };
    const Case cases[] = {
        {"the input itself", movie, "Готовое видео нельзя записать поверх исходного файла."},
        {"the input spelt another way", dir.path() + "/./in.mp4", "Готовое видео нельзя записать поверх исходного файла."},
        {"a subtitle file", dir.filePath("out.srt"), "Готовое видео нельзя записать в файл субтитров .srt."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameModeSession session;
        ASSERT_TRUE(session.prepare());
        QProcess program;
        program.setProcessEnvironment(session.homeEnvironment());
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(GameModeSession::binary("tolveramin"), {"--dub-file", movie, c.output});
        ASSERT_TRUE(program.waitForStarted(10000));
        const bool ended = program.waitForFinished(120000);
        const QString said = QString::fromLocal8Bit(program.readAll());
        if (!ended) program.kill();
        ASSERT_TRUE(ended) << said.toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(program.exitCode(), 0);
        EXPECT_TRUE(said.contains(QStringLiteral("tolveramin: Дубляж не удался: ") + QString::fromUtf8(c.said)))
            << said.toStdString();
        // Nothing written: no movie beside a refused one, and the input as it was.
        if (c.output.endsWith(".srt")) EXPECT_FALSE(QFile::exists(c.output));
        QFile input(movie);
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        EXPECT_EQ(input.readAll(), QByteArray("not looked at: the output is refused first"));
    }
}

}  // namespace
}  // namespace tolveramin
