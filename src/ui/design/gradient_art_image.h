#pragma once

#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tolveramin {

// Shows a preset's cached artwork inside a rounded rectangle. The art is a square of 1.5 ×
// the item's longer side around its centre, turned by `angle` and grown by `artScale`, so
// that turned art still covers every corner. Main thread.
class GradientArtImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // Its own signal: bindings on the style (a drift's seed) must not run again whenever the
    // turn or the scale changes.
    Q_PROPERTY(QString style READ style WRITE setStyle NOTIFY styleChanged)
    Q_PROPERTY(double amplitude READ amplitude WRITE setAmplitude NOTIFY changed)
    Q_PROPERTY(double blur READ blur WRITE setBlur NOTIFY changed)
    Q_PROPERTY(double angle READ angle WRITE setAngle NOTIFY changed)
    Q_PROPERTY(double artScale READ artScale WRITE setArtScale NOTIFY changed)
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY changed)
    Q_PROPERTY(bool hasArt READ hasArt NOTIFY changed)
public:
    explicit GradientArtImage(QQuickItem* parent = nullptr);

    [[nodiscard]] QString style() const { return m_style; }
    void setStyle(const QString& v);
    [[nodiscard]] double amplitude() const { return m_amplitude; }
    void setAmplitude(double v);
    [[nodiscard]] double blur() const { return m_blur; }
    void setBlur(double v);
    [[nodiscard]] double angle() const { return m_angle; }
    void setAngle(double v);
    [[nodiscard]] double artScale() const { return m_artScale; }
    void setArtScale(double v);
    [[nodiscard]] double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double v);
    [[nodiscard]] bool hasArt() const;

    void paint(QPainter* painter) override;

signals:
    void changed();
    void styleChanged();

private:
    template <typename T> void set(T& field, T value);

    QString m_style = QStringLiteral("ember");
    double m_amplitude = 0.12;
    double m_blur = 6;
    double m_angle = 0;
    double m_artScale = 1;
    double m_cornerRadius = 0;
};

}  // namespace tolveramin
