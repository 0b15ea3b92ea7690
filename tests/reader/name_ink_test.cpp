// Speaker name colours measured in BGRA frames, and the answers of nameColor().
#include "reader/name_ink.h"
#include "reader/npc_gender.h"

#include "fakes/fake_clock.h"
#include "reader/qstring_printer.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

// A 100 × 100 dark frame; the box of pixels [x0, x1) × [y0, y1) (top-down rows) in the
// recogniser's normalised space.
QImage darkFrame()
{
    QImage frame(100, 100, QImage::Format_RGB32);
    frame.fill(qRgb(5, 5, 5));
    return frame;
}
// Rows count from the top, but the box's y counts from the bottom, so the lower pixel edge y1
// becomes the smaller y. pixelBox(10, 10, 14, 14) gives {0.102, 0.858, 0.142, 0.898}.
TextBox pixelBox(int x0, int y0, int x1, int y1)
{
    // A fifth of a pixel in, so that rounding in the flip cannot add a row.
    return {(x0 + 0.2) / 100.0, 1 - (y1 + 0.2) / 100.0, (x1 + 0.2) / 100.0, 1 - (y0 + 0.2) / 100.0};
}

TEST(NameInks, TheColourIsTheMeanOfTheBrightestQuarter)
{
    {
        // 4 × 4 bright pixels (the dimmest 100/255 is over 0.35): all 16 kept, the 6 brightest averaged.
        QImage frame = darkFrame();
        // Reds run from 100 to 250 in steps of 10. A quarter of 16 would be 4 pixels, yet six go
        // into the mean here: 225 / 255. Pure red of 100 passes as 0.39, so brightness is not a
        // weighted grey, which would put it near 0.12 and drop it.
        for (int i = 0; i < 16; ++i) frame.setPixel(10 + i % 4, 10 + i / 4, qRgb(100 + i * 10, 0, 0));
        const auto colour = NameInks::textColor(frame, pixelBox(10, 10, 14, 14));
        ASSERT_TRUE(colour.has_value());
        EXPECT_NEAR(colour->red, (250 + 240 + 230 + 220 + 210 + 200) / 6.0 / 255.0, 1e-5);
    }
    {
        // 100 bright pixels: the 25 brightest.
        QImage frame = darkFrame();
        for (int i = 0; i < 100; ++i) frame.setPixel(20 + i % 10, 20 + i / 10, qRgb(0, 0, 155 + i));
        const auto colour = NameInks::textColor(frame, pixelBox(20, 20, 30, 30));
        ASSERT_TRUE(colour.has_value());
        double expected = 0;
        // The blues run from 155 to 254, so the brightest 25 are 230 to 254 and their mean is 242.
        for (int v = 230; v < 255; ++v) expected += v;
        EXPECT_NEAR(colour->blue, expected / 25 / 255.0, 1e-5);
        EXPECT_FLOAT_EQ(colour->red, 0);
    }
}

TEST(NameInks, BoxesThatAreTooSmallOrTooDarkGiveNoColour)
{
    QImage frame = darkFrame();
    // The left half is white and the right half stays at 5 / 255 = 0.02, far below the 0.35 a
    // pixel needs to count as bright.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 50; ++x) frame.setPixel(x, y, qRgb(255, 255, 255));
    struct Case {
        const char* what;
        TextBox box;
        bool measured;
    };
    // A box needs at least 4 pixels in each direction. One that reaches past the picture is cut to
    // it first: the last case keeps columns 0 to 19 of the bottom 20 rows, which are white.
    const QList<Case> cases{
        {"3 pixels wide", pixelBox(10, 10, 13, 40), false},
        {"3 pixels high", pixelBox(10, 10, 40, 13), false},
        {"4 × 4", pixelBox(10, 10, 14, 14), true},
        {"all dark", pixelBox(60, 10, 90, 40), false},
        {"11 bright pixels only", pixelBox(39, 10, 50, 11), false},
        {"outside the frame is cut", {-0.5, -0.5, 0.2, 0.2}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(NameInks::textColor(frame, c.box).has_value(), c.measured) << c.what;
    // White text is measured as white.
    const auto white = NameInks::textColor(frame, pixelBox(10, 10, 40, 40));
    ASSERT_TRUE(white.has_value());
    EXPECT_EQ(*white, (InkColour{1, 1, 1}));
    // Another pixel format is not read.
    EXPECT_FALSE(NameInks::textColor(frame.convertToFormat(QImage::Format_RGB888), pixelBox(10, 10, 40, 40)));
}

TEST(NameInks, TheBoxIsFlippedFromTheRecognisersOrigin)
{
    QImage frame = darkFrame();
    for (int y = 80; y < 90; ++y)  // near the picture's bottom row
        for (int x = 10; x < 30; ++x) frame.setPixel(x, y, qRgb(0, 200, 0));
    // y from 0.1 to 0.2 above the bottom edge is rows 80 to 89, the green ones. Without the flip
    // the second box, 0.8 to 0.9, would find them instead.
    EXPECT_TRUE(NameInks::textColor(frame, {0.1, 0.1, 0.3, 0.2}).has_value());
    EXPECT_FALSE(NameInks::textColor(frame, {0.1, 0.8, 0.3, 0.9}).has_value());
}

TEST(NameInks, BucketsAndLineKeys)
{
    // Each channel is multiplied by 8 and cut to a digit: 7.2, 4.0 and 0.8 give 7, 4 and 0. A full
    // channel gives 8, so a digit has nine possible values.
    EXPECT_EQ(NameInks::bucket({0.9f, 0.5f, 0.1f}), QStringLiteral("740"));
    EXPECT_EQ(NameInks::bucket({1, 1, 1}), QStringLiteral("888"));
    // The key keeps letters only, in lower case, and stops after 12 of them, which is why "ко мне"
    // is missing. A line without letters has an empty key.
    EXPECT_EQ(NameInks::lineKey(QStringLiteral("Держись, БЛИЖЕ ко мне!")), QStringLiteral("держисьближе"));
    EXPECT_EQ(NameInks::lineKey(QStringLiteral("12 ...")), QString());
    EXPECT_EQ(NameInks::nameHash(QString()), 7u);
    // The hash starts at 7 and for each scalar is multiplied by 31 before the scalar is added: 7 ×
    // 31 + 97 = 314. A character outside the basic plane is one step here, not two surrogates.
    EXPECT_EQ(NameInks::nameHash(QStringLiteral("a")), 314u);
    EXPECT_EQ(NameInks::nameHash(QStringLiteral("😀")), 7u * 31u + 0x1F600u) << "scalars, not UTF-16 units";
}

TEST(NameInks, NameColourAnswersOnlyWhenTheRecentInksAgree)
{
    FakeClock clock;
    const InkColour gold{0.95f, 0.75f, 0.15f};
    const InkColour goldToo{0.97f, 0.78f, 0.2f};  // same bucket 760
    const InkColour blue{0.3f, 0.55f, 0.98f};
    const InkColour white{1, 1, 1};
    // The clock stands still in this test, so all inks carry the same time, and their place in the
    // list tells which is newest: the last one.
    auto ink = [&](QString name, QString line, InkColour c) { return NameInk{name, line, c, clock.now()}; };

    const QList<NameInk> disagreeing{ink("стражник", "Стой! Кто идёт?", gold), ink("стражник", "Проходи.", blue)};
    // Both texts reduce to the key "стойктоидёт", so gold is the answer although a blue ink comes
    // later in the list. With no matching line, as in the next check, the inks must share one
    // bucket, and gold and blue do not.
    EXPECT_EQ(NameInks::nameColor("стражник", "стой, кто идёт", disagreeing), gold) << "the same line key wins";
    EXPECT_EQ(NameInks::nameColor("стражник", "Совсем другое", disagreeing), std::nullopt);

    const QList<NameInk> agreeing{ink("стражник", "Стой!", gold), ink("стражник", "Проходи.", goldToo)};
    EXPECT_EQ(NameInks::nameColor("стражник", "Что-то новое", agreeing), goldToo) << "the newest of one bucket";
    // The role and the stored name match when either contains the other, so a longer or shorter
    // reading of the same name still finds its inks.
    EXPECT_EQ(NameInks::nameColor("старший стражник", "Что-то новое", agreeing), goldToo) << "role contains the name";
    EXPECT_EQ(NameInks::nameColor("страж", "Что-то новое", agreeing), goldToo) << "name contains the role";
    EXPECT_EQ(NameInks::nameColor("торговец", "Что-то новое", agreeing), std::nullopt);

    const QList<NameInk> grey{ink("стражник", "Стой!", white), ink("стражник", "Стой!", {0.2f, 0.1f, 0.1f})};
    // Here the role and the line both match, so only the colours stand in the way: an ink that is
    // not vivid is no answer even for its own line.
    EXPECT_EQ(NameInks::nameColor("стражник", "Стой!", grey), std::nullopt) << "white and dark names are not vivid";
    EXPECT_EQ(NameInks::nameColor("стражник", "Стой!", {}), std::nullopt);
}

TEST(NpcGender, ACrowdVoiceOfTheSameRoleAndColourWithinNinetySecondsGivesItsGender)
{
    FakeClock clock;
    const InkColour ink{0.9f, 0.2f, 0.2f};
    auto voice = [&](QString role, Gender gender, double secondsAgo, std::optional<InkColour> colour) {
        CrowdVoice v;
        v.role = role;
        v.gender = gender;
        // The last use is set back from the fake clock, so a voice's age in the guess is exactly
        // the seconds given here.
        v.lastUsed = clock.now() - fromSeconds(secondsAgo);
        v.color = colour;
        return v;
    };
    struct Case {
        const char* what;
        QList<CrowdVoice> crowd;
        std::optional<InkColour> ink;
        std::optional<Gender> gender;
    };
    // The age limit includes 90 s. The colour distance is taken over the channels: green 0.3
    // against 0.2 is 0.1 and fits, 0.36 against 0.2 is 0.16 and does not. In the last case the 200
    // s old voice is passed over and the second one answers, though the third was used more
    // recently: list order decides, not age.
    const QList<Case> cases{
        {"used 30 s ago at distance 0.1", {voice("без имени", Gender::Female, 30, InkColour{0.9f, 0.3f, 0.2f})}, ink, Gender::Female},
        {"used 90 s ago", {voice("без имени", Gender::Male, 90, ink)}, ink, Gender::Male},
        {"used 91 s ago", {voice("без имени", Gender::Male, 91, ink)}, ink, std::nullopt},
        {"distance 0.16", {voice("без имени", Gender::Male, 5, InkColour{0.9f, 0.36f, 0.2f})}, ink, std::nullopt},
        {"another role", {voice("стражник", Gender::Male, 5, ink)}, ink, std::nullopt},
        {"a voice without colour", {voice("без имени", Gender::Male, 5, std::nullopt)}, ink, std::nullopt},
        {"no ink", {voice("без имени", Gender::Male, 5, ink)}, std::nullopt, std::nullopt},
        {"the first fitting voice wins",
         {voice("без имени", Gender::Male, 200, ink), voice("без имени", Gender::Female, 10, ink),
          voice("без имени", Gender::Male, 1, ink)},
         ink, Gender::Female},
    };
    for (const Case& c : cases) {
        const NpcGenderGuess guess = NpcGender::guess("без имени", c.ink, c.crowd, clock.now());
        EXPECT_EQ(guess.gender, c.gender) << c.what;
        // A guess made from the crowd carries a gender at most, and its print stays empty.
        EXPECT_FALSE(guess.print.has_value());
    }
}

}  // namespace
}  // namespace tolveramin
