// The real tolveramin-voiced, started as LocalVoiceEngine starts it, spoken to over loopback.
#include "voiceserver/espeak_synth.h"
#include "voiceserver/server_options.h"

#include "speech_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace tolveramin::voiced;
using json = nlohmann::json;

namespace {
// The build must define TOLVERAMIN_BINARY_DIR as a string literal: it is joined to the path at
// compile time.
const QString kProgram = QStringLiteral(TOLVERAMIN_BINARY_DIR "/bin/tolveramin-voiced");
// The "wrong token" caller below sends these same 32 characters with the last digit changed from 2
// to 3, so a check of just a prefix would let it in and fail the test.
const std::string kToken = "f00dfeedc0ffee0123456789abcdef42";

// Listening on port 0 makes the system pick a free port. The probe closes on return, which is what
// lets the server bind that number, so ask for the port just before starting the process.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// An empty token adds nothing, so the variable stays as the test's own environment has it.
// RefusesToServeWithoutAToken therefore needs that environment not to set it.
QProcessEnvironment environmentWithToken(const std::string& token)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!token.empty()) env.insert(kTokenEnvironment, QString::fromStdString(token));
    return env;
}

// The parent pid is the test process itself, so the server is tied to the test run. The quality
// given here is the one /health must report back. EndsWhenItsParentIsKilled takes "--parent" and
// its value out again to put in a shell's pid.
QStringList arguments(int port, const QString& base, bool listenOnly = false)
{
    QStringList args{"--port", QString::number(port), "--base", base, "--quality", "8bit",
                     "--parent", QString::number(QCoreApplication::applicationPid()),
                     "--first", "russian", "--ru-engine", "qwen"};
    if (listenOnly) args << "--listen-only";
    return args;
}

// Reads a body as host-order float32. Up to three trailing bytes are dropped by the division, so a
// caller that cares about whole samples checks the body size itself. Copying avoids reading floats
// from a char buffer that may not be aligned for them.
std::vector<float> floats(const std::string& body)
{
    std::vector<float> out(body.size() / 4);
    std::memcpy(out.data(), body.data(), out.size() * 4);
    return out;
}

// The reverse of floats(): the samples' bytes as they lie in memory, with no header. The rate is
// not in the body, so both sides must agree on it.
std::string rawBody(const std::vector<float>& samples)
{
    return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 4);
}

// Gives 0 for no samples. A NaN does not raise the result either, because std::max keeps its first
// argument when the comparison is false; silence, emptiness and NaN alike then fail a "louder than
// 0.01" check.
float peak(const std::vector<float>& s)
{
    float p = 0;
    for (float v : s) p = std::max(p, std::abs(v));
    return p;
}

// Parses without exceptions: a missing or broken file gives a discarded value, for which
// is_object() is false, so the caller's assertion fails instead of the test being thrown out of.
json readJson(const QString& path)
{
    std::ifstream in(path.toStdString());
    return json::parse(in, nullptr, false);
}

// Share of the expected words that were heard.
double wordScore(const std::string& expected, const std::string& heard)
{
    // Words are split at white space and looked up anywhere in the heard text, so order and
    // repeats do not count: a single heard "the" satisfies both of an expected sentence's. With 12
    // expected words, 8 found give 0.67 and 7 give 0.58.
    std::istringstream e(expected), h(heard);
    std::vector<std::string> heardWords{std::istream_iterator<std::string>(h), {}};
    int total = 0, found = 0;
    for (std::string w; e >> w; ++total)
        found += std::find(heardWords.begin(), heardWords.end(), w) != heardWords.end();
    // No expected words score 0 rather than dividing by zero.
    return total ? double(found) / total : 0;
}

// One server, folder and port serve the whole suite, because loading the engines is slow. What one
// test stores in the catalogue is there for the next, so tests use ids of their own and delete the
// voices they made. The static pointers are owned by the suite's set-up and tear-down.
class VoiceServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder comes first: base(), used for the arguments below, reads it through s_dir.
        s_dir = new QTemporaryDir();
        s_port = freePort();
        s_process = new QProcess();
        s_process->setProcessEnvironment(environmentWithToken(kToken));
        // The server's error output goes straight to the test's, so its messages show up beside a
        // failure.
        s_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        s_process->start(kProgram, arguments(s_port, base()));
        ASSERT_TRUE(s_process->waitForStarted(5000));
        // The engines load in the background; a few seconds at most.
        for (int i = 0; i < 300; ++i) {
            // The server answers while it is still loading, so a 200 is not enough: "done" must be
            // true before the tests may rely on the engines. The pauses add up to 15 s (300 times
            // 50 ms), plus the time of the requests.
            auto res = client().Get("/health");
            if (res && res->status == 200 && json::parse(res->body, nullptr, false).value("done", false)) return;
            QThread::msleep(50);
        }
        FAIL() << "the server did not finish loading";
    }
    static void TearDownTestSuite()
    {
        // Asks the server to end and gives it 3 s. Deleting the QProcess kills a server that is
        // still running, so it must come before the folder is deleted, or the files could be
        // removed under a live process.
        s_process->terminate();
        s_process->waitForFinished(3000);
        delete s_process;
        delete s_dir;
    }

    static QString base() { return s_dir->path(); }
    // Makes a new client per call, so requests do not share a connection or headers. The long read
    // timeout leaves room for synthesis and recognition. An empty token sends no token header at
    // all, which is a different case from a wrong one.
    static httplib::Client client(const std::string& token = kToken)
    {
        httplib::Client c("127.0.0.1", s_port);
        c.set_read_timeout(60, 0);
        if (!token.empty()) c.set_default_headers({{kTokenHeader, token}});
        return c;
    }
    static httplib::Result postJson(const char* path, const json& body)
    {
        return client().Post(path, body.dump(), "application/json");
    }

    static QTemporaryDir* s_dir;
    static QProcess* s_process;
    static int s_port;
};
QTemporaryDir* VoiceServerTest::s_dir = nullptr;
QProcess* VoiceServerTest::s_process = nullptr;
int VoiceServerTest::s_port = 0;

TEST_F(VoiceServerTest, HealthReportsTheLoadedEnginesAndTheCatalogueIsWritten)
{
    auto res = client().Get("/health");
    ASSERT_TRUE(res);
    const json health = json::parse(res->body);
    EXPECT_TRUE(health["ru"].get<bool>());
    EXPECT_TRUE(health["uk"].get<bool>());
    EXPECT_TRUE(health["mt"].get<bool>());
    EXPECT_EQ(health["quality"], "8bit");

    // The catalogue is read from disk, not asked of the server: the file itself is part of what is
    // being tested.
    const json ru = readJson(base() + "/voices/ru/voices.json");
    ASSERT_TRUE(ru.is_object());
    int women = 0, men = 0;
    std::set<int> pitches;
    for (const auto& [id, entry] : ru.items()) {
        EXPECT_TRUE(QFile::exists(base() + "/voices/ru/" + QString::fromStdString(id) + ".wav")) << id;
        (entry["gender"] == "female" ? women : men) += 1;
        pitches.insert(entry["pitch"].get<int>());
    }
    EXPECT_GE(women, 5);
    EXPECT_GE(men, 5);
    // The smallest catalogue that passes the two counts above has ten voices, and in that one no
    // two may share a pitch. A larger one may repeat some.
    EXPECT_GE(pitches.size(), 10u);
    // Later tests speak with and blend these ids, so their absence is reported here first.
    EXPECT_TRUE(ru.contains("male_deep") && ru.contains("female_warm"));

    const json uk = readJson(base() + "/voices/uk.json");
    ASSERT_TRUE(uk.is_object());
    ASSERT_TRUE(uk.contains("ua_m03") && uk.contains("ua_f02"));
    for (const auto& [id, entry] : uk.items()) EXPECT_TRUE(entry["hz"].is_number_integer()) << id;
    EXPECT_LT(uk["ua_m03"]["hz"].get<int>(), uk["ua_f02"]["hz"].get<int>());
}

// Sends four kinds of bad caller to eleven routes, 44 requests in all, so a route registered
// without the guard shows up by name.
TEST_F(VoiceServerTest, RefusesCallersWithoutTokenFromAnotherHostOrFromAWebPage)
{
    struct Route { const char* method; const char* path; };
    const Route routes[] = {{"GET", "/health"}, {"GET", "/prepare_qwen"}, {"POST", "/speak"},
                            {"POST", "/design"}, {"POST", "/delete_voice"}, {"POST", "/translate"},
                            {"POST", "/vad"}, {"POST", "/transcribe"}, {"POST", "/listen"},
                            {"POST", "/import_voice"}, {"POST", "/blend"}};
    struct Caller { const char* what; std::string token; httplib::Headers headers; int status; };
    // A missing or wrong token is 401. The last two callers hold the right token and still get
    // 403, which shows that the token alone does not open the door. The foreign host carries the
    // right port, so the name is the one thing wrong with it.
    const Caller callers[] = {
        {"no token", "", {}, 401},
        {"wrong token", "f00dfeedc0ffee0123456789abcdef43", {}, 401},
        {"foreign host", kToken, {{"Host", "attacker.example:" + std::to_string(s_port)}}, 403},
        {"web page", kToken, {{"Origin", "https://example.org"}}, 403},
    };
    // One body serves the POST routes. Its id has the accepted form, so a refusal cannot be put
    // down to a malformed id.
    const std::string body = R"({"text":"x","lang":"ru","id":"custom_abcd1234"})";
    for (const Caller& caller : callers) {
        for (const Route& route : routes) {
            // The token travels as a default header of the client, while Host and Origin are added
            // per request from the caller's own headers.
            httplib::Client c = client(caller.token);
            auto res = std::strcmp(route.method, "GET") == 0
                ? c.Get(route.path, caller.headers)
                : c.Post(route.path, caller.headers, body, "application/json");
            ASSERT_TRUE(res) << caller.what << " " << route.path;
            EXPECT_EQ(res->status, caller.status) << caller.what << " " << route.path;
        }
    }
    // Nothing of the refused requests happened.
    EXPECT_FALSE(QFile::exists(base() + "/voices/ru/custom_abcd1234.wav"));
}

TEST_F(VoiceServerTest, RefusesVoiceIdsThatCouldLeaveTheVoicesFolder)
{
    // Besides the paths, the list holds the bare prefix with nothing after it, a built-in voice
    // that lacks the prefix, and the empty id. Refusing "male_deep" for /delete_voice is what
    // keeps a built-in voice from being deleted.
    for (const char* id : {"custom_../../escape", "../escape", "custom_a/b", "custom_", "male_deep", ""}) {
        auto design = postJson("/design", {{"id", id}, {"gender", "male"}, {"title", "x"}, {"instruct", "deep"}});
        ASSERT_TRUE(design);
        EXPECT_EQ(design->status, 400) << id;
        auto removal = postJson("/delete_voice", {{"id", id}});
        EXPECT_EQ(removal->status, 400) << id;
    }
    // Here the new id is well formed and the bad name is a source voice: names that are merely
    // read must be checked as well as those written.
    auto blend = postJson("/blend", {{"id", "custom_abcd0001"}, {"gender", "male"}, {"title", "x"},
                                     {"instruct", ""}, {"a", "../male_deep"}, {"b", "female_warm"}, {"t", 0.5}});
    EXPECT_EQ(blend->status, 400);
    // A name with a path in it is an error, unlike a well-formed but unknown voice, which
    // SpeakStreamsFloatSamplesWithTheirRate expects to be spoken with the default one.
    auto speak = postJson("/speak", {{"text", "Да"}, {"lang", "ru"}, {"voice", "../../etc/passwd"}});
    EXPECT_EQ(speak->status, 400);
    EXPECT_FALSE(QFile::exists(base() + "/escape.wav"));
    // This is where "../escape" would land when resolved from voices/ru.
    EXPECT_FALSE(QFile::exists(base() + "/voices/escape.wav"));
}

TEST_F(VoiceServerTest, RefusesBodiesOverTheLimit)
{
    // Announced sizes are refused before the server reads a byte of the body.
    for (const auto& [path, size] : {std::pair{"/translate", (1 << 20) + 1}, std::pair{"/vad", (64 << 20) + 1},
                                     std::pair{"/import_voice", (48 << 20) + 1}}) {
        // A raw socket is used because just the head is sent, announcing one byte more than the
        // limit, for example 1048577 for /translate. A server that waited for the body would send
        // nothing, and the wait below would run out.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, s_port);
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(QStringLiteral("POST %1 HTTP/1.1\r\nHost: 127.0.0.1:%2\r\n%3: %4\r\n"
                                    "Content-Type: application/octet-stream\r\nContent-Length: %5\r\n\r\n")
                         .arg(path).arg(s_port).arg(kTokenHeader).arg(QString::fromStdString(kToken))
                         .arg(size).toUtf8());
        ASSERT_TRUE(socket.waitForReadyRead(5000)) << path;
        EXPECT_TRUE(socket.readLine().startsWith("HTTP/1.1 413")) << path;
    }
    // About 30 kB is far below the sizes above, yet /speak must refuse it with the same status.
    auto text = postJson("/speak", {{"text", std::string(30000, 'a')}, {"lang", "ru"}});
    EXPECT_EQ(text->status, 413);
}

// A float32 WAV of `count` copies of `value` at `rate`, written by hand.
std::string floatWav(float value, std::size_t count, std::uint32_t rate)
{
    std::string wav = "RIFF";
    // Writes the low bytes of v, lowest first, whatever the host's byte order: put(3, 2) appends
    // 03 00.
    auto put = [&wav](std::uint32_t v, int bytes) { for (int i = 0; i < bytes; ++i) wav.push_back(char((v >> (8 * i)) & 0xff)); };
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36, plus 4 for
    // each sample.
    put(std::uint32_t(36 + count * 4), 4);
    wav += "WAVEfmt ";
    // Mono float32: format 3, one channel, the rate, bytes per second (22050 Hz gives 88200), 4
    // bytes per frame, 32 bits per sample.
    put(16, 4); put(3, 2); put(1, 2); put(rate, 4); put(rate * 4, 4); put(4, 2); put(32, 2);
    wav += "data";
    put(std::uint32_t(count * 4), 4);
    std::uint32_t raw;
    // Copying the bit pattern, not converting the number, carries NaN and infinity into the file
    // intact.
    std::memcpy(&raw, &value, 4);
    for (std::size_t i = 0; i < count; ++i) put(raw, 4);
    return wav;
}

TEST_F(VoiceServerTest, RefusesRecordingsThatAreNotSoundAndFieldsOfTheWrongType)
{
    struct Case { const char* what; const char* path; json body; };
    // The other fields are valid, so a 400 can come from the recording alone.
    auto import = [](const std::string& wav) {
        return json{{"id", "custom_ffff6666"}, {"gender", "male"}, {"title", "x"}, {"ref_text", ""}, {"instruct", ""},
                    {"wav", QByteArray::fromStdString(wav).toBase64().toStdString()}};
    };
    // The recordings are one second long, as the count equals the rate. The two with a bad rate
    // hold ordinary samples, so the rate is their sole defect. Even the 384 kHz one is about 2 MB
    // in base64, well under the import limit, and so must give 400 and not 413.
    const Case cases[] = {
        {"all NaN", "/import_voice", import(floatWav(std::nanf(""), 22050, 22050))},
        {"all infinite", "/import_voice", import(floatWav(INFINITY, 22050, 22050))},
        {"384 kHz", "/import_voice", import(floatWav(0.1f, 384000, 384000))},
        {"4 kHz", "/import_voice", import(floatWav(0.1f, 4000, 4000))},
        {"speak: text is a number", "/speak", json{{"text", 42}, {"lang", "ru"}}},
        {"speak: text is an array", "/speak", json{{"text", json::array({"Да"})}, {"lang", "ru"}}},
        {"speak: voice is an object", "/speak", json{{"text", "Да"}, {"lang", "ru"}, {"voice", json::object()}}},
        {"translate: text is true", "/translate", json{{"text", true}}},
        {"design: title is a number", "/design", json{{"id", "custom_ffff7777"}, {"gender", "male"}, {"title", 1}}},
    };
    for (const Case& c : cases) {
        auto res = postJson(c.path, c.body);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, 400) << c.what << ": " << res->body;
    }
    // A refusal must also leave no entry behind, not just answer with an error.
    const json ru = readJson(base() + "/voices/ru/voices.json");
    EXPECT_FALSE(ru.contains("custom_ffff6666"));
    EXPECT_FALSE(ru.contains("custom_ffff7777"));
}

TEST_F(VoiceServerTest, AnEmptyOriginIsAWebPageToo)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, s_port);
    ASSERT_TRUE(socket.waitForConnected(2000));
    // Written by hand so that the header goes out present but with no value. Host and token are
    // right, so the 403 can come from Origin alone: its presence counts, not its content.
    socket.write(QStringLiteral("GET /health HTTP/1.1\r\nHost: 127.0.0.1:%1\r\nOrigin:\r\n%2: %3\r\n\r\n")
                     .arg(s_port).arg(kTokenHeader).arg(QString::fromStdString(kToken)).toUtf8());
    ASSERT_TRUE(socket.waitForReadyRead(5000));
    EXPECT_TRUE(socket.readLine().startsWith("HTTP/1.1 403"));
}

TEST_F(VoiceServerTest, SpeakStreamsFloatSamplesWithTheirRate)
{
    auto res = postJson("/speak", {{"text", "Привет! Я снова здесь, и у меня есть новости."}, {"lang", "ru"},
                                   {"voice", "male_deep"}, {"speed", 1}, {"engine", "qwen"}});
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    // The body is bare samples with no header of its own, so this is how a caller learns the
    // playing rate.
    EXPECT_EQ(res->get_header_value("X-Sample-Rate"), "22050");
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/octet-stream");
    EXPECT_EQ(res->body.size() % 4, 0u);
    const std::vector<float> samples = floats(res->body);
    EXPECT_GT(peak(samples), 0.01f);
    // 0.8 s at 22050 Hz is 17640 samples, or 70560 bytes; a cut-off answer would fall short.
    EXPECT_GT(samples.size() / 22050.0, 0.8);

    // Twice the speed, clearly shorter.
    auto fast = postJson("/speak", {{"text", "Привет! Я снова здесь, и у меня есть новости."}, {"lang", "ru"},
                                    {"voice", "male_deep"}, {"speed", 2}});
    // Ideal halving would give 1/2. The bound of 3/4 leaves room for parts that do not shrink in
    // proportion.
    EXPECT_LT(fast->body.size(), res->body.size() * 3 / 4);

    EXPECT_EQ(postJson("/speak", {{"text", "Hallo"}, {"lang", "de"}})->status, 400);
    EXPECT_EQ(client().Post("/speak", "not json", "application/json")->status, 400);
    // An unknown voice speaks with the language's default voice rather than failing the line.
    EXPECT_EQ(postJson("/speak", {{"text", "Да"}, {"lang", "ru"}, {"voice", "custom_gone0000"}})->status, 200);
}

// The steps build on one another: the designed voice is refused a second time, used as a blend
// source, spoken with, and deleted twice. Reordering them changes the statuses expected.
TEST_F(VoiceServerTest, DesignBlendImportAndDeleteKeepTheCatalogueTrue)
{
    auto design = postJson("/design", {{"id", "custom_aaaa1111"}, {"gender", "female"}, {"title", "Ведьма"},
                                       {"instruct", "old woman, low husky voice"}});
    ASSERT_EQ(design->status, 200) << design->body;
    // A taken id is a conflict, and the refused request must not overwrite the voice: the title
    // checked further down is still the first one.
    auto again = postJson("/design", {{"id", "custom_aaaa1111"}, {"gender", "female"}, {"title", "x"}, {"instruct", ""}});
    EXPECT_EQ(again->status, 409);
    auto blend = postJson("/blend", {{"id", "custom_bbbb2222"}, {"gender", "male"}, {"title", "Смесь"},
                                     {"instruct", "mix"}, {"a", "male_deep"}, {"b", "custom_aaaa1111"}, {"t", 0.3}});
    ASSERT_EQ(blend->status, 200) << blend->body;
    // "nobody" is a well-formed name that does not exist, hence 404, where a name with a path in
    // it gives 400.
    auto missing = postJson("/blend", {{"id", "custom_cccc3333"}, {"gender", "male"}, {"title", "x"},
                                       {"instruct", ""}, {"a", "male_deep"}, {"b", "nobody"}, {"t", 0.3}});
    EXPECT_EQ(missing->status, 404);

    // An imported recording is kept as the voice's sample.
    const std::vector<float> recorded = fixture::speech("Это моя запись.", "ru", {"m2", 45, 50, 170});
    std::string wav = "RIFF";
    {
        // Encoded by hand so the test does not trust the server's own WAV writer.
        auto put = [&wav](std::uint32_t v, int bytes) { for (int i = 0; i < bytes; ++i) wav.push_back(char((v >> (8 * i)) & 0xff)); };
        put(36 + recorded.size() * 2, 4);
        wav += "WAVEfmt ";
        // Mono 16-bit PCM: format 1, 22050 Hz, 44100 bytes per second, 2 bytes per frame.
        put(16, 4); put(1, 2); put(1, 2); put(22050, 4); put(44100, 4); put(2, 2); put(16, 2);
        wav += "data";
        put(recorded.size() * 2, 4);
        // The factor 32000 keeps samples up to full scale inside the 16-bit range. Going through
        // the unsigned type gives negative values their two's complement bytes: -0.5 becomes
        // -16000, 0xC180, written as 80 C1.
        for (float s : recorded) put(static_cast<std::uint16_t>(static_cast<std::int16_t>(s * 32000)), 2);
    }
    auto import = postJson("/import_voice", {{"id", "custom_dddd4444"}, {"gender", "male"}, {"title", "Мой"},
                                             {"ref_text", "Это моя запись."}, {"instruct", ""},
                                             {"wav", QByteArray::fromStdString(wav).toBase64().toStdString()}});
    ASSERT_EQ(import->status, 200) << import->body;
    auto broken = postJson("/import_voice", {{"id", "custom_eeee5555"}, {"gender", "male"}, {"title", "x"},
                                             {"ref_text", ""}, {"instruct", ""}, {"wav", "bm90IGEgd2F2"}});
    EXPECT_EQ(broken->status, 400);

    // Read after the refused import too, so one look checks both the entries that must exist and
    // the one that must not.
    json ru = readJson(base() + "/voices/ru/voices.json");
    EXPECT_EQ(ru["custom_aaaa1111"]["gender"], "female");
    EXPECT_EQ(ru["custom_aaaa1111"]["title"], "Ведьма");
    EXPECT_EQ(ru["custom_aaaa1111"]["custom"], true);
    EXPECT_TRUE(ru["custom_bbbb2222"].contains("blend"));
    // The blend's gender is the one in the request, although one of its sources is female.
    EXPECT_EQ(ru["custom_bbbb2222"]["gender"], "male");
    EXPECT_EQ(ru["custom_dddd4444"]["imported"], true);
    EXPECT_FALSE(ru.contains("custom_eeee5555"));
    QFile sample(base() + "/voices/ru/custom_dddd4444.wav");
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    // Byte for byte the uploaded file: decoding and encoding it again, even without audible loss,
    // would fail here.
    EXPECT_EQ(sample.readAll().toStdString(), wav);
    EXPECT_TRUE(QFile::exists(base() + "/voices/ru/custom_aaaa1111.wav"));

    // Designed voices speak.
    auto spoken = postJson("/speak", {{"text", "Кто здесь?"}, {"lang", "ru"}, {"voice", "custom_aaaa1111"}});
    EXPECT_GT(peak(floats(spoken->body)), 0.01f);

    // Also leaves the shared server without this test's voices.
    for (const char* id : {"custom_aaaa1111", "custom_bbbb2222", "custom_dddd4444"})
        EXPECT_EQ(postJson("/delete_voice", {{"id", id}})->status, 200) << id;
    // The id is well formed but gone, so 404 and not 400.
    EXPECT_EQ(postJson("/delete_voice", {{"id", "custom_aaaa1111"}})->status, 404);
    ru = readJson(base() + "/voices/ru/voices.json");
    EXPECT_FALSE(ru.contains("custom_aaaa1111"));
    EXPECT_FALSE(QFile::exists(base() + "/voices/ru/custom_aaaa1111.wav"));
    EXPECT_TRUE(ru.contains("male_deep"));
}

TEST_F(VoiceServerTest, RecognitionRoutesHearEnglishSpeech)
{
    // This sets up espeak in the test process, which makes the speech to be recognised; the server
    // is a separate process.
    ASSERT_TRUE(EspeakSynth::initialize());
    // espeak-ng's Klatt voice is the one PocketSphinx's English model hears best.
    const std::string sentence = "the weather is nice today and we are going to the park";
    const std::vector<float> speech = fixture::speech16k(sentence, "en-us", {"klatt", 50, 50, 140});
    httplib::Headers english{{"X-Lang", "en"}};
    auto heard = client().Post("/transcribe", english, rawBody(speech), "application/octet-stream");
    ASSERT_TRUE(heard);
    ASSERT_EQ(heard->status, 200) << heard->body;
    const json answer = json::parse(heard->body);
    // At least 8 of the sentence's 12 words must be heard.
    EXPECT_GE(wordScore(sentence, answer["text"]), 0.6) << answer["text"];
    EXPECT_EQ(answer["language"], "en");

    // The same sound, asked for in Russian: the request is readable but cannot be served, so 422
    // rather than 400.
    auto russian = client().Post("/transcribe", {{"X-Lang", "ru"}}, rawBody(speech), "application/octet-stream");
    EXPECT_EQ(russian->status, 422);

    auto listened = client().Post("/listen", {{"X-Lang", "en"}, {"X-Engine", "none"}, {"X-Clean", "0"}, {"X-Embed", "1"}},
                                  rawBody(speech), "application/octet-stream");
    ASSERT_EQ(listened->status, 200);
    const json listen = json::parse(listened->body);
    EXPECT_EQ(listen["embedding"].size(), 48u);
    EXPECT_TRUE(listen["female"].is_number());

    // A second of silence in front gives the detector a stretch that must score low before the
    // speech that must score high.
    std::vector<float> withSilence = fixture::silence(1.0);
    withSilence.insert(withSilence.end(), speech.begin(), speech.end());
    auto vad = client().Post("/vad", {{"X-Stream", "selfcheck"}}, rawBody(withSilence), "application/octet-stream");
    ASSERT_EQ(vad->status, 200);
    const json probs = json::parse(vad->body)["probs"];
    // One probability per 512 samples, rounded to the nearest frame: a tail of 256 samples or more
    // counts as a frame, a shorter one does not. 1000 samples give 2, 700 give 1.
    ASSERT_EQ(probs.size(), (withSilence.size() + 256) / 512);
    // Frame 10 starts at sample 5120, well inside the silence.
    EXPECT_LT(probs[10].get<float>(), 0.1f);
    int speechFrames = 0;
    // At 16 kHz the silence is 16000 samples, 31.25 frames. Frame 31 straddles the border, so
    // counting starts at 32, the first frame wholly in the speech.
    for (std::size_t i = 32; i < probs.size(); ++i) speechFrames += probs[i].get<float>() > 0.5f;
    EXPECT_GT(speechFrames, 20);
}

TEST_F(VoiceServerTest, TranslatesRussianIntoUkrainian)
{
    // Neither "from" nor "to" is given, so this also fixes the default pair: Russian into
    // Ukrainian.
    auto res = postJson("/translate", {{"text", "Привет, это проверка голоса."}});
    ASSERT_EQ(res->status, 200) << res->body;
    const std::string text = json::parse(res->body)["text"];
    EXPECT_NE(text.find("Привіт"), std::string::npos) << text;
    EXPECT_NE(text.back(), '\n');
    // An unsupported pair is 422, an empty text 400, the same split as in recognition.
    EXPECT_EQ(postJson("/translate", {{"text", "Hello"}, {"from", "en"}, {"to", "ru"}})->status, 422);
    EXPECT_EQ(postJson("/translate", {{"text", ""}})->status, 400);
}

// Each case below starts its own server.
TEST(VoiceServerProcess, RefusesToServeWithoutAToken)
{
    QTemporaryDir dir;
    QProcess process;
    process.setProcessEnvironment(environmentWithToken(""));
    process.start(kProgram, arguments(freePort(), dir.path()));
    // The server must end by itself; if it kept serving, this wait would run out.
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), kExitUsage);
}

TEST(VoiceServerProcess, ATakenPortEndsWithItsOwnExitCode)
{
    QTemporaryDir dir;
    // Holds the port until the end of the test, so the server cannot win it by trying again.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    QProcess process;
    process.setProcessEnvironment(environmentWithToken(kToken));
    process.start(kProgram, arguments(squatter.serverPort(), dir.path()));
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), kExitPortBusy);
}

TEST(VoiceServerProcess, EndsWhenItsParentIsKilled)
{
    QTemporaryDir dir;
    const int port = freePort();
    // A shell stands in for the program: it starts the server with its own pid as parent,
    // prints the server's pid and waits. Killing the shell must end the server.
    QProcess parent;
    parent.setProcessEnvironment(environmentWithToken(kToken));
    QStringList args = arguments(port, dir.path());
    // The value goes first, as it is found by its place after "--parent"; with the flag gone there
    // would be nothing to find it by.
    args.removeAt(args.indexOf("--parent") + 1);
    args.removeAt(args.indexOf("--parent"));
    // The argument after the script becomes $0, the program, and the rest become "$@", so paths
    // with spaces survive. $$ is the shell's own pid and $! that of the server put in the
    // background; wait keeps the shell alive as its parent.
    parent.start("/bin/sh", QStringList{"-c", "\"$0\" --parent $$ \"$@\" & echo $!; wait", kProgram} + args);
    ASSERT_TRUE(parent.waitForReadyRead(5000));
    const qint64 server = parent.readLine().trimmed().toLongLong();
    ASSERT_GT(server, 0);
    httplib::Client c("127.0.0.1", port);
    c.set_default_headers({{kTokenHeader, kToken}});
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        // Any answer will do, whatever its status: the server has to be running, not finished
        // loading.
        up = static_cast<bool>(c.Get("/health"));
        if (!up) QThread::msleep(50);
    }
    ASSERT_TRUE(up);

    // This is SIGKILL, so the shell cannot pass anything on; the server has to notice by itself.
    parent.kill();
    parent.waitForFinished(2000);
    // The process name in /proc stat stands in brackets and may itself hold spaces or brackets, so
    // the state letter is found from the last ")": in "77 (a) b) S" that is index 8, and the state
    // is at 10. A zombie (Z) has ended and merely waits to be reaped, so it counts as not alive.
    auto alive = [server] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(server));
        if (!stat.open(QIODevice::ReadOnly)) return false;
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        return close > 0 && line.size() > close + 2 && line[close + 2] != 'Z';
    };
    bool ended = false;
    for (int i = 0; i < 40 && !ended; ++i) {   // 2 s in 50 ms steps
        ended = !alive();
        if (!ended) QThread::msleep(50);
    }
    EXPECT_TRUE(ended) << "the server outlived its parent by more than 2 s";
    // A server that failed the test must not go on running after it.
    if (!ended) ::kill(static_cast<pid_t>(server), SIGKILL);
}

TEST(VoiceServerProcess, AListenOnlyServerDoesNotSpeak)
{
    QTemporaryDir dir;
    const int port = freePort();
    QProcess process;
    process.setProcessEnvironment(environmentWithToken(kToken));
    process.start(kProgram, arguments(port, dir.path(), true));
    ASSERT_TRUE(process.waitForStarted(5000));
    httplib::Client c("127.0.0.1", port);
    c.set_default_headers({{kTokenHeader, kToken}});
    json health;
    for (int i = 0; i < 200; ++i) {
        auto res = c.Get("/health");
        if (res) health = json::parse(res->body, nullptr, false);
        // health starts as null and may be a discarded value after a bad answer. value() throws on
        // anything but an object, so the type is checked first.
        if (health.is_object() && health.value("done", false)) break;
        QThread::msleep(50);
    }
    ASSERT_TRUE(health.value("done", false));
    // Loading is reported as done although neither speaking engine is there: "done" means nothing
    // more is coming, not that speech is available.
    EXPECT_FALSE(health["ru"].get<bool>());
    EXPECT_FALSE(health["uk"].get<bool>());
    // The request itself is well formed, so the answer is 503, service not available, and not 400.
    EXPECT_EQ(c.Post("/speak", R"({"text":"Да","lang":"ru"})", "application/json")->status, 503);
    process.terminate();
    process.waitForFinished(3000);
}
}  // namespace
