// The speaking engine with the real stream player on a virtual sound device, a loopback
// stand-in of the local voice server and of OpenAI's speech service.
#include "speech/speech_engine.h"

#include "core/service_hosts.h"
#include "fakes/fake_audio_output.h"
#include "support/wait.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_cloud_speech.h"
#include "fakes/fake_local_voice_service.h"
#include "localtts/local_stream_player.h"
#include "speech/remote_tts.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Loudest absolute sample in [from, to). The end is capped at the size of the recording, and a
// range that starts past it gives 0.
float peak(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    float p = 0;
    for (std::size_t i = from; i < std::min(to, x.size()); ++i) p = std::max(p, std::abs(x[i]));
    return p;
}

// Wires a SpeechEngine to a fake clock, a virtual sound device and a fake local service, and
// records what its callbacks report. Nothing moves by itself: device and engine time advance in
// play() or through the pause hook, so a test decides when a line can sound and end.
class SpeechEngineTest : public ::testing::Test {
protected:
    SpeechEngineTest()
    {
        LocalStreamPlayer::Options playerOptions;
        playerOptions.output = &output;
        player = std::make_unique<LocalStreamPlayer>(playerOptions);
        SpeechEngine::Options options;
        options.clock = &clock;
        options.local = &local;
        options.player = player.get();
        options.remote = &remote;
        options.countUsage = [this](VoiceProvider p, int chars, const QString& model) {
            usage << QStringLiteral("%1 %2 %3").arg(rawValue(p)).arg(chars).arg(model);
        };
        options.runsHot = [this] { return hot; };
        options.styleVoices = [] { return std::optional<bool>(true); };
        options.ruEngine = [] { return QStringLiteral("qwen"); };
        options.log = [this](const QString& line) { log << line; };
        // A pause moves the engine's clock by the full requested time but sleeps for one real
        // millisecond, so long waits cost almost nothing. The sleep still suspends the coroutine,
        // which gives other events a chance to run.
        options.pause = [this](double seconds) -> QCoro::Task<void> {
            clock.advance(seconds);
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        };
        engine = std::make_unique<SpeechEngine>(options);
        engine->onError = [this](const QString& e) { errors << e; };
        engine->onSpeakingChanged = [this](bool s) { speaking << s; };
        engine->onLatency = [this](double s) { latencies << s; };
        settings.voiceID = [](Gender, VoiceProvider p) {
            return std::optional<QString>(p == VoiceProvider::Local ? QStringLiteral("male_deep") : QStringLiteral("nova"));
        };
        // Local lines carry no API key, while cloud lines get the key that the OpenAI fake
        // accepts.
        settings.apiKey = [](VoiceProvider p) {
            return p == VoiceProvider::Local ? std::nullopt : std::optional<QString>(QStringLiteral("sk-test"));
        };
    }
    ~SpeechEngineTest() override
    {
        // The engine is stopped and destroyed by hand while the player, the services and the host
        // overrides it uses still exist.
        engine->stop();
        engine.reset();
        ServiceHosts::clearOverrides();
    }

    // Sets no provider on the line, so the provider in `settings` decides where it goes; the cloud
    // fixture relies on that.
    static SpeechLine line(const QString& text, int priority = kOrdinaryPriority)
    {
        SpeechLine l;
        l.text = text;
        l.gender = Gender::Male;
        l.priority = priority;
        return l;
    }
    void say(const QString& text, int priority = kOrdinaryPriority) { engine->enqueue(line(text, priority), settings); }

    // Waits in real time without moving the device, so a playing line does not advance. Called
    // with a condition that is always false, it serves as a fixed wait, giving the engine time to
    // do something it must not do before the next check.
    static bool waitFor(const std::function<bool()>& done, int ms = 10000) { return testing::waitUntil(done, ms, 200); }
    // Device time and the engine's clock move together, 10 ms at a time, until `done`.
    bool play(const std::function<bool()>& done, double seconds = 30)
    {
        // The limit is in device seconds, at 100 periods of 10 ms each. The default 30 s is 3000
        // periods, and with the sleep below at least 1.5 s of real time. The condition is tested
        // before each period and once more at the end, so a result that arrives in the last period
        // still counts.
        for (int period = 0; period < seconds * 100; ++period) {
            if (done()) return true;
            player->sync();
            output.advance(0.01);
            clock.advance(0.01);
            player->sync();
            // Real time for the loopback answers and the player's thread to keep up.
            QThread::usleep(500);
            // Without this the engine's coroutines, timers and network answers on this thread
            // would not run and the line would never end.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        }
        return done();
    }
    bool idle() const { return !engine->isBusy(); }

    FakeClock clock;
    FakeAudioOutput output;
    std::unique_ptr<LocalStreamPlayer> player;
    FakeLocalVoiceService local;
    RemoteTTS remote;
    std::unique_ptr<SpeechEngine> engine;
    SpeechSettings settings;
    bool hot = false;
    QStringList log, errors, usage;
    QList<bool> speaking;
    QList<double> latencies;
};

TEST_F(SpeechEngineTest, DryQueueReportsSilenceOnceAndTheNextLineStartsAnotherDrain)
{
    say(u("Первая строка, короткая."));
    EXPECT_TRUE(engine->isBusy());
    ASSERT_TRUE(play([&] { return idle(); }));
    // Exactly one true and one false: the engine reports the change when the queue runs dry, not
    // once per check.
    EXPECT_EQ(speaking, (QList<bool>{true, false}));
    EXPECT_TRUE(errors.isEmpty());
    say(u("Вторая строка."));
    ASSERT_TRUE(play([&] { return idle(); }));
    EXPECT_EQ(speaking, (QList<bool>{true, false, true, false}));
    EXPECT_EQ(local.spoken(), (QStringList{u("Первая строка, короткая."), u("Вторая строка.")}));
    EXPECT_TRUE(latencies.isEmpty()) << "lines without a shown time report no latency";
}

// While the first line plays, the next three are prepared in queue order, and the local
// server is given one line at a time: each preparation waits for the end of the one before.
TEST_F(SpeechEngineTest, PreparesThreeLinesAheadInOrderOneGenerationAtATime)
{
    // Answers stay open until endAnswer(), so the test decides when the server has finished
    // generating a line even though its audio has already been sent.
    local.holdAnswerEnds(true);
    const QStringList texts{u("Строка один."), u("Строка два."), u("Строка три."), u("Строка четыре."), u("Строка пять.")};
    say(texts[0]);
    ASSERT_TRUE(waitFor([&] { return local.spoken().size() == 1; }));
    for (int i = 1; i < 5; ++i) say(texts[i]);
    waitFor([] { return false; }, 100);
    EXPECT_TRUE(engine->prefetchIDs().isEmpty()) << "the server still generates the current line";

    local.endAnswer(texts[0]);
    // Four lines are pending and three are taken for preparation, so the fifth text stays out.
    // Being listed in prefetchIDs() does not mean generating: at this point the server receives
    // just the second text, and the other two wait their turn.
    ASSERT_TRUE(waitFor([&] { return engine->prefetchIDs().size() == 3; }));
    QList<QUuid> firstThree;
    for (int i = 0; i < 3; ++i) firstThree << engine->queue().pending[i].id;
    EXPECT_EQ(engine->prefetchIDs(), firstThree);
    ASSERT_TRUE(waitFor([&] { return local.spoken().size() == 2; }));
    EXPECT_EQ(local.spoken()[1], texts[1]);
    waitFor([] { return false; }, 200);
    EXPECT_EQ(local.spoken().size(), 2) << "line three waits for line two's generation";
    local.endAnswer(texts[1]);
    ASSERT_TRUE(waitFor([&] { return local.spoken().size() == 3; }));
    EXPECT_EQ(local.spoken()[2], texts[2]);
    // Releases the answers that are still held, so no line is left waiting for its end when the
    // fixture is torn down.
    for (const QString& t : texts) local.endAnswer(t);
}

TEST_F(SpeechEngineTest, HotMachinePreparesOneLineAndCrowdLinesAreNeverPreparedLocally)
{
    hot = true;
    say(u("Первая строка."));
    ASSERT_TRUE(waitFor([&] { return local.spoken().size() == 1; }));
    say(u("Вторая."));
    say(u("Третья."));
    // Two lines are waiting and neither is a crowd line, so the single prepared line comes from
    // the runsHot hook. The wait after it gives a second preparation time to appear.
    ASSERT_TRUE(waitFor([&] { return engine->prefetchIDs().size() == 1; }));
    waitFor([] { return false; }, 100);
    EXPECT_EQ(engine->prefetchIDs().size(), 1);

    // Clears the first half's lines, and the wait for idle keeps them from mixing with the lines
    // queued next.
    engine->stop();
    hot = false;
    ASSERT_TRUE(waitFor([&] { return idle(); }));
    say(u("Герой."));
    ASSERT_TRUE(waitFor([&] { return local.spoken().contains(u("Герой.")); }));
    say(u("Прохожий."), kCrowdPriority);
    waitFor([] { return false; }, 200);
    EXPECT_TRUE(engine->prefetchIDs().isEmpty()) << "crowd lines are generated live";
}

TEST_F(SpeechEngineTest, SkipFadesTheLineOutOverAQuarterSecondThenTheNextFollows)
{
    say(u("Длинная первая строка, которая звучит почти три секунды подряд."));
    say(u("Вторая строка."));
    ASSERT_TRUE(play([&] { return output.firstSound().has_value(); }));
    // 0.3 s is 30 periods of 480 frames, 14400 in all, which leaves enough recorded sound for the
    // 4800-frame window below; its start is an unsigned subtraction and needs at least that many
    // frames.
    play([] { return false; }, 0.3);  // 0.3 s into the line
    const std::vector<float> before = output.channel(0);
    const float level = peak(before, before.size() - 4800, before.size());
    ASSERT_GT(level, 0.1);
    // Clearing the recording makes frame 0 the first one after the skip, so the fade can be
    // measured from a known start.
    output.clearRecording();
    engine->skipCurrent();
    ASSERT_TRUE(play([&] { return output.framesRecorded() >= 48000 * 0.3; }, 1));
    const std::vector<float> fade = output.channel(0);
    for (int step = 0; step < 10; ++step) {
        // The quarter second at 48 kHz is 12000 frames, checked as ten steps of 1200 frames. Step
        // 0 is still at the full level, step 5 at half and step 9 at a tenth. Ten frames are
        // trimmed from both ends of a window to keep the neighbouring step's level out of the
        // peak.
        const std::size_t from = std::size_t(step) * 1200;
        EXPECT_NEAR(peak(fade, from + 10, from + 1190), level * (10 - step) / 10.0, 0.04) << step;
    }
    ASSERT_TRUE(play([&] { return idle(); }));
    EXPECT_EQ(local.spoken().size(), 2);
    EXPECT_TRUE(errors.isEmpty());
}

// The end of a skipped line may arrive after the next line began; it must not end that line.
TEST_F(SpeechEngineTest, LateEndOfASkippedLineDoesNotEndTheNextLine)
{
    say(u("Короткая."));
    say(u("Вторая строка, которая должна прозвучать целиком до конца."));
    ASSERT_TRUE(play([&] { return output.firstSound().has_value(); }));
    // Skip, and before the engine hears of it, let the first line fade and end in the player.
    engine->skipCurrent();
    // play() is not used here because it runs the event loop and the engine would then hear of the
    // end at once. These 40 periods are 0.4 s of device time, longer than the quarter-second fade,
    // so the first line finishes in the player while its end stays undelivered.
    for (int i = 0; i < 40; ++i) {
        player->sync();
        output.advance(0.01);
    }
    QThread::msleep(50);  // the player's thread posts the first line's end
    player->sync();
    // Now the event loop runs and the engine moves to the second line. `current` is tested first
    // because it is empty between lines.
    ASSERT_TRUE(waitFor([&] { return engine->queue().current && engine->queue().current->text.startsWith(u("Вторая")); }));
    // Leaves time for the late end to be delivered; if it were matched to whatever line is
    // current, the second line would stop here.
    waitFor([] { return false; }, 100);
    EXPECT_TRUE(engine->queue().current) << "the second line still plays";
    EXPECT_TRUE(engine->isBusy());
    ASSERT_TRUE(play([&] { return idle(); }));
    // The second line sounded for about its own length.
    EXPECT_GT(double(output.framesRecorded()) / 48000, 2.5);
}

TEST_F(SpeechEngineTest, StopWhileWaitingForTheServerMakesNoSoundAndNoError)
{
    // Holds the engine at the wait for the server, so stop() arrives before any text has been
    // sent. release() comes after it, to show that a line stopped meanwhile does not carry on once
    // the server is ready.
    local.holdReady = true;
    say(u("Эта строка не прозвучит."));
    say(u("И эта."));
    engine->stop();
    // The queue is empty as soon as stop() returns, with no event loop turn in between.
    EXPECT_TRUE(engine->queue().pending.isEmpty());
    local.release();
    ASSERT_TRUE(waitFor([&] { return idle(); }));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(local.spoken().isEmpty());
    EXPECT_FALSE(output.firstSound());
}

TEST_F(SpeechEngineTest, LocalVoicesNotReadyFailTheLineWithTheReason)
{
    struct Case {
        LocalEngineStatus status;
        bool installed;
        const char* message;
    };
    const Case cases[] = {
        {LocalEngineStatus::failed(u("Сервер голосов не запустился.")), true, "Сервер голосов не запустился."},
        {LocalEngineStatus{LocalEngineStatus::Kind::Starting, {}}, true, "Локальные голоса ещё загружаются."},
        {LocalEngineStatus{LocalEngineStatus::Kind::NotInstalled, {}}, false, "Локальные голоса не установлены."},
    };
    // With the service not ready, the line's failure text depends on the engine status: a failed
    // start passes on its own reason, while starting and not installed have fixed texts. All three
    // get the same prefix.
    local.ready = false;
    for (const auto& c : cases) {
        // The error list is shared by the rounds, so clearing it lets each one prove that its line
        // reported exactly one error.
        errors.clear();
        local.engineStatus = c.status;
        local.installed = c.installed;
        say(u("Строка."));
        ASSERT_TRUE(waitFor([&] { return idle(); }));
        EXPECT_EQ(errors, QStringList{u("Ошибка озвучки: ") + u(c.message)});
    }
}

TEST_F(SpeechEngineTest, LineWithAShownTimeReportsLatencyAndWritesItsStages)
{
    SpeechLine shown = line(u("Реплика с экрана."));
    // The line reaches the screen at 0, is read at 0.3 s and has its text at 0.5 s. Since the
    // clock then stands still until enqueue(), the "text" stage is 0.00, while read is 0.30 and
    // wait 0.20.
    shown.shownAt = clock.now();
    clock.advance(0.3);
    shown.marks = {{u("read"), clock.now()}};
    clock.advance(0.2);
    shown.marks.append({u("text"), clock.now()});
    engine->enqueue(shown, settings);
    ASSERT_TRUE(play([&] { return !latencies.isEmpty(); }));
    // Latency counts from the moment the line was shown, so the 0.5 s spent before enqueue() is
    // part of it.
    EXPECT_GE(latencies.front(), 0.5);
    const QStringList stages = log.filter(QRegularExpression("^stages "));
    ASSERT_EQ(stages.size(), 1);
    EXPECT_TRUE(stages.front().contains(u("read 0.30 · wait 0.20 · text 0.00 · queue ")));
    EXPECT_TRUE(stages.front().endsWith(u(" | 17 chars")));
}

TEST_F(SpeechEngineTest, LateCrowdLineIsDroppedOnlyWhenAnotherWaits)
{
    // Keeping the hero line's answer open holds both crowd lines in the queue together, so the
    // late one is picked while another is waiting.
    local.holdAnswerEnds(true);
    say(u("Сейчас говорит герой."));
    ASSERT_TRUE(waitFor([&] { return local.spoken().size() == 1; }));
    SpeechLine late = line(u("Опоздал."), kCrowdPriority);
    // The deadline is two seconds in the past before the line is even queued, so it counts as late
    // whenever the engine gets to it.
    late.deadline = clock.now() - fromSeconds(2);
    engine->enqueue(late, settings);
    say(u("Следом."), kCrowdPriority);
    local.endAnswer(u("Сейчас говорит герой."));
    ASSERT_TRUE(play([&] { return local.spoken().size() == 2; }));
    EXPECT_EQ(local.spoken()[1], u("Следом."));
    EXPECT_TRUE(log.contains(u("crowd line dropped (late): Опоздал.")));
    local.endAnswer(u("Следом."));
    ASSERT_TRUE(play([&] { return idle(); }));

    late.deadline = clock.now() - fromSeconds(2);
    // The same late line with an empty queue behind it: dropping it would gain nothing for another
    // line, so it is spoken.
    engine->enqueue(late, settings);  // alone: played
    local.endAnswer(u("Опоздал."));
    ASSERT_TRUE(play([&] { return idle(); }));
    EXPECT_EQ(local.spoken().last(), u("Опоздал."));
}

TEST_F(SpeechEngineTest, LiveLinesTeachTheGenerationRate)
{
    local.pace(4, std::chrono::milliseconds(120));  // about 2.4 s of audio over 0.36 s
    say(u("Строка, которую сервер генерирует частями, как настоящий."));
    ASSERT_TRUE(play([&] { return idle(); }));
    // The rate is stored under language, quality and engine: "ru" from the line, "qwen" from the
    // ruEngine hook and "4bit" from the default settings.
    ASSERT_TRUE(engine->generationRates().contains(u("ru-4bit-qwen")));
    const double rate = engine->generationRates().value(u("ru-4bit-qwen"));
    // A rate is seconds of audio per second of generation. The bound sits far below 2.4 / 0.36,
    // about 6.7, because the pieces arrive in real time and a busy machine can stretch the gaps.
    EXPECT_GT(rate, 1.5);
    EXPECT_FALSE(log.filter(QRegularExpression("^local ru-4bit-qwen: generation ")).isEmpty());
}

TEST(SpeechEngineRates, LearnedRateFallsFastAndRisesSlowly)
{
    // The first measurement is taken as it is. A slower one weighs 0.6, so 2.0 then 1.0 gives 0.8
    // + 0.6 = 1.4; a faster one weighs 0.2, so 2.0 then 3.0 gives 1.6 + 0.6 = 2.2. One slow line
    // thus makes the estimate cautious quickly, while one fast line barely raises it.
    EXPECT_DOUBLE_EQ(SpeechEngine::learnedRate(std::nullopt, 3.3), 3.3);
    EXPECT_DOUBLE_EQ(SpeechEngine::learnedRate(2.0, 1.0), 1.4);
    EXPECT_DOUBLE_EQ(SpeechEngine::learnedRate(2.0, 3.0), 2.2);

    SpeechJob job;
    job.localQuality = QStringLiteral("8bit");
    // The engine name passed in applies to Russian alone: Ukrainian is keyed as "std", and Spanish
    // and Portuguese as "zonos", whatever the argument says.
    const std::pair<DubLanguage, const char*> keys[] = {{DubLanguage::Russian, "ru-8bit-silero"},
                                                        {DubLanguage::Ukrainian, "uk-8bit-std"},
                                                        {DubLanguage::Spanish, "es-8bit-zonos"},
                                                        {DubLanguage::Portuguese, "pt-8bit-zonos"}};
    for (const auto& [language, key] : keys) {
        job.language = language;
        EXPECT_EQ(SpeechEngine::rateKey(job, QStringLiteral("silero")), QString::fromLatin1(key));
    }
}

TEST(SpeechEngineStages, StageLineNamesEachStageThatHasItsMark)
{
    FakeClock clock;
    const SteadyTime shown = clock.now();
    SpeechJob job;
    job.text = QString(42, u'а');
    // Marks are end points measured from the shown time, and a stage is the gap to the mark before
    // it. "wait" ends at the "text" mark, "text" at "queued", "queue" at "picked", and "voice" at
    // the time passed in: 2.40 - 1.85 = 0.55. Together the five stages add up to 2.40.
    const double at[] = {0.35, 0.45, 1.25, 1.85};
    const char* names[] = {"read", "text", "queued", "picked"};
    for (int i = 0; i < 4; ++i) job.marks.append({QString::fromLatin1(names[i]), shown + fromSeconds(at[i])});
    EXPECT_EQ(SpeechEngine::stagesLine(job, shown, shown + fromSeconds(2.4)),
              u("stages 2.40s: read 0.35 · wait 0.10 · text 0.80 · queue 0.60 · voice 0.55 | 42 chars"));
    // Removing that mark removes the "wait" stage; "text" then runs from 0.35 to 1.25, which is
    // 0.90, and the total is still 2.40.
    job.marks.removeAt(1);  // no "text": the stage is left out and the next one counts from "read"
    EXPECT_EQ(SpeechEngine::stagesLine(job, shown, shown + fromSeconds(2.4)),
              u("stages 2.40s: read 0.35 · text 0.90 · queue 0.60 · voice 0.55 | 42 chars"));
}

TEST_F(SpeechEngineTest, SelfTestQueuesItsFiveLinesThroughTheQueueRules)
{
    engine->selfTest(settings);
    ASSERT_TRUE(waitFor([&] { return log.contains(u("selftest: start")); }));
    // Idle alone could already be true before the self-test has queued its lines, so the condition
    // also asks for spoken ones.
    ASSERT_TRUE(play([&] { return idle() && local.spoken().size() >= 3; }, 60));
    // This log entry shows that the lines went through the ordinary priority rules and were
    // reordered, not just played in the order they were added.
    EXPECT_FALSE(log.filter(u("hero line moved ahead of")).isEmpty());
    EXPECT_TRUE(local.spoken().contains(u("Осторожно, сзади!")));
    EXPECT_TRUE(local.spoken().contains(u("Ладно, поехали к Ламару.")));

    // With the voices not ready the self-test has to give up before its start entry; the log is
    // cleared so the entry from the first run cannot be mistaken for a new one.
    local.ready = false;
    log.clear();
    engine->selfTest(settings);
    ASSERT_TRUE(waitFor([&] { return log.contains(u("selftest: local voices not ready")); }));
    EXPECT_FALSE(log.contains(u("selftest: start")));
}

// Sends the base fixture's lines to a fake OpenAI. The engine already exists when SetUp() runs,
// but settings are handed over with each enqueue(), so changing the provider here still reaches
// the lines. The base destructor clears the host override.
class SpeechEngineCloudTest : public SpeechEngineTest {
protected:
    void SetUp() override
    {
        static const QByteArray tone = fakeMp3Tone(0.6);
        if (tone.isEmpty()) GTEST_SKIP() << "ffmpeg is needed to make the MP3 the fake answers with";
        openAI = std::make_unique<FakeOpenAISpeech>("sk-test", tone);
        ASSERT_TRUE(ServiceHosts::setOverride("openai", openAI->server.baseUrl()).ok());
        settings.provider = VoiceProvider::OpenAI;
    }
    std::unique_ptr<FakeOpenAISpeech> openAI;
};

TEST_F(SpeechEngineCloudTest, CloudLinesArePreparedInParallelAndCountedWhenSynthesised)
{
    const QStringList texts{u("Облако один."), u("Облако два."), u("Облако три."), u("Облако четыре.")};
    for (const QString& t : texts) say(t, kCrowdPriority);  // a cloud crowd line is prepared too
    // waitFor() does not move the device, so all four requests are served before the first line
    // can finish playing. That is what separates parallel preparation from one request per played
    // line.
    ASSERT_TRUE(waitFor([&] { return openAI->served() == 4; }));
    ASSERT_TRUE(play([&] { return idle(); }));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(usage.size(), 4);
    // Usage counts characters, not bytes: this text has 12 characters, although its Cyrillic
    // letters take two bytes each. The model passed along is the ElevenLabs setting, even for an
    // OpenAI line.
    EXPECT_TRUE(usage.contains(u("openAI 12 eleven_flash_v2_5")));
    // The first line had nothing playing before it and was synthesised live; the other three were
    // ready when their turn came.
    EXPECT_EQ(log.filter(u("openAI line from prefetch, ready instantly")).size(), 3);
    EXPECT_TRUE(log.contains(u("prefetch openAI #1: 11 chars")));
    // MP3 frames have a fixed length and the encoder adds padding, so the 0.6 s tone may decode a
    // little longer and both 0.6 and 0.7 are accepted.
    EXPECT_FALSE(log.filter(QRegularExpression(R"(^tempo openAI: audio 0\.[67]s, left -1\.0s, boost )")).isEmpty());
}

TEST_F(SpeechEngineCloudTest, FailedPreparationIsRequestedAgainAndOnlySuccessesAreCounted)
{
    say(u("Первая облачная."));
    ASSERT_TRUE(waitFor([&] { return openAI->served() == 1; }));
    // Armed after the first line is served, so the failure hits the second line's preparation.
    // Waiting for request two before play() keeps that request ahead of the line's own turn.
    openAI->failNext(500, R"({"error":{"message":"The server had an error"}})");
    say(u("Вторая облачная."));
    ASSERT_TRUE(waitFor([&] { return openAI->server.requestCount() == 2; }));
    ASSERT_TRUE(play([&] { return idle(); }));
    // The three requests are the first line, the failed preparation and the repeat at playing
    // time. Two of them produced audio, so usage has two entries, and the failed preparation is
    // not reported as an error because the line was spoken in the end.
    EXPECT_EQ(openAI->server.requestCount(), 3) << "the failed line is requested again when played";
    EXPECT_EQ(usage.size(), 2);
    EXPECT_TRUE(errors.isEmpty());
}

}  // namespace
}  // namespace tolveramin
