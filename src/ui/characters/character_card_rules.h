#pragma once

#include "core/dub_language.h"
#include "core/gender.h"
#include "speakers/game_character.h"
#include "speech/remote_voice.h"
#include "speech/voice_provider.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tolveramin {

// What a character's card and its tuning popover show, derived from the record and the voice
// settings on every draw. Texts come out in the interface language (through `tr`); names,
// voice names of the data and the other-language code stay as written. Pure; any thread.
namespace CharacterCardRules {

using Translate = std::function<QString(const QString&)>;

// The confirmed gender when there is one (a confirmed "unknown" included), else the majority
// of the votes; equal votes leave it unknown.
[[nodiscard]] Gender effectiveGender(const GameCharacter& character);
// "пол не ясен", "авто · женский", "авто · мужской" or "закреплён", with " · <n> реплик" when
// lines were counted.
[[nodiscard]] QString subtitle(const GameCharacter& character, const Translate& tr);
// An age, a temperament other than neutral, a volume or a speed is set (the manner does not count).
[[nodiscard]] bool tuned(const GameCharacter& character);
// "Молодой · нервный": the age and temperament titles, lower-cased after the first letter;
// empty with only a volume or speed set; none with nothing set.
[[nodiscard]] std::optional<QString> tuningSummary(const GameCharacter& character, const Translate& tr);

// "RU", "UA", "ES", "PT".
[[nodiscard]] QString languageCode(DubLanguage language);
// The language of the second voice row: Russian while dubbing into Ukrainian, else Ukrainian.
[[nodiscard]] DubLanguage otherSet(DubLanguage dubbing);

// One per-language voice row of the local engine, in the card's order (Russian above Ukrainian).
struct LanguageRow {
    DubLanguage slotLanguage;   // whose slot: "local.ru" or "local.uk"
    DubLanguage shownLanguage;  // the dubbing language on the current row, else the slot's
    bool current = false;       // the current set's row; the other one shows only on demand
    QString slot;
    friend bool operator==(const LanguageRow&, const LanguageRow&) = default;
};
// Both rows while the local engine and one voice per character are on; none otherwise.
[[nodiscard]] QList<LanguageRow> languageRows(VoiceProvider provider, bool uniqueVoices, DubLanguage dubbing);

// The voices of a slot's menu in their order: the matching ones (of the effective gender or of
// none), then the current voice when it does not match; every voice, female first, when the
// gender is open or nothing matches.
[[nodiscard]] QList<RemoteVoice> menuVoices(const QList<RemoteVoice>& voices, const GameCharacter& character,
                                            const std::optional<QString>& current);
// A voice's item title: its name, with "♂" or "♀" after it when its gender is not the
// character's (with an open gender every gendered voice gets its sign).
[[nodiscard]] QString menuTitle(const RemoteVoice& voice, const GameCharacter& character);
// "общий голос" without voices per character, the current voice's name, else "авто".
[[nodiscard]] QString menuLabel(bool uniqueVoices, const QList<RemoteVoice>& voices,
                                const std::optional<QString>& current, const Translate& tr);
// The ids "Другой случайный голос" draws from: not the current one, no own voice, child and
// old voices only for a child or an old character, of the effective gender when it is known.
[[nodiscard]] QStringList randomCandidates(const QList<RemoteVoice>& voices, const GameCharacter& character,
                                           const std::optional<QString>& current);

// ---- the tuning popover ----
// {tag, title} in picker order: "auto" (no age) first.
[[nodiscard]] QList<QPair<QString, QString>> ageOptions(const Translate& tr);
[[nodiscard]] QList<QPair<QString, QString>> temperamentOptions(const Translate& tr);
[[nodiscard]] QString ageTag(const GameCharacter& character);
[[nodiscard]] QString temperamentTag(const GameCharacter& character);
// "85%" (half away from zero) and "×1.00".
[[nodiscard]] QString volumeText(double volume);
[[nodiscard]] QString speedText(double speed);
// "Также пишется: Мариа, Мари"; empty without aliases.
[[nodiscard]] QString aliasesLine(const GameCharacter& character, const Translate& tr);

}  // namespace CharacterCardRules
}  // namespace tolveramin
