// The output volume on the test environment's real sound server: a sink of its own, turned
// down and muted with pactl, and a server that is not there.
#include "platform/linux/pulse_output_volume.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

bool pactl(const QStringList& arguments, QString* output = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), arguments);
    if (!p.waitForFinished(10000) || p.exitCode() != 0) return false;
    if (output) *output = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return true;
}

class PulseOutputVolumeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A sink of this test alone, so that turning it down disturbs no other test.
        ASSERT_TRUE(pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                           QStringLiteral("sink_name=") + kSink}, &m_module))
            << "no sound server: run under scripts/test-env";
    }
    void TearDown() override
    {
        if (!m_module.isEmpty()) (void)pactl({QStringLiteral("unload-module"), m_module});
    }

    const QString kSink = QStringLiteral("tolveramin_volume_test");
    QString m_module;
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
