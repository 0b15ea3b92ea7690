// LocalVoiceEngine against a scripted stand-in for the server: a small shell program plays the
// server process (it stays, exits with a code, or is killed), and a loopback fake HTTP server
// answers its routes. Pauses move a FakeClock, so the 240 polls take no real time.
#include "localtts/local_voice_engine.h"

#include "engine_test_support.h"
#include "fakes/fake_http_server.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>

namespace tolveramin {
namespace {

using test::run;
using Kind = LocalEngineStatus::Kind;

// Each side file takes the script's own path as its prefix, so every script made by useProgram
// writes separate ones. `.launches` is appended to and counts starts, while `.pid`, `.args` and
// `.env` hold the latest start only. `exec` keeps the shell's process id, so the id in `.pid` is
// that of the process that goes on sleeping.
const char* kStays = "#!/bin/sh\necho $$ > \"$0.pid\"\necho launch >> \"$0.launches\"\n"
                     "printf '%s\\n' \"$@\" > \"$0.args\"\nenv > \"$0.env\"\nexec sleep 600\n";

// The script and the fake server know nothing of each other: the script never opens a port, and
// makeEngine hands the engine the fake's port. A test can therefore end the process while health
// answers go on, or change the answers while the process stays.
class LocalVoiceEngineTest : public ::testing::Test {
protected:
    // StartWithoutTheEngineOrItsProgramSaysWhy calls this a second time to put the dictionaries
    // back, so every step has to work when repeated. The default health answer has everything
    // loaded, and a test that needs a slower or poorer server replaces it before making its
    // engine.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.filePath("espeak"));
        // These files are what makes the engine count as installed. Without all four the status is
        // NotInstalled, and without `es_dict` alone Spanish is not ready. Empty files are enough.
        for (const char* lang : {"ru", "uk", "es", "pt"}) touch(dir.filePath(QStringLiteral("espeak/%1_dict").arg(lang)));
        server.answer("GET", "/health", FakeHttpAnswer::json(R"({"ru":true,"uk":true,"mt":true,"done":true})"));
        useProgram(kStays);
    }

    // Creates the file but no directories, so the parent must exist. A failed ASSERT leaves only
    // this helper, and the calling test goes on.
    static void touch(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    void useProgram(const char* script)
    {
        // SetUp takes number 1, so a test's own script is `voiced-2` or higher. The fresh path
        // keeps launch counts and marker files of an earlier script out of the next one's results.
        program = dir.filePath(QStringLiteral("voiced-%1").arg(++scripts));
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        // A newly written file has no execute bit, and without it the engine could not launch the
        // script.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Takes `program` as it is at the call, so a test chooses its script with useProgram first. An
    // engine made earlier keeps the script it was given.
    std::unique_ptr<LocalVoiceEngine> makeEngine()
    {
        LocalVoiceEngine::Options options;
        options.paths.base = dir.filePath("LocalTTS");
        options.paths.program = program;
        options.paths.espeakData = dir.filePath("espeak");
        // This path does not exist. The self-check test needs a recognition model and builds its
        // own options for that reason.
        options.paths.recognitionModel = dir.filePath("none");
        options.pause = test::fastPause(clock);
        // Every request for a port gets the same one, so even a retry "on a new port" ends up at
        // the fake server.
        options.choosePort = [this] { return int(server.port()); };
        // Answers each setting with the fallback the engine passes in, so no stored preference can
        // change a result.
        options.setting = [](const QString&, const QString& fallback) { return fallback; };
        return std::make_unique<LocalVoiceEngine>(options);
    }

    // Runs the event loop until the status matches; `ms` is real time, not FakeClock time. It
    // returns at once when the status already has that kind, so after a start() that changes
    // nothing it does not wait.
    bool settle(LocalVoiceEngine& engine, Kind kind, int ms = 30000)
    {
        return QTest::qWaitFor([&] { return engine.status().kind == kind; }, ms);
    }

    // Waits until the poll has stopped asking (it never asks more than 240 times).
    qsizetype settledHealthPolls()
    {
        // -1 can't equal a real count, so the first reading never passes as a repeat. Readings of
        // 3, 240 and then five more of 240 bring `still` to 5 and end the loop; 1500 rounds of 20
        // ms cap the wait at about 30 seconds.
        qsizetype last = -1;
        int still = 0;
        for (int i = 0; i < 1500 && still < 5; ++i) {
            QTest::qWait(20);
            const qsizetype now = healthRequests();
            still = now == last ? still + 1 : 0;
            last = now;
        }
        return last;
    }

    // Counts by path over all requests the fake holds, so engines made in the same test add up to
    // one number.
    qsizetype healthRequests() const
    {
        qsizetype n = 0;
        for (const auto& r : server.requests()) n += r.path == QLatin1String("/health");
        return n;
    }

    // The stand-in writes its files a moment after it starts, maybe after the fake already
    // answered the health poll: wait for at least `count` lines.
    QStringList fileLinesOnce(const QString& suffix, int count = 1) const
    {
        // The stand-in server is a shell script: on a busy machine it may write its line
        // seconds after the engine saw it answer.
        QTest::qWaitFor([&] { return fileLines(suffix).size() >= count; }, 30000);
        // After a timeout this returns whatever is there, perhaps nothing, so the caller's own
        // check reports the shortage.
        return fileLines(suffix);
    }

    // Reads the files of the current `program`, so after another useProgram the earlier script's
    // files are out of reach. A file not written yet gives an empty list, which lets fileLinesOnce
    // poll from before the script has run.
    QStringList fileLines(const QString& suffix) const
    {
        QFile f(program + suffix);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    FakeHttpServer server;
    FakeClock clock;
    // Path of the current script, and also the prefix of its side files.
    QString program;
    int scripts = 0;
};

// ---- health table ----

struct HealthRow {
    const char* what;
    const char* body;
    // Passed to start(), and it changes what counts as ready: a body with no voices but `done` is
    // enough for a listen-only server.
    bool listenOnly;
    // The status once polling has ended, not the first one reached.
    Kind status;
    bool pollEnds;   // false: the poll goes on to its 240th request
    const char* message = "";
};

// Each row is a test of its own with a new fixture, so the request count starts from zero and can
// be compared exactly.
class HealthTable : public LocalVoiceEngineTest, public ::testing::WithParamInterface<HealthRow> {};

TEST_P(HealthTable, EachAnswerSetsTheStatusAndEndsOrContinuesThePoll)
{
    const HealthRow& row = GetParam();
    server.answer("GET", "/health", FakeHttpAnswer::json(row.body));
    auto engine = makeEngine();
    engine->start("8bit", row.listenOnly);
    // Waits for the polling to stop rather than for a status. In the "ru only" row the engine is
    // Ready early but keeps asking, so a check made on reaching Ready would miss the remaining
    // requests.
    const qsizetype polls = settledHealthPolls();
    EXPECT_EQ(engine->status().kind, row.status) << row.what;
    EXPECT_EQ(engine->status().message, QString::fromUtf8(row.message)) << row.what;
    EXPECT_EQ(polls, row.pollEnds ? 1 : 240) << row.what;
}

// One voice is enough for Ready, but the poll ends early only when `ru`, `uk` and `mt` are all
// true or `done` is. An error ends it as a failure only when no voice is loaded. A body without
// `mt` is not accepted at all: with `ru` and `uk` true it still runs to 240 requests and the "too
// long" message.
INSTANTIATE_TEST_SUITE_P(
    Rows, HealthTable,
    ::testing::Values(
        HealthRow{"listen-only and done", R"({"ru":false,"uk":false,"mt":false,"done":true})", true, Kind::Ready, true},
        HealthRow{"ru, uk and mt", R"({"ru":true,"uk":true,"mt":true})", false, Kind::Ready, true},
        HealthRow{"ru and done", R"({"ru":true,"uk":false,"mt":false,"done":true})", false, Kind::Ready, true},
        HealthRow{"ru only", R"({"ru":true,"uk":false,"mt":false,"done":false})", false, Kind::Ready, false},
        HealthRow{"ru with an error", R"({"ru":true,"uk":false,"mt":false,"error":"x"})", false, Kind::Ready, false},
        HealthRow{"uk and done", R"({"ru":false,"uk":true,"mt":false,"done":true})", false, Kind::Ready, true},
        HealthRow{"uk only", R"({"ru":false,"uk":true,"mt":false,"done":false})", false, Kind::Ready, false},
        HealthRow{"error without voices", R"({"ru":false,"uk":false,"mt":false,"error":"нет памяти"})", false,
                  Kind::Failed, true, "нет памяти"},
        HealthRow{"nothing loaded yet", R"({"ru":false,"uk":false,"mt":false})", false, Kind::Failed, false,
                  "Модели загружаются слишком долго. Подробности — server.log."},
        HealthRow{"listen-only, not done", R"({"ru":false,"uk":false,"mt":false,"done":false})", true, Kind::Failed,
                  false, "Модели загружаются слишком долго. Подробности — server.log."},
        HealthRow{"not JSON", "<html>", false, Kind::Failed, false,
                  "Модели загружаются слишком долго. Подробности — server.log."},
        HealthRow{"a required key missing", R"({"ru":true,"uk":true})", false, Kind::Failed, false,
                  "Модели загружаются слишком долго. Подробности — server.log."}));

TEST_F(LocalVoiceEngineTest, BecomesReadyWhenLoadingFinishesAfterSomePolls)
{
    std::atomic<int> polls{0};
    // Requests 1 to 3 report nothing loaded and the fourth reports everything, which is where the
    // expected count of 4 below comes from.
    server.handle("GET", "/health", [&](const FakeHttpRequest&) {
        return FakeHttpAnswer::json(++polls < 4 ? R"({"ru":false,"uk":false,"mt":false})"
                                                : R"({"ru":true,"uk":true,"mt":true,"done":true})");
    });
    auto engine = makeEngine();
    // Attached before start() so that the change to Starting is counted. The three "nothing yet"
    // answers must not emit a signal, or the count would exceed 2.
    QSignalSpy changes(engine.get(), &LocalVoiceEngine::statusChanged);
    EXPECT_EQ(engine->status().kind, Kind::Stopped);
    engine->start("8bit");
    EXPECT_EQ(engine->status().kind, Kind::Starting);
    ASSERT_TRUE(settle(*engine, Kind::Ready));
    EXPECT_EQ(settledHealthPolls(), 4);
    EXPECT_EQ(changes.count(), 2);   // starting, ready
    EXPECT_TRUE(engine->health().ru && engine->health().isDone());
}

// ---- process rules ----

TEST_F(LocalVoiceEngineTest, PassesTheCommandLineAndTheTokenOnlyInTheEnvironment)
{
    auto engine = makeEngine();
    engine->start("4bit", true);
    ASSERT_TRUE(settle(*engine, Kind::Ready));
    // The script prints one argument per line and 13 are expected. Waiting for all of them avoids
    // comparing a half-written file.
    const QStringList args = fileLinesOnce(".args", 13);
    const QStringList expected{"--port", QString::number(server.port()), "--base", dir.filePath("LocalTTS"),
                               "--quality", "4bit", "--parent", QString::number(QCoreApplication::applicationPid()),
                               "--first", "russian", "--ru-engine", "qwen", "--listen-only"};
    EXPECT_EQ(args, expected);
    QString token;
    // The name and its equals sign take 24 characters, so mid(24) leaves just the value.
    for (const QString& line : fileLinesOnce(".env"))
        if (line.startsWith("TOLVERAMIN_VOICED_TOKEN=")) token = line.mid(24);
    // Stops the test when no token was found, as `contains` is true for an empty string and the
    // next check would fail for a misleading reason.
    ASSERT_GE(token.size(), 32);
    // Command lines show up in process listings, so the token has to travel in the environment
    // alone.
    EXPECT_FALSE(args.join(' ').contains(token));
    EXPECT_TRUE(fileLines(".env").contains("HF_HUB_OFFLINE=1"));
    // The requests here are health polls, so the token is needed even for those.
    for (const auto& request : server.requests())
        EXPECT_EQ(request.headers.value("X-Tolveramin-Token"), token.toLatin1());
    // The fixture never creates the `LocalTTS` directory, so the engine has to make it along with
    // the log.
    EXPECT_TRUE(QFile::exists(dir.filePath("LocalTTS/server.log")));
}

TEST_F(LocalVoiceEngineTest, RestartsOnlyForAnotherQualityOrAFullServerAfterAListenOnlyOne)
{
    auto engine = makeEngine();
    // `launches` is the total since the first step, because all steps share one engine and one
    // script whose `.launches` file only grows.
    struct Step { const char* quality; bool listenOnly; int launches; bool listening; };
    const Step steps[] = {
        {"8bit", false, 1, false},  // first start
        {"8bit", false, 1, false},  // the same again: nothing happens
        {"8bit", true, 1, false},   // a full server also listens
        {"4bit", false, 2, false},  // another quality: a new server
        {"4bit", true, 2, false},
    };
    for (const Step& step : steps) {
        engine->start(step.quality, step.listenOnly);
        ASSERT_TRUE(settle(*engine, Kind::Ready)) << step.quality;
        // The totals run 1, 1, 1, 2, 2: only the switch from 8bit to 4bit adds a start. Asking for
        // listen-only while a full server runs neither restarts it nor turns isListenOnly() on.
        EXPECT_EQ(fileLinesOnce(".launches", step.launches).size(), step.launches) << step.quality << step.listenOnly;
        EXPECT_EQ(engine->isListenOnly(), step.listening);
        EXPECT_EQ(engine->runningQuality(), QString(step.quality));
    }
    engine->stop();
    EXPECT_EQ(engine->status().kind, Kind::Stopped);
    // After a stop there is no quality at all, rather than the last one used.
    EXPECT_FALSE(engine->runningQuality().has_value());
    // Third launch. The earlier server was 4bit too, but it was stopped, so an equal quality does
    // not spare a new start.
    engine->start("4bit", true);
    ASSERT_TRUE(settle(*engine, Kind::Ready));
    EXPECT_TRUE(engine->isListenOnly());
    engine->start("4bit", false);   // a listen-only server is replaced by a full one
    ASSERT_TRUE(settle(*engine, Kind::Ready));
    EXPECT_FALSE(engine->isListenOnly());
    // Two launches from the table, one listen-only and one full: the quality stayed 4bit, so the
    // last start comes from the change of mode alone.
    EXPECT_EQ(fileLinesOnce(".launches", 4).size(), 4);
}

TEST_F(LocalVoiceEngineTest, ExitsAreReportedWithTheirCode)
{
    struct Case { const char* what; const char* script; Kind status; const char* message; };
    const Case cases[] = {
        {"exit 3", "#!/bin/sh\nexit 3\n", Kind::Failed, "Движок остановился (код 3). Подробности — server.log."},
        {"clean exit", "#!/bin/sh\nexit 0\n", Kind::Stopped, ""},
    };
    // The fake answers whether or not the process lives. With the default answer the engine could
    // turn Ready, so here no voice ever loads and the final status comes from the exit.
    server.answer("GET", "/health", FakeHttpAnswer::json(R"({"ru":false,"uk":false,"mt":false})"));
    for (const Case& c : cases) {
        useProgram(c.script);
        auto engine = makeEngine();
        engine->start("8bit");
        // Both parts are needed: the process must be gone and its exit must have reached the
        // status. A clean exit ends as Stopped with no message, any other code as Failed with the
        // code in the text.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->isRunning() && engine->status().kind != Kind::Starting; }, 5000)) << c.what;
        EXPECT_EQ(engine->status().kind, c.status) << c.what;
        EXPECT_EQ(engine->status().message, QString::fromUtf8(c.message)) << c.what;
        EXPECT_FALSE(engine->health().ru);
    }
}

TEST_F(LocalVoiceEngineTest, AServerKilledFromOutsideShowsTheSignalAsItsCode)
{
    auto engine = makeEngine();
    engine->start("8bit");
    ASSERT_TRUE(settle(*engine, Kind::Ready));
    const QStringList pid = fileLinesOnce(".pid");
    // Guards the kill below: without a line there is no element 0 to read, and a process id of 0
    // would signal the test's own process group.
    ASSERT_EQ(pid.size(), 1);
    ::kill(pid[0].toInt(), SIGKILL);
    ASSERT_TRUE(settle(*engine, Kind::Failed));
    // SIGKILL is signal 9, and that number stands where an exit code would.
    EXPECT_EQ(engine->status().message, "Движок остановился (код 9). Подробности — server.log.");
    // The default answer had set `ru` to true, and the fake would still give it. The engine has to
    // drop the health it remembers once its process dies.
    EXPECT_FALSE(engine->health().ru);
    // Stopping keeps the failure visible.
    engine->stop();
    EXPECT_EQ(engine->status().message, "Движок остановился (код 9). Подробности — server.log.");
}

TEST_F(LocalVoiceEngineTest, AServerThatIgnoresTheStopRequestIsKilled)
{
    // An ignored signal stays ignored across `exec`, so `sleep` disregards TERM as the shell did
    // and only a KILL ends it.
    useProgram("#!/bin/sh\ntrap '' TERM\necho $$ > \"$0.pid\"\nexec sleep 600\n");
    auto engine = makeEngine();
    engine->start("8bit");
    ASSERT_TRUE(settle(*engine, Kind::Ready));
    // value(0) gives an empty string when there is no line, which converts to 0 and is caught by
    // the next check.
    const qint64 pid = fileLinesOnce(".pid").value(0).toLongLong();
    ASSERT_GT(pid, 0);
    // FakeClock time. The engine's pauses move it, so the grace period can be measured without
    // being waited for.
    const SteadyTime before = clock.now();
    engine->stop();
    // The status is already Stopped when stop() returns; the end of the process itself is awaited
    // separately below.
    EXPECT_EQ(engine->status().kind, Kind::Stopped);
    // A killed child keeps its `/proc` entry as a zombie until its parent collects it, so state Z
    // counts as gone too. The state follows the name in brackets, as in `123 (sleep) Z`, hence the
    // search for `) Z `.
    const auto gone = [pid] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
    };
    ASSERT_TRUE(QTest::qWaitFor(gone, 5000));
    EXPECT_GE(secondsBetween(before, clock.now()), 3.0);   // the kill came after the grace time
}

TEST_F(LocalVoiceEngineTest, APortTakenBeforeTheServerBoundItIsRetriedOnceOnANewPort)
{
    // The first start leaves a `.once` marker and exits with 98, the engine's sign of a taken
    // port. The second finds the marker, records a launch and stays.
    useProgram("#!/bin/sh\nif [ ! -f \"$0.once\" ]; then touch \"$0.once\"; exit 98; fi\n"
               "echo launch >> \"$0.launches\"\nexec sleep 600\n");
    auto engine = makeEngine();
    engine->start("8bit");
    ASSERT_TRUE(settle(*engine, Kind::Ready));
    // One line for two starts, because the first exits before it reaches the `echo`.
    EXPECT_EQ(fileLinesOnce(".launches").size(), 1);

    useProgram("#!/bin/sh\nexit 98\n");   // taken every time: one retry, then the failure
    auto unlucky = makeEngine();
    unlucky->start("8bit");
    ASSERT_TRUE(settle(*unlucky, Kind::Failed));
    EXPECT_EQ(unlucky->status().message, "Движок остановился (код 98). Подробности — server.log.");
}

TEST_F(LocalVoiceEngineTest, StartWithoutTheEngineOrItsProgramSaysWhy)
{
    QDir(dir.filePath("espeak")).removeRecursively();
    auto missing = makeEngine();
    // NotInstalled shows before any start(), and start() does not turn it into a failure.
    EXPECT_EQ(missing->status().kind, Kind::NotInstalled);
    missing->start("8bit");
    EXPECT_EQ(missing->status().kind, Kind::NotInstalled);
    auto waited = run(missing->waitReady(QString("8bit")));
    ASSERT_FALSE(waited.ok());
    EXPECT_EQ(waited.failure().userText, "Локальный движок не установлен.");
    // The overload with a language is only tested as yes or no; the one with just a quality also
    // carries a text for the user.
    EXPECT_FALSE(run(missing->waitReady(DubLanguage::Russian, QString("8bit"))));

    // Restores the dictionaries, but also sets `program` to a new working script. The bad path
    // must therefore be assigned after this call.
    SetUp();
    program = dir.filePath("no-such-program");
    auto noProgram = makeEngine();
    noProgram->start("8bit");
    // No event loop runs between start() and this check, so the absent program has to be noticed
    // inside start() itself.
    EXPECT_EQ(noProgram->status(), LocalEngineStatus::failed("В приложении нет файла движка."));
}

// ---- waits ----

TEST_F(LocalVoiceEngineTest, WaitsEndWithTheRightMessage)
{
    server.answer("GET", "/health", FakeHttpAnswer::json(R"({"ru":false,"uk":false,"mt":false})"));
    auto slow = makeEngine();
    // Nobody called start(): waitReady launches the server itself. When loading never finishes it
    // gives its own text, not the "too long" message that the status shows in the health table.
    auto waited = run(slow->waitReady(QString("8bit")));
    ASSERT_FALSE(waited.ok());
    EXPECT_EQ(waited.failure().userText, "Локальный движок не запустился.");

    useProgram("#!/bin/sh\nexit 3\n");
    auto broken = makeEngine();
    auto failed = run(broken->waitReady(QString("8bit")));
    ASSERT_FALSE(failed.ok());
    // When the process has exited, the wait passes on the status message with the code, which says
    // more than the general one.
    EXPECT_EQ(failed.failure().userText, "Движок остановился (код 3). Подробности — server.log.");
}

TEST_F(LocalVoiceEngineTest, WaitingForALanguageLooksAtItsVoices)
{
    // Russian is loaded, Ukrainian is not, and `done` says nothing more will come. One body thus
    // covers both a wait that succeeds and one that must give up.
    server.answer("GET", "/health", FakeHttpAnswer::json(R"({"ru":true,"uk":false,"mt":true,"done":true})"));
    auto engine = makeEngine();
    EXPECT_TRUE(run(engine->waitReady(DubLanguage::Russian, QString("8bit"))));
    // Loading finished without Ukrainian voices: no point waiting.
    EXPECT_FALSE(run(engine->waitReady(DubLanguage::Ukrainian, QString("8bit"))));
    EXPECT_TRUE(engine->isReady(DubLanguage::Spanish));
    // The same engine and server now answer differently, so the dictionary is looked up at the
    // call and not remembered from the start.
    QFile::remove(dir.filePath("espeak/es_dict"));
    EXPECT_FALSE(engine->isReady(DubLanguage::Spanish));
}

// ---- requests of a ready engine ----

class ReadyEngineTest : public LocalVoiceEngineTest {
protected:
    // The base SetUp goes first, since makeEngine needs its script and dictionaries. If the engine
    // does not get ready, the ASSERT fails SetUp and the test body is skipped. Health polls are
    // already recorded by then, so tests look at the latest request or compare counts.
    void SetUp() override
    {
        LocalVoiceEngineTest::SetUp();
        engine = makeEngine();
        engine->start("8bit");
        ASSERT_TRUE(settle(*engine, Kind::Ready));
    }
    QJsonObject lastBody(const QString& path) const
    {
        // Searches from the newest request back, so a route called twice gives its latest body. No
        // match, or a body that is not a JSON object, yields an empty object.
        for (auto it = server.requests().crbegin(); it != server.requests().crend(); ++it)
            if (it->path == path) return QJsonDocument::fromJson(it->body).object();
        return {};
    }
    // As a member of the derived class it is destroyed before the server, clock and directory of
    // the base, which its callbacks still point to.
    std::unique_ptr<LocalVoiceEngine> engine;
};

TEST_F(ReadyEngineTest, SpeakRequestCarriesTheLineAndPicksTheEngine)
{
    // Only builds the request; nothing is sent.
    const HttpRequest ru = engine->speakRequest("Привет", DubLanguage::Russian, std::nullopt, 1.25);
    EXPECT_EQ(ru.url.path(), "/speak");
    EXPECT_EQ(ru.headers.value("Content-Type"), "application/json");
    const QJsonObject body = QJsonDocument::fromJson(ru.body).object();
    EXPECT_EQ(body["text"].toString(), "Привет");
    EXPECT_EQ(body["lang"].toString(), "ru");
    // toString() gives an empty string for a missing key as well, so this accepts either form of
    // "no voice chosen".
    EXPECT_EQ(body["voice"].toString(), "");
    EXPECT_DOUBLE_EQ(body["speed"].toDouble(), 1.25);
    EXPECT_EQ(body["engine"].toString(), "qwen");
    const QJsonObject es = QJsonDocument::fromJson(engine->speakRequest("Hola", DubLanguage::Spanish, "male_deep", 1).body).object();
    EXPECT_EQ(es["engine"].toString(), "zonos");
    EXPECT_EQ(es["lang"].toString(), "es");
    EXPECT_EQ(es["voice"].toString(), "male_deep");
    EXPECT_EQ(QJsonDocument::fromJson(engine->speakRequest("Olá", DubLanguage::Portuguese, {}, 1).body)["lang"].toString(), "pt");
}

TEST_F(ReadyEngineTest, SpeechAnswersDecodeWithTheirRate)
{
    struct Case { QByteArray body; const char* rate; std::size_t samples; double expectedRate; };
    // Samples are 4-byte floats: 10 bytes make 2 samples and the odd 2 bytes are dropped, while 3
    // bytes make none and still succeed. A missing, non-numeric or zero rate falls back to 24000.
    const Case cases[] = {{QByteArray(10, '\0'), "22050", 2, 22050}, {QByteArray(8, '\0'), nullptr, 2, 24000},
                          {QByteArray(4, '\0'), "fast", 1, 24000},    {QByteArray(3, '\0'), "0", 0, 24000}};
    for (const Case& c : cases) {
        FakeHttpAnswer answer = FakeHttpAnswer::bytes(c.body, "application/octet-stream");
        if (c.rate) answer.headers.set("X-Sample-Rate", c.rate);
        server.answer("POST", "/speak", answer);
        auto speech = run(engine->synthesize("Да", DubLanguage::Russian, std::nullopt));
        ASSERT_TRUE(speech.ok());
        EXPECT_EQ(speech->samples.size(), c.samples);
        EXPECT_EQ(speech->rate, c.expectedRate);
    }
    server.answer("POST", "/speak", FakeHttpAnswer::json(R"({"error":"x"})", 500));
    auto failed = run(engine->synthesize("Да", DubLanguage::Russian, std::nullopt));
    ASSERT_FALSE(failed.ok());
    // The text is built from the HTTP status; the `error` in the body is not shown.
    EXPECT_EQ(failed.failure().userText, "Локальный движок: ошибка 500");
}

TEST_F(ReadyEngineTest, CustomVoiceRequestsAndTheirErrors)
{
    server.answer("POST", "/design", FakeHttpAnswer::json(R"({"id":"x"})"));
    auto designed = run(engine->designVoice("Ведьма", Gender::Unknown, "old and husky", "8bit"));
    ASSERT_TRUE(designed.ok());
    // The id is made on this side: the reply's `x` is ignored, and the returned id must be the one
    // that was sent.
    EXPECT_TRUE(QRegularExpression("^custom_[a-f]{4}[0-9]{4}$").match(*designed).hasMatch()) << designed->toStdString();
    QJsonObject body = lastBody("/design");
    EXPECT_EQ(body["id"].toString(), *designed);
    // The server is given a definite gender, so Unknown goes out as male.
    EXPECT_EQ(body["gender"].toString(), "male");
    EXPECT_EQ(body["title"].toString(), "Ведьма");
    EXPECT_EQ(body["instruct"].toString(), "old and husky");

    server.answer("POST", "/blend", FakeHttpAnswer::json("{}"));
    auto blended = run(engine->blendVoice("Смесь", Gender::Female, "", "male_deep", "female_warm", 0.3, "8bit"));
    ASSERT_TRUE(blended.ok());
    body = lastBody("/blend");
    EXPECT_EQ(body["a"].toString(), "male_deep");
    EXPECT_EQ(body["b"].toString(), "female_warm");
    EXPECT_DOUBLE_EQ(body["t"].toDouble(), 0.3);
    EXPECT_EQ(body["gender"].toString(), "female");

    struct Case { const char* route; FakeHttpAnswer answer; const char* message; };
    // The server's reason is added only when `error` is a string. The number 7, plain text and an
    // empty body all give the bare sentence, and deleting never adds a reason.
    const Case cases[] = {
        {"/design", FakeHttpAnswer::json(R"({"error":"busy"})", 500), "Не удалось создать голос: busy"},
        {"/design", FakeHttpAnswer::bytes("oops", "text/plain", 500), "Не удалось создать голос."},
        {"/design", FakeHttpAnswer::json(R"({"error":7})", 400), "Не удалось создать голос."},
        {"/blend", FakeHttpAnswer::json(R"({"error":"no source"})", 404), "Не удалось смешать голос: no source"},
        {"/blend", FakeHttpAnswer::bytes("", "text/plain", 500), "Не удалось смешать голос."},
        {"/delete_voice", FakeHttpAnswer::json(R"({"error":"voice not found"})", 404), "Не удалось удалить голос."},
    };
    for (const Case& c : cases) {
        server.answer("POST", c.route, c.answer);
        QString message;
        if (QLatin1String(c.route) == QLatin1String("/design"))
            message = run(engine->designVoice("x", Gender::Male, "", "8bit")).failure().userText;
        else if (QLatin1String(c.route) == QLatin1String("/blend"))
            message = run(engine->blendVoice("x", Gender::Male, "", "a", "b", 0.5, "8bit")).failure().userText;
        else
            message = run(engine->deleteVoice("custom_abcd1234", "8bit")).failure().userText;
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.route;
    }
}

TEST_F(ReadyEngineTest, RecognitionRequestsAndTheirErrors)
{
    const std::vector<float> samples(16000, 0.25f);
    server.answer("POST", "/transcribe", FakeHttpAnswer::json(R"({"text":"hello"})"));
    auto heard = run(engine->transcribe(samples, "auto", "8bit"));
    ASSERT_TRUE(heard.ok());
    EXPECT_EQ(heard->text, "hello");
    EXPECT_EQ(heard->language, "auto");   // the reply named none
    const FakeHttpRequest sent = server.requests().back();
    EXPECT_EQ(sent.headers.value("X-Lang"), "auto");
    EXPECT_EQ(sent.headers.value("Content-Type"), "application/octet-stream");
    // 16000 samples of 4 bytes each: the sound goes out as raw floats, not as JSON.
    ASSERT_EQ(sent.body.size(), 64000);
    float first = 0;
    // Copied out because the bytes of a QByteArray are not float objects to read through a cast
    // pointer. 0.25 has an exact float form, so the comparison can be exact.
    std::memcpy(&first, sent.body.constData(), 4);
    EXPECT_EQ(first, 0.25f);

    server.answer("POST", "/listen", FakeHttpAnswer::json(R"({"text":"","language":"en","embedding":[0.5,0.25],"female":0.9})"));
    // The two flags are sent as digits: false becomes `X-Clean: 0` and true becomes `X-Embed: 1`.
    auto listened = run(engine->listen(samples, "en", "none", false, true, "8bit"));
    ASSERT_TRUE(listened.ok());
    EXPECT_EQ(*listened->embedding, (std::vector<float>{0.5f, 0.25f}));
    EXPECT_FLOAT_EQ(*listened->female, 0.9f);
    const FakeHttpRequest listenSent = server.requests().back();
    EXPECT_EQ(listenSent.headers.value("X-Engine"), "none");
    EXPECT_EQ(listenSent.headers.value("X-Clean"), "0");
    EXPECT_EQ(listenSent.headers.value("X-Embed"), "1");

    server.answer("POST", "/vad", FakeHttpAnswer::json(R"({"probs":[0.1,0.9]})"));
    auto probs = run(engine->vad(samples, "selfcheck"));
    ASSERT_TRUE(probs.ok());
    // JSON numbers arrive as doubles; narrowed to float they equal the literals 0.1f and 0.9f, so
    // no tolerance is needed.
    EXPECT_EQ(*probs, (std::vector<float>{0.1f, 0.9f}));
    EXPECT_EQ(server.requests().back().headers.value("X-Stream"), "selfcheck");

    struct Case { const char* route; int status; const char* message; };
    // The first two messages carry the HTTP status, while the VAD text is the same whatever the
    // code.
    for (const Case& c : {Case{"/transcribe", 422, "Whisper: ошибка 422"}, Case{"/listen", 503, "Распознавание: ошибка 503"},
                          Case{"/vad", 500, "VAD: ошибка"}}) {
        server.answer("POST", c.route, FakeHttpAnswer::json(R"({"error":"x"})", c.status));
        QString message;
        if (QLatin1String(c.route) == QLatin1String("/transcribe"))
            message = run(engine->transcribe(samples, "ru", "8bit")).failure().userText;
        else if (QLatin1String(c.route) == QLatin1String("/listen"))
            message = run(engine->listen(samples, "ru", "x", true, false, "8bit")).failure().userText;
        else
            message = run(engine->vad(samples, "s")).failure().userText;
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.route;
    }
}

TEST_F(ReadyEngineTest, VoiceGenderNeedsThreeQuarterSecondsOfSound)
{
    const qsizetype before = server.requestCount();
    // At 16000 samples a second, 0.75 s is 12000 samples. One fewer gives no answer, and the next
    // check shows that the server was not even asked.
    EXPECT_FALSE(run(engine->voiceGender(std::vector<float>(11999, 0.1f), "8bit")).has_value());
    EXPECT_EQ(server.requestCount(), before);
    server.answer("POST", "/listen", FakeHttpAnswer::json(R"({"text":"","embedding":[1.0],"female":0.2})"));
    auto gender = run(engine->voiceGender(std::vector<float>(12000, 0.1f), "8bit"));
    ASSERT_TRUE(gender.has_value());
    EXPECT_FLOAT_EQ(gender->female, 0.2f);
    // A `female` value without an embedding is not accepted as a result.
    server.answer("POST", "/listen", FakeHttpAnswer::json(R"({"text":"","female":0.2})"));
    EXPECT_FALSE(run(engine->voiceGender(std::vector<float>(12000, 0.1f), "8bit")).has_value());
}

TEST_F(ReadyEngineTest, TranslationAnswersAndTheirErrors)
{
    struct Case { FakeHttpAnswer answer; bool ok; const char* text; };
    // Only a truly empty text is refused; a single space is passed on unchanged.
    const Case cases[] = {
        {FakeHttpAnswer::json(R"({"text":"Привіт"})"), true, "Привіт"},
        {FakeHttpAnswer::json(R"({"text":" "})"), true, " "},
        {FakeHttpAnswer::json(R"({"text":""})"), false, "Локальный перевод вернул пустой текст."},
        {FakeHttpAnswer::json(R"({"error":"x"})", 500), false, "Локальный перевод: ошибка 500"},
    };
    for (const Case& c : cases) {
        server.answer("POST", "/translate", c.answer);
        auto translated = run(engine->translate("Привет", "8bit"));
        ASSERT_EQ(translated.ok(), c.ok) << c.text;
        EXPECT_EQ(c.ok ? *translated : translated.failure().userText, QString::fromUtf8(c.text));
    }
    // Compares the whole object, so an extra key, such as the quality, would fail here.
    EXPECT_EQ(lastBody("/translate"), QJsonObject({{"text", "Привет"}}));
}

TEST_F(LocalVoiceEngineTest, TranslationWaitsForTheTranslatorAndGivesUp)
{
    // Both voices are loaded, which is enough to be Ready for speech, but translation has to wait
    // for `mt`, which never turns true.
    server.answer("GET", "/health", FakeHttpAnswer::json(R"({"ru":true,"uk":true,"mt":false})"));
    auto engine = makeEngine();
    auto translated = run(engine->translate("Привет", "8bit"));
    ASSERT_FALSE(translated.ok());
    EXPECT_EQ(translated.failure().userText, "Локальный переводчик не загрузился.");
}

TEST_F(LocalVoiceEngineTest, VadNeverStartsTheServer)
{
    auto engine = makeEngine();
    // Other requests start the server through their wait; this one fails at once, and the count of
    // 0 shows that not even a health poll went out.
    auto probs = run(engine->vad({0.1f}, "s"));
    ASSERT_FALSE(probs.ok());
    EXPECT_EQ(probs.failure().userText, "Локальный движок не готов.");
    EXPECT_FALSE(engine->isRunning());
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(LocalVoiceEngineResample, LinearBetweenRates)
{
    const std::vector<float> same{1, 2, 3};
    EXPECT_EQ(LocalVoiceEngine::resample(same, 16000, 16000), same);
    // The step is 48000 / 16000 = 3 input samples per output, so three samples leave only the
    // first.
    EXPECT_EQ(LocalVoiceEngine::resample({5, 6, 7}, 48000, 16000), (std::vector<float>{5}));
    // The step is half a sample: positions 0, 0.5, 1 and 1.5 give 2, 3, 4 and 4. Past the last
    // sample its value is repeated.
    EXPECT_EQ(LocalVoiceEngine::resample({2, 4}, 8000, 16000), (std::vector<float>{2, 3, 4, 4}));
    EXPECT_TRUE(LocalVoiceEngine::resample({}, 8000, 16000).empty());
}

TEST(LocalVoiceEngineIds, CustomIdsHaveFourLettersAndFourDigits)
{
    const QRegularExpression pattern("^custom_[a-f]{4}[0-9]{4}$");
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString id = LocalVoiceEngine::newCustomVoiceId();
        EXPECT_TRUE(pattern.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    // 6^4 letter groups times 10^4 digit groups make 12,960,000 ids, so a repeat among 50 is
    // already unlikely. The margin allows a few and still catches a generator that is stuck.
    EXPECT_GT(seen.size(), 45);
}

// ---- self-check ----

QByteArray speechBytes(double seconds, float amplitude)
{
    // At 24000 samples a second, 1.2 seconds make 28800 samples and half a second 12000.
    std::vector<float> samples(static_cast<std::size_t>(seconds * 24000));
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = amplitude * std::sin(double(i) * 0.1);
    // This QByteArray constructor copies the bytes, so the vector may go out of scope.
    return QByteArray(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size() * sizeof(float)));
}

struct CheckRow {
    QString title;
    // Empty means neither passed nor failed, as when the voices are not downloaded.
    std::optional<bool> ok;
    QString detail;   // the start of the detail
};

struct SelfCheckCase {
    const char* what;
    double speechSeconds;
    int speakStatus;
    // What the fake recogniser claims to have heard; the check scores it by words against the
    // phrase it had spoken.
    const char* transcript;
    // Text of a JSON array, placed as it stands inside the `probs` reply.
    const char* vad;
    const char* listen;
    int translateStatus;
    QList<CheckRow> rows;
};

TEST_F(LocalVoiceEngineTest, SelfCheckGivesOneRowPerPartInTheOrderItRan)
{
    const CheckRow engineOk{"Движок на компьютере", true, "готов за "};
    // Five of seven words give 71% and pass, four give 57% and fail; case and punctuation do not
    // matter. Probabilities 0.9, 0.2 and 0.6 count as 2 of 3, or 67% speech. Without a usable
    // Russian sound the three listening rows are left out, so the last two cases have five rows
    // instead of eight.
    const QList<SelfCheckCase> cases{
        {"every part answers", 1.2, 200, "Проверка связи, слышишь меня. Мы", "[0.9, 0.2, 0.6]",
         R"({"text":"","female":0.25,"embedding":[1,2,3,4,5,6,7,8,9,10,11,12]})", 200,
         {engineOk,
          {"Русский голос Qwen", true, "первый звук через "},
          {"Русский голос ZONOS3", true, "первый звук через "},
          {"Украинский голос", true, "первый звук через "},
          {"Перевод RU→UA", true, "«Де ти був всю ніч?» за "},
          {"Распознавание Whisper", true, "«Проверка связи, слышишь меня. Мы» (71% слов) за "},
          {"Поиск речи (VAD)", true, "речь в 67% звука"},
          {"Отпечаток голоса героя", true, "женский на 25%, 12 чисел"}}},
        {"four words of seven heard, no speech found, no voice print", 1.2, 200, "проверка связи слышишь меня",
         "[0.1, 0.2]", R"({"text":""})", 200,
         {engineOk,
          {"Русский голос Qwen", true, "первый звук через "},
          {"Русский голос ZONOS3", true, "первый звук через "},
          {"Украинский голос", true, "первый звук через "},
          {"Перевод RU→UA", true, "«Де ти був всю ніч?»"},
          {"Распознавание Whisper", false, "«проверка связи слышишь меня» (57% слов)"},
          {"Поиск речи (VAD)", false, "речь в 0% звука"},
          {"Отпечаток голоса героя", false, "модель не ответила"}}},
        // Half a second is silence to the check; with no Russian phrase held nothing is listened to.
        {"half a second of sound", 0.5, 200, "", "[]", "{}", 200,
         {engineOk,
          {"Русский голос Qwen", false, "модель вернула тишину"},
          {"Русский голос ZONOS3", false, "модель вернула тишину"},
          {"Украинский голос", false, "модель вернула тишину"},
          {"Перевод RU→UA", true, "«Де ти був всю ніч?»"}}},
        {"the server refuses", 1.2, 500, "", "[]", "{}", 500,
         {engineOk,
          {"Русский голос Qwen", false, "ошибка 500"},
          {"Русский голос ZONOS3", false, "ошибка 500"},
          {"Украинский голос", false, "ошибка 500"},
          {"Перевод RU→UA", false, "Локальный перевод: ошибка 500"}}},
    };
    // touch() makes no directories, so this comes first. Unlike the path in makeEngine, this
    // recognition model exists, though only as empty files.
    QDir().mkpath(dir.filePath("asr/en-us"));
    touch(dir.filePath("asr/en-us/mdef"));
    touch(dir.filePath("asr/en-us.lm.bin"));
    for (const SelfCheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHttpAnswer speech = FakeHttpAnswer::bytes(speechBytes(c.speechSeconds, 0.3f), "application/octet-stream", c.speakStatus);
        speech.headers.set("X-Sample-Rate", "24000");
        server.answer("POST", "/speak", speech);
        server.answer("POST", "/translate",
                      FakeHttpAnswer::json(R"({"text":"Де ти був всю ніч?"})", c.translateStatus));
        // Built through QJsonObject so that quotes or other special characters in the transcript
        // are escaped properly.
        server.answer("POST", "/transcribe",
                      FakeHttpAnswer::json(QJsonDocument(QJsonObject{{"text", c.transcript}}).toJson()));
        server.answer("POST", "/vad", FakeHttpAnswer::json(QByteArray(R"({"probs":)") + c.vad + "}"));
        server.answer("POST", "/listen", FakeHttpAnswer::json(c.listen));
        // The Russian recogniser of the voice pack beside the built-in English one.
        QDir().mkpath(dir.filePath("LocalTTS/pack/asr"));
        touch(dir.filePath("LocalTTS/pack/asr/ru"));
        QStringList steps;
        LocalVoiceEngine::Options o;
        o.paths.base = dir.filePath("LocalTTS");
        o.paths.program = program;
        o.paths.espeakData = dir.filePath("espeak");
        o.paths.recognitionModel = dir.filePath("asr");
        o.pause = test::fastPause(clock);
        o.choosePort = [this] { return int(server.port()); };
        o.setting = [](const QString&, const QString& fallback) { return fallback; };
        // A new engine for every case, so each goes through its own start and reports its own
        // first row.
        LocalVoiceEngine checked(o);
        const auto rows = run(checked.selfCheck("8bit", [&](const QString& step) { steps << step; }));
        // Has to stop the test on a difference, since the loop indexes both lists with the same
        // number.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(c.rows[i].title.toStdString());
            EXPECT_EQ(rows[i].title, c.rows[i].title);
            EXPECT_EQ(rows[i].ok, c.rows[i].ok);
            // Only the beginning is compared, as many details end in a measured time.
            EXPECT_TRUE(rows[i].detail.startsWith(c.rows[i].detail)) << rows[i].detail.toStdString();
            EXPECT_FALSE(rows[i].id.isNull());
        }
        EXPECT_EQ(steps.first(), "Запускаю движок…");
        EXPECT_TRUE(steps.contains("Озвучиваю: Русский голос Qwen…"));
    }
}

TEST_F(LocalVoiceEngineTest, SelfCheckEndsEarlyWithoutTheEngine)
{
    useProgram("#!/bin/sh\nexit 1\n");
    auto broken = makeEngine();
    // An empty progress callback must be accepted too.
    auto rows = run(broken->selfCheck("8bit", {}));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].title, "Движок на компьютере");
    EXPECT_EQ(rows[0].ok, std::optional<bool>(false));
    EXPECT_EQ(rows[0].detail, "не запустился — см. server.log");

    // Deleting the files and leaving the directory is enough to count as not installed.
    for (const char* lang : {"ru", "uk", "es", "pt"}) QFile::remove(dir.filePath(QStringLiteral("espeak/%1_dict").arg(lang)));
    auto missing = makeEngine();
    rows = run(missing->selfCheck("8bit", {}));
    ASSERT_EQ(rows.size(), 1);
    // Voices that were never downloaded are not a fault, so the row has no verdict, unlike the
    // engine above that failed to start.
    EXPECT_EQ(rows[0].ok, std::nullopt);
    EXPECT_EQ(rows[0].detail, "Локальные голоса не скачаны");
}

}  // namespace
}  // namespace tolveramin
