// One main() for every test program: makes the Qt application object first, because
// QObject timers, signals across threads and Qt Quick need one. Tests labelled `gui` run
// under the test environment's X server; the others get the offscreen platform unless a
// platform was chosen.
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

// `name`'s value in the environment the program was started with (before any test changed it).
std::optional<std::string> startingValue(const std::string& name)
{
    std::ifstream file("/proc/self/environ", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::string key = name + '=';
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = all.find('\0', at);
        const std::string entry = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (entry.rfind(key, 0) == 0) return entry.substr(key.size());
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Each test program keeps the program's settings in a folder of its own: the programs run
    // side by side, and one that sets the interface language or a choice stored there must not
    // change what another reads at that moment. The folder goes with the program.
    // A test program that chose its own folder before this (as the interface language's tests
    // do) keeps it.
    QTemporaryDir config;
    const char* now = std::getenv("XDG_CONFIG_HOME");
    const bool chosenByTheProgram = (now ? std::optional<std::string>(now) : std::nullopt) != startingValue("XDG_CONFIG_HOME");
    if (config.isValid() && !chosenByTheProgram) setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
