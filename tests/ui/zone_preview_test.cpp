#include "ui/onboarding/zone_preview.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// Near the frame's colour, drawn over the picture's green at full strength.
bool isFrame(QRgb c) { return qRed(c) > 200 && qGreen(c) > 140 && qBlue(c) < 150 && qBlue(c) > 40; }

QImage render(ZonePreview& preview, QSize size)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::magenta);  // anything the preview leaves undrawn shows
    QPainter painter(&out);
    preview.draw(painter, QSizeF(size));
    return out;
}

TEST(ZonePreview, ThePictureIsFittedAndCentredAndTheZoneLiesOnIt)
{
    const struct {
        const char* what;
        QSizeF size, image;
        QRectF area;
    } cases[] = {
        {"a wide picture in a low preview: held by the height", {600, 150}, {1920, 1080}, {166.667, 0, 266.667, 150}},
        {"a wide picture in a tall preview: held by the width", {200, 300}, {1920, 1080}, {0, 93.75, 200, 112.5}},
        {"no picture: the whole preview", {600, 150}, {0, 0}, {0, 0, 600, 150}},
        {"a picture without height", {600, 150}, {1920, 0}, {0, 0, 600, 150}},
    };
    for (const auto& c : cases) {
        const QRectF got = ZonePreview::pictureArea(c.size, c.image);
        EXPECT_NEAR(got.x(), c.area.x(), 0.01) << c.what;
        EXPECT_NEAR(got.y(), c.area.y(), 0.01) << c.what;
        EXPECT_NEAR(got.width(), c.area.width(), 0.01) << c.what;
        EXPECT_NEAR(got.height(), c.area.height(), 0.01) << c.what;
    }
    const QRectF zone = ZonePreview::zoneFrame(ZonePreview::pictureArea({600, 150}, {1920, 1080}), 0.78, 0.95, 0.7, 0.5);
    EXPECT_NEAR(zone.width(), 186.667, 0.01);
    EXPECT_NEAR(zone.height(), 25.5, 0.01);
    EXPECT_NEAR(zone.center().x(), 300, 0.01);
    EXPECT_NEAR(zone.center().y(), 129.75, 0.01);
    // The settings' centre is already kept inside: a wide zone pushed left sits on it.
    const QRectF left = ZonePreview::zoneFrame({0, 0, 200, 100}, 0.5, 0.6, 0.9, 0.45);
    EXPECT_NEAR(left.center().x(), 90, 0.01);
    EXPECT_GE(left.left(), 0);
}

TEST(ZonePreview, DrawsThePictureOnBlackWithTheDashedFrameAroundTheZoneOnly)
{
    ZonePreview preview;
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(QColor(20, 90, 40));
    preview.setImage(picture);
    preview.setZoneTop(0.78);
    preview.setZoneBottom(0.95);
    preview.setZoneWidth(0.7);
    preview.setMidX(0.5);
    const QImage shot = render(preview, {600, 150});
    const QRectF zone = ZonePreview::zoneFrame(ZonePreview::pictureArea({600, 150}, {1920, 1080}), 0.78, 0.95, 0.7, 0.5);

    EXPECT_EQ(QColor(shot.pixel(60, 75)), QColor(Qt::black)) << "beside the picture";
    EXPECT_EQ(QColor(shot.pixel(300, 40)), QColor(20, 90, 40)) << "the picture above the zone";
    // The top edge is dashed: drawn and left out in turns along it.
    int drawn = 0, gaps = 0;
    const int edge = int(zone.top() + 0.75);
    for (int x = int(zone.left()) + 8; x < int(zone.right()) - 8; ++x) (isFrame(shot.pixel(x, edge)) ? drawn : gaps)++;
    EXPECT_GT(drawn, 40) << "no frame on the zone's top edge";
    EXPECT_GT(gaps, 30) << "the frame is not dashed";
    // Inside the zone the picture shows through a faint fill; nothing of the frame lies
    // outside the zone.
    const QColor inside(shot.pixel(300, int(zone.center().y())));
    EXPECT_FALSE(isFrame(inside.rgb()));
    EXPECT_GT(inside.red(), 20) << "no tint inside the zone";
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (!zone.adjusted(-1, -1, 1, 1).contains(x, y))
                ASSERT_FALSE(isFrame(shot.pixel(x, y))) << "frame colour outside the zone at " << x << "," << y;

    // A change of the zone moves the frame at once (the item asks to be drawn again).
    preview.setZoneTop(0.1);
    preview.setZoneBottom(0.3);
    const QImage moved = render(preview, {600, 150});
    const QRectF up = ZonePreview::zoneFrame(ZonePreview::pictureArea({600, 150}, {1920, 1080}), 0.1, 0.3, 0.7, 0.5);
    int at = 0;
    for (int x = int(up.left()) + 8; x < int(up.right()) - 8; ++x) at += isFrame(moved.pixel(x, int(up.top() + 0.75)));
    EXPECT_GT(at, 40);
    EXPECT_FALSE(isFrame(moved.pixel(int(up.left()) + 10, edge)));
}

TEST(ZonePreview, WithoutAPictureItIsBlackWithoutAFrame)
{
    ZonePreview preview;
    EXPECT_FALSE(preview.hasPicture());
    const QImage shot = render(preview, {600, 150});
    int frame = 0, black = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            frame += isFrame(shot.pixel(x, y));
            black += QColor(shot.pixel(x, y)) == QColor(Qt::black);
        }
    EXPECT_EQ(frame, 0);
    EXPECT_GT(black, 600 * 150 * 9 / 10);
    // The corners are rounded off: what lies outside the outline stays as it was.
    EXPECT_EQ(QColor(shot.pixel(0, 0)), QColor(Qt::magenta));
}

}  // namespace
}  // namespace tolveramin
