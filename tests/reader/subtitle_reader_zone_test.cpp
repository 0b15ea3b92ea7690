// The hub's automatic zone search: published progress and outcome, the zone handed to the
// settings, and the texts of a failed preparation.
#include "reader/subtitle_reader.h"

#include "core/user_defaults.h"
#include "fakes/fake_capture_backend.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_reading_services.h"
#include "fakes/fake_text_recognizer.h"
#include "reader/capture_errors.h"
#include "reader/zone_search.h"
#include "support/qt_print.h"
#include "support/wait.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::waitUntil;

// What the reader passed to writeZone. Top and bottom are fractions of the height counted from the
// top, while the recognizer's boxes count from the bottom.
struct Written {
    double top, bottom, width, center;
};

// Runs whole searches against a fake capture backend and a fake recognizer, so the outcome depends
// only on the window list and the canned text lines below.
class SubtitleReaderZoneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/data")));
        m_capture.listed.displays = {CaptureDisplay{1, QRect(0, 0, 1920, 1080)}};
        CaptureWindow game;
        game.windowID = 21;
        game.appName = QStringLiteral("Witcher3");
        game.title = QStringLiteral("The Witcher 3");
        game.frame = QRect(0, 0, 1280, 720);
        m_capture.listed.windows = {game};
        // The words come from the fake recognizer, so the screenshot only has to be a real image,
        // not a picture of text.
        m_capture.screenshotImage = QImage(64, 36, QImage::Format_RGB32);
        m_recognizer.answer({fakeLine(QStringLiteral("Держись ближе ко мне,"), {0.3, 0.16, 0.7, 0.22}),
                             fakeLine(QStringLiteral("здесь опасно ночью."), {0.35, 0.08, 0.65, 0.14})});
        ReaderServices services;
        services.capture = &m_capture;
        services.reading = m_fakes.services();
        services.reading.recognizer = &m_recognizer;
        services.writeZone = [this](double top, double bottom, double width, double center) {
            m_written.append({top, bottom, width, center});
        };
        // Replaces the real pause: it adds up the requested time and returns at once, so the
        // search doesn't sleep between shots.
        services.zoneShotPause = [this](double seconds) { m_pauses.fetch_add(int(seconds * 1000)); };
        m_reader = std::make_unique<SubtitleReader>(m_defaults, m_clock, QStringList{QStringLiteral("tolveramin")}, services);
    }

    // Both conditions are needed: a result is there and the progress is gone. `!zoneSearch()` asks
    // whether the optional is empty, so a search standing at 0.0 still counts as running. A
    // cancelled search leaves no result and would never satisfy this.
    bool searchEnds()
    {
        return waitUntil([&] { return m_reader->zoneSearchResult().has_value() && !m_reader->zoneSearch(); }, 20000);
    }

    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.path() + QStringLiteral("/defaults.json")};
    FakeClock m_clock;
    FakeCaptureBackend m_capture;
    FakeTextRecognizer m_recognizer;
    FakeReading m_fakes;
    QList<Written> m_written;
    std::atomic<int> m_pauses = 0;  // milliseconds the search paused between shots
    // Declared last, so it is destroyed first, while the fakes it was given pointers to still
    // exist.
    std::unique_ptr<SubtitleReader> m_reader;
};

TEST_F(SubtitleReaderZoneTest, AFoundZoneIsPublishedAndHandedToTheSettings)
{
    // The sources are listed before one is chosen. A window's source ID is its window ID written
    // as text, here 21.
    m_reader->refreshSources();
    m_reader->setSelectedSourceID(QStringLiteral("21"));
    QSignalSpy progress(m_reader.get(), &SubtitleReader::zoneSearchChanged);
    m_reader->findSubtitleZone();
    // The progress is 0.0 as soon as the call returns, and the result is empty until the search
    // ends.
    EXPECT_EQ(m_reader->zoneSearch(), 0.0);
    EXPECT_EQ(m_reader->zoneSearchResult(), std::nullopt);
    ASSERT_TRUE(searchEnds());
    EXPECT_EQ(m_reader->zoneSearchResult(), ZoneSearch::kFound);
    ASSERT_EQ(m_written.size(), 1);
    // Counted from the top, the two text lines reach from 1 - 0.22 = 0.78 to 1 - 0.08 = 0.92. The
    // zone adds 0.05 above and 0.03 below, giving 0.73 and 0.95. Both lines are centred on 0.5.
    EXPECT_NEAR(m_written.first().top, 0.73, 1e-9);
    EXPECT_NEAR(m_written.first().bottom, 0.95, 1e-9);
    EXPECT_NEAR(m_written.first().center, 0.5, 1e-9);
    EXPECT_GE(progress.count(), 8) << "0, six shots, then none";
    // Six shots have five gaps, so 2500 ms in all. There is no pause after the last shot.
    EXPECT_EQ(m_pauses, 5 * 500) << "half a second between the six shots";
}

TEST_F(SubtitleReaderZoneTest, AVanishedWindowSaysSoAndLeavesTheZone)
{
    m_reader->refreshSources();
    m_reader->setSelectedSourceID(QStringLiteral("21"));
    m_capture.listed.windows.clear();  // the window closed after it was chosen
    m_reader->findSubtitleZone();
    ASSERT_TRUE(searchEnds());
    // The result carries either kFound or the text of the failure, so the same property tells the
    // user why no zone was found.
    EXPECT_EQ(m_reader->zoneSearchResult(), CaptureErrors::kWindowGoneText);
    EXPECT_TRUE(m_written.isEmpty());
}

TEST_F(SubtitleReaderZoneTest, ACancelledSearchEndsWithoutWritingTheZoneOrAMessage)
{
    m_reader->refreshSources();
    m_reader->setSelectedSourceID(QStringLiteral("21"));
    m_reader->cancelZoneSearch();  // none running: nothing happens
    EXPECT_EQ(m_reader->zoneSearch(), std::nullopt);
    m_reader->findSubtitleZone();
    ASSERT_EQ(m_reader->zoneSearch(), 0.0);
    m_reader->cancelZoneSearch();
    EXPECT_EQ(m_reader->zoneSearch(), std::nullopt);
    // A cancelled search gives no event to wait for, so the test lets enough time pass for a
    // search that had kept running to finish and write its zone.
    testing::waitUntil([] { return false; }, 1500);  // long enough for the six shots
    EXPECT_TRUE(m_written.isEmpty());
    EXPECT_EQ(m_reader->zoneSearchResult(), std::nullopt);
    EXPECT_EQ(m_reader->zoneSearch(), std::nullopt);
}

}  // namespace
}  // namespace tolveramin
