/*
 * Holds the voice and dubbing settings in memory and writes each assignment through to
 * UserDefaults. The constructor fills the members straight from the store without signals; after
 * that, setters go through `assign`, which stores first and then signals a change, and some add
 * effects such as starting the local engine, moving the other zone edge or queuing a voice list
 * reload. Chosen voices sit in one map keyed by provider, language and gender. API keys are
 * mirrored from ApiKeyStore, whose load ends in `takeKeysFromStore`. VoiceListLoader writes the
 * voice list, its error and the loading flag back through the setters here.
 */
#include "speech/voice_settings.h"

#include "core/diagnostics.h"
#include "core/user_defaults.h"
#include "speech/api_key_store.h"
#include "speech/local_engine_control.h"
#include "speech/voice_list_reload.h"

#include <QJsonObject>
#include <QPointer>

#include <algorithm>

namespace tolveramin {

namespace {

// The zone is never less high than this (fraction of the picture's height).
constexpr double kMinZoneHeight = 0.05;

// Each profile is one dictionary under this prefix plus its id, so profile "abc" is stored as
// "gameSettings.abc". A key added to the list below is saved by `saveGame` but restored only once
// `applyGame` handles it too.
const QString kPerGamePrefix = QStringLiteral("gameSettings.");
// What a game profile keeps of the settings, in this order.
const QStringList kPerGameKeys = {
    QStringLiteral("subtitleTop"),  QStringLiteral("subtitleBottom"),
    QStringLiteral("subtitleWidth"), QStringLiteral("subtitleCenter"),
    QStringLiteral("dubLanguage"),  QStringLiteral("duckOriginal"),
    QStringLiteral("duckSpeechOnly"), QStringLiteral("removeVoice"),
    QStringLiteral("duckLevel"),    QStringLiteral("centeredOnly"),
    QStringLiteral("namedOnly")};

// The providers that have an API key. The constructor asks the key store for these accounts and
// `takeKeysFromStore` walks the same list, so a provider left out here would never get its stored
// key.
constexpr VoiceProvider kCloudProviders[] = {
    VoiceProvider::ElevenLabs, VoiceProvider::OpenAI, VoiceProvider::Azure,
    VoiceProvider::Gemini, VoiceProvider::Cartesia, VoiceProvider::MiniMax};

}  // namespace

VoiceSettings::VoiceSettings(UserDefaults& defaults, ApiKeyStore& keys,
                             LocalEngineControl& localEngine, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_keys(keys), m_localEngine(localEngine)
{
    // With nothing stored the member keeps its initial value; a stored text that names no known
    // provider falls back to Local.
    if (const auto raw = m_defaults.stringValue(QStringLiteral("provider")))
        m_provider = kVoiceProviderText.parse(*raw).value_or(VoiceProvider::Local);
    read(m_localQuality, QStringLiteral("localQuality"));
    // "qwen" is an explicit choice; anything else follows what is installed.
    const auto engine = m_defaults.stringValue(QStringLiteral("ruEngine"));
    // The choice is made for this run and not written back. A stored "zonos" without Zonos
    // installed gives "qwen", while nothing stored with Zonos installed gives "zonos".
    m_ruEngine = engine == QStringLiteral("qwen") || !m_localEngine.hasZonos()
                     ? QStringLiteral("qwen")
                     : QStringLiteral("zonos");
    if (const auto raw = m_defaults.stringValue(QStringLiteral("dubLanguage")))
        m_dubLanguage = kDubLanguageText.parse(*raw).value_or(DubLanguage::Russian);
    if (const auto raw = m_defaults.stringValue(QStringLiteral("defaultGender")))
        m_defaultGender = kGenderText.parse(*raw).value_or(Gender::Male);
    read(m_localQuality, QStringLiteral("localQuality"));
    // These keys must be spelt exactly as the setters write them, or a saved value would not be
    // found at the next start.
    read(m_uniqueVoices, QStringLiteral("uniqueVoices"));
    read(m_autoDesignVoices, QStringLiteral("autoDesignVoices"));
    read(m_heroVoiceCreate, QStringLiteral("heroVoiceCreate"));
    read(m_rate, QStringLiteral("rate"));
    read(m_speedUp, QStringLiteral("speedUp"));
    read(m_elevenModel, QStringLiteral("elevenModel"));
    read(m_azureRegion, QStringLiteral("azureRegion"));
    read(m_duckOriginal, QStringLiteral("duckOriginal"));
    read(m_duckSpeechOnly, QStringLiteral("duckSpeechOnly"));
    read(m_removeVoice, QStringLiteral("removeVoice"));
    read(m_dubFit, QStringLiteral("dubFit"));
    read(m_sceneVolume, QStringLiteral("sceneVolume"));
    read(m_autoStart, QStringLiteral("autoStart"));
    read(m_phoneEffect, QStringLiteral("phoneEffect"));
    read(m_roomEffect, QStringLiteral("roomEffect"));
    read(m_levelVoices, QStringLiteral("levelVoices"));
    read(m_clarityVoices, QStringLiteral("clarityVoices"));
    read(m_evenVoices, QStringLiteral("evenVoices"));
    read(m_styleVoices, QStringLiteral("styleVoices"));
    read(m_spreadVoices, QStringLiteral("spreadVoices"));
    read(m_duckSmoothness, QStringLiteral("duckSmoothness"));
    read(m_duckLevel, QStringLiteral("duckLevel"));
    read(m_useAudioDetection, QStringLiteral("useAudioDetection"));
    // The zone values are taken as stored, without the pushing done by the setters. `subtitleROI`
    // and `subtitleMidX` therefore apply their limits again.
    read(m_subtitleTop, QStringLiteral("subtitleTop"));
    read(m_subtitleBottom, QStringLiteral("subtitleBottom"));
    read(m_showZone, QStringLiteral("showZone"));
    read(m_subtitleWidth, QStringLiteral("subtitleWidth"));
    read(m_subtitleCenter, QStringLiteral("subtitleCenter"));
    read(m_centeredOnly, QStringLiteral("centeredOnly"));
    read(m_namedOnly, QStringLiteral("namedOnly"));
    read(m_autoPause, QStringLiteral("autoPause"));
    read(m_globalHotkeys, QStringLiteral("globalHotkeys"));
    // The stored choices are taken as a whole or not at all: a single value that is not text
    // leaves the map as it was.
    if (const auto stored = m_defaults.dictionaryValue(QStringLiteral("voiceIDs"))) {
        VoiceSlots chosen;
        bool allTexts = true;
        for (auto it = stored->constBegin(); it != stored->constEnd(); ++it) {
            if (!it.value().isString()) allTexts = false;
            chosen.insert(it.key(), it.value().toString());
        }
        if (allTexts) m_voiceIDs = chosen;
    }

    if (m_provider == VoiceProvider::Local) {
        // Queued, so the engine starts from the event loop after construction has ended. With
        // `this` as context the call is dropped if the object is gone by then, and the quality is
        // read when it runs.
        QMetaObject::invokeMethod(this, [this] {
            m_localEngine.start(m_localQuality, false);
        }, Qt::QueuedConnection);
    }

    QStringList accounts;
    for (VoiceProvider provider : kCloudProviders) accounts << rawValue(provider);
    // The callback is not tied to this object's lifetime, so it goes through a guarded pointer and
    // does nothing once the settings are destroyed.
    QPointer<VoiceSettings> self(this);
    m_keys.load(accounts, [self] {
        if (self) self->takeKeysFromStore();
    });
    connect(&m_keys, &ApiKeyStore::storageChanged, this, &VoiceSettings::keyStatusChanged);
}

VoiceSettings::~VoiceSettings() = default;

// --- writing through ---------------------------------------------------------------

void VoiceSettings::write(const QString& key, bool value) { m_defaults.setBool(key, value); }
void VoiceSettings::write(const QString& key, int value) { m_defaults.setInt(key, value); }
// A 32-bit setting: stored as the double of exactly that float, read back as a float.
void VoiceSettings::write(const QString& key, float value) { m_defaults.setDouble(key, value); }
void VoiceSettings::write(const QString& key, double value) { m_defaults.setDouble(key, value); }
// Pass a QString here, not a bare string literal: a `const char*` converts to bool more readily
// than to QString, and the bool overload would be chosen.
void VoiceSettings::write(const QString& key, const QString& value)
{
    m_defaults.setString(key, value);
}
// Enums are stored as their raw text, which the constructor parses with the same table. Reordering
// the enumerators does no harm to saved settings, but changing a raw text makes old values
// unreadable.
void VoiceSettings::write(const QString& key, VoiceProvider value)
{
    m_defaults.setString(key, rawValue(value));
}
void VoiceSettings::write(const QString& key, DubLanguage value)
{
    m_defaults.setString(key, kDubLanguageText.rawValue(value));
}
void VoiceSettings::write(const QString& key, Gender value)
{
    m_defaults.setString(key, kGenderText.rawValue(value));
}

// The `read` overloads share one rule: when the store gives no value, the member keeps what it
// has, so the initial values of the members serve as the defaults.
void VoiceSettings::read(bool& member, const QString& key) const
{
    member = m_defaults.boolValue(key).value_or(member);
}
void VoiceSettings::read(int& member, const QString& key) const
{
    member = int(m_defaults.intValue(key).value_or(member));
}
void VoiceSettings::read(float& member, const QString& key) const
{
    // A float was widened to double when stored, which is exact, so narrowing it here gives back
    // the same float.
    if (const auto v = m_defaults.doubleValue(key)) member = float(*v);
}
void VoiceSettings::read(double& member, const QString& key) const
{
    member = m_defaults.doubleValue(key).value_or(member);
}
void VoiceSettings::read(QString& member, const QString& key) const
{
    member = m_defaults.stringValue(key).value_or(member);
}

// The comparison comes before the assignment, which would hide the difference. The signal comes
// last, so a slot reading either the member or the store sees the new value; an equal value is
// written again but not signalled.
template <typename T>
void VoiceSettings::assign(T& member, const T& value, const QString& key,
                           void (VoiceSettings::*notify)())
{
    const bool changed = !(member == value);
    member = value;
    write(key, value);  // every assignment, so the store always holds what is shown
    if (changed) emit (this->*notify)();
}

// One name makes the member, the stored key and the signal: `dubFit` gives `m_dubFit`, "dubFit"
// and `dubFitChanged`. Renaming a setting therefore also changes its key, and the value saved
// under the old key is no longer read.
#define PLAIN_SETTER(Type, name, Name)                                                    \
    void VoiceSettings::set##Name(Type value)                                             \
    {                                                                                     \
        assign(m_##name, value, QStringLiteral(#name), &VoiceSettings::name##Changed);    \
    }
// Only settings with no further effect belong here; one that must reload voices, start an engine
// or report a zone change needs a setter of its own below.
PLAIN_SETTER(bool, uniqueVoices, UniqueVoices)
PLAIN_SETTER(bool, autoDesignVoices, AutoDesignVoices)
PLAIN_SETTER(bool, heroVoiceCreate, HeroVoiceCreate)
PLAIN_SETTER(float, rate, Rate)
PLAIN_SETTER(double, speedUp, SpeedUp)
PLAIN_SETTER(const QString&, elevenModel, ElevenModel)
PLAIN_SETTER(Gender, defaultGender, DefaultGender)
PLAIN_SETTER(bool, duckOriginal, DuckOriginal)
PLAIN_SETTER(bool, duckSpeechOnly, DuckSpeechOnly)
PLAIN_SETTER(bool, removeVoice, RemoveVoice)
PLAIN_SETTER(bool, dubFit, DubFit)
PLAIN_SETTER(bool, sceneVolume, SceneVolume)
PLAIN_SETTER(bool, autoStart, AutoStart)
PLAIN_SETTER(bool, phoneEffect, PhoneEffect)
PLAIN_SETTER(bool, roomEffect, RoomEffect)
PLAIN_SETTER(bool, levelVoices, LevelVoices)
PLAIN_SETTER(bool, clarityVoices, ClarityVoices)
PLAIN_SETTER(bool, evenVoices, EvenVoices)
PLAIN_SETTER(bool, styleVoices, StyleVoices)
PLAIN_SETTER(bool, spreadVoices, SpreadVoices)
PLAIN_SETTER(int, duckSmoothness, DuckSmoothness)
PLAIN_SETTER(double, duckLevel, DuckLevel)
PLAIN_SETTER(bool, useAudioDetection, UseAudioDetection)
PLAIN_SETTER(bool, showZone, ShowZone)
PLAIN_SETTER(bool, centeredOnly, CenteredOnly)
PLAIN_SETTER(bool, namedOnly, NamedOnly)
PLAIN_SETTER(bool, autoPause, AutoPause)
PLAIN_SETTER(bool, globalHotkeys, GlobalHotkeys)
#undef PLAIN_SETTER

// --- settings with change effects --------------------------------------------------------

void VoiceSettings::setProvider(VoiceProvider value)
{
    // The old value is kept because `assign` overwrites the member. `voiceSlotChanged` follows the
    // assignment, since `voiceSlot()` works from the new provider.
    const VoiceProvider old = m_provider;
    assign(m_provider, value, QStringLiteral("provider"), &VoiceSettings::providerChanged);
    if (old != value) emit voiceSlotChanged();
    // On every choice of the local engine, so choosing it again restarts a stopped server.
    if (value == VoiceProvider::Local) m_localEngine.start(m_localQuality, false);
    // The reload is only queued here, so it runs after this setter has returned and finds the new
    // provider in place.
    if (old != value) scheduleVoiceReload();
}

void VoiceSettings::setLocalQuality(const QString& value)
{
    const QString old = m_localQuality;
    assign(m_localQuality, value, QStringLiteral("localQuality"),
           &VoiceSettings::localQualityChanged);
    // With another provider active the quality is just stored; `setProvider` passes it on when the
    // local engine is chosen.
    if (m_provider == VoiceProvider::Local && old != value) m_localEngine.start(value, false);
}

void VoiceSettings::setRuEngine(const QString& value)
{
    const QString old = m_ruEngine;
    assign(m_ruEngine, value, QStringLiteral("ruEngine"), &VoiceSettings::ruEngineChanged);
    if (old != value) {
        Diagnostics::write(QStringLiteral("ru engine: %1 → %2")
                               .arg(Diagnostics::escaped(old), Diagnostics::escaped(value)));
    }
    // Preparation runs on each call, even when the engine stays the same. Any text other than
    // "zonos" prepares Qwen.
    if (value == QStringLiteral("zonos"))
        m_localEngine.prepareZonos();
    else
        m_localEngine.prepareQwen();
}

void VoiceSettings::setDubLanguage(DubLanguage value)
{
    const DubLanguage old = m_dubLanguage;
    assign(m_dubLanguage, value, QStringLiteral("dubLanguage"), &VoiceSettings::dubLanguageChanged);
    // Sent for each real change, although the slot itself may stay the same: the local engine uses
    // "local.ru" for both Russian and Spanish.
    if (old != value) {
        emit voiceSlotChanged();
        scheduleVoiceReload();
    }
}

void VoiceSettings::setAzureRegion(const QString& value)
{
    const QString old = m_azureRegion;
    assign(m_azureRegion, value, QStringLiteral("azureRegion"), &VoiceSettings::azureRegionChanged);
    // For other providers the region is only stored. It is read again at the start of a load, so a
    // later switch to Azure uses it.
    if (m_provider == VoiceProvider::Azure && old != value) scheduleVoiceReload();
}

// The two edges keep the zone at least kMinZoneHeight high: moving one past the other
// pushes it along. The chain ends after at most two more steps, because each push lands
// exactly on the edge of the rule (or on 0 or 1, which pulls the other edge back once).
void VoiceSettings::setSubtitleTop(double value)
{
    const double old = m_subtitleTop;
    assign(m_subtitleTop, value, QStringLiteral("subtitleTop"), &VoiceSettings::subtitleTopChanged);
    if (old != value) emit zoneChanged();
    // Setting the top to 0.98 pushes the bottom to min(1.03, 1.0) = 1.0; that setter then finds
    // the zone too low and pulls the top back to 0.95, where the chain stops. Comparing with the
    // same expression that produced the pushed value keeps rounding from starting another step.
    if (m_subtitleTop > m_subtitleBottom - kMinZoneHeight)
        setSubtitleBottom(std::min(m_subtitleTop + kMinZoneHeight, 1.0));
}

void VoiceSettings::setSubtitleBottom(double value)
{
    const double old = m_subtitleBottom;
    assign(m_subtitleBottom, value, QStringLiteral("subtitleBottom"),
           &VoiceSettings::subtitleBottomChanged);
    if (old != value) emit zoneChanged();
    // The mirror case: with the top at 0.5, a bottom of 0.02 sends the top to max(-0.03, 0.0) =
    // 0.0, which in turn pushes the bottom to 0.05. The value asked for is thus not always the one
    // that remains.
    if (m_subtitleBottom < m_subtitleTop + kMinZoneHeight)
        setSubtitleTop(std::max(m_subtitleBottom - kMinZoneHeight, 0.0));
}

void VoiceSettings::setSubtitleWidth(double value)
{
    const double old = m_subtitleWidth;
    assign(m_subtitleWidth, value, QStringLiteral("subtitleWidth"),
           &VoiceSettings::subtitleWidthChanged);
    if (old != value) emit zoneChanged();
}

void VoiceSettings::setSubtitleCenter(double value)
{
    const double old = m_subtitleCenter;
    assign(m_subtitleCenter, value, QStringLiteral("subtitleCenter"),
           &VoiceSettings::subtitleCenterChanged);
    if (old != value) emit zoneChanged();
}

void VoiceSettings::setVoiceIDs(const VoiceSlots& value)
{
    // Compared before the member is replaced. The complete map is written each time, so a slot
    // missing from `value` also disappears from the store.
    const bool changed = m_voiceIDs != value;
    m_voiceIDs = value;
    QJsonObject stored;
    for (auto it = value.constBegin(); it != value.constEnd(); ++it) stored.insert(it.key(), *it);
    m_defaults.setDictionary(QStringLiteral("voiceIDs"), stored);
    if (changed) emit voiceIDsChanged();
}

// --- zone geometry ---------------------------------------------------------------------------

double VoiceSettings::subtitleMidX() const
{
    // The centre is held so far from both sides that the zone stays inside the picture. Width 0.6
    // and centre 0.9 give half = 0.3 and a middle of 0.7, so the zone ends at 1.0. The width limit
    // keeps half at 0.5 or less, without which the bounds of the second clamp could cross.
    const double half = std::clamp(m_subtitleWidth, 0.2, 1.0) / 2.0;
    return std::clamp(m_subtitleCenter, half, 1.0 - half);
}

QRectF VoiceSettings::subtitleROI() const
{
    const double width = std::clamp(m_subtitleWidth, 0.2, 1.0);
    // The smaller of the two tops is used, so the height is at least kMinZoneHeight even for
    // stored edges that lie closer together or the wrong way round.
    const double height =
        m_subtitleBottom - std::min(m_subtitleBottom - kMinZoneHeight, m_subtitleTop);
    // The y value runs against the two edge settings: it is the distance of the lower edge from
    // the picture's bottom. Top 0.75 and bottom 0.9 give y = 0.1 and height 0.15.
    return QRectF(subtitleMidX() - width / 2.0, 1.0 - m_subtitleBottom, width, height);
}

// --- voice chosen -----------------------------------------------------------------------------

QString VoiceSettings::voiceSlot(VoiceProvider provider, DubLanguage language)
{
    // The slot text is part of the stored keys, so changing how it is built would leave earlier
    // voice choices unreachable. ElevenLabs gives just "elevenLabs", local Ukrainian "local.uk".
    const QString raw = rawValue(provider);
    if (!languageSpecificVoices(provider)) return raw;
    // The local engine has Russian and Ukrainian voices; Spanish and Portuguese lines
    // are spoken with the Russian slot's voices.
    if (provider == VoiceProvider::Local)
        return raw + (language == DubLanguage::Ukrainian ? QStringLiteral(".uk")
                                                         : QStringLiteral(".ru"));
    return raw + QLatin1Char('.') + languageCode(language);
}

QString VoiceSettings::voiceSlot() const { return voiceSlot(m_provider, m_dubLanguage); }

namespace {
// Completes the key used in the voice map, such as "local.uk.female". Gender::Unknown shares the
// male slot.
QString genderSlot(const QString& prefix, Gender gender)
{
    return prefix + (gender == Gender::Female ? QStringLiteral(".female") : QStringLiteral(".male"));
}
}  // namespace

std::optional<QString> VoiceSettings::voiceID(Gender gender,
                                              std::optional<VoiceProvider> provider) const
{
    // Another provider can be asked about, but always for the current dubbing language. No entry
    // gives nullopt, which autoPickVoices treats as a slot to fill.
    const QString key = genderSlot(voiceSlot(provider.value_or(m_provider), m_dubLanguage), gender);
    const auto it = m_voiceIDs.constFind(key);
    if (it == m_voiceIDs.constEnd()) return std::nullopt;
    return *it;
}

void VoiceSettings::setVoice(const QString& voiceID, Gender gender)
{
    // An empty id is ignored, so this method can replace a choice but not clear it.
    if (voiceID.isEmpty()) return;
    // Works on a copy so that `setVoiceIDs` can still compare old and new, store the map and
    // signal once. The slot is that of the current provider and language.
    VoiceSlots chosen = m_voiceIDs;
    chosen.insert(genderSlot(voiceSlot(), gender), voiceID);
    setVoiceIDs(chosen);
}

// --- the voice list ------------------------------------------------------------------------

void VoiceSettings::setVoices(const QList<RemoteVoice>& voices)
{
    // An equal list is dropped without a signal, so a reload that brings the same voices does not
    // disturb the views.
    if (m_voices == voices) return;
    m_voices = voices;
    emit voicesChanged();
}

void VoiceSettings::setVoicesError(const QString& message)
{
    if (m_voicesError == message) return;
    m_voicesError = message;
    emit voicesErrorChanged();
}

void VoiceSettings::setLoadingVoices(bool loading)
{
    if (m_isLoadingVoices == loading) return;
    m_isLoadingVoices = loading;
    emit isLoadingVoicesChanged();
}

std::optional<RemoteVoice> VoiceSettings::voice(const std::optional<QString>& id) const
{
    // Looks only in the list now loaded: an id stored for another provider, or one the service no
    // longer lists, gives nullopt.
    if (!id) return std::nullopt;
    for (const RemoteVoice& v : m_voices)
        if (v.id == *id) return v;
    return std::nullopt;
}

void VoiceSettings::scheduleVoiceReload()
{
    // Queued so that the setter that asked for it finishes first. Calls are not merged; two
    // changes in a row start two loads, and VoiceListLoader sorts out the overlap. The reload
    // target is tested when the call runs, so it may be set after the request was queued.
    QMetaObject::invokeMethod(this, [this] {
        if (m_voiceListReload) m_voiceListReload->reloadVoices();
    }, Qt::QueuedConnection);
}

void VoiceSettings::onUiLanguageChanged() { scheduleVoiceReload(); }

// --- API keys --------------------------------------------------------------------------------

std::optional<QString> VoiceSettings::apiKey(VoiceProvider provider) const
{
    // Reads the copy kept in memory, not the key store. Until the store has been read, nullopt can
    // also mean "not known yet"; `keysLoading` tells the two apart.
    const auto it = m_keyCache.constFind(provider);
    if (it == m_keyCache.constEnd()) return std::nullopt;
    return *it;
}

void VoiceSettings::saveKey(const std::optional<QString>& key, VoiceProvider provider)
{
    // The outcome may arrive after the settings are gone, hence the guarded pointer. Only a
    // failure is reported; success needs no signal, as the cache is updated below without waiting
    // for it.
    QPointer<VoiceSettings> self(this);
    m_keys.save(rawValue(provider), key, [self, provider](const Result<void>& outcome) {
        if (self && !outcome.ok()) emit self->keySaveFailed(provider, outcome.failure().userText);
    });
    // A new ElevenLabs key gets the built-in voice preset applied again.
    if (provider == VoiceProvider::ElevenLabs)
        m_defaults.remove(QStringLiteral("presetApplied.elevenLabs"));

    const bool had = m_savedKeys.contains(provider);
    // Neither a missing nor an empty key is kept: both remove the provider from the cache and from
    // the set of saved keys.
    if (key && !key->isEmpty()) {
        m_keyCache.insert(provider, *key);
        m_savedKeys.insert(provider);
    } else {
        m_keyCache.remove(provider);
        m_savedKeys.remove(provider);
    }
    // The signal tells which providers have a key, not what the key is. Replacing one key by
    // another leaves the set as it was and sends nothing, but the list is still reloaded.
    if (had != m_savedKeys.contains(provider)) emit savedKeysChanged();
    scheduleVoiceReload();  // for every provider: the list may show which keys exist
}

void VoiceSettings::takeKeysFromStore()
{
    // Both are noted before the loop changes the set: one decides about the reload, the other
    // about the signal.
    const bool hadCurrent = m_savedKeys.contains(m_provider);
    const QSet<VoiceProvider> before = m_savedKeys;
    for (VoiceProvider provider : kCloudProviders) {
        // The store's answer wins in both directions; a provider it has no key for also loses the
        // one cached here.
        if (const auto key = m_keys.cachedKey(rawValue(provider))) {
            m_keyCache.insert(provider, *key);
            m_savedKeys.insert(provider);
        } else {
            m_keyCache.remove(provider);
            m_savedKeys.remove(provider);
        }
    }
    if (before != m_savedKeys) emit savedKeysChanged();
    // The first list may have been asked for before the key was known.
    // A list held back while the keys were loading is asked for again in any case.
    if (hadCurrent != m_savedKeys.contains(m_provider) || voicesError() == ApiKeyStore::keysLoadingText())
        scheduleVoiceReload();
}

QString VoiceSettings::keyStatusText() const { return m_keys.statusText(); }

// `loadVoices` asks this when a key is missing, to show that keys are still being read.
// `takeKeysFromStore` recognises that same text and asks for the list again.
bool VoiceSettings::keysLoading() const { return m_keys.storage() == ApiKeyStore::Storage::Checking; }

// --- per-game settings -----------------------------------------------------------------------

void VoiceSettings::saveGame(const QString& profileID)
{
    QJsonObject stored;
    for (const QString& key : kPerGameKeys) {
        // Values come from the store, not the members. A setting that was never stored is left out
        // of the profile, and applying the profile then leaves that setting as it is.
        const QJsonValue value = m_defaults.value(key);
        if (!value.isUndefined()) stored.insert(key, value);
    }
    m_defaults.setDictionary(kPerGamePrefix + profileID, stored);
}

bool VoiceSettings::applyGame(const QString& profileID)
{
    const auto stored = m_defaults.dictionaryValue(kPerGamePrefix + profileID);
    // No profile under this id: nothing is changed, and the caller learns it from the result.
    if (!stored) return false;
    // A value that is missing or of another type gives nullopt and is skipped on its own, without
    // spoiling the rest of the profile.
    const auto number = [&](const char* key) -> std::optional<double> {
        const QJsonValue v = stored->value(QLatin1String(key));
        return v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
    };
    const auto flag = [&](const char* key) -> std::optional<bool> {
        const QJsonValue v = stored->value(QLatin1String(key));
        return v.isBool() ? std::optional<bool>(v.toBool()) : std::nullopt;
    };

    const auto top = number("subtitleTop");
    const auto bottom = number("subtitleBottom");
    // The edges are applied only as a pair, since one stored edge against an unrelated current one
    // could push it elsewhere.
    if (top && bottom) {
        // Bottom first out of the way, so the stored top is not pushed by the old bottom.
        setSubtitleBottom(1.0);
        setSubtitleTop(*top);
        setSubtitleBottom(*bottom);
    }
    if (const auto v = number("subtitleWidth")) setSubtitleWidth(*v);
    if (const auto v = number("subtitleCenter")) setSubtitleCenter(*v);
    const QJsonValue language = stored->value(QStringLiteral("dubLanguage"));
    if (language.isString()) {
        const auto parsed = kDubLanguageText.parse(language.toString());
        // A text that names no known language is ignored. A real change goes through the setter,
        // so the voice list is reloaded as if the user had chosen the language.
        if (parsed && *parsed != m_dubLanguage) setDubLanguage(*parsed);
    }
    // The setters also write the values to the general settings, so an applied profile stays in
    // force at the next start.
    if (const auto v = flag("duckOriginal")) setDuckOriginal(*v);
    if (const auto v = flag("duckSpeechOnly")) setDuckSpeechOnly(*v);
    if (const auto v = number("duckLevel")) setDuckLevel(*v);
    if (const auto v = flag("removeVoice")) setRemoveVoice(*v);
    if (const auto v = flag("centeredOnly")) setCenteredOnly(*v);
    if (const auto v = flag("namedOnly")) setNamedOnly(*v);
    return true;
}

}  // namespace tolveramin
