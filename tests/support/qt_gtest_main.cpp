// One main() for every test program: makes the Qt application object first, because
// QObject timers, signals across threads and Qt Quick need one. Tests labelled `gui` run
// under the test environment's X server; the others get the offscreen platform unless a
// platform was chosen.
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Each test program keeps the program's settings in a folder of its own: the programs run
    // side by side, and one that sets the interface language or a choice stored there must not
    // change what another reads at that moment. The folder goes with the program.
    QTemporaryDir config;
    if (config.isValid()) setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
