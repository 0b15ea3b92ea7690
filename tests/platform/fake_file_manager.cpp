// A stand-in for the desktop's file manager on the session bus of the test environment: it
// owns "org.freedesktop.FileManager1", answers ShowItems and prints each call as one line
// "ShowItems <uri> <uri>… startup=<id>" on standard output. It prints "ready" once it owns the
// name and ends when its standard input closes (the test that started it ended).
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

class FileManagerStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        std::printf("ShowItems %s startup=%s\n", qPrintable(uris.join(u' ')), qPrintable(startupId));
        std::fflush(stdout);
    }
    void ShowFolders(const QStringList& uris, const QString& startupId)
    {
        std::printf("ShowFolders %s startup=%s\n", qPrintable(uris.join(u' ')), qPrintable(startupId));
        std::fflush(stdout);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "fake file manager: no session bus\n");
        return 2;
    }
    FileManagerStandIn standIn;
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &standIn, QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("org.freedesktop.FileManager1"))) {
        std::fprintf(stderr, "fake file manager: %s\n", qPrintable(bus.lastError().message()));
        return 3;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) app.quit();
    });
    return app.exec();
}

#include "fake_file_manager.moc"
