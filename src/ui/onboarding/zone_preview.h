#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace tolveramin {

// The wizard's zone preview: the last captured picture of the chosen source, fitted into the
// item with its aspect kept and centred, with the subtitle zone drawn over it as a dashed
// frame, all on black in a rounded outline. It only shows: the zone is moved with the
// sliders. The zone comes as the voice settings keep it (fractions of the picture; `midX`
// is the centre already kept far enough from the edges). Main thread.
class ZonePreview : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY imageChanged)
    Q_PROPERTY(double zoneTop MEMBER m_top WRITE setZoneTop NOTIFY zoneChanged)
    Q_PROPERTY(double zoneBottom MEMBER m_bottom WRITE setZoneBottom NOTIFY zoneChanged)
    Q_PROPERTY(double zoneWidth MEMBER m_width WRITE setZoneWidth NOTIFY zoneChanged)
    Q_PROPERTY(double midX MEMBER m_midX WRITE setMidX NOTIFY zoneChanged)

public:
    // The frame's colour, RGB (255, 196, 106).
    static constexpr QRgb kZoneColor = 0xFFFFC46A;

    explicit ZonePreview(QQuickItem* parent = nullptr);

    // Where the picture of `image` size is drawn in an item of `size` (the whole item without
    // a usable picture).
    [[nodiscard]] static QRectF pictureArea(QSizeF size, QSizeF image);
    // The zone's frame over the picture area.
    [[nodiscard]] static QRectF zoneFrame(QRectF area, double top, double bottom, double width, double midX);

    [[nodiscard]] const QImage& image() const { return m_image; }
    void setImage(const QImage& image);
    [[nodiscard]] bool hasPicture() const { return !m_image.isNull() && m_image.width() > 0 && m_image.height() > 0; }
    void setZoneTop(double value) { setZone(m_top, value); }
    void setZoneBottom(double value) { setZone(m_bottom, value); }
    void setZoneWidth(double value) { setZone(m_width, value); }
    void setMidX(double value) { setZone(m_midX, value); }

    // Draws the preview into `painter` over an area of `size` (also used for pictures in tests).
    void draw(QPainter& painter, QSizeF size) const;
    void paint(QPainter* painter) override;

signals:
    void imageChanged();
    void zoneChanged();

private:
    void setZone(double& field, double value);

    QImage m_image;
    double m_top = 0.7, m_bottom = 0.95, m_width = 0.8, m_midX = 0.5;
};

}  // namespace tolveramin
