#pragma once

#include "core/gender.h"
#include "reader/crowd_voice.h"
#include "voicing/voicing_services.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace tolveramin {

// Voices for speakers known only by role (guards, passers-by): a voice of the current provider
// stays with a role while it keeps speaking, two speakers of one role are told apart by the
// colour of their name and by their voice prints, and a role silent for 90 s is forgotten, its
// voice free again. The list is published for the panels, which may change a voice. Main thread.
class CrowdVoices : public QObject {
    Q_OBJECT

public:
    static constexpr double kForgetSeconds = 90;
    static constexpr float kSameColour = 0.16f;
    static constexpr float kPrintFit = 0.4f;        // without colour
    static constexpr float kColourPrintFit = 0.3f;  // with colour

    explicit CrowdVoices(const VoicingServices& services, QObject* parent = nullptr);

    // The voice for a line of `role`; none when crowd voices are off or no voice of the gender
    // is offered.
    std::optional<QString> crowdVoice(const QString& role, Gender gender, const std::optional<InkColour>& color,
                                      const std::optional<std::vector<float>>& print);
    // The user's choice for one crowd voice; the speaker's next lines use it.
    void setCrowdVoice(const QUuid& id, const QString& voiceID);
    // Reading starts.
    void clear();

    [[nodiscard]] const QList<CrowdVoice>& crowd() const { return m_crowd; }

    // The cosine of two prints as unit vectors; 0 for empty ones or different lengths.
    [[nodiscard]] static float similarity(const std::vector<float>& a, const std::vector<float>& b);

signals:
    void crowdChanged();

private:
    void remember(CrowdVoice& voice, const std::optional<std::vector<float>>& print);

    const VoicingServices& m_services;
    QList<CrowdVoice> m_crowd;  // in creation order
};

}  // namespace tolveramin
