// The whole road from a game's window to the zone's text: the fixture window program under the
// test environment's X server, captured by the X11 backend through the subtitle stream and read
// by Tesseract with the zone's rules.
#include "reader/zone_recognition.h"

#include "fakes/fake_clock.h"
#include "platform/linux/tesseract_text_recognizer.h"
#include "platform/linux/xcb_capture_backend.h"
#include "reader/subtitle_stream.h"
#include "support/fixture_window_process.h"
#include "support/listed_window.h"
#include "support/qt_print.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::FixtureWindowProcess;
using testing::waitUntil;

const QStringList kRussian{QStringLiteral("ru-RU"), QStringLiteral("en-US")};
const QStringList kUkrainian{QStringLiteral("uk-UA"), QStringLiteral("ru-RU"), QStringLiteral("en-US")};
const QStringList kEnglish{QStringLiteral("en-US"), QStringLiteral("ru-RU")};

TEST(ZoneRecognitionX11, LinesOfACapturedWindowComeOutExactlyWithTheNameColour)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs scripts/test-env (no DISPLAY)";
    FixtureWindowProcess fixture;
    // Subtitles in the lowest 40 % of a game picture, names in amber.
    ASSERT_TRUE(fixture.start({QStringLiteral("--title"), QStringLiteral("Fixture game"), QStringLiteral("--geometry"),
                               QStringLiteral("960x300+30+30"), QStringLiteral("--text-rect"),
                               QStringLiteral("0,0.6,1,0.4"), QStringLiteral("--valign"), QStringLiteral("center"),
                               QStringLiteral("--font-size"), QStringLiteral("30"), QStringLiteral("--name-color"),
                               QStringLiteral("#fac828"), QStringLiteral("--line"), QStringLiteral("Загрузка")}));
    XcbCaptureBackend backend;
    const std::optional<CaptureWindow> window = testing::listedWindow(backend, fixture.windowID());
    ASSERT_TRUE(window);
    const CaptureTarget target{window->windowID, 0, {}, window->frame.size(), 1.0};
    SubtitleStream stream(backend, Clock::system());
    ASSERT_TRUE(stream.start(target, QRectF(0, 0, 1, 0.4)));  // origin at the lower-left corner
    std::optional<QImage> frame;
    ASSERT_TRUE(waitUntil([&] { return (frame = stream.nextFrame()).has_value(); }));

    TesseractTextRecognizer recognizer;
    FakeClock clock;
    struct Case {
        const char* name;
        QString line;
        QStringList languages;
        std::optional<QString> nameBucket;  // of "Name:" in amber (250, 200, 40)
    };
    const QList<Case> cases{
        {"russian", QStringLiteral("Где мои деньги, Джонни? Отвечай быстро."), kRussian, {}},
        {"ukrainian", QStringLiteral("Єдине, що я бачив, це їжак і сніг."), kUkrainian, {}},
        {"english", QStringLiteral("Where did you hide the key, Johnny?"), kEnglish, {}},
        {"named", QStringLiteral("Имя: текст этой реплики здесь."), kRussian, QStringLiteral("761")},
    };
    int generation = 1;
    for (const Case& c : cases) {
        const Fingerprint before = SubtitleStream::signature(*frame);
        ASSERT_TRUE(fixture.show(c.line, ++generation)) << c.name;
        ASSERT_TRUE(waitUntil([&] {
            std::optional<QImage> next = stream.nextFrame();
            if (!next || SubtitleStream::distance(SubtitleStream::signature(*next), before) < SubtitleStream::kUnchangedDistance)
                return false;
            frame = std::move(next);
            return true;
        })) << c.name << ": the new line never reached the zone";

        const ZoneRecognitionParams params{true, 0.12, c.languages, true};
        const auto reading = ZoneRecognition::recognize(recognizer, *frame, params, clock.now());
        ASSERT_TRUE(reading.ok()) << c.name;
        EXPECT_EQ(reading->text, c.line) << c.name;
        ASSERT_TRUE(reading->names.has_value());
        if (!c.nameBucket) {
            EXPECT_TRUE(reading->names->isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(reading->names->size(), 1) << c.name;
        EXPECT_EQ(reading->names->first().name, QStringLiteral("имя"));
        EXPECT_EQ(NameInks::bucket(reading->names->first().color), *c.nameBucket);
    }
    stream.stop();
}

// A thin rounded font at 18 px: the engine's first choice for some letters is a look-alike
// («ждол», «аверь», «оважоы»), and the letter it weighed beside it gives the word back.
TEST(ZoneRecognitionX11, LettersARoundedFontMisleadsComeBackFromTheEnginesChoices)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs scripts/test-env (no DISPLAY)";
    FixtureWindowProcess fixture;
    ASSERT_TRUE(fixture.start({QStringLiteral("--title"), QStringLiteral("Fixture game"), QStringLiteral("--geometry"),
                               QStringLiteral("960x300+30+30"), QStringLiteral("--text-rect"),
                               QStringLiteral("0,0.6,1,0.4"), QStringLiteral("--valign"), QStringLiteral("center"),
                               QStringLiteral("--font-family"), QStringLiteral("Comfortaa Light"), QStringLiteral("--font-size"),
                               QStringLiteral("18"), QStringLiteral("--line"), QStringLiteral("Загрузка")}));
    XcbCaptureBackend backend;
    const std::optional<CaptureWindow> window = testing::listedWindow(backend, fixture.windowID());
    ASSERT_TRUE(window);
    const CaptureTarget target{window->windowID, 0, {}, window->frame.size(), 1.0};
    SubtitleStream stream(backend, Clock::system());
    ASSERT_TRUE(stream.start(target, QRectF(0, 0, 1, 0.4)));
    std::optional<QImage> frame;
    ASSERT_TRUE(waitUntil([&] { return (frame = stream.nextFrame()).has_value(); }));

    TesseractTextRecognizer recognizer;
    FakeClock clock;
    struct Case {
        QString line;
        QStringList words;  // that come out whole
    };
    const QList<Case> cases{
        {QStringLiteral("Он ждал в лесу лишь до утра."), {QStringLiteral("ждал"), QStringLiteral("лесу"), QStringLiteral("утра.")}},
        {QStringLiteral("Вдруг в дверь постучали дважды."), {QStringLiteral("дверь"), QStringLiteral("постучали"), QStringLiteral("дважды.")}},
    };
    int generation = 1;
    for (const Case& c : cases) {
        const Fingerprint before = SubtitleStream::signature(*frame);
        ASSERT_TRUE(fixture.show(c.line, ++generation)) << c.line.toStdString();
        ASSERT_TRUE(waitUntil([&] {
            std::optional<QImage> next = stream.nextFrame();
            if (!next || SubtitleStream::distance(SubtitleStream::signature(*next), before) < SubtitleStream::kUnchangedDistance)
                return false;
            frame = std::move(next);
            return true;
        })) << c.line.toStdString() << ": the new line never reached the zone";
        const ZoneRecognitionParams params{true, 0.12, kRussian, true};
        const auto reading = ZoneRecognition::recognize(recognizer, *frame, params, clock.now());
        ASSERT_TRUE(reading.ok()) << c.line.toStdString();
        const QStringList read = reading->text.split(QLatin1Char(' '));
        for (const QString& word : c.words) EXPECT_TRUE(read.contains(word)) << (word + QStringLiteral(" in «") + reading->text + QStringLiteral("»")).toStdString();
    }
    stream.stop();
}

}  // namespace
}  // namespace tolveramin
