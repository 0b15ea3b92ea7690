/*
 * Presents the character library and the voice settings to the interface as variant maps and
 * lists, and passes the user's edits back to the library. Cards are built afresh on each read;
 * edits announce nothing themselves, the refresh comes when the library or the settings signal a
 * change. Two snapshots, the effective gender per character and the voice ids, are seeded in the
 * constructor and compared in the change handlers to decide whether voices must be assigned again.
 * Edits of age and temperament ask for that assignment directly, after the write. Ids arrive as
 * text and are parsed first.
 */
#include "ui/characters/characters_panel_model.h"

#include "features/l10n.h"
#include "speakers/character_library.h"
#include "speakers/hero_preset.h"
#include "speech/voice_settings.h"
#include "ui/characters/character_card_rules.h"
#include "ui/design/character_palette.h"

#include <QColor>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace tolveramin {

namespace Rules = CharacterCardRules;

namespace {

// Hands the rules a translator, so they need no knowledge of `L10n`; the lookup happens at each
// call and follows whatever `L10n` returns at that moment.
const Rules::Translate kTr = [](const QString& text) { return L10n::tr(text); };

std::optional<QUuid> idOf(const QString& text) { return parseUuid(text); }

QVariantList options(const QList<QPair<QString, QString>>& list)
{
    QVariantList out;
    for (const auto& [value, title] : list) out << QVariantMap{{u"value"_s, value}, {u"title"_s, title}};
    return out;
}

std::optional<DubLanguage> languageOf(const QString& raw) { return kDubLanguageText.parse(raw); }

}  // namespace

// The library and the settings are used unchecked throughout and must be set; the callbacks in
// `Parts` may be empty and are tested before each call.
CharactersPanelModel::CharactersPanelModel(Parts parts, QObject* parent) : QObject(parent), m_parts(std::move(parts))
{
    CharacterLibrary* library = m_parts.library;
    VoiceSettings* settings = m_parts.settings;
    connect(library, &CharacterLibrary::charactersChanged, this, &CharactersPanelModel::onCharactersChanged);
    connect(library, &CharacterLibrary::fileProblemChanged, this, &CharactersPanelModel::fileProblemChanged);
    // One loop variable holds all four member pointers, so these signals must share one signature.
    // `voicesChanged` stays apart because its handler also compares ids.
    for (auto changed : {&VoiceSettings::providerChanged, &VoiceSettings::uniqueVoicesChanged,
                         &VoiceSettings::dubLanguageChanged, &VoiceSettings::voiceSlotChanged})
        connect(settings, changed, this, &CharactersPanelModel::cardsChanged);
    connect(settings, &VoiceSettings::voicesChanged, this, &CharactersPanelModel::onVoicesChanged);
    connect(settings, &VoiceSettings::autoDesignVoicesChanged, this, &CharactersPanelModel::settingsChanged);
    connect(settings, &VoiceSettings::heroVoiceCreateChanged, this, &CharactersPanelModel::settingsChanged);
    // Seeding both snapshots makes the first signal comparable: with no genders stored, a first
    // gender change would go unnoticed, and with no ids stored, the first voice signal would look
    // like a new list and reassign everybody.
    for (const GameCharacter& c : library->characters()) m_genders.insert(c.id, Rules::effectiveGender(c));
    for (const RemoteVoice& v : settings->voices()) m_voiceIDs << v.id;
}

// The settings hold only the dubbing language's list; another language is asked of the local
// engine. A missing callback or a failed listing gives an empty list, so the menu has no items and
// its label falls back to "авто".
QList<RemoteVoice> CharactersPanelModel::voicesFor(DubLanguage language) const
{
    if (language == m_parts.settings->dubLanguage()) return m_parts.settings->voices();
    if (!m_parts.localVoices) return {};
    Result<QList<RemoteVoice>> listed = m_parts.localVoices(language);
    return listed ? *listed : QList<RemoteVoice>{};
}

QVariantMap CharactersPanelModel::menu(const GameCharacter& c, const QString& slot, const QString& language,
                                       const QList<RemoteVoice>& voices, bool enabled) const
{
    // With no voice stored for the slot this is empty and equals no id below, so no item is marked
    // current.
    const std::optional<QString> current = c.voice(slot);
    QVariantList items;
    for (const RemoteVoice& v : Rules::menuVoices(voices, c, current))
        items << QVariantMap{{u"id"_s, v.id}, {u"title"_s, L10n::tr(Rules::menuTitle(v, c))},
                             {u"current"_s, current == v.id}};
    // `slot` and `language` travel in the map in the same form in which `setVoice` and
    // `randomVoice` take them. `enabled` is only a flag; the items are filled either way.
    return {{u"label"_s, Rules::menuLabel(m_parts.settings->uniqueVoices(), voices, current, kTr)},
            {u"enabled"_s, enabled},
            {u"slot"_s, slot},
            {u"language"_s, language},
            {u"items"_s, items}};
}

QVariantList CharactersPanelModel::cards() const
{
    const VoiceSettings& settings = *m_parts.settings;
    // The rows depend on the settings alone, so they are worked out once and shared by the cards;
    // only the menus inside them differ per character.
    const QList<Rules::LanguageRow> rows =
        Rules::languageRows(settings.provider(), settings.uniqueVoices(), settings.dubLanguage());
    QVariantList out;
    for (const GameCharacter& c : m_parts.library->characters()) {
        const Gender gender = Rules::effectiveGender(c);
        const std::optional<std::uint32_t> tint = CharacterPalette::tint(c.name, gender);
        const std::optional<QString> summary = Rules::tuningSummary(c, kTr);
        QVariantMap card{
            {u"id"_s, uuidText(c.id)},
            {u"name"_s, c.name},
            {u"initial"_s, c.name.isEmpty() ? QString() : L10n::tr(c.name.left(c.name.at(0).isHighSurrogate() ? 2 : 1))},
            {u"tint"_s, QColor::fromRgb(tint.value_or(0xC8C8D8))},
            {u"style"_s, CharacterPalette::avatarStyle(c.name).name},
            {u"subtitle"_s, Rules::subtitle(c, kTr)},
            {u"amber"_s, !c.confirmedGender.has_value()},
            {u"gender"_s, kGenderText.rawValue(c.confirmedGender.value_or(Gender::Unknown))},
            {u"tuned"_s, Rules::tuned(c)},
            {u"hasSummary"_s, summary.has_value()},
            {u"summary"_s, summary.value_or(QString())},
            {u"otherCode"_s, Rules::languageCode(Rules::otherSet(settings.dubLanguage()))},
        };
        QVariantList shownRows;
        for (const Rules::LanguageRow& row : rows) {
            const QString language = kDubLanguageText.rawValue(row.slotLanguage);
            shownRows << QVariantMap{
                {u"code"_s, L10n::tr(Rules::languageCode(row.shownLanguage))},
                {u"current"_s, row.current},
                {u"slot"_s, row.slot},
                {u"language"_s, language},
                {u"tooltip"_s, L10n::tr(row.slotLanguage == DubLanguage::Ukrainian ? u"Послухати український голос героя"_s
                                                                                   : u"Послушать русский голос героя"_s)},
                {u"menu"_s, menu(c, row.slot, language, voicesFor(row.slotLanguage), true)},
            };
        }
        card.insert(u"rows"_s, shownRows);
        // The card has either the language rows or a single menu at the bottom, never both. The
        // single menu works on the active slot and is disabled while voices are shared; its
        // tooltip then names the setting to turn on.
        if (rows.isEmpty()) {
            card.insert(u"bottom"_s, menu(c, settings.voiceSlot(), QString(), settings.voices(), settings.uniqueVoices()));
            card.insert(u"bottomTooltip"_s,
                        L10n::tr(settings.uniqueVoices() ? u"Голос персонажа"_s
                                                         : u"Включи «Свой голос у каждого персонажа» во вкладке «Голоса»"_s));
        } else {
            // An invalid variant keeps the key present, so a reader can test `bottom` itself
            // without checking whether the map contains it.
            card.insert(u"bottom"_s, QVariant());
        }
        out << card;
    }
    return out;
}

QString CharactersPanelModel::countText() const
{
    return L10n::tr(QString::number(m_parts.library->characters().size()));
}

bool CharactersPanelModel::autoDesignVoices() const { return m_parts.settings->autoDesignVoices(); }
void CharactersPanelModel::setAutoDesignVoices(bool on) { m_parts.settings->setAutoDesignVoices(on); }
bool CharactersPanelModel::heroVoiceCreate() const { return m_parts.settings->heroVoiceCreate(); }
void CharactersPanelModel::setHeroVoiceCreate(bool on) { m_parts.settings->setHeroVoiceCreate(on); }

QString CharactersPanelModel::sourceExplanation() const
{
    return L10n::tr(heroVoiceCreate()
                        ? u"Русский: новый голос по описанию оригинала (~10 с, озвучка ждёт паузы). UA: ближайший по высоте из библиотеки."_s
                        : u"Русский и UA: ближайший по высоте голос из библиотеки — сразу, без паузы."_s);
}

QString CharactersPanelModel::fileProblem() const { return L10n::tr(m_parts.library->fileProblem()); }

// Besides notifying the view, this flag gates the automatic assignment in both change handlers.
// Changes that arrive while hidden still update the snapshots, so they are not made up for when
// the panel is shown later.
void CharactersPanelModel::setShown(bool shown)
{
    if (m_shown == shown) return;
    m_shown = shown;
    emit shownChanged();
}

void CharactersPanelModel::onCharactersChanged()
{
    // A card whose effective gender changed gets voices of that gender at once.
    QList<GameCharacter> changed;
    // Built anew rather than updated in place, so removed characters drop out of the snapshot.
    QHash<QUuid, Gender> genders;
    for (const GameCharacter& c : m_parts.library->characters()) {
        const Gender gender = Rules::effectiveGender(c);
        genders.insert(c.id, gender);
        // A character seen for the first time has nothing to compare with and is not counted as
        // changed. Votes going from 3:3 to 4:3 move a known one from unknown to a gender, which
        // does count.
        if (m_genders.contains(c.id) && m_genders.value(c.id) != gender) changed << c;
    }
    // Stored before the signal and the callbacks: if an assignment writes to the library and leads
    // back here, the comparison already sees the new genders and does not start another round.
    m_genders = genders;
    emit cardsChanged();
    if (m_shown && m_parts.assignVoices)
        for (const GameCharacter& c : changed) m_parts.assignVoices(c);
}

void CharactersPanelModel::onVoicesChanged()
{
    QStringList ids;
    for (const RemoteVoice& v : m_parts.settings->voices()) ids << v.id;
    // Order counts, so a reordered list is a change too, while a renamed voice with the same id is
    // not. The cards are refreshed in both cases because they show names.
    const bool changed = ids != m_voiceIDs;
    m_voiceIDs = ids;
    emit cardsChanged();
    if (changed && m_shown && m_parts.assignVoices) {
        // The local copy keeps the loop on a fixed list even if an assignment alters the library
        // meanwhile.
        const QList<GameCharacter> characters = m_parts.library->characters();
        for (const GameCharacter& c : characters) m_parts.assignVoices(c);
    }
}

void CharactersPanelModel::setGender(const QString& id, const QString& gender)
{
    const auto uuid = idOf(id);
    const auto parsed = kGenderText.parse(gender);
    // An unrecognised gender text drops the whole call, so a confirmed gender is never replaced by
    // a guess.
    if (uuid && parsed) m_parts.library->setGender(*parsed, *uuid);
}

void CharactersPanelModel::setVoice(const QString& id, const QString& slot, const QString& voiceID)
{
    if (const auto uuid = idOf(id)) m_parts.library->setVoice(voiceID, slot, *uuid, true);
}

void CharactersPanelModel::randomVoice(const QString& id, const QString& slot, const QString& language)
{
    const auto uuid = idOf(id);
    if (!uuid) return;
    const std::optional<GameCharacter> c = m_parts.library->character(*uuid);
    if (!c) return;
    const std::optional<DubLanguage> lang = languageOf(language);
    // With no recognised language the draw uses the settings' current list, the one behind the
    // single bottom menu.
    const QList<RemoteVoice> voices = lang ? voicesFor(*lang) : m_parts.settings->voices();
    const QStringList candidates = Rules::randomCandidates(voices, *c, c->voice(slot));
    // Leaves the present voice in place when there is no other to offer. It also protects the
    // clamp below, whose upper bound would be -1 for an empty list.
    if (candidates.isEmpty()) return;
    // The injected `random` receives the count and should return an index below it, as `bounded`
    // does. The clamp covers other results: with 3 candidates a returned 3 becomes 2.
    const int pick = m_parts.random ? m_parts.random(int(candidates.size()))
                                    : int(QRandomGenerator::global()->bounded(int(candidates.size())));
    m_parts.library->setVoice(candidates.at(std::clamp(pick, 0, int(candidates.size()) - 1)), slot, *uuid, true);
}

void CharactersPanelModel::remove(const QString& id)
{
    if (const auto uuid = idOf(id)) m_parts.library->remove(*uuid);
}

void CharactersPanelModel::assignVoices(const QString& id)
{
    const auto uuid = idOf(id);
    if (!uuid || !m_parts.assignVoices) return;
    if (const std::optional<GameCharacter> c = m_parts.library->character(*uuid)) m_parts.assignVoices(*c);
}

void CharactersPanelModel::listen(const QString& id)
{
    const auto uuid = idOf(id);
    if (!uuid || !m_parts.speakTest) return;
    if (const std::optional<GameCharacter> c = m_parts.library->character(*uuid)) m_parts.speakTest(*c);
}

void CharactersPanelModel::listenIn(const QString& id, const QString& language)
{
    const auto uuid = idOf(id);
    const std::optional<DubLanguage> lang = languageOf(language);
    // Unlike `randomVoice`, there is no fallback language here: an unrecognised one means nothing
    // is spoken.
    if (!uuid || !lang || !m_parts.speakTestIn) return;
    if (const std::optional<GameCharacter> c = m_parts.library->character(*uuid)) m_parts.speakTestIn(*c, *lang);
}

QVariantMap CharactersPanelModel::tuning(const QString& id) const
{
    const auto uuid = idOf(id);
    const std::optional<GameCharacter> found = uuid ? m_parts.library->character(*uuid) : std::nullopt;
    // An empty map stands for a character that is gone or an id that does not parse.
    if (!found) return {};
    const GameCharacter& c = *found;
    QVariantList merge;
    for (const GameCharacter& other : m_parts.library->characters())
        if (other.id != c.id) merge << QVariantMap{{u"id"_s, uuidText(other.id)}, {u"name"_s, L10n::tr(other.name)}};
    // Looked up by name and reported beside the character's own manner, not in place of it, so the
    // view can show the preset as a hint while the field stays empty.
    const std::optional<HeroPreset> preset = heroPreset(c.name);
    return {{u"title"_s, c.name},
            {u"aliases"_s, Rules::aliasesLine(c, kTr).isEmpty() ? QString() : L10n::tr(Rules::aliasesLine(c, kTr))},
            {u"merge"_s, merge},
            {u"ages"_s, options(Rules::ageOptions(kTr))},
            {u"age"_s, Rules::ageTag(c)},
            {u"temperaments"_s, options(Rules::temperamentOptions(kTr))},
            {u"temperament"_s, Rules::temperamentTag(c)},
            {u"volume"_s, c.volume.value_or(1.0)},
            {u"speed"_s, c.speed.value_or(1.0)},
            {u"manner"_s, c.manner.value_or(QString())},
            {u"preset"_s, preset ? tolveramin::manner(*preset) : QString()}};
}

// Fetches the record after the edit instead of reusing an earlier copy, which would still hold the
// old age or temperament. It does not look at `m_shown`, since the user has just asked for the
// change.
void CharactersPanelModel::repick(const QString& name)
{
    if (!m_parts.assignVoices) return;
    if (const std::optional<GameCharacter> c = m_parts.library->character(name)) m_parts.assignVoices(*c);
}

void CharactersPanelModel::setAge(const QString& id, const QString& name, const QString& tag)
{
    const auto uuid = idOf(id);
    if (!uuid) return;
    // A tag that parses to no age is passed on and clears the age; it is not ignored the way an
    // unknown gender is.
    m_parts.library->setAge(kHeroAgeText.parse(tag), *uuid);
    repick(name);
}

void CharactersPanelModel::setTemperament(const QString& id, const QString& name, const QString& tag)
{
    const auto uuid = idOf(id);
    if (!uuid) return;
    // There is no "unset" choice for temperament: an unrecognised tag is written as neutral, which
    // the card treats as untuned.
    m_parts.library->setTemperament(kTemperamentText.parse(tag).value_or(Temperament::Neutral), *uuid);
    repick(name);
}

void CharactersPanelModel::setManner(const QString& id, const QString& text)
{
    if (const auto uuid = idOf(id)) m_parts.library->setManner(text, *uuid);
}

void CharactersPanelModel::setVolume(const QString& id, double volume)
{
    // Only the volume is given and the speed argument stays empty; `setSpeed` does the reverse,
    // and `reset` passes both.
    if (const auto uuid = idOf(id)) m_parts.library->setDelivery(volume, std::nullopt, *uuid);
}

void CharactersPanelModel::setSpeed(const QString& id, double speed)
{
    if (const auto uuid = idOf(id)) m_parts.library->setDelivery(std::nullopt, speed, *uuid);
}

void CharactersPanelModel::reset(const QString& id, const QString& name)
{
    const auto uuid = idOf(id);
    if (!uuid) return;
    m_parts.library->setAge(std::nullopt, *uuid);
    m_parts.library->setTemperament(Temperament::Neutral, *uuid);
    m_parts.library->setDelivery(1.0, 1.0, *uuid);
    m_parts.library->setManner(QString(), *uuid);
    // Comes after all the writes, so voices are assigned once, from a record without the old age
    // and temperament, and not once per field.
    repick(name);
}

void CharactersPanelModel::merge(const QString& id, const QString& target)
{
    const auto source = idOf(id);
    const auto into = idOf(target);
    // The order of arguments matters: the character whose card was opened is the source, the
    // chosen one the target. Nothing happens unless both ids parse.
    if (source && into) m_parts.library->merge(*source, *into);
}

void CharactersPanelModel::listenTuned(const QString& id, const QString& name)
{
    if (!m_parts.speakTest) return;
    // The name is tried first and the id serves only when no character answers to that name.
    std::optional<GameCharacter> c = m_parts.library->character(name);
    if (!c)
        if (const auto uuid = idOf(id)) c = m_parts.library->character(*uuid);
    if (c) m_parts.speakTest(*c);
}

QString CharactersPanelModel::volumeText(double volume) { return Rules::volumeText(volume); }
QString CharactersPanelModel::speedText(double speed) { return Rules::speedText(speed); }

QString CharactersPanelModel::presetHint(const QString& preset)
{
    // The fixed phrase is looked up by itself because the assembled line differs with each preset
    // and could not serve as one constant key.
    return L10n::tr(L10n::tr(u"Пока поле пустое, используется готовое описание:"_s) + u" «"_s + preset + u"»"_s);
}

}  // namespace tolveramin
