#pragma once

#include "core/dub_language.h"
#include "core/result.h"
#include "speakers/game_character.h"
#include "speech/remote_voice.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tolveramin {

class CharacterLibrary;
class VoiceSettings;

// The characters tab: one card per character of the current game profile, in the library's
// order, each with its gender, voices per slot and tuning, and the switches for voices made to
// match the game's own. Every choice goes to the library at once; the model keeps nothing of
// its own but the last effective gender of each card (a change of it picks voices anew).
// Main thread.
class CharactersPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    // One map per card: id, name, initial, tint, style, subtitle, amber, gender, tuned,
    // summary, hasSummary, rows [{code, current, slot, language, tooltip, menu}], bottom
    // (a menu, or null while the rows show), bottomTooltip, otherCode. A menu is
    // {label, enabled, slot, language, items [{id, title}]}. Names are data: plain text.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY cardsChanged)
    Q_PROPERTY(bool autoDesignVoices READ autoDesignVoices WRITE setAutoDesignVoices NOTIFY settingsChanged)
    Q_PROPERTY(bool heroVoiceCreate READ heroVoiceCreate WRITE setHeroVoiceCreate NOTIFY settingsChanged)
    Q_PROPERTY(QString sourceExplanation READ sourceExplanation NOTIFY settingsChanged)
    // The character file's last problem in the interface language; empty when there is none.
    Q_PROPERTY(QString fileProblem READ fileProblem NOTIFY fileProblemChanged)
    // The cards are on screen: voices are then assigned when the list or a gender changes.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

public:
    struct Parts {
        CharacterLibrary* library = nullptr;  // required
        VoiceSettings* settings = nullptr;    // required
        // The local engine's voices of a language other than the dubbing one.
        std::function<Result<QList<RemoteVoice>>(DubLanguage)> localVoices;
        std::function<void(const GameCharacter&)> assignVoices;
        std::function<void(const GameCharacter&)> speakTest;
        std::function<void(const GameCharacter&, DubLanguage)> speakTestIn;
        // A uniform pick below the bound; QRandomGenerator when none.
        std::function<int(int)> random;
    };

    explicit CharactersPanelModel(Parts parts, QObject* parent = nullptr);

    [[nodiscard]] QVariantList cards() const;
    [[nodiscard]] QString countText() const;
    [[nodiscard]] bool autoDesignVoices() const;
    void setAutoDesignVoices(bool on);
    [[nodiscard]] bool heroVoiceCreate() const;
    void setHeroVoiceCreate(bool on);
    [[nodiscard]] QString sourceExplanation() const;
    [[nodiscard]] QString fileProblem() const;
    [[nodiscard]] bool shown() const { return m_shown; }
    void setShown(bool shown);

    // ---- the card ----
    // "female", "male" or "unknown" (clears the confirmed gender).
    Q_INVOKABLE void setGender(const QString& id, const QString& gender);
    // Chosen by hand: the slot is pinned.
    Q_INVOKABLE void setVoice(const QString& id, const QString& slot, const QString& voiceID);
    // Another random voice of the slot's list ("" the settings' list, else a language's raw
    // value); nothing happens without a candidate.
    Q_INVOKABLE void randomVoice(const QString& id, const QString& slot, const QString& language);
    Q_INVOKABLE void remove(const QString& id);
    Q_INVOKABLE void assignVoices(const QString& id);
    Q_INVOKABLE void listen(const QString& id);
    Q_INVOKABLE void listenIn(const QString& id, const QString& language);

    // ---- the tuning popover ----
    // title, aliases, merge [{id, name}], ages [{value, title}], age, temperaments, temperament,
    // volume, speed, manner, preset (the ready description, or "").
    Q_INVOKABLE QVariantMap tuning(const QString& id) const;
    // Each re-picks the voices of the character found by `name` (the popover's copy).
    Q_INVOKABLE void setAge(const QString& id, const QString& name, const QString& tag);
    Q_INVOKABLE void setTemperament(const QString& id, const QString& name, const QString& tag);
    Q_INVOKABLE void setManner(const QString& id, const QString& text);
    Q_INVOKABLE void setVolume(const QString& id, double volume);
    Q_INVOKABLE void setSpeed(const QString& id, double speed);
    Q_INVOKABLE void reset(const QString& id, const QString& name);
    Q_INVOKABLE void merge(const QString& id, const QString& target);
    // The character found by name now, else the one of this id.
    Q_INVOKABLE void listenTuned(const QString& id, const QString& name);
    Q_INVOKABLE static QString volumeText(double volume);
    Q_INVOKABLE static QString speedText(double speed);
    // "Пока поле пустое, используется готовое описание: «…»", translated.
    Q_INVOKABLE static QString presetHint(const QString& preset);

signals:
    void cardsChanged();
    void settingsChanged();
    void fileProblemChanged();
    void shownChanged();

private:
    [[nodiscard]] QList<RemoteVoice> voicesFor(DubLanguage language) const;
    [[nodiscard]] QVariantMap menu(const GameCharacter& c, const QString& slot, const QString& language,
                                   const QList<RemoteVoice>& voices, bool enabled) const;
    void repick(const QString& name);
    void onCharactersChanged();
    void onVoicesChanged();

    Parts m_parts;
    bool m_shown = false;
    QHash<QUuid, Gender> m_genders;
    QStringList m_voiceIDs;
};

}  // namespace tolveramin
