#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tolveramin {

// The rules of the source card (the client tiles' grid, the any-window menu, the zone card's
// sliders and the in-game card) over the reader's published sources. Sources come as QML sees
// them: maps with "id", "windowID" (null for the whole screen), "appName", "title",
// "bundleID" and "label". Pure; main thread.
class SourceCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit SourceCardModel(QObject* parent = nullptr);

    // The menu's windows: sources with a window that belong to no streaming client, in order,
    // as {id, label}.
    Q_INVOKABLE static QVariantList otherWindows(const QVariantList& sources);
    // A window is chosen and it is no streaming client's.
    Q_INVOKABLE static bool plainWindowChosen(const QVariantMap& selected);
    // The tile's second line: the chosen plain window's application, else "выбрать самому".
    Q_INVOKABLE static QString anyWindowLine(const QVariantMap& selected);
    // The hint under the grid shows while the whole screen is the source.
    Q_INVOKABLE static bool wholeScreenChosen(const QVariantMap& selected);
    // Starting to read the whole screen while the window is shown puts the window aside (so the
    // program never reads its own texts): the user is asked first. A stop is never asked.
    Q_INVOKABLE static bool asksBeforeStart(bool running, bool windowShown, const QVariantMap& selected);
    // The question's answer, for the log ("whole screen: asked", "… read", "… cancelled").
    Q_INVOKABLE static void logWholeScreenQuestion(const QString& step);
    // A window of the client (by raw value) is among the sources.
    Q_INVOKABLE static bool clientHasWindow(const QVariantList& sources, const QString& rawValue);
    // A slider's read-out: the fraction in whole percent, cut toward zero.
    Q_INVOKABLE static QString percent(double fraction);
    // The system-wide keys, {keys, title}, as the in-game card lists them.
    Q_INVOKABLE static QVariantList hotKeys();
};

}  // namespace tolveramin
