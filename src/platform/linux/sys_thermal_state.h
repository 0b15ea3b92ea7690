#pragma once

#include "core/clock.h"
#include "platform/thermal_state.h"

#include <QString>

namespace tolveramin {

// The thermal state from the kernel's thermal zones (/sys/class/thermal/thermal_zone*): the
// hottest zone decides. A zone at or above its "critical" (or "hot") trip point is critical,
// at or above its "passive" trip point serious, within 10 °C of that fair. A zone without
// trip points is judged by fixed marks (95 °C critical, 85 °C serious, 75 °C fair). No zone
// at all (a virtual machine): nominal. The answer is kept for 5 s, so asking often costs
// nothing; a change of level is logged ("thermal: ").
class SysThermalState final : public ThermalState {
public:
    static constexpr double kKeepSeconds = 5.0;

    // `root`: the folder holding the thermal_zone* folders (a test's copy of the layout).
    explicit SysThermalState(Clock& clock = Clock::system(),
                             QString root = QStringLiteral("/sys/class/thermal"));

    [[nodiscard]] ThermalLevel level() override;

    // Reads the zones now.
    [[nodiscard]] static ThermalLevel read(const QString& root);

private:
    Clock& m_clock;
    QString m_root;
    ThermalLevel m_level = ThermalLevel::Nominal;
    SteadyTime m_readAt = kDistantPast;
    bool m_everRead = false;
};

}  // namespace tolveramin
