#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tolveramin {

// The rules of the self-check sheet: the mark of each result's state and the summary line
// under the list. Results come as {title, state ("ok", "warn", "fail", "info"), detail}, in
// the order the checks ran. Pure; main thread.
class CheckSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit CheckSheetModel(QObject* parent = nullptr);

    // {symbol, color} of a state; "info" is drawn in the secondary text colour.
    Q_INVOKABLE static QVariantMap mark(const QString& state);
    // {shown, text, color}: only after a run with results; warnings and notes count as fine.
    Q_INVOKABLE static QVariantMap summary(const QVariantList& results, bool checking);
    // "Проверяю…" shows while a run has no results yet.
    Q_INVOKABLE static bool startingShown(const QVariantList& results, bool checking)
    {
        return checking && results.isEmpty();
    }
};

}  // namespace tolveramin
