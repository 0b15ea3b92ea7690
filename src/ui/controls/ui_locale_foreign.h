#pragma once

#include "features/ui_locale.h"

#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;

namespace tolveramin {

// Offers UILocale::shared() to QML as the singleton "UILocale" of Tolveramin.Controls:
//     UILocale.language = UILocale.Ukrainian
//     Repeater { model: UILocale.languages … }
// The instance belongs to C++ and outlives every engine.
struct UILocaleForeign {
    Q_GADGET
    QML_FOREIGN(tolveramin::UILocale)
    QML_NAMED_ELEMENT(UILocale)
    QML_SINGLETON

public:
    static UILocale* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);
};

}  // namespace tolveramin
