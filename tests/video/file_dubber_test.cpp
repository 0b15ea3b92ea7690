/*
 * Runs a whole FileDubber against real movies made with ffmpeg, while the recognizer, translator
 * and voices are coroutines held in memory and handed over through FileDubber::Services. Each run
 * goes from start() through the stages Reading, Listening, Translating and Mixing to Done or
 * Failed, and the tests read the outcome from signals, cues, the written movie and the subtitle
 * file beside it. Gates inside the fake engine can suspend a run at a chosen step, which is how
 * cancelling and restarting are tested. A FakeEngine has to be declared before its dubber and
 * outlive it, because the service lambdas keep a pointer to the engine.
 */
#include "video/file_dubber.h"

#include "core/user_defaults.h"
#include "fakes/temporary_voice_settings.h"
#include "movie_fixture.h"
#include "support/wait.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace tolveramin {
namespace {

using namespace testing;
using Kind = FileDubber::StageKind;

// A step of the fake engine that holds the run until the test lets it go.
struct Gate {
    bool closed = false;
    bool onlyFirst = false;  // later callers pass at once
    // Set before any waiting, so a test can poll it to learn that the run has arrived at this step
    // and is held there.
    bool reached = false;
    // Counted only when onlyFirst is set, because the condition in pass() stops at a false
    // onlyFirst.
    int passes = 0;
    // Polls closed every 5 ms instead of being woken, so opening the gate takes effect a few
    // milliseconds later and only while the event loop runs. The suspended coroutine keeps using
    // this Gate, which must stay alive until it has passed.
    QCoro::Task<void> pass()
    {
        reached = true;
        // With onlyFirst the first caller counts 1 and goes on to the loop; the second counts 2
        // and leaves at once, even though the gate is still closed.
        if (onlyFirst && ++passes > 1) co_return;
        while (closed) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }
};

// The fake local engine and translator: speech where the sound is loud, two voices told apart
// by the order of the phrases, a 1.2 s tone for every dubbed phrase.
struct FakeEngine {
    bool ready = true;
    bool recognizer = true;
    // When set, the step returns this failure in place of a result, after its gate has let it
    // through.
    std::optional<Failure> vadFailure;
    std::optional<Failure> translateFailure;
    bool blank = false;
    // Indexing creates an open gate on first use, so a test names only the gates it closes. A
    // std::map keeps its elements in place when others are added, which a coroutine suspended
    // inside pass() depends on.
    std::map<QString, Gate> gates;  // "wait", "vad", "listen", "translate", "synthesize"
    // One entry for each call of translate, in call order, recorded even when the call then fails.
    QList<FileDubber::Context> contexts;
    QStringList voices;
    // Counts the phrases heard so far; its parity decides which of the two voices a phrase gets.
    int heard = 0;

    // Leaves translateMany unset, so runs on these services translate phrase by phrase through
    // translate. A test may replace single entries of the returned copy before giving it to a
    // dubber.
    FileDubber::Services services()
    {
        FileDubber::Services s;
        s.waitReady = [this](DubLanguage, QString) -> QCoro::Task<bool> {
            co_await gates["wait"].pass();
            co_return ready;
        };
        s.hasRecognizer = [this] { return recognizer; };
        s.vad = [this](std::vector<float> samples, QString) -> QCoro::Task<Result<std::vector<float>>> {
            co_await gates["vad"].pass();
            if (vadFailure) co_return *vadFailure;
            std::vector<float> p;
            // One probability for each full frame of 512 samples; a shorter tail gives none. The
            // 0.5 tone has a root mean square of about 0.35, well over 0.05, and becomes 0.9,
            // while silence becomes 0, so segment edges fall within a frame of the tone's edges.
            for (std::size_t at = 0; at + 512 <= samples.size(); at += 512) {
                double energy = 0;
                for (std::size_t i = at; i < at + 512; ++i) energy += double(samples[i]) * samples[i];
                p.push_back(std::sqrt(energy / 512) > 0.05 ? 0.9f : 0.0f);
            }
            co_return p;
        };
        s.listen = [this](std::vector<float>, QString, QString) -> QCoro::Task<Result<FileDubber::Hearing>> {
            co_await gates["listen"].pass();
            // Taken after the gate, so phrases are numbered in the order they get through it, not
            // the order they were asked for.
            const int n = heard++;
            FileDubber::Hearing h;
            // The space in front and the newline behind are deliberate: the tests expect plain
            // "phrase 1", so the dubber has to trim. The blank variant is only spaces and must
            // count as no speech.
            h.text = blank ? QStringLiteral("  ") : QStringLiteral(" phrase %1\n").arg(n + 1);
            h.language = QStringLiteral("en");
            // The two embeddings are at right angles, similarity 0, so even and odd phrases cannot
            // be joined into one speaker. The female score of 0.1 or 0.9 then points each speaker
            // to the male or the female voice.
            h.embedding = n % 2 == 0 ? std::vector<float>{1, 0} : std::vector<float>{0, 1};
            h.female = n % 2 == 0 ? 0.1f : 0.9f;
            co_return h;
        };
        s.voices = [](DubLanguage) -> Result<QList<RemoteVoice>> {
            return QList<RemoteVoice>{{.id = "m1", .gender = Gender::Male}, {.id = "f1", .gender = Gender::Female}};
        };
        s.synthesize = [this](QString, DubLanguage, std::optional<QString> voice) -> QCoro::Task<Result<FileDubber::Speech>> {
            co_await gates["synthesize"].pass();
            // Records the voice chosen for each phrase; "none" shows up in the list if the dubber
            // asked without one.
            voices << voice.value_or("none");
            FileDubber::Speech speech;
            speech.rate = 24000;
            for (int i = 0; i < 28800; ++i) speech.samples.push_back(0.5f * float(std::sin(2 * M_PI * 200 * i / 24000.0)));
            co_return speech;
        };
        s.translate = [this](QString text, QString, DubLanguage, Gender, FileDubber::Context context)
            -> QCoro::Task<Result<QString>> {
            co_await gates["translate"].pass();
            contexts << context;
            if (translateFailure) co_return *translateFailure;
            co_return QStringLiteral("перевод ") + text;
        };
        // Renames the file in its own folder, so the tests leave the system trash alone.
        s.trash = [](const QString& path) -> Result<void> {
            QFile::rename(path, path + ".trashed");
            return {};
        };
        return s;
    }
};

// The source movies are encoded once for the suite and shared through s_dir, so tests read them
// but must not change them; a test that needs a damaged movie copies it first. The output and
// temporary folders belong to one test each.
class FileDubberTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without ffmpeg s_dir stays null. That is harmless because SetUp skips each test before
        // its body calls input().
        if (!haveFfmpeg()) return;
        s_dir = new QTemporaryDir;
        // 8 s: speech-like tone bursts at 1–3 s and 4.5–6.5 s over silence.
        makeMovie(s_dir->filePath("film.mp4"), 8,
                  {"aevalsrc='(between(t,1,3)+between(t,4.5,6.5))*0.5*sin(2*PI*300*t)':s=16000:d=8"});
        // An empty list of sound sources gives a movie with no audio stream, which is the case
        // behind the "no sound" failure.
        makeMovie(s_dir->filePath("silent.mp4"), 2, {});
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
        ASSERT_TRUE(m_out.isValid());
        // The run's temporary track goes to a folder of this test.
        qputenv("TMPDIR", m_temp.path().toUtf8());
    }
    static QString input(const char* name = "film.mp4") { return s_dir->filePath(QString::fromLatin1(name)); }
    QString output(const char* name = "Film — RU.mov") const { return m_out.filePath(QString::fromUtf8(name)); }
    // Says only that the run ended in time, not how; callers check currentStage() afterwards.
    bool finish(FileDubber& dubber, int msecs = 60000)
    {
        return waitUntil([&] { return !dubber.isRunning(); }, msecs);
    }
    // Hidden files are listed so that a leftover with a leading dot is noticed. Folders are not,
    // so a QTemporaryDir made by the test itself does not count as a leftover.
    QStringList temporaries() const { return QDir(m_temp.path()).entryList(QDir::Files | QDir::Hidden); }

    static QTemporaryDir* s_dir;
    QTemporaryDir m_out;
    QTemporaryDir m_temp;
    TemporaryVoiceSettings m_settings;
};
QTemporaryDir* FileDubberTest::s_dir = nullptr;

TEST_F(FileDubberTest, DubsTheMovieWithItsSubtitlesBeside)
{
    FakeEngine engine;
    FileDubber dubber(engine.services());
    std::vector<Kind> stages;
    std::vector<double> progress;
    // The handlers read the state back from the dubber, so the new value must be in place before
    // the signal goes out. They are connected before start(), otherwise the first stage, Reading,
    // would be missed.
    QObject::connect(&dubber, &FileDubber::stageChanged, [&] { stages.push_back(dubber.currentStage().kind); });
    QObject::connect(&dubber, &FileDubber::progressChanged, [&] { progress.push_back(dubber.progress()); });
    QStringList details;
    QObject::connect(&dubber, &FileDubber::detailChanged, [&] { details << dubber.detail(); });

    dubber.start(input(), output(), m_settings.settings);
    ASSERT_TRUE(finish(dubber));
    ASSERT_EQ(dubber.currentStage(), (FileDubber::Stage{Kind::Done, output()})) << dubber.stageMessage().toStdString();
    EXPECT_EQ(stages, (std::vector<Kind>{Kind::Reading, Kind::Listening, Kind::Translating, Kind::Mixing, Kind::Done}));
    // Progress may repeat a value but must not step back when one stage hands over to the next.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_DOUBLE_EQ(dubber.progress(), 1.0);
    EXPECT_TRUE(details.contains(QStringLiteral("Распознаю речь… 1 / 2")));
    EXPECT_TRUE(details.contains(QStringLiteral("Фраза 2 / 2")));

    // Two speakers, a man and a woman, each with a voice of the library.
    EXPECT_EQ(engine.voices, (QStringList{"m1", "f1"}));
    ASSERT_EQ(engine.contexts.size(), 2);
    EXPECT_TRUE(engine.contexts[0].isEmpty());
    // The second phrase is translated with the first as context, a pair of the trimmed source and
    // its finished translation.
    EXPECT_EQ(engine.contexts[1], (FileDubber::Context{{"phrase 1", "перевод phrase 1"}}));

    ASSERT_EQ(dubber.cues().size(), 2);
    // Segments are widened by 0.15 s at the front, so speech at 1 s gives a cue at about 0.85 s.
    // The tolerance of 0.1 s covers the 0.032 s frame grid and small shifts from the audio coding.
    EXPECT_NEAR(dubber.cues()[0].start, 1 - 0.15, 0.1);
    EXPECT_NEAR(dubber.cues()[1].start, 4.5 - 0.15, 0.1);
    QFile srt(m_out.filePath(QStringLiteral("Film — RU.srt")));
    ASSERT_TRUE(srt.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(srt.readAll());
    // Only the first decimal is compared, since the milliseconds depend on the frame grid: the
    // frame starting at 0.992 s already contains sound, which puts the cue near 0.842 s.
    EXPECT_TRUE(text.startsWith("1\n00:00:00,8")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nперевод phrase 2\n")) << text.toStdString();

    const QJsonObject probed = probe(output());
    EXPECT_EQ(streamsOf(probed, "video").size(), 1);
    // One audio stream means the mix takes the place of the original sound instead of being added
    // as a second track.
    EXPECT_EQ(streamsOf(probed, "audio").size(), 1);
    EXPECT_NEAR(probed.value("format").toObject().value("duration").toString().toDouble(), 8, 0.2);
    EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(' ').toStdString();
    EXPECT_TRUE(dubber.warning().isEmpty());
}

TEST_F(FileDubberTest, FailuresEndTheRunWithTheirMessage)
{
    struct Case {
        const char* name;
        std::function<void(FakeEngine&)> setUp;
        // An empty path marks the case where the output is the input itself; the loop then uses
        // the shared movie for both.
        QString in;
        const char* message;
    };
    // The second field is the text the user must see in the Failed stage; the third must not
    // appear in it.
    const Failure service{FailureKind::ServiceUnreachable, QStringLiteral("Локальный голосовой сервер не отвечает."), "x"};
    const std::vector<Case> cases{
        {"voices", [](FakeEngine& e) { e.ready = false; e.recognizer = false; }, input(),
         "Голоса на этом компьютере не готовы — скачайте их в «Игра» → «Язык озвучки»."},
        {"model", [](FakeEngine& e) { e.recognizer = false; }, input(),
         "Нужна модель распознавания речи — установите пакет pocketsphinx-en-us."},
        {"no sound", [](FakeEngine&) {}, input("silent.mp4"), "В файле нет звука."},
        {"missing", [](FakeEngine&) {}, input("missing.mp4"), "Не удалось прочитать видео."},
        {"vad", [&](FakeEngine& e) { e.vadFailure = service; }, input(), "Локальный голосовой сервер не отвечает."},
        {"translate", [&](FakeEngine& e) { e.translateFailure = service; }, input(), "Локальный голосовой сервер не отвечает."},
        {"blank", [](FakeEngine& e) { e.blank = true; }, input(), "В видео не нашлось речи."},
        {"over input", [](FakeEngine&) {}, QString(), "Готовое видео нельзя записать поверх исходного файла."},
    };
    for (const Case& c : cases) {
        FakeEngine engine;
        c.setUp(engine);
        FileDubber dubber(engine.services());
        const QString out = c.in.isEmpty() ? input() : output();
        dubber.start(c.in.isEmpty() ? input() : c.in, out, m_settings.settings);
        ASSERT_TRUE(finish(dubber)) << c.name;
        EXPECT_EQ(dubber.currentStage(), (FileDubber::Stage{Kind::Failed, QString::fromUtf8(c.message)})) << c.name;
        // In the case of writing over the input, the output path is the source movie, which exists
        // and has to stay, so its absence is not checked.
        if (!c.in.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(out)) << c.name;
        }
        EXPECT_FALSE(QFileInfo::exists(m_out.filePath(QStringLiteral("Film — RU.srt")))) << c.name;
        EXPECT_TRUE(temporaries().isEmpty()) << c.name;
    }
}

TEST_F(FileDubberTest, CancelAtEachStageLeavesNothingAndNeverWritesAgain)
{
    struct Case {
        const char* gate;
        Kind stage;
    };
    // Each gate is paired with the stage the run shows while held there: waiting for the engine
    // still belongs to Reading, and synthesis shares the Translating stage with translation.
    for (const Case c : {Case{"wait", Kind::Reading}, Case{"vad", Kind::Listening}, Case{"listen", Kind::Listening},
                         Case{"translate", Kind::Translating}, Case{"synthesize", Kind::Translating}}) {
        FakeEngine engine;
        engine.gates[c.gate].closed = true;
        FileDubber dubber(engine.services());
        int finished = 0;
        QObject::connect(&dubber, &FileDubber::finished, [&] { ++finished; });
        dubber.start(input(), output(), m_settings.settings);
        ASSERT_TRUE(waitUntil([&] { return engine.gates[c.gate].reached; }, 20000)) << c.gate;
        EXPECT_EQ(dubber.currentStage().kind, c.stage) << c.gate;
        dubber.cancel();
        // Checked right after cancel() with no event loop in between: the state has to be reset
        // inside the call, even though the coroutine is still suspended at the gate.
        EXPECT_EQ(dubber.currentStage(), FileDubber::Stage{}) << c.gate;
        EXPECT_EQ(dubber.progress(), 0) << c.gate;
        EXPECT_TRUE(dubber.detail().isEmpty()) << c.gate;
        // Connected after cancel(), so its own resets are not counted and any change from here on
        // comes from the cancelled run.
        int changes = 0;
        QObject::connect(&dubber, &FileDubber::stageChanged, [&] { ++changes; });
        QObject::connect(&dubber, &FileDubber::detailChanged, [&] { ++changes; });
        engine.gates[c.gate].closed = false;
        // The gate is polled every 5 ms, so 300 ms gives the cancelled run ample time to wake and
        // do damage if it still could. It also lets the coroutine leave the gate before the engine
        // is destroyed at the end of the loop body.
        QTest::qWait(300);
        EXPECT_EQ(changes, 0) << c.gate;
        // Exactly one: cancel() reports the end, and the run that wakes later must not report it
        // again.
        EXPECT_EQ(finished, 1) << c.gate;
        EXPECT_FALSE(QFileInfo::exists(output())) << c.gate;
        EXPECT_FALSE(QFileInfo::exists(m_out.filePath(QStringLiteral("Film — RU.srt")))) << c.gate;
    }
}

TEST_F(FileDubberTest, ANewStartReplacesTheRunningOne)
{
    FakeEngine engine;
    engine.gates["translate"].closed = true;
    // The second run uses the same gate, which is still closed; it passes because only the first
    // caller is held.
    engine.gates["translate"].onlyFirst = true;
    FileDubber dubber(engine.services());
    dubber.start(input(), output("first.mp4"), m_settings.settings);
    ASSERT_TRUE(waitUntil([&] { return engine.gates["translate"].reached; }, 20000));
    dubber.start(input(), output("second.mp4"), m_settings.settings);
    // The stage goes back to Reading inside start() itself, without waiting for the old run to
    // unwind.
    EXPECT_EQ(dubber.currentStage().kind, Kind::Reading);
    ASSERT_TRUE(finish(dubber));
    ASSERT_EQ(dubber.currentStage(), (FileDubber::Stage{Kind::Done, output("second.mp4")}));
    // The first run wakes up after the second ended: it writes neither state nor files.
    engine.gates["translate"].closed = false;
    QTest::qWait(300);
    EXPECT_EQ(dubber.currentStage(), (FileDubber::Stage{Kind::Done, output("second.mp4")}));
    // Two cues, not four: the first run must not add its phrases to the list of the second.
    EXPECT_EQ(dubber.cues().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(output("first.mp4")));
}

TEST_F(FileDubberTest, OriginalVolumeIsClampedAndStored)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("d.json"));
    FakeEngine engine;
    FileDubber::Services services = engine.services();
    services.defaults = &defaults;
    {
        FileDubber dubber(services);
        EXPECT_DOUBLE_EQ(dubber.originalVolume(), 0.2);
        // NaN comes right after -1, which left 0.0, so getting 0.2 shows that it falls back to the
        // default and not to the previous value.
        for (const auto& [set, got] : std::vector<std::pair<double, double>>{{0.5, 0.5}, {1.7, 1.0}, {-1, 0.0}, {NAN, 0.2}}) {
            dubber.setOriginalVolume(set);
            EXPECT_DOUBLE_EQ(dubber.originalVolume(), got) << set;
            // The clamped value is what gets stored. The fallback of -9 lies outside the range, so
            // a missing key fails the comparison.
            EXPECT_DOUBLE_EQ(defaults.doubleValue("fileDubOriginal").value_or(-9), got) << set;
        }
        dubber.setOriginalVolume(0.35);
    }
    defaults.setDouble("fileDubOriginal", 0.35);
    EXPECT_DOUBLE_EQ(FileDubber(services).originalVolume(), 0.35);
    defaults.setDouble("fileDubOriginal", 4.0);  // a value stored by hand
    // Values are clamped on loading too, not just in the setter: 4.0 in the store is read as 1.0.
    EXPECT_DOUBLE_EQ(FileDubber(services).originalVolume(), 1.0);
}

TEST_F(FileDubberTest, AFailedSubtitleFileKeepsDoneWithAWarning)
{
    // Opening a path that is a folder fails for writing, which breaks the subtitles without
    // touching the movie's own output.
    ASSERT_TRUE(QDir(m_out.path()).mkdir("Film — RU.srt"));  // a folder where the file would go
    FakeEngine engine;
    FileDubber dubber(engine.services());
    dubber.start(input(), output(), m_settings.settings);
    ASSERT_TRUE(finish(dubber));
    EXPECT_EQ(dubber.currentStage().kind, Kind::Done);
    EXPECT_EQ(dubber.warning(), QStringLiteral("Видео готово, но файл субтитров записать не удалось."));
    EXPECT_TRUE(QFileInfo::exists(output()));
}

// A movie cut off mid-file (a download that stopped): the run dubs what is there into a movie
// that plays, or fails with a message in Russian; it never reports done over a broken movie and
// leaves nothing behind when it fails.
TEST_F(FileDubberTest, AMovieCutOffMidFileIsDubbedAsFarAsItGoesOrFailsPlainly)
{
    QTemporaryDir dir;
    const QString tail = dir.filePath("tail.mp4"), front = dir.filePath("front.mp4"), mkv = dir.filePath("film.mkv");
    ASSERT_TRUE(QFile::copy(input(), tail));
    // Streams are copied, not encoded again, so the variants differ in container layout alone;
    // faststart moves the index in front of the packets.
    ASSERT_TRUE(ffmpeg({"-i", input(), "-c", "copy", "-movflags", "+faststart", front}));
    ASSERT_TRUE(ffmpeg({"-i", input(), "-c", "copy", mkv}));
    struct Case {
        QString movie;
        const char* output;
    } cases[] = {
        {tail, "tail — RU.mp4"},    // the index at the end, cut away
        {front, "front — RU.mp4"},  // the index in front, the packets cut short
        {mkv, "film — RU.mkv"},     // a stream of clusters, cut mid-cluster
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.movie.toStdString());
        QFile file(c.movie);
        // Keeps the first 60 percent of the bytes, which is not the same as 60 percent of the
        // playing time.
        ASSERT_TRUE(file.resize(file.size() * 6 / 10));
        FakeEngine engine;
        FileDubber dubber(engine.services());
        const QString out = output(c.output);
        dubber.start(c.movie, out, m_settings.settings);
        ASSERT_TRUE(finish(dubber));
        const FileDubber::Stage stage = dubber.currentStage();
        // Both endings are accepted, because how much can be read depends on the container; what
        // is checked is that each ending is honest about the files it leaves.
        if (stage.kind == Kind::Done) {
            // What was there plays: one picture stream, the dub, a length up to the cut.
            const QJsonObject probed = probe(out);
            EXPECT_EQ(streamsOf(probed, "video").size(), 1);
            EXPECT_EQ(streamsOf(probed, "audio").size(), 1);
            const double length = probed["format"].toObject()["duration"].toString().toDouble();
            // The bounds are wide because the cut falls at a byte position: more than a second
            // must be playable, and no more than the 8 s source plus rounding.
            EXPECT_GT(length, 1.0);
            EXPECT_LT(length, 8.1);
        } else {
            ASSERT_EQ(stage.kind, Kind::Failed);
            // Three Cyrillic letters in a row tell a message meant for the user from raw tool
            // output. Ё and ё are listed separately because they lie outside the А–я range.
            EXPECT_TRUE(stage.value.contains(QRegularExpression("[А-Яа-яЁё]{3}"))) << stage.value.toStdString();
            EXPECT_FALSE(QFileInfo::exists(out));
            EXPECT_FALSE(QFileInfo::exists(FileDubber::subtitlePath(out)));
        }
        EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(", ").toStdString();
    }
}

// Translation runs ahead of the voices in batches of one language, each batch with the context
// of every phrase before it (one voiced as heard included); several voices are asked for at
// once, never more than the bound, and their answers, which come back out of order, still make
// the cues in phrase order.
TEST_F(FileDubberTest, TranslatesInBatchesAheadAndVoicesSeveralAtOnceInPhraseOrder)
{
    QTemporaryDir dir;
    const QString movie = dir.filePath("six.mp4");
    // Six tones of 1 s with 1 s gaps. A gap is longer than the 19 frames, about 0.61 s, that close
    // a segment, so each tone becomes a phrase of its own.
    ASSERT_TRUE(makeMovie(movie, 14,
                          {"aevalsrc='(between(t,1,2)+between(t,3,4)+between(t,5,6)+between(t,7,8)+between(t,9,10)"
                           "+between(t,11,12))*0.5*sin(2*PI*300*t)':s=16000:d=14"}));
    FakeEngine engine;
    FileDubber::Services s = engine.services();
    // A copy of the engine's own function, taken before s.listen is overwritten, so the wrapper
    // can call it without calling itself.
    const auto listen = s.listen;
    s.listen = [listen](std::vector<float> samples, QString language, QString quality)
        -> QCoro::Task<Result<FileDubber::Hearing>> {
        Result<FileDubber::Hearing> heard = co_await listen(std::move(samples), language, quality);
        // A phrase already in the dubbing language needs no translation and splits the work:
        // phrases 1 and 2 form one batch, 4 to 6 the next.
        if (heard && heard->text.contains("phrase 3")) heard->language = "ru";  // heard in the dubbing language
        co_return heard;
    };
    struct Call {
        QStringList texts;
        FileDubber::Context context;
    };
    std::vector<Call> calls;
    // When this is set the dubber sends batches through it. The answer must hold one translation
    // for each text in the same order, which the loop below ensures.
    s.translateMany = [&calls](QStringList texts, QString, DubLanguage, QList<Gender>, FileDubber::Context context)
        -> QCoro::Task<Result<QStringList>> {
        calls.push_back({texts, context});
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        QStringList out;
        for (const QString& text : texts) out << QStringLiteral("перевод ") + text;
        co_return out;
    };
    int asked = 0, underWay = 0, most = 0;
    s.synthesize = [&](QString, DubLanguage, std::optional<QString>) -> QCoro::Task<Result<FileDubber::Speech>> {
        const int n = asked++;
        most = std::max(most, ++underWay);
        // The number is taken before the sleep, so the first request waits 120 ms and the sixth 20
        // ms. Requests under way together therefore finish in reverse.
        co_await QCoro::sleepFor(std::chrono::milliseconds(20 * (6 - n)));  // later phrases answer sooner
        --underWay;
        FileDubber::Speech speech;
        speech.rate = 24000;
        for (int i = 0; i < 24000; ++i) speech.samples.push_back(0.5f * float(std::sin(2 * M_PI * 200 * i / 24000.0)));
        co_return speech;
    };
    FileDubber dubber(s);
    dubber.start(movie, output(), m_settings.settings);
    ASSERT_TRUE(finish(dubber));
    ASSERT_EQ(dubber.currentStage().kind, Kind::Done) << dubber.stageMessage().toStdString();

    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].texts, (QStringList{"phrase 1", "phrase 2"}));
    EXPECT_TRUE(calls[0].context.isEmpty());
    EXPECT_EQ(calls[1].texts, (QStringList{"phrase 4", "phrase 5", "phrase 6"}));
    // The second batch sees the three phrases before it. Phrase 3 is paired with itself, since its
    // source is also what is spoken.
    EXPECT_EQ(calls[1].context, (FileDubber::Context{{"phrase 1", "перевод phrase 1"},
                                                     {"phrase 2", "перевод phrase 2"},
                                                     {"phrase 3", "phrase 3"}}));
    QStringList texts;
    for (const VideoCue& cue : dubber.cues()) texts << cue.text;
    EXPECT_EQ(texts, (QStringList{"перевод phrase 1", "перевод phrase 2", "phrase 3", "перевод phrase 4",
                                  "перевод phrase 5", "перевод phrase 6"}));
    // Strictly greater: each clip starts after the one before it has ended, so voices never
    // overlap.
    for (qsizetype i = 1; i < dubber.cues().size(); ++i) EXPECT_GT(dubber.cues()[i].start, dubber.cues()[i - 1].end);
    EXPECT_LE(std::size_t(most), FileDubber::voicesInFlight());
    // With a bound of one, requests cannot overlap, so the check that some did applies only to a
    // larger bound.
    if (FileDubber::voicesInFlight() > 1) EXPECT_GT(most, 1);
}

// A long first phrase holds its answer back: the phrases after it are still asked for, up to
// the bound, and their answers, which come first, still make the phrases and the cues in order.
TEST_F(FileDubberTest, ALongPhraseDoesNotHoldBackTheRecognitionOfTheNextOnes)
{
    QTemporaryDir dir;
    // Fourteen phrases of a second, a second apart: more than the requests under way at once.
    constexpr int kPhrases = 14;
    QStringList tones;
    // Gives between(t,1,2), between(t,3,4) and so on up to between(t,27,28); the movie lasts 30 s,
    // which leaves silence after the last tone.
    for (int k = 0; k < kPhrases; ++k) tones << QStringLiteral("between(t,%1,%2)").arg(2 * k + 1).arg(2 * k + 2);
    const QString movie = dir.filePath("fourteen.mp4");
    ASSERT_TRUE(makeMovie(movie, 2 * kPhrases + 2,
                          {QStringLiteral("aevalsrc='(%1)*0.5*sin(2*PI*300*t)':s=16000:d=%2").arg(tones.join('+')).arg(2 * kPhrases + 2)}));
    FakeEngine engine;
    FileDubber::Services s = engine.services();
    // The number of requests that should be out while the first is held: the bound, or all
    // fourteen if the bound is larger.
    const std::size_t expected = std::min<std::size_t>(kPhrases, FileDubber::listensInFlight());
    int asked = 0, underWay = 0, most = 0;
    // Stays empty until the first request finishes its wait, which keeps "never got there" apart
    // from a low count.
    std::optional<int> askedWhileFirstHeld;
    s.listen = [&](std::vector<float>, QString, QString) -> QCoro::Task<Result<FileDubber::Hearing>> {
        const int n = asked++;
        most = std::max(most, ++underWay);
        if (n == 0) {
            // Bounded: a dubber that waits for this answer before asking again never gets there.
            for (int i = 0; i < 200 && asked < int(expected); ++i) co_await QCoro::sleepFor(std::chrono::milliseconds(10));
            askedWhileFirstHeld = asked;
        } else {
            co_await QCoro::sleepFor(std::chrono::milliseconds(2 * (kPhrases - n)));  // later phrases answer sooner
        }
        --underWay;
        FileDubber::Hearing h;
        // Texts are numbered by order of asking, so the final comparison holds only if the
        // requests go out in phrase order and the answers are put back in that order.
        h.text = QStringLiteral("phrase %1").arg(n + 1);
        h.language = QStringLiteral("en");
        h.embedding = n % 2 == 0 ? std::vector<float>{1, 0} : std::vector<float>{0, 1};
        h.female = n % 2 == 0 ? 0.1f : 0.9f;
        co_return h;
    };
    FileDubber dubber(s);
    dubber.start(movie, output(), m_settings.settings);
    ASSERT_TRUE(finish(dubber));
    ASSERT_EQ(dubber.currentStage().kind, Kind::Done) << dubber.stageMessage().toStdString();

    ASSERT_TRUE(askedWhileFirstHeld);
    EXPECT_EQ(std::size_t(*askedWhileFirstHeld), expected);
    EXPECT_LE(std::size_t(most), FileDubber::listensInFlight());
    QStringList texts, inOrder;
    // Compares the recognized source, not the translation, because the order of recognition is
    // what is tested here.
    for (const VideoCue& cue : dubber.cues()) texts << cue.source;
    for (int k = 1; k <= kPhrases; ++k) inOrder << QStringLiteral("phrase %1").arg(k);
    EXPECT_EQ(texts, inOrder);
    for (qsizetype i = 1; i < dubber.cues().size(); ++i) EXPECT_GT(dubber.cues()[i].start, dubber.cues()[i - 1].end);
}

TEST(FileDubberPaths, SubtitleFileSitsBesideTheMovie)
{
    // Only the last suffix is replaced, so "a.b.mp4" keeps its inner dot, and a name without a
    // suffix gets one added.
    for (const auto& [movie, srt] : std::vector<std::pair<QString, QString>>{
             {"/v/Film — RU.mov", "/v/Film — RU.srt"}, {"/v/a.b.mp4", "/v/a.b.srt"}, {"/v/film", "/v/film.srt"}})
        EXPECT_EQ(FileDubber::subtitlePath(movie), srt) << movie.toStdString();
}

}  // namespace
}  // namespace tolveramin
