#include "ui/design/spring_curve.h"

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tolveramin {
namespace {

// Eight segments keep the spline within a fraction of a percent of the spring. No more:
// Qt 6.4's spline easing writes past a fixed-size buffer with more segments than that
// (seen as heap corruption under valgrind with twelve).
constexpr int kSegments = 8;

}  // namespace

SpringCurve::SpringCurve(double response, double dampingFraction)
    : m_omega(2 * std::numbers::pi / std::max(response, 1e-3)),
      m_zeta(std::clamp(dampingFraction, 0.05, 0.999))
{
    // The envelope e^(−ζωt)/√(1−ζ²) bounds the distance to the target.
    m_settle = std::log(1000.0 / std::sqrt(1 - m_zeta * m_zeta)) / (m_zeta * m_omega);
}

double SpringCurve::value(double t) const
{
    const double wd = m_omega * std::sqrt(1 - m_zeta * m_zeta);
    const double decay = std::exp(-m_zeta * m_omega * t);
    return 1 - decay * (std::cos(wd * t) + (m_zeta * m_omega / wd) * std::sin(wd * t));
}

double SpringCurve::velocity(double t) const
{
    const double wd = m_omega * std::sqrt(1 - m_zeta * m_zeta);
    return (m_omega * m_omega / wd) * std::exp(-m_zeta * m_omega * t) * std::sin(wd * t);
}

int SpringCurve::durationMs() const { return int(std::lround(m_settle * 1000)); }

QVariantList SpringCurve::bezierCurve() const
{
    QVariantList points;
    const double h = 1.0 / kSegments;
    for (int i = 0; i < kSegments; ++i) {
        const double p0 = i * h, p1 = (i + 1) * h;
        const double t0 = p0 * m_settle, t1 = p1 * m_settle;
        // Slopes per unit of progress, not per second.
        const double d0 = velocity(t0) * m_settle, d1 = velocity(t1) * m_settle;
        const double y0 = value(t0);
        const double y1 = i == kSegments - 1 ? 1.0 : value(t1);
        points << p0 + h / 3 << y0 + d0 * h / 3 << p1 - h / 3 << y1 - d1 * h / 3 << p1 << y1;
    }
    return points;
}

QEasingCurve SpringCurve::easing() const
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    const QVariantList p = bezierCurve();
    for (qsizetype i = 0; i + 5 < p.size(); i += 6)
        curve.addCubicBezierSegment(QPointF(p[i].toDouble(), p[i + 1].toDouble()),
                                    QPointF(p[i + 2].toDouble(), p[i + 3].toDouble()),
                                    QPointF(p[i + 4].toDouble(), p[i + 5].toDouble()));
    return curve;
}

}  // namespace tolveramin
