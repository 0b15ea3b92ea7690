/*
 * Checks the byte layout that pcm16Wav produces by decoding header fields at fixed offsets and
 * comparing the payload after byte 44. The cases cover an empty payload, an odd byte count, and
 * sample rates at and beyond the accepted limits.
 */
#include "core/pcm16_wav.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <limits>

namespace tolveramin {
namespace {

// Does no bounds check, so each test asserts the total size before it reads a field.
quint32 u32At(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 u16At(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }

TEST(Pcm16Wav, EmptySamplesGiveTheBareHeader)
{
    const QByteArray wav = pcm16Wav({}, 24000);
    ASSERT_EQ(wav.size(), 44);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(u32At(wav, 4), 36u);
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32At(wav, 16), 16u);
    EXPECT_EQ(u16At(wav, 20), 1u);   // integer PCM
    EXPECT_EQ(u16At(wav, 22), 1u);   // mono
    EXPECT_EQ(u32At(wav, 24), 24000u);
    EXPECT_EQ(u32At(wav, 28), 48000u);
    EXPECT_EQ(u16At(wav, 32), 2u);
    EXPECT_EQ(u16At(wav, 34), 16u);
    EXPECT_EQ(wav.mid(36, 4), "data");
    EXPECT_EQ(u32At(wav, 40), 0u);
}

TEST(Pcm16Wav, SamplesFollowUnchangedEvenAnOddCount)
{
    const QByteArray samples("\x01\x80\xff", 3);
    const QByteArray wav = pcm16Wav(samples, 16000);
    ASSERT_EQ(wav.size(), 47);
    // 36 header bytes after this field plus 3 of data: no pad byte is counted or appended.
    EXPECT_EQ(u32At(wav, 4), 39u);
    EXPECT_EQ(u32At(wav, 40), 3u);
    EXPECT_EQ(wav.mid(44), samples);
}

TEST(Pcm16Wav, RatesTheHeaderCannotHoldGiveNothing)
{
    for (const qint64 rate : {qint64(0), qint64(-8000), qint64(std::numeric_limits<qint32>::max()) + 1})
        EXPECT_TRUE(pcm16Wav(QByteArray(4, '\0'), rate).isEmpty()) << rate;
    const QByteArray largest = pcm16Wav({}, std::numeric_limits<qint32>::max());
    ASSERT_EQ(largest.size(), 44);
    // Byte rate is rate * 2: 2147483647 * 2 = 4294967294, which still fits an unsigned 32-bit
    // field.
    EXPECT_EQ(u32At(largest, 28), 0xFFFFFFFEu);
}

}  // namespace
}  // namespace tolveramin
