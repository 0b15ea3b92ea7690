/*
 * Passes the speed-up and the fit switch between the views and VoiceSettings without keeping a
 * copy, so a write comes back to the views through the settings' own change signals.
 */
#include "ui/sound/rate_panel_model.h"

#include "speech/voice_settings.h"

#include <algorithm>
#include <cmath>

namespace tolveramin {

RatePanelModel::RatePanelModel(VoiceSettings& settings, QObject* parent) : QObject(parent), m_settings(settings)
{
    connect(&m_settings, &VoiceSettings::speedUpChanged, this, &RatePanelModel::speedUpChanged);
    connect(&m_settings, &VoiceSettings::dubFitChanged, this, &RatePanelModel::dubFitChanged);
}

double RatePanelModel::speedUp() const { return m_settings.speedUp(); }

void RatePanelModel::setSpeedUp(double value)
{
    // NaN or infinity is dropped here and the stored value stays as it was.
    if (!std::isfinite(value)) return;
    m_settings.setSpeedUp(value);
}

bool RatePanelModel::dubFit() const { return m_settings.dubFit(); }

void RatePanelModel::setDubFit(bool value) { m_settings.setDubFit(value); }

// A speed-up of 0.5 gives 2.0 and anything from 1 up gives 3.0; NaN fails the comparison and gives
// 1.0.
double RatePanelModel::tempo(double speedUp) { return speedUp > 0 ? 1.0 + 2.0 * std::min(speedUp, 1.0) : 1.0; }

QString RatePanelModel::readout(double speedUp)
{
    // std::round rounds halves away from zero; asprintf never uses the locale's comma.
    const double percent = std::isfinite(speedUp) ? std::round(speedUp * 100.0) : 0.0;
    // The clamp keeps the conversion to int defined for huge finite speed-ups.
    return QString::asprintf("%d %% · ×%.1f", int(std::clamp(percent, -1e9, 1e9)), tempo(speedUp));
}

}  // namespace tolveramin
