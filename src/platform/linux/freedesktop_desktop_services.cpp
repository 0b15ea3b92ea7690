/*
 * Shows files in the desktop's file manager, opens folders and moves files to the trash.
 * revealFile() asks the file manager over D-Bus and falls back to opening the parent folder when
 * there is no session bus or the call ends in an error. Its callback runs later from the event
 * loop on both routes, through finish() or from the D-Bus watcher. The folder and trash operations
 * return their result directly.
 */
#include "platform/linux/freedesktop_desktop_services.h"

#include "core/diagnostics.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QUrl>

namespace tolveramin {

namespace {

const QString kFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString kFileManagerInterface = QStringLiteral("org.freedesktop.FileManager1");

Failure cannotOpen(const QString& path)
{
    return Failure{FailureKind::NotFound,
                   QStringLiteral("Не удалось открыть папку: в системе нет программы, которая открывает папки."),
                   QStringLiteral("desktop: opening %1 failed").arg(Diagnostics::escaped(path))};
}

void finish(const DesktopServices::Done& done, Result<void> outcome)
{
    // The callback is optional; calling an empty std::function from the timer would throw.
    if (!done) return;
    // Always later, as the contract says, also when the outcome is known at once.
    QTimer::singleShot(0, [done, outcome] { done(outcome); });
}

}  // namespace

FreedesktopDesktopServices::FreedesktopDesktopServices() : FreedesktopDesktopServices(Options{}) {}

FreedesktopDesktopServices::FreedesktopDesktopServices(Options options) : m_options(std::move(options)) {}

void FreedesktopDesktopServices::revealFile(const QString& path, Done done)
{
    // The file manager has its own working directory, so a relative path has to be resolved on
    // this side.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        Diagnostics::write(QStringLiteral("desktop: no session bus, opening the folder of %1")
                               .arg(Diagnostics::escaped(absolute)));
        // The folder is opened at once; only the report of the result is postponed.
        finish(done, openParentFolder(absolute));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(m_options.fileManagerService, kFileManagerPath,
                                                       kFileManagerInterface, QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, m_options.callTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [this, absolute, done = std::move(done)](QDBusPendingCallWatcher* w) {
                         // The watcher has no parent, so this is what frees it. It is deferred
                         // because the watcher is still emitting its signal.
                         w->deleteLater();
                         const QDBusPendingReply<> reply = *w;
                         if (!reply.isError()) {
                             // Already running from the event loop, so the callback can be called
                             // directly without finish().
                             if (done) done(Result<void>());
                             return;
                         }
                         Diagnostics::write(QStringLiteral("desktop: file manager did not show %1 (%2), opening its folder")
                                                .arg(Diagnostics::escaped(absolute), reply.error().name()));
                         // An absent service, an unsupported method and an elapsed time-out all
                         // arrive as errors and lead here.
                         const Result<void> opened = openParentFolder(absolute);
                         if (done) done(opened);
                     });
}

Result<void> FreedesktopDesktopServices::openParentFolder(const QString& absolutePath)
{
    // Works on the text of the path: "/home/u/a.txt" gives "/home/u", whether or not the file
    // exists.
    return openFolder(QFileInfo(absolutePath).absolutePath());
}

Result<void> FreedesktopDesktopServices::openFolder(const QString& path)
{
    // An absolute path starts with "/", so the opener never takes it for an option.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Only a failure to start the opener is seen; its exit code is not.
    if (!QProcess::startDetached(m_options.opener, {absolute})) return cannotOpen(absolute);
    return {};
}

Result<void> FreedesktopDesktopServices::moveToTrash(const QString& path)
{
    // Tested first so that a file already gone gets its own message and kind, since moveToTrash()
    // returns just false.
    if (!QFileInfo::exists(path))
        return Failure{FailureKind::NotFound, QStringLiteral("Файл уже удалён."),
                       QStringLiteral("desktop: nothing to trash at %1").arg(Diagnostics::escaped(path))};
    if (!QFile::moveToTrash(path))
        return Failure{FailureKind::Io, QStringLiteral("Не удалось переместить в корзину."),
                       QStringLiteral("desktop: moving %1 to the trash failed").arg(Diagnostics::escaped(path))};
    return {};
}

}  // namespace tolveramin
