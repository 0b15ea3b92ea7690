#pragma once

#include "platform/desktop_services.h"

#include <QString>

namespace tolveramin {

// The desktop's file services on a freedesktop desktop: a file is revealed through the file
// manager's D-Bus interface (org.freedesktop.FileManager1.ShowItems on the session bus, which
// Nautilus, Dolphin, Nemo, Caja and Thunar answer); without one, or when the call fails, the
// folder is opened with the desktop's default handler (xdg-open). Trash is Qt's
// freedesktop trash. Main thread.
class FreedesktopDesktopServices final : public DesktopServices {
public:
    struct Options {
        // The program that opens a folder with its default handler; run directly, with the
        // folder's absolute path as its only argument.
        QString opener = QStringLiteral("xdg-open");
        // The D-Bus name of the file manager (tests register a stand-in under another name
        // only when they must; the standard one is what every desktop uses).
        QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");
        // How long the file manager may take to answer before the folder is opened instead.
        int callTimeoutMs = 5000;
    };

    FreedesktopDesktopServices();
    explicit FreedesktopDesktopServices(Options options);

    using DesktopServices::revealFile;
    void revealFile(const QString& path, Done done) override;
    Result<void> openFolder(const QString& path) override;
    Result<void> moveToTrash(const QString& path) override;

private:
    Result<void> openParentFolder(const QString& absolutePath);

    Options m_options;
};

}  // namespace tolveramin
