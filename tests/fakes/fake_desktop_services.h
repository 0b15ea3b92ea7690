#pragma once

#include "platform/desktop_services.h"

#include <QFile>
#include <QStringList>
#include <QTimer>

#include <optional>

namespace tolveramin {

// Records what the program asked the desktop to show, open or trash. A reveal reports back
// on the next turn of the event loop, as the real one does; moving to the trash really
// removes the file, so callers see what they would see.
class FakeDesktopServices final : public DesktopServices {
public:
    QStringList revealed;
    QStringList openedFolders;
    QStringList trashed;
    std::optional<Failure> failure;  // every call fails with it while set

    using DesktopServices::revealFile;
    void revealFile(const QString& path, Done done) override
    {
        revealed << path;
        if (!done) return;
        const std::optional<Failure> outcome = failure;
        QTimer::singleShot(0, [done = std::move(done), outcome] {
            if (outcome) done(*outcome);
            else done(Result<void>());
        });
    }
    Result<void> openFolder(const QString& path) override
    {
        openedFolders << path;
        if (failure) return *failure;
        return {};
    }
    Result<void> moveToTrash(const QString& path) override
    {
        trashed << path;
        if (failure) return *failure;
        QFile::remove(path);
        return {};
    }
};

}  // namespace tolveramin
