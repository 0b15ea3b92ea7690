#pragma once

#include "platform/app_launcher.h"

#include <QHash>
#include <QList>
#include <QTimer>

#include <optional>

namespace tolveramin {

// Applications that are "installed" when the test says so; launches and opened pages are
// recorded, and a launch reports back on the next turn of the event loop, as a real one does.
class FakeAppLauncher final : public AppLauncher {
public:
    QHash<QString, QString> installed;  // desktop id → entry path
    std::optional<Failure> launchFailure;
    // Runs when a launch succeeds, before its outcome is reported (e.g. to show the window).
    std::function<void()> onLaunched;
    QStringList launched;
    QList<QUrl> opened;

    QString findApplication(const QStringList& ids) const override
    {
        for (const QString& id : ids)
            if (installed.contains(id)) return installed.value(id);
        return {};
    }
    void launch(const QString& entry, std::function<void(Result<void>)> done) override
    {
        launched << entry;
        const std::optional<Failure> failure = launchFailure;
        if (!failure && onLaunched) onLaunched();
        QTimer::singleShot(0, [done = std::move(done), failure] {
            if (failure) done(*failure);
            else done(Result<void>());
        });
    }
    Result<void> openUrl(const QUrl& url) override
    {
        opened << url;
        return {};
    }
};

}  // namespace tolveramin
