/*
 * Derives the pose of drifting artwork purely from seed, speed and elapsed time, so equal inputs
 * give equal poses and no state is kept.
 */
#include "ui/design/drift_pose.h"

#include <algorithm>
#include <cmath>

namespace tolveramin {

// The floor keeps the divisions below finite: speed 0 gives a 260 s turn.
double DriftPose::rate(double speed) { return std::max(speed / 0.45, 0.1); }
double DriftPose::spinSeconds(double speed) { return 26.0 / rate(speed); }
double DriftPose::breatheSeconds(double speed) { return 4.5 / rate(speed); }

DriftPose DriftPose::at(double seed, double speed, double elapsed)
{
    const double t = elapsed + 7.0 * seed;
    const double spin = spinSeconds(speed);
    const double half = breatheSeconds(speed);
    DriftPose pose;
    pose.angleDegrees = 360.0 * (std::fmod(t, spin) / spin);
    // Auto-reversing: forward in even half cycles, back in odd ones.
    double u = std::fmod(t, 2 * half) / half;
    // At speed 0.45 and t = 6.75, u = 1.5 folds to 0.5 and the scale is 1.07.
    if (u > 1) u = 2 - u;
    const double eased = u * u * (3 - 2 * u);  // ease-in-ease-out
    pose.scale = 1.0 + 0.14 * eased;
    return pose;
}

}  // namespace tolveramin
