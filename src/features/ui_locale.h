#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <array>
#include <optional>

namespace tolveramin {

class UserDefaults;

// The chosen interface language, kept under "uiLanguage" in the settings store.
//
// One shared instance, made on first use from the stored value ("uk" gives Ukrainian; "ru",
// any other text and no value give Russian) without writing anything back or signalling.
// From then on every assignment to `language`, also of the value it already has, runs the
// change steps: the raw value is stored, L10n switches its language and empties its cache,
// and `uiLanguageChanged()` is emitted. `languageChanged()` (the property's notification,
// which QML bindings follow) is emitted only when the value really changes.
//
// Main thread only: create the shared instance there, before any text is shown, because
// until then every text comes back in Russian.
class UILocale : public QObject {
    Q_OBJECT
    Q_PROPERTY(Language language READ language WRITE setLanguage NOTIFY languageChanged)
    // The languages in the order pickers offer them.
    Q_PROPERTY(QVariantList languages READ languagesForPicker CONSTANT)

public:
    enum Language { Russian, Ukrainian };
    Q_ENUM(Language)

    static constexpr std::array<Language, 2> kAllLanguages{Russian, Ukrainian};

    // The settings key of the chosen language.
    static inline const QString kSettingsKey = QStringLiteral("uiLanguage");
    // The name of the process-wide announcement that `uiLanguageChanged()` stands for; the
    // voice settings reload their voice lists on it.
    static constexpr const char* kUiLanguageChangedNotification = "tolveramin.uiLanguageChanged";

    // The program's instance, on UserDefaults::standard().
    static UILocale& shared();

    // A separate instance on another store, for tests. It drives the same L10n state.
    explicit UILocale(UserDefaults& defaults, QObject* parent = nullptr);

    [[nodiscard]] Language language() const { return m_language; }
    void setLanguage(Language language);

    // "ru" and "uk".
    [[nodiscard]] Q_INVOKABLE static QString rawValue(Language language);
    [[nodiscard]] static std::optional<Language> languageFromRawValue(const QString& raw);

    // Dates, month names and numbers in the interface language, whatever the system's locale.
    [[nodiscard]] QLocale locale() const;

signals:
    void languageChanged();
    // After every assignment to `language`, on the main thread, with no arguments.
    void uiLanguageChanged();

private:
    [[nodiscard]] QVariantList languagesForPicker() const;

    UserDefaults& m_defaults;
    Language m_language = Russian;
};

}  // namespace tolveramin
