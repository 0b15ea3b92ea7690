#pragma once

#include "core/dub_language.h"
#include "core/gender.h"
#include "core/result.h"
#include "speech/remote_voice.h"
#include "speech/voice_provider.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QRectF>
#include <QSet>
#include <QString>

#include <optional>

namespace tolveramin {

class ApiKeyStore;
class LocalEngineControl;
class UserDefaults;
class VoiceListReload;

// Voice-slot key → chosen voice id ("local.ru.female" → "female_warm").
using VoiceSlots = QMap<QString, QString>;

// The one settings object of the program: every user choice about voices, speech, the
// subtitle zone, the ducking of the game's sound and the automatic behaviours, plus the
// state that goes with the chosen provider (its voice list, the providers with a saved
// API key and those keys in memory).
//
// Each setting is a property whose user-defaults key is its own name; every assignment is
// written through at once, and NOTIFY is emitted only on a real change. A value of another
// type in the store, or a text that names no case, reads as the default.
//
// Lives on the main thread: every read, write and change effect happens there. The key
// store works on its own thread; its lookups at construction arrive later, queued, and
// `savedKeys` then changes (a provider with a saved key is missing from it until then).
class VoiceSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(tolveramin::VoiceProvider provider READ provider WRITE setProvider NOTIFY providerChanged)
    Q_PROPERTY(QString localQuality READ localQuality WRITE setLocalQuality NOTIFY localQualityChanged)
    Q_PROPERTY(QString ruEngine READ ruEngine WRITE setRuEngine NOTIFY ruEngineChanged)
    Q_PROPERTY(tolveramin::DubLanguage dubLanguage READ dubLanguage WRITE setDubLanguage NOTIFY dubLanguageChanged)
    Q_PROPERTY(bool uniqueVoices READ uniqueVoices WRITE setUniqueVoices NOTIFY uniqueVoicesChanged)
    Q_PROPERTY(bool autoDesignVoices READ autoDesignVoices WRITE setAutoDesignVoices NOTIFY autoDesignVoicesChanged)
    Q_PROPERTY(bool heroVoiceCreate READ heroVoiceCreate WRITE setHeroVoiceCreate NOTIFY heroVoiceCreateChanged)
    Q_PROPERTY(float rate READ rate WRITE setRate NOTIFY rateChanged)
    Q_PROPERTY(double speedUp READ speedUp WRITE setSpeedUp NOTIFY speedUpChanged)
    Q_PROPERTY(QString elevenModel READ elevenModel WRITE setElevenModel NOTIFY elevenModelChanged)
    Q_PROPERTY(QString azureRegion READ azureRegion WRITE setAzureRegion NOTIFY azureRegionChanged)
    Q_PROPERTY(tolveramin::Gender defaultGender READ defaultGender WRITE setDefaultGender NOTIFY defaultGenderChanged)
    Q_PROPERTY(bool duckOriginal READ duckOriginal WRITE setDuckOriginal NOTIFY duckOriginalChanged)
    Q_PROPERTY(bool duckSpeechOnly READ duckSpeechOnly WRITE setDuckSpeechOnly NOTIFY duckSpeechOnlyChanged)
    Q_PROPERTY(bool removeVoice READ removeVoice WRITE setRemoveVoice NOTIFY removeVoiceChanged)
    Q_PROPERTY(bool dubFit READ dubFit WRITE setDubFit NOTIFY dubFitChanged)
    Q_PROPERTY(bool sceneVolume READ sceneVolume WRITE setSceneVolume NOTIFY sceneVolumeChanged)
    Q_PROPERTY(bool autoStart READ autoStart WRITE setAutoStart NOTIFY autoStartChanged)
    Q_PROPERTY(bool phoneEffect READ phoneEffect WRITE setPhoneEffect NOTIFY phoneEffectChanged)
    Q_PROPERTY(bool roomEffect READ roomEffect WRITE setRoomEffect NOTIFY roomEffectChanged)
    Q_PROPERTY(bool levelVoices READ levelVoices WRITE setLevelVoices NOTIFY levelVoicesChanged)
    Q_PROPERTY(bool clarityVoices READ clarityVoices WRITE setClarityVoices NOTIFY clarityVoicesChanged)
    Q_PROPERTY(bool evenVoices READ evenVoices WRITE setEvenVoices NOTIFY evenVoicesChanged)
    Q_PROPERTY(bool styleVoices READ styleVoices WRITE setStyleVoices NOTIFY styleVoicesChanged)
    Q_PROPERTY(bool spreadVoices READ spreadVoices WRITE setSpreadVoices NOTIFY spreadVoicesChanged)
    Q_PROPERTY(int duckSmoothness READ duckSmoothness WRITE setDuckSmoothness NOTIFY duckSmoothnessChanged)
    Q_PROPERTY(double duckLevel READ duckLevel WRITE setDuckLevel NOTIFY duckLevelChanged)
    Q_PROPERTY(bool useAudioDetection READ useAudioDetection WRITE setUseAudioDetection NOTIFY useAudioDetectionChanged)
    Q_PROPERTY(double subtitleTop READ subtitleTop WRITE setSubtitleTop NOTIFY subtitleTopChanged)
    Q_PROPERTY(double subtitleBottom READ subtitleBottom WRITE setSubtitleBottom NOTIFY subtitleBottomChanged)
    Q_PROPERTY(bool showZone READ showZone WRITE setShowZone NOTIFY showZoneChanged)
    Q_PROPERTY(double subtitleWidth READ subtitleWidth WRITE setSubtitleWidth NOTIFY subtitleWidthChanged)
    Q_PROPERTY(double subtitleCenter READ subtitleCenter WRITE setSubtitleCenter NOTIFY subtitleCenterChanged)
    Q_PROPERTY(bool centeredOnly READ centeredOnly WRITE setCenteredOnly NOTIFY centeredOnlyChanged)
    Q_PROPERTY(bool namedOnly READ namedOnly WRITE setNamedOnly NOTIFY namedOnlyChanged)
    Q_PROPERTY(bool autoPause READ autoPause WRITE setAutoPause NOTIFY autoPauseChanged)
    Q_PROPERTY(bool globalHotkeys READ globalHotkeys WRITE setGlobalHotkeys NOTIFY globalHotkeysChanged)
    Q_PROPERTY(tolveramin::VoiceSlots voiceIDs READ voiceIDs WRITE setVoiceIDs NOTIFY voiceIDsChanged)

    Q_PROPERTY(double subtitleMidX READ subtitleMidX NOTIFY zoneChanged)
    Q_PROPERTY(QRectF subtitleROI READ subtitleROI NOTIFY zoneChanged)
    Q_PROPERTY(QString voiceSlot READ voiceSlot NOTIFY voiceSlotChanged)

    Q_PROPERTY(QList<tolveramin::RemoteVoice> voices READ voices NOTIFY voicesChanged)
    Q_PROPERTY(QString voicesError READ voicesError NOTIFY voicesErrorChanged)
    Q_PROPERTY(bool isLoadingVoices READ isLoadingVoices NOTIFY isLoadingVoicesChanged)
    Q_PROPERTY(QSet<tolveramin::VoiceProvider> savedKeys READ savedKeys NOTIFY savedKeysChanged)
    Q_PROPERTY(QString keyStatusText READ keyStatusText NOTIFY keyStatusChanged)

public:
    // Reads every setting (nothing is written back). When the provider is the local
    // engine, asks it, queued, to start for speaking. Asks `keys` for every cloud
    // provider's key; the answers arrive later (see above).
    VoiceSettings(UserDefaults& defaults, ApiKeyStore& keys, LocalEngineControl& localEngine,
                  QObject* parent = nullptr);
    ~VoiceSettings() override;

    // The voice-list load that the changes below ask for; the application sets it once
    // the loader exists. Without one, nothing is reloaded.
    void setVoiceListReload(VoiceListReload* reload) { m_voiceListReload = reload; }

    [[nodiscard]] VoiceProvider provider() const { return m_provider; }
    [[nodiscard]] const QString& localQuality() const { return m_localQuality; }
    [[nodiscard]] const QString& ruEngine() const { return m_ruEngine; }
    [[nodiscard]] DubLanguage dubLanguage() const { return m_dubLanguage; }
    [[nodiscard]] bool uniqueVoices() const { return m_uniqueVoices; }
    [[nodiscard]] bool autoDesignVoices() const { return m_autoDesignVoices; }
    [[nodiscard]] bool heroVoiceCreate() const { return m_heroVoiceCreate; }
    [[nodiscard]] float rate() const { return m_rate; }
    [[nodiscard]] double speedUp() const { return m_speedUp; }
    [[nodiscard]] const QString& elevenModel() const { return m_elevenModel; }
    [[nodiscard]] const QString& azureRegion() const { return m_azureRegion; }
    [[nodiscard]] Gender defaultGender() const { return m_defaultGender; }
    [[nodiscard]] bool duckOriginal() const { return m_duckOriginal; }
    [[nodiscard]] bool duckSpeechOnly() const { return m_duckSpeechOnly; }
    [[nodiscard]] bool removeVoice() const { return m_removeVoice; }
    [[nodiscard]] bool dubFit() const { return m_dubFit; }
    [[nodiscard]] bool sceneVolume() const { return m_sceneVolume; }
    [[nodiscard]] bool autoStart() const { return m_autoStart; }
    [[nodiscard]] bool phoneEffect() const { return m_phoneEffect; }
    [[nodiscard]] bool roomEffect() const { return m_roomEffect; }
    [[nodiscard]] bool levelVoices() const { return m_levelVoices; }
    [[nodiscard]] bool clarityVoices() const { return m_clarityVoices; }
    [[nodiscard]] bool evenVoices() const { return m_evenVoices; }
    [[nodiscard]] bool styleVoices() const { return m_styleVoices; }
    [[nodiscard]] bool spreadVoices() const { return m_spreadVoices; }
    [[nodiscard]] int duckSmoothness() const { return m_duckSmoothness; }
    [[nodiscard]] double duckLevel() const { return m_duckLevel; }
    [[nodiscard]] bool useAudioDetection() const { return m_useAudioDetection; }
    [[nodiscard]] double subtitleTop() const { return m_subtitleTop; }
    [[nodiscard]] double subtitleBottom() const { return m_subtitleBottom; }
    [[nodiscard]] bool showZone() const { return m_showZone; }
    [[nodiscard]] double subtitleWidth() const { return m_subtitleWidth; }
    [[nodiscard]] double subtitleCenter() const { return m_subtitleCenter; }
    [[nodiscard]] bool centeredOnly() const { return m_centeredOnly; }
    [[nodiscard]] bool namedOnly() const { return m_namedOnly; }
    [[nodiscard]] bool autoPause() const { return m_autoPause; }
    [[nodiscard]] bool globalHotkeys() const { return m_globalHotkeys; }
    [[nodiscard]] const VoiceSlots& voiceIDs() const { return m_voiceIDs; }

    void setProvider(VoiceProvider value);
    void setLocalQuality(const QString& value);
    void setRuEngine(const QString& value);
    void setDubLanguage(DubLanguage value);
    void setUniqueVoices(bool value);
    void setAutoDesignVoices(bool value);
    void setHeroVoiceCreate(bool value);
    void setRate(float value);
    void setSpeedUp(double value);
    void setElevenModel(const QString& value);
    void setAzureRegion(const QString& value);
    void setDefaultGender(Gender value);
    void setDuckOriginal(bool value);
    void setDuckSpeechOnly(bool value);
    void setRemoveVoice(bool value);
    void setDubFit(bool value);
    void setSceneVolume(bool value);
    void setAutoStart(bool value);
    void setPhoneEffect(bool value);
    void setRoomEffect(bool value);
    void setLevelVoices(bool value);
    void setClarityVoices(bool value);
    void setEvenVoices(bool value);
    void setStyleVoices(bool value);
    void setSpreadVoices(bool value);
    void setDuckSmoothness(int value);
    void setDuckLevel(double value);
    void setUseAudioDetection(bool value);
    void setSubtitleTop(double value);
    void setSubtitleBottom(double value);
    void setShowZone(bool value);
    void setSubtitleWidth(double value);
    void setSubtitleCenter(double value);
    void setCenteredOnly(bool value);
    void setNamedOnly(bool value);
    void setAutoPause(bool value);
    void setGlobalHotkeys(bool value);
    void setVoiceIDs(const VoiceSlots& value);

    // The zone's horizontal centre, clamped so that the zone stays inside the picture.
    [[nodiscard]] double subtitleMidX() const;
    // The zone in normalised picture coordinates with the origin at the lower left, at
    // least 0.05 high.
    [[nodiscard]] QRectF subtitleROI() const;

    // The slot prefix of the current provider: its raw value, for the language-specific
    // providers followed by "." and a language code ("local.ru", "azure.es").
    [[nodiscard]] QString voiceSlot() const;
    [[nodiscard]] static QString voiceSlot(VoiceProvider provider, DubLanguage language);
    // The voice chosen for that gender slot of `provider` (the current one when absent).
    [[nodiscard]] std::optional<QString> voiceID(Gender gender,
                                                 std::optional<VoiceProvider> provider = {}) const;
    // Chooses a voice for that gender slot of the current provider; an empty id does nothing.
    void setVoice(const QString& voiceID, Gender gender);

    [[nodiscard]] const QList<RemoteVoice>& voices() const { return m_voices; }
    [[nodiscard]] QString voicesError() const { return m_voicesError; }
    [[nodiscard]] bool isLoadingVoices() const { return m_isLoadingVoices; }
    // For the voice-list load.
    void setVoices(const QList<RemoteVoice>& voices);
    void setVoicesError(const QString& message);  // empty: no error
    void setLoadingVoices(bool loading);
    // The first voice of `voices` with that id.
    [[nodiscard]] std::optional<RemoteVoice> voice(const std::optional<QString>& id) const;

    [[nodiscard]] const QSet<VoiceProvider>& savedKeys() const { return m_savedKeys; }
    [[nodiscard]] const QHash<VoiceProvider, QString>& keyCache() const { return m_keyCache; }
    [[nodiscard]] std::optional<QString> apiKey(VoiceProvider provider) const;
    // Stores (or, absent or empty, removes) the provider's key; it serves from memory at
    // once. A failed write is reported by keySaveFailed and in keyStatusText.
    void saveKey(const std::optional<QString>& key, VoiceProvider provider);
    // Russian, empty while the keys are remembered by the secret store.
    [[nodiscard]] QString keyStatusText() const;
    // The secret store's first lookup has not finished: a missing key may still come.
    [[nodiscard]] bool keysLoading() const;

    // Stores the zone, dubbing-language and ducking settings as one dictionary under
    // "gameSettings." + the profile id.
    void saveGame(const QString& profileID);
    // Restores what saveGame stored, skipping entries of another type; false when nothing
    // is stored for the profile (and then nothing changes).
    bool applyGame(const QString& profileID);

    // Asks the voice-list load to run, queued on the main thread.
    void scheduleVoiceReload();

public slots:
    // The application connects the interface language's change to this: voice names and
    // errors are shown in that language.
    void onUiLanguageChanged();

signals:
    void providerChanged();
    void localQualityChanged();
    void ruEngineChanged();
    void dubLanguageChanged();
    void uniqueVoicesChanged();
    void autoDesignVoicesChanged();
    void heroVoiceCreateChanged();
    void rateChanged();
    void speedUpChanged();
    void elevenModelChanged();
    void azureRegionChanged();
    void defaultGenderChanged();
    void duckOriginalChanged();
    void duckSpeechOnlyChanged();
    void removeVoiceChanged();
    void dubFitChanged();
    void sceneVolumeChanged();
    void autoStartChanged();
    void phoneEffectChanged();
    void roomEffectChanged();
    void levelVoicesChanged();
    void clarityVoicesChanged();
    void evenVoicesChanged();
    void styleVoicesChanged();
    void spreadVoicesChanged();
    void duckSmoothnessChanged();
    void duckLevelChanged();
    void useAudioDetectionChanged();
    void subtitleTopChanged();
    void subtitleBottomChanged();
    void showZoneChanged();
    void subtitleWidthChanged();
    void subtitleCenterChanged();
    void centeredOnlyChanged();
    void namedOnlyChanged();
    void autoPauseChanged();
    void globalHotkeysChanged();
    void voiceIDsChanged();
    void zoneChanged();
    void voiceSlotChanged();
    void voicesChanged();
    void voicesErrorChanged();
    void isLoadingVoicesChanged();
    void savedKeysChanged();
    void keyStatusChanged();
    void keySaveFailed(tolveramin::VoiceProvider provider, const QString& userText);

private:
    template <typename T>
    void assign(T& member, const T& value, const QString& key, void (VoiceSettings::*notify)());
    void write(const QString& key, bool value);
    void write(const QString& key, int value);
    void write(const QString& key, float value);
    void write(const QString& key, double value);
    void write(const QString& key, const QString& value);
    void write(const QString& key, VoiceProvider value);
    void write(const QString& key, DubLanguage value);
    void write(const QString& key, Gender value);
    void read(bool& member, const QString& key) const;
    void read(int& member, const QString& key) const;
    void read(float& member, const QString& key) const;
    void read(double& member, const QString& key) const;
    void read(QString& member, const QString& key) const;
    void takeKeysFromStore();

    UserDefaults& m_defaults;
    ApiKeyStore& m_keys;
    LocalEngineControl& m_localEngine;
    VoiceListReload* m_voiceListReload = nullptr;

    VoiceProvider m_provider = VoiceProvider::Local;
    QString m_localQuality = QStringLiteral("4bit");
    QString m_ruEngine = QStringLiteral("qwen");
    DubLanguage m_dubLanguage = DubLanguage::Russian;
    bool m_uniqueVoices = true;
    bool m_autoDesignVoices = false;
    bool m_heroVoiceCreate = true;
    float m_rate = 0.48f;
    double m_speedUp = 0.1;
    QString m_elevenModel = QStringLiteral("eleven_flash_v2_5");
    QString m_azureRegion = QStringLiteral("westeurope");
    Gender m_defaultGender = Gender::Male;
    bool m_duckOriginal = true;
    bool m_duckSpeechOnly = true;
    bool m_removeVoice = false;
    bool m_dubFit = true;
    bool m_sceneVolume = true;
    bool m_autoStart = true;
    bool m_phoneEffect = true;
    bool m_roomEffect = true;
    bool m_levelVoices = true;
    bool m_clarityVoices = true;
    bool m_evenVoices = true;
    bool m_styleVoices = true;
    bool m_spreadVoices = true;
    int m_duckSmoothness = 1;
    double m_duckLevel = 0.15;
    bool m_useAudioDetection = true;
    double m_subtitleTop = 0.7;
    double m_subtitleBottom = 0.96;
    bool m_showZone = true;
    double m_subtitleWidth = 0.7;
    double m_subtitleCenter = 0.5;
    bool m_centeredOnly = true;
    bool m_namedOnly = false;
    bool m_autoPause = true;
    bool m_globalHotkeys = true;
    VoiceSlots m_voiceIDs;

    QList<RemoteVoice> m_voices;
    QString m_voicesError;
    bool m_isLoadingVoices = false;
    QSet<VoiceProvider> m_savedKeys;
    QHash<VoiceProvider, QString> m_keyCache;
};

}  // namespace tolveramin
