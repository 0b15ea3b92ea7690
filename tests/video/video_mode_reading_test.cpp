/*
 * Runs a SubtitleReader with VideoModeReading attached, over a fake clock, capture, sound and
 * voicing, to check what a video run starts, feeds and stops. In the speech method the window's
 * sound goes through the sound sink to a listener, whose phrases return through its own sink and
 * reach the voicing on the main thread. In the subtitle method no listener is made and captions
 * are read instead. The fixture builds the reader on first use, so a test has to set its flags
 * before it selects a source.
 */
#include "video/video_mode_reading.h"

#include "core/user_defaults.h"
#include "fakes/fake_capture_backend.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_reading_services.h"
#include "fakes/fake_sleeper.h"
#include "fakes/fake_zone_reader.h"
#include "reader/subtitle_reader.h"
#include "video/video_activity.h"
#include "video/video_settings.h"
#include "video/video_speakers.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tolveramin {
namespace {

// A speech listener that records what it is told and hands over the phrases of the test.
class FakeVideoListener final : public VideoListener {
public:
    // Kept apart from the listener and shared with the test, so it can still be read after the
    // mode has dropped the listener.
    struct Record {
        QString quality;
        std::optional<SteadyTime> origin;
        QStringList languages;
        int stops = 0;
        std::size_t fed = 0;
        // Lets the test speak for the listener by calling this from a thread of its own.
        PhraseSink sink;
    };
    // With a failure given, start returns it; without one the listener starts.
    explicit FakeVideoListener(std::shared_ptr<Record> record, std::optional<Failure> failure)
        : m_record(std::move(record)), m_failure(std::move(failure))
    {
    }
    void setOnPhrase(PhraseSink sink) override { m_record->sink = std::move(sink); }
    void setOrigin(SteadyTime origin) override { m_record->origin = origin; }
    QCoro::Task<Result<void>> start(QString language) override
    {
        // Noted before the failure is returned, so a refused start is recorded too.
        m_record->languages << language;
        if (m_failure) co_return *m_failure;
        co_return Result<void>{};
    }
    QCoro::Task<void> stop() override
    {
        ++m_record->stops;
        co_return;
    }
    // Called on the sound's thread without a lock; the tests join that thread before they read the
    // count.
    void feed(std::span<const float> samples, double) override { m_record->fed += samples.size(); }

private:
    std::shared_ptr<Record> m_record;
    std::optional<Failure> m_failure;
};

// Its numbers return in the tests: 31 is the source id they select, and 5151 is the process whose
// sound is expected to be taken.
CaptureWindow playerWindow()
{
    CaptureWindow w;
    w.windowID = 31;
    w.appName = QStringLiteral("firefox");
    w.title = QStringLiteral("Movie — Mozilla Firefox");
    w.bundleID = QStringLiteral("firefox");
    w.pid = 5151;
    w.frame = QRect(0, 0, 1280, 720);
    return w;
}

class VideoModeReadingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Keeps data files inside the temporary folder and out of the user's own. It is set before
        // the reader is built.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/data")));
        m_capture.listed.displays = {CaptureDisplay{1, QRect(0, 0, 1920, 1080)}};
        m_capture.listed.windows = {playerWindow()};
        m_video.setModeText(QStringLiteral("video"));
        m_video.setMethodText(QStringLiteral("speech"));
        m_video.setSource(QStringLiteral("de"));
        // The fake reading services carry their own copy of the video choices, so a test that
        // changes the method has to change it both here and in m_video.
        m_fakes.settings.video = true;
        m_fakes.settings.videoSpeech = true;
    }

    // Builds the mode and the reader once and returns the same reader until it is reset. The two
    // refer to each other, so the order is fixed: the mode is made first, the reader gets a
    // pointer to it through its services, and attach then gives the mode its reader.
    SubtitleReader& reader()
    {
        if (m_reader) return *m_reader;
        VideoModeReading::Parts parts;
        parts.clock = &m_clock;
        parts.sleeper = &m_sleeper;
        parts.video = &m_video;
        parts.gameAudio = &m_fakes.audio;
        parts.activity = &m_activity;
        parts.speakers = &m_speakers;
        // Without this the factory stays empty, which stands for a build with no listener. The
        // flag is read only while the reader is being built.
        if (m_withListener)
            parts.makeListener = [this](const QString& quality) -> std::unique_ptr<VideoListener> {
                // Each new listener gets a new record, and the pointer stays null until one is
                // made; the tests use that to show that no listener was wanted.
                m_listener = std::make_shared<FakeVideoListener::Record>();
                m_listener->quality = quality;
                return std::make_unique<FakeVideoListener>(m_listener, m_listenerFailure);
            };
        parts.localQuality = [] { return QStringLiteral("4bit"); };
        parts.duckingActive = [this] { return m_ducking; };
        parts.onStart = [this] { ++m_starts; };
        m_mode = std::make_unique<VideoModeReading>(std::move(parts));
        ReaderServices services;
        services.capture = &m_capture;
        services.reading = m_fakes.services();
        // These three replace what the fake services brought along, so they have to come after the
        // assignment above.
        services.reading.sleeper = &m_sleeper;
        services.reading.zoneReader = &m_zones;
        services.reading.video = m_mode.get();
        m_reader = std::make_unique<SubtitleReader>(m_defaults, m_clock, QStringList{QStringLiteral("tolveramin")}, services);
        m_mode->attach(*m_reader);
        return *m_reader;
    }
    void select(const QString& id)
    {
        // The sources are listed from the fake capture first, so that the id names one of them.
        reader().refreshSources();
        reader().setSelectedSourceID(id);
    }

    // Declared first because both stores below build their paths from it.
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.path() + QStringLiteral("/defaults.json")};
    UserDefaults m_videoDefaults{m_dir.path() + QStringLiteral("/video.json")};
    VideoSettings m_video{m_videoDefaults};
    FakeClock m_clock;
    FakeSleeper m_sleeper{m_clock};
    FakeCaptureBackend m_capture;
    FakeZoneReader m_zones;
    FakeReading m_fakes;
    VideoActivity m_activity{m_clock};
    VideoSpeakers m_speakers;
    bool m_withListener = true;
    std::optional<Failure> m_listenerFailure;
    bool m_ducking = true;
    int m_starts = 0;
    std::shared_ptr<FakeVideoListener::Record> m_listener;
    // Declared before the reader, so the reader, which holds a pointer to the mode, is destroyed
    // first.
    std::unique_ptr<VideoModeReading> m_mode;
    std::unique_ptr<SubtitleReader> m_reader;
};

TEST_F(VideoModeReadingTest, TheSpeechMethodListensToTheWindowAndHandsItsPhrasesOver)
{
    select(QStringLiteral("31"));
    reader().start();
    ASSERT_TRUE(reader().isRunning()) << reader().status().toStdString();
    ASSERT_TRUE(m_listener);
    EXPECT_EQ(m_listener->quality, QStringLiteral("4bit"));
    // The listener counts from the same moment as the run, so the times of its phrases can be set
    // against the run's start.
    EXPECT_EQ(m_listener->origin, m_mode->startedAt());
    EXPECT_EQ(m_listener->languages, QStringList{QStringLiteral("de")});
    EXPECT_EQ(reader().status(), QStringLiteral("Слушаю видео: ") + reader().selectedSource().label());
    EXPECT_EQ(reader().pipeline(), Pipeline::Watching);
    EXPECT_TRUE(m_mode->watch().isWatching());
    EXPECT_TRUE(m_fakes.log.has(QStringLiteral("audio.start 5151")));
    EXPECT_EQ(m_starts, 1);

    // The window's sound reaches the listener and the loudness gate from the sound's thread.
    const std::vector<float> loud(480, 0.2f);
    // Moves the clock off the moment of the start, so the loud time checked below can only come
    // from this sound.
    m_clock.advance(1);
    // Plays the sound's thread: 480 samples at 48000 a second are 10 ms. Joining it makes the
    // results ready to read.
    std::thread([sink = m_mode->soundSink(), &loud] { sink(loud, 48000); }).join();
    EXPECT_EQ(m_listener->fed, loud.size());
    EXPECT_EQ(m_activity.lastLoud(), m_clock.now());

    // A phrase from the listener's thread is taken on the main thread.
    VideoPhrase heard;
    heard.text = QStringLiteral("Guten Abend");
    std::thread([sink = m_listener->sink, heard] { sink(heard); }).join();
    EXPECT_TRUE(m_fakes.voicing.videoPhrases.isEmpty()) << "not on the listener's thread";
    // The phrase waits in the main thread's event queue until events are processed, which is why
    // the list was still empty above.
    QCoreApplication::processEvents();
    ASSERT_EQ(m_fakes.voicing.videoPhrases.size(), 1);
    EXPECT_EQ(m_fakes.voicing.videoPhrases[0].text, QStringLiteral("Guten Abend"));

    reader().stop();
    EXPECT_EQ(m_listener->stops, 1);
    EXPECT_FALSE(m_mode->listening());
    EXPECT_FALSE(m_mode->watch().isWatching());
    // The sink can still be called after the stop, as sound may arrive late; the count stays at
    // 480.
    std::thread([sink = m_mode->soundSink(), &loud] { sink(loud, 48000); }).join();
    EXPECT_EQ(m_listener->fed, loud.size()) << "a stopped listener is fed nothing";
}

TEST_F(VideoModeReadingTest, TheSpeechMethodsFailuresStopReadingAndTellWhy)
{
    struct Case {
        const char* name;
        QString source;
        bool listener;
        bool ducking;
        std::optional<Failure> startFailure;
        QString status;
    };
    const Failure noModel{FailureKind::NotFound, QStringLiteral("Модель распознавания речи не установлена."), QStringLiteral("no model")};
    // Each row spoils one condition and leaves the others good, so the status shows which one
    // ended the run. For a listener that fails to start, it is the failure's own user text.
    const Case cases[] = {
        {"the whole screen", QStringLiteral("screen"), true, true, std::nullopt, VideoModeReading::kWholeScreenRefusal},
        {"no listener in this build", QStringLiteral("31"), false, true, std::nullopt, VideoModeReading::kNoListenerStatus},
        {"the window's sound is not in hand", QStringLiteral("31"), true, false, std::nullopt, VideoModeReading::kNoSoundStatus},
        {"the listener does not start", QStringLiteral("31"), true, true, noModel, noModel.userText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reader goes before the mode it points to. Both are built anew because the factory is
        // fixed at building time, and the old record is dropped so that it cannot pass for a new
        // listener.
        m_reader.reset();
        m_mode.reset();
        m_listener.reset();
        m_withListener = c.listener;
        m_ducking = c.ducking;
        m_listenerFailure = c.startFailure;
        select(c.source);
        reader().start();
        EXPECT_FALSE(reader().isRunning());
        EXPECT_EQ(reader().status(), c.status);
        EXPECT_FALSE(m_mode->listening());
        EXPECT_FALSE(m_mode->watch().isWatching());
        // The whole screen is refused before the factory is called, so the record is still null.
        if (c.source == QLatin1String("screen")) {
            EXPECT_FALSE(m_listener) << "no listener is made for the whole screen";
        }
    }
}

TEST_F(VideoModeReadingTest, TheSubtitleMethodTakesTheSoundAndWatchesTheVideo)
{
    m_video.setMethodText(QStringLiteral("subtitles"));
    m_fakes.settings.videoSpeech = false;
    (void)m_speakers.speaker(120.f, QList<RemoteVoice>{}, VideoSpeakers::PreferredVoice{}, 2.0);
    // The speaker added above stands for one left over from an earlier video; the start below has
    // to forget it.
    select(QStringLiteral("31"));
    reader().start();
    ASSERT_TRUE(reader().isRunning());
    EXPECT_EQ(reader().status(), QStringLiteral("Читаю субтитры видео: ") + reader().selectedSource().label());
    EXPECT_TRUE(m_fakes.log.has(QStringLiteral("audio.start 5151")));
    EXPECT_FALSE(m_listener) << "no listener for captions";
    EXPECT_TRUE(m_mode->watch().isWatching());
    EXPECT_TRUE(m_speakers.speakers().isEmpty()) << "a new run starts without the old speakers";
    // The start itself counts as the last loud moment, so a new run does not begin with a long
    // silence behind it.
    EXPECT_EQ(m_activity.lastLoud(), m_mode->startedAt());
    reader().stop();

    // A second start counts phrase times from its own moment.
    const SteadyTime first = m_mode->startedAt();
    m_clock.advance(5);
    const SteadyTime second = m_clock.now();
    reader().start();
    EXPECT_GE(m_mode->startedAt(), second);
    EXPECT_GT(m_mode->startedAt(), first);
    // The start hook ran once for each of the two runs.
    EXPECT_EQ(m_starts, 2);
    reader().stop();
}

}  // namespace
}  // namespace tolveramin
