/*
 * Finds an installed program by its desktop id and starts it, and hands web links to xdg-open. The
 * constructor fixes an ordered folder list; findApplication() walks it and returns the path of the
 * first usable entry, which is what launch() expects. launch() reads that entry again from disk,
 * so one that vanished in between is reported as a failure through the callback. Programs are
 * started detached: a failed start is noticed, a later exit is not.
 */
#include "platform/linux/desktop_entry_launcher.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace tolveramin {

namespace {

// The defaults describe an entry that cannot be used: readEntry() returns them when the file does
// not open, and findApplication() then rejects it as not an application.
struct DesktopEntry {
    QString exec;
    QString tryExec;
    bool hidden = false;
    bool application = false;
};

DesktopEntry readEntry(const QString& path)
{
    DesktopEntry entry;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return entry;
    bool inMain = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            // Other groups, such as "[Desktop Action new-window]", can have an Exec of their own,
            // which would overwrite the program's if it were read.
            inMain = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inMain || line.startsWith(u'#')) continue;
        // Split at the first "=" only, so "Exec=env A=1 app" keeps the value "env A=1 app". Blank
        // lines give -1 and a line with no key gives 0; both are skipped.
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QStringLiteral("Exec")) entry.exec = value;
        else if (key == QStringLiteral("TryExec")) entry.tryExec = value;
        else if (key == QStringLiteral("Hidden")) entry.hidden = value == QStringLiteral("true");
        else if (key == QStringLiteral("Type")) entry.application = value == QStringLiteral("Application");
    }
    return entry;
}

Failure cannotStart(const QString& why, const QString& log)
{
    return Failure{FailureKind::NotFound, why, QStringLiteral("launch: ") + log};
}

}  // namespace

DesktopEntryLauncher::DesktopEntryLauncher()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty()) home = QDir::homePath() + QStringLiteral("/.local/share");
    // The order is the search order: the user's own folders come before the system ones.
    m_dataFolders << home << home + QStringLiteral("/flatpak/exports/share");
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
    m_dataFolders << dirs.split(u':', Qt::SkipEmptyParts);
    m_dataFolders << QStringLiteral("/var/lib/flatpak/exports/share");
    // XDG_DATA_DIRS may already name a Flatpak folder. The first occurrence is kept, so the search
    // order does not change.
    m_dataFolders.removeDuplicates();
}

DesktopEntryLauncher::DesktopEntryLauncher(QStringList dataFolders) : m_dataFolders(std::move(dataFolders)) {}

QString DesktopEntryLauncher::findApplication(const QStringList& desktopIDs) const
{
    // Ids are the outer loop, so an earlier id found in the last folder still wins over a later id
    // in the first.
    for (const QString& id : desktopIDs) {
        // Ids come from our own table, but a path separator would leave the folder.
        if (id.isEmpty() || id.contains(u'/')) continue;
        for (const QString& folder : m_dataFolders) {
            const QString path = folder + QStringLiteral("/applications/") + id + QStringLiteral(".desktop");
            if (!QFile::exists(path)) continue;
            const DesktopEntry entry = readEntry(path);
            if (!entry.application || entry.hidden || entry.exec.isEmpty()) continue;
            // TryExec may be a bare name, looked up in PATH, or a path, for which it is enough
            // that the file exists.
            if (!entry.tryExec.isEmpty() && QStandardPaths::findExecutable(entry.tryExec).isEmpty()
                && !QFile::exists(entry.tryExec))
                continue;
            return path;
        }
    }
    return {};
}

std::optional<QStringList> DesktopEntryLauncher::splitExec(const QString& exec)
{
    QStringList words;
    QString word;
    // inWord is kept apart from word so that an empty quoted argument counts: app "" gives two
    // words, the second one empty.
    bool inWord = false, quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            // Inside quotes a backslash makes the next character literal, so "a\"b" gives a"b and
            // the inner quote does not end the word.
            if (c == u'\\' && i + 1 < exec.size()) {
                word += exec.at(++i);
            } else if (c == u'"') {
                quoted = false;
            } else {
                word += c;
            }
            continue;
        }
        if (c == u'"') {
            quoted = inWord = true;
        } else if (c == u' ' || c == u'\t') {
            if (inWord) words << word;
            word.clear();
            inWord = false;
        } else if (c == u'%' && i + 1 < exec.size()) {
            // A dropped code leaves inWord alone, so "app %U" gives just "app" with no empty
            // argument after it, while "100%%" gives "100%".
            const QChar code = exec.at(++i);
            if (code == u'%') {
                word += u'%';
                inWord = true;
            }
            // Every other field code stands for files, links, the icon or the name: none are passed.
        } else {
            word += c;
            inWord = true;
        }
    }
    // An unclosed quote makes the whole value malformed; no partial command is returned.
    if (quoted) return std::nullopt;
    if (inWord) words << word;
    // A returned list has at least one word, which lets launch() call first() without a check.
    if (words.isEmpty()) return std::nullopt;
    return words;
}

void DesktopEntryLauncher::launch(const QString& desktopEntry, std::function<void(Result<void>)> done)
{
    Result<void> outcome;
    const DesktopEntry entry = readEntry(desktopEntry);
    const std::optional<QStringList> command = splitExec(entry.exec);
    if (!command) {
        outcome = cannotStart(QStringLiteral("в описании программы нет команды запуска"),
                              QStringLiteral("no usable Exec in %1").arg(desktopEntry));
    } else {
        QProcess process;
        process.setProgram(command->first());
        process.setArguments(command->mid(1));
        // A detached program otherwise inherits this process's standard streams and would write
        // into its output.
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        if (!process.startDetached()) {
            outcome = cannotStart(QStringLiteral("программа «%1» не запускается").arg(command->first()),
                                  QStringLiteral("start of %1 failed").arg(desktopEntry));
        }
    }
    // Both outcomes are reported from the event loop, after launch() has returned. done is called
    // without a test, so it must not be empty.
    QTimer::singleShot(0, [done = std::move(done), outcome] { done(outcome); });
}

Result<void> DesktopEntryLauncher::openUrl(const QUrl& url)
{
    if (!url.isValid() || (url.scheme() != QStringLiteral("https") && url.scheme() != QStringLiteral("http")))
        return Failure{FailureKind::InvalidInput, QStringLiteral("Эту ссылку нельзя открыть."),
                       QStringLiteral("launch: refused to open a non-web address")};
    // Success means that xdg-open started, not that a page was shown.
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)}))
        return Failure{FailureKind::NotFound, QStringLiteral("Не удалось открыть браузер (нет программы xdg-open)."),
                       QStringLiteral("launch: xdg-open did not start")};
    return {};
}

}  // namespace tolveramin
