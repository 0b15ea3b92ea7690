#pragma once

#include "core/gender.h"
#include "reader/crowd_voice.h"
#include "speech/remote_voice.h"
#include "speech/voice_provider.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace tolveramin {

// The rules of the voices panel that depend on the settings only: which service tiles show,
// how a voice picker lists its voices and how the passers-by are listed. Texts come out in
// the interface language. Pure functions.
namespace VoicesPanelRules {

// Which sections the panel shows: the whole tab, only the service, only the voices.
enum class Part { All, Service, Voices };

// The tiles of the service grid, in their order.
[[nodiscard]] QList<VoiceProvider> shownProviders(Part part, VoiceProvider current,
                                                  const QSet<VoiceProvider>& saved, bool allProviders);
// The caption of the more/fewer toggle under the grid.
[[nodiscard]] QString moreLabel(Part part, bool allProviders);

// A voice picker's list: the voices of its gender or of none, in the list's order, then the
// chosen voice when it is of the other gender; the whole list when none matches.
[[nodiscard]] QList<RemoteVoice> sortedVoices(const QList<RemoteVoice>& voices, Gender gender,
                                              const std::optional<QString>& chosen);

struct PickerItem {
    QString value;  // the voice id; empty for "—"
    QString text;
    friend bool operator==(const PickerItem&, const PickerItem&) = default;
};
// A name as shown: cloud services' names as they write them, the local engine's translated.
[[nodiscard]] QString voiceName(const RemoteVoice& voice, VoiceProvider provider);
// The items of a gender slot's picker: "—" while nothing is chosen (or there is no voice),
// then the sorted voices, a voice of the other gender marked with its sign.
[[nodiscard]] QList<PickerItem> slotItems(const QList<RemoteVoice>& voices, Gender gender,
                                          const std::optional<QString>& chosen, VoiceProvider provider);
// The items of a passer-by's picker: the voices of its gender, of none, or its own voice.
[[nodiscard]] QList<PickerItem> crowdItems(const QList<RemoteVoice>& voices, Gender gender, const QString& voiceID,
                                           VoiceProvider provider);
// The index of `value` among `items`, or -1 (no selection shown).
[[nodiscard]] int indexOf(const QList<PickerItem>& items, const QString& value);

// "♀", "♂" or "?".
[[nodiscard]] QString genderSign(Gender gender);
// The passers-by as listed: the most recently heard first, equal times in the list's order.
[[nodiscard]] QList<CrowdVoice> crowdByRecent(const QList<CrowdVoice>& crowd);
// The role with its first letter upper-cased.
[[nodiscard]] QString crowdTitle(const QString& role);
// "♂ · реплик: 3".
[[nodiscard]] QString crowdDetail(const CrowdVoice& voice);

}  // namespace VoicesPanelRules

}  // namespace tolveramin
