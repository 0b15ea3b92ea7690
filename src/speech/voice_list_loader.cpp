/*
 * Runs one load of the voice list from start to end and fills the gender slots from the result.
 * `loadVoices` notes the provider and language, awaits the catalogue, and publishes the outcome in
 * VoiceSettings only if both are still current. `autoPickVoices` then works on the list just
 * published, so it must come after `setVoices`. A counter shared by overlapping loads decides when
 * the loading flag goes off.
 */
#include "speech/voice_list_loader.h"

#include "speech/api_key_store.h"
#include "speech/voice_catalog.h"
#include "speech/voice_settings.h"

#include <algorithm>

namespace tolveramin {
namespace {

bool isAutomaticChoice(const RemoteVoice& voice)
{
    // Applies only to voices picked from the list by position. A voice already stored in a slot is
    // kept even if its id has such a prefix or ending.
    return !voice.id.startsWith(QLatin1String("custom_")) && !voice.id.endsWith(QLatin1String("_child"))
        && !voice.id.endsWith(QLatin1String("_old"));
}

}  // namespace

VoiceListLoader::VoiceListLoader(VoiceSettings& settings, const VoiceCatalog& catalog, QObject* parent)
    : QObject(parent), m_settings(settings), m_catalog(catalog)
{
}

QCoro::Task<void> VoiceListLoader::loadVoices()
{
    QPointer<VoiceListLoader> self(this);
    // Both are copied before the wait, as the user may change them meanwhile; the copies are what
    // the result is checked against.
    const VoiceProvider provider = m_settings.provider();
    const DubLanguage language = m_settings.dubLanguage();
    ++m_running;
    m_settings.setLoadingVoices(true);
    m_settings.setVoicesError(QString());
    const std::optional<QString> key = m_settings.apiKey(provider);
    if (provider != VoiceProvider::Local && !key && m_settings.keysLoading()) {
        // Not "add a key": the key may be in the store still being read. The list is
        // asked for again once the keys are in.
        m_settings.setVoices({});
        m_settings.setVoicesError(ApiKeyStore::keysLoadingText());
        if (--m_running == 0) m_settings.setLoadingVoices(false);
        co_return;
    }
    const QString region = m_settings.azureRegion();
    const Result<QList<RemoteVoice>> result = co_await m_catalog.voices(provider, key, language, region);
    // The loader may be destroyed during the wait, and even `m_settings` is reached through it, so
    // this test comes before any member is used.
    if (!self) co_return;
    const bool current = m_settings.provider() == provider && m_settings.dubLanguage() == language;
    if (current && result) {
        m_settings.setVoices(*result);
        autoPickVoices();
        if (provider == VoiceProvider::ElevenLabs && m_applyPreset) {
            co_await m_applyPreset();
            if (!self) co_return;
        }
    } else if (current) {
        m_settings.setVoices({});
        m_settings.setVoicesError(result.failure().userText);
    }
    // Only the last of overlapping loads says that loading is over.
    if (--m_running == 0) m_settings.setLoadingVoices(false);
}

void VoiceListLoader::autoPickVoices()
{
    const QList<RemoteVoice>& voices = m_settings.voices();
    for (const Gender gender : {Gender::Female, Gender::Male}) {
        const std::optional<QString> stored = m_settings.voiceID(gender);
        const auto current = std::find_if(voices.begin(), voices.end(),
                                          [&](const RemoteVoice& v) { return stored && v.id == *stored; });
        const bool listHasGender =
            std::any_of(voices.begin(), voices.end(), [&](const RemoteVoice& v) { return v.gender == gender; });
        // A stored voice of the other gender stays only when the list has none of the wanted one.
        // A male voice in the female slot is replaced if the list has a female voice.
        if (current != voices.end()
            && (!listHasGender || current->gender == gender || current->gender == Gender::Unknown))
            continue;

        std::optional<QString> chosen;
        if (m_settings.provider() == VoiceProvider::Local) {
            const QString main = VoiceCatalog::mainLocalVoice(m_settings.dubLanguage(), gender);
            if (std::any_of(voices.begin(), voices.end(), [&](const RemoteVoice& v) { return v.id == main; })) chosen = main;
        }
        // For voices without a known gender this finds nothing, and the next step gives both slots
        // the same first voice.
        if (!chosen) {
            const auto exact = std::find_if(voices.begin(), voices.end(), [&](const RemoteVoice& v) {
                return v.gender == gender && isAutomaticChoice(v);
            });
            if (exact != voices.end()) chosen = exact->id;
        }
        if (!chosen) {
            const auto any = std::find_if(voices.begin(), voices.end(), isAutomaticChoice);
            if (any != voices.end()) chosen = any->id;
        }
        // With no candidate, as with an empty list, the slot keeps its old id.
        if (chosen) m_settings.setVoice(*chosen, gender);
    }
}

}  // namespace tolveramin
