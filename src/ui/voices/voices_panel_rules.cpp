/*
 * Decides what the voices panel lists and how it words it, from the arguments alone, with no state
 * kept between calls. slotItems and crowdItems turn a provider's voices into picker rows: the
 * first filters through sortedVoices, and both take the shown name from voiceName. indexOf then
 * finds the row of a given voice id. The service tiles and the passers-by list do not depend on
 * that path.
 */
#include "ui/voices/voices_panel_rules.h"

#include "features/l10n.h"

#include <algorithm>

namespace tolveramin::VoicesPanelRules {

using namespace Qt::StringLiterals;

QList<VoiceProvider> shownProviders(Part part, VoiceProvider current, const QSet<VoiceProvider>& saved,
                                    bool allProviders)
{
    QList<VoiceProvider> out;
    if (part == Part::Service) {
        // The embedded service panel: the three main cloud services first, never the local engine.
        for (const VoiceProvider p : {VoiceProvider::ElevenLabs, VoiceProvider::Gemini, VoiceProvider::OpenAI,
                                      VoiceProvider::Cartesia, VoiceProvider::MiniMax, VoiceProvider::Azure}) {
            const bool always = p == VoiceProvider::ElevenLabs || p == VoiceProvider::Gemini || p == VoiceProvider::OpenAI;
            if (always || p == current || saved.contains(p) || allProviders) out << p;
        }
        return out;
    }
    for (const VoiceProvider p : {VoiceProvider::Local, VoiceProvider::ElevenLabs, VoiceProvider::OpenAI,
                                  VoiceProvider::Azure, VoiceProvider::Gemini, VoiceProvider::Cartesia,
                                  VoiceProvider::MiniMax}) {
        // Azure, Cartesia and MiniMax appear here only when current, or when saved and the list is
        // expanded. With Gemini current and Azure saved, the short list is Local, Gemini and the
        // expanded one Local, ElevenLabs, OpenAI, Azure, Gemini.
        bool shown = p == VoiceProvider::Local || p == VoiceProvider::Gemini || p == current;
        if (allProviders)
            shown = shown || p == VoiceProvider::ElevenLabs || p == VoiceProvider::OpenAI || saved.contains(p);
        if (shown) out << p;
    }
    return out;
}

QString moreLabel(Part part, bool allProviders)
{
    if (allProviders) return L10n::tr(u"Меньше сервисов"_s);
    // The services' names are the same in every interface language.
    const QString names = part == Part::Service ? u"Cartesia, MiniMax, Azure"_s : u"ElevenLabs, OpenAI"_s;
    return L10n::tr(u"Ещё сервисы: %@"_s).replace(u"%@"_s, names);
}

QList<RemoteVoice> sortedVoices(const QList<RemoteVoice>& voices, Gender gender, const std::optional<QString>& chosen)
{
    QList<RemoteVoice> matches;
    for (const RemoteVoice& v : voices)
        if (v.gender == gender || v.gender == Gender::Unknown) matches << v;
    // Without this, a provider that has voices of the other gender only would leave the picker
    // empty.
    if (matches.isEmpty()) return voices;
    // A chosen id that is not among the voices adds nothing, so the picker then has no row for it.
    if (chosen)
        for (const RemoteVoice& v : voices)
            if (v.id == *chosen && !matches.contains(v)) matches << v;
    return matches;
}

QString voiceName(const RemoteVoice& voice, VoiceProvider provider)
{
    return provider == VoiceProvider::Local ? L10n::tr(voice.name) : voice.name;
}

QString genderSign(Gender gender)
{
    switch (gender) {
    case Gender::Female: return u"♀"_s;
    case Gender::Male: return u"♂"_s;
    case Gender::Unknown: break;
    }
    return u"?"_s;
}

QList<PickerItem> slotItems(const QList<RemoteVoice>& voices, Gender gender, const std::optional<QString>& chosen,
                            VoiceProvider provider)
{
    QList<PickerItem> out;
    // The empty value means no choice. Once a choice is made this row goes, unless there are no
    // voices.
    if (!chosen || voices.isEmpty()) out << PickerItem{QString(), u"—"_s};
    for (const RemoteVoice& v : sortedVoices(voices, gender, chosen)) {
        QString text = voiceName(v, provider);
        // A chosen female voice in a male slot reads as its name, a space and ♀; a voice of
        // unknown gender stays unmarked.
        if (v.gender != Gender::Unknown && v.gender != gender) text += u' ' + genderSign(v.gender);
        out << PickerItem{v.id, text};
    }
    return out;
}

QList<PickerItem> crowdItems(const QList<RemoteVoice>& voices, Gender gender, const QString& voiceID,
                             VoiceProvider provider)
{
    QList<PickerItem> out;
    // Unlike sortedVoices, this leaves the own voice at its place in the list and has no fallback,
    // so the result can be empty.
    for (const RemoteVoice& v : voices)
        if (v.gender == Gender::Unknown || v.gender == gender || v.id == voiceID) out << PickerItem{v.id, voiceName(v, provider)};
    return out;
}

int indexOf(const QList<PickerItem>& items, const QString& value)
{
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i].value == value) return int(i);
    return -1;
}

QList<CrowdVoice> crowdByRecent(const QList<CrowdVoice>& crowd)
{
    QList<CrowdVoice> out = crowd;
    // Greater-than puts the largest lastUsed first. It must stay strict, as a sort comparison may
    // not hold for equal items.
    std::stable_sort(out.begin(), out.end(), [](const CrowdVoice& a, const CrowdVoice& b) { return a.lastUsed > b.lastUsed; });
    return out;
}

QString crowdTitle(const QString& role)
{
    return role.isEmpty() ? role : role.left(1).toUpper() + role.mid(1);
}

QString crowdDetail(const CrowdVoice& voice)
{
    return genderSign(voice.gender) + u" · "_s + L10n::tr(u"реплик"_s) + u": "_s + QString::number(voice.lines);
}

}  // namespace tolveramin::VoicesPanelRules
