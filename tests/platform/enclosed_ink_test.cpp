// How the recognizer prepares outlined light text on bright and busy grounds: the letters' fill
// must come through whole, and the text must keep a readable size.
#include "platform/hard_scene_fixtures.h"
#include "platform/linux/tesseract_text_recognizer.h"
#include "platform/rendered_subtitle.h"

#include <gtest/gtest.h>

#include <QImage>

namespace tolveramin {
namespace {

using testing::Backdrop;
using testing::renderSubtitle;
using testing::SubtitleSpec;
using Polarity = TesseractTextRecognizer::Polarity;

// The same line alone in white on black: where its fill lies.
QImage fillAlone(const SubtitleSpec& spec)
{
    SubtitleSpec bare = spec;
    bare.ground = QColor(Qt::black);
    bare.outline.reset();
    bare.shadow.reset();
    bare.textColour = Qt::white;
    bare.nameColour.reset();
    return renderSubtitle(bare).image;
}

// The share of the letters' inner fill (at least `inset` pixels inside the fill, as drawn) that
// the prepared picture shows as ink.
double fillKept(const SubtitleSpec& spec, Polarity polarity, int inset = 2)
{
    const QImage picture = renderSubtitle(spec).image;
    const QImage fill = fillAlone(spec);
    const auto prepared = TesseractTextRecognizer::preparedImage(picture, RecognitionLevel::Accurate, polarity);

    auto isFill = [&fill](int x, int y) {
        return x >= 0 && y >= 0 && x < fill.width() && y < fill.height() && qGray(fill.pixel(x, y)) > 200;
    };
    int inner = 0, kept = 0;
    for (int y = 0; y < fill.height(); ++y) {
        for (int x = 0; x < fill.width(); ++x) {
            if (!isFill(x, y) || !isFill(x - inset, y) || !isFill(x + inset, y) || !isFill(x, y - inset) || !isFill(x, y + inset))
                continue;
            ++inner;
            const int gx = int((x - prepared.crop.x()) * prepared.scale);
            const int gy = int((y - prepared.crop.y()) * prepared.scale);
            if (gx < 0 || gy < 0 || gx >= prepared.grey.width() || gy >= prepared.grey.height()) continue;
            kept += qGray(prepared.grey.pixel(gx, gy)) < 128;
        }
    }
    return inner ? double(kept) / inner : 0;
}

// Bold strokes meet in joints (the corners of «Г» and «Е», the foot of «д», the middle of «ж»)
// where the fill runs on along both the row and the column: the outline is far on both, and
// unless the joint is taken for fill the letter falls apart and its pieces are dropped as ground.
TEST(TesseractTextRecognizerInk, BoldLettersComeThroughWholeWithTheirJoints)
{
    const struct {
        const char* name;
        QString line;
        Backdrop backdrop;
        double outlineWidth;  // 0: a twelfth of the size
        bool shadow;
        quint32 seed;
    } cases[] = {
        {"Ukrainian on a bright sky, thin outline and shadow", QStringLiteral("Єдине, що я бачив, це їжак і сніг."),
         Backdrop::Bright, 1.5, true, 3},
        {"Russian joints on a bright sky", QStringLiteral("Где же ГЖД, ЕТЛ?"), Backdrop::Bright, 0, false, 11},
        {"Latin capitals over large shapes", QStringLiteral("THE FELL LEFT HELL"), Backdrop::Shapes, 0, false, 5},
        {"Russian over a busy scene", QStringLiteral("Ты опоздал на поезд, Геральт."), Backdrop::Busy, 0, false, 6009},
    };
    for (const auto& c : cases) {
        for (const int size : {32, 38, 44, 48}) {
            SubtitleSpec spec;
            spec.lines = {c.line};
            spec.pixelSize = size;
            spec.bold = true;
            spec.backdrop = c.backdrop;
            spec.seed = c.seed;
            spec.outline = QColor(30, 24, 20);
            spec.outlineWidth = c.outlineWidth;
            if (c.shadow) spec.shadow = QColor(Qt::black);
            EXPECT_GT(fillKept(spec, Polarity::EnclosedLight), 0.85) << c.name << ", " << size << " px";
        }
    }
}

// The share of what the prepared picture shows as ink that lies off the letters' fill (more
// than two pixels from it, as drawn): ground taken for text.
double groundAsInk(const SubtitleSpec& spec, Polarity polarity)
{
    const QImage picture = renderSubtitle(spec).image;
    const QImage fill = fillAlone(spec);
    const auto prepared = TesseractTextRecognizer::preparedImage(picture, RecognitionLevel::Accurate, polarity);
    auto nearFill = [&fill](int x, int y) {
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const int xx = x + dx, yy = y + dy;
                if (xx >= 0 && yy >= 0 && xx < fill.width() && yy < fill.height() && qGray(fill.pixel(xx, yy)) > 100)
                    return true;
            }
        }
        return false;
    };
    int ink = 0, off = 0;
    for (int gy = 0; gy < prepared.grey.height(); ++gy) {
        for (int gx = 0; gx < prepared.grey.width(); ++gx) {
            if (qGray(prepared.grey.pixel(gx, gy)) >= 128) continue;
            ++ink;
            off += !nearFill(prepared.crop.x() + int(gx / prepared.scale), prepared.crop.y() + int(gy / prepared.scale));
        }
    }
    return ink ? double(off) / ink : 1;
}

// A vivid ground (an orange board, a pink patch) is as bright as white by its brightest channel:
// where it shows between two outlined letters or inside a letter's hole, it must not pass for
// their fill, or the letters come out hollow and glued. A speaker's name in its own vivid colour
// opening the line is ink all the same.
TEST(TesseractTextRecognizerInk, AVividGroundBetweenWhiteLettersIsNotTheirFill)
{
    const struct {
        const char* name;
        std::optional<QColor> ground;
        Backdrop backdrop;
        std::optional<QColor> nameColour;
        QString line;
    } cases[] = {
        {"an orange board", QColor(250, 150, 30), Backdrop::Dark, std::nullopt,
         QStringLiteral("Where did you hide the key?")},
        {"a pink patch", QColor(240, 130, 200), Backdrop::Dark, std::nullopt,
         QStringLiteral("Você não sabe o que está dizendo.")},
        {"a green banner", QColor(60, 180, 75), Backdrop::Dark, std::nullopt,
         QStringLiteral("Мы почти пришли, держись рядом со мной.")},
        {"large shapes", std::nullopt, Backdrop::Shapes, std::nullopt,
         QStringLiteral("Nobody trusts the Baron anymore.")},
    };
    for (const auto& c : cases) {
        for (const int size : {28, 36}) {
            SubtitleSpec spec;
            spec.lines = {c.line};
            spec.pixelSize = size;
            spec.ground = c.ground;
            spec.backdrop = c.backdrop;
            spec.outline = QColor(30, 24, 20);
            spec.nameColour = c.nameColour;
            EXPECT_LT(groundAsInk(spec, Polarity::EnclosedLight), 0.05) << c.name << ", " << size << " px";
            EXPECT_GT(fillKept(spec, Polarity::EnclosedLight), 0.85) << c.name << ", " << size << " px";
        }
    }
    // A name in yellow or orange before a white line over a bright scene keeps its fill.
    for (const QColor& colour : {QColor(245, 200, 40), QColor(250, 140, 40)}) {
        SubtitleSpec spec;
        spec.lines = {QStringLiteral("Tomás: ¿Dónde escondiste la llave?")};
        spec.backdrop = Backdrop::Bright;
        spec.outline = QColor(30, 24, 20);
        spec.nameColour = colour;
        EXPECT_GT(fillKept(spec, Polarity::EnclosedLight), 0.85) << qPrintable(colour.name());
    }
}

// On a busy ground the scene's ink in the rows above and below the line can make the rows that
// hold any ink one run as tall as the picture: taken for the line's height, it would scale a
// 30 px line down to a few pixels. The text keeps a readable size.
TEST(TesseractTextRecognizerInk, TheSceneAboveAndBelowALineDoesNotShrinkIt)
{
    for (const QString& category : {QStringLiteral("busy"), QStringLiteral("shapes"), QStringLiteral("name")}) {
        for (const testing::SceneCase& c : testing::sceneCases(category)) {
            const QImage picture = renderSubtitle(c.spec).image;
            const auto prepared = TesseractTextRecognizer::preparedImage(picture, RecognitionLevel::Accurate, Polarity::EnclosedLight);
            EXPECT_GE(prepared.scale * c.spec.pixelSize, 14.0) << qPrintable(c.file) << ": line height " << prepared.lineHeight;
        }
    }
}

// White letters with a dark outline on a bright sky: the ground's threshold leaves only their
// outline, which the model reads with confidence but for a word in the middle («está»). The
// gap where it stood sends the line to be read by what the outline encloses, and the word that
// reading saw there is put back.
TEST(TesseractTextRecognizerInk, AWordLostInTheMiddleOfALineComesBack)
{
    TesseractTextRecognizer recognizer;
    for (const testing::SceneCase& c : testing::sceneCases(QStringLiteral("bright"))) {
        if (c.file != QLatin1String("bright-23-pt.png")) continue;
        const auto recognized =
            recognizer.recognize(renderSubtitle(c.spec).image, {RecognitionLevel::Accurate, c.recognitionLanguages});
        ASSERT_TRUE(recognized.ok());
        QStringList texts;
        for (const RecognizedLine& line : recognized.value()) {
            if (line.confidence >= 0.4f) texts.append(line.text);
        }
        EXPECT_EQ(texts.join(QLatin1Char(' ')), c.expected);
        return;
    }
    FAIL() << "no bright-23-pt case";
}

// The hard-scene case `file` drawn over another part of its scene (`seedShift` added to its seed).
std::optional<SubtitleSpec> sceneCaseElsewhere(const QString& category, const QString& file, quint32 seedShift)
{
    for (const testing::SceneCase& c : testing::sceneCases(category)) {
        if (c.file != file) continue;
        SubtitleSpec spec = c.spec;
        spec.seed += seedShift;
        return spec;
    }
    return std::nullopt;
}

// A thin outline (a pixel and a half, two) over a bright scene straddles pixel rows as it falls:
// on the sides no shadow darkens, the top and the left, it is a grey line much paler than an
// outline's level, and the bar of «Т», the top of «п» or the stem of «Ґ» opens onto the ground
// and is lost with it. The letters keep their fill.
TEST(TesseractTextRecognizerInk, AThinOutlineOnABrightSceneKeepsItsLettersFill)
{
    const struct {
        const char* file;
        quint32 seedShift;
        double least;  // of the fill, every pixel of it counted
    } cases[] = {
        {"bright-shadow-04-uk.png", 500, 0.8},  // 0.73 when the paler parts of the outline are ground
        {"bright-shadow-18-pt.png", 900, 0.65}, // 0.38
    };
    for (const auto& c : cases) {
        const auto spec = sceneCaseElsewhere(QStringLiteral("bright-shadow"), QString::fromLatin1(c.file), c.seedShift);
        ASSERT_TRUE(spec) << c.file;
        EXPECT_GT(fillKept(*spec, Polarity::EnclosedLight, 0), c.least) << c.file;
    }
}

// Where a bright sky or snow is as bright as the letters' fill, the ground in the counter of «n»
// or «m», between two stems, and in the gap between two letters is closed by outlines on three
// sides: it must not pass for fill, or the letters come out glued into blots. Every bright case
// of the set, drawn over other parts of its scene (left in, that ground was up to a quarter of
// the ink, over an eighth in 9 of the 90 pictures; now at most 0.11).
TEST(TesseractTextRecognizerInk, AGroundAsBrightAsTheFillIsNotTakenForIt)
{
    for (const QString& category : {QStringLiteral("bright"), QStringLiteral("bright-shadow")}) {
        for (const testing::SceneCase& c : testing::sceneCases(category)) {
            for (const quint32 seedShift : {500u, 900u}) {
                SubtitleSpec spec = c.spec;
                spec.seed += seedShift;
                EXPECT_LT(groundAsInk(spec, Polarity::EnclosedLight), 0.12) << qPrintable(c.file) << ", seed +" << seedShift;
            }
        }
    }
}

}  // namespace
}  // namespace tolveramin
