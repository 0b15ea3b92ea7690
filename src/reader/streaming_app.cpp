/*
 * Holds one fixed table of the known streaming clients and answers lookups from it: by enum value,
 * by stored raw value, or by the id and name of a running application. The table is built on first
 * use and lives until the program ends, so the references and spans handed out stay valid.
 */
#include "reader/streaming_app.h"

#include <array>

namespace tolveramin {

namespace {

// The Linux ids are those the clients' Flatpak builds carry: Steam Link's Flatpak uses the
// same id as its other builds; Chiaki and chiaki-ng speak PlayStation Remote Play.
const std::array<StreamingAppInfo, 3>& table()
{
    // Rows must stand in the order of the enumerators, because streamingAppInfo uses the enum
    // value as the index.
    static const std::array<StreamingAppInfo, 3> rows{{
        {StreamingApp::RemotePlay, QStringLiteral("remotePlay"), QStringLiteral("com.playstation.RemotePlay"),
         QStringLiteral("PS Remote Play"),
         {QStringLiteral("re.chiaki.Chiaki"), QStringLiteral("io.github.streetpea.Chiaki4deck")},
         {QStringLiteral("com.playstation.RemotePlay"), QStringLiteral("re.chiaki.Chiaki"),
          QStringLiteral("io.github.streetpea.Chiaki4deck")},
         QString()},
        {StreamingApp::PxPlay, QStringLiteral("pxPlay"), QStringLiteral("com.grill.psplay.PXPlay"),
         QStringLiteral("PXPlay"), {}, {QStringLiteral("com.grill.psplay.PXPlay")}, QString()},
        {StreamingApp::SteamLink, QStringLiteral("steamLink"), QStringLiteral("com.valvesoftware.SteamLink"),
         QStringLiteral("Steam Link"), {QStringLiteral("com.valvesoftware.steamlink"), QStringLiteral("SteamLink")},
         {QStringLiteral("com.valvesoftware.SteamLink"), QStringLiteral("steamlink")},
         QStringLiteral("https://flathub.org/apps/com.valvesoftware.SteamLink")},
    }};
    return rows;
}

}  // namespace

std::span<const StreamingAppInfo> allStreamingApps() { return table(); }

// A value beyond the table throws std::out_of_range instead of reading past its end.
const StreamingAppInfo& streamingAppInfo(StreamingApp app) { return table().at(std::size_t(app)); }

// Exact comparison, case included; an unknown or empty value gives nothing.
std::optional<StreamingApp> streamingAppFromRawValue(const QString& rawValue)
{
    for (const StreamingAppInfo& row : table())
        if (row.rawValue == rawValue) return row.app;
    return std::nullopt;
}

std::optional<StreamingApp> matchStreamingApp(const std::optional<QString>& bundleID, const QString& appName)
{
    // The id is tried first because it is more exact than a name: "RE.CHIAKI.CHIAKI" gives
    // RemotePlay whatever the application is called. An id that matches no row is no refusal; the
    // name is still tried.
    if (bundleID) {
        for (const StreamingAppInfo& row : table()) {
            if (bundleID->compare(row.bundleID, Qt::CaseInsensitive) == 0) return row.app;
            for (const QString& other : row.alsoKnownAs)
                if (bundleID->compare(other, Qt::CaseInsensitive) == 0) return row.app;
        }
    }
    // The name only has to contain a known phrase, so "PS Remote Play - Living room" matches too.
    // The tests run in order, and a name holding both "steam link" and "remote play" counts as
    // SteamLink. Chiaki has no phrase here, so it is recognised by its id alone.
    const QString name = appName.toLower();
    if (name.contains(QStringLiteral("steam link")) || name.contains(QStringLiteral("steamlink")))
        return StreamingApp::SteamLink;
    if (name.contains(QStringLiteral("remote play")) || name.contains(QStringLiteral("remoteplay")))
        return StreamingApp::RemotePlay;
    if (name.contains(QStringLiteral("pxplay"))) return StreamingApp::PxPlay;
    return std::nullopt;
}

}  // namespace tolveramin
