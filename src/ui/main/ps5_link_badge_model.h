#pragma once

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tolveramin {

// The rules of the console link badge beside the pipeline indicator: for the watch's state
// ("off", "searching", "ok", "lost"), latency, rest mode and the seconds since the console
// was lost: {visible, dot, text, tooltip}. Texts are Russian, to be shown through L10n.tr.
class PS5LinkBadgeModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit PS5LinkBadgeModel(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE static QVariantMap badge(const QString& state, int ms, bool awake, int lostSeconds);
    // Whole seconds from `since` to `now`, cut toward zero; 0 before `since`.
    Q_INVOKABLE static int secondsSince(const QDateTime& since, const QDateTime& now);
    // The dot of a console that answers: green below 40 ms, amber to 149, red from 150.
    [[nodiscard]] static QColor latencyColor(int ms);
};

}  // namespace tolveramin
