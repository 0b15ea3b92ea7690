#pragma once

#include "core/gender.h"
#include "localtts/local_voice_engine.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tolveramin {

class CharacterLibrary;
class OwnVoiceSheetModel;
class VoiceSettings;

// The voice studio of the characters tab: new Russian voices of the local engine designed
// from a short description (name, gender, age, traits, free details), the list of the voices
// made so far with who uses them, a sample of each, giving a voice to a character, and
// deleting voices (which also takes them from every game profile). It opens the own-voice
// sheet. The form keeps its input between openings; texts come out in the interface language.
// Main thread.
class VoiceStudioModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_MOC_INCLUDE("ui/studio/own_voice_sheet_model.h")
    Q_PROPERTY(tolveramin::OwnVoiceSheetModel* ownVoice READ ownVoice CONSTANT)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString createButtonTitle READ createButtonTitle NOTIFY changed)
    Q_PROPERTY(bool formShown READ formShown NOTIFY changed)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString gender READ gender WRITE setGender NOTIFY changed)
    Q_PROPERTY(int age READ age WRITE setAge NOTIFY changed)
    Q_PROPERTY(QString details READ details WRITE setDetails NOTIFY changed)
    // [{title, chosen}] in table order.
    Q_PROPERTY(QVariantList traits READ traitRows NOTIFY changed)
    // [{value, title}] for the age chips.
    Q_PROPERTY(QVariantList ages READ ageRows CONSTANT)
    Q_PROPERTY(bool createEnabled READ createEnabled NOTIFY changed)
    // [{id, name, mark, users}] of the designed and recorded voices.
    Q_PROPERTY(QVariantList voices READ voices NOTIFY listChanged)
    // [{id, name}] of the current profile's characters, for "Дать герою".
    Q_PROPERTY(QVariantList characters READ characterRows NOTIFY listChanged)
    // The name of the voice waiting for the delete confirmation; empty: none.
    Q_PROPERTY(QString deletingName READ deletingName NOTIFY changed)

public:
    struct Trait {
        const char* title;
        const char* english;
    };
    struct Age {
        const char* title;
        const char* english;
    };
    static const QList<Trait>& traitList();
    static const QList<Age>& ages();

    struct Parts {
        LocalVoiceEngine* engine = nullptr;   // required
        VoiceSettings* settings = nullptr;    // required
        CharacterLibrary* library = nullptr;  // required
        OwnVoiceSheetModel* ownVoice = nullptr;
        // Plays a voice's sample line.
        std::function<void(const LocalVoice&)> speak;
        // The details into English where the machine can; none: as written.
        std::function<QCoro::Task<QString>(QString)> toEnglish;
        std::function<QCoro::Task<void>()> loadVoices;
    };

    explicit VoiceStudioModel(Parts parts, QObject* parent = nullptr);
    ~VoiceStudioModel() override;

    // The design instruction, in English, from the chosen trait titles (any order), the
    // gender, the age index and the details already in English.
    [[nodiscard]] static QString instruction(const QSet<QString>& traits, Gender gender, int age,
                                             const QString& englishDetails);
    [[nodiscard]] static QString trimmed(const QString& text);

    [[nodiscard]] OwnVoiceSheetModel* ownVoice() const { return m_parts.ownVoice; }
    [[nodiscard]] bool ready() const;
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QString error() const { return m_error.value_or(QString()); }
    [[nodiscard]] QString createButtonTitle() const;
    [[nodiscard]] bool formShown() const { return m_formShown; }
    [[nodiscard]] QString title() const { return m_title; }
    void setTitle(const QString& title);
    [[nodiscard]] QString gender() const { return m_gender == Gender::Female ? QStringLiteral("female") : QStringLiteral("male"); }
    void setGender(const QString& gender);
    [[nodiscard]] int age() const { return m_age; }
    void setAge(int age);
    [[nodiscard]] QString details() const { return m_details; }
    void setDetails(const QString& details);
    [[nodiscard]] QVariantList traitRows() const;
    [[nodiscard]] QVariantList ageRows() const;
    [[nodiscard]] bool createEnabled() const { return !trimmed(m_title).isEmpty(); }
    [[nodiscard]] QVariantList voices() const;
    [[nodiscard]] QVariantList characterRows() const;
    [[nodiscard]] QString deletingName() const;
    [[nodiscard]] int refreshCount() const { return m_refresh; }

    Q_INVOKABLE void toggleTrait(const QString& title);
    Q_INVOKABLE void openForm();
    Q_INVOKABLE void closeForm();
    Q_INVOKABLE void create();
    // By ids: the voice and the character (QUuid text).
    Q_INVOKABLE void give(const QString& voiceID, const QString& characterID);
    Q_INVOKABLE void play(const QString& voiceID);
    Q_INVOKABLE void askDelete(const QString& voiceID);
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void confirmDelete();
    // The own-voice sheet made a voice: the list is read again and the voice introduces itself.
    Q_INVOKABLE void ownVoiceCreated(const QString& id);

signals:
    void changed();
    void listChanged();

private:
    QCoro::Task<void> design(QString title, Gender gender, QSet<QString> traits, int age, QString details,
                             QString quality);
    QCoro::Task<void> remove(LocalVoice voice, QString quality);
    [[nodiscard]] std::optional<LocalVoice> customVoice(const QString& id) const;
    [[nodiscard]] bool reloadsVoices() const;
    void bump();

    Parts m_parts;
    QString m_title;
    Gender m_gender = Gender::Male;
    int m_age = 1;
    QSet<QString> m_traits;
    QString m_details;
    bool m_busy = false;
    bool m_formShown = false;
    std::optional<QString> m_error;
    int m_refresh = 0;
    std::optional<LocalVoice> m_deleting;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tolveramin
