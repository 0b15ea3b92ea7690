/*
 * Checks how the stage is laid out and which texts it shows. The geometry forms a chain: the
 * picture's frame inside the stage, the zone as fractions of that frame, a box around the zone for
 * the line, and the line's top within that box. The remaining rules turn flags of the reader's
 * state into a message, an opacity, the editor's visibility and a few texts. Each test passes its
 * whole input in, so none depends on another.
 */
#include "ui/main/stage_model.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// The expected values are written with two decimals (58.33 for 58.333…), so an exact comparison
// would fail; 0.05 covers that rounding.
void expectRect(const QRectF& got, const QRectF& want, const char* what)
{
    EXPECT_NEAR(got.x(), want.x(), 0.05) << what;
    EXPECT_NEAR(got.y(), want.y(), 0.05) << what;
    EXPECT_NEAR(got.width(), want.width(), 0.05) << what;
    EXPECT_NEAR(got.height(), want.height(), 0.05) << what;
}

TEST(StageModel, ThePictureIsFittedWithItsAspectAndCentred)
{
    struct Case {
        const char* what;
        QSizeF stage, image;
        QRectF frame;
    };
    // The wide picture is limited by the width: 800 × 800 / 1920 = 333.33 high, and half of the
    // remaining 116.67 goes above it. The square one is limited by the height, which leaves (800 −
    // 450) / 2 = 175 on each side. A picture with a zero side has no usable aspect and gets the
    // whole stage.
    const Case cases[] = {
        {"wide picture", {800, 450}, {1920, 800}, {0, 58.33, 800, 333.33}},
        {"square picture", {800, 450}, {1000, 1000}, {175, 0, 450, 450}},
        {"same aspect", {800, 450}, {1920, 1080}, {0, 0, 800, 450}},
        {"no picture", {800, 450}, {0, 0}, {0, 0, 800, 450}},
        {"zero height", {800, 450}, {1920, 0}, {0, 0, 800, 450}},
    };
    for (const Case& c : cases) expectRect(StageModel::imageFrame(c.stage, c.image), c.frame, c.what);
}

TEST(StageModel, TheZoneLiesOverThePictureAndItsLineBoxHasAMinimumSize)
{
    const QRectF frame(0, 58.33, 800, 333.33);
    // The fractions are top, bottom, width and horizontal centre, all of the picture's frame and
    // not of the stage. The height is (0.96 − 0.7) × 333.33 = 86.67; the width is 0.7 × 800 = 560,
    // centred on 400, so the left edge is at 120.
    const QRectF zone = StageModel::zoneRect(frame, 0.7, 0.96, 0.7, 0.5);
    expectRect(zone, {120, 58.33 + 233.33, 560, 86.67}, "default zone");

    // A small zone still gets a 200 × 96 box around its centre.
    expectRect(StageModel::overlayRect({300, 100, 120, 40}, 450), {260, 72, 200, 96}, "small zone");
    // A zone at the very bottom keeps its line 56 above the stage's bottom edge.
    const QRectF low = StageModel::overlayRect({100, 420, 600, 30}, 450);
    // The zone's own centre is at 435, below the limit of 450 − 56 = 394, so the box moves up.
    EXPECT_DOUBLE_EQ(low.center().y(), 450 - 56);
}

// The speaker and the line stay clear of the zone editor's label: a tight zone (a found one)
// would put them over it.
TEST(StageModel, TheLineKeepsClearOfTheZoneLabel)
{
    struct Case {
        const char* name;
        QRectF box;  // the line's box, from overlayRect
        // Height of the speaker and the line together.
        double column;
        QRectF label;
        // Measured from the top of the box, while the label is given in the stage's coordinates.
        double top;
    };
    const QRectF box{260, 72, 200, 96};  // around a zone of 120 × 40 at (300, 100)
    // Without a label in the way the column is centred: (96 − 56) / 2 = 20. A label covering it
    // pushes it to 4 below the label's bottom edge: 71 + 22 + 4 − 72 = 25. The last column would
    // start at 3 when centred and is pushed to 25 too, though it then ends at 115, past the box's
    // 96.
    const Case cases[] = {
        {"no label", box, 56, {}, 20},
        {"a label over the zone's top, in the way", box, 56, {300, 71, 120, 22}, 71 + 22 + 4 - 72},
        {"a label high above, out of the way", box, 56, {300, 10, 120, 22}, 20},
        {"a label beside the box", box, 56, {480, 71, 120, 22}, 20},
        {"a label below the column", box, 40, {300, 160, 120, 22}, 28},
        {"a tall column pushed down past the centre", box, 90, {300, 71, 120, 22}, 25},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(StageModel::lineTop(c.box, c.column, c.label), c.top) << c.name;
}

TEST(StageModel, TheStallPanelOutranksEveryOtherMessage)
{
    using M = StageModel::Message;
    struct Case {
        bool stalled, paused, ready, access, video;
        M message;
    };
    // The order is stall, pause, then the hints. A hint needs a reader that is not ready and
    // access that is granted; the video flag only picks which hint. The third row shows that a
    // pause is announced even when the reader is ready.
    const Case cases[] = {
        {true, true, false, true, false, M::Stall},
        {true, false, true, false, false, M::Stall},  // beside the banner
        {false, true, true, true, false, M::Paused},
        {false, false, false, true, true, M::VideoHint},
        {false, false, false, true, false, M::GameHint},
        {false, false, false, false, false, M::None},  // the access banner speaks instead
        {false, false, true, true, false, M::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StageModel::message(c.stalled, c.paused, c.ready, c.access, c.video), c.message)
            << c.stalled << c.paused << c.ready << c.access << c.video;
}

TEST(StageModel, PictureOpacityAndTheZoneEditorFollowTheReadersState)
{
    EXPECT_DOUBLE_EQ(StageModel::pictureOpacity(true, false, true, true), 0.88);
    EXPECT_DOUBLE_EQ(StageModel::pictureOpacity(true, true, true, true), 0.7);
    // The whole-screen screenshot behind the game hint.
    EXPECT_DOUBLE_EQ(StageModel::pictureOpacity(false, false, false, true), 0.28);
    EXPECT_DOUBLE_EQ(StageModel::pictureOpacity(false, false, true, false), 0);

    // Either of the last two flags alone leaves the editor up; only the two together take it down,
    // as the third check shows.
    EXPECT_TRUE(StageModel::editorShown(true, false, true, false, true));
    EXPECT_TRUE(StageModel::editorShown(true, false, true, true, false));
    EXPECT_FALSE(StageModel::editorShown(true, false, true, true, true));  // video heard, not read
    // Here and in the next two checks one of the first three flags is turned the other way, and
    // that is enough to hide the editor.
    EXPECT_FALSE(StageModel::editorShown(true, true, true, false, false));
    EXPECT_FALSE(StageModel::editorShown(false, false, true, false, false));
    EXPECT_FALSE(StageModel::editorShown(true, false, false, false, false));
}

TEST(StageModel, TextsOfTheLineOverlay)
{
    StageModel stage;
    EXPECT_EQ(stage.placeholder(true), u"Жду реплику…"_s);
    // Leaving out the second argument means no picture, so the text is shown.
    EXPECT_EQ(stage.placeholder(false), u"Здесь появятся субтитры"_s);
    // It was drawn over the game's own subtitle in the picture: with a picture, nothing.
    EXPECT_EQ(stage.placeholder(false, true), QString());
    // The picture wins over waiting as well: both values of the first flag give an empty text.
    EXPECT_EQ(stage.placeholder(true, true), QString());
    EXPECT_EQ(StageModel::speakerLine(u"Люсия"_s, u"female"_s), u"ЛЮСИЯ ♀"_s);
    EXPECT_EQ(StageModel::speakerLine(u"Jason"_s, u"male"_s), u"JASON ♂"_s);
    EXPECT_EQ(StageModel::speakerLine(u"Незнакомец"_s, u"unknown"_s), u"НЕЗНАКОМЕЦ ?"_s);
    // No speaker means no line at all, even with a known gender, so a sign never stands without a
    // name.
    EXPECT_EQ(stage.speakerFor(QVariant(), u"male"_s), QString());
    EXPECT_EQ(stage.pausedTitle(u"окно свёрнуто"_s), u"Пауза: окно свёрнуто"_s);
}

}  // namespace
}  // namespace tolveramin
