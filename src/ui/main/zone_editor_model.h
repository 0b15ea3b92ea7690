#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "speech/voice_settings.h"

#include <optional>

namespace tolveramin {

// The subtitle zone editor over the stage's picture: dragging the zone's body or one of its
// eight grips, pinching and scrolling, each step written to the settings through one clamping
// rule. The zone itself is never kept here: the stage draws it from the settings again. What
// is kept is the zone as it was when the current drag or pinch began, the grip being dragged
// and whether the pointer is over the zone, which decide the editor's look. Main thread.
//
// Fractions are of the picture: y from its top, x from its left; drags come in points of the
// picture as shown and are divided by the picture's size.
class ZoneEditorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The program's VoiceSettings (as a QObject, so that QML needs no registration of it).
    Q_PROPERTY(QObject* settings READ settingsObject WRITE setSettingsObject NOTIFY settingsChanged)
    // "" while nothing is dragged, else body, top, bottom, left, right, topLeft, topRight,
    // bottomLeft or bottomRight.
    Q_PROPERTY(QString active READ active NOTIFY activeChanged)
    Q_PROPERTY(bool hovering READ hovering WRITE setHovering NOTIFY hoveringChanged)
    Q_PROPERTY(double dimOpacity READ dimOpacity NOTIFY activeChanged)
    Q_PROPERTY(double fillOpacity READ fillOpacity NOTIFY activeChanged)
    Q_PROPERTY(double borderOpacity READ borderOpacity NOTIFY lookChanged)
    Q_PROPERTY(double borderWidth READ borderWidth NOTIFY activeChanged)
    Q_PROPERTY(double glowRadius READ glowRadius NOTIFY activeChanged)
    Q_PROPERTY(bool hintShown READ hintShown NOTIFY lookChanged)

public:
    enum class Handle { Body, Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight };

    // A zone as four fractions of the picture.
    struct Zone {
        double top = 0, bottom = 0, minX = 0, maxX = 0;
        bool operator==(const Zone&) const = default;
    };

    explicit ZoneEditorModel(QObject* parent = nullptr);

    [[nodiscard]] VoiceSettings* settings() const { return m_settings; }
    void setSettings(VoiceSettings* settings);

    [[nodiscard]] QString active() const;
    [[nodiscard]] bool hovering() const { return m_hovering; }
    void setHovering(bool hovering);
    [[nodiscard]] double dimOpacity() const { return m_active ? 0.5 : 0.38; }
    [[nodiscard]] double fillOpacity() const { return m_active == Handle::Body ? 0.16 : 0.07; }
    [[nodiscard]] double borderOpacity() const { return m_hovering || m_active ? 1.0 : 0.85; }
    [[nodiscard]] double borderWidth() const { return m_active ? 2.0 : 1.5; }
    [[nodiscard]] double glowRadius() const { return m_active ? 12.0 : 6.0; }
    [[nodiscard]] bool hintShown() const { return m_hovering || m_active.has_value(); }

    // The handle a press at `point` (in the editor's points) takes: a grip where one is,
    // else the body inside `zone`, else `fallback`. The grips lie over the body, and which
    // of their items' handlers takes a real pointer's drag is not fixed, so every handler
    // asks this at the start of its drag.
    Q_INVOKABLE QString handleAt(QPointF point, QRectF zone, const QString& fallback) const;
    // One step of a drag of `handle`, `dx`, `dy` the whole distance since the drag began.
    Q_INVOKABLE void drag(const QString& handle, double dx, double dy, double frameWidth, double frameHeight);
    Q_INVOKABLE void endDrag();
    // One step of a pinch, `scale` relative to its start.
    Q_INVOKABLE void pinch(double scale);
    Q_INVOKABLE void endPinch();
    // A wheel or touchpad event over the zone: Qt's pixel and angle deltas and its
    // inverted flag. A wheel's line moves 8 times as far as a touchpad's point.
    Q_INVOKABLE void scroll(QPointF pixelDelta, QPointF angleDelta, bool inverted, double frameWidth,
                            double frameHeight);
    // Where the label of the editor is centred.
    Q_INVOKABLE QPointF labelCenter(double canvasWidth, double zoneMidX, double zoneMinY) const;

    // The rules, as plain functions.
    [[nodiscard]] static std::optional<Handle> handleFromText(const QString& text);
    [[nodiscard]] static QString textOf(Handle handle);
    // The grip or body under `point`: edge grips are 44 × 22 points about the middle of
    // their edge, corner grips 24 × 24 about their corner, corners first.
    [[nodiscard]] static std::optional<Handle> hit(QPointF point, QRectF zone);
    // The zone as the settings hold it; a width of 0.2 or less counts as 0.2.
    [[nodiscard]] static Zone current(const VoiceSettings& settings);
    // The proposal of a drag of `handle` by (dx, dy) fractions from `start`; a body stays
    // inside the picture. `keepSize` tells whether the width is to be kept.
    [[nodiscard]] static Zone propose(Handle handle, const Zone& start, double dx, double dy);
    [[nodiscard]] static bool keepsSize(Handle handle) { return handle == Handle::Body; }
    // The clamped zone for a proposal, `stored` being the zone before it: at least 0.04 high
    // and 0.2 wide, inside the picture; the edge that did not move stays.
    [[nodiscard]] static Zone clamp(const Zone& proposed, const Zone& stored);
    // Clamps and writes a proposal: top, bottom, then (unless `keepSize`) the width, then the
    // centre. The settings' own rule keeps the bottom 0.05 under the top.
    static void write(VoiceSettings& settings, const Zone& proposed, bool keepSize);
    // The move in points of one scroll event.
    [[nodiscard]] static QPointF scrollStep(QPointF pixelDelta, QPointF angleDelta, bool inverted);

signals:
    void settingsChanged();
    void activeChanged();
    void hoveringChanged();
    void lookChanged();

private:
    [[nodiscard]] QObject* settingsObject() const;
    void setSettingsObject(QObject* settings);
    void setActive(std::optional<Handle> handle);

    QPointer<VoiceSettings> m_settings;
    std::optional<Zone> m_start;
    std::optional<Zone> m_pinchStart;
    std::optional<Handle> m_active;
    bool m_hovering = false;
};

}  // namespace tolveramin
