#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tolveramin {

class VoiceSettings;

// The dubbing-language switch over the voice settings: the four languages as chips (a short
// code and the language's own name) and the chosen one. A chip writes the language even when it
// is chosen already; the settings store it at once and do the rest only on a change. Shared by
// every place that shows the switch. Main thread.
class DubLanguageSwitchModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    // "ru", "uk", "es" or "pt".
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    // The chosen language's own name ("Українська"), through the interface language.
    Q_PROPERTY(QString languageName READ languageName NOTIFY languageChanged)

public:
    explicit DubLanguageSwitchModel(VoiceSettings& settings, QObject* parent = nullptr);

    [[nodiscard]] QString language() const;
    // A code that names no dubbing language is ignored.
    void setLanguage(const QString& code);
    [[nodiscard]] QString languageName() const;

    // The chips in the order Russian, Ukrainian, Spanish, Portuguese: {value, title, name};
    // `title` is the code alone when compact, else "RU · Русский"; texts not yet translated.
    Q_INVOKABLE static QVariantList chips(bool compact);

signals:
    void languageChanged();

private:
    VoiceSettings& m_settings;
};

}  // namespace tolveramin
