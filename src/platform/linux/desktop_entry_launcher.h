#pragma once

#include "platform/app_launcher.h"

#include <QStringList>

#include <optional>

namespace tolveramin {

// Starts applications from their freedesktop desktop entries: the Exec line is split by the
// entry format's quoting rules and run directly (no shell), with the field codes dropped since
// no files or links are passed. Web pages open through xdg-open. Main thread.
class DesktopEntryLauncher final : public AppLauncher {
public:
    // The folders searched for "applications/<id>.desktop": $XDG_DATA_HOME, $XDG_DATA_DIRS and
    // Flatpak's exports, read from the environment now.
    DesktopEntryLauncher();
    explicit DesktopEntryLauncher(QStringList dataFolders);

    [[nodiscard]] QString findApplication(const QStringList& desktopIDs) const override;
    void launch(const QString& desktopEntry, std::function<void(Result<void>)> done) override;
    Result<void> openUrl(const QUrl& url) override;

    // The program and its arguments of an Exec value; none when it is malformed or empty.
    [[nodiscard]] static std::optional<QStringList> splitExec(const QString& exec);

private:
    QStringList m_dataFolders;
};

}  // namespace tolveramin
