// The stream player against a loopback "/speak" server and a virtual sound device whose
// clock the test moves.
#include "localtts/local_stream_player.h"

#include "core/user_defaults.h"
#include "fakes/fake_audio_output.h"
#include "fakes/fake_http_server.h"
#include "localtts/prefetch_stream.h"
#include "localtts/voice_loudness.h"
#include "support/pcm_wav.h"
#include "support/sine.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

#include <cmath>
#include <numbers>

namespace tolveramin {
namespace {

using testing::sine;

// Copies the raw memory of the floats, four bytes a sample in the machine's own byte order. The
// result owns its bytes, so the temporary vector in bytesOf(sine(...)) may die at once.
QByteArray bytesOf(const std::vector<float>& samples)
{
    return QByteArray(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size() * sizeof(float)));
}

// Largest absolute value in [from, to), with `to` cut to the length of x. A range without samples
// gives 0, and a NaN is passed over because std::max keeps p when the comparison is false, so a
// check for broken samples has to be made separately.
float peak(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    float p = 0;
    for (std::size_t i = from; i < std::min(to, x.size()); ++i) p = std::max(p, std::abs(x[i]));
    return p;
}

// Counts the rising zero crossings after the first one and divides by the distance between the
// first and the last, so part periods at the window's edges do not count. A 1000 Hz tone rises
// every 48 samples: 10 further crossings span 480 samples, and 48000 * 10 / 480 = 1000. Fewer than
// two crossings give 0. The recording must be at 48000 Hz.
double frequency(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    std::optional<std::size_t> first, last;
    int crossings = 0;
    for (std::size_t i = from + 1; i < std::min(to, x.size()); ++i) {
        if (x[i - 1] < 0 && x[i] >= 0) {
            if (!first) first = i;
            else ++crossings;
            last = i;
        }
    }
    return crossings > 0 ? 48000.0 * crossings / double(*last - *first) : 0;
}

// What the callbacks of one line have reported so far. The lambdas of callbacks() share ownership
// of it, so a callback that runs after the test has dropped its own pointer still writes to live
// memory.
struct LineEvents {
    bool started = false;
    bool generated = false;
    bool done = false;
    // Empty before the completion as well as after a line that ended well, so it says something
    // only once `done` is set.
    std::optional<Failure> error;
};

// What a recorder hears of the output: every tapped frame, and how many blocks came.
struct TapLog final : AudioRenderTap {
    // Takes the mutex for the whole append, so a test that holds it sees `samples` and `blocks` in
    // step with each other. A frame is two floats, left then right, hence frames * 2.
    void rendered(const float* interleaved, std::size_t frames, std::chrono::steady_clock::time_point) noexcept override
    {
        std::lock_guard lock(mutex);
        samples.insert(samples.end(), interleaved, interleaved + frames * 2);
        ++blocks;
    }
    std::mutex mutex;
    std::vector<float> samples;
    int blocks = 0;
};

// One player wired to a virtual device, a tap and a loudness store in a temporary directory, so a
// level learned in one test is not there in the next. A test starts a line with callbacks(), moves
// the device itself and reads the recording from `output`.
class LocalStreamPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath("defaults.json"));
        m_loudness = std::make_unique<VoiceLoudness>(*m_defaults);
        LocalStreamPlayer::Options options;
        options.output = &output;
        options.loudness = m_loudness.get();
        options.tap = &tap;
        player = std::make_unique<LocalStreamPlayer>(options);
    }

    std::shared_ptr<LineEvents> events() { return std::make_shared<LineEvents>(); }
    // Binds the callbacks to `e`, so two lines in one test can be told apart by their own events.
    PlayerCallbacks callbacks(const std::shared_ptr<LineEvents>& e)
    {
        PlayerCallbacks c;
        c.context = &m_context;
        c.onStart = [e] { e->started = true; };
        c.onGenerated = [e] { e->generated = true; };
        c.completion = [e](std::optional<Failure> error) {
            e->done = true;
            e->error = std::move(error);
        };
        return c;
    }
    // Lets the player and the loopback server work until `done` holds, without moving the
    // device (a bounded wait for other threads, not a rule in seconds).
    static bool waitFor(const std::function<bool()>& done, int ms = 10000) { return testing::waitUntil(done, ms, 200); }
    // Moves the device in 10 ms periods until the line is over (at most `seconds` of device time).
    bool playOut(const std::shared_ptr<LineEvents>& e, double seconds = 20)
    {
        for (int period = 0; period < seconds * 100 && !e->done; ++period) {
            player->sync();
            output.advance(0.01);
            waitFor([] { return true; });
            player->sync();
            QCoreApplication::processEvents();
        }
        return waitFor([&] { return e->done; }, 2000);
    }
    // Without a rate the header is left out altogether, which is not the same case as a header of
    // "0". Tests that pass chunks leave `body` empty.
    void serveSpeech(const QByteArray& body, std::optional<QByteArray> rate, QList<FakeHttpChunk> chunks = {})
    {
        FakeHttpAnswer answer = FakeHttpAnswer::bytes(body, "application/octet-stream");
        if (rate) answer.headers.set("X-Sample-Rate", *rate);
        answer.chunks = std::move(chunks);
        server.answer("POST", "/speak", answer);
    }
    HttpRequest speak() const { return HttpRequest::post(server.url("/speak"), "{}", "application/json"); }

    TapLog tap;
    FakeAudioOutput output;
    FakeHttpServer server;
    QObject m_context;
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<VoiceLoudness> m_loudness;
    // Declared last so that it is destroyed first: it was given plain pointers to the output, the
    // tap and the loudness store, and these have to outlive it.
    std::unique_ptr<LocalStreamPlayer> player;
};

// Chunks end anywhere, even inside a sample; the bytes of a broken sample wait for the next
// chunk (6 bytes make one sample and leave 2).
TEST_F(LocalStreamPlayerTest, SamplesSplitAcrossChunksArriveWhole)
{
    const auto source = sine(1000, 48000, 1.2, 0.5);
    const QByteArray bytes = bytesOf(source);
    QList<FakeHttpChunk> chunks;
    qsizetype at = 0;
    // The running offsets are 6, 8, 13, 16, 4113 and 4114, so chunks end 2, 0, 1, 0, 1 and 2 bytes
    // into a sample. The remainder starts in the middle of a sample too.
    for (qsizetype size : {6, 2, 5, 3, 4097, 1}) {
        chunks.append({bytes.mid(at, size), {}, {}});
        at += size;
    }
    // The rest comes as a server generating it would: in two parts, a little later.
    const qsizetype half = (bytes.size() - at) / 2;
    chunks.append({bytes.mid(at, half), std::chrono::milliseconds(150), {}});
    chunks.append({bytes.mid(at + half), std::chrono::milliseconds(150), {}});
    serveSpeech({}, "48000", chunks);
    auto e = events();
    player->play(speak(), VoiceFX{}, 1.0f, 100, callbacks(e));  // sound starts at the end
    ASSERT_TRUE(waitFor([&] { return e->generated; }));
    ASSERT_TRUE(playOut(e));
    EXPECT_FALSE(e->error);
    const auto left = output.channel(0);
    const auto from = *output.firstSound();
    // Skips the first 1000 frames to stay clear of the fade-in. A single lost or doubled byte
    // would shift all later samples and turn the tone into noise, which both the frequency and the
    // peak would show.
    EXPECT_NEAR(frequency(left, from + 1000, from + 20000), 1000, 5);
    EXPECT_NEAR(peak(left, from + 1000, from + 20000), 0.5, 0.03);
    EXPECT_LT(peak(left, from + source.size() + 10), 1e-6) << "nothing after the line";
    // 1.2 s of audio over about 0.3 s: generated about four times faster than it plays.
    ASSERT_TRUE(player->lastGenerationRate());
    // The two delays of 150 ms make 1.2 / 0.3 = 4 the expected value. The bounds are wide because
    // a busy machine stretches the time.
    EXPECT_GT(*player->lastGenerationRate(), 1.0);
    EXPECT_LT(*player->lastGenerationRate(), 12.0);
}

TEST_F(LocalStreamPlayerTest, TheTapHearsWhatIsPlayedAndNothingOfTheSilence)
{
    auto e = events();
    player->playReady(bytesOf(sine(1000, 48000, 0.3, 0.5)), 48000, VoiceFX{}, 1.0f, callbacks(e));
    ASSERT_TRUE(playOut(e));
    // Read before the extra 0.2 s, so that frames tapped during that silence count against the
    // bound below.
    const std::size_t heard = output.channel(0).size();
    output.advance(0.2);  // the line is over: nothing more reaches the tap
    // Locked only after the device has moved: rendered() takes the same mutex, and holding it
    // across advance() could block.
    std::lock_guard lock(tap.mutex);
    ASSERT_GT(tap.blocks, 0);
    ASSERT_LE(tap.samples.size() / 2, heard);
    const auto left = output.channel(0);
    // The same tiny threshold as in the search below, so both find the same frame of the fade-in;
    // a coarser one would set the two recordings against each other with an offset.
    const std::size_t from = *output.firstSound(1e-9f);
    // Block for block the tap holds what the device played, starting with the line's sound.
    std::size_t first = 0;
    while (first < tap.samples.size() / 2 && std::abs(tap.samples[2 * first]) < 1e-9f) ++first;
    ASSERT_LT(first, tap.samples.size() / 2);
    // Index 2 * n is the left sample of frame n. 2000 frames are about 42 ms, well inside the 0.3
    // s line.
    for (std::size_t i = 0; i < 2000; ++i) ASSERT_FLOAT_EQ(tap.samples[2 * (first + i)], left[from + i]) << i;
}

TEST_F(LocalStreamPlayerTest, AnswerShorterThan12msIsPlayedFadedInAndOut)
{
    const auto source = sine(1000, 48000, 0.008, 0.5);  // 384 samples
    auto e = events();
    player->playReady(bytesOf(source), 48000, VoiceFX{}, 1.0f, callbacks(e));
    ASSERT_TRUE(playOut(e));
    EXPECT_TRUE(e->started);
    EXPECT_FALSE(e->error);
    const auto left = output.channel(0);
    // The two fades together take longer than the 8 ms the line lasts, so they overlap and the
    // bound lies far below the source's 0.5.
    EXPECT_GT(peak(left), 0.1);
    // 5 ms in, 8 ms out: the ends are near silence, the sound lies between them.
    const std::size_t from = *output.firstSound(1e-9f);
    EXPECT_LT(std::abs(left[from]), 0.01);
    // Looks at 16 frames around the line's last sample, where a missing fade-out would leave a
    // click.
    EXPECT_LT(peak(left, from + source.size() - 8, from + source.size() + 8), 0.02);
}

// The same answer of two 0.3 s parts is played twice, the second part held back by a gate. A
// prebuffer of 0 must start on the first part; one of 10 s can't be filled by 0.6 s of audio, so
// only the end of the answer can release the sound.
TEST_F(LocalStreamPlayerTest, PrebufferDecidesWhenSoundStarts)
{
    const QByteArray first = bytesOf(sine(440, 24000, 0.3, 0.3));
    const QByteArray rest = bytesOf(sine(440, 24000, 0.3, 0.3));
    for (const double prebuffer : {0.0, 10.0}) {
        const QString gate = QStringLiteral("rest %1").arg(prebuffer);  // an opened gate stays open
        serveSpeech({}, "24000", {{first, {}, {}}, {rest, {}, gate}});
        auto e = events();
        player->play(speak(), VoiceFX{}, 1.0f, prebuffer, callbacks(e));
        if (prebuffer == 0) {
            EXPECT_TRUE(waitFor([&] { return e->started; })) << "the first block starts the sound";
        } else {
            // The condition is never true, so this spends the full 300 ms and gives a wrong early
            // start the time to show.
            waitFor([] { return false; }, 300);
            EXPECT_FALSE(e->started) << "a prebuffer longer than the answer waits for its end";
        }
        server.openGate(gate);
        ASSERT_TRUE(waitFor([&] { return e->generated; }));
        EXPECT_TRUE(waitFor([&] { return e->started; }));
        ASSERT_TRUE(playOut(e));
        EXPECT_FALSE(e->error);
    }
}

// 12000 samples at 24000 Hz last 0.5 s, or 24000 frames on the device. Had the player taken them
// for 48000 Hz samples, the tone would be heard at 2000 Hz instead of 1000.
TEST_F(LocalStreamPlayerTest, AnswerWithoutARatePlaysAt24kHz)
{
    const auto source = sine(1000, 24000, 0.5, 0.4);
    serveSpeech(bytesOf(source), std::nullopt);
    auto e = events();
    player->play(speak(), VoiceFX{}, 1.0f, 100, callbacks(e));
    ASSERT_TRUE(waitFor([&] { return e->generated; }));
    ASSERT_TRUE(playOut(e));
    const auto left = output.channel(0);
    const std::size_t from = *output.firstSound();
    EXPECT_NEAR(frequency(left, from + 2000, from + 20000), 1000, 5);
}

TEST_F(LocalStreamPlayerTest, ErrorAnswerFailsWithTheStartOfItsBody)
{
    // 1000 bytes in all, of which the message quotes the first 200: the tag and 194 times x.
    const QByteArray html = "<html>" + QByteArray(994, 'x');
    serveSpeech(html, std::nullopt);
    server.answer("POST", "/speak", FakeHttpAnswer::bytes(html, "text/html", 500));
    auto e = events();
    player->play(speak(), VoiceFX{}, 1.0f, 0, callbacks(e));
    ASSERT_TRUE(waitFor([&] { return e->done; }));
    ASSERT_TRUE(e->error);
    EXPECT_EQ(e->error->userText, QStringLiteral("Локальный движок: ошибка 500. ") + QString::fromLatin1(html.left(200)));
    EXPECT_FALSE(e->started);
}

// A rate of 0 or samples that are not numbers fail their own line; the next line plays as if
// they had never been.
TEST_F(LocalStreamPlayerTest, UnplayableLinesFailAloneAndLeaveTheChainWhole)
{
    const auto good = sine(1000, 48000, 0.3, 0.3);
    // The samples themselves are good, so only the rate in the header can fail this line.
    serveSpeech(bytesOf(good), "0");
    auto zero = events();
    player->play(speak(), VoiceFX{}, 1.0f, 0, callbacks(zero));
    ASSERT_TRUE(waitFor([&] { return zero->done; }));
    EXPECT_TRUE(zero->error);

    auto broken = good;
    // One NaN among 14400 samples. Arithmetic carries a NaN onward, so if it reached an effect
    // that keeps earlier sound, it would come out in the next line; that is why both lines use the
    // same effects.
    broken[1000] = NAN;
    auto nan = events();
    VoiceFX room;
    room.room = true;
    room.level = true;
    player->playReady(bytesOf(broken), 48000, room, 1.0f, callbacks(nan));
    ASSERT_TRUE(waitFor([&] { return nan->done; }));
    EXPECT_TRUE(nan->error);

    auto next = events();
    player->playReady(bytesOf(good), 48000, room, 1.0f, callbacks(next));
    ASSERT_TRUE(playOut(next));
    EXPECT_FALSE(next->error);
    const auto left = output.channel(0);
    // Goes through every sample, since peak() would pass over a NaN.
    for (float s : left) ASSERT_TRUE(std::isfinite(s));
    EXPECT_GT(peak(left), 0.1);
}

TEST_F(LocalStreamPlayerTest, StopWithFadeLowersTheVolumeInTenStepsThenCompletes)
{
    auto e = events();
    player->playReady(bytesOf(sine(1000, 48000, 2.0, 0.5)), 48000, VoiceFX{}, 1.0f, callbacks(e));
    player->sync();
    output.advance(0.1);
    player->stop(0.2);
    player->sync();
    // Cleared after the stop has been synced and before the device moves, so index 0 of the
    // recording is the first frame of the fade.
    output.clearRecording();
    output.advance(0.3);
    ASSERT_TRUE(waitFor([&] { return e->done; }));
    EXPECT_FALSE(e->error);
    const auto left = output.channel(0);
    for (int step = 0; step < 10; ++step) {
        // 0.2 s is 9600 frames, ten steps of 960. Step 0 plays at 0.5, step 5 at 0.25 and step 9
        // at 0.05; ten frames at either edge of a step are left out.
        const std::size_t from = std::size_t(step) * 960;
        EXPECT_NEAR(peak(left, from + 10, from + 950), 0.5 * (10 - step) / 10.0, 0.02) << step;
    }
    // The recording runs on to 14400 frames, so this covers 4800 real ones and is not the 0 of an
    // empty range.
    EXPECT_EQ(peak(left, 9600), 0.0f) << "silent once the fade is over";
}

// The device isn't moved here at all. A stop that waited for its 0.2 s fade on the device's clock
// would never complete, so `done` shows that a line not yet heard skips the fade.
TEST_F(LocalStreamPlayerTest, StopBeforeSoundCompletesAtOnce)
{
    serveSpeech({}, "24000", {{bytesOf(sine(440, 24000, 0.2, 0.3)), {}, {}}, {QByteArray(), {}, QStringLiteral("never")}});
    auto e = events();
    player->play(speak(), VoiceFX{}, 1.0f, 10, callbacks(e));
    player->stop(0.2);
    ASSERT_TRUE(waitFor([&] { return e->done; }));
    EXPECT_FALSE(e->error);
    EXPECT_FALSE(e->started);
    // Releases the answer that the server is still holding back.
    server.openGate(QStringLiteral("never"));
}

// A line that starts while the one before fades out waits for the fade: the fade is heard
// whole, then the new line.
TEST_F(LocalStreamPlayerTest, NextLineStartsAfterTheFadeOfTheLineBefore)
{
    auto a = events();
    player->playReady(bytesOf(sine(1000, 48000, 2.0, 0.5)), 48000, VoiceFX{}, 1.0f, callbacks(a));
    player->sync();
    output.advance(0.1);
    player->stop(0.25);
    auto b = events();
    // Queued before the device has moved through any of the fade, so the two lines would sound
    // together if the second did not wait.
    player->playReady(bytesOf(sine(500, 48000, 1.0, 0.3)), 48000, VoiceFX{}, 1.0f, callbacks(b));
    player->sync();
    output.clearRecording();
    ASSERT_TRUE(playOut(b));
    EXPECT_FALSE(b->error);
    const auto left = output.channel(0);
    EXPECT_NEAR(peak(left, 10, 1190), 0.5, 0.02) << "first step of the fade at full volume";
    // A fade of 0.25 s has ten steps of 1200 frames. Step 5 covers frames 6000 to 7200 at half of
    // 0.5. The fade ends at 12000, and the checks of the next line begin at 14400.
    EXPECT_NEAR(peak(left, 6000 + 10, 7200 - 10), 0.25, 0.02) << "half way down";
    EXPECT_NEAR(peak(left, 14400, 40000), 0.3, 0.02) << "then the next line";
    EXPECT_NEAR(frequency(left, 14400, 40000), 500, 3);
}

TEST_F(LocalStreamPlayerTest, VoiceLevelIsLearnedOnlyFromWholeVoicedLines)
{
    // Reads what was stored in the user defaults under the voice's key; a voice without a learned
    // level gives an undefined value.
    const auto levelOf = [&](const QString& key) {
        return m_defaults->dictionaryValue(QStringLiteral("voiceLoudness")).value_or(QJsonObject()).value(key);
    };
    VoiceFX fx;
    fx.voiceKey = QStringLiteral("qwen/a");
    auto whole = events();
    player->playReady(bytesOf(sine(1000, 48000, 1.0, 0.1)), 48000, fx, 1.0f, callbacks(whole));
    ASSERT_TRUE(playOut(whole));
    // The mean square of a sine is half its squared amplitude: 0.1 * 0.1 / 2 = 0.005, about -23
    // dB.
    EXPECT_NEAR(levelOf(fx.voiceKey).toDouble(), 10 * std::log10(0.01 / 2), 0.3);

    // A new key for each case, so a level learned before can't be mistaken for one learned now.
    fx.voiceKey = QStringLiteral("qwen/short");
    auto brief = events();
    player->playReady(bytesOf(sine(1000, 48000, 0.4, 0.1)), 48000, fx, 1.0f, callbacks(brief));
    ASSERT_TRUE(playOut(brief));
    EXPECT_TRUE(levelOf(fx.voiceKey).isUndefined()) << "less than half a second of speech";

    fx.voiceKey = QStringLiteral("qwen/stopped");
    // The whole second of sound is sent, enough to learn from, but the gate keeps the stream open.
    // Only the missing end tells this line from the first one.
    serveSpeech({}, "48000", {{bytesOf(sine(1000, 48000, 1.0, 0.1)), {}, {}}, {QByteArray(), {}, QStringLiteral("end")}});
    auto cut = events();
    player->play(speak(), fx, 1.0f, 0, callbacks(cut));
    ASSERT_TRUE(waitFor([&] { return cut->started; }));
    player->stop(0);
    ASSERT_TRUE(waitFor([&] { return cut->done; }));
    server.openGate(QStringLiteral("end"));
    EXPECT_TRUE(levelOf(fx.voiceKey).isUndefined()) << "stopped before the end of its stream";
}

TEST_F(LocalStreamPlayerTest, StreamFetchedAheadIsReplayedWhole)
{
    const auto source = sine(600, 24000, 0.5, 0.3);
    serveSpeech(bytesOf(source), "24000");
    auto stream = std::make_shared<PrefetchStream>();
    stream->start(speak());
    // The answer is complete before the player gets the stream, so what is heard comes from what
    // the stream has kept.
    ASSERT_TRUE(waitFor([&] { return stream->isDone(); }));
    auto e = events();
    player->playStream(stream, VoiceFX{}, 1.0f, 0.1, callbacks(e));
    ASSERT_TRUE(playOut(e));
    EXPECT_FALSE(e->error);
    EXPECT_TRUE(e->started);
    const auto left = output.channel(0);
    const std::size_t from = *output.firstSound();
    // The line is only 24000 frames long. The window may reach past it because frequency()
    // measures no further than the last crossing.
    EXPECT_NEAR(frequency(left, from + 2000, from + 40000), 600, 4);
}

// A stream cancelled without a start counts as done at once. The player must end the line without
// sound and without an error, and no request may reach the server.
TEST_F(LocalStreamPlayerTest, StreamCancelledBeforeItsStartIsAnEmptyLine)
{
    auto stream = std::make_shared<PrefetchStream>();
    stream->cancel();
    EXPECT_TRUE(stream->isDone());
    auto e = events();
    player->playStream(stream, VoiceFX{}, 1.0f, 0.1, callbacks(e));
    ASSERT_TRUE(waitFor([&] { return e->done; }));
    EXPECT_FALSE(e->error);
    EXPECT_FALSE(e->started);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(LocalStreamPlayerTest, MissingSoundServerFailsTheLine)
{
    // SetUp has already built the player, so the failure comes with the line and is reported
    // through its completion.
    output.failOpen = true;
    auto e = events();
    player->playReady(bytesOf(sine(1000, 48000, 0.2, 0.3)), 48000, VoiceFX{}, 1.0f, callbacks(e));
    ASSERT_TRUE(waitFor([&] { return e->done; }));
    ASSERT_TRUE(e->error);
    EXPECT_EQ(e->error->kind, FailureKind::NoSoundServer);
}

TEST_F(LocalStreamPlayerTest, WholeAudioFilesAreDecodedInMemory)
{
    // A WAV file of a 16-bit 22050 Hz tone, as a cloud service returns it.
    const auto tone = sine(700, 22050, 0.4, 0.4);
    const QByteArray wav = testing::pcm16Wav(std::vector<double>(tone.begin(), tone.end()), 1, 22050);

    // decode() keeps the file's own rate and sample count; the conversion to the device's rate
    // belongs to playback.
    const auto decoded = LocalStreamPlayer::decode(wav);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->rate, 22050);
    EXPECT_EQ(decoded->samples.size(), tone.size());

    auto e = events();
    player->playAudio(wav, VoiceFX{}, 1.0f, callbacks(e));
    ASSERT_TRUE(playOut(e));
    EXPECT_FALSE(e->error);
    const auto left = output.channel(0);
    const std::size_t from = *output.firstSound();
    // Samples played without conversion would sound at 700 * 48000 / 22050, about 1524 Hz.
    EXPECT_NEAR(frequency(left, from + 1000, from + 15000), 700, 4);

    auto bad = events();
    player->playAudio(QByteArray("not audio at all"), VoiceFX{}, 1.0f, callbacks(bad));
    ASSERT_TRUE(waitFor([&] { return bad->done; }));
    ASSERT_TRUE(bad->error);
    EXPECT_EQ(bad->error->userText, QStringLiteral("Не удалось прочитать звук."));
}

}  // namespace
}  // namespace tolveramin
