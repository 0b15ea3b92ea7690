/*
 * Checks how timed blocks of stereo sound become a recorded track and how the last finished track
 * is copied to a chosen path. No test waits in real time: each moves m_now by hand, and the
 * recorder reads it through the clock function in its options. A run goes start, rendered with a
 * block and its time, then finish, which closes the track at the current m_now. One test also
 * decodes the file to see where the sound lies.
 */
#include "video/dub_recorder.h"
#include "video/dub_track_saver.h"
#include "video/movie_audio_reader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace tolveramin {
namespace {

using namespace std::chrono;
using Clock = DubRecorder::Clock;

class DubRecorderTest : public ::testing::Test {
protected:
    DubRecorder::Options options()
    {
        // The lambda holds this, not a copy of the time, so a recorder already built sees later
        // changes to m_now. The recorder must not outlive the fixture.
        return DubRecorder::Options{m_dir.path(), [this] { return m_now; }};
    }
    static std::vector<float> tone(std::size_t frames)
    {
        std::vector<float> out(frames * 2);
        // Frame i fills items 2i and 2i+1 with the same value, so the frame count given to
        // rendered is half the vector's size.
        for (std::size_t i = 0; i < frames; ++i) out[2 * i] = out[2 * i + 1] = 0.5f * float(std::sin(double(i) * 0.1));
        return out;
    }
    Clock::time_point at(double seconds) const { return m_start + duration_cast<Clock::duration>(duration<double>(seconds)); }

    QTemporaryDir m_dir;
    Clock::time_point m_start = Clock::time_point{} + hours(1);
    Clock::time_point m_now = m_start;
};

TEST_F(DubRecorderTest, LinesLandAtTheirTimeWithSilenceBetweenAndAfter)
{
    DubRecorder recorder(options());
    recorder.start();
    EXPECT_TRUE(recorder.isRecording());
    const std::vector<float> line = tone(4800);
    recorder.rendered(line.data(), 4800, at(1));
    recorder.rendered(line.data(), 4800, at(11));  // 10 s later
    m_now = at(16);                                // finished 5 s after the last line
    const DubRecording::Finished finished = recorder.finish();
    EXPECT_FALSE(recorder.isRecording());
    ASSERT_TRUE(finished.hasFile);
    EXPECT_DOUBLE_EQ(finished.seconds, 16.0);
    EXPECT_DOUBLE_EQ(recorder.lastSeconds(), 16.0);
    ASSERT_TRUE(recorder.lastPath().has_value());
    EXPECT_TRUE(recorder.lastPath()->endsWith(".m4a"));

    // The sound sits at 1 s and 11 s of the decoded track, silence elsewhere.
    const auto decoded = MovieAudioReader::readAll(*recorder.lastPath(), 16000, 1);
    ASSERT_TRUE(decoded.ok());
    EXPECT_NEAR(double(decoded->size()) / 16000, 16.0, 0.1);
    const auto level = [&](double from, double to) {
        double sum = 0;
        for (auto i = std::size_t(from * 16000); i < std::size_t(to * 16000); ++i) sum += std::abs((*decoded)[i]);
        return sum / ((to - from) * 16000);
    };
    // 4800 frames at 48 kHz last 0.1 s, so the first block fills 1.0 to 1.1 s and the window stays
    // 20 ms inside it. A sine with peak 0.5 has a mean absolute value near 0.32, well above the
    // limit.
    EXPECT_GT(level(1.02, 1.08), 0.1);
    EXPECT_GT(level(11.02, 11.08), 0.1);
    EXPECT_LT(level(3, 10), 0.01);
    EXPECT_LT(level(12, 15.9), 0.01);
}

TEST_F(DubRecorderTest, JitterUpTo2400FramesInsertsNoSilence)
{
    struct Case {
        double secondStart;  // the second block's time; the first is at 0.1 s, 0.1 s long
        double seconds;      // the track's length when finished right after the second block
    };
    // 0.24 s is 1920 frames late: written straight after; 0.26 s is 2880 late: silence first.
    for (const Case c : {Case{0.24, 0.3}, Case{0.26, 0.36}}) {
        // The previous pass left m_now at 0.3 s, and the next recorder has to start from m_start
        // again for its times to match.
        m_now = m_start;
        DubRecorder recorder(options());
        recorder.start();
        const std::vector<float> line = tone(4800);
        recorder.rendered(line.data(), 4800, at(0.1));
        // The first block ends at 0.2 s. With 0.24 the second fills 0.2 to 0.3 s; with 0.26 it
        // fills 0.26 to 0.36 s. Finishing exactly at that end leaves no room for closing silence.
        recorder.rendered(line.data(), 4800, at(c.secondStart));
        m_now = at(c.seconds);
        EXPECT_NEAR(recorder.finish().seconds, c.seconds, 1e-9) << c.secondStart;
    }
}

TEST_F(DubRecorderTest, FinishWithoutSoundOrTwiceChangesNothing)
{
    DubRecorder recorder(options());
    EXPECT_FALSE(recorder.finish().hasFile);  // never started
    recorder.start();
    const std::vector<float> line = tone(1000);
    recorder.rendered(line.data(), 1000, at(0));
    m_now = at(2);
    ASSERT_TRUE(recorder.finish().hasFile);
    const QString first = *recorder.lastPath();
    EXPECT_FALSE(recorder.finish().hasFile);  // twice
    recorder.start();
    m_now = at(5);
    EXPECT_FALSE(recorder.finish().hasFile);  // no sound this time
    EXPECT_EQ(recorder.lastPath(), first);
    EXPECT_DOUBLE_EQ(recorder.lastSeconds(), 2.0);
    // Blocks while not recording are ignored.
    recorder.rendered(line.data(), 1000, at(6));
    EXPECT_FALSE(recorder.isRecording());
}

TEST_F(DubRecorderTest, TrackSaverCopiesTheLastRecording)
{
    DubRecorder recorder(options());
    int asked = 0;
    const auto choose = [&](const QString& target) {
        // The returned function outlives the call to choose, so it copies target; asked stays a
        // reference so that the saves share one count.
        return [&asked, target](const QString&) -> std::optional<QString> {
            ++asked;
            return target;
        };
    };
    const QString target = m_dir.filePath("saved.m4a");
    DubTrackSaver::save(recorder, "Дубляж.m4a", choose(target), {});
    EXPECT_EQ(asked, 0);  // nothing recorded yet: no question

    recorder.start();
    const std::vector<float> line = tone(4800);
    recorder.rendered(line.data(), 4800, at(0));
    m_now = at(1);
    ASSERT_TRUE(recorder.finish().hasFile);
    DubTrackSaver::save(recorder, "Дубляж.m4a", choose(target), {});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(QFile(target).size(), QFile(*recorder.lastPath()).size());

    // An existing file goes to the trash; when the trash refuses it stays untouched.
    QStringList trashed;
    // The target exists since the save above, so this one has to ask the trash function before
    // writing.
    DubTrackSaver::save(recorder, "x", choose(target), [&](const QString& p) -> Result<void> {
        trashed << p;
        return Failure{FailureKind::Io, QString(), QStringLiteral("refused")};
    });
    EXPECT_EQ(trashed, QStringList{target});
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_TRUE(QFile::exists(*recorder.lastPath()));
}

}  // namespace
}  // namespace tolveramin
