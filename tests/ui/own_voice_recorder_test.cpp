// The own-voice recorder: on the test environment's sound server, espeak-ng's reading of the
// consent phrase is played into the null sink, whose monitor is the default input, and
// recorded through the libpulse record stream; the length limit and the meter's scale run
// over a scripted input.
#include "ui/studio/own_voice_recorder.h"

#include "fakes/fake_voice_input.h"
#include "platform/linux/pulse_voice_input.h"
#include "platform/voice_input.h"

#include "support/sink_player.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

TEST(OwnVoiceRecorder, RecordsThePhrasePlayedIntoTheDefaultInputAndWritesTheWav)
{
    QTemporaryDir dir;
    const QByteArray voiceWav = testing::espeakRussian(u"Я даю согласие на использование моего голоса в программе."_s,
                                                       dir.filePath(u"phrase.wav"_s));
    if (voiceWav.size() <= 44) GTEST_SKIP() << "espeak-ng rendered nothing";
    auto player = testing::SinkPlayer::fromWav(voiceWav);
    ASSERT_TRUE(player.start()) << "no sound server: run under scripts/test-env";

    PulseVoiceInput input;
    QByteArray played;
    OwnVoiceRecorder recorder(input, [&](QByteArray wav) { played = std::move(wav); });
    // The folder of the recording is the user's alone.
    EXPECT_EQ(QFileInfo(QFileInfo(recorder.path()).absolutePath()).permissions() & 0x0077, 0);
    recorder.play();  // nothing recorded yet: nothing plays, nothing fails
    EXPECT_TRUE(played.isEmpty());

    ASSERT_EQ(recorder.start(), std::nullopt);
    EXPECT_TRUE(recorder.recording());
    // The meter moves with the voice, and the length grows.
    double loudest = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            loudest = std::max(loudest, recorder.level());
            return loudest > 0.3 && recorder.seconds() >= 2.0;
        },
        60000))
        << "level " << loudest << ", seconds " << recorder.seconds();
    recorder.stop();
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(recorder.level(), 0);
    const double seconds = recorder.seconds();
    EXPECT_GE(seconds, 2.0);

    QFile file(recorder.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray wav = file.readAll();
    ASSERT_GT(wav.size(), 44);
    EXPECT_TRUE(wav.startsWith("RIFF"));
    EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 22), 1);       // mono
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 24), 24000u);  // Hz
    EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 34), 16);      // bits
    EXPECT_NEAR((wav.size() - 44) / 2.0 / 24000.0, seconds, 0.05);
    // What was recorded is the voice, not silence.
    double sum = 0;
    const qsizetype count = (wav.size() - 44) / 2;
    for (qsizetype i = 0; i < count; ++i) {
        const double s = qFromLittleEndian<qint16>(wav.constData() + 44 + i * 2) / 32768.0;
        sum += s * s;
    }
    EXPECT_GT(10 * std::log10(sum / double(count) + 1e-12), -40.0);

    recorder.play();
    EXPECT_EQ(played, wav);
    // A new recording removes the last one first; stop() on an idle recorder keeps the length.
    recorder.stop();
    EXPECT_EQ(recorder.seconds(), seconds);
    ASSERT_EQ(recorder.start(), std::nullopt);
    EXPECT_FALSE(QFile::exists(recorder.path()));
    EXPECT_EQ(recorder.seconds(), 0);
    recorder.stop();
}

// The longest recording ends by itself and keeps its length; a refused input says so and
// records nothing.
TEST(OwnVoiceRecorder, StopsAtTheLimitAndReportsAnInputThatCannotOpen)
{
    FakeVoiceInput input;
    OwnVoiceRecorder recorder(input);
    ASSERT_EQ(recorder.start(), std::nullopt);
    EXPECT_EQ(input.limit, std::size_t(24000 * 25));
    input.powerDb = 0;
    input.frames = input.limit;
    QSignalSpy changed(&recorder, &OwnVoiceRecorder::changed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.recording(); }, 30000));
    EXPECT_EQ(recorder.seconds(), 25.0);
    EXPECT_EQ(recorder.level(), 0);
    EXPECT_TRUE(QFile::exists(recorder.path()));

    input.refuse = true;
    EXPECT_EQ(recorder.start(), std::optional<QString>(u"Не удалось начать запись."_s));
    EXPECT_FALSE(recorder.recording());
    EXPECT_FALSE(QFile::exists(recorder.path()));
}

TEST(OwnVoiceRecorder, MeterReadsFiftyDecibelsBelowFullScaleAsSilence)
{
    const QList<QPair<double, double>> cases{{-160, 0}, {-50, 0}, {-25, 0.5}, {-10, 0.8}, {0, 1}, {6, 1}};
    for (const auto& [db, level] : cases) EXPECT_DOUBLE_EQ(OwnVoiceRecorder::levelFor(db), level) << db;
}

}  // namespace
}  // namespace tolveramin
