/*
 * Keeps the design form, the list of custom voices and the pending deletion, and passes the work
 * to the engine, the settings and the character library. Designing and deleting are coroutines:
 * each works on copies taken at its start, checks m_alive after each wait, then reloads the voices
 * if the current dubbing uses them and calls bump(). Form and status changes go out through
 * changed(), the voice and character lists through listChanged(). The lists are not cached: each
 * read asks the engine and the library again, so a signal is all it takes to refresh them.
 */
#include "ui/studio/voice_studio_model.h"

#include "core/diagnostics.h"
#include "features/l10n.h"
#include "speakers/character_library.h"
#include "speech/voice_settings.h"
#include "ui/studio/own_voice_sheet_model.h"

#include <QVariantMap>

namespace tolveramin {

using namespace Qt::StringLiterals;

namespace {
// The key under which a character's voice is stored. voices(), give() and remove() must share it,
// or a given voice would be neither listed with its users nor cleared on deletion.
const QString kSlot = u"local.ru"_s;
}  // namespace

// The titles double as keys in m_traits and as the texts QML sends to toggleTrait(), so each must
// be unique. Their order here is also the order of the English words in the instruction.
const QList<VoiceStudioModel::Trait>& VoiceStudioModel::traitList()
{
    static const QList<Trait> list{
        {"Глубокий", "deep"},          {"Хриплый", "husky, raspy"},
        {"Звонкий", "bright, clear"},  {"Мягкий", "soft, gentle"},
        {"Тёплый", "warm"},            {"Холодный", "cold, detached"},
        {"Властный", "commanding, authoritative"}, {"Дерзкий", "cocky, bold"},
        {"Спокойный", "calm, relaxed"}, {"Нервный", "nervous, tense"},
        {"Усталый", "tired, weary"},   {"Весёлый", "cheerful, playful"},
    };
    return list;
}

// The position in this list is the age value that QML stores and setAge() accepts, so inserting an
// entry shifts the meaning of the numbers; the form starts at 1, "Взрослый".
const QList<VoiceStudioModel::Age>& VoiceStudioModel::ages()
{
    static const QList<Age> list{
        {"Молодой", "around 22"}, {"Взрослый", "around 35"}, {"Зрелый", "around 50"}, {"Пожилой", "around 68"}};
    return list;
}

VoiceStudioModel::VoiceStudioModel(Parts parts, QObject* parent) : QObject(parent), m_parts(std::move(parts))
{
    // ready() is worked out from the engine on each read, so the engine's changes must be
    // announced as this model's own.
    for (auto signal : {&LocalVoiceEngine::statusChanged, &LocalVoiceEngine::installChanged})
        connect(m_parts.engine, signal, this, &VoiceStudioModel::changed);
    // Both signals change what the lists show: the characters themselves, or the profile they are
    // taken from.
    connect(m_parts.library, &CharacterLibrary::charactersChanged, this, &VoiceStudioModel::listChanged);
    connect(m_parts.library, &CharacterLibrary::profileIDChanged, this, &VoiceStudioModel::listChanged);
    if (m_parts.ownVoice)
        connect(m_parts.ownVoice, &OwnVoiceSheetModel::created, this, &VoiceStudioModel::ownVoiceCreated);
}

VoiceStudioModel::~VoiceStudioModel() { *m_alive = false; }

// Walks the table rather than the set, so the same choice gives the same text whatever the set's
// order, and titles not in the table drop out. "Тёплый" and "Глубокий", male, age 1, no details
// give "A deep, warm male voice, around 35 years old. Natural native Russian speaker, cinematic
// game dubbing."
QString VoiceStudioModel::instruction(const QSet<QString>& traits, Gender gender, int age, const QString& englishDetails)
{
    QStringList english;
    for (const Trait& t : traitList())
        if (traits.contains(QString::fromUtf8(t.title))) english << QString::fromUtf8(t.english);
    QString out = u"A "_s;
    if (!english.isEmpty()) out += english.join(u", "_s) + u' ';
    out += gender == Gender::Female ? u"female"_s : u"male"_s;
    // The index is clamped because callers may pass any number: -1 reads as the youngest entry, 9
    // as the oldest.
    out += u" voice, "_s + QString::fromUtf8(ages().value(std::clamp(age, 0, int(ages().size()) - 1)).english)
         + u" years old."_s;
    if (!englishDetails.isEmpty()) out += u' ' + englishDetails;
    return out + u" Natural native Russian speaker, cinematic game dubbing."_s;
}

// Takes off spaces and tabs but leaves line breaks, unlike QString::trimmed(). Text made of blanks
// alone comes out empty, which create() and createEnabled() treat as no name.
QString VoiceStudioModel::trimmed(const QString& text)
{
    qsizetype from = 0, to = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(text[from])) ++from;
    while (to > from && blank(text[to - 1])) --to;
    return text.mid(from, to - from);
}

bool VoiceStudioModel::ready() const
{
    const LocalVoiceEngine& e = *m_parts.engine;
    return e.isInstalled() && e.hasRussian() && e.hasVoiceDesign();
}

QString VoiceStudioModel::createButtonTitle() const
{
    return L10n::tr(m_busy ? u"Создаю голос…"_s : u"Создать голос…"_s);
}

void VoiceStudioModel::setTitle(const QString& title)
{
    if (title == m_title) return;
    m_title = title;
    emit changed();
}

void VoiceStudioModel::setGender(const QString& gender)
{
    const Gender value = gender == u"female"_s ? Gender::Female : Gender::Male;
    if (value == m_gender) return;
    m_gender = value;
    emit changed();
}

// An index outside the table is ignored and the current age stays.
void VoiceStudioModel::setAge(int age)
{
    if (age < 0 || age >= ages().size() || age == m_age) return;
    m_age = age;
    emit changed();
}

void VoiceStudioModel::setDetails(const QString& details)
{
    if (details == m_details) return;
    m_details = details;
    emit changed();
}

void VoiceStudioModel::toggleTrait(const QString& title)
{
    if (m_traits.contains(title))
        m_traits.remove(title);
    else
        m_traits.insert(title);
    emit changed();
}

QVariantList VoiceStudioModel::traitRows() const
{
    QVariantList rows;
    for (const Trait& t : traitList()) {
        const QString title = QString::fromUtf8(t.title);
        rows << QVariantMap{{u"title"_s, title}, {u"chosen"_s, m_traits.contains(title)}};
    }
    return rows;
}

QVariantList VoiceStudioModel::ageRows() const
{
    QVariantList rows;
    for (int i = 0; i < ages().size(); ++i)
        rows << QVariantMap{{u"value"_s, i}, {u"title"_s, QString::fromUtf8(ages()[i].title)}};
    return rows;
}

// For each voice, collects the names of the current characters that hold its id in kSlot. A
// character without a voice there yields an empty optional, which matches no id.
QVariantList VoiceStudioModel::voices() const
{
    QVariantList rows;
    for (const LocalVoice& v : m_parts.engine->customVoices()) {
        QStringList users;
        for (const GameCharacter& c : m_parts.library->characters())
            if (c.voice(kSlot) == std::optional<QString>(v.id)) users << c.name;
        rows << QVariantMap{
            {u"id"_s, v.id},
            {u"name"_s, v.name},
            {u"mark"_s, v.gender == Gender::Female ? u"♀"_s : v.gender == Gender::Male ? u"♂"_s : u"?"_s},
            // Names are data; the whole line passes the translation once.
            {u"users"_s, L10n::tr(users.isEmpty() ? u"ещё ни у кого"_s : users.join(u", "_s))},
        };
    }
    return rows;
}

// The ids are written without braces; give() reads them back with QUuid::fromString(), which takes
// either form.
QVariantList VoiceStudioModel::characterRows() const
{
    QVariantList rows;
    for (const GameCharacter& c : m_parts.library->characters())
        rows << QVariantMap{{u"id"_s, c.id.toString(QUuid::WithoutBraces)}, {u"name"_s, c.name}};
    return rows;
}

QString VoiceStudioModel::deletingName() const { return m_deleting ? m_deleting->name : QString(); }

// Returns a copy, so the caller's voice stays valid when the engine's list changes; an unknown id
// gives none.
std::optional<LocalVoice> VoiceStudioModel::customVoice(const QString& id) const
{
    for (const LocalVoice& v : m_parts.engine->customVoices())
        if (v.id == id) return v;
    return std::nullopt;
}

// A reload is worth its time when the running choice is Russian dubbing by the local engine; with
// another provider or language the new voice is not in use.
bool VoiceStudioModel::reloadsVoices() const
{
    return m_parts.settings->provider() == VoiceProvider::Local
        && m_parts.settings->dubLanguage() == DubLanguage::Russian && m_parts.loadVoices;
}

void VoiceStudioModel::bump()
{
    ++m_refresh;
    emit listChanged();
}

void VoiceStudioModel::openForm()
{
    if (m_formShown) return;
    m_formShown = true;
    emit changed();
}

void VoiceStudioModel::closeForm()
{
    if (!m_formShown) return;
    m_formShown = false;
    emit changed();
}

void VoiceStudioModel::create()
{
    const QString title = trimmed(m_title);
    // Tested again here, with m_busy as well, since createEnabled() looks at the name alone and a
    // second design must not start during the first.
    if (title.isEmpty() || m_busy) return;
    m_busy = true;
    m_error.reset();
    emit changed();
    design(title, m_gender, m_traits, m_age, m_details, m_parts.settings->localQuality());
}

// The parameters are copies, so changes to the form during the waits do not reach the voice being
// designed.
QCoro::Task<void> VoiceStudioModel::design(QString title, Gender gender, QSet<QString> traits, int age,
                                           QString details, QString quality)
{
    std::shared_ptr<bool> alive = m_alive;
    QString english = details.trimmed();
    if (!english.isEmpty() && m_parts.toEnglish) {
        QString translated = (co_await m_parts.toEnglish(english)).trimmed();
        if (!*alive) co_return;
        // An empty translation counts as none, and the details go in as written rather than being
        // lost.
        if (!translated.isEmpty()) english = translated;
    }
    const QString instruct = instruction(traits, gender, age, english);
    Result<QString> made = co_await m_parts.engine->designVoice(title, gender, instruct, quality);
    if (!*alive) co_return;
    // The form keeps its name, details and traits after a failure, so the user can try again at
    // once.
    if (!made) {
        m_error = made.failure().userText;
        m_busy = false;
        emit changed();
        co_return;
    }
    if (reloadsVoices()) co_await m_parts.loadVoices();
    if (!*alive) co_return;
    bump();
    m_title.clear();
    m_details.clear();
    m_traits.clear();
    // The design returns the new voice's id; the sample plays if the engine lists that voice by
    // now.
    if (const auto voice = customVoice(*made); voice && m_parts.speak) m_parts.speak(*voice);
    m_busy = false;
    // A design that worked closes the form by itself; a failed one leaves it open.
    m_formShown = false;
    emit changed();
}

// Unless both ids are found, nothing changes, not even the unique voices setting that is switched
// on just below.
void VoiceStudioModel::give(const QString& voiceID, const QString& characterID)
{
    const auto voice = customVoice(voiceID);
    const auto character = m_parts.library->character(QUuid::fromString(characterID));
    if (!voice || !character) return;
    if (!m_parts.settings->uniqueVoices()) m_parts.settings->setUniqueVoices(true);
    // The voice's gender is taken over if the character's is confirmed as unknown, or if nothing
    // is confirmed and the votes tie. 3 to 3 or 0 to 0 takes it; 5 to 2, or a confirmed male given
    // a female voice, keeps what it has.
    if (character->confirmedGender == Gender::Unknown
        || (!character->confirmedGender && character->femaleVotes == character->maleVotes))
        m_parts.library->setGender(voice->gender, character->id);
    m_parts.library->setVoice(voice->id, kSlot, character->id, true);
    Diagnostics::write(u"studio: voice %1 given to a hero"_s.arg(voice->id));
    bump();
}

void VoiceStudioModel::play(const QString& voiceID)
{
    if (const auto voice = customVoice(voiceID); voice && m_parts.speak) m_parts.speak(*voice);
}

// Keeps a copy of the voice for the question; an unknown id leaves no question open.
void VoiceStudioModel::askDelete(const QString& voiceID)
{
    m_deleting = customVoice(voiceID);
    emit changed();
}

void VoiceStudioModel::cancelDelete()
{
    if (!m_deleting) return;
    m_deleting.reset();
    emit changed();
}

void VoiceStudioModel::confirmDelete()
{
    if (!m_deleting) return;
    // m_deleting stays set while the deletion runs, so deletingName() keeps the name until
    // remove() ends; remove() works on its own copy.
    remove(*m_deleting, m_parts.settings->localQuality());
}

QCoro::Task<void> VoiceStudioModel::remove(LocalVoice voice, QString quality)
{
    std::shared_ptr<bool> alive = m_alive;
    // The engine goes first: if it fails, the characters keep their voice, and the library forgets
    // it after a success.
    Result<void> deleted = co_await m_parts.engine->deleteVoice(voice.id, quality);
    if (!*alive) co_return;
    if (!deleted) {
        m_error = deleted.failure().userText;
        m_deleting.reset();
        emit changed();
        co_return;
    }
    const qsizetype cleared = m_parts.library->forgetVoice(voice.id, kSlot);
    Diagnostics::write(u"studio: voice %1 deleted, %2 heroes lost it"_s.arg(voice.id).arg(cleared));
    if (reloadsVoices()) co_await m_parts.loadVoices();
    if (!*alive) co_return;
    bump();
    m_deleting.reset();
    emit changed();
}

void VoiceStudioModel::ownVoiceCreated(const QString& id)
{
    bump();
    if (const auto voice = customVoice(id); voice && m_parts.speak) m_parts.speak(*voice);
}

}  // namespace tolveramin
