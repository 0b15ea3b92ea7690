/*
 * Derives the texts, voice lists and picker rows of a character card from a character record, the
 * voice list and a few settings passed in as arguments. Nothing is kept between calls, so the
 * functions can run in no fixed order. Gender is the common thread: `effectiveGender` settles it
 * once, and voice matching, menu order, gender signs and the random draw all start from its
 * result. Where a title must be translated, the caller's `tr` is applied to the Russian source
 * text.
 */
#include "ui/characters/character_card_rules.h"

#include <cmath>

namespace tolveramin::CharacterCardRules {

namespace {

QString ageTitle(HeroAge age)
{
    switch (age) {
    case HeroAge::Child: return QStringLiteral("Ребёнок");
    case HeroAge::Young: return QStringLiteral("Молодой");
    case HeroAge::Adult: return QStringLiteral("Взрослый");
    case HeroAge::Old: return QStringLiteral("Пожилой");
    }
    // Reached only by a value outside the listed enumerators; there is no `default` in the switch,
    // so a compiler can still warn when a new age is left without a title.
    return {};
}

QString temperamentTitle(Temperament temperament)
{
    switch (temperament) {
    case Temperament::Neutral: return QStringLiteral("Обычный");
    case Temperament::Calm: return QStringLiteral("Спокойный");
    case Temperament::Nervous: return QStringLiteral("Нервный");
    case Temperament::Rough: return QStringLiteral("Грубый");
    case Temperament::Cheerful: return QStringLiteral("Весёлый");
    case Temperament::Cold: return QStringLiteral("Холодный");
    }
    return {};
}

bool votesEqual(const GameCharacter& c) { return c.femaleVotes == c.maleVotes; }

// The gender against which voices are matched in the menu: confirmed when set, else the
// votes; with equal votes only voices of no gender match.
Gender menuGender(const GameCharacter& c) { return effectiveGender(c); }

bool matches(const RemoteVoice& voice, Gender gender)
{
    return voice.gender == Gender::Unknown || voice.gender == gender;
}

}  // namespace

Gender effectiveGender(const GameCharacter& c)
{
    if (c.confirmedGender) return *c.confirmedGender;
    if (votesEqual(c)) return Gender::Unknown;
    return c.maleVotes > c.femaleVotes ? Gender::Male : Gender::Female;
}

QString subtitle(const GameCharacter& c, const Translate& tr)
{
    QString count;
    // The count carries its own leading separator, so each of the returns below can append it as
    // it is; with no lines it stays empty and leaves no dangling dot. Twelve lines and more female
    // votes give "авто · женский · 12 реплик".
    if (c.lines() != 0) count = QStringLiteral(" · ") + QString::number(c.lines()) + u' ' + tr(QStringLiteral("реплик"));
    if (!c.confirmedGender) {
        if (votesEqual(c)) return tr(QStringLiteral("пол не ясен")) + count;
        return tr(c.femaleVotes > c.maleVotes ? QStringLiteral("авто · женский") : QStringLiteral("авто · мужской")) + count;
    }
    return tr(QStringLiteral("закреплён")) + count;
}

bool tuned(const GameCharacter& c)
{
    // Age, volume and speed count by presence, not by value, so a stored volume of 1.0 still makes
    // the card tuned; a stored neutral temperament does not.
    return c.age || (c.temperament && *c.temperament != Temperament::Neutral) || c.volume || c.speed;
}

std::optional<QString> tuningSummary(const GameCharacter& c, const Translate& tr)
{
    QStringList titles;
    if (c.age) titles << tr(ageTitle(*c.age));
    if (c.temperament && *c.temperament != Temperament::Neutral) titles << tr(temperamentTitle(*c.temperament));
    if (titles.isEmpty()) {
        // None and the empty string differ for the caller: none means there is nothing to show,
        // the empty string means the card is tuned but has no title to name.
        if (!c.volume && !c.speed) return std::nullopt;
        return QString();
    }
    // Lower-casing runs over the joined text and the first letter is raised afterwards: "Молодой ·
    // Нервный" becomes "молодой · нервный", then "Молодой · нервный". Index 0 needs a non-empty
    // text, hence the early return above.
    QString text = titles.join(QStringLiteral(" · ")).toLower();
    text[0] = text[0].toUpper();
    return text;
}

QString languageCode(DubLanguage language)
{
    switch (language) {
    case DubLanguage::Russian: return QStringLiteral("RU");
    case DubLanguage::Ukrainian: return QStringLiteral("UA");
    case DubLanguage::Spanish: return QStringLiteral("ES");
    case DubLanguage::Portuguese: return QStringLiteral("PT");
    }
    return {};
}

DubLanguage otherSet(DubLanguage dubbing)
{
    return dubbing == DubLanguage::Ukrainian ? DubLanguage::Russian : DubLanguage::Ukrainian;
}

QList<LanguageRow> languageRows(VoiceProvider provider, bool uniqueVoices, DubLanguage dubbing)
{
    if (provider != VoiceProvider::Local || !uniqueVoices) return {};
    QList<LanguageRow> rows;
    for (DubLanguage slotLanguage : {DubLanguage::Russian, DubLanguage::Ukrainian}) {
        // Both sides are compared with Ukrainian, so exactly one row is current for whatever
        // dubbing language. With Spanish the Russian row gives false == false and is current,
        // showing Spanish over the Russian slot, while the Ukrainian row gives true == false.
        const bool current = (slotLanguage == DubLanguage::Ukrainian) == (dubbing == DubLanguage::Ukrainian);
        // The qualified name picks the enclosing namespace's `languageCode`; unqualified, the
        // upper-case card code from this namespace would end up in the slot key.
        rows.append({slotLanguage, current ? dubbing : slotLanguage, current,
                     QStringLiteral("local.") + tolveramin::languageCode(slotLanguage)});
    }
    return rows;
}

QList<RemoteVoice> menuVoices(const QList<RemoteVoice>& voices, const GameCharacter& c,
                              const std::optional<QString>& current)
{
    const Gender gender = menuGender(c);
    QList<RemoteVoice> matching;
    for (const RemoteVoice& v : voices)
        if (matches(v, gender)) matching.append(v);
    // A confirmed unknown opens the list just as tied votes do; the last condition keeps the menu
    // from coming out empty when the character's gender has no voice at all.
    const bool open = (c.confirmedGender && *c.confirmedGender == Gender::Unknown)
                   || (!c.confirmedGender && votesEqual(c)) || matching.isEmpty();
    if (open) {
        QList<RemoteVoice> out;
        for (const RemoteVoice& v : voices)
            if (v.gender == Gender::Female) out.append(v);
        // Two passes keep the incoming order inside each group; voices of unknown gender land in
        // the second one, among the male voices.
        for (const RemoteVoice& v : voices)
            if (v.gender != Gender::Female) out.append(v);
        return out;
    }
    if (current)
        for (const RemoteVoice& v : voices)
            if (v.id == *current && !matches(v, gender)) {
                // Without this a chosen voice of the other gender would vanish from its own menu.
                // The break keeps a repeated id from being added twice.
                matching.append(v);
                break;
            }
    return matching;
}

QString menuTitle(const RemoteVoice& voice, const GameCharacter& c)
{
    const Gender gender = menuGender(c);
    if (voice.gender == Gender::Unknown || voice.gender == gender) return voice.name;
    return voice.name + (voice.gender == Gender::Male ? QStringLiteral(" ♂") : QStringLiteral(" ♀"));
}

QString menuLabel(bool uniqueVoices, const QList<RemoteVoice>& voices, const std::optional<QString>& current,
                  const Translate& tr)
{
    if (!uniqueVoices) return tr(QStringLiteral("общий голос"));
    if (current)
        for (const RemoteVoice& v : voices)
            if (v.id == *current) return tr(v.name);
    return tr(QStringLiteral("авто"));
}

QStringList randomCandidates(const QList<RemoteVoice>& voices, const GameCharacter& c,
                             const std::optional<QString>& current)
{
    const Gender gender = effectiveGender(c);
    QStringList out;
    for (const RemoteVoice& v : voices) {
        if (current && v.id == *current) continue;
        if (v.id.startsWith(QStringLiteral("custom_"))) continue;
        // An unset age compares unequal to every enumerator, so a character without an age gets
        // neither child nor old voices.
        if (v.id.endsWith(QStringLiteral("_child")) && c.age != HeroAge::Child) continue;
        if (v.id.endsWith(QStringLiteral("_old")) && c.age != HeroAge::Old) continue;
        // Stricter than the menu: once the gender is known, voices of unknown gender are left out
        // too.
        if (gender != Gender::Unknown && v.gender != gender) continue;
        out << v.id;
    }
    return out;
}

QList<QPair<QString, QString>> ageOptions(const Translate& tr)
{
    // The tag must stay equal to what `ageTag` returns for a character without an age, or the
    // picker would find no row to select.
    QList<QPair<QString, QString>> out{{QStringLiteral("auto"), tr(QStringLiteral("Любой"))}};
    for (HeroAge age : {HeroAge::Child, HeroAge::Young, HeroAge::Adult, HeroAge::Old})
        out.append({kHeroAgeText.rawValue(age), tr(ageTitle(age))});
    return out;
}

QList<QPair<QString, QString>> temperamentOptions(const Translate& tr)
{
    QList<QPair<QString, QString>> out;
    for (Temperament t : {Temperament::Neutral, Temperament::Calm, Temperament::Nervous, Temperament::Rough,
                          Temperament::Cheerful, Temperament::Cold})
        out.append({kTemperamentText.rawValue(t), tr(temperamentTitle(t))});
    return out;
}

QString ageTag(const GameCharacter& c) { return c.age ? kHeroAgeText.rawValue(*c.age) : QStringLiteral("auto"); }

QString temperamentTag(const GameCharacter& c)
{
    return kTemperamentText.rawValue(c.temperament.value_or(Temperament::Neutral));
}

// Rounding matters because the product may fall just short: 0.29 * 100 is slightly below 29 and
// plain truncation would print 28%.
QString volumeText(double volume) { return QString::number(std::lround(volume * 100)) + u'%'; }

QString speedText(double speed) { return QStringLiteral("×") + QString::number(speed, 'f', 2); }

QString aliasesLine(const GameCharacter& c, const Translate& tr)
{
    if (!c.aliases || c.aliases->isEmpty()) return {};
    return tr(QStringLiteral("Также пишется")) + QStringLiteral(": ") + c.aliases->join(QStringLiteral(", "));
}

}  // namespace tolveramin::CharacterCardRules
