// The output volume on the test environment's real sound server: a sink of its own, turned
// down and muted with pactl, and a server that is not there.
#include "platform/linux/pulse_output_volume.h"
#include "platform/sound_fixture.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

bool pactl(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), arguments);
    const bool ok = p.waitForFinished(10000) && p.exitCode() == 0;
    if (!ok) qWarning("pactl %s: %s", qPrintable(arguments.join(' ')), p.readAllStandardError().constData());
    return ok;
}

class PulseOutputVolumeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_sink.ok()) << "no sound server: run under scripts/test-env"; }

    // A sink of this test alone (its name carries the process id, as ctest runs the cases side
    // by side), so that turning it down disturbs no other test.
    testing::PrivateSink m_sink;
    const QString kSink = m_sink.name();
};

TEST_F(PulseOutputVolumeTest, ReadsTheVolumeAndTheMuteSwitchAsTheMixerSetsThem)
{
    struct Case {
        const char* volume;
        const char* mute;
        OutputVolumeReading expected;
    };
    const Case cases[] = {
        {"10%", "0", {10, false}},
        {"15%", "0", {15, false}},
        {"100%", "0", {100, false}},
        {"80%", "1", {80, true}},
    };
    PulseOutputVolume volume(kSink);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        ASSERT_TRUE(pactl({QStringLiteral("set-sink-volume"), kSink, QString::fromLatin1(c.volume)}));
        ASSERT_TRUE(pactl({QStringLiteral("set-sink-mute"), kSink, QString::fromLatin1(c.mute)}));
        EXPECT_EQ(volume.read(), std::optional<OutputVolumeReading>(c.expected));
    }
}

TEST_F(PulseOutputVolumeTest, NothingIsKnownWithoutTheSinkOrTheServer)
{
    EXPECT_EQ(PulseOutputVolume(QStringLiteral("tolveramin_no_such_sink")).read(), std::nullopt);
    const QByteArray server = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/tolveramin-pulse");
    EXPECT_EQ(PulseOutputVolume(kSink).read(), std::nullopt);
    if (server.isEmpty()) qunsetenv("PULSE_SERVER");
    else qputenv("PULSE_SERVER", server);
}

}  // namespace
}  // namespace tolveramin
