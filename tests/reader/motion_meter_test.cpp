/*
 * Feeds drawn pictures to a MotionMeter on a fake clock and checks how long it reports the picture
 * as still. A picture becomes 32 × 18 = 576 cell brightnesses, which are compared with those of
 * the last accepted sample. Two or more cells that differ by at least 13 count as motion and set
 * the still time back to zero. The clock has to move on between samples, because a picture that
 * comes too soon is dropped. The last test reads the meter's statistics back from the log file.
 */
#include "reader/motion_meter.h"

#include "fakes/fake_clock.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

// A grey 320 × 180 picture: each cell is a 10 × 10 block, and grey v has brightness v.
QImage grey(int level)
{
    QImage image(320, 180, QImage::Format_RGB32);
    image.fill(qRgb(level, level, level));
    return image;
}

QImage withCells(QImage image, std::initializer_list<std::pair<int, int>> cells, int level)
{
    QPainter painter(&image);
    // Cells are given as (row, column), so the column makes x and the row makes y: {17, 31} is the
    // block at pixel (310, 170), the last cell.
    for (auto [row, column] : cells) painter.fillRect(column * 10, row * 10, 10, 10, QColor(level, level, level));
    return image;
}

TEST(MotionMeter, CellsAreMeanBrightnessesOfFourPointsRowByRow)
{
    QImage image = grey(0);
    image.setPixel(3, 3, qRgb(100, 100, 100));         // (0.3, 0.3) of cell 0
    image.setPixel(317, 177, qRgb(255, 255, 255));     // (0.7, 0.7) of the last cell
    image.setPixel(10 + 3, 3, qRgb(200, 0, 0));        // brightness 60, cell 1
    // Each cell has four sample points, at 0.3 and 0.7 of its width and height, and only one is
    // lit here. The mean is cut, not rounded: 100 / 4 = 25, 255 / 4 = 63.75 gives 63, and 60 / 4 =
    // 15.
    const MotionMeter::Cells cells = MotionMeter::cells(image);
    EXPECT_EQ(cells[0], 25);
    EXPECT_EQ(cells[575], 63);
    EXPECT_EQ(cells[1], 15);
    EXPECT_EQ(cells[2], 0);
}

TEST(MotionMeter, TwoChangedCellsAreMotionOneIsFlickerAndTwelveIsNothing)
{
    struct Case {
        const char* what;
        QImage next;
        bool motion;
    } cases[] = {
        {"one cell by 13", withCells(grey(100), {{5, 5}}, 113), false},
        {"two cells by 13", withCells(grey(100), {{5, 5}, {17, 31}}, 87), true},
        {"every cell by 12", grey(112), false},
        {"every cell by 13", grey(87), true},
    };
    // The cases go both up and down from grey 100 (113 and 87), so the size of the change counts
    // and not its sign. After 1 s the second picture is accepted as a sample: motion puts the
    // still time at 0, otherwise it runs on from the first sample.
    for (const Case& c : cases) {
        FakeClock clock;
        MotionMeter meter(clock);
        meter.ingest(grey(100));
        clock.advance(1.0);
        meter.ingest(c.next);
        EXPECT_DOUBLE_EQ(meter.stillSeconds(), c.motion ? 0.0 : 1.0) << c.what;
    }
}

TEST(MotionMeter, TakesAtMostFiveSamplesASecondAndStartsAfreshOnReset)
{
    FakeClock clock;
    MotionMeter meter(clock);
    clock.advance(2.0);
    EXPECT_DOUBLE_EQ(meter.stillSeconds(), 2.0) << "still since creation until the first sample";
    meter.ingest(QImage());
    EXPECT_DOUBLE_EQ(meter.stillSeconds(), 2.0) << "a frame without pixels changes nothing";
    meter.ingest(grey(50));
    EXPECT_DOUBLE_EQ(meter.stillSeconds(), 0.0) << "the first sample sets the motion time";

    // 0.15 s is less than the 0.2 s between samples. Had the dropped grey 200 become the base, the
    // next grey 50 would count as motion and give 0 instead of 0.15 + 0.1 = 0.25.
    clock.advance(0.15);
    meter.ingest(grey(200));  // too soon: ignored, also as the next comparison's base
    EXPECT_DOUBLE_EQ(meter.stillSeconds(), 0.15);
    clock.advance(0.1);
    meter.ingest(grey(50));  // compared with the first sample: unchanged
    EXPECT_DOUBLE_EQ(meter.stillSeconds(), 0.25);

    clock.advance(1.0);
    meter.reset();
    EXPECT_DOUBLE_EQ(meter.stillSeconds(), 0.0);
    clock.advance(0.5);
    meter.ingest(grey(50));  // the first sample after a reset counts no change
    EXPECT_DOUBLE_EQ(meter.stillSeconds(), 0.0);
    clock.advance(0.5);
    meter.ingest(grey(50));
    EXPECT_DOUBLE_EQ(meter.stillSeconds(), 0.5);
}

TEST(MotionMeter, WritesItsStatisticsEveryHundredAndFiftySamples)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    FakeClock clock;
    MotionMeter meter(clock);
    // This sample has nothing to be compared with, so it is not one of the 150 that fill the
    // statistics.
    meter.ingest(grey(0));
    auto logged = [&] {
        QFile log(dir.filePath(QStringLiteral("TOLVERAMIN/diagnostics.log")));
        return log.open(QIODevice::ReadOnly) ? log.readAll().count("motion: changed cells") : 0;
    };
    // 150 compared samples: 135 still ones, then 15 that change every cell.
    for (int i = 1; i <= 150; ++i) {
        clock.advance(0.2);
        // From i = 136 on the grey alternates 200, 0, 200 …, so each of the last 15 samples
        // changes all 576 cells. In sorted order the 135 zeros fill nine tenths of the list, which
        // leaves the median at 0 and puts p90 on the first 576. The last sample moved, hence
        // "still 0.0s".
        meter.ingest(i <= 135 ? grey(0) : grey(i % 2 ? 0 : 200));
        if (i == 149) {
            EXPECT_EQ(logged(), 0);
        }
    }
    EXPECT_EQ(logged(), 1);
    QFile log(dir.filePath(QStringLiteral("TOLVERAMIN/diagnostics.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("motion: changed cells median 0, p90 576, still 0.0s"));
    // The count starts over after a written line, so the second line needs another 150 samples.
    for (int i = 0; i < 150; ++i) {
        clock.advance(0.2);
        meter.ingest(grey(0));
    }
    EXPECT_EQ(logged(), 2);
}

}  // namespace
}  // namespace tolveramin
