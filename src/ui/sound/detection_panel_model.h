#pragma once

#include "core/gender.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tolveramin {

class VoiceSettings;

// How a speaker's gender is found: detection from the pitch of the game's voice, what the
// pitch monitor hears now (while detection is on and the reader runs), and the gender used
// when nothing tells it. The view hands in the reader's state. Main thread.
class DetectionPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(bool useAudioDetection READ useAudioDetection WRITE setUseAudioDetection NOTIFY useAudioDetectionChanged)
    // "female", "male" or "unknown".
    Q_PROPERTY(QString defaultGender READ defaultGender WRITE setDefaultGender NOTIFY defaultGenderChanged)
    // The reader's state, bound by the view.
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY hearingChanged)
    Q_PROPERTY(QVariant pitch READ pitchValue WRITE setPitchValue NOTIFY hearingChanged)
    Q_PROPERTY(bool hearingShown READ hearingShown NOTIFY hearingChanged)
    // In the interface language.
    Q_PROPERTY(QString hearingText READ hearingText NOTIFY hearingChanged)

public:
    // 170 Hz and above is a woman's voice, 155 Hz and below a man's; between, undecided.
    static constexpr float kFemaleFrom = 170;
    static constexpr float kMaleTo = 155;

    explicit DetectionPanelModel(VoiceSettings& settings, QObject* parent = nullptr);

    [[nodiscard]] bool useAudioDetection() const;
    void setUseAudioDetection(bool on);
    [[nodiscard]] QString defaultGender() const;
    void setDefaultGender(const QString& gender);
    [[nodiscard]] bool running() const { return m_running; }
    void setRunning(bool running);
    [[nodiscard]] QVariant pitchValue() const;
    void setPitchValue(const QVariant& pitch);
    [[nodiscard]] bool hearingShown() const;
    [[nodiscard]] QString hearingText() const { return hearing(m_pitch); }

    // The rules, as plain functions.
    [[nodiscard]] static Gender genderOf(float pitch);
    // "Слышу: 182 Гц · женский" (the whole passed through L10n::tr), or "Слышу: речи нет".
    [[nodiscard]] static QString hearing(std::optional<float> pitch);

signals:
    void useAudioDetectionChanged();
    void defaultGenderChanged();
    void hearingChanged();

private:
    VoiceSettings& m_settings;
    bool m_running = false;
    std::optional<float> m_pitch;
};

// The chips of a gender switch ("♀", "♂", "?"), for any panel that offers one: each chip's
// sign, tooltip (both in the interface language) and the colour of its chosen capsule.
class GenderChips : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // {value, sign, tooltip, fill} for each of the options ("female", "male", "unknown"), in
    // their order; an unknown name is left out.
    Q_INVOKABLE static QVariantList chips(const QStringList& options);
    [[nodiscard]] static QString sign(Gender gender);     // Russian table key
    [[nodiscard]] static QString tooltip(Gender gender);  // Russian
    [[nodiscard]] static QString fill(Gender gender);     // #rrggbb
};

}  // namespace tolveramin
