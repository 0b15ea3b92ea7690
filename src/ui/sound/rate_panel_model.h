#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tolveramin {

class VoiceSettings;

// The speed-up of the dub (0 is the normal tempo, 1 three times faster) with its read-out,
// and whether lines may be shortened to fit the time of the game's own phrase. Main thread.
class RatePanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(double speedUp READ speedUp WRITE setSpeedUp NOTIFY speedUpChanged)
    // "50 % · ×2.0": the same in every interface language.
    Q_PROPERTY(QString readout READ readout NOTIFY speedUpChanged)
    Q_PROPERTY(bool dubFit READ dubFit WRITE setDubFit NOTIFY dubFitChanged)

public:
    static constexpr double kStep = 0.05;

    explicit RatePanelModel(VoiceSettings& settings, QObject* parent = nullptr);

    [[nodiscard]] double speedUp() const;
    void setSpeedUp(double value);
    [[nodiscard]] QString readout() const { return readout(speedUp()); }
    [[nodiscard]] bool dubFit() const;
    void setDubFit(bool value);

    // The percentage rounded half away from zero, and the tempo 1 + 2 × min(speed-up, 1) for a
    // positive speed-up, else 1, with a point for the decimals.
    [[nodiscard]] static QString readout(double speedUp);
    [[nodiscard]] static double tempo(double speedUp);

signals:
    void speedUpChanged();
    void dubFitChanged();

private:
    VoiceSettings& m_settings;
};

}  // namespace tolveramin
