#pragma once

#include "core/dub_language.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tolveramin {

// The first-run wizard's frame: which steps it shows (the access step is left out when the
// screen can already be captured), the step shown now, each step's check mark, the step counter
// and the moves of the stepper, "Назад" and "Далее". It stores nothing: the pages write the
// settings themselves and "Готово" is the caller's `finished`. Main thread.
class OnboardingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    // {step, label, symbol, done, number}: one per shown step, in order; label Russian.
    Q_PROPERTY(QVariantList steps READ stepItems NOTIFY changed)
    Q_PROPERTY(int step READ stepValue NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString counter READ counter NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool isLast READ isLast NOTIFY changed)
    // The dubbing language's raw value ("russian", …), chosen on the language page.
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)

public:
    enum class Step { Access = 0, Source = 1, Language = 2, Zone = 3 };

    // What the check marks are decided from, read afresh on every refresh().
    struct Facts {
        bool screenAccess = false;
        bool windowChosen = false;  // the source is a window, not the whole screen
        bool hasPicture = false;    // the reader's preview holds a picture
        bool localVoices = true;    // the local engine speaks (no cloud service chosen)
        bool hasRussian = false, hasUkrainian = false, hasZonos = false;
        DubLanguage language = DubLanguage::Russian;
    };

    // `chooseLanguage` stores the language page's choice in the voice settings.
    explicit OnboardingModel(std::function<Facts()> facts, std::function<void(DubLanguage)> chooseLanguage = {},
                             QObject* parent = nullptr);

    [[nodiscard]] static std::optional<Step> stepFromValue(int value);
    [[nodiscard]] static QList<Step> stepsFor(bool screenAccess);
    [[nodiscard]] static bool isDone(Step step, const Facts& facts);
    [[nodiscard]] static bool voicesReady(DubLanguage language, const Facts& facts);
    // "Шаг 2 из 3" in the interface language; a step not in the list counts as the first.
    [[nodiscard]] static QString counterText(const QList<Step>& steps, Step step);
    [[nodiscard]] static QString label(Step step);    // Russian
    [[nodiscard]] static QString headingOf(Step step);  // Russian

    // A new showing: the step list is decided once, and the first of it is shown.
    Q_INVOKABLE void begin();
    Q_INVOKABLE void goTo(int step);
    Q_INVOKABLE void next();
    Q_INVOKABLE void back();
    // Ends the wizard ("Готово", "Пропустить" and the close button).
    Q_INVOKABLE void finish();
    // The facts changed (access granted, a window chosen, voices installed…).
    Q_INVOKABLE void refresh() { emit changed(); }

    [[nodiscard]] QList<Step> steps() const { return m_steps; }
    [[nodiscard]] Step step() const { return m_step; }
    [[nodiscard]] QVariantList stepItems() const;
    [[nodiscard]] int stepValue() const { return int(m_step); }
    [[nodiscard]] QString heading() const { return headingOf(m_step); }
    [[nodiscard]] QString symbol() const;
    [[nodiscard]] QString counter() const { return counterText(m_steps, m_step); }
    [[nodiscard]] bool canGoBack() const { return m_steps.indexOf(m_step) > 0; }
    [[nodiscard]] QString language() const;
    // An unknown raw value changes nothing.
    void setLanguage(const QString& language);
    [[nodiscard]] bool isLast() const { return !m_steps.isEmpty() && m_steps.last() == m_step; }

signals:
    void changed();
    void finished();

private:
    std::function<Facts()> m_facts;
    std::function<void(DubLanguage)> m_chooseLanguage;
    QList<Step> m_steps = stepsFor(false);
    Step m_step = Step::Access;
};

}  // namespace tolveramin
