/*
 * Describes each streaming client's tile from three facts: whether the launcher finds its desktop
 * entry, whether it has a store page, and what its window is doing. tile gathers these facts for a
 * raw value and hands them to tileFor, which applies the rule without touching the launcher. QML
 * lists the raw values from clients and asks for one tile at a time.
 */
#include "ui/main/streaming_clients_model.h"

#include "features/l10n.h"
#include "platform/app_launcher.h"
#include "reader/streaming_app.h"

namespace tolveramin {

using namespace Qt::StringLiterals;

StreamingClientsModel::StreamingClientsModel(AppLauncher* launcher, QObject* parent)
    : QObject(parent), m_launcher(launcher)
{
}

QStringList StreamingClientsModel::clients() const
{
    QStringList out;
    for (const StreamingAppInfo& info : allStreamingApps()) out << info.rawValue;
    return out;
}

QVariantMap StreamingClientsModel::tile(const QString& rawValue, bool hasWindow, bool isLaunching) const
{
    const std::optional<StreamingApp> app = streamingAppFromRawValue(rawValue);
    // An unknown raw value gives an empty map, without the "enabled" key or any other.
    if (!app) return {};
    const StreamingAppInfo& info = streamingAppInfo(*app);
    const bool installed = m_launcher && !m_launcher->findApplication(info.desktopEntries).isEmpty();
    // A client's window that the source list holds is the sign that it runs.
    const Tile t = tileFor(info.title, installed, !info.storeURL.isEmpty(), hasWindow, hasWindow, isLaunching);
    return {{u"name"_s, t.name},       {u"status"_s, t.status}, {u"tooltip"_s, t.tooltip},
            {u"enabled"_s, t.enabled}, {u"dimmed"_s, t.dimmed}, {u"mark"_s, t.mark}};
}

StreamingClientsModel::Tile StreamingClientsModel::tileFor(const QString& name, bool installed, bool store,
                                                           bool running, bool hasWindow, bool launching)
{
    Tile t;
    t.name = L10n::tr(name);
    if (installed) {
        // The first match wins: launching hides the window states, and running matters only when
        // hasWindow is false.
        t.status = launching   ? L10n::tr(u"открываю…"_s)
                   : hasWindow ? L10n::tr(u"окно найдено"_s)
                   : running   ? L10n::tr(u"показать окно"_s)
                               : L10n::tr(u"открыть"_s);
        // The untranslated name is put in first, so the key given to the translation is the whole
        // sentence with the name inside.
        t.tooltip = L10n::tr(u"Открыть "_s + name + u" и выбрать его окно"_s);
        t.enabled = !launching;
    } else if (store) {
        t.status = L10n::tr(u"есть на Flathub"_s);
        t.tooltip = L10n::tr(name + u" не установлен — открыть страницу на Flathub"_s);
        // The tile can still be pressed for a client that is not installed, because it leads to
        // the store page; without such a page it is disabled.
        t.enabled = !launching;
    } else {
        t.status = L10n::tr(u"не установлен"_s);
        t.tooltip = L10n::tr(name + u" не установлен"_s);
        t.enabled = false;
    }
    t.dimmed = !installed;
    // The mark does not depend on installed: a client whose window is found gets the check even on
    // a dimmed tile.
    t.mark = launching ? u"spinner"_s : hasWindow ? u"check"_s : QString();
    return t;
}

}  // namespace tolveramin
