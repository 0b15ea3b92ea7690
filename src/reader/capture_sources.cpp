/*
 * Builds the list of sources to pick from and chooses which one to select. build() filters the
 * backend's windows, folds each streaming client's windows into one entry and sorts the result;
 * choose() walks the list it is given in order, so that order decides which of several matches
 * wins. The number stored for a client is only that of the first suitable window met, since
 * CapturePreparation looks the window up again.
 */
#include "reader/capture_sources.h"

#include "core/text.h"
#include "reader/streaming_app.h"

#include <QCollator>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace tolveramin {

QString CaptureSource::label() const
{
    if (!windowID) return kScreenName;
    if (!isStreamingClient() && !title.isEmpty())
        return appName + QStringLiteral(" — ") + text::graphemePrefix(title, 32);
    return appName;
}

namespace CaptureSources {

namespace {

// A window without an application gets this name.
const QString kNamelessApp = QStringLiteral("Окно");

// Sort rank: the whole screen 0, streaming clients 1, other windows 2.
int group(const CaptureSource& source)
{
    if (!source.windowID) return 0;
    return matchStreamingApp(source.bundleID, source.appName) ? 1 : 2;
}

}  // namespace

QList<CaptureSource> build(const CaptureContent& content)
{
    QList<CaptureSource> sources{CaptureSource::wholeScreen()};
    QSet<StreamingApp> clientsSeen;
    // On-screen windows first; a streaming client stays a source while its window is
    // minimised, so that reading it pauses instead of losing its source.
    QList<CaptureWindow> windows;
    for (const CaptureWindow& window : content.windows)
        if (window.onScreen) windows.push_back(window);
    for (const CaptureWindow& window : content.windows)
        if (!window.onScreen && matchStreamingApp(window.bundleID, window.appName)) windows.push_back(window);
    for (const CaptureWindow& window : windows) {
        if (!window.normal || window.own) continue;
        if (window.frame.width() < kMinimumWidth || window.frame.height() < kMinimumHeight) continue;
        const QString appName = window.appName.isEmpty() ? kNamelessApp : window.appName;
        const std::optional<StreamingApp> app = matchStreamingApp(window.bundleID, appName);
        if (!app) {
            sources.push_back({QString::number(window.windowID), window.windowID, appName, window.title,
                               window.bundleID});
            continue;
        }
        // On-screen windows were collected first, so a client's minimised window supplies the
        // number only when no visible one passed the checks above.
        if (clientsSeen.contains(*app)) continue;
        clientsSeen.insert(*app);
        const StreamingAppInfo& info = streamingAppInfo(*app);
        sources.push_back({QStringLiteral("app:") + info.rawValue, window.windowID, info.title, QString(),
                           info.bundleID});
    }
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so sources with equal labels keep the order they were collected in.
    std::stable_sort(sources.begin(), sources.end(), [&](const CaptureSource& a, const CaptureSource& b) {
        const int ga = group(a), gb = group(b);
        if (ga != gb) return ga < gb;
        return collator.compare(a.label(), b.label()) < 0;
    });
    return sources;
}

// Gives the id to switch to, or none to keep the current one. Until didAutoSelect is true the
// current id is not considered, even when it is listed.
std::optional<QString> choose(const QList<CaptureSource>& sources, bool didAutoSelect, const QString& current,
                              const std::optional<QString>& savedKey)
{
    auto listed = [&](const QString& id) {
        return std::any_of(sources.begin(), sources.end(), [&](const CaptureSource& s) { return s.id == id; });
    };
    if (didAutoSelect && listed(current)) return std::nullopt;
    if (savedKey) {
        // Windows with the same bundle id share a key, so the first in list order is taken. The
        // whole screen has no window number and is skipped.
        for (const CaptureSource& s : sources)
            if (s.windowID && s.key() == *savedKey) return s.id;
    }
    for (const CaptureSource& s : sources)
        if (s.windowID && matchStreamingApp(s.bundleID, s.appName)) return s.id;
    return CaptureSource::kScreenID;
}

}  // namespace CaptureSources
}  // namespace tolveramin
