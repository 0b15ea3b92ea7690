// The scan step on a fake clock: frames from a capture backend in memory through the real
// subtitle stream, recognition in memory, and every wait moving the clock.
#include "reader/scan_loop.h"

#include "core/diagnostics.h"
#include "fakes/fake_capture_backend.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_reading_services.h"
#include "fakes/fake_sleeper.h"
#include "fakes/fake_zone_reader.h"
#include "platform/thermal_state.h"
#include "reader/reading_settings.h"

#include <QCoroTask>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using End = ScanLoop::StepEnd;

class FakeScanHost final : public ScanHost {
public:
    bool isRunning() const override { return running; }
    CaptureSource selectedSource() const override { return source; }
    QCoro::Task<Result<void>> prepareCapture() override
    {
        ++prepares;
        co_return Result<void>{};
    }
    std::optional<QString> autoPauseReason() override { return pauseReason; }
    std::optional<QString> autoPaused() const override { return paused; }
    void setAutoPaused(const std::optional<QString>& reason) override { paused = reason; }
    void setStatus(const QString& s) override { status = s; }
    std::optional<CaptureTarget> captureTarget() const override { return target; }
    std::optional<quint32> capturedWindowID() const override { return target ? target->windowID : std::nullopt; }
    bool streamWindowVisible() const override { return true; }
    void checkCaptureHealth() override { ++healthChecks; }
    QCoro::Task<void> startAudioWhenStreaming() override { co_return; }
    bool livePreviewIsLive() const override { return live; }
    void refreshStillPreview() override { ++stills; }
    std::optional<float> detectedPitch() const override { return pitch; }
    void setDetectedPitch(std::optional<float> p) override { pitch = p; }
    void handleCandidate(const QString& text, SteadyTime seenAt) override
    {
        candidates << text;
        seenAts << seenAt;
    }
    void addNameInks(const QList<NameInk>& inks) override { names += inks; }
    QString lastRecognizedText() const override { return {}; }
    std::optional<SteadyTime> settlesAt() const override { return settles; }
    void logSpeed(ScanCounters&) override { ++speedLogs; }

    bool running = true;
    CaptureSource source = CaptureSource::wholeScreen();
    std::optional<QString> pauseReason;
    std::optional<QString> paused;
    QString status;
    std::optional<CaptureTarget> target = CaptureTarget{std::nullopt, 1, {}, QSize(1280, 720), 1.0};
    bool live = true;
    std::optional<float> pitch;
    std::optional<SteadyTime> settles;  // when line assembly's held line settles
    QStringList candidates;
    QList<SteadyTime> seenAts;  // when the zone showed each text
    QList<NameInk> names;
    int prepares = 0, healthChecks = 0, stills = 0, speedLogs = 0;
};

class FakeThermalState final : public ThermalState {
public:
    ThermalLevel level() override { return current; }
    ThermalLevel current = ThermalLevel::Nominal;
};

// A zone frame with `bars` bright bars of text-like size; different counts differ clearly.
QImage zoneFrame(int bars)
{
    QImage image(480, 120, QImage::Format_RGB32);
    image.fill(QColor(20, 20, 20));
    QPainter painter(&image);
    for (int i = 0; i < bars; ++i) painter.fillRect(20 + i * 45, 40, 30, 30, Qt::white);
    return image;
}

class ScanLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()));
        m_loop.setThermalState(&m_thermal);
    }

    // Puts a new frame into the stream (starting it with a first step when needed).
    void show(const QImage& frame)
    {
        if (!m_stream.running()) {
            ASSERT_EQ(step(), End::NoFrame);
        }
        ASSERT_TRUE(m_capture.deliver(FrameStatus::Complete, frame));
    }
    End step() { return QCoro::waitFor(m_loop.step()); }
    // Steps until the step ends as `end` (at most 1000 steps); false when it never does.
    bool stepUntil(End end)
    {
        for (int i = 0; i < 1000; ++i)
            if (step() == end) return true;
        return false;
    }
    QString log() const
    {
        QFile file(m_dir.path() + QStringLiteral("/TOLVERAMIN/diagnostics.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    FakeClock m_clock;
    FakeSleeper m_sleeper{m_clock};
    FakeCaptureBackend m_capture;
    SubtitleStream m_stream{m_capture, m_clock};
    FakeZoneReader m_zones;
    PlainReadingSettings m_settings;
    FakeScanHost m_host;
    FakeThermalState m_thermal;
    ScanLoop m_loop{m_clock, m_sleeper, m_settings, m_stream, m_zones, m_host};
};

TEST(ScanLoopRules, RecognitionInterval)
{
    struct Case {
        bool video, hot;
        int same;
        double seconds;
    };
    const Case cases[] = {{false, false, 0, 0.2}, {false, false, 2, 0.2}, {false, false, 3, 0.4}, {false, true, 0, 0.33},
                          {false, true, 5, 0.33}, {true, false, 9, 0.0},  {true, true, 0, 0.25}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ScanLoop::recognitionInterval(c.video, c.hot, c.same), c.seconds)
            << c.video << c.hot << c.same;
}

TEST(ScanLoopRules, RecognitionLanguages)
{
    struct Case {
        bool video;
        std::optional<QString> videoLanguage;
        DubLanguage dub;
        QString subtitles;
        QStringList languages;
    };
    const QStringList ruEn{QStringLiteral("ru-RU"), QStringLiteral("en-US")};
    const std::vector<Case> cases{
        {false, {}, DubLanguage::Russian, QStringLiteral("en"), {QStringLiteral("en-US"), QStringLiteral("ru-RU")}},
        {false, {}, DubLanguage::Ukrainian, QStringLiteral("en"), {QStringLiteral("en-US"), QStringLiteral("ru-RU")}},
        {false, {}, DubLanguage::Spanish, QStringLiteral("auto"), ruEn},
        {false, {}, DubLanguage::Ukrainian, QStringLiteral("ru"), ruEn},
        {false, {}, DubLanguage::Ukrainian, QStringLiteral("uk"),
         {QStringLiteral("uk-UA"), QStringLiteral("ru-RU"), QStringLiteral("en-US")}},
        {false, {}, DubLanguage::Ukrainian, QStringLiteral("auto"),
         {QStringLiteral("ru-RU"), QStringLiteral("uk-UA"), QStringLiteral("en-US")}},
        {true, QStringLiteral("es-ES"), DubLanguage::Russian, QStringLiteral("en"), {QStringLiteral("es-ES")}},
    };
    for (const Case& c : cases) {
        PlainReadingSettings s;
        s.video = c.video;
        s.videoLanguage = c.videoLanguage;
        s.dub = c.dub;
        s.subtitles = c.subtitles;
        EXPECT_EQ(ScanLoop::recognitionLanguages(s), c.languages) << c.subtitles.toStdString();
    }
    PlainReadingSettings autoVideo;
    autoVideo.video = true;
    EXPECT_EQ(ScanLoop::recognitionLanguages(autoVideo).size(), 8);
}

TEST_F(ScanLoopTest, AnUnchangedZoneIsNotRecognisedAgain)
{
    m_zones.text = QStringLiteral("Привет");
    show(zoneFrame(3));
    EXPECT_EQ(step(), End::Recognised);
    // The same picture again (the slot repeats it once), then a new but equal one.
    EXPECT_EQ(step(), End::Unchanged);
    m_clock.advance(1);
    show(zoneFrame(3));
    EXPECT_EQ(step(), End::Unchanged);
    EXPECT_EQ(m_zones.frames.size(), 1);
    // Line assembly still hears the text, at the pace of recognition, to confirm and settle it.
    EXPECT_EQ(m_host.candidates, (QStringList{QStringLiteral("Привет"), QStringLiteral("Привет")}));
}

// A subtitle on a still background: the X server sends no new frame while nothing changes.
TEST_F(ScanLoopTest, AStillPictureKeepsItsTextGoingToLineAssemblyWithoutRecognition)
{
    m_zones.text = QStringLiteral("Стоит на месте");
    show(zoneFrame(3));
    ASSERT_EQ(step(), End::Recognised);
    const SteadyTime recognised = m_clock.now();
    for (int steps = 0; m_host.candidates.size() < 4 && steps < 1000; ++steps) {
        const End end = step();
        ASSERT_TRUE(end == End::NoFrame || end == End::Unchanged);
    }
    EXPECT_EQ(m_host.candidates, QStringList(4, QStringLiteral("Стоит на месте")));
    EXPECT_EQ(m_zones.frames.size(), 1);
    // One hand-off per 0.2 s, the pace of recognition (each up to one step's wait late).
    const double elapsed = secondsBetween(recognised, m_clock.now());
    EXPECT_GE(elapsed, 3 * 0.2);
    EXPECT_LT(elapsed, 3 * (0.2 + ScanLoop::kNoFrameWait) + ScanLoop::kNoFrameWait);
}

// Line assembly holds a line that settles before the next hand-off is due: the still zone's
// text is handed on at the settle time, once, and then at the pace of recognition again.
TEST_F(ScanLoopTest, AStillZoneIsHandedOnWhenTheHeldLineSettles)
{
    m_zones.text = QStringLiteral("Марго: Сверни направо.");
    show(zoneFrame(3));
    ASSERT_EQ(step(), End::Recognised);
    const SteadyTime recognised = m_clock.now();
    m_host.settles = recognised + fromSeconds(0.07);
    QList<SteadyTime> handOffs;
    for (int steps = 0; handOffs.size() < 2 && steps < 1000; ++steps) {
        const qsizetype before = m_host.candidates.size();
        step();
        if (m_host.candidates.size() > before) handOffs << m_clock.now();
    }
    ASSERT_EQ(handOffs.size(), 2);
    EXPECT_GE(secondsBetween(recognised, handOffs[0]), 0.07);
    // Noted after the step's own wait: up to two steps' waits past the settle time, well before 0.2 s.
    EXPECT_LT(secondsBetween(recognised, handOffs[0]), 0.07 + 2 * ScanLoop::kNoFrameWait + 1e-6);
    // The settle time passed stays passed: the next hand-off keeps the 0.2 s pace.
    EXPECT_GE(secondsBetween(handOffs[0], handOffs[1]), 0.2);
    EXPECT_EQ(m_zones.frames.size(), 1);
}

// A still picture: after a second without a new frame the loop looks less often, and the next
// frame brings the quick look back; the pause and the still preview are still seen to.
TEST_F(ScanLoopTest, ALongStillPictureIsLookedAtLessOftenUntilAFrameComes)
{
    m_zones.text = QStringLiteral("Стоит на месте");
    m_host.live = false;
    show(zoneFrame(3));
    ASSERT_EQ(step(), End::Recognised);
    const SteadyTime began = m_clock.now();
    QList<double> firstSecond, later;
    while (secondsBetween(began, m_clock.now()) < 3) {
        const qsizetype before = m_sleeper.waits.size();
        const bool early = secondsBetween(began, m_clock.now()) < ScanLoop::kStillAfterSeconds - 0.1;
        if (step() != End::NoFrame) continue;
        (early ? firstSecond : later) << m_sleeper.waits.mid(before).last();
    }
    ASSERT_FALSE(firstSecond.isEmpty());
    ASSERT_FALSE(later.isEmpty());
    EXPECT_EQ(firstSecond, QList<double>(firstSecond.size(), ScanLoop::kNoFrameWait));
    EXPECT_EQ(later.last(), ScanLoop::kStillNoFrameWait);
    EXPECT_GE(m_host.stills, 1) << "the still preview is refreshed meanwhile";
    m_host.pauseReason = QStringLiteral("игра на паузе");
    EXPECT_EQ(step(), End::Paused);
    m_host.pauseReason.reset();

    show(zoneFrame(4));
    EXPECT_NE(step(), End::NoFrame);
    m_sleeper.waits.clear();
    ASSERT_TRUE(stepUntil(End::NoFrame));
    EXPECT_EQ(m_sleeper.waits.last(), ScanLoop::kNoFrameWait);
}

// A recognition given up after 4 s that ends later: what the zone shows by then decides
// whether its text is used or the zone is read again at once.
TEST_F(ScanLoopTest, ALateResultIsUsedWhileItsZoneIsStillShownElseTheZoneIsReadAgainAtOnce)
{
    struct Case {
        const char* what;
        std::optional<int> shownMeanwhile;  // bars of a frame shown while the task runs
        bool abandoned;                     // the recogniser stopped it at its time limit
        End end;                            // of the first step once it ended
        QStringList handedOn;               // texts handed to line assembly by that step
        int recognitions;
    };
    const Case cases[] = {
        {"the zone unchanged", std::nullopt, false, End::Recognised, {QStringLiteral("Поздно")}, 1},
        {"the same picture again", 3, false, End::Recognised, {QStringLiteral("Поздно")}, 1},
        {"a new line", 6, false, End::Recognised, {QStringLiteral("Новая")}, 2},
        {"the zone emptied", 0, false, End::EmptyZone, {QString()}, 1},
        {"stopped at the limit", std::nullopt, true, End::Recognised, {QStringLiteral("Новая")}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeClock clock;
        FakeSleeper sleeper{clock};
        FakeCaptureBackend capture;
        SubtitleStream stream{capture, clock};
        FakeZoneReader zones;
        FakeScanHost host;
        ScanLoop loop{clock, sleeper, m_settings, stream, zones, host};
        auto run = [&] { return QCoro::waitFor(loop.step()); };
        ASSERT_EQ(run(), End::NoFrame);  // starts the stream

        zones.hold = true;
        ASSERT_TRUE(capture.deliver(FrameStatus::Complete, zoneFrame(3)));
        const SteadyTime shown = clock.now();
        ASSERT_EQ(run(), End::GaveUp);
        if (c.shownMeanwhile) {
            ASSERT_TRUE(capture.deliver(FrameStatus::Complete, zoneFrame(*c.shownMeanwhile)));
            End end = End::NoFrame;
            for (int i = 0; i < 100 && end == End::NoFrame; ++i) end = run();  // the stream hands it out
            EXPECT_TRUE(end == End::Busy || end == End::EmptyZone) << int(end);
        }
        host.candidates.clear();
        host.seenAts.clear();
        clock.advance(2);
        ZoneReading late{QStringLiteral("Поздно"), {}};
        late.abandoned = c.abandoned;
        zones.finish(late);
        zones.hold = false;
        zones.text = QStringLiteral("Новая");
        // At once: no interval, no newer frame needed.
        EXPECT_EQ(run(), c.end);
        EXPECT_EQ(host.candidates, c.handedOn);
        EXPECT_EQ(zones.frames.size(), c.recognitions);
        if (c.handedOn == QStringList{QStringLiteral("Поздно")}) {
            // Its delay counts from when the zone showed the line, not from the late result.
            EXPECT_EQ(host.seenAts, QList<SteadyTime>{shown});
        }
    }
}

// The time handed on with a text is that of the first frame whose zone changed, however long
// recognition and the interval take.
TEST_F(ScanLoopTest, ATextCarriesTheTimeItsZoneFirstChanged)
{
    m_zones.text = QStringLiteral("Первая");
    show(zoneFrame(2));
    ASSERT_EQ(step(), End::Recognised);
    // The next line appears within the interval: it waits, and is read when due.
    m_clock.advance(0.05);
    m_zones.text = QStringLiteral("Вторая");
    show(zoneFrame(5));
    const SteadyTime appeared = m_clock.now();
    ASSERT_EQ(step(), End::TooEarly);
    ASSERT_TRUE(stepUntil(End::Recognised));
    ASSERT_EQ(m_host.candidates.last(), QStringLiteral("Вторая"));
    EXPECT_EQ(m_host.seenAts.last(), appeared);
    EXPECT_GT(m_clock.now(), appeared);
    // An unchanged zone hands the same text on again with the same time.
    m_clock.advance(1);
    show(zoneFrame(5));
    ASSERT_EQ(step(), End::Unchanged);
    EXPECT_EQ(m_host.candidates.last(), QStringLiteral("Вторая"));
    EXPECT_EQ(m_host.seenAts.last(), appeared);
}

TEST(ScanLoopRules, TheCauseOfASlowRecognition)
{
    struct Case {
        double load;
        int cores;
        const char* policy;
        const char* limit;
        const char* cause;
    };
    const Case cases[] = {
        {8.2, 4, "PASSIVE", "1", "machine busy: load 8.2 on 4 cores"},
        {4.0, 4, "passive", "1", "machine busy: load 4.0 on 4 cores"},
        {0.5, 4, "PASSIVE", "1", "machine not busy (load 0.5 on 4 cores): recognition itself is slow"},
        {30.0, 0, "PASSIVE", "1", "machine busy: load 30.0 on 1 cores"},
        {9.0, 4, "ACTIVE", "8", "machine busy: load 9.0 on 4 cores; OpenMP threads may spin: OMP_WAIT_POLICY=ACTIVE OMP_THREAD_LIMIT=8"},
        {9.0, 4, "", "1", "machine busy: load 9.0 on 4 cores; OpenMP threads may spin: OMP_WAIT_POLICY=unset"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScanLoop::slowCause(c.load, c.cores, QString::fromLatin1(c.policy), QString::fromLatin1(c.limit)),
                  QString::fromLatin1(c.cause));
}

TEST_F(ScanLoopTest, AnEmptyZoneHandsOnAnEmptyTextAndForgetsTheLastPicture)
{
    m_zones.text = QStringLiteral("Привет");
    show(zoneFrame(3));
    ASSERT_EQ(step(), End::Recognised);
    m_clock.advance(1);
    show(zoneFrame(0));
    EXPECT_EQ(step(), End::EmptyZone);
    EXPECT_EQ(m_host.candidates.last(), QString());
    // Two lit cells are still empty.
    QImage two = zoneFrame(0);
    QPainter(&two).fillRect(0, 0, 4, 4, Qt::white);
    show(two);
    EXPECT_EQ(step(), End::EmptyZone);
    // The subtitle comes back unchanged and is read again at once, the fingerprint forgotten.
    m_clock.advance(1);
    show(zoneFrame(3));
    EXPECT_EQ(step(), End::Recognised);
    EXPECT_EQ(m_zones.frames.size(), 2);
    EXPECT_EQ(m_loop.counters().emptyFrames, 2);
}

TEST_F(ScanLoopTest, TheIntervalRisesAfterThreeEqualResultsAndFallsBackOnADifferentOne)
{
    m_zones.text = QStringLiteral("Одна и та же строка");
    // The background moves, the text stays: every frame differs.
    for (int i = 0; i < 4; ++i) {
        show(zoneFrame(1 + i % 2 * 3));
        ASSERT_EQ(step(), End::Recognised) << i;
        m_clock.advance(0.21);
    }
    ASSERT_EQ(m_loop.sameOCRCount(), 3);
    show(zoneFrame(8));
    EXPECT_EQ(step(), End::TooEarly);  // 0.21 s: the interval is 0.4 s now
    m_clock.advance(0.2);
    EXPECT_EQ(step(), End::Recognised);

    m_zones.text = QStringLiteral("Другая строка");
    m_clock.advance(0.41);
    show(zoneFrame(2));
    ASSERT_EQ(step(), End::Recognised);
    EXPECT_EQ(m_loop.sameOCRCount(), 0);
    m_clock.advance(0.21);
    show(zoneFrame(5));
    EXPECT_EQ(step(), End::Recognised);  // back to 0.2 s
}

TEST_F(ScanLoopTest, AHotMachineRecognisesEveryThirdOfASecond)
{
    m_thermal.current = ThermalLevel::Serious;
    m_zones.text = QStringLiteral("Строка");
    show(zoneFrame(2));
    ASSERT_EQ(step(), End::Recognised);
    m_clock.advance(0.3);
    show(zoneFrame(5));
    EXPECT_EQ(step(), End::TooEarly);
    m_clock.advance(0.02);
    EXPECT_EQ(step(), End::Recognised);
}

TEST_F(ScanLoopTest, ASlowRecognitionIsGivenUpAfterFourSecondsAndFramesAreSkippedMeanwhile)
{
    m_zones.hold = true;
    show(zoneFrame(3));
    const SteadyTime launched = m_clock.now();
    EXPECT_EQ(step(), End::GaveUp);
    EXPECT_NEAR(secondsBetween(launched, m_clock.now()), 4.0, 0.01);
    EXPECT_EQ(m_host.status, ScanLoop::kSlowStatus);
    EXPECT_TRUE(log().contains(QStringLiteral("ocr slow: text recognition >4s, waiting for it — machine ")));
    EXPECT_TRUE(m_loop.ocrBusy());

    // Until it ends (6 s after its start), changed frames wait for it.
    show(zoneFrame(6));
    EXPECT_EQ(step(), End::Busy);
    m_clock.advance(6 - secondsBetween(launched, m_clock.now()));
    m_zones.finish(ZoneReading{QStringLiteral("Поздно"), {}});
    EXPECT_FALSE(m_loop.ocrBusy());
    EXPECT_TRUE(m_host.candidates.isEmpty());

    // The next step tells the end of the stall once and reads the new zone (the late result of
    // the old one is dropped); slow again within 30 s, the note is not repeated.
    show(zoneFrame(2));
    EXPECT_EQ(step(), End::GaveUp);
    EXPECT_TRUE(m_host.candidates.isEmpty());
    EXPECT_EQ(m_host.status, QStringLiteral("Читаю субтитры: ") + m_host.source.label());
    EXPECT_EQ(log().count(QStringLiteral("ocr slow: recognition back after 6.0 s")), 1);
    EXPECT_EQ(log().count(QStringLiteral("ocr slow: text recognition")), 1);
    m_zones.finish(ZoneReading{});
    // The end of a stall that was not told is not told either.
    m_host.status.clear();
    m_clock.advance(1);
    show(zoneFrame(5));
    EXPECT_EQ(step(), End::GaveUp);
    m_zones.finish(ZoneReading{});
    EXPECT_EQ(log().count(QStringLiteral("ocr slow: recognition back")), 1);
    EXPECT_EQ(m_host.status, QString());

    m_clock.advance(31);
    show(zoneFrame(4));
    EXPECT_EQ(step(), End::GaveUp);
    EXPECT_EQ(m_host.status, ScanLoop::kSlowStatus);
    EXPECT_EQ(log().count(QStringLiteral("ocr slow: text recognition")), 2);
    // However long it lasts, one stall is told once.
    for (int i = 0; i < 5; ++i) {
        m_clock.advance(31);
        show(zoneFrame(1 + i));
        EXPECT_EQ(step(), End::Busy);
    }
    EXPECT_EQ(log().count(QStringLiteral("ocr slow: text recognition")), 2);
}

TEST_F(ScanLoopTest, VideoModeRecognisesWithoutIntervalWideAndWithoutNames)
{
    m_settings.video = true;
    m_zones.text = QStringLiteral("Caption");
    show(zoneFrame(2));
    m_sleeper.waits.clear();
    ASSERT_EQ(step(), End::Recognised);
    EXPECT_TRUE(m_sleeper.waits.contains(ScanLoop::kVideoHandOffSeconds));
    EXPECT_DOUBLE_EQ(m_zones.params.last().centerTolerance, 0.3);
    EXPECT_FALSE(m_zones.params.last().wantNames);
    show(zoneFrame(5));
    EXPECT_EQ(step(), End::Recognised);  // no interval at all
    EXPECT_EQ(log().count(QStringLiteral("ocr sees: Caption")), 1);  // at most every 2 s

    m_settings.video = false;
    m_clock.advance(1);
    show(zoneFrame(1));
    ASSERT_EQ(step(), End::Recognised);
    EXPECT_DOUBLE_EQ(m_zones.params.last().centerTolerance, 0.12);
    EXPECT_TRUE(m_zones.params.last().wantNames);
}

TEST_F(ScanLoopTest, StillPreviewAndPitchReadOutAreRefreshedAtTheirPace)
{
    ReadingLog calls;
    FakePitchMonitor pitch(calls);
    m_loop.setPitchMonitor(&pitch);
    pitch.pitch = 180.0f;
    EXPECT_EQ(step(), End::NoFrame);
    EXPECT_EQ(m_host.stills, 0);  // the live preview shows the window
    EXPECT_EQ(m_host.pitch, 180.0f);

    m_host.live = false;
    pitch.pitch = 183.0f;  // less than 5 Hz: the read-out stays
    m_clock.advance(0.6);
    step();
    EXPECT_EQ(m_host.stills, 1);
    EXPECT_EQ(m_host.pitch, 180.0f);
    step();  // too soon for either
    EXPECT_EQ(m_host.stills, 1);
    EXPECT_EQ(pitch.estimates, 2);
    pitch.pitch = 186.0f;
    m_clock.advance(2.1);
    step();
    EXPECT_EQ(m_host.stills, 2);
    EXPECT_EQ(m_host.pitch, 186.0f);
    pitch.pitch.reset();
    m_clock.advance(0.6);
    step();
    EXPECT_EQ(m_host.pitch, std::nullopt);

    m_settings.audioDetection = false;
    m_clock.advance(1);
    step();
    EXPECT_EQ(pitch.estimates, 4);
}

TEST_F(ScanLoopTest, AnAutomaticPauseIsLoggedOnceAndItsEndOnce)
{
    m_host.pauseReason = QStringLiteral("картинка стоит (пауза, меню или карта)");
    EXPECT_EQ(step(), End::Paused);
    EXPECT_EQ(step(), End::Paused);
    m_host.pauseReason = QStringLiteral("PS5 пропала из сети — жду, когда вернётся");
    EXPECT_EQ(step(), End::Paused);
    EXPECT_EQ(m_host.paused, m_host.pauseReason);
    EXPECT_EQ(m_host.status, QStringLiteral("Пауза: PS5 пропала из сети — жду, когда вернётся"));
    EXPECT_EQ(log().count(QStringLiteral("auto-pause: ")), 1);
    m_host.pauseReason.reset();
    EXPECT_NE(step(), End::Paused);
    EXPECT_EQ(m_host.paused, std::nullopt);
    EXPECT_EQ(m_host.status, QStringLiteral("Читаю субтитры: Весь экран"));
    EXPECT_EQ(log().count(QStringLiteral("auto-pause: resumed")), 1);
}

TEST_F(ScanLoopTest, AChangedZoneReaimsTheRunningStreamAndAFreshStreamIsStartedOnRequest)
{
    EXPECT_EQ(step(), End::NoFrame);
    m_settings.zone = QRectF(0.1, 0.1, 0.8, 0.2);
    step();
    ASSERT_EQ(m_capture.started().size(), 1);
    EXPECT_EQ(m_capture.started().first().updates.size(), 1);
    m_loop.requestFreshStream();
    step();
    EXPECT_EQ(m_capture.started().size(), 2);
    EXPECT_EQ(m_capture.runningStreams(), 1);

    m_capture.startFailure = Failure{FailureKind::Io, QStringLiteral("нет кадров"), QStringLiteral("capture: failed")};
    m_loop.requestFreshStream();
    EXPECT_EQ(step(), End::StreamFailed);
    EXPECT_EQ(m_host.status, QStringLiteral("Не удалось запустить поток кадров: нет кадров"));
}

}  // namespace
}  // namespace tolveramin
