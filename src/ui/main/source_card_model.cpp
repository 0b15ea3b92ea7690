/*
 * Sorts the published sources into three groups by two tests: hasWindow tells a window from the
 * whole screen, and clientOf tells a streaming client's window from a plain one. The menu, the
 * chosen-source lines and the question before a start are built on these two tests, so a change in
 * either shifts them together. The slider read-out and the hot key list stand apart from the
 * sources.
 */
#include "ui/main/source_card_model.h"

#include "core/diagnostics.h"
#include "features/l10n.h"
#include "platform/global_hot_keys.h"
#include "reader/streaming_app.h"

#include <cmath>

namespace tolveramin {

using namespace Qt::StringLiterals;

namespace {

bool hasWindow(const QVariantMap& source)
{
    const QVariant id = source.value(u"windowID"_s);
    // An empty map has no "windowID" either, so having no selection counts as the whole screen.
    return id.isValid() && !id.isNull();
}

std::optional<StreamingApp> clientOf(const QVariantMap& source)
{
    const QVariant bundle = source.value(u"bundleID"_s);
    // A missing bundle identifier is passed on as nullopt, which keeps it apart from an identifier
    // that is present but empty.
    const std::optional<QString> id = bundle.isValid() && !bundle.isNull() ? std::optional(bundle.toString())
                                                                            : std::nullopt;
    return matchStreamingApp(id, source.value(u"appName"_s).toString());
}

}  // namespace

SourceCardModel::SourceCardModel(QObject* parent) : QObject(parent) {}

QVariantList SourceCardModel::otherWindows(const QVariantList& sources)
{
    QVariantList out;
    for (const QVariant& v : sources) {
        const QVariantMap s = v.toMap();
        if (!hasWindow(s) || clientOf(s)) continue;
        out << QVariantMap{{u"id"_s, s.value(u"id"_s)}, {u"label"_s, s.value(u"label"_s)}};
    }
    return out;
}

bool SourceCardModel::plainWindowChosen(const QVariantMap& selected)
{
    return hasWindow(selected) && !clientOf(selected);
}

QString SourceCardModel::anyWindowLine(const QVariantMap& selected)
{
    if (plainWindowChosen(selected)) return L10n::tr(selected.value(u"appName"_s).toString());
    return L10n::tr(u"выбрать самому"_s);
}

bool SourceCardModel::wholeScreenChosen(const QVariantMap& selected) { return !hasWindow(selected); }

bool SourceCardModel::asksBeforeStart(bool running, bool windowShown, const QVariantMap& selected)
{
    return !running && windowShown && wholeScreenChosen(selected);
}

void SourceCardModel::logWholeScreenQuestion(const QString& step)
{
    static const QStringList kSteps{u"asked"_s, u"read"_s, u"cancelled"_s};
    // Only the three listed words reach the log; any other text from the caller is dropped
    // silently.
    if (kSteps.contains(step)) Diagnostics::write(u"whole screen: "_s + step);
}

bool SourceCardModel::clientHasWindow(const QVariantList& sources, const QString& rawValue)
{
    const std::optional<StreamingApp> app = streamingAppFromRawValue(rawValue);
    if (!app) return false;
    for (const QVariant& v : sources) {
        const QVariantMap s = v.toMap();
        // app holds a value here, so a window that matches no client (nullopt) can never compare
        // equal to it.
        if (hasWindow(s) && clientOf(s) == app) return true;
    }
    return false;
}

QString SourceCardModel::percent(double fraction)
{
    // 0.456 gives "45%" and 0.999 gives "99%". The number goes through the translation together
    // with its sign.
    return L10n::tr(QString::number(qint64(std::trunc(fraction * 100))) + u'%');
}

QVariantList SourceCardModel::hotKeys()
{
    QVariantList rows;
    // Titles are translated on each call, and the table itself holds untranslated UTF-8.
    for (const GlobalHotKeys::Shortcut& s : GlobalHotKeys::kShortcuts)
        rows.append(QVariantMap{{u"keys"_s, u"Ctrl+Alt+"_s + QLatin1Char(s.letter)},
                                {u"title"_s, L10n::tr(QString::fromUtf8(s.title))}});
    return rows;
}

}  // namespace tolveramin
