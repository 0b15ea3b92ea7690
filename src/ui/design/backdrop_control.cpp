/*
 * Works out the backdrop's look at any moment from stored transitions instead of stepping state on
 * every frame. The tint and the video mix each keep a start value, a target and a start time.
 * apply takes new inputs, starts transitions and tells the caller what to schedule; params later
 * evaluates both for one frame and fills the shader's block.
 */
#include "ui/design/backdrop_control.h"

#include <algorithm>
#include <cmath>

namespace tolveramin {
namespace {

// Eases in and out: 0.25 gives 0.156, 0.5 gives 0.5. The clamp holds a finished transition at 1,
// where the bare cubic would turn back down.
float smooth(double u)
{
    u = std::clamp(u, 0.0, 1.0);
    return float(u * u * (3 - 2 * u));
}

}  // namespace

BackdropTint BackdropTint::fromHex(std::optional<std::uint32_t> hex)
{
    if (!hex) return {};
    // 0xFF8000 gives 1, 0.502 and 0 with full alpha; bits above the lowest 24 are ignored.
    return {float((*hex >> 16) & 0xFF) / 255.0f, float((*hex >> 8) & 0xFF) / 255.0f,
            float(*hex & 0xFF) / 255.0f, 1.0f};
}

BackdropPlacement BackdropPlacement::aspectFill(QSizeF view, QSize texture)
{
    if (texture.isEmpty() || view.isEmpty()) return {};
    const double va = view.width() / view.height();
    const double ta = double(texture.width()) / texture.height();
    // The texture is narrower than the view, so its height is cropped evenly: a square texture in
    // a 1600×900 view gets scaleY 0.5625 and offsetY 0.21875.
    if (ta < va) return {1.0f, float(ta / va), 0.0f, float((1 - ta / va) / 2)};
    return {float(va / ta), 1.0f, float((1 - va / ta) / 2), 0.0f};
}

BackdropControl::Effects BackdropControl::apply(const Inputs& inputs, SteadyTime now)
{
    Effects effects;
    setTint(inputs.tint, now);
    // Without a previous update the video state is set outright, with no fade and no burst.
    const std::optional<bool> previous = m_lastVideo;
    m_lastVideo = inputs.video;
    const float before = m_videoTo;
    setVideo(inputs.video, previous.has_value(), now);
    effects.videoAnimated = previous.has_value() && before != m_videoTo;
    effects.redrawBurst = previous.has_value() && inputs.frozen;
    effects.framesPerSecond = inputs.slow ? kSlowFramesPerSecond : kFramesPerSecond;
    if (m_paused != inputs.frozen) {
        m_paused = inputs.frozen;
        effects.pausedChanged = true;
        effects.drawNow = m_paused;
    }
    return effects;
}

void BackdropControl::setTint(const BackdropTint& tint, SteadyTime now)
{
    if (tint == m_to) return;
    // Read before the target and start time change, so a tint replaced halfway goes on from the
    // colour then shown.
    m_from = blended(now);
    m_to = tint;
    m_changed = now;
}

BackdropTint BackdropControl::blended(SteadyTime at) const
{
    const float s = smooth(secondsBetween(m_changed, at) / kTintBlendSeconds);
    // A fully transparent end lends no colour: only alpha moves, and the visible tint keeps its
    // hue.
    if (m_from.a == 0) return {m_to.r, m_to.g, m_to.b, s * m_to.a};
    if (m_to.a == 0) return {m_from.r, m_from.g, m_from.b, (1 - s) * m_from.a};
    const auto mix = [s](float a, float b) { return a + (b - a) * s; };
    return {mix(m_from.r, m_to.r), mix(m_from.g, m_to.g), mix(m_from.b, m_to.b), mix(m_from.a, m_to.a)};
}

void BackdropControl::setVideo(bool on, bool animated, SteadyTime now)
{
    const float target = on ? 1.0f : 0.0f;
    if (target == m_videoTo) return;
    // Without animation both ends are equal, so the mix is constant whatever the time.
    m_videoFrom = animated ? videoMix(now) : target;
    m_videoTo = target;
    m_videoChanged = now;
}

float BackdropControl::videoMix(SteadyTime at) const
{
    return m_videoFrom
           + (m_videoTo - m_videoFrom) * smooth(secondsBetween(m_videoChanged, at) / kVideoFadeSeconds);
}

QSize BackdropControl::drawableSize(QSizeF points, std::optional<double> backingScale)
{
    const double s = backingScale.value_or(2.0);
    // std::lround rounds halves away from zero.
    return QSize(std::max(1L, std::lround(points.width() * s / 1.5)),
                 std::max(1L, std::lround(points.height() * s / 1.5)));
}

bool BackdropControl::canDraw(QSizeF points, bool windowVisible)
{
    return windowVisible && points.width() > 1;
}

bool BackdropControl::frozen(bool moving, bool inactive, bool stillRequested)
{
    return moving || inactive || stillRequested;
}

BackdropParams BackdropControl::params(const Frame& frame, SteadyTime now) const
{
    BackdropParams p;
    p.viewWidth = float(frame.view.width());
    p.viewHeight = float(frame.view.height());
    p.clock = float(frame.clockSeconds);
    const BackdropTint tint = blended(now);
    p.tintAlpha = tint.a;
    p.tintR = tint.r;
    p.tintG = tint.g;
    p.tintB = tint.b;
    const BackdropPlacement picture = BackdropPlacement::aspectFill(frame.view, frame.picture);
    p.pictureScaleX = picture.scaleX;
    p.pictureScaleY = picture.scaleY;
    p.pictureOffsetX = picture.offsetX;
    p.pictureOffsetY = picture.offsetY;
    p.hasPicture = frame.picture.isEmpty() ? 0.0f : 1.0f;
    p.grain = 0.06f;
    const bool hasVideo = !frame.videoPicture.isEmpty();
    // The fade's state runs on without a picture, so one that arrives late appears at the mix of
    // that moment.
    p.videoMix = hasVideo ? videoMix(now) : 0.0f;
    // Without its own picture the video slot shows the main picture, placed the same way.
    const BackdropPlacement video =
        BackdropPlacement::aspectFill(frame.view, hasVideo ? frame.videoPicture : frame.picture);
    p.videoScaleX = video.scaleX;
    p.videoScaleY = video.scaleY;
    p.videoOffsetX = video.offsetX;
    p.videoOffsetY = video.offsetY;
    p.videoSoftness = frame.videoIsCustom ? 0.15f : 0.6f;
    return p;
}

}  // namespace tolveramin
