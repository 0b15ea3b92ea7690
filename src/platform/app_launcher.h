#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace tolveramin {

// Finds and opens installed applications by their desktop entries, and opens web pages.
// Main thread.
class AppLauncher {
public:
    virtual ~AppLauncher() = default;

    // The desktop entry file of the first of `desktopIDs` that is installed ("<id>.desktop" in
    // the user's and the system's application folders, Flatpak's exports included); empty
    // when none is.
    [[nodiscard]] virtual QString findApplication(const QStringList& desktopIDs) const = 0;

    // Starts the application of a desktop entry. `done` runs later on the main thread with
    // the outcome of the start (not of the application's own start-up).
    virtual void launch(const QString& desktopEntry, std::function<void(Result<void>)> done) = 0;

    // Opens a web page in the user's browser.
    virtual Result<void> openUrl(const QUrl& url) = 0;
};

}  // namespace tolveramin
