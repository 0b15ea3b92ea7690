#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;

namespace tolveramin {

// The QML singleton "L10n" of Tolveramin.Controls:
//     Label { text: L10n.tr("Голоса") }
//     MenuItem { checked: L10n.language === "uk"; onTriggered: L10n.language = "uk" }
// Write the Russian literal right in the call, so the source scan finds it and checks that
// data/l10n/uk.json holds its Ukrainian form.
//
// Why a plain binding `text: L10n.tr("Голоса")` is evaluated again when the language
// changes: `tr` is not a method but a property whose value is a JavaScript function (it calls
// L10n::tr) and whose NOTIFY signal is languageChanged. Evaluating the binding reads the
// property `tr`, so the binding depends on it, and a language change re-runs it. A
// Q_INVOKABLE method would not make the binding depend on anything.
//
// `language` is the raw value, "ru" or "uk", of UILocale::shared().language; writing it
// runs UILocale's change steps (also for the current value). Other texts are ignored.
// One instance per engine, on the main thread.
class L10nQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(L10n)
    QML_SINGLETON
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QJSValue tr READ trFunction NOTIFY languageChanged)

public:
    static L10nQml* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    [[nodiscard]] QString language() const;
    void setLanguage(const QString& raw);

    // What the function `tr` calls. Views call L10n.tr, whose bindings follow the language.
    [[nodiscard]] Q_INVOKABLE QString translate(const QString& text) const;

signals:
    void languageChanged();

private:
    explicit L10nQml(QJSEngine& engine);
    [[nodiscard]] QJSValue trFunction() const { return m_tr; }

    QJSValue m_tr;
};

}  // namespace tolveramin
