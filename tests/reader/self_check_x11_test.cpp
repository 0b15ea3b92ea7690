// The self-check on the test X server: a fixture window captured for real, its line read by
// Tesseract, and a black window told apart.
#include "reader/subtitle_reader.h"

#include "core/user_defaults.h"
#include "fakes/fake_reading_services.h"
#include "platform/linux/tesseract_text_recognizer.h"
#include "platform/linux/xcb_capture_backend.h"
#include "support/fixture_window_process.h"
#include "support/qt_print.h"
#include "support/wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::FixtureWindowProcess;
using testing::waitUntil;

// Runs the self-check with the real XCB capture and Tesseract against a window of a separate
// fixture process, while the rest of the reading services stay in memory. For each case the window
// is started first, then the reader lists the sources, selects the window by its ID and runs the
// checks. The rows after the screen access row and the beginning of one detail text are compared.
// Without a DISPLAY the test is skipped.
TEST(SelfCheckX11, TheWindowsPictureAndTextRowsComeFromTheRealWindow)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs the test X server (scripts/test-env)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));

    struct Case {
        const char* name;
        QStringList arguments;
        QStringList rows;   // title=state from the window row on
        QString detail;     // how the picture or text row begins
    };
    // The black window fails at the picture row, yet the run goes on to the text row, which only
    // warns because no text was found.
    const QList<Case> cases = {
        {"a line on screen",
         {QStringLiteral("--background"), QStringLiteral("#204060"), QStringLiteral("--font-size"), QStringLiteral("34"),
          QStringLiteral("--line"), QStringLiteral("Отойди от машины!")},
         {QStringLiteral("Окно=ok"), QStringLiteral("Картинка=ok"), QStringLiteral("Рамка субтитров=ok"),
          QStringLiteral("Текст в рамке=ok")},
         QStringLiteral("Читается: «Отойди от машины!»")},
        {"a black window",
         {QStringLiteral("--background"), QStringLiteral("#000000")},
         {QStringLiteral("Окно=ok"), QStringLiteral("Картинка=fail"), QStringLiteral("Рамка субтитров=ok"),
          QStringLiteral("Текст в рамке=warn")},
         QStringLiteral("Кадр чёрный.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureWindowProcess fixture;
        ASSERT_TRUE(fixture.start(QStringList{QStringLiteral("--title"), QStringLiteral("Fixture check"),
                                              QStringLiteral("--geometry"), QStringLiteral("960x540+20+20")}
                                  + c.arguments));
        XcbCaptureBackend capture;
        TesseractTextRecognizer tesseract;
        UserDefaults defaults(dir.path() + QStringLiteral("/defaults.json"));
        FakeReading fakes;
        // The fixture's line is Russian, so the subtitle language is set to match.
        fakes.settings.subtitles = QStringLiteral("ru");
        ReaderServices services;
        services.capture = &capture;
        services.reading = fakes.services();
        services.reading.recognizer = &tesseract;
        SubtitleReader reader(defaults, Clock::system(), {QStringLiteral("tolveramin")}, services);
        // The listing has to come after the fixture's start, or its window would not be among the
        // sources.
        reader.refreshSources();
        reader.setSelectedSourceID(QString::number(fixture.windowID()));
        // Without this check a selection that fell on another source would be tested unnoticed.
        ASSERT_EQ(reader.selectedSource().windowID, fixture.windowID());

        reader.runChecks();
        ASSERT_TRUE(waitUntil([&] { return !reader.checking(); }, 30000));
        QStringList rows;
        QString detail;
        // Picks the one detail that the case is about: the text row's when a line was read, the
        // picture row's when the window is black. In the expected outcomes the two conditions
        // never hold together.
        for (const CheckItem& item : reader.checkResults()) {
            rows.append(item.title + QStringLiteral("=") + kCheckStateText.rawValue(item.state));
            if (item.title == QStringLiteral("Картинка") && item.state == CheckState::Fail) detail = item.detail;
            if (item.title == QStringLiteral("Текст в рамке") && item.state == CheckState::Ok) detail = item.detail;
        }
        // One access row and the four rows of a case.
        ASSERT_GE(rows.size(), 5);
        EXPECT_EQ(rows.first(), QStringLiteral("Запись экрана=ok"));
        EXPECT_EQ(rows.mid(1, c.rows.size()), c.rows);
        EXPECT_TRUE(detail.startsWith(c.detail)) << detail.toStdString();
    }
}

}  // namespace
}  // namespace tolveramin
