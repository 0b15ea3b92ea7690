// Reading end to end: the fixture window on the test X server, the real capture, the real
// subtitle stream and Tesseract, and line assembly; only line voicing is a recording fake.
#include "reader/subtitle_reader.h"

#include "core/user_defaults.h"
#include "fakes/fake_reading_services.h"
#include "platform/linux/tesseract_text_recognizer.h"
#include "platform/linux/xcb_capture_backend.h"
#include "reader/scan_loop.h"
#include "support/fixture_window_process.h"
#include "support/wait.h"

#include <QFile>
#include <QTemporaryDir>

#include "support/qt_print.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tolveramin {
namespace {

using testing::FixtureWindowProcess;
using testing::waitUntil;

// Counts the recognitions it hands on to the real recogniser.
class CountingRecognizer final : public TextRecognizer {
public:
    // Keeps a reference only, so the inner recogniser must outlive this one; the test declares it
    // first.
    explicit CountingRecognizer(TextRecognizer& inner) : m_inner(inner) {}
    Result<QList<RecognizedLine>> recognize(const QImage& image, const RecognitionOptions& options) override
    {
        // Counted before the call is handed on, so a recognition that fails or is still under way
        // is in the count.
        ++calls;
        return m_inner.recognize(image, options);
    }
    void prepare(const QStringList& languages) override { m_inner.prepare(languages); }
    std::atomic<int> calls{0};

private:
    TextRecognizer& m_inner;
};

TEST(ReadingX11, EachNewLineOfTheWindowReachesLineAssemblyOnceInOrder)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs the test X server (scripts/test-env)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));

    FixtureWindowProcess fixture;
    ASSERT_TRUE(fixture.start({QStringLiteral("--title"), QStringLiteral("Fixture game"), QStringLiteral("--wm-class"),
                               QStringLiteral("FixtureGame"), QStringLiteral("--geometry"), QStringLiteral("960x540+20+20"),
                               QStringLiteral("--font-size"), QStringLiteral("34"), QStringLiteral("--text-rect"),
                               QStringLiteral("0,0.7,1,0.3")}));

    XcbCaptureBackend capture;
    TesseractTextRecognizer tesseract;
    CountingRecognizer recognizer(tesseract);
    // The settings file lies in the fresh temporary directory, so the reader starts without any
    // stored choices.
    UserDefaults defaults(dir.path() + QStringLiteral("/defaults.json"));
    FakeReading fakes;
    fakes.settings.subtitles = QStringLiteral("ru");
    fakes.settings.unique = false;
    ReaderServices services;
    services.capture = &capture;
    services.reading = fakes.services();
    services.reading.recognizer = &recognizer;
    // Declared after everything it is given pointers to, so it is destroyed first, even when an
    // assertion leaves the test early.
    SubtitleReader reader(defaults, Clock::system(), {QStringLiteral("tolveramin")}, services);

    reader.refreshSources();
    // The source is chosen by the window's number written as text. The check after it makes sure
    // the choice found the fixture window before reading starts.
    reader.setSelectedSourceID(QString::number(fixture.windowID()));
    ASSERT_EQ(reader.selectedSource().windowID, fixture.windowID());
    reader.start();
    ASSERT_TRUE(reader.isRunning()) << reader.status().toStdString();

    const QStringList lines{QStringLiteral("Нам нужно уходить отсюда."), QStringLiteral("Я не знаю, что тут происходит."),
                            QStringLiteral("Отойди от машины!")};
    int generation = 1;
    for (const QString& line : lines) {
        ASSERT_TRUE(fixture.show(line, ++generation));
        ASSERT_TRUE(waitUntil([&] { return fakes.voicing.spoken.size() > lines.indexOf(line); }, 20000))
            << "not voiced: " << line.toStdString() << "; status " << reader.status().toStdString() << "; shown "
            << reader.sourceText().toStdString() << "; recognitions " << recognizer.calls << "; steps "
            << reader.scanLoop().steps() << "\n" << [&] {
                   QFile log(dir.path() + QStringLiteral("/TOLVERAMIN/diagnostics.log"));
                   return log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string();
               }();
        // The line stays on screen: the unchanged zone costs no recognition.
        const int recognitions = recognizer.calls;
        // The wait goes by the loop's own steps instead of by time: 60 more steps must pass
        // without one more recognition, which shows that the loop was running and still found
        // nothing to read.
        const quint64 steps = reader.scanLoop().steps();
        ASSERT_TRUE(waitUntil([&] { return reader.scanLoop().steps() >= steps + 60; }, 10000));
        EXPECT_EQ(recognizer.calls, recognitions) << line.toStdString();
        // An empty picture between the lines lets each one appear anew. The counter goes up for
        // blanks too: the lines get 2, 4 and 6, the blanks 3, 5 and 7.
        ASSERT_TRUE(fixture.show(QString(), ++generation));  // the subtitle goes away
    }
    // The waits above accept more lines than expected; this comparison is what catches a line
    // voiced twice, misread or out of order.
    EXPECT_EQ(fakes.voicing.spoken, lines);
    reader.stop();
}

}  // namespace
}  // namespace tolveramin
