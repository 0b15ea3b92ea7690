// The subtitle zone finder on a fake screenshot source and fake recognition results.
#include "reader/zone_finder.h"

#include "fakes/fake_clock.h"
#include "fakes/fake_text_recognizer.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using ZoneFinder::Zone;

// Screenshots numbered in their text "shot"; a shot listed in `failing` fails.
class NumberedScreenshots final : public ZoneScreenshotSource {
public:
    std::optional<QImage> take() override
    {
        // The number is used up even when the shot fails, so `taken` counts attempts and later
        // shots keep their place in the script.
        const int n = taken++;
        if (failing.contains(n) || failAll) return std::nullopt;
        QImage image(16, 9, QImage::Format_RGB32);
        // The number travels in the image's text, which is how Rig::script() knows which shot is
        // being recognised. Recognition is faked, so the pixels do not matter.
        image.setText(QStringLiteral("shot"), QString::number(n));
        return image;
    }
    int taken = 0;
    QList<int> failing;
    bool failAll = false;
};

RecognizedLine line(QString text, TextBox box) { return fakeLine(std::move(text), box); }

// Both callbacks capture `this`, so a Rig must stay where it was built. `search` comes last
// because it refers to the members above it, and its waits move the fake clock instead of taking
// real time.
struct Rig {
    NumberedScreenshots screenshots;
    FakeTextRecognizer recognizer;
    FakeClock clock;
    CancelSource cancel;
    QList<double> progress;
    ZoneFinder::Search search{screenshots, recognizer, [this](double p) { progress.append(p); },
                              [this](double seconds) { clock.advance(seconds); }, cancel.token()};

    // Lines of shot n.
    void script(std::function<QList<RecognizedLine>(int)> lines)
    {
        recognizer.answerWith([lines](const QImage& image) -> Result<QList<RecognizedLine>> {
            return lines(image.text(QStringLiteral("shot")).toInt());
        });
    }
};

// Boxes are left, bottom, right, top as fractions of the picture, with y growing upwards; a Zone
// measures its top and bottom downwards, hence the "1 -" in the expectations.
const TextBox kUpperLine{0.3, 0.16, 0.7, 0.22};
const TextBox kLowerLine{0.35, 0.08, 0.65, 0.14};

TEST(ZoneFinder, AGameSubtitleEndsTheSearchAfterSixShotsWithItsBand)
{
    Rig rig;
    rig.script([](int) {
        return QList<RecognizedLine>{line(QStringLiteral("Держись ближе ко мне,"), kUpperLine),
                                     line(QStringLiteral("здесь опасно."), kLowerLine)};
    });
    // Ten seconds at one shot every 0.5 s would be 20 shots, so each shot adds 0.05 to the
    // progress.
    const auto zone = ZoneFinder::find(rig.search, 10, false);
    ASSERT_TRUE(zone.has_value());
    EXPECT_EQ(rig.screenshots.taken, 6);
    EXPECT_EQ(rig.progress, (QList<double>{0.05, 0.1, 0.15, 0.2, 0.25, 0.3}));
    EXPECT_DOUBLE_EQ(secondsBetween(SteadyTime{}, rig.clock.now()) - secondsBetween(SteadyTime{}, FakeClock().now()), 2.5)
        << "five waits of 0.5 s, none after the early end";
    // The band spans both lines, from 0.08 to 0.22, and gets a margin of 0.05 above and 0.03
    // below: the zone runs from 0.73 to 0.95.
    EXPECT_NEAR(zone->top, 1 - 0.22 - 0.05, 1e-9);
    EXPECT_NEAR(zone->bottom, 1 - 0.08 + 0.03, 1e-9);
    EXPECT_DOUBLE_EQ(zone->center, 0.5);
    EXPECT_NEAR(zone->width, 0.4 + 0.12, 1e-9);  // 0.2 either side of the middle, plus 0.06 each
    ASSERT_FALSE(rig.recognizer.requests().isEmpty());
    EXPECT_EQ(rig.recognizer.requests().first().level, RecognitionLevel::Fast);
    EXPECT_EQ(rig.recognizer.requests().first().languages, ZoneFinder::kLanguages);
}

TEST(ZoneFinder, AStaticHeadingInVideoModeIsNotTaken)
{
    Rig rig;
    const TextBox heading{0.1, 0.5, 0.6, 0.56};  // stays in every shot, below the top quarter
    const TextBox menu{0.2, 0.9, 0.5, 0.95};     // changes, but in the top quarter
    // Five captions in rotation over 8 shots: each shows at most twice, under half of the shots,
    // so it counts as changing. The menu changes too and is left out by its place alone.
    const QStringList captions{"Первая реплика диалога", "Совсем другая фраза тут", "Третья строка субтитров",
                               "Четвёртая длинная строка", "Пятая строка в кадре"};
    rig.script([&](int n) {
        return QList<RecognizedLine>{line(QStringLiteral("Как приготовить борщ дома"), heading),
                                     line(QStringLiteral("Меню номер %1 сайта").arg(n * 1111), menu),
                                     line(captions.at(n % captions.size()), {0.55, 0.2, 0.85, 0.26})};
    });
    const auto zone = ZoneFinder::find(rig.search, 10, true);
    ASSERT_TRUE(zone.has_value());
    EXPECT_EQ(rig.screenshots.taken, 8) << "video mode ends early after the 8th shot";
    EXPECT_NEAR(zone->center, 0.7, 1e-9);
    EXPECT_NEAR(zone->top, 1 - 0.26 - 0.05, 1e-9);
    EXPECT_NEAR(zone->bottom, 1 - 0.2 + 0.03, 1e-9);
    EXPECT_NEAR(zone->width, 0.3 + 0.12, 1e-9);
}

TEST(ZoneFinder, TooFewFramesOrNoShotsGiveNothing)
{
    {
        Rig rig;
        // Only shots 0 and 1 succeed, and two frames are too few to tell changing text from still
        // text, though all 20 shots are tried.
        rig.screenshots.failing = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
        rig.script([](int n) { return QList<RecognizedLine>{line(QStringLiteral("Реплика номер %1 тут").arg(n), kLowerLine)}; });
        EXPECT_EQ(ZoneFinder::find(rig.search, 10, true), std::nullopt);
        EXPECT_EQ(rig.screenshots.taken, 20) << "failed screenshots are skipped, not the end";
    }
    {
        Rig rig;
        EXPECT_EQ(ZoneFinder::find(rig.search, 0, false), std::nullopt);
        EXPECT_EQ(rig.screenshots.taken, 0);
        EXPECT_TRUE(rig.progress.isEmpty());
    }
    {
        Rig rig;
        rig.screenshots.failAll = true;
        EXPECT_EQ(ZoneFinder::find(rig.search, 10, false), std::nullopt);
    }
    {
        Rig rig;  // recognition errors count as no text
        rig.recognizer.fail(Failure{FailureKind::Unsupported, QStringLiteral("нет"), QStringLiteral("no")});
        EXPECT_EQ(ZoneFinder::find(rig.search, 3, false), std::nullopt);
        EXPECT_EQ(rig.screenshots.taken, 6);
    }
}

TEST(ZoneFinder, ACancelledSearchStopsAtOnceAndFindsNothing)
{
    Rig rig;
    rig.script([](int) { return QList<RecognizedLine>{line(QStringLiteral("Держись ближе ко мне,"), kUpperLine)}; });
    // Replaces the rig's own callback, so it has to record the progress itself. Cancelling inside
    // the third call shows that no further shot is taken and that frames already read give no
    // zone.
    rig.search.progress = [&](double p) {
        rig.progress.append(p);
        if (rig.progress.size() == 3) rig.cancel.cancel();  // a new search started meanwhile
    };
    EXPECT_EQ(ZoneFinder::find(rig.search, 10, false), std::nullopt);
    EXPECT_EQ(rig.screenshots.taken, 3);
}

TEST(ZoneFinder, GameBoxesMustBeLowCentredAndThin)
{
    struct Case {
        const char* what;
        RecognizedLine line;
        bool box;
    };
    const QString text = QStringLiteral("Восемь б");  // exactly 8 characters
    // Each failing row breaks one limit only: "12:45:00" has the 8 characters but no letter, and
    // the box from 0.59 to 0.79 has its centre at 0.69, 0.19 off the middle, where 0.17 still
    // passes.
    const QList<Case> cases{
        {"low and centred", line(text, {0.4, 0.1, 0.6, 0.2}), true},
        {"7 characters", line(QStringLiteral("Семь бу"), {0.4, 0.1, 0.6, 0.2}), false},
        {"no letter", line(QStringLiteral("12:45:00"), {0.4, 0.1, 0.6, 0.2}), false},
        {"top at 0.55", line(text, {0.4, 0.45, 0.6, 0.55}), false},
        {"centre 0.19 off", line(text, {0.59, 0.1, 0.79, 0.2}), false},
        {"centre 0.17 off", line(text, {0.57, 0.1, 0.77, 0.2}), true},
        {"0.12 high", line(text, {0.4, 0.1, 0.6, 0.22}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(ZoneFinder::textBoxes({c.line}).size(), c.box ? 1 : 0) << c.what;

    // Video lines may stand high and off centre. The first row has 2 letters in 8 characters and
    // fails; the second has 5 in 10, exactly half, and passes.
    const QList<Case> videoCases{
        {"half letters", line(QStringLiteral("Да 1234!"), {0.1, 0.8, 0.5, 0.85}), false},
        {"letters", line(QStringLiteral("Да, 12 лет"), {0.1, 0.8, 0.5, 0.85}), true},
        {"0.12 high", line(QStringLiteral("Заголовок страницы"), {0.1, 0.5, 0.5, 0.62}), false},
    };
    for (const Case& c : videoCases) EXPECT_EQ(ZoneFinder::textLines({c.line}).size(), c.box ? 1 : 0) << c.what;
}

TEST(ZoneFinder, ChangingTextIsWhatShowsInFewerThanHalfOfTheFrames)
{
    const ZoneFinder::TextLine still{QStringLiteral("Заголовок страницы"), {0.1, 0.8, 0.5, 0.85}};
    // Index 0 is a filler, so that caption(1) is the first real text. All captions share one box,
    // so only their words tell them apart.
    const QStringList words{"", "Где ты пропадал", "Никогда не сдавайся", "Завтра уходим рано"};
    auto caption = [&](int n) { return ZoneFinder::TextLine{words.at(n), {0.3, 0.1, 0.7, 0.15}}; };
    EXPECT_TRUE(ZoneFinder::changingBoxes({{still, caption(1)}, {still, caption(2)}}).isEmpty()) << "2 frames";
    // 3 frames: in 2 of 3 counts as still.
    const auto three = ZoneFinder::changingBoxes({{still, caption(1)}, {caption(2)}, {still, caption(3)}});
    EXPECT_EQ(three.size(), 3);
    // 4 frames, threshold 2: a caption shown in 2 frames stays; in 1 it changes.
    const auto four = ZoneFinder::changingBoxes({{caption(1)}, {caption(1)}, {caption(2)}, {still}});
    EXPECT_EQ(four.size(), 2);
}

TEST(ZoneFinder, TheLowerOfTwoEqualBandsWinsAndTheZoneStaysInThePicture)
{
    const QList<TextBox> two{{0.3, 0.6, 0.7, 0.66}, {0.3, 0.02, 0.7, 0.08}};
    const auto zone = ZoneFinder::zoneFor(two, false);
    ASSERT_TRUE(zone.has_value());
    EXPECT_NEAR(zone->bottom, 1.0, 1e-9) << "1 − 0.02 + 0.03 is cut at the edge";
    EXPECT_NEAR(zone->top, 1 - 0.08 - 0.05, 1e-9);

    // The box alone would give top 1 - 0.99 - 0.05 = -0.04, bottom 0.07 and width 0.22; they are
    // raised to 0, 0.08 and 0.25.
    const auto tall = ZoneFinder::zoneFor({{0.45, 0.96, 0.55, 0.99}}, true);
    ASSERT_TRUE(tall.has_value());
    EXPECT_DOUBLE_EQ(tall->top, 0.0);
    EXPECT_NEAR(tall->bottom, 0.08, 1e-9) << "at least 0.08 high";
    EXPECT_DOUBLE_EQ(tall->width, 0.25);
    EXPECT_EQ(ZoneFinder::zoneFor({}, false), std::nullopt);
}

}  // namespace
}  // namespace tolveramin
