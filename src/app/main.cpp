#include "app/instance_channel.h"
#include "app/tolveramin_app.h"
#include "reader/subtitle_reader.h"

#include <QtQml/qqmlextensionplugin.h>

#include <QDir>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Tolveramin_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_MainPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_PreviewPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_JournalPlugin)

using tolveramin::InstanceChannel;

int main(int argc, char** argv)
{
    // Tesseract's OpenMP threads would otherwise spin between recognitions and burn cores
    // while an unchanged zone is read: they sleep instead.
    if (!qEnvironmentVariableIsSet("OMP_WAIT_POLICY")) qputenv("OMP_WAIT_POLICY", "PASSIVE");
    tolveramin::TolveraminApp app(argc, argv);

    // "--show", "--about" and "--quit" speak to the copy that already runs.
    const QStringList args = app.arguments();
    for (const auto& [option, command] :
         {std::pair{QStringLiteral("--quit"), InstanceChannel::Command::Quit},
          std::pair{QStringLiteral("--about"), InstanceChannel::Command::About},
          std::pair{QStringLiteral("--show"), InstanceChannel::Command::Show}}) {
        if (!args.contains(option)) continue;
        if (InstanceChannel::sendToRunning(command)) return 0;
        std::fprintf(stderr, "tolveramin: %s\n", "TOLVERAMIN не запущен.");
        return 1;
    }
    // A file dub asked of a second launch goes to the copy that runs, which dubs it at once.
    if (const tolveramin::CommandLine command = tolveramin::parseCommandLine(args, QDir::currentPath());
        command.dubFile && InstanceChannel::sendDubToRunning(command.dubFile->input, command.dubFile->output, 500)) {
        std::fprintf(stderr, "tolveramin: %s\n", "Дубляж файла передан запущенной программе.");
        return 0;
    }
    // A second launch brings the running window forward instead of starting another copy.
    if (InstanceChannel::sendToRunning(InstanceChannel::Command::Show, 500)) return 0;

    if (!app.start()) {
        std::fprintf(stderr, "tolveramin: %s\n", "Не удалось открыть окно программы.");
        return 1;
    }
    return app.exec();
}
