#pragma once

#include "core/result.h"

#include <QString>

#include <functional>

namespace tolveramin {

// What the program asks of the desktop about files: show one in the file manager, open a
// folder, move something to the trash. Every "show it to me" of the program (an exported
// preset, the browser extension's folder, a dubbed movie, the data folder) goes through here.
// Main thread.
class DesktopServices {
public:
    using Done = std::function<void(Result<void>)>;

    virtual ~DesktopServices() = default;

    // Shows the file (or folder) selected in the desktop's file manager; when no file manager
    // answers, opens the folder that holds it instead. Returns at once: `done`, when given,
    // runs later on the main thread with the outcome (a failure only when neither worked).
    virtual void revealFile(const QString& path, Done done) = 0;
    void revealFile(const QString& path) { revealFile(path, {}); }

    // Opens a folder with the desktop's default handler for folders.
    virtual Result<void> openFolder(const QString& path) = 0;

    // Moves a file or folder to the desktop's trash.
    virtual Result<void> moveToTrash(const QString& path) = 0;
};

}  // namespace tolveramin
