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

// A fixture window showing its line in the lowest 40 % of a 960 × 300 game picture, captured
// through the subtitle stream; `frame` is the zone's latest picture.
class ZoneRecognitionX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs scripts/test-env (no DISPLAY)";
    }

    // Starts the window with the font options in `look` and waits for the zone's first frame.
    void start(const QStringList& look)
    {
        ASSERT_TRUE(m_fixture.start(QStringList{QStringLiteral("--title"), QStringLiteral("Fixture game"),
                                                QStringLiteral("--geometry"), QStringLiteral("960x300+30+30"),
                                                QStringLiteral("--text-rect"), QStringLiteral("0,0.6,1,0.4"),
                                                QStringLiteral("--valign"), QStringLiteral("center")}
                                    + look + QStringList{QStringLiteral("--line"), QStringLiteral("Загрузка")}));
        const std::optional<CaptureWindow> window = testing::listedWindow(m_backend, m_fixture.windowID());
        ASSERT_TRUE(window);
        const CaptureTarget target{window->windowID, 0, {}, window->frame.size(), 1.0};
        ASSERT_TRUE(m_stream.start(target, QRectF(0, 0, 1, 0.4)));  // origin at the lower-left corner
        ASSERT_TRUE(waitUntil([&] { return (frame = m_stream.nextFrame()).has_value(); }));
    }

    // Shows `line` in the window and waits until the zone's picture has changed to it.
    [[nodiscard]] bool show(const QString& line)
    {
        const Fingerprint before = SubtitleStream::signature(*frame);
        if (!m_fixture.show(line, ++m_generation)) return false;
        return waitUntil([&] {
            std::optional<QImage> next = m_stream.nextFrame();
            if (!next || SubtitleStream::distance(SubtitleStream::signature(*next), before) < SubtitleStream::kUnchangedDistance)
                return false;
            frame = std::move(next);
            return true;
        });
    }

    void TearDown() override { m_stream.stop(); }

    std::optional<QImage> frame;

private:
    FixtureWindowProcess m_fixture;
    XcbCaptureBackend m_backend;
    SubtitleStream m_stream{m_backend, Clock::system()};
    int m_generation = 1;
};

TEST_F(ZoneRecognitionX11, LinesOfACapturedWindowComeOutExactlyWithTheNameColour)
{
    // Subtitles in the lowest 40 % of a game picture, names in amber.
    start({QStringLiteral("--font-size"), QStringLiteral("30"), QStringLiteral("--name-color"), QStringLiteral("#fac828")});
    if (HasFatalFailure()) return;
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
    for (const Case& c : cases) {
        ASSERT_TRUE(show(c.line)) << c.name << ": the new line never reached the zone";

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
}

// A thin rounded font at 18 px: the engine's first choice for some letters is a look-alike
// («ждол», «аверь», «оважоы»), and the letter it weighed beside it gives the word back.
TEST_F(ZoneRecognitionX11, LettersARoundedFontMisleadsComeBackFromTheEnginesChoices)
{
    start({QStringLiteral("--font-family"), QStringLiteral("Comfortaa Light"), QStringLiteral("--font-size"),
           QStringLiteral("18")});
    if (HasFatalFailure()) return;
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
    for (const Case& c : cases) {
        ASSERT_TRUE(show(c.line)) << c.line.toStdString() << ": the new line never reached the zone";
        const ZoneRecognitionParams params{true, 0.12, kRussian, true};
        const auto reading = ZoneRecognition::recognize(recognizer, *frame, params, clock.now());
        ASSERT_TRUE(reading.ok()) << c.line.toStdString();
        const QStringList read = reading->text.split(QLatin1Char(' '));
        for (const QString& word : c.words) EXPECT_TRUE(read.contains(word)) << (word + QStringLiteral(" in «") + reading->text + QStringLiteral("»")).toStdString();
    }
}

}  // namespace
}  // namespace tolveramin
