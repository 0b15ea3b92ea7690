// A program that lowers or reroutes a game's sound and then waits to be killed, so tests can
// see what a crash leaves behind and what the next start gives back.
//   audio_duck_probe STATE_FILE DUCK_SINK volume PID   the game's streams at 15 %
//   audio_duck_probe STATE_FILE DUCK_SINK route PID    through our own output at 15 %
//   audio_duck_probe STATE_FILE DUCK_SINK undo         what a start does first, then exits
// SIGTERM ends it cleanly, as it ends the program.
#include "core/quit_signals.h"
#include "platform/linux/pulse_audio_router.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace {

class Quieter final : public tolveramin::AudioProcessor {
public:
    void prepare(const tolveramin::AudioFormat& format) override { m_channels = format.channels; }
    void process(const float* in, float* out, std::size_t frames) noexcept override
    {
        for (std::size_t i = 0; i < frames * std::size_t(m_channels); ++i) out[i] = 0.15f * in[i];
    }

private:
    int m_channels = 2;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) return 2;
    tolveramin::PulseAudioRouter::Options options;
    options.stateFile = args.at(1);
    options.duckSinkName = args.at(2);
    tolveramin::PulseAudioRouter router(options);
    const QString mode = args.at(3);
    if (mode == QStringLiteral("undo")) {
        router.undoLeftoverRouting();
        return 0;
    }
    if (args.size() < 5) return 2;
    const tolveramin::AudioApplication game{args.at(4).toLongLong(), std::nullopt, {}};
    Quieter quieter;
    std::unique_ptr<tolveramin::AudioVolume> volume;
    std::unique_ptr<tolveramin::AudioRoute> route;
    if (mode == QStringLiteral("volume")) {
        auto made = router.controlVolume(game);
        if (!made || !made.value()->setFactor(0.15)) return 1;
        volume = std::move(made.value());
    } else {
        auto made = router.routeThrough(game, quieter);
        if (!made) {
            std::fprintf(stderr, "%s\n", qPrintable(made.failure().logText));
            return 1;
        }
        route = std::move(made.value());
    }
    // SIGTERM, SIGINT and SIGHUP end it as they end the program: the event loop stops and
    // the volume or route is given back on the way out.
    tolveramin::QuitSignals quitSignals;
    QObject::connect(&quitSignals, &tolveramin::QuitSignals::received, &app, &QCoreApplication::quit);
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
