#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tolveramin {

// The design system's rules as QML sees them: the views ask here and only bind. Every
// function is a thin call into the tested C++ rules. Main thread.
class DesignRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList styleNames READ styleNames CONSTANT)
    Q_PROPERTY(QStringList symbols READ symbols CONSTANT)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    // The window is drawn by a software rasteriser (llvmpipe and friends), where every frame
    // costs whole cores: transitions snap instead of running at the display's rate.
    Q_PROPERTY(bool softwareRenderer READ softwareRenderer CONSTANT)
    // Springs as duration and spline: hover, press, and the switches of tab and view.
    Q_PROPERTY(int hoverMs READ hoverMs CONSTANT)
    Q_PROPERTY(QVariantList hoverCurve READ hoverCurve CONSTANT)
    Q_PROPERTY(int pressMs READ pressMs CONSTANT)
    Q_PROPERTY(QVariantList pressCurve READ pressCurve CONSTANT)
    Q_PROPERTY(int switchMs READ switchMs CONSTANT)
    Q_PROPERTY(QVariantList switchCurve READ switchCurve CONSTANT)
public:
    explicit DesignRules(QObject* parent = nullptr);

    [[nodiscard]] QStringList styleNames() const;
    [[nodiscard]] QStringList symbols() const;
    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    [[nodiscard]] bool softwareRenderer() const { return s_softwareRenderer; }
    // Set once at start, before the first view is loaded (see probeSoftwareRasteriser()).
    static void setSoftwareRenderer(bool software) { s_softwareRenderer = software; }

    [[nodiscard]] int hoverMs() const;
    [[nodiscard]] QVariantList hoverCurve() const;
    [[nodiscard]] int pressMs() const;
    [[nodiscard]] QVariantList pressCurve() const;
    [[nodiscard]] int switchMs() const;
    [[nodiscard]] QVariantList switchCurve() const;

    Q_INVOKABLE double glassRadius(double requested) const;
    Q_INVOKABLE double glassShineStrength(double requested) const;
    // `fill` is undefined (ask the container), true or false.
    Q_INVOKABLE bool cardFills(const QVariant& fill, bool containerFill) const;
    Q_INVOKABLE double buttonScale(bool enabled, bool hovered, bool pressed) const;
    Q_INVOKABLE double buttonBrightness(bool enabled, bool hovered, bool pressed) const;

    Q_INVOKABLE QColor glowColor(const QString& style) const;
    Q_INVOKABLE double stylePhase(const QString& style) const;

    // A speaker's colour (a color) or undefined; `gender` is "female", "male" or "unknown".
    // An undefined or null name means no name; an empty text is a name.
    Q_INVOKABLE QVariant tint(const QVariant& name, const QString& gender) const;
    // The same as a number 0xRRGGBB (or undefined), as the backdrop takes it.
    Q_INVOKABLE QVariant tintHex(const QVariant& name, const QString& gender) const;
    Q_INVOKABLE QString avatarStyle(const QString& name) const;
    Q_INVOKABLE QColor genderTint(const QString& gender) const;

    // {before, after}: the two texts as rich text with their changed words marked.
    Q_INVOKABLE QVariantMap wordDiff(const QString& before, const QString& after) const;

    // The pose of drifting art {angle (degrees), scale} and its cycle lengths in milliseconds.
    Q_INVOKABLE QVariantMap driftPose(double seed, double speed, double elapsedSeconds) const;
    Q_INVOKABLE int driftSpinMs(double speed) const;
    Q_INVOKABLE int driftBreatheMs(double speed) const;

    // An SVG path of the ring `lineWidth` wide just inside a rounded rectangle inset by
    // `inset` (fill it even-odd): the line a surface's glint runs along.
    Q_INVOKABLE QString ringPath(double width, double height, double radius, double inset,
                                 double lineWidth) const;

signals:
    void reduceMotionChanged();

private:
    bool m_reduceMotion = false;
    static inline bool s_softwareRenderer = false;
};

// Whether OpenGL on this display is a software rasteriser: asks a small off-screen context
// for its renderer. Main thread, once the application object exists; false when no context
// can be made.
[[nodiscard]] bool probeSoftwareRasteriser();

}  // namespace tolveramin
