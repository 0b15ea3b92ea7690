#pragma once

#include "speech/voice_provider.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tolveramin {

class Sleeper;
class VoiceSettings;

// The sheet "Как подключить API-ключ": one cloud provider's key guide at a time, chosen with
// a segment per cloud provider. Every text comes out in the interface language. The sheet
// takes no key itself: its key button closes it and, once it has gone, hands the provider to
// `addKey`, which opens that provider's key sheet. It writes nothing to the settings.
// Main thread.
class KeyGuideSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY changed)
    Q_PROPERTY(QString provider READ provider NOTIFY changed)
    Q_PROPERTY(QStringList segments READ segments NOTIFY changed)
    Q_PROPERTY(bool free READ free NOTIFY changed)
    Q_PROPERTY(QString badge READ badge NOTIFY changed)
    Q_PROPERTY(QString price READ price NOTIFY changed)
    Q_PROPERTY(QStringList steps READ steps NOTIFY changed)
    Q_PROPERTY(QStringList notes READ notes NOTIFY changed)
    Q_PROPERTY(QString siteLabel READ siteLabel NOTIFY changed)
    Q_PROPERTY(QUrl siteUrl READ siteUrl NOTIFY changed)
    Q_PROPERTY(QUrl topUpUrl READ topUpUrl NOTIFY changed)
    Q_PROPERTY(QString keyButtonText READ keyButtonText NOTIFY changed)

public:
    // After the sheet was asked to close, so that the key sheet opens once this one has gone.
    static constexpr double kAddKeyDelaySeconds = 0.35;

    KeyGuideSheetModel(VoiceSettings& settings, Sleeper& sleeper, QObject* parent = nullptr);

    // Called with the provider whose key the user wants to add.
    std::function<void(VoiceProvider)> addKey;

    // Every provider but the local engine, in declaration order.
    [[nodiscard]] static QList<VoiceProvider> cloudProviders();

    [[nodiscard]] int index() const { return m_index; }
    void setIndex(int index);
    [[nodiscard]] VoiceProvider shown() const { return cloudProviders().value(m_index); }
    [[nodiscard]] QString provider() const { return rawValue(shown()); }
    // Titles of the cloud providers, " ✓" after those with a saved key.
    [[nodiscard]] QStringList segments() const;
    [[nodiscard]] bool free() const;
    [[nodiscard]] QString badge() const;
    [[nodiscard]] QString price() const;
    // The guide's steps and the closing one, without their numbers.
    [[nodiscard]] QStringList steps() const;
    [[nodiscard]] QStringList notes() const;
    [[nodiscard]] QString siteLabel() const;
    [[nodiscard]] QUrl siteUrl() const;
    [[nodiscard]] QUrl topUpUrl() const;  // empty: no top-up page
    [[nodiscard]] QString keyButtonText() const;

    // At each opening: the settings' provider first, ElevenLabs for the local engine.
    Q_INVOKABLE void start();
    // The key button: asks the view to close now and calls addKey with the provider shown
    // now, kAddKeyDelaySeconds later.
    Q_INVOKABLE void requestKey();

signals:
    void changed();
    void closeRequested();

private:
    VoiceSettings& m_settings;
    Sleeper& m_sleeper;
    int m_index = 0;
};

}  // namespace tolveramin
