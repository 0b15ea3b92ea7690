#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tolveramin {

// The rules of the mini view, the compact strip of the tray mode: who speaks, what the
// pipeline does, the avatar and the four round buttons. Takes the reader's published values
// as QML sees them (speaker null when none, gender "female"/"male"/"unknown", tint a number
// 0xRRGGBB or null, pipeline 0–4). Pure; main thread.
class MiniViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit MiniViewModel(QObject* parent = nullptr);

    Q_INVOKABLE static QString title(bool running, const QVariant& speaker, const QString& gender, bool speaking);
    Q_INVOKABLE static QString stateText(bool running, int pipeline);
    // {style, letter}: the name's preset and first character while a named speaker is read,
    // else flare (reading) or dusk (stopped) with no letter.
    Q_INVOKABLE static QVariantMap avatar(bool running, const QVariant& speaker);
    // The speaker's colour, else the given fallback 0xRRGGBB.
    Q_INVOKABLE static QColor tint(const QVariant& speakerTint, int fallback);
    Q_INVOKABLE static double backgroundOpacity(bool speaking) { return speaking ? 0.22 : 0.10; }
    // The four buttons, left to right: {id ("toggle", "skip", "replay", "expand"), icon,
    // primary, help, enabled}. `canSkip` and `canReplay`: the reader offers that action.
    Q_INVOKABLE static QVariantList buttons(bool running, bool speaking, bool historyEmpty, bool canSkip,
                                            bool canReplay);
};

}  // namespace tolveramin
