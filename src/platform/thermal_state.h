#pragma once

namespace tolveramin {

// How hot the machine runs, in the four steps that programs commonly react to.
enum class ThermalLevel { Nominal, Fair, Serious, Critical };

// The machine's thermal state. The Linux implementation is SysThermalState (the kernel's
// thermal zones); tests hand their own. Callable from the main thread; cheap enough to ask
// on every recognition.
class ThermalState {
public:
    virtual ~ThermalState() = default;
    [[nodiscard]] virtual ThermalLevel level() = 0;
    // Serious or critical: heavy work should slow down.
    [[nodiscard]] bool runsHot() { const ThermalLevel l = level(); return l == ThermalLevel::Serious || l == ThermalLevel::Critical; }
};

}  // namespace tolveramin
