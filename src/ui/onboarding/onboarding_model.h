#pragma once

#include "core/dub_language.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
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
    // The access page's help while windows cannot be captured (Russian lines; none with access).
    Q_PROPERTY(QStringList accessHelp READ accessHelpNow NOTIFY changed)
    // The language page: {value, code, name, ready} per dubbing language, names Russian.
    Q_PROPERTY(QVariantList languages READ languageItems NOTIFY changed)
    // Which of the language page's rows stands under the chips (a VoiceStatus).
    Q_PROPERTY(int voiceStatus READ voiceStatusNow NOTIFY changed)
    // The running install's step and its progress (0 … 1) with its percentage.
    Q_PROPERTY(QString progressStep READ progressStep NOTIFY changed)
    Q_PROPERTY(double progressValue READ progressValue NOTIFY changed)
    Q_PROPERTY(QString progressPercent READ progressPercent NOTIFY changed)
    // "Голоса готовы — …" or "Голоса нужно скачать · …", in the interface language.
    Q_PROPERTY(QString voiceText READ voiceText NOTIFY changed)
    // The install's error, in the interface language; empty without one.
    Q_PROPERTY(QString installError READ installErrorText NOTIFY changed)

public:
    enum class Step { Access = 0, Source = 1, Language = 2, Zone = 3 };
    // The language page's row: the base install runs, the second engine's install runs, the
    // voices are there, or they can be downloaded.
    enum class VoiceStatus { Installing = 0, ZonosInstalling = 1, Ready = 2, Offer = 3 };
    Q_ENUM(VoiceStatus)

    // What the check marks are decided from, read afresh on every refresh().
    struct Facts {
        bool screenAccess = false;
        bool windowChosen = false;  // the source is a window, not the whole screen
        bool hasPicture = false;    // the reader's preview holds a picture
        bool localVoices = true;    // the local engine speaks (no cloud service chosen)
        bool hasRussian = false, hasUkrainian = false, hasZonos = false;
        DubLanguage language = DubLanguage::Russian;
        // Capture is refused because the session has no X server (Wayland only), and the
        // refusal's own text otherwise (Russian; empty with access).
        bool waylandOnly = false;
        QString accessRefusal;
        // The local engine's installs.
        bool engineInstalled = false;
        bool installing = false, zonosInstalling = false;
        QString installStep, installError, zonosStep, zonosError;
        double installProgress = 0, zonosProgress = 0;
    };
    // What the language page asks of the local engine.
    struct Engine {
        std::function<void(const QStringList& ru, bool uk)> install;
        std::function<void()> installZonos;
        std::function<void()> cancelInstall;
        std::function<void()> cancelZonos;
        // A base install ended with the engine installed: start its server and reload the
        // voice lists, so that the new voices are offered.
        std::function<void()> useInstalled;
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
    [[nodiscard]] static QStringList accessHelp(const Facts& facts);
    // The download of a language's voices: its size, with the engine's own first download
    // added while the engine is not installed (sizes as written, the addition translated).
    [[nodiscard]] static QString downloadSize(DubLanguage language, const Facts& facts);
    [[nodiscard]] static VoiceStatus voiceStatus(const Facts& facts);
    // The whole percent of `value` (0.999 is "99%"); a value that is not a number is 0.
    [[nodiscard]] static QString percent(double value);

    void setEngine(Engine engine) { m_engine = std::move(engine); }
    // A window of the streaming client (by raw value) is among the reader's sources.
    Q_INVOKABLE static bool clientHasWindow(const QVariantList& sources, const QString& rawValue);

    // A new showing: the step list is decided once, and the first of it is shown.
    Q_INVOKABLE void begin();
    Q_INVOKABLE void goTo(int step);
    Q_INVOKABLE void next();
    Q_INVOKABLE void back();
    // Ends the wizard ("Готово", "Пропустить" and the close button).
    Q_INVOKABLE void finish();
    // The facts changed (access granted, a window chosen, voices installed…). A base install
    // that ended while the wizard is shown starts what it made possible.
    Q_INVOKABLE void refresh();
    // "Скачать": the voices of the dubbing language; Spanish and Portuguese first get the
    // Russian base when it is missing, and the second engine once that has ended.
    Q_INVOKABLE void download();
    // "Отменить" on the running install; the base install's follow-up is dropped with it.
    Q_INVOKABLE void cancelDownload();
    [[nodiscard]] bool zonosAfterBase() const { return m_zonosAfterBase; }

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
    [[nodiscard]] QStringList accessHelpNow() const { return accessHelp(facts()); }
    [[nodiscard]] QVariantList languageItems() const;
    [[nodiscard]] int voiceStatusNow() const { return int(voiceStatus(facts())); }
    [[nodiscard]] QString progressStep() const;
    [[nodiscard]] double progressValue() const;
    [[nodiscard]] QString progressPercent() const { return percent(progressValue()); }
    [[nodiscard]] QString voiceText() const;
    [[nodiscard]] QString installErrorText() const;

signals:
    void changed();
    void finished();

private:
    [[nodiscard]] Facts facts() const { return m_facts ? m_facts() : Facts{}; }

    std::function<Facts()> m_facts;
    Engine m_engine;
    bool m_shown = false;
    bool m_wasInstalling = false;
    bool m_zonosAfterBase = false;
    std::function<void(DubLanguage)> m_chooseLanguage;
    QList<Step> m_steps = stepsFor(false);
    Step m_step = Step::Access;
};

}  // namespace tolveramin
