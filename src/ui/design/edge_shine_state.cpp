/*
 * Turns visibility, liveness and strength into a target opacity, a fade length and a spinning
 * flag. A setter that changes its input ends in apply(), which compares it with the state last
 * shown and starts or cancels the delayed stop of the turning.
 */
#include "ui/design/edge_shine_state.h"

#include <QRandomGenerator>

namespace tolveramin {

EdgeShineState::EdgeShineState(QObject* parent)
    : QObject(parent), m_phase(QRandomGenerator::global()->generateDouble())
{
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &EdgeShineState::pauseNow);
}

void EdgeShineState::setVisible(bool visible)
{
    if (visible == m_visible) return;
    m_visible = visible;
    emit visibleChanged();
    apply();
}

void EdgeShineState::setLive(bool live)
{
    if (live == m_live) return;
    m_live = live;
    emit liveChanged();
    apply();
}

void EdgeShineState::setStrength(double strength)
{
    if (strength == m_strength) return;
    m_strength = strength;
    emit strengthChanged();
    apply();
}

void EdgeShineState::apply()
{
    // Already shown, so a new strength or liveness applies with no fade.
    if (m_visible && m_shown == true) {
        setOutputs(m_strength, 0);
        setSpinning(m_live);
        return;
    }
    // Already hidden: a changed input must not disturb the running fade or restart the pause.
    if (!m_visible && m_shown == false) return;
    const bool first = !m_shown.has_value();
    m_shown = m_visible;
    // Showing again within the 500 ms cancels the pending stop.
    m_pause.stop();
    // A glint that fades out keeps turning during its fade.
    if (m_live || (!m_visible && !first)) setSpinning(true);
    setOutputs(m_visible ? m_strength : 0.0, first ? 0 : (m_visible ? kShowMs : kHideMs));
    if (!m_visible) {
        if (first) pauseNow();
        else m_pause.start(kPauseAfterHideMs);
    }
}

void EdgeShineState::pauseNow()
{
    m_pause.stop();
    setSpinning(false);
}

void EdgeShineState::setOutputs(double opacity, int fadeMs)
{
    if (opacity == m_opacity && fadeMs == m_fadeMs) return;
    // Both fields are stored before the shared signal, so a handler reads a matching pair.
    m_fadeMs = fadeMs;
    m_opacity = opacity;
    emit opacityChanged();
}

void EdgeShineState::setSpinning(bool spinning)
{
    if (spinning == m_spinning) return;
    m_spinning = spinning;
    emit spinningChanged();
}

}  // namespace tolveramin
