#include "app/instance_channel.h"
#include "app/tolveramin_app.h"
#include "reader/subtitle_reader.h"

#include <QDir>
#include <QtQml/qqmlextensionplugin.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include <langinfo.h>
#include <malloc.h>

Q_IMPORT_QML_PLUGIN(Tolveramin_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_MainPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_PreviewPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_JournalPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_AccountPlugin)

using tolveramin::InstanceChannel;

int main(int argc, char** argv)
{
    // Sound travels through the program in blocks of a megabyte and more, made and freed on
    // pool threads (a file dub reads a whole movie that way). Blocks that big are mapped and
    // given back as soon as they are freed; otherwise each thread's heap keeps growing to the
    // largest it has held, and a long dub leaves the program tens of megabytes larger.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Tesseract's OpenMP threads would otherwise spin between recognitions and burn cores
    // while an unchanged zone is read: they sleep instead.
    if (!qEnvironmentVariableIsSet("OMP_WAIT_POLICY")) qputenv("OMP_WAIT_POLICY", "PASSIVE");
    // Started without a UTF-8 locale (a bare session, a service manager), the window titles
    // the window system reads through the C library would lose every Cyrillic letter, and
    // window managers and tools that read the older title property show question marks.
    // Qt takes its locale from the environment when it starts: it is given the UTF-8 variant
    // of the plain locale, whose rules are the same.
    if (!std::setlocale(LC_CTYPE, "") || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        qputenv(qEnvironmentVariableIsSet("LC_ALL") ? "LC_ALL" : "LC_CTYPE", "C.UTF-8");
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
    // A link of our URL scheme (the desktop opens the program with the e-mail's sign-in link)
    // goes to the copy that runs; a first launch takes it itself once its window is up.
    QString link;
    for (const QString& arg : args.mid(1))
        if (arg.startsWith(QLatin1String("tolveramin:"), Qt::CaseInsensitive)) link = arg;
    if (!link.isEmpty() && InstanceChannel::sendLinkToRunning(link, 500)) return 0;
    // A second launch brings the running window forward instead of starting another copy.
    if (link.isEmpty() && InstanceChannel::sendToRunning(InstanceChannel::Command::Show, 500)) return 0;

    if (!app.start()) {
        std::fprintf(stderr, "tolveramin: %s\n", "Не удалось открыть окно программы.");
        return 1;
    }
    if (!link.isEmpty()) app.openLink(link);
    return app.exec();
}
