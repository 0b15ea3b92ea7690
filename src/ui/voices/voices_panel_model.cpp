/*
 * Presents the voice settings, the key sheet, the passers-by and the preset export to QML, mostly
 * as values computed at each read. The settings live in VoiceSettings and the passers-by in
 * CrowdVoices; their signals, connected in the constructor, are passed on as changed() or
 * crowdChanged(), on which the views read again. The model itself keeps panel state, such as the
 * provider whose key is being edited and the last test outcome. With Part::All it also builds two
 * narrower models over the same settings. The key test is a coroutine that checks m_alive after
 * its wait.
 */
#include "ui/voices/voices_panel_model.h"

#include "cloudtts/key_guide.h"
#include "cloudtts/voice_presets.h"
#include "features/l10n.h"
#include "speakers/game_character.h"
#include "speakers/character_library.h"
#include "speech/key_tester.h"
#include "speech/voice_settings.h"
#include "ui/voices/key_guide_sheet_model.h"
#include "ui/voices/local_engine_section_model.h"
#include "ui/voices/voice_clone_sheet_model.h"
#include "voicing/crowd_voices.h"

#include <QColor>
#include <QFileInfo>
#include <QVariantMap>

namespace tolveramin {

using namespace Qt::StringLiterals;

namespace {

// What follows the site's name in the key sheet's hint.
QString hintTail(VoiceProvider provider)
{
    // There is no default case, so a compiler that warns about switches can point at a provider
    // added later. Local has no key and falls through to the empty text.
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
        // The placeholder is filled after translation, so the translated text has to keep "%@".
        return L10n::tr(u" → API Keys (%@…). Модель Sonic 3.6 — русский и украинский."_s)
            .replace(u"%@"_s, KeyGuide::keyPrefix(VoiceProvider::Cartesia));
    case VoiceProvider::MiniMax:
        return L10n::tr(u" → API Keys (международный аккаунт). Модель Speech 2.6 — русский и украинский, эмоции и шёпот."_s);
    }
    return {};
}

// The order must match models(): index 0 is the Flash label and index 1 the Multilingual one.
const char* const kModels[] = {"eleven_flash_v2_5", "eleven_multilingual_v2"};

QVariantList itemList(const QList<VoicesPanelRules::PickerItem>& items)
{
    QVariantList out;
    for (const auto& item : items) out << QVariantMap{{u"value"_s, item.value}, {u"text"_s, item.text}};
    return out;
}

// Any text other than "female" counts as male, an empty one included.
Gender genderOf(const QString& text) { return text == u"female"_s ? Gender::Female : Gender::Male; }

}  // namespace

VoicesPanelModel::VoicesPanelModel(Parts parts, QObject* parent) : QObject(parent), m_parts(std::move(parts))
{
    VoiceSettings& settings = *m_parts.settings;
    m_keyGuide = new KeyGuideSheetModel(settings, *m_parts.sleeper, this);
    // The guide's key button ends in addKey(), so switching the provider and opening the key sheet
    // stay in one place.
    m_keyGuide->addKey = [this](VoiceProvider provider) { addKey(provider); };
    // The braced list deduces a single pointer type, so a signal with a different signature cannot
    // join it and needs its own connect().
    for (auto signal : {&VoiceSettings::providerChanged, &VoiceSettings::savedKeysChanged, &VoiceSettings::voicesChanged,
                        &VoiceSettings::voicesErrorChanged, &VoiceSettings::isLoadingVoicesChanged,
                        &VoiceSettings::keyStatusChanged, &VoiceSettings::voiceIDsChanged,
                        &VoiceSettings::uniqueVoicesChanged, &VoiceSettings::elevenModelChanged,
                        &VoiceSettings::azureRegionChanged, &VoiceSettings::dubLanguageChanged})
        connect(&settings, signal, this, &VoicesPanelModel::changed);
    // The passers-by list follows the crowd and the voice list it picks from.
    for (auto signal : {&VoiceSettings::voicesChanged, &VoiceSettings::uniqueVoicesChanged, &VoiceSettings::providerChanged})
        connect(&settings, signal, this, &VoicesPanelModel::crowdChanged);
    if (m_parts.crowd) connect(m_parts.crowd, &CrowdVoices::crowdChanged, this, &VoicesPanelModel::crowdChanged);
    // Without a library there is no hero to give a voice to, so m_clone stays null and
    // cloneShown() is false.
    if (m_parts.library) {
        VoiceCloneSheetModel::Parts clone{m_parts.settings, m_parts.library, m_parts.loadVoices};
        m_clone = new VoiceCloneSheetModel(std::move(clone), this);
    }
    // The two inner models get another part than All, so they build no inner models of their own
    // and the nesting ends after one level. Both are children of this object and are deleted with
    // it.
    if (m_parts.part == Part::All) {
        Parts crowd = m_parts;
        crowd.part = Part::Voices;
        m_passersBy = new VoicesPanelModel(std::move(crowd), this);
        // The service alone: no voices, no preset, no cloning, no local engine block (it is
        // shown only while a cloud service is chosen).
        Parts service = m_parts;
        // The null pointers switch features off through the ordinary checks: exportShown() needs
        // presets, cloneShown() needs the clone model that a library brings, and crowdNote() copes
        // with a missing crowd.
        service.part = Part::Service;
        service.presets = nullptr;
        service.crowd = nullptr;
        service.library = nullptr;
        service.localEngine = nullptr;
        m_service = new VoicesPanelModel(std::move(service), this);
    }
}

// runKeyTest() may still be waiting; its own share of the flag tells it not to touch the members
// any more.
VoicesPanelModel::~VoicesPanelModel() { *m_alive = false; }

void VoicesPanelModel::shown()
{
    // A key test still running is not stopped: m_testingKey stays set, and its outcome appears
    // when it ends.
    m_allProviders = false;
    m_keyTest.reset();
    emit changed();
    emit keyTestChanged();
}

QVariantList VoicesPanelModel::tiles() const
{
    const VoiceSettings& settings = *m_parts.settings;
    QVariantList out;
    for (const VoiceProvider p :
         VoicesPanelRules::shownProviders(m_parts.part, settings.provider(), settings.savedKeys(), m_allProviders)) {
        // The local engine's tile is a word of ours; the services keep their own names.
        const QString name = p == VoiceProvider::Local ? L10n::tr(title(p)) : title(p);
        // The raw value is what chooseProvider() parses when the tile is clicked, so the two must
        // use the same text form.
        out << QVariantMap{{u"provider"_s, rawValue(p)}, {u"title"_s, name}, {u"selected"_s, p == settings.provider()}};
    }
    return out;
}

// Three tiles make three columns, seven make four and wrap. The explicit qsizetype is needed
// because the literal 4 is an int and size() is not.
int VoicesPanelModel::tileColumns() const { return int(std::min<qsizetype>(4, tiles().size())); }

QString VoicesPanelModel::moreLabel() const { return VoicesPanelRules::moreLabel(m_parts.part, m_allProviders); }

void VoicesPanelModel::toggleProviders()
{
    m_allProviders = !m_allProviders;
    emit changed();
}

void VoicesPanelModel::chooseProvider(const QString& provider)
{
    // Text that names no provider parses to nothing, and the chosen provider stays.
    const std::optional<VoiceProvider> p = kVoiceProviderText.parse(provider);
    if (p) m_parts.settings->setProvider(*p);
}

bool VoicesPanelModel::keySaved() const { return m_parts.settings->savedKeys().contains(m_parts.settings->provider()); }

QString VoicesPanelModel::keyButtonTitle() const { return keySaved() ? L10n::tr(u"Изменить"_s) : L10n::tr(u"Добавить"_s); }

bool VoicesPanelModel::needsGuide() const { return cloud() && !keySaved(); }

QString VoicesPanelModel::topUpHelp() const
{
    const std::optional<KeyGuide::Page> page = KeyGuide::topUp(m_parts.settings->provider());
    return page ? L10n::tr(u"Откроет страницу оплаты на сайте сервиса"_s) + u" · "_s + page->site : QString();
}

void VoicesPanelModel::testKey()
{
    // One test at a time. The old outcome is cleared and the flag set before the signal, so a view
    // never sees an earlier result beside a running test.
    if (m_testingKey) return;
    m_keyTest.reset();
    m_testingKey = true;
    emit keyTestChanged();
    runKeyTest();
}

QCoro::Task<void> VoicesPanelModel::runKeyTest()
{
    const std::shared_ptr<bool> alive = m_alive;
    // This outcome stands when there is no tester: the test then ends at once as failed, with this
    // message.
    KeyTester::Outcome outcome{false, u"Проверка ключа недоступна."_s};
    if (m_parts.keyTester) outcome = co_await m_parts.keyTester->run();
    // The panel may have been destroyed while the test ran, so the members are off limits until
    // this check has passed.
    if (!*alive) co_return;
    m_testingKey = false;
    // The message is translated once, on arrival, so it keeps that language until the next test.
    m_keyTest = std::pair{outcome.ok, L10n::tr(outcome.message)};
    emit keyTestChanged();
}

bool VoicesPanelModel::modelShown() const { return m_parts.settings->provider() == VoiceProvider::ElevenLabs; }

QStringList VoicesPanelModel::models() const
{
    return {L10n::tr(u"Быстрая · Flash v2.5"_s), L10n::tr(u"Максимальное качество · Multilingual v2"_s)};
}

int VoicesPanelModel::modelIndex() const
{
    const QString model = m_parts.settings->elevenModel();
    for (int i = 0; i < 2; ++i)
        if (model == QLatin1String(kModels[i])) return i;
    // A saved model that is not in kModels selects no row, instead of passing for the first one.
    return -1;
}

void VoicesPanelModel::setModelIndex(int index)
{
    // Also turns away the -1 that modelIndex() gives for an unknown model; kModels has just the
    // rows 0 and 1.
    if (index < 0 || index > 1) return;
    m_parts.settings->setElevenModel(QString::fromLatin1(kModels[index]));
}

bool VoicesPanelModel::defaultVoicesShown() const
{
    // The whole tab shows the two default voices whatever the switch says. The passers-by part
    // shows them only while own voices are off, and the service part does not show them.
    return m_parts.part == Part::All || (m_parts.part == Part::Voices && !m_parts.settings->uniqueVoices());
}

QVariantList VoicesPanelModel::items(Gender gender) const
{
    const VoiceSettings& settings = *m_parts.settings;
    return itemList(VoicesPanelRules::slotItems(settings.voices(), gender, settings.voiceID(gender), settings.provider()));
}

int VoicesPanelModel::slotIndex(Gender gender) const
{
    const VoiceSettings& settings = *m_parts.settings;
    // The list is built from the same arguments as in items(), so the index fits the rows the
    // picker shows. A slot without a voice is looked up by an empty id.
    return VoicesPanelRules::indexOf(
        VoicesPanelRules::slotItems(settings.voices(), gender, settings.voiceID(gender), settings.provider()),
        settings.voiceID(gender).value_or(QString()));
}

void VoicesPanelModel::pickVoice(const QString& gender, const QString& voiceID)
{
    // "—" is no choice: the slot keeps its voice.
    if (!voiceID.isEmpty()) m_parts.settings->setVoice(voiceID, genderOf(gender));
}

void VoicesPanelModel::speakSample(const QString& gender)
{
    if (m_parts.speakTest) m_parts.speakTest(genderOf(gender));
}

bool VoicesPanelModel::uniqueVoices() const { return m_parts.settings->uniqueVoices(); }

void VoicesPanelModel::setUniqueVoices(bool on) { m_parts.settings->setUniqueVoices(on); }

QString VoicesPanelModel::crowdNote() const
{
    // The switch is tested first: with own voices off, this note is given even when passers-by are
    // known.
    if (!m_parts.settings->uniqueVoices())
        return L10n::tr(u"Выключено «Свой голос у каждого персонажа» — прохожие говорят общими голосами."_s);
    if (!m_parts.crowd || m_parts.crowd->crowd().isEmpty()) return L10n::tr(u"Прохожие появятся здесь, когда заговорят."_s);
    return {};
}

QVariantList VoicesPanelModel::crowdRows() const
{
    QVariantList out;
    // An empty note proves that the crowd exists and is not empty, which is why m_parts.crowd is
    // used below without a check. Whoever changes crowdNote() must keep that.
    if (!crowdNote().isEmpty()) return out;
    const VoiceSettings& settings = *m_parts.settings;
    for (const CrowdVoice& v : VoicesPanelRules::crowdByRecent(m_parts.crowd->crowd())) {
        // Kept in a variable because "items" and "index" must come from the same list.
        const QList<VoicesPanelRules::PickerItem> choices =
            VoicesPanelRules::crowdItems(settings.voices(), v.gender, v.voiceID, settings.provider());
        // Components from 0 to 1 become "#rrggbb": red 1, green 0, blue 0 gives "#ff0000". A
        // passer-by without a colour gets an empty string.
        const QString color = v.color ? QColor::fromRgbF(v.color->red, v.color->green, v.color->blue).name() : QString();
        out << QVariantMap{{u"id"_s, v.id.toString(QUuid::WithoutBraces)},
                           {u"title"_s, VoicesPanelRules::crowdTitle(v.role)},
                           {u"detail"_s, VoicesPanelRules::crowdDetail(v)},
                           {u"color"_s, color},
                           {u"items"_s, itemList(choices)},
                           {u"index"_s, VoicesPanelRules::indexOf(choices, v.voiceID)}};
    }
    return out;
}

void VoicesPanelModel::pickCrowdVoice(const QString& id, const QString& voiceID)
{
    // Takes the id as crowdRows() wrote it, without braces. Malformed text becomes a null id and
    // is ignored, as is an empty voice.
    const QUuid uuid(id);
    if (m_parts.crowd && !uuid.isNull() && !voiceID.isEmpty()) m_parts.crowd->setCrowdVoice(uuid, voiceID);
}

bool VoicesPanelModel::cloneShown() const { return m_clone && m_parts.settings->provider() == VoiceProvider::ElevenLabs; }

bool VoicesPanelModel::cloneEnabled() const
{
    // The button shows without a key but stays disabled, since the upload needs the saved
    // ElevenLabs key.
    return cloneShown() && m_parts.settings->savedKeys().contains(VoiceProvider::ElevenLabs);
}

bool VoicesPanelModel::cloud() const { return m_parts.settings->provider() != VoiceProvider::Local; }

QString VoicesPanelModel::keyState() const
{
    const VoiceSettings& settings = *m_parts.settings;
    if (!cloud()) return {};
    // A key the secret store could not keep is said so, whatever the cache holds.
    const QString status = settings.keyStatusText();
    if (!status.isEmpty()) return L10n::tr(status);
    if (!keySaved()) return L10n::tr(u"Нужен API-ключ"_s);
    // Azure keys belong to a region, so it is shown too: "Ключ сохранён · westeurope".
    if (settings.provider() == VoiceProvider::Azure)
        return L10n::tr(u"Ключ сохранён · %@"_s).replace(u"%@"_s, settings.azureRegion());
    return L10n::tr(u"API-ключ сохранён"_s);
}

QUrl VoicesPanelModel::topUpUrl() const
{
    const std::optional<KeyGuide::Page> page = KeyGuide::topUp(m_parts.settings->provider());
    return page ? page->url : QUrl();
}

bool VoicesPanelModel::exportShown() const
{
    // Presets hold ElevenLabs voices, so another provider hides the export even when presets are
    // present.
    return m_parts.presets && m_parts.part != Part::Service && m_parts.settings->provider() == VoiceProvider::ElevenLabs;
}

bool VoicesPanelModel::exportEnabled() const { return exportShown() && !m_parts.settings->voices().isEmpty(); }

QString VoicesPanelModel::voicesError() const { return L10n::tr(m_parts.settings->voicesError()); }

bool VoicesPanelModel::loading() const { return m_parts.settings->isLoadingVoices(); }

void VoicesPanelModel::setEditing(std::optional<VoiceProvider> provider)
{
    // Opening the sheet again for the same provider emits nothing. An empty provider is the closed
    // sheet.
    if (provider == m_editing) return;
    m_editing = provider;
    emit editingChanged();
    // Whether the sheet's provider has a key (its delete button) follows the provider too.
    emit changed();
}

void VoicesPanelModel::addKey(VoiceProvider provider)
{
    // The provider changes before the sheet opens, so the panel behind the sheet already shows the
    // one being edited.
    if (m_parts.settings->provider() != provider) m_parts.settings->setProvider(provider);
    setEditing(provider);
}

void VoicesPanelModel::editKey()
{
    // The local voices need no key, so there is no sheet to open for them.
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
    // The site and the tail go in together, after the tail has been translated on its own; for
    // OpenAI the result reads "Ключ: ", the site, then " → API keys…".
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
    // A blank key leaves the sheet open and the saved key as it was; removing a key goes through
    // deleteKey().
    if (trimmed.isEmpty()) return;
    const VoiceProvider provider = *m_editing;
    // Inner spaces go as well, so " West Europe" becomes "westeurope".
    const QString normalised = region.trimmed().toLower().remove(u' ');
    // A region left empty keeps the saved one. For other providers the field is ignored.
    if (provider == VoiceProvider::Azure && !normalised.isEmpty()) m_parts.settings->setAzureRegion(normalised);
    m_parts.settings->saveKey(trimmed, provider);
    closeKeySheet();
}

void VoicesPanelModel::deleteKey()
{
    if (!m_editing) return;
    // An empty optional in place of a key means removal.
    m_parts.settings->saveKey(std::nullopt, *m_editing);
    closeKeySheet();
}

void VoicesPanelModel::exportPreset()
{
    if (!m_parts.presets) return;
    // Without a source of heroes the export runs on an empty list.
    const Result<VoicePresets::Export> exported =
        m_parts.presets->exportPreset(m_parts.characters ? m_parts.characters() : QList<GameCharacter>());
    QString message;
    if (exported) {
        // The number goes in before the file name, so a name that happens to contain "%lld" is
        // left as it is. With a count of 3 the text starts "Сохранено голосов: 3."
        message = L10n::tr(u"Сохранено голосов: %lld. Файл показан в файловом менеджере: %@."_s)
                      .replace(u"%lld"_s, QString::number(exported->count))
                      .replace(u"%@"_s, QFileInfo(exported->path).fileName());
        // Skipped voices do not make the export fail; they are listed in a second paragraph after
        // the success text.
        if (!exported->skipped.isEmpty())
            message += u"\n\n"_s + L10n::tr(u"Нельзя раздать другим (это ваши личные голоса, а не из библиотеки): %@"_s)
                                      .replace(u"%@"_s, exported->skipped.join(u", "_s));
    } else {
        message = L10n::tr(u"Не удалось сохранить: %@"_s).replace(u"%@"_s, L10n::tr(exported.failure().userText));
    }
    // A repeated export with the same text emits no signal unless clearExportMessage() ran in
    // between, so a view that shows the message should clear it once it is dismissed.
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
