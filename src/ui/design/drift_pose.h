#pragma once

namespace tolveramin {

// The slow turn and breath of drifting artwork. With k = max(speed / 0.45, 0.1) the art turns
// once in 26 / k seconds and breathes from scale 1 to 1.14 and back, 4.5 / k seconds each way
// with ease-in-ease-out; both start 7 × seed seconds into their cycle so that tiles of
// different presets never move in step. Frozen art rests in its pose at time 0.
struct DriftPose {
    double angleDegrees = 0;
    double scale = 1;

    [[nodiscard]] static double rate(double speed);
    [[nodiscard]] static double spinSeconds(double speed);
    [[nodiscard]] static double breatheSeconds(double speed);  // one half cycle
    // The pose `elapsed` seconds after the animations were added.
    [[nodiscard]] static DriftPose at(double seed, double speed, double elapsed);
};

}  // namespace tolveramin
