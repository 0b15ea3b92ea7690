#pragma once

#include "core/gender.h"
#include "core/result.h"
#include "speakers/character_files.h"
#include "speakers/game_character.h"
#include "speakers/game_profile.h"
#include "speech/remote_voice.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tolveramin {

class Clock;
class CustomVoiceEngine;
class ProfileDictionary;
class UserDefaults;

// The characters (heroes) of the current game profile, the game profiles, and their files.
//
// Named speakers are registered line by line (a character is made at its first line and then
// counts lines and gender votes); the characters tab edits them; voice choice looks them up by
// name or alias. Every change rewrites the current profile's character file at once; a write
// that fails is reported through fileProblem() and the log, and the list in memory stays as it
// is (the next successful save writes it). Names need not be unique: look-ups give the first
// match in list order, and new characters go to the front.
//
// Main thread only; no locks. Readers get value copies.
class CharacterLibrary : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<tolveramin::GameCharacter> characters READ characters NOTIFY charactersChanged)
    Q_PROPERTY(QList<tolveramin::GameProfile> profiles READ profiles NOTIFY profilesChanged)
    Q_PROPERTY(QString profileID READ profileID NOTIFY profileIDChanged)
    Q_PROPERTY(QString profileName READ profileName NOTIFY profilesChanged)
    Q_PROPERTY(QString fileProblem READ fileProblem NOTIFY fileProblemChanged)

public:
    struct Options {
        UserDefaults* defaults = nullptr;          // UserDefaults::standard() when none
        Clock* clock = nullptr;                    // Clock::system() when none
        QString dataFolder;                        // DataFolder::path() when empty
        ProfileDictionary* dictionary = nullptr;   // the game's text fixes; none: not loaded
        std::function<QString(const QString&)> translate;  // L10n::tr; none: unchanged
    };

    // Reads the profile list and the current profile from user defaults, loads that profile's
    // characters, drops role-named leftovers and folds alias spellings into their names.
    explicit CharacterLibrary(Options options, QObject* parent = nullptr);
    ~CharacterLibrary() override;

    // Called with (old id, new id) on every real change of the current profile, after the id
    // has changed and before the new profile's characters are loaded. Installed by the reader.
    std::function<void(const QString& oldID, const QString& newID)> onProfileChange;

    [[nodiscard]] const QList<GameCharacter>& characters() const { return m_characters; }
    [[nodiscard]] const QList<GameProfile>& profiles() const { return m_profiles; }
    [[nodiscard]] const QString& profileID() const { return m_profileID; }
    [[nodiscard]] QString profileName() const;
    // The Russian text of the last file failure, empty once a save succeeds again.
    [[nodiscard]] const QString& fileProblem() const { return m_fileProblem; }

    // ---- the registry ----
    // By name, then by each alias, without regard to case (canonically equal forms match; no
    // trimming, "ё" is not "е").
    [[nodiscard]] std::optional<GameCharacter> character(const QString& name) const;
    [[nodiscard]] std::optional<GameCharacter> character(const QUuid& id) const;
    // Counts one line of a named speaker with the gender heard or read for it (Unknown: none)
    // and returns the updated or new record. A new name of the known-names table gets that
    // gender confirmed instead of a vote.
    GameCharacter registerSpeaker(const QString& name, Gender detected);
    // Unknown clears the confirmed gender; votes stay.
    void setGender(Gender gender, const QUuid& id);
    // Both drop the voices that are neither pinned nor fixed, even when the value is the same.
    void setAge(std::optional<HeroAge> age, const QUuid& id);
    void setTemperament(Temperament temperament, const QUuid& id);
    // Trimmed; empty clears; at most 300 user-perceived characters are kept.
    void setManner(const QString& text, const QUuid& id);
    // A given factor within 0.01 of 1 clears its field; a factor not given stays.
    void setDelivery(std::optional<double> volume, std::optional<double> speed, const QUuid& id);
    void remove(const QUuid& id);
    // Folds the source into the target: its name and aliases become aliases, counts and votes
    // add up, voices of slots the target lacks are copied, a missing confirmed gender is taken.
    void merge(const QUuid& source, const QUuid& target);

    // ---- voices ----
    // Sets (or with none clears) the slot's voice. A manual call pins the slot, or unpins it
    // and drops its fixed lock when clearing; an automatic call leaves both locks alone.
    void setVoice(const std::optional<QString>& voiceID, const QString& slot, const QUuid& id, bool manual);
    // The character's own voice for a slot among `candidates`: the stored one while it is still
    // offered and fits (a locked one whatever its gender), else a new choice by age and
    // temperament hints, by how few other characters use it, then by a stable hash of name and
    // id; the choice is stored. None when nothing fits (nothing is stored then).
    std::optional<QString> personalVoice(const QUuid& id, const QString& slot, Gender gender,
                                         const QList<RemoteVoice>& candidates,
                                         const std::optional<QString>& genderDefault);
    void fixVoice(const QString& voiceID, const QString& slot, const QUuid& id);
    // A voice that no longer exists: clears `slot` of every character of every game profile
    // whose voice there is `voiceID` (pinned and fixed lists stay), rewriting each profile's
    // file that changed. A profile file that cannot be read is left alone. Returns how many
    // characters lost the voice.
    qsizetype forgetVoice(const QString& voiceID, const QString& slot);
    // Locks every local-engine slot that has a voice and marks the character matched.
    void freezeVoices(const QUuid& id);
    void markLibraryMatched(const QUuid& id);
    void markAutoVoiceTried(const QUuid& id);

    // ---- game profiles ----
    // An unknown or already current id does nothing.
    void switchProfile(const QString& id);
    // Adds a profile (blank names become «Новая игра», a taken name gets " (2)", " (3)"…),
    // writes its file with `characters` and makes it current. Fails, changing nothing, when
    // that file cannot be written.
    Result<QString> createProfile(const QString& name, const QList<GameCharacter>& characters);
    // Renames the current profile; a blank name does nothing.
    void renameProfile(const QString& name);
    // Removes a profile other than "default" and moves its character file to the Trash.
    void deleteProfile(const QString& id);
    // Writes the current characters to the current profile's file.
    Result<void> save();
    // Writes the profile list and the current id to user defaults.
    void saveProfiles();
    [[nodiscard]] QString url(const QString& profileID) const { return m_files.path(profileID); }

    // ---- export and import (character_exchange.cpp) ----
    struct ImportResult {
        QString game;     // the new profile's name as finally given
        qint64 heroes = 0;
        qint64 voices = 0;  // voices the engine accepted
        qint64 failedVoices = 0;  // voices it did not take (the engine did not come or refused them)
        QString problem;          // the first of those failures, in Russian; empty when none
    };
    // The export file of the current profile with the custom voices its characters use, read
    // from the local engine's folder `engineBase`.
    [[nodiscard]] QByteArray exportData(const QString& engineBase) const;
    // Reads an export file, adds its voices to the local engine, then adds its characters as a
    // new profile. Fails, changing nothing, when the bytes are no export file of this program;
    // fails after the voices when the new profile's file cannot be written. Voices go to the
    // engine one after another; `engine` must outlive the task.
    QCoro::Task<Result<ImportResult>> importData(QByteArray bytes, CustomVoiceEngine& engine);

signals:
    void charactersChanged();
    void profilesChanged();
    void profileIDChanged();
    void profileChanged(const QString& oldID, const QString& newID);
    void fileProblemChanged();

private:
    qsizetype indexOf(const QUuid& id) const;
    // Applies `change` to the first character with the id; false when there is none.
    bool edit(const QUuid& id, const std::function<void(GameCharacter&)>& change);
    void setProfileID(const QString& id);
    void loadCharacters();
    void readProfiles();
    void cleanUp();
    void report(const Failure& failure);
    void clearProblem();
    [[nodiscard]] double now() const;
    [[nodiscard]] QString newProfileID() const;

    UserDefaults& m_defaults;
    Clock& m_clock;
    ProfileDictionary* m_dictionary;
    std::function<QString(const QString&)> m_translate;
    CharacterFiles m_files;

    QList<GameCharacter> m_characters;
    QList<GameProfile> m_profiles;
    QString m_profileID = GameProfile::kDefaultID;
    QString m_fileProblem;
};

}  // namespace tolveramin
