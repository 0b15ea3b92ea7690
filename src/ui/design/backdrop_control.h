#pragma once

#include "core/clock.h"
#include "ui/design/backdrop_params.h"

#include <QSize>
#include <QSizeF>

#include <optional>

namespace tolveramin {

// The rules of the animated backdrop that do not need a GPU: how a tint change blends in,
// how the video-mode picture cross-fades, what each update schedules, the size the backdrop
// renders at and the parameter block of a frame. Times are passed in, so a fake clock drives
// it in tests. Main thread only.
class BackdropControl {
public:
    static constexpr double kTintBlendSeconds = 2.0;
    static constexpr double kVideoFadeSeconds = 1.2;
    static constexpr int kFramesPerSecond = 15;
    static constexpr int kSlowFramesPerSecond = 8;
    // While frozen, an update still redraws this many times this far apart, so a tint or
    // video transition started by it keeps moving.
    static constexpr int kBurstFrames = 19;
    static constexpr double kBurstSpacingSeconds = 0.07;
    // A software rasteriser redraws the whole window on the CPU for every one of them: there
    // the burst spans the same time in a few frames a second.
    static constexpr int kSoftwareBurstFrames = 5;
    static constexpr double kSoftwareBurstSpacingSeconds = 0.33;
    struct Burst {
        int frames;
        double spacingSeconds;
    };
    [[nodiscard]] static constexpr Burst burst(bool softwareRenderer)
    {
        return softwareRenderer ? Burst{kSoftwareBurstFrames, kSoftwareBurstSpacingSeconds}
                                : Burst{kBurstFrames, kBurstSpacingSeconds};
    }

    struct Inputs {
        BackdropTint tint;
        bool frozen = false;
        bool slow = false;
        bool video = false;
    };
    struct Effects {
        bool videoAnimated = false;   // the video target changed with a transition
        bool redrawBurst = false;     // schedule kBurstFrames redraws
        int framesPerSecond = kFramesPerSecond;
        bool pausedChanged = false;   // continuous drawing stopped or started
        bool drawNow = false;         // draw one frame at once (on entering the frozen state)
    };

    // One update of the view's inputs.
    Effects apply(const Inputs& inputs, SteadyTime now);

    // The tint's new target; the same target again changes nothing.
    void setTint(const BackdropTint& tint, SteadyTime now);
    [[nodiscard]] BackdropTint blended(SteadyTime at) const;

    void setVideo(bool on, bool animated, SteadyTime now);
    // The video-mode mix shown at a time, 0…1.
    [[nodiscard]] float videoMix(SteadyTime at) const;

    [[nodiscard]] bool paused() const { return m_paused; }

    // The drawable in pixels: two thirds of the device pixel size; scale 2 without a window.
    [[nodiscard]] static QSize drawableSize(QSizeF points, std::optional<double> backingScale);
    // Whether a frame may be drawn at all.
    [[nodiscard]] static bool canDraw(QSizeF points, bool windowVisible);
    // Whether the backdrop holds still: a window moves, a streaming client is in front, or the
    // environment holds TOLVERAMIN_STILLBG (any value, the empty one too).
    [[nodiscard]] static bool frozen(bool moving, bool inactive, bool stillRequested);

    struct Frame {
        QSizeF view;
        double clockSeconds = 0;
        QSize picture;        // empty when there is none
        QSize videoPicture;   // empty when there is none
        bool videoIsCustom = false;
    };
    [[nodiscard]] BackdropParams params(const Frame& frame, SteadyTime now) const;

private:
    BackdropTint m_from, m_to;
    SteadyTime m_changed = kDistantPast;
    float m_videoFrom = 0, m_videoTo = 0;
    SteadyTime m_videoChanged = kDistantPast;
    std::optional<bool> m_lastVideo;
    bool m_paused = false;
};

}  // namespace tolveramin
