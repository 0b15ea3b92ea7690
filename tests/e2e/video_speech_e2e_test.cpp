// Video mode by ear, end to end: `tolveramin` itself listens to a video playing in a window
// (the fixture window posing as a video player, its sound an English sentence spoken by
// espeak-ng every few seconds), recognises the speech with its local voice server, translates
// it into Spanish through Apertium and speaks it while the video is silent. Runs under
// scripts/test-env.
#include "game_mode_session.h"

#include "support/pcm_wav.h"

#include <QJsonObject>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::GameModeSession;
using Time = GameModeSession::Clock::time_point;

const QString kSentence = QStringLiteral("this is a test of the speech recognition system");
constexpr double kCycle = 7.5;  // the sentence, then silence, over and over

// The video's sound: the sentence in espeak-ng's Klatt voice (the one the recogniser hears
// best), then silence to the end of each cycle, for four minutes. Gives the sentence's length.
std::optional<double> writeVideoSound(const QString& file)
{
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("en-us+klatt"), QStringLiteral("-p"),
                                               QStringLiteral("50"), QStringLiteral("-s"), QStringLiteral("140"),
                                               QStringLiteral("--stdout"), kSentence});
    if (!espeak.waitForFinished(20000) || espeak.exitCode() != 0) return std::nullopt;
    const QByteArray wav = espeak.readAllStandardOutput();
    if (wav.size() < 44 + 2000 || !wav.startsWith("RIFF")) return std::nullopt;
    const int rate = int(qFromLittleEndian<quint32>(wav.constData() + 24));
    std::vector<double> cycle;
    for (qsizetype i = 44; i + 1 < wav.size(); i += 2) cycle.push_back(qFromLittleEndian<qint16>(wav.constData() + i) / 32768.0);
    const double spoken = double(cycle.size()) / rate;
    if (spoken > kCycle - 4) return std::nullopt;
    cycle.resize(std::size_t(kCycle * rate), 0.0);
    std::vector<double> samples;
    while (samples.size() < std::size_t(240 * rate)) samples.insert(samples.end(), cycle.begin(), cycle.end());
    if (!testing::writePcm16Wav(file, samples, 1, rate)) return std::nullopt;
    return spoken;
}

TEST(VideoSpeechEndToEnd, SpeechHeardInAVideoIsSpokenInSpanish)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    if (!QFileInfo::exists(QStringLiteral("/usr/share/pocketsphinx/model/en-us/en-us/mdef")))
        GTEST_SKIP() << "PocketSphinx's English model is not installed";
    GameModeSession session;
    ASSERT_TRUE(session.prepare({{"appMode", "video"}, {"videoMethod", "speech"}, {"videoSourceLanguage", "en"},
                                 {"dubLanguage", "spanish"}, {"sourceKey", "VideoPlayer"}, {"autoStart", false},
                                 {"videoSeparateVoices", false}}));
    // The session plays its "tone.wav" as the window's sound: here the video's speech.
    const std::optional<double> spoken = writeVideoSound(session.path("tone.wav"));
    ASSERT_TRUE(spoken.has_value()) << "espeak-ng made no speech";
    ASSERT_TRUE(session.startMonitor()) << "no monitor of the default sink";
    const Time playing = GameModeSession::Clock::now();
    ASSERT_TRUE(session.startFixtureAs(QStringLiteral("VideoPlayer"), QStringLiteral("videoplayer"), QStringLiteral("Movie"), {}));
    ASSERT_TRUE(session.startProgram());
    ASSERT_TRUE(testing::waitUntil([&] { return session.pressStart(); }, 30000))
        << "the main window never showed:\n" << session.file("program.out").toStdString();
    ASSERT_TRUE(testing::waitUntil([&] { return !session.logWith(QStringLiteral("video start: speech ")).isEmpty(); }, 30000))
        << "listening did not start:\n" << session.log().join(u'\n').toStdString();
    EXPECT_FALSE(session.logWith(QStringLiteral("video speech (Whisper): listening en")).isEmpty());

    // The next whole sentence is heard, recognised and translated. Listening may begin in the
    // middle of one: its tail is heard as a phrase of its own first, so the test waits for a
    // line that holds most of the sentence.
    const auto sentenceWords = [](const QString& heard) {
        int words = 0;
        for (const QString& w : kSentence.split(u' ')) words += heard.split(u' ', Qt::SkipEmptyParts).contains(w);
        return words;
    };
    QString heard, spanish, line;
    const auto wholeSentenceVoiced = [&] {
        for (const QString& voicedLine : session.logWith(QStringLiteral("video line en>es "))) {
            const qsizetype arrow = voicedLine.indexOf(QStringLiteral(" → "));
            if (arrow <= 0) continue;
            const QString text = voicedLine.left(arrow).section(QStringLiteral(": "), 1);
            if (sentenceWords(text) < 4) continue;
            line = voicedLine;
            heard = text;
            spanish = voicedLine.mid(arrow + 3);
            return true;
        }
        return false;
    };
    ASSERT_TRUE(testing::waitUntil(wholeSentenceVoiced, 40000))
        << "the sentence was not heard and voiced:\n" << session.log().join(u'\n').toStdString();
    const Time voiced = GameModeSession::Clock::now();
    EXPECT_FALSE(spanish.trimmed().isEmpty()) << line.toStdString();
    EXPECT_NE(spanish.trimmed(), heard.trimmed()) << line.toStdString();

    // ...and spoken while the video is silent: voice on the sink where the video has none.
    const auto inSilence = [&](Time t) {
        const double phase = std::fmod(std::chrono::duration<double>(t - playing).count(), kCycle);
        return phase > *spoken + 0.6 && phase < kCycle - 0.3;
    };
    const auto dubHeard = [&] {
        for (Time t = voiced - std::chrono::seconds(2); t + std::chrono::milliseconds(10) <= session.lastSampleTime();
             t += std::chrono::milliseconds(10))
            if (inSilence(t) && session.voicePower(t, 0.01) > 1e-6) return true;
        return false;
    };
    EXPECT_TRUE(testing::waitUntil(dubHeard, 20000)) << "the dub was not heard:\n" << session.log().join(u'\n').toStdString();
}

}  // namespace
}  // namespace tolveramin
