#pragma once

#include <QEasingCurve>
#include <QVariantList>

namespace tolveramin {

// A damped spring given as response (seconds per undamped oscillation) and damping fraction
// (1 is critical), turned into a duration and an easing curve that Qt Quick animations can
// play. The curve is a spline of cubic segments through the spring's exact step response,
// with its exact slopes at the joints, so it overshoots and settles as the spring does.
class SpringCurve {
public:
    SpringCurve(double response, double dampingFraction);

    // The step response: 0 at t = 0, settling towards 1.
    [[nodiscard]] double value(double seconds) const;
    [[nodiscard]] double velocity(double seconds) const;
    // When the spring has come within 0.1 % of its target for good.
    [[nodiscard]] double settleSeconds() const { return m_settle; }
    [[nodiscard]] int durationMs() const;
    // Control points for QML's `easing.bezierCurve` (Easing.BezierSpline).
    [[nodiscard]] QVariantList bezierCurve() const;
    [[nodiscard]] QEasingCurve easing() const;

private:
    double m_omega;   // natural angular frequency, 2π / response
    double m_zeta;    // damping fraction
    double m_settle;
};

}  // namespace tolveramin
