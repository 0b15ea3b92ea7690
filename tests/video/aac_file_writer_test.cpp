// The dub track's encoder, with its pieces encoded side by side.
#include "video/aac_file_writer.h"
#include "video/movie_audio_reader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tolveramin {
namespace {

// 25 s of stereo sound: a gliding tone, which an encoder keeps close, with bursts of noise that
// make it change its windows, the last just before a place where the track is cut.
std::vector<float> testSound(std::size_t frames)
{
    std::vector<float> out(frames * 2);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1, 1);
    double phase = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / 48000;
        phase += 2 * M_PI * (200 + 150 * std::sin(t * 0.7)) / 48000;
        float v = 0.3f * float(std::sin(phase));
        const std::int64_t fromCut = std::int64_t(i % std::size_t(AacFileWriter::kPieceFrames));
        const bool nearCut = fromCut < 6000 || fromCut > AacFileWriter::kPieceFrames - 6000;
        const bool beforeCut = fromCut > AacFileWriter::kPieceFrames - 9000 && fromCut < AacFileWriter::kPieceFrames - 7000;
        if ((std::fmod(t, 1.3) < 0.05 && !nearCut) || beforeCut) v += 0.4f * noise(random);
        out[2 * i] = v;
        out[2 * i + 1] = 0.8f * v;
    }
    return out;
}

// The error of a decoded stereo track against its input over [from, to) frames, as a root
// mean square over both channels.
double error(const std::vector<float>& input, const std::vector<float>& decoded, std::int64_t from, std::int64_t to)
{
    double sum = 0;
    for (auto i = std::size_t(2 * from); i < std::size_t(2 * to); ++i) {
        const double d = double(decoded[i]) - double(input[i]);
        sum += d * d;
    }
    return std::sqrt(sum / double(2 * (to - from)));
}

// Pieces encoded apart join without a seam: the track is as long as one encoder makes it, and
// around every cut the decoded sound is as close to the input as one encoder through the
// whole track gets it.
TEST(AacFileWriter, PiecesEncodedSideBySideJoinLikeOneEncoder)
{
    QTemporaryDir dir;
    const std::size_t frames = std::size_t(AacFileWriter::kPieceFrames * 2 + 48000 * 5);
    const std::vector<float> sound = testSound(frames);
    std::vector<std::vector<float>> decoded;
    for (int lanes : {1, 4}) {
        const QString path = dir.filePath(QStringLiteral("lanes-%1.m4a").arg(lanes));
        AacFileWriter writer;
        ASSERT_TRUE(writer.open(path, 48000, 192000, lanes).ok());
        for (std::size_t at = 0; at < frames; at += 4801) {  // blocks that do not match the pieces
            const std::size_t n = std::min<std::size_t>(4801, frames - at);
            ASSERT_TRUE(writer.write(sound.data() + 2 * at, n).ok());
        }
        ASSERT_TRUE(writer.finish().ok());
        auto read = MovieAudioReader::readAll(path, 48000, 2);
        ASSERT_TRUE(read.ok()) << lanes;
        EXPECT_GE(read->size(), 2 * frames) << lanes;
        EXPECT_LT(read->size(), 2 * (frames + 1024)) << lanes;  // the last frame whole
        decoded.push_back(std::move(*read));
    }
    const std::vector<float>& one = decoded[0];
    const std::vector<float>& pieces = decoded[1];
    ASSERT_EQ(one.size(), pieces.size());
    // Each piece's encoder has settled on the sound before the piece begins: around every cut,
    // and over the whole track, the decoded sound is as close to the input as one encoder's.
    for (std::int64_t cut = AacFileWriter::kPieceFrames; cut < std::int64_t(frames); cut += AacFileWriter::kPieceFrames)
        EXPECT_LT(error(sound, pieces, cut - 4096, cut + 4096), 1.5 * error(sound, one, cut - 4096, cut + 4096) + 1e-5) << cut;
    EXPECT_LT(error(sound, pieces, 0, std::int64_t(frames)), 1.05 * error(sound, one, 0, std::int64_t(frames)));
}

}  // namespace
}  // namespace tolveramin
