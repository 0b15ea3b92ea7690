// The live preview's view on screen: a frame of the (fake) capture appears fitted and
// centred in the item, and the view empties when the preview stops.
#include "ui/preview/live_preview_view.h"

#include "fakes/fake_capture_backend.h"
#include "fakes/fake_clock.h"
#include "reader/colour_scene_classifier.h"
#include "reader/live_preview.h"
#include "reader/scene_sense.h"
#include "support/wait.h"

#include <QQuickWindow>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

TEST(LivePreviewView, FitsThePictureKeepingItsAspect)
{
    // The width limits: 400 / 1920 gives a height of 1080 × 0.2083 = 225, and the 175 left over is
    // split into 87.5 above and below.
    EXPECT_EQ(LivePreviewView::fittedRect(QSizeF(1920, 1080), QSizeF(400, 400)), QRectF(0, 87.5, 400, 225));
    // Here the height limits: scale 0.5 gives 50 by 100, with (400 − 50) / 2 = 175 on the left.
    EXPECT_EQ(LivePreviewView::fittedRect(QSizeF(100, 200), QSizeF(400, 100)), QRectF(175, 0, 50, 100));
    // With no picture there is no ratio to keep, so the result is an empty rectangle.
    EXPECT_EQ(LivePreviewView::fittedRect(QSizeF(), QSizeF(400, 100)), QRectF());
}

TEST(LivePreviewView, ShowsTheNewestFrameCentredAndNothingAfterStop)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs scripts/test-env (no DISPLAY)";
    FakeCaptureBackend backend;
    FakeClock clock;
    SceneSense scene(std::make_unique<ColourSceneClassifier>(), clock);
    LivePreview preview(backend, clock, scene);

    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(400, 400);
    // The view is a stack object parented to the window's content item, so it must be declared
    // after the window and be destroyed before it.
    LivePreviewView view(window.contentItem());
    view.setSize(QSizeF(400, 400));
    view.setPreview(&preview);
    window.show();
    ASSERT_TRUE(testing::waitUntil([&] { return window.isExposed(); }));

    preview.start(CaptureTarget{7u, 0, {}, QSize(1920, 1080), 1.0}, false);
    // Half the target's size but the same 16:9 shape, so it fills the same area.
    QImage picture(960, 540, QImage::Format_RGB32);
    picture.fill(qRgb(200, 40, 40));
    backend.deliver(FrameStatus::Complete, picture);
    QImage shot;
    // Drawing follows delivery at a later moment, so grabs repeat until the centre turns red. The
    // pixel is not scaled: at a ratio of 2 it is point (100, 100), still inside the picture.
    ASSERT_TRUE(testing::waitUntil([&] {
        shot = window.grabWindow();
        return !shot.isNull() && QColor(shot.pixel(200, 200)) == QColor(200, 40, 40);
    }));
    // pixel() counts device pixels, while the positions below are in item units. The picture spans
    // 87.5 to 312.5, so 80 and 320 fall in the bands and 95 inside it.
    const double dpr = shot.devicePixelRatio();
    // A 16:9 picture in a square: bands above and below stay the window's own colour.
    EXPECT_EQ(QColor(shot.pixel(int(200 * dpr), int(80 * dpr))), QColor(Qt::black));
    EXPECT_EQ(QColor(shot.pixel(int(200 * dpr), int(95 * dpr))), QColor(200, 40, 40));
    EXPECT_EQ(QColor(shot.pixel(int(200 * dpr), int(320 * dpr))), QColor(Qt::black));

    preview.stop();
    ASSERT_TRUE(testing::waitUntil([&] {
        shot = window.grabWindow();
        return QColor(shot.pixel(200, 200)) == QColor(Qt::black);
    }));
}

}  // namespace
}  // namespace tolveramin
