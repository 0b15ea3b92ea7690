/*
 * Connects QML to L10n and UILocale, passing on language changes and building the JavaScript
 * function behind `tr`.
 */
#include "ui/controls/l10n_qml.h"

#include "features/l10n.h"
#include "features/ui_locale.h"

#include <QJSEngine>

namespace tolveramin {

L10nQml* L10nQml::create(QQmlEngine*, QJSEngine* jsEngine)
{
    return new L10nQml(*jsEngine);  // owned by the engine
}

L10nQml::L10nQml(QJSEngine& engine)
{
    UILocale& locale = UILocale::shared();
    connect(&locale, &UILocale::languageChanged, this, &L10nQml::languageChanged);
    // The outer function takes this object as its argument, so the returned `tr` keeps hold of it
    // in a closure and works as a plain property value.
    const QJSValue makeTr = engine.evaluate(QStringLiteral(
        "(function (l10n) { return function tr(text) { return l10n.translate(text) } })"));
    m_tr = makeTr.call({engine.newQObject(this)});
}

QString L10nQml::language() const
{
    return UILocale::rawValue(UILocale::shared().language());
}

void L10nQml::setLanguage(const QString& raw)
{
    if (const auto language = UILocale::languageFromRawValue(raw))
        UILocale::shared().setLanguage(*language);
}

QString L10nQml::translate(const QString& text) const
{
    return L10n::tr(text);
}

}  // namespace tolveramin
