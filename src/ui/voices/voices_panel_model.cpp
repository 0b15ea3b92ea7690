#include "ui/voices/voices_panel_model.h"

#include "cloudtts/key_guide.h"
#include "cloudtts/voice_presets.h"
#include "features/l10n.h"
#include "speakers/game_character.h"
#include "speech/voice_settings.h"
#include "ui/voices/key_guide_sheet_model.h"

#include <QFileInfo>

namespace tolveramin {

using namespace Qt::StringLiterals;

namespace {

// What follows the site's name in the key sheet's hint.
QString hintTail(VoiceProvider provider)
{
    switch (provider) {
    case VoiceProvider::Local: break;
    case VoiceProvider::ElevenLabs:
        return L10n::tr(u" → Developers → API Keys. Нужен доступ к Text to Speech и Voices (чтение и запись — чтобы добавлять голоса из библиотеки)."_s);
    case VoiceProvider::OpenAI: return L10n::tr(u" → API keys. Оплата — по количеству символов."_s);
    case VoiceProvider::Azure:
        return L10n::tr(u" → ресурс «Speech» → Keys and Endpoint (KEY 1). Укажи и регион ресурса, например westeurope. Есть бесплатный тариф F0 — 0,5 млн символов в месяц."_s);
    case VoiceProvider::Gemini:
        return L10n::tr(u" → Get API key. Русский поддерживается официально, украинский — нет (может звучать с акцентом)."_s);
    case VoiceProvider::Cartesia:
        return L10n::tr(u" → API Keys (%@…). Модель Sonic 3.6 — русский и украинский."_s)
            .replace(u"%@"_s, KeyGuide::keyPrefix(VoiceProvider::Cartesia));
    case VoiceProvider::MiniMax:
        return L10n::tr(u" → API Keys (международный аккаунт). Модель Speech 2.6 — русский и украинский, эмоции и шёпот."_s);
    }
    return {};
}

}  // namespace

VoicesPanelModel::VoicesPanelModel(Parts parts, QObject* parent) : QObject(parent), m_parts(std::move(parts))
{
    VoiceSettings& settings = *m_parts.settings;
    m_keyGuide = new KeyGuideSheetModel(settings, *m_parts.sleeper, this);
    m_keyGuide->addKey = [this](VoiceProvider provider) { addKey(provider); };
    for (auto signal : {&VoiceSettings::providerChanged, &VoiceSettings::savedKeysChanged, &VoiceSettings::voicesChanged,
                        &VoiceSettings::voicesErrorChanged, &VoiceSettings::isLoadingVoicesChanged,
                        &VoiceSettings::keyStatusChanged})
        connect(&settings, signal, this, &VoicesPanelModel::changed);
}

VoicesPanelModel::~VoicesPanelModel() = default;

QList<VoiceProvider> VoicesPanelModel::allProviders()
{
    return QList<VoiceProvider>{VoiceProvider::Local} + KeyGuideSheetModel::cloudProviders();
}

QStringList VoicesPanelModel::providers() const
{
    QStringList out;
    for (const VoiceProvider p : allProviders()) out << L10n::tr(title(p));
    return out;
}

int VoicesPanelModel::providerIndex() const { return int(allProviders().indexOf(m_parts.settings->provider())); }

void VoicesPanelModel::setProviderIndex(int index)
{
    if (index < 0 || index >= allProviders().size()) return;
    m_parts.settings->setProvider(allProviders().at(index));
}

bool VoicesPanelModel::cloud() const { return m_parts.settings->provider() != VoiceProvider::Local; }

QString VoicesPanelModel::keyState() const
{
    const VoiceSettings& settings = *m_parts.settings;
    if (!cloud()) return L10n::tr(u"Без ключа: голоса на этом компьютере"_s);
    const QString status = settings.keyStatusText();
    if (!status.isEmpty()) return L10n::tr(status);
    return settings.savedKeys().contains(settings.provider()) ? L10n::tr(u"Ключ сохранён"_s) : L10n::tr(u"Ключа нет"_s);
}

QUrl VoicesPanelModel::topUpUrl() const
{
    const std::optional<KeyGuide::Page> page = KeyGuide::topUp(m_parts.settings->provider());
    return page ? page->url : QUrl();
}

bool VoicesPanelModel::exportShown() const
{
    return m_parts.presets && m_parts.settings->provider() == VoiceProvider::ElevenLabs;
}

bool VoicesPanelModel::exportEnabled() const { return exportShown() && !m_parts.settings->voices().isEmpty(); }

QString VoicesPanelModel::voicesError() const { return L10n::tr(m_parts.settings->voicesError()); }

bool VoicesPanelModel::loading() const { return m_parts.settings->isLoadingVoices(); }

void VoicesPanelModel::setEditing(std::optional<VoiceProvider> provider)
{
    if (provider == m_editing) return;
    m_editing = provider;
    emit editingChanged();
}

void VoicesPanelModel::addKey(VoiceProvider provider)
{
    if (m_parts.settings->provider() != provider) m_parts.settings->setProvider(provider);
    setEditing(provider);
}

void VoicesPanelModel::editKey()
{
    if (cloud()) setEditing(m_parts.settings->provider());
}

void VoicesPanelModel::closeKeySheet() { setEditing(std::nullopt); }

QString VoicesPanelModel::keySheetTitle() const
{
    return m_editing ? L10n::tr(u"API-ключ %@"_s).replace(u"%@"_s, title(*m_editing)) : QString();
}

QString VoicesPanelModel::keySheetHint() const
{
    if (!m_editing) return {};
    const std::optional<KeyGuide> guide = KeyGuide::of(*m_editing);
    if (!guide) return {};
    return L10n::tr(u"Ключ: %@"_s).replace(u"%@"_s, guide->site + hintTail(*m_editing));
}

QString VoicesPanelModel::keySheetLinkLabel() const
{
    const std::optional<KeyGuide> guide = m_editing ? KeyGuide::of(*m_editing) : std::nullopt;
    return guide ? L10n::tr(u"Открыть %@"_s).replace(u"%@"_s, guide->site) : QString();
}

QUrl VoicesPanelModel::keySheetLink() const
{
    const std::optional<KeyGuide> guide = m_editing ? KeyGuide::of(*m_editing) : std::nullopt;
    return guide ? guide->url : QUrl();
}

QString VoicesPanelModel::keySheetFootnote() const
{
    if (!m_editing) return {};
    return L10n::tr(u"Ключ хранится в связке ключей рабочего стола (Secret Service) и отправляется только в %@."_s)
        .replace(u"%@"_s, title(*m_editing));
}

bool VoicesPanelModel::keySheetHasKey() const { return m_editing && m_parts.settings->savedKeys().contains(*m_editing); }

QString VoicesPanelModel::keySheetRegion() const { return m_parts.settings->azureRegion(); }

void VoicesPanelModel::saveKey(const QString& key, const QString& region)
{
    if (!m_editing) return;
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty()) return;
    const VoiceProvider provider = *m_editing;
    const QString normalised = region.trimmed().toLower().remove(u' ');
    if (provider == VoiceProvider::Azure && !normalised.isEmpty()) m_parts.settings->setAzureRegion(normalised);
    m_parts.settings->saveKey(trimmed, provider);
    closeKeySheet();
}

void VoicesPanelModel::deleteKey()
{
    if (!m_editing) return;
    m_parts.settings->saveKey(std::nullopt, *m_editing);
    closeKeySheet();
}

void VoicesPanelModel::exportPreset()
{
    if (!m_parts.presets) return;
    const Result<VoicePresets::Export> exported =
        m_parts.presets->exportPreset(m_parts.characters ? m_parts.characters() : QList<GameCharacter>());
    QString message;
    if (exported) {
        message = L10n::tr(u"Сохранено голосов: %lld. Файл показан в файловом менеджере: %@."_s)
                      .replace(u"%lld"_s, QString::number(exported->count))
                      .replace(u"%@"_s, QFileInfo(exported->path).fileName());
        if (!exported->skipped.isEmpty())
            message += u"\n\n"_s + L10n::tr(u"Нельзя раздать другим (это ваши личные голоса, а не из библиотеки): %@"_s)
                                      .replace(u"%@"_s, exported->skipped.join(u", "_s));
    } else {
        message = L10n::tr(u"Не удалось сохранить: %@"_s).replace(u"%@"_s, L10n::tr(exported.failure().userText));
    }
    if (message == m_exportMessage) return;
    m_exportMessage = message;
    emit exportMessageChanged();
}

void VoicesPanelModel::clearExportMessage()
{
    if (m_exportMessage.isEmpty()) return;
    m_exportMessage.clear();
    emit exportMessageChanged();
}

}  // namespace tolveramin
