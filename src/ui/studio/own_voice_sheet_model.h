#pragma once

#include "core/gender.h"
#include "core/result.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tolveramin {

class OwnVoiceRecorder;
class VoiceSettings;

// The sheet that makes a new local voice from the user's own voice: the voice's name and
// gender, the consent tick, the recording of the fixed consent phrase (8–20 s asked, 6 s
// accepted), its check by speech recognition, and the import into the local voice server.
// open() starts the sheet's input afresh; a creation under way goes on after the sheet closes.
// Texts come out in the interface language, except the consent phrase (Russian in every
// interface language). Main thread.
class OwnVoiceSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_MOC_INCLUDE("ui/studio/own_voice_recorder.h")
    Q_PROPERTY(tolveramin::OwnVoiceRecorder* recorder READ recorder CONSTANT)
    // The sheet is open.
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    // "male" or "female".
    Q_PROPERTY(QString gender READ gender WRITE setGender NOTIFY changed)
    Q_PROPERTY(bool consent READ consent WRITE setConsent NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString consentPhrase READ consentPhrase CONSTANT)
    // The record button: its title, symbol and whether it answers.
    Q_PROPERTY(QString recordTitle READ recordTitle NOTIFY changed)
    Q_PROPERTY(QString recordSymbol READ recordSymbol NOTIFY changed)
    Q_PROPERTY(bool recordEnabled READ recordEnabled NOTIFY changed)
    Q_PROPERTY(QString elapsed READ elapsed NOTIFY changed)
    Q_PROPERTY(bool recorded READ recorded NOTIFY changed)
    Q_PROPERTY(bool tooShort READ tooShort NOTIFY changed)
    Q_PROPERTY(bool createEnabled READ createEnabled NOTIFY changed)

public:
    static constexpr double kShortestSeconds = 6.0;

    struct Parts {
        OwnVoiceRecorder* recorder = nullptr;  // required
        VoiceSettings* settings = nullptr;     // required: the voice service and the engine's quality
        // The recording's text; none: it could not be recognised (the check is skipped).
        std::function<QCoro::Task<std::optional<QString>>(QString wavPath)> transcribe;
        // Makes sure the local voice server runs and adds the voice to it.
        std::function<QCoro::Task<Result<void>>(QString id, Gender gender, QString title, QString refText,
                                                QString instruct, QByteArray wav, QString quality)>
            importVoice;
        std::function<QCoro::Task<void>()> loadVoices;
    };

    explicit OwnVoiceSheetModel(Parts parts, QObject* parent = nullptr);
    ~OwnVoiceSheetModel() override;

    [[nodiscard]] OwnVoiceRecorder* recorder() const { return m_parts.recorder; }
    [[nodiscard]] bool shown() const { return m_shown; }
    [[nodiscard]] QString title() const { return m_title; }
    void setTitle(const QString& title);
    [[nodiscard]] QString gender() const;
    void setGender(const QString& gender);
    [[nodiscard]] bool consent() const { return m_consent; }
    void setConsent(bool consent);
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QString error() const { return m_error.value_or(QString()); }
    [[nodiscard]] static QString consentPhrase();
    [[nodiscard]] QString recordTitle() const;
    [[nodiscard]] QString recordSymbol() const;
    [[nodiscard]] bool recordEnabled() const { return m_consent && !m_busy; }
    [[nodiscard]] QString elapsed() const;
    [[nodiscard]] bool recorded() const;
    [[nodiscard]] bool tooShort() const;
    [[nodiscard]] bool createEnabled() const;

    // "custom_own" and the first six digits of a new random identifier.
    [[nodiscard]] static QString newVoiceId();
    // Spaces and tabs off both ends.
    [[nodiscard]] static QString trimmed(const QString& text);
    // Whether a recognised text holds the consent ("соглас" and "голос").
    [[nodiscard]] static bool heardConsent(const QString& text);

    Q_INVOKABLE void open();
    // Stops a running recording, then asks the view to close.
    Q_INVOKABLE void close();
    // "Записать"/"Стоп".
    Q_INVOKABLE void toggleRecording();
    Q_INVOKABLE void listen();
    Q_INVOKABLE void create();

signals:
    void changed();
    void closeRequested();
    // After a successful import, with the new voice's identifier.
    void created(const QString& id);

private:
    QCoro::Task<void> run(QString title, Gender gender);
    void fail(const QString& message);

    Parts m_parts;
    bool m_shown = false;
    QString m_title;
    Gender m_gender = Gender::Male;
    bool m_consent = false;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tolveramin
