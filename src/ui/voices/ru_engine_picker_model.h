#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tolveramin {

class LocalVoiceEngine;
class UserDefaults;
class VoiceSettings;

// The small block that offers the fast voices' download while they are missing, shows their
// installation, and in the expert view switches the Russian voice between the live engine
// ("qwen") and the fast one ("zonos"). It shows only while the local voices are the voice
// service and the engine is installed. On this machine the fast engine is the built-in one
// for the Latin languages (espeak-ng's Spanish and Portuguese dictionaries); the download is
// the optional fast pack, which is offered only while its digests are real ones. Main thread.
class RuEnginePickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    // "offer", "note", "picker" or "none".
    Q_PROPERTY(QString form READ form NOTIFY changed)
    Q_PROPERTY(QString offerTitle READ offerTitle NOTIFY changed)
    Q_PROPERTY(bool installing READ installing NOTIFY changed)
    Q_PROPERTY(QString installStep READ installStep NOTIFY changed)
    Q_PROPERTY(double installProgress READ installProgress NOTIFY changed)
    Q_PROPERTY(QString installError READ installError NOTIFY changed)
    Q_PROPERTY(bool downloadEnabled READ downloadEnabled NOTIFY changed)
    Q_PROPERTY(QString unpinnedNote READ unpinnedNote NOTIFY changed)
    Q_PROPERTY(QString ruEngine READ ruEngine NOTIFY changed)
    Q_PROPERTY(bool fastNoteShown READ fastNoteShown NOTIFY changed)

public:
    struct Parts {
        LocalVoiceEngine* engine = nullptr;  // required
        VoiceSettings* settings = nullptr;   // required
        UserDefaults* defaults = nullptr;    // "expertUI"; none: the simple view
    };

    explicit RuEnginePickerModel(Parts parts, QObject* parent = nullptr);

    [[nodiscard]] QString form() const;
    [[nodiscard]] QString offerTitle() const;
    [[nodiscard]] bool installing() const;
    [[nodiscard]] QString installStep() const;
    [[nodiscard]] double installProgress() const;
    [[nodiscard]] QString installError() const;
    [[nodiscard]] bool downloadEnabled() const;
    [[nodiscard]] QString unpinnedNote() const;
    [[nodiscard]] QString ruEngine() const;
    [[nodiscard]] bool fastNoteShown() const;
    [[nodiscard]] bool expert() const;

    // "qwen" or "zonos"; anything else is ignored.
    Q_INVOKABLE void setRuEngine(const QString& value);
    Q_INVOKABLE void download();
    // Stops a running installer; the engine reports the end.
    Q_INVOKABLE void cancel();

signals:
    void changed();

private:
    void onZonosChanged();

    Parts m_parts;
    bool m_wasInstalling = false;
};

}  // namespace tolveramin
