#pragma once

#include "speech/voice_provider.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tolveramin {

class KeyGuideSheetModel;
class Sleeper;
class VoicePresets;
class VoiceSettings;
struct GameCharacter;

// The voice service part of the voices panel: the chosen provider, its API key (the key sheet,
// with the link to where keys are made), the key guide, the top-up link, and the export of the
// chosen ElevenLabs voices as a preset. Texts come out in the interface language.
// Main thread.
class VoicesPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QStringList providers READ providers NOTIFY changed)
    Q_PROPERTY(int providerIndex READ providerIndex WRITE setProviderIndex NOTIFY changed)
    Q_PROPERTY(bool cloud READ cloud NOTIFY changed)
    Q_PROPERTY(QString keyState READ keyState NOTIFY changed)
    Q_PROPERTY(QUrl topUpUrl READ topUpUrl NOTIFY changed)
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
    struct Parts {
        VoiceSettings* settings = nullptr;  // required
        Sleeper* sleeper = nullptr;         // required: the key guide's delay
        VoicePresets* presets = nullptr;    // none: no export
        std::function<QList<GameCharacter>()> characters;  // the heroes whose voices are exported
    };

    explicit VoicesPanelModel(Parts parts, QObject* parent = nullptr);
    ~VoicesPanelModel() override;

    [[nodiscard]] static QList<VoiceProvider> allProviders();
    [[nodiscard]] QStringList providers() const;
    [[nodiscard]] int providerIndex() const;
    void setProviderIndex(int index);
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

private:
    void setEditing(std::optional<VoiceProvider> provider);

    Parts m_parts;
    KeyGuideSheetModel* m_keyGuide = nullptr;
    std::optional<VoiceProvider> m_editing;
    QString m_exportMessage;
};

}  // namespace tolveramin
