/*
 * Turns drags, pinches and scroll events from QML into a new subtitle zone in VoiceSettings. A
 * drag or pinch remembers the zone at its first step and measures later steps from that copy, so
 * clamping one step leaves no error in the next; scrolling starts from the settings each time. The
 * three paths meet in write(), which clamps and stores. endDrag() and endPinch() must close their
 * gesture, or the next one would be measured from the old start.
 */
#include "ui/main/zone_editor_model.h"

#include "speech/voice_settings.h"

#include <algorithm>
#include <array>

namespace tolveramin {

using namespace Qt::StringLiterals;

namespace {

constexpr double kMinHeight = 0.04;
constexpr double kMinWidth = 0.2;
constexpr double kWheelLine = 8;

// Searched both by handle and by text, so a new Handle needs a row here to be draggable from QML.
const std::array<std::pair<ZoneEditorModel::Handle, const char16_t*>, 9> kHandles{{
    {ZoneEditorModel::Handle::Body, u"body"},
    {ZoneEditorModel::Handle::Top, u"top"},
    {ZoneEditorModel::Handle::Bottom, u"bottom"},
    {ZoneEditorModel::Handle::Left, u"left"},
    {ZoneEditorModel::Handle::Right, u"right"},
    {ZoneEditorModel::Handle::TopLeft, u"topLeft"},
    {ZoneEditorModel::Handle::TopRight, u"topRight"},
    {ZoneEditorModel::Handle::BottomLeft, u"bottomLeft"},
    {ZoneEditorModel::Handle::BottomRight, u"bottomRight"},
}};

// Raised to the lower limit first, then lowered to the upper one.
double limit(double v, double low, double high) { return std::min(std::max(v, low), high); }

}  // namespace

ZoneEditorModel::ZoneEditorModel(QObject* parent) : QObject(parent) {}

void ZoneEditorModel::setSettings(VoiceSettings* settings)
{
    if (m_settings == settings) return;
    m_settings = settings;
    emit settingsChanged();
}

QObject* ZoneEditorModel::settingsObject() const { return m_settings.data(); }

// An object of another type casts to null, which clears the settings; drag(), pinch() and scroll()
// then do nothing.
void ZoneEditorModel::setSettingsObject(QObject* settings) { setSettings(qobject_cast<VoiceSettings*>(settings)); }

QString ZoneEditorModel::active() const
{
    if (!m_active) return {};
    for (const auto& [handle, text] : kHandles)
        if (handle == *m_active) return QString::fromUtf16(text);
    return {};
}

// The look depends on m_active and m_hovering together, so both setters compare it before and
// after. A drag that starts with the pointer already over the zone finds border 1.0 and the hint
// shown on both sides, and sends no lookChanged.
void ZoneEditorModel::setActive(std::optional<Handle> handle)
{
    if (m_active == handle) return;
    const bool hintBefore = hintShown();
    const double borderBefore = borderOpacity();
    m_active = handle;
    emit activeChanged();
    if (hintBefore != hintShown() || borderBefore != borderOpacity()) emit lookChanged();
}

void ZoneEditorModel::setHovering(bool hovering)
{
    if (m_hovering == hovering) return;
    const bool hintBefore = hintShown();
    const double borderBefore = borderOpacity();
    m_hovering = hovering;
    emit hoveringChanged();
    if (hintBefore != hintShown() || borderBefore != borderOpacity()) emit lookChanged();
}

void ZoneEditorModel::drag(const QString& handleText, double dx, double dy, double frameWidth, double frameHeight)
{
    const std::optional<Handle> handle = handleFromText(handleText);
    if (!handle || !m_settings) return;
    if (!m_start) {
        m_start = current(*m_settings);
        setActive(handle);
    }
    // Written as !(x > 0) so that NaN is refused along with zero and negative sizes before the
    // division.
    if (!(frameWidth > 0) || !(frameHeight > 0)) return;
    write(*m_settings, propose(*handle, *m_start, dx / frameWidth, dy / frameHeight), keepsSize(*handle));
}

void ZoneEditorModel::endDrag()
{
    m_start.reset();
    setActive(std::nullopt);
}

void ZoneEditorModel::pinch(double scale)
{
    if (!m_settings) return;
    if (!m_pinchStart) m_pinchStart = current(*m_settings);
    const Zone& s = *m_pinchStart;
    // Both axes scale about the zone's own centre: 0.7 to 0.9 at scale 1.5 has middle 0.8 and half
    // height 0.15, giving 0.65 to 0.95.
    const double midY = (s.top + s.bottom) / 2, halfHeight = (s.bottom - s.top) / 2 * scale;
    const double midX = (s.minX + s.maxX) / 2, halfWidth = (s.maxX - s.minX) / 2 * scale;
    write(*m_settings, {midY - halfHeight, midY + halfHeight, midX - halfWidth, midX + halfWidth}, false);
}

void ZoneEditorModel::endPinch() { m_pinchStart.reset(); }

void ZoneEditorModel::scroll(QPointF pixelDelta, QPointF angleDelta, bool inverted, double frameWidth,
                             double frameHeight)
{
    if (!m_settings || !(frameWidth > 0) || !(frameHeight > 0)) return;
    const QPointF step = scrollStep(pixelDelta, angleDelta, inverted);
    const Zone c = current(*m_settings);
    // Cut to the room left on each side, so the zone stops at the border with its size kept. For a
    // zone hanging over the left edge with minX -0.15, the lower limit is 0.15, and even a step of
    // 0 brings it in.
    const double dy = limit(step.y() / frameHeight, -c.top, 1 - c.bottom);
    const double dx = limit(step.x() / frameWidth, -c.minX, 1 - c.maxX);
    write(*m_settings, {c.top + dy, c.bottom + dy, c.minX + dx, c.maxX + dx}, true);
}

QPointF ZoneEditorModel::labelCenter(double canvasWidth, double zoneMidX, double zoneMinY) const
{
    // The centre keeps 150 from both sides, but the right side is applied last and wins on a
    // canvas under 300 wide: 200 gives x = 50.
    return {std::min(canvasWidth - 150, std::max(zoneMidX, 150.0)), std::max(zoneMinY - 18, 14.0)};
}

std::optional<ZoneEditorModel::Handle> ZoneEditorModel::handleFromText(const QString& text)
{
    for (const auto& [handle, name] : kHandles)
        if (text == QStringView(name)) return handle;
    return std::nullopt;
}

QString ZoneEditorModel::textOf(Handle handle)
{
    for (const auto& [h, name] : kHandles)
        if (h == handle) return QString::fromUtf16(name);
    return {};
}

std::optional<ZoneEditorModel::Handle> ZoneEditorModel::hit(QPointF point, QRectF zone)
{
    if (!zone.isValid()) return std::nullopt;
    auto around = [&](QPointF at, double width, double height) {
        return QRectF(at.x() - width / 2, at.y() - height / 2, width, height).contains(point);
    };
    const double midX = zone.center().x(), midY = zone.center().y();
    const std::array<std::pair<Handle, QPointF>, 4> corners{{
        {Handle::TopLeft, zone.topLeft()},
        {Handle::TopRight, zone.topRight()},
        {Handle::BottomLeft, zone.bottomLeft()},
        {Handle::BottomRight, zone.bottomRight()},
    }};
    for (const auto& [handle, at] : corners)
        if (around(at, 24, 24)) return handle;
    // The order settles overlaps. On a zone 10 points high the top and bottom grips share points,
    // and one 5 below the top edge goes to Top.
    if (around({midX, zone.top()}, 44, 22)) return Handle::Top;
    if (around({midX, zone.bottom()}, 44, 22)) return Handle::Bottom;
    if (around({zone.left(), midY}, 22, 44)) return Handle::Left;
    if (around({zone.right(), midY}, 22, 44)) return Handle::Right;
    if (zone.contains(point)) return Handle::Body;
    return std::nullopt;
}

QString ZoneEditorModel::handleAt(QPointF point, QRectF zone, const QString& fallback) const
{
    const std::optional<Handle> handle = hit(point, zone);
    return handle ? textOf(*handle) : fallback;
}

ZoneEditorModel::Zone ZoneEditorModel::current(const VoiceSettings& settings)
{
    const double width = settings.subtitleWidth();
    // The width is held between 0.2 and 1, but the middle is taken as stored, so an edge can lie
    // outside the picture: middle 0.1 with width 0.5 gives -0.15 to 0.35.
    const double half = width <= kMinWidth ? kMinWidth / 2 : std::min(width, 1.0) / 2;
    const double mid = settings.subtitleMidX();
    return {settings.subtitleTop(), settings.subtitleBottom(), mid - half, mid + half};
}

ZoneEditorModel::Zone ZoneEditorModel::propose(Handle handle, const Zone& s, double dx, double dy)
{
    switch (handle) {
    case Handle::Body: {
        // Limited here because clamp() cuts the edges one by one and would squash a moved body.
        // For 0.7 to 0.9, a dy of 0.3 becomes 0.1 and gives 0.8 to 1.
        const double y = limit(dy, -s.top, 1 - s.bottom);
        const double x = limit(dx, -s.minX, 1 - s.maxX);
        return {s.top + y, s.bottom + y, s.minX + x, s.maxX + x};
    }
    case Handle::Top: return {s.top + dy, s.bottom, s.minX, s.maxX};
    case Handle::Bottom: return {s.top, s.bottom + dy, s.minX, s.maxX};
    case Handle::Left: return {s.top, s.bottom, s.minX + dx, s.maxX};
    case Handle::Right: return {s.top, s.bottom, s.minX, s.maxX + dx};
    case Handle::TopLeft: return {s.top + dy, s.bottom, s.minX + dx, s.maxX};
    case Handle::TopRight: return {s.top + dy, s.bottom, s.minX, s.maxX + dx};
    case Handle::BottomLeft: return {s.top, s.bottom + dy, s.minX + dx, s.maxX};
    case Handle::BottomRight: return {s.top, s.bottom + dy, s.minX, s.maxX + dx};
    }
    return s;
}

ZoneEditorModel::Zone ZoneEditorModel::clamp(const Zone& p, const Zone& stored)
{
    Zone out;
    // These ranges leave room for the minimum height: with bottom at least 0.05 and top at most
    // 0.95, setting either edge 0.04 from the other stays between 0 and 1. A bottom dragged up to
    // 0.71 under a top of 0.7 becomes 0.74.
    out.bottom = limit(p.bottom, 0.05, 1);
    out.top = limit(p.top, 0, 0.95);
    if (out.bottom - out.top < kMinHeight) {
        // The edge that did not move stays where it is.
        if (p.top == stored.top) out.bottom = out.top + kMinHeight;
        else out.top = out.bottom - kMinHeight;
    }
    const double l = p.minX, r = p.maxX;
    // Brings the width to 0.2 from the edge that counts as unmoved. With 0.3 to 0.6 stored and the
    // left edge dragged to 0.5, the right stays at 0.6 and the left goes to 0.4.
    auto widen = [&](double left, double right) {
        if (p.minX == stored.minX) {
            out.minX = left;
            out.maxX = left + kMinWidth;
        } else {
            out.maxX = right;
            out.minX = right - kMinWidth;
        }
    };
    if (l <= 0 && r > 1) {
        out.minX = 0;
        out.maxX = 1;
    } else if (l <= 0 && r < kMinWidth) {
        widen(0, r);
    } else if (l <= 0) {
        out.minX = 0;
        out.maxX = r;
    } else if (r > 1) {
        if (1 - l < kMinWidth) widen(l, 1);
        else {
            out.minX = l;
            out.maxX = 1;
        }
    } else if (r - l < kMinWidth) {
        widen(l, r);
    } else {
        out.minX = l;
        out.maxX = r;
    }
    return out;
}

void ZoneEditorModel::write(VoiceSettings& settings, const Zone& proposed, bool keepSize)
{
    // The stored zone is read before the first setter runs, since the setters change what
    // current() returns.
    const Zone z = clamp(proposed, current(settings));
    settings.setSubtitleTop(z.top);
    settings.setSubtitleBottom(z.bottom);
    // On a move the width is not written, so a stored 0.1, which current() reads as 0.2, is not
    // replaced by 0.2.
    if (!keepSize) settings.setSubtitleWidth(z.maxX - z.minX);
    settings.setSubtitleCenter((z.maxX + z.minX) / 2);
}

QPointF ZoneEditorModel::scrollStep(QPointF pixelDelta, QPointF angleDelta, bool inverted)
{
    const double sign = inverted ? 1 : -1;
    // Qt reports a touchpad in pixels and a wheel in eighths of a degree, 120 to a line.
    if (!pixelDelta.isNull()) return pixelDelta * sign;
    // One line down, an angle of -120 without inversion, gives -1 × 8 × -1 = 8 points towards the
    // bottom.
    return angleDelta / 120.0 * kWheelLine * sign;
}

}  // namespace tolveramin
