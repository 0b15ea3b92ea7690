// The game profiles of the character library: the list, the current profile, switching,
// creating, renaming and deleting, and the writes of the character files and settings.
#include "speakers/character_library.h"

#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/text.h"
#include "core/user_defaults.h"
#include "speakers/profile_dictionary.h"

#include <QDateTime>
#include <QUuid>

namespace tolveramin {

namespace {
const QString kProfilesKey = QStringLiteral("heroProfiles");
const QString kCurrentKey = QStringLiteral("heroProfile");
const QString kNewGame = QStringLiteral("Новая игра");

QList<GameProfile> defaultProfiles()
{
    return {GameProfile{GameProfile::kDefaultID, GameProfile::kDefaultName}};
}
}  // namespace

QString CharacterLibrary::profileName() const
{
    for (const GameProfile& p : m_profiles)
        if (p.id == m_profileID) return p.displayName(m_translate);
    // Reached when the list lacks the current id, as in deleteProfile between the erase and the
    // change of id, when profilesChanged is already out.
    return m_translate ? m_translate(GameProfile::kDefaultName) : GameProfile::kDefaultName;
}

// Sets m_profileID directly instead of through setProfileID, so reading the stored state emits no
// signal.
void CharacterLibrary::readProfiles()
{
    m_profiles = defaultProfiles();
    if (const auto stored = m_defaults.dataValue(kProfilesKey)) {
        const auto decoded = decodeProfiles(*stored);
        // Three outcomes: a filled list is taken over; an empty one leaves the default profile in
        // place and is not set aside; an undecodable one is first copied under a key with the time
        // in it.
        if (decoded && !decoded->isEmpty()) {
            m_profiles = *decoded;
        } else if (!decoded) {
            // Keep the unreadable list for the user instead of losing it at the next save.
            const QString aside = kProfilesKey + QStringLiteral(".corrupt-")
                + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
            m_defaults.setData(aside, *stored);
            Diagnostics::write(QStringLiteral("hero profiles: unreadable list kept as %1; using the default profile").arg(aside));
        }
    }
    QString current = m_defaults.stringValue(kCurrentKey).value_or(GameProfile::kDefaultID);
    // A stored id that no listed profile carries is replaced by "default".
    const bool known = std::any_of(m_profiles.begin(), m_profiles.end(), [&](const GameProfile& p) { return p.id == current; });
    m_profileID = known ? current : GameProfile::kDefaultID;
    // No hook is installed yet: only the text fixes follow.
    if (m_dictionary) m_dictionary->load(m_profileID);
}

// Changes the id and announces it, but leaves m_characters alone: during the signals and the hook
// it still holds the old game's heroes. The callers here load the new ones afterwards.
void CharacterLibrary::setProfileID(const QString& id)
{
    if (id == m_profileID) return;
    const QString old = m_profileID;
    // Set before the signals, so a slot that asks for profileName gets the new game's name.
    m_profileID = id;
    emit profileIDChanged();
    emit profilesChanged();  // profileName follows the id
    if (m_dictionary) m_dictionary->load(id);
    if (onProfileChange) onProfileChange(old, id);
    emit profileChanged(old, id);
}

void CharacterLibrary::loadCharacters()
{
    auto loaded = m_files.read(m_profileID);
    if (loaded) {
        m_characters = std::move(loaded.value());
    } else {
        // After a failed read the list is empty, so the previous game's heroes do not pass for
        // this game's.
        m_characters.clear();
        report(loaded.failure());
    }
    emit charactersChanged();
}

// Writes under the current m_profileID, so it must run while m_characters still belongs to that
// id. Success also clears a problem reported earlier.
Result<void> CharacterLibrary::save()
{
    auto written = m_files.write(m_profileID, m_characters);
    if (written) {
        clearProblem();
    } else {
        report(written.failure());
    }
    return written;
}

// Stores the list and the current id together, so a caller that changes the id does that first.
void CharacterLibrary::saveProfiles()
{
    m_defaults.setData(kProfilesKey, encodeProfiles(m_profiles));
    m_defaults.setString(kCurrentKey, m_profileID);
}

void CharacterLibrary::switchProfile(const QString& id)
{
    if (id == m_profileID) return;
    if (std::none_of(m_profiles.begin(), m_profiles.end(), [&](const GameProfile& p) { return p.id == id; })) return;
    (void)save();
    // The order matters: save() writes to the id that is current, and after this line it would put
    // the old heroes into the new game's file.
    setProfileID(id);
    saveProfiles();
    loadCharacters();
    Diagnostics::write(QStringLiteral("hero profile → %1").arg(Diagnostics::escaped(profileName())));
}

QString CharacterLibrary::newProfileID() const
{
    // 32 random bits: drawn again until no profile and no leftover file has the id.
    for (;;) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
        const bool taken = std::any_of(m_profiles.begin(), m_profiles.end(), [&](const GameProfile& p) { return p.id == id; });
        // The file check counts because deleteProfile may leave a file behind, and createProfile
        // would write over it if its id came up again.
        if (!taken && !m_files.exists(id)) return id;
    }
}

Result<QString> CharacterLibrary::createProfile(const QString& name, const QList<GameCharacter>& characters)
{
    QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) trimmed = kNewGame;
    const auto taken = [&](const QString& candidate) {
        const QString lowered = text::lower(candidate);
        return std::any_of(m_profiles.begin(), m_profiles.end(),
                           [&](const GameProfile& p) { return text::lower(p.name) == lowered; });
    };
    QString candidate = trimmed;
    // The number goes onto the trimmed name, not onto the last candidate, and case is ignored:
    // with «Игра» and «игра (2)» listed, a new «ИГРА» becomes «ИГРА (3)».
    for (int k = 2; taken(candidate); ++k) candidate = trimmed + QStringLiteral(" (%1)").arg(k);

    const QString id = newProfileID();
    // The new file first: a profile whose characters could not be written is not added.
    auto written = m_files.write(id, characters);
    if (!written) {
        report(written.failure());
        return written.failure();
    }
    // Added before setProfileID, so that profileName finds the new id when the signals go out.
    m_profiles.append(GameProfile{id, candidate});
    emit profilesChanged();
    (void)save();
    setProfileID(id);
    saveProfiles();
    loadCharacters();
    return id;
}

void CharacterLibrary::renameProfile(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return;
    for (GameProfile& p : m_profiles) {
        if (p.id != m_profileID) continue;
        p.name = trimmed;
        emit profilesChanged();
        saveProfiles();
        return;
    }
}

void CharacterLibrary::deleteProfile(const QString& id)
{
    if (id == GameProfile::kDefaultID) return;
    const auto it = std::find_if(m_profiles.begin(), m_profiles.end(), [&](const GameProfile& p) { return p.id == id; });
    if (it == m_profiles.end()) return;
    // A file that cannot go to the Trash stays where it is; the profile goes anyway.
    (void)m_files.moveToTrash(id);
    m_profiles.erase(it);
    emit profilesChanged();
    if (id != m_profileID) {
        saveProfiles();
        return;
    }
    // No save() here, unlike in switchProfile: m_characters belongs to the deleted game, and
    // writing it would bring its file back.
    setProfileID(GameProfile::kDefaultID);
    loadCharacters();
    saveProfiles();
}

}  // namespace tolveramin
