#pragma once

#include "core/gender.h"
#include "speech/voice_provider.h"
#include "ui/voices/voices_panel_rules.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tolveramin {

class CharacterLibrary;
class CrowdVoices;
class KeyGuideSheetModel;
class KeyTester;
class LocalEngineSectionModel;
class Sleeper;
class VoiceCloneSheetModel;
class VoicePresets;
class VoiceSettings;
struct GameCharacter;

// The voices panel: the voice service (its tile grid, the key and its sheet, the key guide,
// the key test, the top-up link, the ElevenLabs model), the voices (the default voice of each
// gender, the passers-by, own voices for everyone), the export of the chosen ElevenLabs voices
// as a preset and the cloning of a voice. `part` says which of them a placement shows; the
// whole tab's model owns the one of the passers-by section (`passersBy`) and the one of the
// service section alone (`service`). Texts come out in
// the interface language. Main thread.
class VoicesPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(bool serviceShown READ serviceShown CONSTANT)
    Q_PROPERTY(bool passersByShown READ passersByShown CONSTANT)
    Q_PROPERTY(tolveramin::VoicesPanelModel* passersBy READ passersBy CONSTANT)
    // The service section alone, as the dub language card embeds it.
    Q_PROPERTY(tolveramin::VoicesPanelModel* service READ service CONSTANT)
    Q_PROPERTY(tolveramin::VoiceCloneSheetModel* clone READ clone CONSTANT)
    // The local engine's block; none: not shown.
    Q_PROPERTY(tolveramin::LocalEngineSectionModel* localEngine READ localEngine CONSTANT)
    // The service grid: [{provider, title, selected}], its column count and its toggle.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    Q_PROPERTY(int tileColumns READ tileColumns NOTIFY changed)
    Q_PROPERTY(bool allProviders READ allProviders NOTIFY changed)
    Q_PROPERTY(QString moreLabel READ moreLabel NOTIFY changed)
    Q_PROPERTY(bool cloud READ cloud NOTIFY changed)
    Q_PROPERTY(bool keySaved READ keySaved NOTIFY changed)
    Q_PROPERTY(QString keyState READ keyState NOTIFY changed)
    Q_PROPERTY(QString keyButtonTitle READ keyButtonTitle NOTIFY changed)
    Q_PROPERTY(bool needsGuide READ needsGuide NOTIFY changed)
    Q_PROPERTY(QUrl topUpUrl READ topUpUrl NOTIFY changed)
    Q_PROPERTY(QString topUpHelp READ topUpHelp NOTIFY changed)
    // The key test: its row shows with a saved key; its last outcome stays until the next.
    Q_PROPERTY(bool testingKey READ testingKey NOTIFY keyTestChanged)
    Q_PROPERTY(bool keyTested READ keyTested NOTIFY keyTestChanged)
    Q_PROPERTY(bool keyTestOk READ keyTestOk NOTIFY keyTestChanged)
    Q_PROPERTY(QString keyTestMessage READ keyTestMessage NOTIFY keyTestChanged)
    Q_PROPERTY(bool modelShown READ modelShown NOTIFY changed)
    Q_PROPERTY(QStringList models READ models NOTIFY changed)
    Q_PROPERTY(int modelIndex READ modelIndex WRITE setModelIndex NOTIFY changed)
    // The voices: the two default voices, their caption, the switch of own voices.
    Q_PROPERTY(bool defaultVoicesShown READ defaultVoicesShown NOTIFY changed)
    Q_PROPERTY(QVariantList femaleItems READ femaleItems NOTIFY changed)
    Q_PROPERTY(int femaleIndex READ femaleIndex NOTIFY changed)
    Q_PROPERTY(QVariantList maleItems READ maleItems NOTIFY changed)
    Q_PROPERTY(int maleIndex READ maleIndex NOTIFY changed)
    Q_PROPERTY(bool uniqueVoices READ uniqueVoices WRITE setUniqueVoices NOTIFY changed)
    // The passers-by: a note instead of rows, or [{id, title, detail, color, items, index}].
    Q_PROPERTY(QString crowdNote READ crowdNote NOTIFY crowdChanged)
    Q_PROPERTY(QVariantList crowdRows READ crowdRows NOTIFY crowdChanged)
    Q_PROPERTY(bool cloneShown READ cloneShown NOTIFY changed)
    Q_PROPERTY(bool cloneEnabled READ cloneEnabled NOTIFY changed)
    Q_PROPERTY(bool exportShown READ exportShown NOTIFY changed)
    Q_PROPERTY(bool exportEnabled READ exportEnabled NOTIFY changed)
    Q_PROPERTY(QString exportMessage READ exportMessage NOTIFY exportMessageChanged)
    Q_PROPERTY(QString voicesError READ voicesError NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(tolveramin::KeyGuideSheetModel* keyGuide READ keyGuide CONSTANT)
    // The key sheet: open while `editingKeyFor` names a provider.
    Q_PROPERTY(QString editingKeyFor READ editingKeyFor NOTIFY editingChanged)
    Q_PROPERTY(QString keySheetTitle READ keySheetTitle NOTIFY editingChanged)
    Q_PROPERTY(QString keySheetHint READ keySheetHint NOTIFY editingChanged)
    Q_PROPERTY(QString keySheetLinkLabel READ keySheetLinkLabel NOTIFY editingChanged)
    Q_PROPERTY(QUrl keySheetLink READ keySheetLink NOTIFY editingChanged)
    Q_PROPERTY(QString keySheetFootnote READ keySheetFootnote NOTIFY editingChanged)
    Q_PROPERTY(bool keySheetAzure READ keySheetAzure NOTIFY editingChanged)
    Q_PROPERTY(bool keySheetHasKey READ keySheetHasKey NOTIFY changed)
    Q_PROPERTY(QString keySheetRegion READ keySheetRegion NOTIFY editingChanged)

public:
    using Part = VoicesPanelRules::Part;
    struct Parts {
        VoiceSettings* settings = nullptr;  // required
        Sleeper* sleeper = nullptr;         // required: the key guide's delay
        VoicePresets* presets = nullptr;    // none: no export
        std::function<QList<GameCharacter>()> characters;  // the heroes whose voices are exported
        Part part = Part::All;
        KeyTester* keyTester = nullptr;      // none: the key test says it cannot run
        std::function<void(Gender)> speakTest;  // the sample line of a gender slot
        CrowdVoices* crowd = nullptr;        // the passers-by; none: nobody is listed
        CharacterLibrary* library = nullptr; // none: no cloning
        std::function<QCoro::Task<void>()> loadVoices;  // the voice list's reload after a clone
        LocalEngineSectionModel* localEngine = nullptr;  // the local engine's block; none: left out
    };

    explicit VoicesPanelModel(Parts parts, QObject* parent = nullptr);
    ~VoicesPanelModel() override;

    [[nodiscard]] bool serviceShown() const { return m_parts.part != Part::Voices; }
    [[nodiscard]] bool passersByShown() const { return m_parts.part == Part::Voices; }
    [[nodiscard]] VoicesPanelModel* passersBy() const { return m_passersBy; }
    [[nodiscard]] VoicesPanelModel* service() const { return m_service; }
    [[nodiscard]] VoiceCloneSheetModel* clone() const { return m_clone; }
    [[nodiscard]] LocalEngineSectionModel* localEngine() const { return serviceShown() ? m_parts.localEngine : nullptr; }

    [[nodiscard]] QVariantList tiles() const;
    [[nodiscard]] int tileColumns() const;
    [[nodiscard]] bool allProviders() const { return m_allProviders; }
    [[nodiscard]] QString moreLabel() const;
    [[nodiscard]] bool keySaved() const;
    [[nodiscard]] QString keyButtonTitle() const;
    [[nodiscard]] bool needsGuide() const;
    [[nodiscard]] QString topUpHelp() const;
    [[nodiscard]] bool testingKey() const { return m_testingKey; }
    [[nodiscard]] bool keyTested() const { return m_keyTest.has_value(); }
    [[nodiscard]] bool keyTestOk() const { return m_keyTest && m_keyTest->first; }
    [[nodiscard]] QString keyTestMessage() const { return m_keyTest ? m_keyTest->second : QString(); }
    [[nodiscard]] bool modelShown() const;
    [[nodiscard]] QStringList models() const;
    [[nodiscard]] int modelIndex() const;
    void setModelIndex(int index);
    [[nodiscard]] bool defaultVoicesShown() const;
    [[nodiscard]] QVariantList femaleItems() const { return items(Gender::Female); }
    [[nodiscard]] QVariantList maleItems() const { return items(Gender::Male); }
    [[nodiscard]] int femaleIndex() const { return slotIndex(Gender::Female); }
    [[nodiscard]] int maleIndex() const { return slotIndex(Gender::Male); }
    [[nodiscard]] bool uniqueVoices() const;
    void setUniqueVoices(bool on);
    [[nodiscard]] QString crowdNote() const;
    [[nodiscard]] QVariantList crowdRows() const;
    [[nodiscard]] bool cloneShown() const;
    [[nodiscard]] bool cloneEnabled() const;

    [[nodiscard]] bool cloud() const;
    [[nodiscard]] QString keyState() const;
    [[nodiscard]] QUrl topUpUrl() const;
    [[nodiscard]] bool exportShown() const;
    [[nodiscard]] bool exportEnabled() const;
    [[nodiscard]] QString exportMessage() const { return m_exportMessage; }
    [[nodiscard]] QString voicesError() const;
    [[nodiscard]] bool loading() const;
    [[nodiscard]] KeyGuideSheetModel* keyGuide() const { return m_keyGuide; }

    [[nodiscard]] QString editingKeyFor() const { return m_editing ? rawValue(*m_editing) : QString(); }
    [[nodiscard]] QString keySheetTitle() const;
    [[nodiscard]] QString keySheetHint() const;
    [[nodiscard]] QString keySheetLinkLabel() const;
    [[nodiscard]] QUrl keySheetLink() const;
    [[nodiscard]] QString keySheetFootnote() const;
    [[nodiscard]] bool keySheetAzure() const { return m_editing == VoiceProvider::Azure; }
    [[nodiscard]] bool keySheetHasKey() const;
    [[nodiscard]] QString keySheetRegion() const;

    // What the key guide's key button ends in: this provider becomes the chosen one (when it
    // is not yet) and its key sheet opens.
    void addKey(VoiceProvider provider);

    // The panel is shown again: its own state starts afresh.
    Q_INVOKABLE void shown();
    Q_INVOKABLE void toggleProviders();
    // A tile: the provider by its raw value.
    Q_INVOKABLE void chooseProvider(const QString& provider);
    // Runs the key test of the chosen provider (ignored while one runs).
    Q_INVOKABLE void testKey();
    // A slot picker's choice ("female"/"male", a voice id; an empty id changes nothing).
    Q_INVOKABLE void pickVoice(const QString& gender, const QString& voiceID);
    Q_INVOKABLE void speakSample(const QString& gender);
    // A passer-by's picker: its id and the chosen voice.
    Q_INVOKABLE void pickCrowdVoice(const QString& id, const QString& voiceID);

    // Opens the key sheet of the chosen provider.
    Q_INVOKABLE void editKey();
    Q_INVOKABLE void closeKeySheet();
    // Saves the key (trimmed) and, for Azure, a region given (trimmed, lower case, no spaces);
    // closes the sheet.
    Q_INVOKABLE void saveKey(const QString& key, const QString& region);
    Q_INVOKABLE void deleteKey();
    Q_INVOKABLE void exportPreset();
    Q_INVOKABLE void clearExportMessage();

signals:
    void changed();
    void editingChanged();
    void exportMessageChanged();
    void keyTestChanged();
    void crowdChanged();

private:
    void setEditing(std::optional<VoiceProvider> provider);
    [[nodiscard]] QVariantList items(Gender gender) const;
    [[nodiscard]] int slotIndex(Gender gender) const;
    QCoro::Task<void> runKeyTest();

    Parts m_parts;
    KeyGuideSheetModel* m_keyGuide = nullptr;
    VoicesPanelModel* m_passersBy = nullptr;
    VoicesPanelModel* m_service = nullptr;
    VoiceCloneSheetModel* m_clone = nullptr;
    std::optional<VoiceProvider> m_editing;
    QString m_exportMessage;
    bool m_allProviders = false;
    bool m_testingKey = false;
    std::optional<std::pair<bool, QString>> m_keyTest;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tolveramin
