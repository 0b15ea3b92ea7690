// Character voices: setting, locking and choosing a character's own voice per voice slot.
#include "speakers/character_voices.h"

#include "speakers/character_library.h"
#include "speakers/custom_voice_engine.h"
#include "speakers/voice_hints.h"

#include "core/text.h"

#include <algorithm>

namespace tolveramin {

namespace CharacterVoices {

std::uint64_t stableHash(const QString& text)
{
    // Unsigned arithmetic makes the overflow of long texts a defined wrap. A character outside the
    // basic plane is one step here, not two surrogates. For "a" the result is 5381 * 33 + 97 =
    // 177670.
    std::uint64_t hash = 5381;
    for (const char32_t scalar : text.toUcs4()) hash = hash * 33 + scalar;
    return hash;
}

bool fits(Gender asked, Gender voice)
{
    return asked == Gender::Unknown || voice == Gender::Unknown || asked == voice;
}

std::optional<QString> choose(const GameCharacter& character, Gender gender, const QList<RemoteVoice>& candidates,
                              const QHash<QString, int>& usage)
{
    QList<const RemoteVoice*> pool;
    for (const RemoteVoice& v : candidates) {
        if (v.id.startsWith(QLatin1String("custom_"))) continue;
        const bool child = v.id.endsWith(QLatin1String("_child"));
        const bool old = v.id.endsWith(QLatin1String("_old"));
        // An unset age differs from both values, so a character without an age gets neither
        // "_child" nor "_old" voices. A child may still get a voice with neither ending.
        if ((child && character.age != HeroAge::Child) || (old && character.age != HeroAge::Old)) continue;
        pool << &v;
    }
    // Voices of unknown gender do not count as any gender; they are the fallback.
    QList<const RemoteVoice*> kept;
    for (const RemoteVoice* v : pool)
        if (v->gender != Gender::Unknown && (gender == Gender::Unknown || v->gender == gender)) kept << v;
    // The opposite gender is no fallback: a male request with only female voices on offer ends
    // without a choice.
    if (kept.isEmpty())
        for (const RemoteVoice* v : pool)
            if (v->gender == Gender::Unknown) kept << v;
    if (kept.isEmpty()) return std::nullopt;

    QStringList hints;
    if (character.age) hints << voiceHints(*character.age);
    if (character.temperament) hints << voiceHints(*character.temperament);

    struct Scored {
        const RemoteVoice* voice;
        int score;
        int used;
        std::uint64_t hash;
    };
    const auto scored = [&](const RemoteVoice* v) {
        const int used = usage.value(v->id, 0);
        int matches = 0;
        if (!hints.isEmpty()) {
            // The text is lowered but the hints are not, so a hint matches only if it is lower
            // case already. A hint counts once however often it occurs.
            const QString haystack = text::lower(v->name + u' ' + v->id + u' ' + v->traits);
            for (const QString& hint : hints)
                if (haystack.contains(hint)) ++matches;
        }
        // A matched hint weighs as much as two holders: two matches and three holders give 4 - 3 =
        // 1, which loses to one match and no holder with 2.
        return Scored{v, 2 * matches - used, used, stableHash(character.name + v->id)};
    };
    // `kept` is not empty here. The comparisons below are strict, so in a complete tie the earlier
    // candidate stays.
    Scored best = scored(kept.first());
    for (qsizetype i = 1; i < kept.size(); ++i) {
        const Scored s = scored(kept[i]);
        const bool better = s.score > best.score || (s.score == best.score && s.used < best.used)
            || (s.score == best.score && s.used == best.used && s.hash < best.hash);
        if (better) best = s;
    }
    return best.voice->id;
}

}  // namespace CharacterVoices

namespace {
// std::unique drops only adjacent repeats, so the sort must come first: b, a, b becomes a, b. The
// order is by code point, which differs from QString's own order for characters beyond the basic
// plane.
QStringList sortedSet(QStringList list)
{
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}
}  // namespace

void CharacterLibrary::setVoice(const std::optional<QString>& voiceID, const QString& slot, const QUuid& id, bool manual)
{
    const bool found = edit(id, [&](GameCharacter& c) {
        QMap<QString, QString> voices = c.voiceIDs.value_or(QMap<QString, QString>{});
        if (voiceID)
            voices.insert(slot, *voiceID);
        else
            voices.remove(slot);
        c.voiceIDs = voices;  // kept even when empty
        if (!manual) return;
        // Clearing by hand lifts the fixed lock too; otherwise isLocked() would still hold and the
        // next voice stored in the slot would be kept whatever its gender.
        if (!voiceID && c.fixedVoices) c.fixedVoices->removeAll(slot);
        QStringList pinned = c.pinnedVoices.value_or(QStringList{});
        if (voiceID)
            pinned << slot;
        else
            pinned.removeAll(slot);
        pinned = sortedSet(pinned);
        // An emptied pinned list becomes absent and its key leaves the file, while an emptied
        // fixed list stays as an empty array.
        c.pinnedVoices = pinned.isEmpty() ? std::nullopt : std::optional(pinned);
    });
    if (found) (void)save();
}

std::optional<QString> CharacterLibrary::personalVoice(const QUuid& id, const QString& slot, Gender gender,
                                                       const QList<RemoteVoice>& candidates,
                                                       const std::optional<QString>& genderDefault)
{
    const qsizetype index = indexOf(id);
    if (index < 0) return std::nullopt;
    // A copy, because setVoice() below edits the list this record comes from.
    const GameCharacter character = m_characters[index];

    if (const auto current = character.voice(slot)) {
        // An empty list tells nothing about which voices exist, so the stored one stays.
        if (candidates.isEmpty()) return current;
        const auto offered = std::find_if(candidates.begin(), candidates.end(),
                                          [&](const RemoteVoice& v) { return v.id == *current; });
        if (offered != candidates.end()) {
            if (character.isLocked(slot)) return current;
            // An unlocked voice of the wrong gender falls through to a new choice, which replaces
            // it if one is found.
            if (CharacterVoices::fits(gender, offered->gender)) return current;
        } else if (character.isLocked(slot) && isCustomVoiceID(*current)) {
            // The user's own voice leaves the profiles only when it is deleted (forgetVoice);
            // a list that lacks it was read before it was installed (an imported game, an
            // engine still starting), and a new choice now would lose the user's pick.
            return current;
        }
    }

    QHash<QString, int> usage;
    for (const GameCharacter& other : m_characters) {
        if (other.id == character.id) continue;
        if (const auto held = other.voice(slot)) ++usage[*held];
    }
    // The gender default counts as one more holder, so without hint matches an unheld voice (score
    // 0) beats an otherwise unheld default (score -1).
    if (genderDefault) ++usage[*genderDefault];

    const auto chosen = CharacterVoices::choose(character, gender, candidates, usage);
    if (!chosen) return std::nullopt;
    // Stored as an automatic choice: the slot gains no pin, and a later call may choose again once
    // the voice stops fitting or is no longer offered.
    setVoice(*chosen, slot, id, false);
    return chosen;
}

void CharacterLibrary::fixVoice(const QString& voiceID, const QString& slot, const QUuid& id)
{
    const bool found = edit(id, [&](GameCharacter& c) {
        QMap<QString, QString> voices = c.voiceIDs.value_or(QMap<QString, QString>{});
        voices.insert(slot, voiceID);
        c.voiceIDs = voices;
        c.fixedVoices = sortedSet(c.fixedVoices.value_or(QStringList{}) << slot);
    });
    if (found) (void)save();
}

qsizetype CharacterLibrary::forgetVoice(const QString& voiceID, const QString& slot)
{
    const auto clear = [&](QList<GameCharacter>& characters) {
        qsizetype cleared = 0;
        for (GameCharacter& c : characters) {
            // value() gives a null string for a missing slot, which equals an empty `voiceID`;
            // contains() keeps such characters out of the count.
            if (!c.voiceIDs || c.voiceIDs->value(slot) != voiceID || !c.voiceIDs->contains(slot)) continue;
            // Since the locks stay, a voice chosen later for a locked slot is locked at once.
            c.voiceIDs->remove(slot);
            ++cleared;
        }
        return cleared;
    };
    // The current profile is changed in memory and saved from there, and its characters count even
    // if that save fails. Those of the other profiles count only once their file is written.
    qsizetype total = clear(m_characters);
    if (total > 0) {
        emit charactersChanged();
        (void)save();
    }
    for (const GameProfile& profile : m_profiles) {
        if (profile.id == m_profileID) continue;
        Result<QList<GameCharacter>> read = m_files.read(profile.id);
        if (!read) continue;
        QList<GameCharacter> characters = *read;
        const qsizetype cleared = clear(characters);
        if (cleared == 0) continue;
        if (Result<void> written = m_files.write(profile.id, characters); !written) {
            report(written.failure());
            continue;
        }
        total += cleared;
    }
    return total;
}

void CharacterLibrary::freezeVoices(const QUuid& id)
{
    const bool found = edit(id, [&](GameCharacter& c) {
        QStringList fixed = c.fixedVoices.value_or(QStringList{});
        // Only slots present in the voice map gain a lock. Without any such slot the fixed list is
        // still set, if need be to an empty one, and the character still becomes matched.
        if (c.voiceIDs)
            for (const QString& slot : c.voiceIDs->keys())
                if (slot.startsWith(QLatin1String("local."))) fixed << slot;
        c.fixedVoices = sortedSet(fixed);
        c.libraryMatched = true;
    });
    if (found) (void)save();
}

void CharacterLibrary::markLibraryMatched(const QUuid& id)
{
    if (edit(id, [](GameCharacter& c) { c.libraryMatched = true; })) (void)save();
}

void CharacterLibrary::markAutoVoiceTried(const QUuid& id)
{
    if (edit(id, [](GameCharacter& c) { c.autoVoiceTried = true; })) (void)save();
}

}  // namespace tolveramin
