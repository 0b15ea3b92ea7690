// The zone's rules over real Tesseract on rendered subtitles, name colours included.
#include "reader/zone_recognition.h"

#include "fakes/fake_clock.h"
#include "platform/linux/tesseract_text_recognizer.h"
#include "platform/rendered_subtitle.h"
#include "reader/qstring_printer.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::renderSubtitle;
using testing::SubtitleSpec;

TesseractTextRecognizer& recognizer()
{
    // One engine, built on the first call, serves both tests.
    static TesseractTextRecognizer shared;
    return shared;
}

// The last flag asks for names; without it a reading leaves them unset.
const ZoneRecognitionParams kGameRussian{true, 0.12, {QStringLiteral("ru-RU"), QStringLiteral("en-US")}, true};

TEST(ZoneRecognitionWithTesseract, ANamedLineComesOutWithItsNameColourInTheRightBucket)
{
    FakeClock clock;
    struct Case {
        QColor colour;
        // Each digit is a channel times 8 over 255 without its fraction: 250, 200 and 40 give
        // 7.84, 6.27 and 1.25, so "761", and a full 255 gives 8.
        const char* bucket;
    };
    // Bucket = the eighths of the colour; anti-aliased edges are outvoted by the brightest quarter.
    const QList<Case> cases{{QColor(250, 200, 40), "761"}, {QColor(90, 160, 255), "258"},
                            {QColor(230, 60, 60), "711"}, {QColor(80, 230, 110), "273"}};
    for (const Case& c : cases) {
        // At the smaller size more of the ink is blended edge, yet the colour has to land in the
        // same bucket.
        for (int size : {28, 44}) {
            SubtitleSpec spec;
            spec.lines = {QStringLiteral("Имя: текст реплики здесь.")};
            spec.nameColour = c.colour;
            spec.pixelSize = size;
            const auto reading = ZoneRecognition::recognize(recognizer(), renderSubtitle(spec).image, kGameRussian, clock.now());
            ASSERT_TRUE(reading.ok());
            EXPECT_EQ(reading->text, spec.lines.first()) << size;
            ASSERT_TRUE(reading->names.has_value());
            ASSERT_EQ(reading->names->size(), 1) << size;
            const NameInk& ink = reading->names->first();
            // The name comes back in small letters without its colon, and the line without the
            // name.
            EXPECT_EQ(ink.name, QStringLiteral("имя"));
            EXPECT_EQ(ink.line, QStringLiteral("текст реплики здесь."));
            EXPECT_EQ(NameInks::bucket(ink.color), QString::fromLatin1(c.bucket)) << c.colour.name().toStdString() << " " << size;
        }
    }
}

TEST(ZoneRecognitionWithTesseract, TwoCentredLinesAndALabelAtTheSide)
{
    FakeClock clock;
    SubtitleSpec spec;
    spec.lines = {QStringLiteral("Мы почти пришли, держись рядом."), QStringLiteral("Осталось совсем немного.")};
    spec.pixelSize = 32;
    QImage image = renderSubtitle(spec).image;
    {
        // The inner block ends the painter before the image is recognised. The label stands at the
        // left edge, so the centred rule has to keep it out of the text.
        QPainter p(&image);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(24);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QPointF(20, 40), QStringLiteral("Задание"));
    }
    const auto reading = ZoneRecognition::recognize(recognizer(), image, kGameRussian, clock.now());
    ASSERT_TRUE(reading.ok());
    EXPECT_EQ(reading->text, spec.lines.join(QLatin1Char(' ')));
    // Set but empty: names were asked for, and neither line has one.
    ASSERT_TRUE(reading->names.has_value());
    EXPECT_TRUE(reading->names->isEmpty());
}

}  // namespace
}  // namespace tolveramin
