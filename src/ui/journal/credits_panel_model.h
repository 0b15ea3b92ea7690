#pragma once

#include "core/cancel_token.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tolveramin {

class CreditsMeter;
class VoiceSettings;

// Which cloud providers the credits panel shows, and its ElevenLabs row. The full form lists
// every provider with a saved key among ElevenLabs, Gemini and OpenAI; the compact one only
// the provider chosen for voicing and those that cost something this month (ElevenLabs only
// when chosen). No row: the panel is not shown at all.
//
// The ElevenLabs quota is fetched when the panel gets its settings and meter and again
// whenever an ElevenLabs key is saved or removed; a fetch still running then is cancelled.
// There is no other repeat. Main thread.
class CreditsPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* settings READ settings WRITE setSettings NOTIFY sourcesChanged)
    Q_PROPERTY(QObject* meter READ meter WRITE setMeter NOTIFY sourcesChanged)
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY changed)
    // Raw values in order: "elevenLabs", "gemini", "openAI".
    Q_PROPERTY(QStringList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool elevenHasQuota READ elevenHasQuota NOTIFY changed)
    Q_PROPERTY(double elevenLeft READ elevenLeft NOTIFY changed)
    // "осталось 7 500 из 10 000 кредитов · обновится 12 мая".
    Q_PROPERTY(QString elevenDetail READ elevenDetail NOTIFY changed)
    // Without a quota: the failure, or "загружаю остаток…".
    Q_PROPERTY(QString elevenStatus READ elevenStatus NOTIFY changed)

public:
    explicit CreditsPanelModel(QObject* parent = nullptr);
    ~CreditsPanelModel() override;

    [[nodiscard]] QObject* settings() const;
    void setSettings(QObject* settings);
    [[nodiscard]] QObject* meter() const;
    void setMeter(QObject* meter);
    [[nodiscard]] bool compact() const { return m_compact; }
    void setCompact(bool compact);

    [[nodiscard]] QStringList rows() const;
    [[nodiscard]] bool elevenHasQuota() const;
    [[nodiscard]] double elevenLeft() const;
    [[nodiscard]] QString elevenDetail() const;
    [[nodiscard]] QString elevenStatus() const;

signals:
    void sourcesChanged();
    void changed();

private:
    void onKeysChanged();

    QPointer<VoiceSettings> m_settings;
    QPointer<CreditsMeter> m_meter;
    bool m_compact = false;
    std::optional<bool> m_elevenKey;  // whether the last fetch was started with a key
    CancelSource m_refresh;
};

}  // namespace tolveramin
