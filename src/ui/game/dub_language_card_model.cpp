/*
 * Works out the chosen setup, the summary line and the key hint afresh from the settings on each
 * read, and passes the settings' signals on as one changed signal. Writing goes the other way:
 * apply() sets the translator and then the provider, and the card follows through the signals of
 * those settings.
 */
#include "ui/game/dub_language_card_model.h"

#include "features/l10n.h"
#include "features/ui_locale.h"
#include "speech/voice_settings.h"
#include "video/video_settings.h"

using namespace Qt::StringLiterals;

namespace tolveramin {

DubLanguageCardModel::DubLanguageCardModel(VoiceSettings& settings, VideoSettings& video, QObject* parent)
    : QObject(parent), m_settings(settings), m_video(video)
{
    // Saved keys count here because the summary resolves the translator against them and the key
    // hint looks them up.
    for (auto signal : {&VoiceSettings::providerChanged, &VoiceSettings::dubLanguageChanged,
                        &VoiceSettings::savedKeysChanged})
        connect(&m_settings, signal, this, &DubLanguageCardModel::changed);
    connect(&m_video, &VideoSettings::gameTranslatorChanged, this, &DubLanguageCardModel::changed);
    // The texts are composed in the interface language.
    connect(&UILocale::shared(), &UILocale::languageChanged, this, &DubLanguageCardModel::changed);
}

// Auto fits both setups, so the provider decides between them. Local voices with Gemini
// translation are Custom, and so is a cloud voice with the Offline translator, while a cloud voice
// with OpenAI translation is still Cloud.
DubLanguageCardModel::Preset DubLanguageCardModel::preset(VoiceProvider provider, TranslatorChoice translator)
{
    if (provider == VoiceProvider::Local)
        return translator == TranslatorChoice::Auto || translator == TranslatorChoice::Offline ? Preset::Local
                                                                                                : Preset::Custom;
    return translator == TranslatorChoice::Offline ? Preset::Custom : Preset::Cloud;
}

// A set has no order, so the list fixes the priority: with keys for MiniMax and Gemini the result
// is MiniMax. A key of a provider outside the list is passed over.
std::optional<VoiceProvider> DubLanguageCardModel::bestCloudVoice(const QSet<VoiceProvider>& savedKeys)
{
    for (VoiceProvider p : {VoiceProvider::ElevenLabs, VoiceProvider::Cartesia, VoiceProvider::MiniMax,
                            VoiceProvider::OpenAI, VoiceProvider::Azure, VoiceProvider::Gemini})
        if (savedKeys.contains(p)) return p;
    return std::nullopt;
}

DubLanguageCardModel::Preset DubLanguageCardModel::preset() const
{
    return preset(m_settings.provider(), m_video.gameTranslator());
}

QString DubLanguageCardModel::presetText() const
{
    switch (preset()) {
    case Preset::Local: return u"local"_s;
    case Preset::Cloud: return u"cloud"_s;
    case Preset::Custom: break;
    }
    return u"custom"_s;
}

bool DubLanguageCardModel::localVoices() const { return m_settings.provider() == VoiceProvider::Local; }

QString DubLanguageCardModel::summary() const
{
    const auto named = [](TranslatorChoice c) {
        switch (c) {
        case TranslatorChoice::Gemini: return u"Gemini"_s;
        case TranslatorChoice::OpenAI: return u"OpenAI"_s;
        case TranslatorChoice::Auto:
        case TranslatorChoice::Offline: break;
        }
        return L10n::tr(u"на этом компьютере"_s);
    };
    const QString voices =
        localVoices() ? L10n::tr(u"на этом компьютере"_s) : title(m_settings.provider());
    // Names the resolved translator and not the stored choice, so that Auto shows what it amounts
    // to with the saved keys.
    QString line = L10n::tr(u"Перевод"_s) + u": "_s + named(resolved(m_video.gameTranslator(), m_settings.savedKeys()))
                   + u" · "_s + L10n::tr(u"Голоса"_s) + u": "_s + voices;
    if (preset() == Preset::Custom) line += u" · "_s + L10n::tr(u"свои настройки"_s);
    return line;
}

bool DubLanguageCardModel::keyHintShown() const
{
    // Only keys of services that can also translate count, so a lone ElevenLabs key still leaves
    // the hint on. The translator choice plays no part.
    const QSet<VoiceProvider>& keys = m_settings.savedKeys();
    return !localVoices() && !keys.contains(VoiceProvider::Gemini) && !keys.contains(VoiceProvider::OpenAI);
}

QString DubLanguageCardModel::translatorLabel() const
{
    return m_settings.dubLanguage() == DubLanguage::Ukrainian ? u"Перевод"_s : u"ИИ"_s;
}

void DubLanguageCardModel::apply(const QString& preset)
{
    if (preset != u"local"_s && preset != u"cloud"_s) return;
    // Auto is the one choice that preset() accepts for both setups. If Offline were left in place,
    // choosing "cloud" would read back as "custom". The two settings are written one after the
    // other, so a listener may see the new translator with the old provider in between.
    m_video.setGameTranslator(TranslatorChoice::Auto);
    m_settings.setProvider(preset == u"local"_s
                               ? VoiceProvider::Local
                               : bestCloudVoice(m_settings.savedKeys()).value_or(VoiceProvider::ElevenLabs));
}

}  // namespace tolveramin
