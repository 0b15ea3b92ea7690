#include "ui/controls/ui_locale_foreign.h"

#include <QJSEngine>

namespace tolveramin {

UILocale* UILocaleForeign::create(QQmlEngine*, QJSEngine*)
{
    UILocale* locale = &UILocale::shared();
    // Without this the first engine that is destroyed would delete the shared instance.
    QJSEngine::setObjectOwnership(locale, QJSEngine::CppOwnership);
    return locale;
}

}  // namespace tolveramin
