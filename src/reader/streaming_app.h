#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace tolveramin {

// The remote-play and game-streaming clients the reader treats specially: their window is
// found by the client, not by its title, and its sound is attached once the stream runs.
enum class StreamingApp { RemotePlay, PxPlay, SteamLink };

// One row of the client table. A Linux build of a client joins a row by its ids (Flatpak id
// or WM_CLASS) in `alsoKnownAs` and its desktop entries in `desktopEntries`.
struct StreamingAppInfo {
    StreamingApp app;
    QString rawValue;        // stored and used in source ids ("app:" + raw value)
    QString bundleID;        // the client's own identifier
    QString title;           // shown to the user
    QStringList alsoKnownAs; // other ids of the same client (case is ignored)
    QStringList desktopEntries;  // desktop entry ids that start it, first match wins
    QString storeURL;        // where to get it when it is missing; empty: nowhere
};

[[nodiscard]] std::span<const StreamingAppInfo> allStreamingApps();
[[nodiscard]] const StreamingAppInfo& streamingAppInfo(StreamingApp app);
[[nodiscard]] std::optional<StreamingApp> streamingAppFromRawValue(const QString& rawValue);

// The client a window belongs to: by its id first (ignoring case), else by words in the
// application's name ("steam link"/"steamlink", "remote play"/"remoteplay", "pxplay").
[[nodiscard]] std::optional<StreamingApp> matchStreamingApp(const std::optional<QString>& bundleID,
                                                            const QString& appName);

}  // namespace tolveramin
