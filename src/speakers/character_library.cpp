/*
 * Holds the characters of the current game profile in m_characters and changes them on behalf of
 * the speaker recognition and the user. Most changes run through edit(), which finds the character
 * by id and emits charactersChanged(); the caller then calls save(). Ids are looked up afresh for
 * each change because positions shift when entries are added, merged or removed. At construction
 * the list is loaded first and then tidied by cleanUp(), which folds known spelling variants into
 * one name.
 */
#include "speakers/character_library.h"

#include "core/clock.h"
#include "core/data_folder.h"
#include "core/diagnostics.h"
#include "core/text.h"
#include "core/user_defaults.h"
#include "speakers/speaker_parser.h"
#include "speakers/word_tables.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace tolveramin {

namespace {

// Composes the text before lower-casing it, so a name typed with a combining accent equals the
// same name with a single accented letter.
QString folded(const QString& text)
{
    return text::lower(text::nfc(text));
}

// First names whose gender is known, lower-cased (data/speakers/known_genders.json).
const QHash<QString, Gender>& knownGenders()
{
    // Built once, on first use. A gender word that cannot be parsed is an error in the program's
    // own data and ends the program.
    static const QHash<QString, Gender> table = [] {
        QHash<QString, Gender> out;
        for (const auto& [gender, names] : WordTables::groups("known_genders")) {
            const auto value = kGenderText.parse(gender);
            if (!value) qFatal("speakers: known_genders.json names no gender \"%s\"", qPrintable(gender));
            for (const QString& name : names) out.insert(text::lower(name), *value);
        }
        return out;
    }();
    return table;
}

QStringList sortedUnique(QStringList list)
{
    // Ascending by code points: UTF-16 order differs only above U+FFFF, so compare UCS-4.
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    // Works because equal strings stand next to each other after the sort.
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

}  // namespace

CharacterLibrary::CharacterLibrary(Options options, QObject* parent)
    : QObject(parent),
      m_defaults(options.defaults ? *options.defaults : UserDefaults::standard()),
      m_clock(options.clock ? *options.clock : Clock::system()),
      m_dictionary(options.dictionary),
      m_translate(std::move(options.translate)),
      m_files(options.dataFolder.isEmpty() ? DataFolder::path() : options.dataFolder, m_clock)
{
    readProfiles();
    loadCharacters();
    cleanUp();
    // A missing value and a stored false both become true; a value that is already true is not
    // written again.
    if (m_defaults.boolValue(QStringLiteral("charactersOnTheGo")) != true)
        m_defaults.setBool(QStringLiteral("charactersOnTheGo"), true);
}

CharacterLibrary::~CharacterLibrary() = default;

// Seconds since the reference date instead of the Unix epoch, with the fraction kept; lastHeard is
// stored on this scale.
double CharacterLibrary::now() const
{
    const auto since = std::chrono::duration_cast<std::chrono::duration<double>>(m_clock.wallNow().time_since_epoch());
    return since.count() - kReferenceDateUnixSeconds;
}

// Returns -1 when the id is unknown. The index holds only until the list next changes.
qsizetype CharacterLibrary::indexOf(const QUuid& id) const
{
    for (qsizetype i = 0; i < m_characters.size(); ++i)
        if (m_characters[i].id == id) return i;
    return -1;
}

// Signals even when the change left the values as they were, and does not save. The callback works
// on a reference into m_characters, so it must not add or remove characters.
bool CharacterLibrary::edit(const QUuid& id, const std::function<void(GameCharacter&)>& change)
{
    const qsizetype i = indexOf(id);
    if (i < 0) return false;
    change(m_characters[i]);
    emit charactersChanged();
    return true;
}

void CharacterLibrary::report(const Failure& failure)
{
    // The same problem can come back with each save; comparing the text keeps the signal to real
    // changes.
    if (m_fileProblem == failure.userText) return;
    m_fileProblem = failure.userText;
    emit fileProblemChanged();
}

void CharacterLibrary::clearProblem()
{
    if (m_fileProblem.isEmpty()) return;
    m_fileProblem.clear();
    emit fileProblemChanged();
}

// The list order decides: an earlier character's alias wins over a later character's own name. If
// the first entry has the alias "Ann" and the second is called "Ann", the first is returned.
std::optional<GameCharacter> CharacterLibrary::character(const QString& name) const
{
    const QString wanted = folded(name);
    for (const GameCharacter& c : m_characters) {
        if (folded(c.name) == wanted) return c;
        if (c.aliases)
            for (const QString& alias : *c.aliases)
                if (folded(alias) == wanted) return c;
    }
    return std::nullopt;
}

std::optional<GameCharacter> CharacterLibrary::character(const QUuid& id) const
{
    const qsizetype i = indexOf(id);
    if (i < 0) return std::nullopt;
    return m_characters[i];
}

// Counts one spoken line. A known speaker is updated, a new one is created, and the returned copy
// holds the state after the change.
GameCharacter CharacterLibrary::registerSpeaker(const QString& name, Gender detected)
{
    if (const auto found = character(name)) {
        GameCharacter updated;
        edit(found->id, [&](GameCharacter& c) {
            c.lineCount = c.lines() + 1;
            c.lastHeard = now();
            // Votes matter only while the gender is open; once it is confirmed, a detection no
            // longer changes the counts.
            if (!c.confirmedGender) {
                if (detected == Gender::Male) ++c.maleVotes;
                if (detected == Gender::Female) ++c.femaleVotes;
            }
            updated = c;
        });
        (void)save();
        return updated;
    }
    GameCharacter c;
    c.id = QUuid::createUuid();
    c.name = name;
    c.lineCount = 1;
    c.lastHeard = now();
    // A name in the table gets its gender confirmed at once, and the detected gender is then not
    // counted as a vote.
    const auto known = knownGenders().constFind(text::lower(name));
    if (known != knownGenders().constEnd()) {
        c.confirmedGender = *known;
    } else {
        if (detected == Gender::Male) c.maleVotes = 1;
        if (detected == Gender::Female) c.femaleVotes = 1;
    }
    // New characters go to the front, so the latest speaker stands first in the list.
    m_characters.prepend(c);
    emit charactersChanged();
    (void)save();
    return c;
}

void CharacterLibrary::setGender(Gender gender, const QUuid& id)
{
    const bool found = edit(id, [&](GameCharacter& c) {
        // Unknown is stored as no confirmed gender, which lets registerSpeaker() count votes
        // again.
        c.confirmedGender = gender == Gender::Unknown ? std::nullopt : std::optional<Gender>(gender);
    });
    if (found) (void)save();
}

namespace {
// Keeps only the voices of pinned and fixed slots; the others are chosen again, with the new
// age or temperament, when a voice is next needed.
void keepLockedVoices(GameCharacter& c)
{
    if (!c.voiceIDs) return;
    QMap<QString, QString> kept;
    for (auto it = c.voiceIDs->constBegin(); it != c.voiceIDs->constEnd(); ++it)
        if (c.isLocked(it.key())) kept.insert(it.key(), it.value());
    // An empty map is stored as no value, so "no voices" has one form; merge() does the same.
    c.voiceIDs = kept.isEmpty() ? std::nullopt : std::optional(kept);
}
}  // namespace

void CharacterLibrary::setAge(std::optional<HeroAge> age, const QUuid& id)
{
    // An unknown id changes nothing, so nothing is saved either; the other setters follow the same
    // pattern.
    const bool found = edit(id, [&](GameCharacter& c) {
        c.age = age;
        keepLockedVoices(c);
    });
    if (found) (void)save();
}

void CharacterLibrary::setTemperament(Temperament temperament, const QUuid& id)
{
    const bool found = edit(id, [&](GameCharacter& c) {
        // Neutral is the default and is stored as absent.
        c.temperament = temperament == Temperament::Neutral ? std::nullopt : std::optional(temperament);
        keepLockedVoices(c);
    });
    if (found) (void)save();
}

void CharacterLibrary::setManner(const QString& text, const QUuid& id)
{
    const QString trimmed = text.trimmed();
    const bool found = edit(id, [&](GameCharacter& c) {
        // Cut to 300 graphemes rather than code units, so a letter with its accents or a joined
        // emoji is not split. Text of spaces alone clears the manner.
        c.manner = trimmed.isEmpty() ? std::nullopt : std::optional(text::graphemePrefix(trimmed, 300));
    });
    if (found) (void)save();
}

// Volume and speed are set independently: a factor that is not given leaves the stored one as it
// is. To return to normal a caller passes 1, not an empty value.
void CharacterLibrary::setDelivery(std::optional<double> volume, std::optional<double> speed, const QUuid& id)
{
    // A factor that is no number would be written as null: it counts as not given.
    if (volume && !std::isfinite(*volume)) volume.reset();
    if (speed && !std::isfinite(*speed)) speed.reset();
    const auto factor = [](double value) {
        // Values closer than 0.01 to 1 count as normal and are stored as absent: 1.005 clears the
        // factor, 1.05 is kept.
        return std::abs(value - 1.0) < 0.01 ? std::nullopt : std::optional<double>(value);
    };
    const bool found = edit(id, [&](GameCharacter& c) {
        if (volume) c.volume = factor(*volume);
        if (speed) c.speed = factor(*speed);
    });
    if (found) (void)save();
}

void CharacterLibrary::remove(const QUuid& id)
{
    // Removes by id and signals only if something went; the list is saved in both cases.
    const auto removed = m_characters.removeIf([&](const GameCharacter& c) { return c.id == id; });
    if (removed > 0) emit charactersChanged();
    (void)save();
}

// Folds the source into the target: names become aliases, counts are added, and voices and gender
// fill gaps only. The target keeps its name and its id.
void CharacterLibrary::merge(const QUuid& sourceID, const QUuid& targetID)
{
    if (sourceID == targetID) return;
    const qsizetype s = indexOf(sourceID);
    // Both ids are checked before the source is taken out, so an unknown target cannot cost the
    // source its entry.
    if (s < 0 || indexOf(targetID) < 0) return;
    // Taking the source out moves later entries down by one, which is why the target is found
    // again by id in edit().
    const GameCharacter source = m_characters.takeAt(s);
    emit charactersChanged();
    QString targetName;
    edit(targetID, [&](GameCharacter& t) {
        QStringList aliases = t.aliases.value_or(QStringList{});
        aliases << source.name << source.aliases.value_or(QStringList{});
        // The source's name joins the aliases so that character(name) finds the merged entry under
        // either name; the same alias from both sides is kept once.
        t.aliases = sortedUnique(aliases);
        t.lineCount = t.lines() + source.lines();
        t.femaleVotes += source.femaleVotes;
        t.maleVotes += source.maleVotes;
        QMap<QString, QString> voices = t.voiceIDs.value_or(QMap<QString, QString>{});
        // The target's voice wins in a slot that both have. If the target has slot A and the
        // source has A and B, the target keeps its A and gains B.
        if (source.voiceIDs)
            for (auto it = source.voiceIDs->constBegin(); it != source.voiceIDs->constEnd(); ++it)
                if (!voices.contains(it.key())) voices.insert(it.key(), it.value());
        t.voiceIDs = voices.isEmpty() ? std::nullopt : std::optional(voices);
        if (!t.confirmedGender) t.confirmedGender = source.confirmedGender;
        targetName = t.name;
    });
    (void)save();
    Diagnostics::write(QStringLiteral("hero merge: %1 → %2")
                           .arg(Diagnostics::escaped(source.name), Diagnostics::escaped(targetName)));
}

// Tidies the loaded list in two steps: it drops entries that are mere roles, then brings variant
// spellings of a name to their canonical form.
void CharacterLibrary::cleanUp()
{
    bool changed = false;
    // A role entry stays if the user gave it something to keep, that is, a confirmed gender or a
    // pinned voice.
    const auto dropped = m_characters.removeIf([](const GameCharacter& c) {
        return SpeakerParser::isRole(c.name) && !c.confirmedGender && (!c.pinnedVoices || c.pinnedVoices->isEmpty());
    });
    changed = dropped > 0;

    for (const auto& [form, canonical] : SpeakerParser::aliases()) {
        qsizetype i = -1;
        for (qsizetype k = 0; k < m_characters.size(); ++k) {
            // The second test spares an entry that already bears the canonical name, since its
            // lower-case form can equal the variant.
            if (text::lower(m_characters[k].name) == form && m_characters[k].name != canonical) {
                i = k;
                break;
            }
        }
        if (i < 0) continue;
        // Taken out before the search for the target, because removing an entry later would
        // invalidate the iterator found below.
        GameCharacter removed = m_characters.takeAt(i);
        changed = true;
        const auto target = std::find_if(m_characters.begin(), m_characters.end(),
                                         [&](const GameCharacter& c) { return c.name == canonical; });
        // Without a canonical entry the variant itself is renamed and keeps all its data, but
        // moves to the end of the list.
        if (target == m_characters.end()) {
            removed.name = canonical;
            m_characters.append(removed);
            continue;
        }
        // Line counts are added, while voices and gender are taken over only where the canonical
        // entry has none.
        target->lineCount = target->lines() + removed.lines();
        if (!target->voiceIDs) target->voiceIDs = removed.voiceIDs;
        if (!target->confirmedGender) target->confirmedGender = removed.confirmedGender;
    }
    // One signal and one save cover all changes; a list that needed no tidying does not touch the
    // file.
    if (changed) {
        emit charactersChanged();
        (void)save();
    }
}

}  // namespace tolveramin
