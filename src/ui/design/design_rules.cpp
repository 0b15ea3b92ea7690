/*
 * Answers QML's questions about colour, motion and surfaces by turning its loosely typed values
 * into C++ types, asking the rule modules and turning the results back. Missing values are kept
 * apart from empty or false ones on the way in, and a missing colour goes back as an invalid
 * variant. The reduce-motion flag is the state kept between calls, and of the calculations here
 * only the button scale reads it. The ring outline is worked out in place as SVG path text.
 */
#include "ui/design/design_rules.h"

#include "core/gender.h"
#include "ui/design/character_palette.h"
#include "ui/design/drift_pose.h"
#include "ui/design/gradient_style.h"
#include "ui/design/spring_curve.h"
#include "ui/design/surface_rules.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include "ui/design/symbol_icons.h"
#include "ui/design/word_diff.h"

#include <algorithm>

namespace tolveramin {
namespace {

// Hover and press follow the soft button's springs; switches of tab and view a slower one.
const SpringCurve& hoverSpring() { static const SpringCurve s(0.25, 0.7); return s; }
const SpringCurve& pressSpring() { static const SpringCurve s(0.18, 0.75); return s; }
const SpringCurve& switchSpring() { static const SpringCurve s(0.5, 0.85); return s; }

// Text that does not parse counts as an unknown gender instead of an error.
Gender genderOf(const QString& raw) { return kGenderText.parse(raw).value_or(Gender::Unknown); }

std::optional<QString> nameOf(const QVariant& name)
{
    // Undefined or null means no name, while an empty string remains a name and is coloured by its
    // hash.
    if (!name.isValid() || name.isNull()) return std::nullopt;
    return name.toString();
}

QString roundedRect(double x, double y, double w, double h, double r)
{
    // Arcs larger than half the shorter side would overlap: a radius of 15 on a 100 × 20 rectangle
    // becomes 10. A negative radius becomes 0, giving square corners.
    r = std::clamp(r, 0.0, std::min(w, h) / 2);
    // Fixed notation with a decimal point whatever the locale, as path syntax needs; a decimal
    // comma would split one number into two.
    const auto n = [](double v) { return QString::number(v, 'f', 3); };
    // Starts just right of the top-left corner and runs clockwise, an edge and then a quarter arc
    // each time.
    return QStringLiteral("M %1 %2 H %3 A %4 %4 0 0 1 %5 %6 V %7 A %4 %4 0 0 1 %3 %8 H %1 "
                          "A %4 %4 0 0 1 %9 %7 V %6 A %4 %4 0 0 1 %1 %2 Z")
        .arg(n(x + r), n(y), n(x + w - r), n(r), n(x + w), n(y + r), n(y + h - r), n(y + h), n(x));
}

}  // namespace

DesignRules::DesignRules(QObject* parent) : QObject(parent) {}

// Makes a throwaway OpenGL context, so unlike the backdrop's own check it needs none to be
// current. Qt wants offscreen surfaces created on the GUI thread, so call it there. If no context
// can be made the answer is false.
bool probeSoftwareRasteriser()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface)) return false;
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    // Copied before the context is released, since the text belongs to the driver.
    const QByteArray renderer(name ? name : "");
    context.doneCurrent();
    return renderer.contains("llvmpipe") || renderer.contains("softpipe") || renderer.contains("Software Rasterizer")
        || renderer.contains("SwiftShader");
}

QStringList DesignRules::styleNames() const
{
    QStringList names;
    for (const GradientStyle& s : GradientStyle::all()) names << s.name;
    return names;
}

QStringList DesignRules::symbols() const { return SymbolIcons::symbols(); }

void DesignRules::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion) return;
    m_reduceMotion = reduce;
    emit reduceMotionChanged();
}

// Duration and curve are read from the same spring, and an animation needs both together to follow
// it.
int DesignRules::hoverMs() const { return hoverSpring().durationMs(); }
QVariantList DesignRules::hoverCurve() const { return hoverSpring().bezierCurve(); }
int DesignRules::pressMs() const { return pressSpring().durationMs(); }
QVariantList DesignRules::pressCurve() const { return pressSpring().bezierCurve(); }
int DesignRules::switchMs() const { return switchSpring().durationMs(); }
QVariantList DesignRules::switchCurve() const { return switchSpring().bezierCurve(); }

double DesignRules::glassRadius(double requested) const { return SurfaceRules::glassRadius(requested); }
double DesignRules::glassShineStrength(double requested) const
{
    return SurfaceRules::glassShineStrength(requested);
}

bool DesignRules::cardFills(const QVariant& fill, bool containerFill) const
{
    // An unset fill is passed on as no value, so the rule can tell it from an explicit false.
    const std::optional<bool> own =
        fill.isValid() && !fill.isNull() ? std::optional<bool>(fill.toBool()) : std::nullopt;
    return SurfaceRules::cardFills(own, containerFill);
}

double DesignRules::buttonScale(bool enabled, bool hovered, bool pressed) const
{
    return SurfaceRules::buttonScale(enabled, hovered, pressed, m_reduceMotion);
}

double DesignRules::buttonBrightness(bool enabled, bool hovered, bool pressed) const
{
    return SurfaceRules::buttonBrightness(enabled, hovered, pressed);
}

QColor DesignRules::glowColor(const QString& style) const { return GradientStyle::named(style).glowColor(); }
double DesignRules::stylePhase(const QString& style) const { return GradientStyle::named(style).phase; }

QVariant DesignRules::tint(const QVariant& name, const QString& gender) const
{
    const auto colour = CharacterPalette::tint(nameOf(name), genderOf(gender));
    // An invalid variant arrives in QML as undefined, which a binding can test for.
    return colour ? QVariant(QColor::fromRgb(*colour)) : QVariant();
}

QVariant DesignRules::tintHex(const QVariant& name, const QString& gender) const
{
    const auto colour = CharacterPalette::tint(nameOf(name), genderOf(gender));
    // A double holds every 32-bit value exactly, so 0xF7A6D8 reaches QML as the number 16230104
    // and can be handed to the backdrop's tintHex unchanged.
    return colour ? QVariant(double(*colour)) : QVariant();
}

QString DesignRules::avatarStyle(const QString& name) const { return CharacterPalette::avatarStyle(name).name; }
QColor DesignRules::genderTint(const QString& gender) const { return CharacterPalette::genderTint(genderOf(gender)); }

QVariantMap DesignRules::wordDiff(const QString& before, const QString& after) const
{
    const WordDiff::Result result = WordDiff::compare(before, after);
    return {{QStringLiteral("before"), WordDiff::toVariant(result.before)},
            {QStringLiteral("after"), WordDiff::toVariant(result.after)}};
}

QVariantMap DesignRules::driftPose(double seed, double speed, double elapsedSeconds) const
{
    const DriftPose pose = DriftPose::at(seed, speed, elapsedSeconds);
    return {{QStringLiteral("angle"), pose.angleDegrees}, {QStringLiteral("scale"), pose.scale}};
}

// Seconds become whole milliseconds with the fraction cut off: 12.3456 s gives 12345.
int DesignRules::driftSpinMs(double speed) const { return int(DriftPose::spinSeconds(speed) * 1000); }
int DesignRules::driftBreatheMs(double speed) const { return int(DriftPose::breatheSeconds(speed) * 1000); }

// Gives the outer and inner edge of a ring as two closed outlines in one path. Both run clockwise,
// so the middle stays open only under the odd-even fill rule; a winding fill would cover it.
QString DesignRules::ringPath(double width, double height, double radius, double inset, double lineWidth) const
{
    const double w = width - 2 * inset, h = height - 2 * inset;
    // The inner outline needs a positive width and height, so a shape too small for its line gives
    // an empty path.
    if (w <= 2 * lineWidth || h <= 2 * lineWidth) return {};
    return roundedRect(inset, inset, w, h, radius - inset) + u' '
           + roundedRect(inset + lineWidth, inset + lineWidth, w - 2 * lineWidth, h - 2 * lineWidth,
                         radius - inset - lineWidth);
}

}  // namespace tolveramin
