// The median pitch of sound files, written by libsndfile at test time.
#include "speakers/wav_pitch.h"

#include "sound_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sndfile.h>

namespace tolveramin {
namespace {

class WavPitchTest : public ::testing::Test {
protected:
    // Writes `frames` of a sine (the first channel; a second one carries another tone).
    QString write(const QString& name, double hz, std::size_t frames, int rate = 16000, int channels = 1,
                  int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16)
    {
        const QString path = m_dir.filePath(name);
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = format;
        SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
        EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
        std::vector<float> samples(frames * channels);
        for (std::size_t i = 0; i < frames; ++i) {
            samples[i * channels] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * hz * double(i) / rate));
            if (channels > 1) samples[i * channels + 1] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 300 * double(i) / rate));
        }
        sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames));
        sf_close(file);
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(WavPitchTest, FiveWholeFramesNeedOneSampleMore)
{
    // 40 ms at 16 kHz is 640 samples. Five frames exactly: the last one ends at the file's end
    // and is not measured, so four voiced frames are too few.
    EXPECT_FALSE(WavPitch::median(write("five.wav", 160, 5 * 640)).has_value());
    const auto hz = WavPitch::median(write("five-and-one.wav", 160, 5 * 640 + 1));
    ASSERT_TRUE(hz.has_value());
    // Autocorrelation over a 40 ms frame leans to the shorter of two near lags: 99 for 160 Hz.
    EXPECT_NEAR(*hz, 160.0, 2.0);
}

TEST_F(WavPitchTest, MeasuresTheFirstChannelAtAnyRate)
{
    const struct {
        double hz;
        int rate;
        int channels;
        int format;
    } cases[] = {
        {120, 16000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {210, 48000, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {100, 44100, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {180, 24000, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    };
    for (const auto& c : cases) {
        // Long enough for many blocks of the reader.
        const auto hz = WavPitch::median(write(QStringLiteral("tone-%1.wav").arg(c.rate), c.hz, c.rate * 3, c.rate, c.channels, c.format));
        ASSERT_TRUE(hz.has_value()) << c.rate;
        // Whole lags: within one lag step.
        EXPECT_NEAR(*hz, c.hz, 2 * c.hz * c.hz / c.rate + 0.5) << c.rate;
    }
}

TEST_F(WavPitchTest, GivesNoneForQuietShortMissingOrForeignFiles)
{
    EXPECT_FALSE(WavPitch::median(m_dir.filePath("missing.wav")));
    EXPECT_FALSE(WavPitch::median(write("short.wav", 150, 640)));  // not longer than one frame
    QFile text(m_dir.filePath("text.wav"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("RIFF this is not a sound file at all");
    text.close();
    EXPECT_FALSE(WavPitch::median(text.fileName()));

    // A quiet tone (RMS under 0.02) has no voiced frames.
    const QString quiet = m_dir.filePath("quiet.wav");
    SF_INFO info{};
    info.samplerate = 16000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(QFile::encodeName(quiet).constData(), SFM_WRITE, &info);
    const auto tone = test::sine16k(1.0, 150, 0.02f);
    sf_writef_float(file, tone.data(), static_cast<sf_count_t>(tone.size()));
    sf_close(file);
    EXPECT_FALSE(WavPitch::median(quiet));
}

}  // namespace
}  // namespace tolveramin
