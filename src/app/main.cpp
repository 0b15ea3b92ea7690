#include "app/command_line_help.h"
#include "app/instance_channel.h"
#include "app/tolveramin_app.h"
#include "reader/subtitle_reader.h"

#include <QDir>
#include <QFile>
#include <QtQml/qqmlextensionplugin.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <langinfo.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

Q_IMPORT_QML_PLUGIN(Tolveramin_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_MainPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_PreviewPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_JournalPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_GamePlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_VideoPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_SoundPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_CharactersPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_OnboardingPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_VoicesPlugin)

using tolveramin::InstanceChannel;

namespace {

// Tesseract's OpenMP runtime reads its settings once, from its own constructor when the
// dynamic loader brings it in, long before main() runs: a variable set in main() is never
// seen. Nor can it be set any earlier in this process: the C library's own start-up, which
// runs before that constructor, resets the environment to the one the process was started
// with. So the program starts itself again with the settings in its environment, from the
// executable's pre-initialiser, which the loader runs before the constructor of any shared
// library (nothing has been set up yet that the second start would redo).
// The settings: one thread that sleeps when it waits. On a busy machine a team of
// recognition threads crawls (each of its many barriers waits for all of them to get a core)
// and, spinning, burns the cores it waits for; a subtitle zone is small enough for one
// thread. A value the user set is kept.
constexpr const char* kOpenMpSettings[] = {"OMP_WAIT_POLICY=PASSIVE", "OMP_THREAD_LIMIT=1"};

bool hasVariable(char** envp, const char* setting)
{
    const std::size_t name = std::strchr(setting, '=') - setting + 1;  // with the '='
    for (char** e = envp; e && *e; ++e)
        if (std::strncmp(*e, setting, name) == 0) return true;
    return false;
}

void startWithOpenMpSettings(int, char** argv, char** envp)
{
    std::size_t count = 0;
    for (char** e = envp; e && *e; ++e) ++count;
    char* missing[std::size(kOpenMpSettings)];
    std::size_t added = 0;
    for (const char* setting : kOpenMpSettings)
        if (!hasVariable(envp, setting)) missing[added++] = const_cast<char*>(setting);
    if (added == 0) return;
    char** env = static_cast<char**>(std::calloc(count + added + 1, sizeof(char*)));
    if (!env) return;
    std::copy(envp, envp + count, env);
    std::copy(missing, missing + added, env + count);
    ::execve("/proc/self/exe", argv, env);
    std::free(env);  // could not start again: this start goes on with the runtime's defaults
}

[[gnu::used, gnu::section(".preinit_array")]] void (*const kStartWithOpenMpSettings)(int, char**, char**) =
    startWithOpenMpSettings;

}  // namespace

int main(int argc, char** argv)
{
    // "--help" and "--version" answer on the terminal and end, before any window or display.
    {
        QStringList args;
        for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
        if (const std::optional<QString> answer = tolveramin::terminalAnswer(args, QStringLiteral(TOLVERAMIN_VERSION))) {
            std::fputs(answer->toLocal8Bit().constData(), stdout);
            return 0;
        }
    }
    // Sound travels through the program in blocks of a megabyte and more, made and freed on
    // pool threads (a file dub reads a whole movie that way). Blocks that big are mapped and
    // given back as soon as they are freed; otherwise each thread's heap keeps growing to the
    // largest it has held, and a long dub leaves the program tens of megabytes larger.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Started without a UTF-8 locale (a bare session, a service manager), the window titles
    // the window system reads through the C library would lose every Cyrillic letter, and
    // window managers and tools that read the older title property show question marks.
    // Qt takes its locale from the environment when it starts: it is given the UTF-8 variant
    // of the plain locale, whose rules are the same.
    if (!std::setlocale(LC_CTYPE, "") || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        qputenv(qEnvironmentVariableIsSet("LC_ALL") ? "LC_ALL" : "LC_CTYPE", "C.UTF-8");
    // Where the desktop runs a file-chooser portal, the file dialogs are the desktop's own (a
    // desktop that chose a platform theme keeps it).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORMTHEME")
        && QFile::exists(QStringLiteral("/usr/share/dbus-1/services/org.freedesktop.portal.Desktop.service")))
        qputenv("QT_QPA_PLATFORMTHEME", "xdgdesktopportal");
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
