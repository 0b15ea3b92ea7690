// The local engine's installers: the runner's line protocol against scripted installers, and
// the real installer scripts against loopback servers — a directory served by
// `python3 -m http.server` with fixture models and a package index holding a tiny wheel made
// here — including the runner driving the built-in script and a cancel mid-download.
#include "localtts/local_voice_engine.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tolveramin {
namespace {

// Points into the source tree through a path fixed at build time. The closing slash matters,
// because script names are appended directly.
const QString kScripts = QStringLiteral(TOLVERAMIN_SOURCE_DIR "/data/localtts/");

// Gives 64 lower-case hex digits, the form used in the manifests and in the --hash part of a
// requirement.
QByteArray sha256(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }

// Creates missing parent folders and replaces an existing file. ASSERT_TRUE needs a function
// returning void, and its failure leaves only this helper: the caller carries on.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A missing file reads as empty, so an expected non-empty text also proves that the file exists.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A loopback HTTP server run by Python: the standard one over a folder, or `code` in its place.
class LoopbackServer {
public:
    // Port 0 lets the system choose a free port, which is then read from the server's first
    // output. http.server prints "… port 43211 …" and the trickle server prints the same word
    // itself; -u stops Python from holding that line back in its buffer. If the process ends
    // first, the wait stops early and the port stays 0, which callers must check.
    explicit LoopbackServer(const QString& folder, const QString& code = {})
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        if (code.isEmpty())
            m_process.start("/usr/bin/python3", {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder});
        else
            m_process.start("/usr/bin/python3", {"-u", "-c", code});
        const QRegularExpression port(R"(port (\d+))");
        QTest::qWaitFor([&] {
            // Output is collected across calls because the line may arrive in more than one piece.
            m_output += m_process.readAll();
            const auto match = port.match(QString::fromUtf8(m_output));
            if (match.hasMatch()) m_port = match.captured(1).toInt();
            return m_port != 0 || m_process.state() == QProcess::NotRunning;
        }, 30000);
    }
    ~LoopbackServer()
    {
        // The process is ended and waited for, so none is still running when the QProcess member
        // is destroyed.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    [[nodiscard]] QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    [[nodiscard]] int port() const { return m_port; }

private:
    QProcess m_process;
    QByteArray m_output;
    int m_port = 0;
};

// Serves a large file a kilobyte at a time (at most about 60 s), so a download can be stopped
// while it runs.
const char* kTrickleServer = R"(
import http.server, time
class H(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header('Content-Length', str(1200 * 1024))
        self.end_headers()
        for _ in range(1200):
            self.wfile.write(b'x' * 1024)
            self.wfile.flush()
            time.sleep(0.05)
    def log_message(self, *args):
        pass
s = http.server.HTTPServer(('127.0.0.1', 0), H)
print('port', s.server_address[1], flush=True)
s.handle_request()
)";

// A wheel of one module, written with Python's own zip support as the packaging tools would.
const char* kMakeWheel = R"(
import base64, hashlib, sys, zipfile
path, name = sys.argv[1], sys.argv[2]
files = {name + '/__init__.py': b'VALUE = 1\n',
         name + '-1.0.dist-info/METADATA': ('Metadata-Version: 2.1\nName: %s\nVersion: 1.0\n' % name).encode(),
         name + '-1.0.dist-info/WHEEL': b'Wheel-Version: 1.0\nGenerator: test\nRoot-Is-Purelib: true\nTag: py3-none-any\n'}
record = ''
for f, data in files.items():
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b'=').decode()
    record += '%s,sha256=%s,%d\n' % (f, digest, len(data))
record += name + '-1.0.dist-info/RECORD,,\n'
files[name + '-1.0.dist-info/RECORD'] = record.encode()
with zipfile.ZipFile(path, 'w') as z:
    for f, data in files.items():
        z.writestr(f, data)
)";

struct ScriptRun {
    int code = -1;
    QString output;
};

// Runs one script to its end and blocks meanwhile. Error output is merged into the normal output
// in the order written, so tests can check what the last line was. The environment replaces the
// inherited one entirely, so env has to start from the system's.
ScriptRun runScript(const QString& name, const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(env);
    // bash gets the script as an argument, so the file itself needs no execute permission.
    p.start("/bin/bash", QStringList{kScripts + name} + arguments);
    if (!p.waitForFinished(240000)) p.kill();
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

// One served folder for every case: fixture models, their manifests and a package index with
// a good wheel and a tampered one; one Python environment made once, which the script keeps.
class InstallerScriptsTest : public ::testing::Test {
protected:
    // Runs once for each suite, and InstallerRunnerTest inherits it, so that suite builds its own
    // folder and server and overwrites these static pointers after the first suite has deleted its
    // own. The order inside matters: a wheel's digest is taken before the wheel is altered. The
    // manifests lie beside www, not in it, so scripts get them as local paths and not from the
    // server.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir();
        const QString www = s_dir->filePath("www");
        for (const char* file : {"ru_a.onnx.json", "ru_a.onnx", "ru_c.onnx.json", "ru_c.onnx", "uk_b.onnx.json", "uk_b.onnx"})
            write(www + "/models/" + file, QByteArray("model ") + file);
        QByteArray manifest;
        // A manifest line holds the file name, its path below the host and its digest, as in
        // "ru_a.onnx models/ru_a.onnx" and 64 hex digits.
        for (const char* file : {"ru_a.onnx.json", "ru_a.onnx", "ru_c.onnx.json", "ru_c.onnx", "uk_b.onnx.json", "uk_b.onnx"})
            manifest += QByteArray(file) + " models/" + file + ' ' + sha256(QByteArray("model ") + file) + '\n';
        write(s_dir->filePath("voices.manifest"), manifest);
        QByteArray fast;
        int progress = 40;
        for (const QString& file : LocalEnginePaths::fastModelFiles()) {
            write(www + "/models/" + file, "weights " + file.toUtf8());
            // Lines for the fast model have a fourth column, the percentage to show. The addition
            // happens before the number is written, so the first file gets 50 and the second 60.
            fast += file.toUtf8() + " models/" + file.toUtf8() + ' ' + sha256("weights " + file.toUtf8()) + ' '
                + QByteArray::number(progress += 10) + '\n';
        }
        write(s_dir->filePath("fast.manifest"), fast);

        for (const char* name : {"tinyvoice", "tampered"}) {
            const QString wheel = QStringLiteral("%1/wheels/%2-1.0-py3-none-any.whl").arg(www, name);
            QDir().mkpath(www + "/wheels");
            QProcess make;
            // With -c, Python's argv[0] is "-c" itself, so the wheel path and the module name
            // arrive as argv[1] and argv[2].
            make.start("/usr/bin/python3", {"-c", kMakeWheel, wheel, name});
            make.waitForFinished(60000);
            s_wheelHash[name] = sha256(read(wheel));
            // The package index is a plain page for each package. From /simple/tinyvoice/ the
            // link's ../../ leads back to /wheels/, and pip reads name and version from the file
            // name.
            write(QStringLiteral("%1/simple/%2/index.html").arg(www, name),
                  QStringLiteral("<a href=\"../../wheels/%1-1.0-py3-none-any.whl\">%1-1.0-py3-none-any.whl</a>\n")
                      .arg(name).toUtf8());
        }
        // The served "tampered" wheel is not the one its digest was taken of.
        QFile tampered(www + "/wheels/tampered-1.0-py3-none-any.whl");
        // Added bytes change the digest while s_wheelHash keeps the earlier one, so a requirement
        // built from it no longer matches what is served.
        tampered.open(QIODevice::Append);
        tampered.write("trailing bytes");
        tampered.close();

        s_server = new LoopbackServer(www);
        QProcess venv;
        // --without-pip makes an environment with an interpreter but no installer. It sits at
        // base/venv, where the script expects it, and that is why the direct script tests pass no
        // requirement lines.
        venv.start("/usr/bin/python3", {"-m", "venv", "--without-pip", s_dir->filePath("base/venv")});
        venv.waitForFinished(120000);
    }
    static void TearDownTestSuite()
    {
        // The server goes first, so it is not left serving a folder that is being deleted.
        delete s_server;
        delete s_dir;
    }
    // A server that did not start fails each test here, with its cause plain, and not later as a
    // confusing download error.
    void SetUp() override { ASSERT_NE(s_server->port(), 0); }

    // Starts from the system environment, so PATH and the like stay usable, then sends downloads,
    // the package index and both manifests to the fixtures. Tests that need something else change
    // their own copy.
    static QProcessEnvironment environment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TOLVERAMIN_PACK_HOST", s_server->url());
        env.insert("TOLVERAMIN_PACK_INDEX", s_server->url() + "/simple");
        env.insert("TOLVERAMIN_PACK_MANIFEST", s_dir->filePath("voices.manifest"));
        env.insert("TOLVERAMIN_FAST_MANIFEST", s_dir->filePath("fast.manifest"));
        return env;
    }
    static QString base() { return s_dir->filePath("base"); }
    // Builds a line in pip's hash-checking form. For "tampered" the digest is that of the wheel
    // before the extra bytes.
    static QString requirement(const char* name)
    {
        return QStringLiteral("%1==1.0 --hash=sha256:%2").arg(name, QString::fromLatin1(s_wheelHash[name]));
    }

    static QTemporaryDir* s_dir;
    static LoopbackServer* s_server;
    static QHash<QString, QByteArray> s_wheelHash;
};
QTemporaryDir* InstallerScriptsTest::s_dir = nullptr;
LoopbackServer* InstallerScriptsTest::s_server = nullptr;
QHash<QString, QByteArray> InstallerScriptsTest::s_wheelHash;

TEST_F(InstallerScriptsTest, ScriptsAreShellcheckClean)
{
    QProcess lint;
    lint.setProcessChannelMode(QProcess::MergedChannels);
    lint.start("shellcheck", {kScripts + "install-voices.sh", kScripts + "install-fast.sh"});
    // A program that cannot be started also makes waitForFinished return false, hence the hint
    // about the missing tool.
    ASSERT_TRUE(lint.waitForFinished(60000)) << "shellcheck is not installed (scripts/install-deps)";
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAll().toStdString();
}

TEST_F(InstallerScriptsTest, VoicePackInstallsCheckedFilesAndSkipsPresentOnes)
{
    // The environment here has no pip: the hashed install runs in the runner's test below.
    QProcessEnvironment env = environment();
    // Russian voices are chosen by name, but TLV_UK is a switch: "1" brings in uk_b although no
    // name is given.
    env.insert("TLV_RU", "ru_a");
    env.insert("TLV_UK", "1");
    env.insert("PYTHONPATH", "/nonexistent");
    ScriptRun first = runScript("install-voices.sh", {base()}, env);
    ASSERT_EQ(first.code, 0) << first.output.toStdString();
    EXPECT_TRUE(first.output.contains("STEP: Скачиваю голос: ru_a…\nPROGRESS: "));
    EXPECT_TRUE(first.output.endsWith("STEP: Готово\nPROGRESS: 100\n"));
    const QString voices = base() + "/pack/voices/";
    EXPECT_EQ(read(voices + "ru_a.onnx"), "model ru_a.onnx");
    EXPECT_EQ(read(voices + "uk_b.onnx.json"), "model uk_b.onnx.json");
    EXPECT_FALSE(QFile::exists(voices + "ru_c.onnx"));   // not asked for
    // The finished folder is also read through the program's own path class, so the layout the
    // script leaves and the layout the engine looks for have to agree.
    LocalEnginePaths paths;
    paths.base = base();
    EXPECT_TRUE(paths.hasPack());
    EXPECT_EQ(paths.packVoices(), (QStringList{"ru_a", "uk_b"}));

    // Present files with the right digest are not fetched again: nothing is served for them.
    env.insert("TOLVERAMIN_PACK_HOST", "http://127.0.0.1:1");
    ScriptRun again = runScript("install-voices.sh", {base()}, env);
    EXPECT_EQ(again.code, 0) << again.output.toStdString();
    EXPECT_FALSE(again.output.contains("Скачиваю голос"));
}

// One failing download. manifestLine becomes the whole manifest, and leftOut is relative to the
// base folder.
struct FailureCase {
    const char* what;
    const char* script;
    QByteArray manifestLine;
    const char* message;
    QString leftOut;   // the file that must not stay behind
};

TEST_F(InstallerScriptsTest, FailedChecksAndDownloadsStopWithExitTwo)
{
    // A digest of the right length that does not match the file, so the run fails at the
    // comparison and not over a malformed line.
    const QString wrong(64, QLatin1Char('1'));
    const QList<FailureCase> cases{
        {"a voice with another digest", "install-voices.sh", "ru_x.onnx models/ru_a.onnx " + wrong.toLatin1(),
         "ERROR: Файл ru_x.onnx не прошёл проверку контрольной суммы — установка остановлена.\n", "pack/voices/ru_x.onnx"},
        {"a voice the host does not have", "install-voices.sh", "ru_x.onnx models/missing.onnx " + wrong.toLatin1(),
         "ERROR: Не удалось скачать ru_x.onnx. Проверьте интернет и повторите.\n", "pack/voices/ru_x.onnx"},
        {"a fast model with another digest", "install-fast.sh", "steer.onnx models/ru_a.onnx " + wrong.toLatin1() + " 97",
         "ERROR: Файл steer.onnx не прошёл проверку контрольной суммы — установка остановлена.\n", "fast/models/steer.onnx"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        write(s_dir->filePath("failing.manifest"), c.manifestLine + '\n');
        QProcessEnvironment env = environment();
        // Both variables name the same one-line file, so the loop need not know which script reads
        // which.
        env.insert("TOLVERAMIN_PACK_MANIFEST", s_dir->filePath("failing.manifest"));
        env.insert("TOLVERAMIN_FAST_MANIFEST", s_dir->filePath("failing.manifest"));
        env.insert("TLV_RU", "ru_x");
        ScriptRun r = runScript(c.script, {base()}, env);
        EXPECT_EQ(r.code, 2);
        // The message has to be the very last output: a script that went on after the failure
        // would print something behind it.
        EXPECT_TRUE(r.output.endsWith(c.message)) << r.output.toStdString();
        EXPECT_FALSE(QFile::exists(base() + '/' + c.leftOut));
        // Downloads go to a ".part" name first. A rejected or broken one must leave neither that
        // nor the final file, or a later run could take it for an installed voice.
        EXPECT_FALSE(QFile::exists(base() + '/' + c.leftOut + ".part"));
    }
}

TEST_F(InstallerScriptsTest, OtherMachinesExitThree)
{
    write(s_dir->filePath("fakebin/uname"), "#!/bin/sh\necho riscv64\n");
    // write makes a plain file. Without the execute permission the shell would pass over it and
    // find the real uname.
    QFile(s_dir->filePath("fakebin/uname")).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    QProcessEnvironment env = environment();
    // Put in front, the folder hides only uname; other commands are still found in the rest of
    // PATH.
    env.insert("PATH", s_dir->filePath("fakebin") + ':' + env.value("PATH"));
    ScriptRun voices = runScript("install-voices.sh", {s_dir->filePath("other")}, env);
    EXPECT_EQ(voices.code, 3);
    // The whole output is compared, so the machine check has to come before any STEP or PROGRESS
    // line.
    EXPECT_EQ(voices.output, "ERROR: Локальные голоса работают только на компьютерах x86_64 и ARM64.\n");
    ScriptRun fast = runScript("install-fast.sh", {s_dir->filePath("other")}, env);
    EXPECT_EQ(fast.code, 3);
    EXPECT_EQ(fast.output, "ERROR: Эти голоса работают только на компьютерах x86_64 и ARM64.\n");
}

// ---- the runner ----

class InstallerRunnerTest : public InstallerScriptsTest {
protected:
    // Builds an engine around this test's own folder. A script text given here is run in place of
    // the installer, while an empty one leaves the built-in script in use. The program and
    // recognition paths name a file that does not exist, and settings answer with their fallback,
    // so nothing depends on the user's configuration.
    std::unique_ptr<LocalVoiceEngine> makeEngine(const QString& voicesScript = {}, const QString& fastScript = {})
    {
        QDir().mkpath(dir.filePath("espeak"));
        write(dir.filePath("espeak/ru_dict"), "");
        LocalVoiceEngine::Options options;
        options.paths.base = dir.filePath("LocalTTS");
        options.paths.program = dir.filePath("none");
        options.paths.espeakData = dir.filePath("espeak");
        options.paths.recognitionModel = dir.filePath("none");
        options.setting = [](const QString&, const QString& fallback) { return fallback; };
        options.voicesScript = voicesScript;
        options.fastScript = fastScript;
        // A placeholder line that is only passed through; the environment case below expects it
        // back unchanged as $2.
        options.requirements = QStringList{"req==1 --hash=sha256:00"};
        const QProcessEnvironment env = environment();
        for (const char* key : {"TOLVERAMIN_PACK_HOST", "TOLVERAMIN_PACK_INDEX", "TOLVERAMIN_PACK_MANIFEST",
                                "TOLVERAMIN_FAST_MANIFEST"})
            options.installEnvironment.insert(key, env.value(key));
        return std::make_unique<LocalVoiceEngine>(options);
    }
    // qWaitFor keeps the event loop turning while it waits, so the runner's process signals are
    // delivered. A plain sleep would block them.
    static bool finished(LocalVoiceEngine& e) { return QTest::qWaitFor([&] { return !e.isInstalling(); }, 240000); }
    static bool zonosFinished(LocalVoiceEngine& e) { return QTest::qWaitFor([&] { return !e.zonosInstalling(); }, 60000); }
    // Belongs to the test object and not to the suite, so each test starts with an empty LocalTTS
    // folder.
    QTemporaryDir dir;
};

// One scripted installer and what the engine must show after it. A progress of 0.01 and the step
// "Ищу Python…" are what the engine shows until the script reports something.
struct ProtocolCase {
    const char* what;
    const char* script;
    double progress;   // the last value published
    const char* step;
    const char* error;
};

TEST_F(InstallerRunnerTest, LineProtocolOfTheVoiceInstaller)
{
    // The scripts receive "setup" as $0, then the folder and the requirement lines.
    const char* makePack = "mkdir -p \"$1/venv/bin\" \"$1/pack/voices\"; printf '#!/bin/sh\\n' > \"$1/venv/bin/python\";"
                           "chmod +x \"$1/venv/bin/python\"; touch \"$1/pack/voices/ru_a.onnx\";";
    // Three endings are told apart. A failing exit without an ERROR line yields the text with the
    // exit code, and an ERROR line replaces that text. Exit code 0 alone is not success: the
    // engine looks for Python and the voices and names what is absent. In the last case
    // ${PYTHONPATH+x} is empty only if the variable is unset, so one set to an empty text would
    // fail as well.
    const QList<ProtocolCase> cases{
        {"a percentage; words and non-finite numbers are ignored",
         "echo 'PROGRESS: 4'; echo 'PROGRESS: x'; echo 'PROGRESS: nan'; echo 'PROGRESS: inf'; exit 1", 0.04, "Ищу Python…",
         "Установка не завершилась (код 1). Подробности — install.log в папке LocalTTS."},
        {"above 100 is clamped", "echo 'PROGRESS: 250'; exit 1", 1.0, "Ищу Python…",
         "Установка не завершилась (код 1). Подробности — install.log в папке LocalTTS."},
        {"below 0 is clamped", "echo 'PROGRESS: 7'; echo 'PROGRESS: -5'; exit 1", 0.0, "Ищу Python…",
         "Установка не завершилась (код 1). Подробности — install.log в папке LocalTTS."},
        {"the error line without its prefix", "echo 'STEP: Качаю'; echo 'ERROR: Нет места на диске.'; exit 2",
         0.01, "Качаю", "Нет места на диске."},
        {"a line split across two writes", "printf 'STEP: Пол'; sleep 0.3; printf 'овина\nERROR: x\n'; exit 2",
         0.01, "Половина", "x"},
        {"a last line without a line break counts", "printf 'STEP: Один\\nERROR: Последняя строка'; exit 2",
         0.01, "Один", "Последняя строка"},
        {"success without the voices asked for", "exit 0", 0.01, "Ищу Python…",
         "Установка прошла не полностью: нет Python, ru_a. Подробности — install.log в папке LocalTTS."},
        {"success: environment cleared, voices passed on",
         "[ -z \"${PYTHONPATH+x}\" ] && [ -z \"${PYTHONHOME+x}\" ] && [ \"$TLV_RU\" = ru_a ] && [ \"$TLV_UK\" = 0 ] "
         "&& [ \"$0\" = setup ] && [ \"$2\" = 'req==1 --hash=sha256:00' ] || { echo \"ERROR: environment\"; exit 2; };"
         "echo 'PROGRESS: 50';",
         1.0, "Готово", ""},
    };
    // Set in the test process itself, where a child would inherit them; the last case proves that
    // the runner takes them out.
    qputenv("PYTHONPATH", "/somewhere");
    qputenv("PYTHONHOME", "/somewhere");
    for (const ProtocolCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what an earlier case installed, so hasPack speaks only for the script just run.
        QDir(dir.filePath("LocalTTS")).removeRecursively();
        // The colon matters: "success without the voices asked for" also begins with that word but
        // must end in an error. Only the real success gets the commands that create a pack.
        const bool succeeds = QByteArray(c.what).startsWith("success:");
        auto engine = makeEngine(QString::fromUtf8(c.script) + (succeeds ? makePack : ""));
        // The false turns Ukrainian off, which the script sees as TLV_UK=0.
        engine->install({"ru_a"}, false);
        ASSERT_TRUE(finished(*engine));
        EXPECT_EQ(engine->installProgress(), c.progress);
        EXPECT_EQ(engine->installStep(), QString::fromUtf8(c.step));
        EXPECT_EQ(engine->installError(), QString::fromUtf8(c.error));
        EXPECT_EQ(engine->hasPack(), succeeds);
    }
    qunsetenv("PYTHONPATH");
    qunsetenv("PYTHONHOME");
}

TEST_F(InstallerRunnerTest, AFastInstallerCrashIsReportedButOurOwnCancelIsNot)
{
    // $$ is the shell's own process number, so the script kills itself with signal 9, reported as
    // 128 + 9 = 137.
    auto crashing = makeEngine({}, "echo 'STEP: Скачиваю'; kill -KILL $$");
    crashing->installZonos();
    ASSERT_TRUE(zonosFinished(*crashing));
    EXPECT_EQ(crashing->zonosError(),
              "Установка голосов не завершилась (код 137). Подробности — zonos3-install.log в папке LocalTTS.");

    // exec replaces the shell with sleep, so the cancel reaches the sleeping process directly and
    // no child outlives it for a minute.
    auto cancelled = makeEngine({}, "echo 'STEP: Скачиваю'; exec sleep 60");
    cancelled->installZonos();
    // Waiting for the step proves that the script is running, so the cancel interrupts real work
    // and not a process still starting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancelled->zonosStep() == "Скачиваю"; }, 30000));
    cancelled->cancelZonos();
    ASSERT_TRUE(zonosFinished(*cancelled));
    EXPECT_EQ(cancelled->zonosError(), "");

    // The main install shows the code of a cancelled run.
    auto main = makeEngine("echo 'STEP: Скачиваю'; exec sleep 60");
    main->install({}, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->installStep() == "Скачиваю"; }, 30000));
    main->cancelInstall();
    ASSERT_TRUE(finished(*main));
    // Here the cancel shows up as 128 + 15 = 143, the code for a process ended by SIGTERM.
    EXPECT_EQ(main->installError(), "Установка не завершилась (код 143). Подробности — install.log в папке LocalTTS.");
}

TEST_F(InstallerRunnerTest, InstallRunsTheBuiltInScriptAgainstTheLoopbackIndex)
{
    // An empty text would mean that the script was not built into the program, and the runs below
    // would prove nothing.
    ASSERT_FALSE(LocalVoiceEngine::builtInScript("install-voices.sh").isEmpty());
    // This engine installs nothing; it only supplies the paths. Both installs below share them, so
    // the good one works in the folder that the refused one left behind.
    auto engine = makeEngine();
    // The pinned list is the program's; here the index holds the tiny wheel and a tampered one.
    auto withRequirements = [&](QStringList lines) {
        LocalVoiceEngine::Options o;
        o.paths = engine->paths();
        o.setting = [](const QString&, const QString& fallback) { return fallback; };
        o.requirements = std::move(lines);
        const QProcessEnvironment env = environment();
        for (const char* key : {"TOLVERAMIN_PACK_HOST", "TOLVERAMIN_PACK_INDEX", "TOLVERAMIN_PACK_MANIFEST"})
            o.installEnvironment.insert(key, env.value(key));
        return std::make_unique<LocalVoiceEngine>(o);
    };
    auto tampered = withRequirements({requirement("tampered")});
    tampered->install({"ru_a"}, true);
    ASSERT_TRUE(finished(*tampered));
    EXPECT_EQ(tampered->installError(),
              "Библиотеки не скачались или не прошли проверку контрольной суммы — установка остановлена.");
    // Libraries are checked before voices are fetched, so a refused wheel must leave the voice
    // folder empty.
    EXPECT_TRUE(tampered->packVoices().isEmpty());

    auto good = withRequirements({requirement("tinyvoice")});
    good->install({"ru_a"}, true);
    ASSERT_TRUE(finished(*good));
    EXPECT_EQ(good->installError(), "") << read(good->paths().file("install.log")).toStdString();
    EXPECT_EQ(good->installStep(), "Готово");
    EXPECT_EQ(good->installProgress(), 1.0);
    EXPECT_TRUE(good->hasPack());
    EXPECT_EQ(good->packVoices(), (QStringList{"ru_a", "uk_b"}));
    QProcess import;
    import.start(good->paths().file("venv/bin/python"), {"-c", "import tinyvoice, sys; sys.exit(tinyvoice.VALUE - 1)"});
    ASSERT_TRUE(import.waitForFinished(30000));
    EXPECT_EQ(import.exitCode(), 0);
    QProcess refused;
    refused.start(good->paths().file("venv/bin/python"), {"-c", "import tampered"});
    ASSERT_TRUE(refused.waitForFinished(30000));
    // A failed import ends Python with a non-zero code, which shows that the refused wheel did not
    // reach the environment.
    EXPECT_NE(refused.exitCode(), 0);
    // The script's output is also kept in install.log, where the step for uk_b proves that the
    // switch passed to install reached the script.
    EXPECT_TRUE(read(good->paths().file("install.log")).contains("STEP: Скачиваю голос: uk_b…"));
}

TEST_F(InstallerRunnerTest, CancelMidDownloadLeavesNoPartialFile)
{
    // 1200 pieces with a pause of 0.05 s last about 60 s. The server answers a single request
    // whatever its path, so big.onnx need not exist.
    LoopbackServer trickle({}, kTrickleServer);
    ASSERT_NE(trickle.port(), 0);
    QByteArray line = "backbone.onnx big.onnx " + QByteArray(64, '0') + " 45\n";
    write(dir.filePath("slow.manifest"), line);
    // Needed only for its paths; the engine under test is built below with the slow server and
    // manifest.
    auto engine = makeEngine();
    LocalVoiceEngine::Options o;
    o.paths = engine->paths();
    o.installEnvironment.insert("TOLVERAMIN_PACK_HOST", trickle.url());
    o.installEnvironment.insert("TOLVERAMIN_FAST_MANIFEST", dir.filePath("slow.manifest"));
    LocalVoiceEngine slow(o);
    slow.installZonos();
    const QString part = slow.paths().file("fast/models/backbone.onnx.part");
    // Waits until bytes have reached the partial file. Cancelling earlier could pass without a
    // download ever having begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(part).size() > 0; }, 60000));
    EXPECT_EQ(slow.zonosStep(), "Скачиваю модель: backbone.onnx…");
    // The 45 in the manifest's last column, shown as a fraction while the file is still loading.
    EXPECT_EQ(slow.zonosProgress(), 0.45);
    slow.cancelZonos();
    ASSERT_TRUE(zonosFinished(slow));
    EXPECT_EQ(slow.zonosError(), "");
    // Checked only after the run has ended, since the partial file may still be there while the
    // installer is stopping.
    EXPECT_FALSE(QFile::exists(part));
    EXPECT_FALSE(QFile::exists(slow.paths().file("fast/models/backbone.onnx")));
    EXPECT_FALSE(slow.hasFastPack());
}

}  // namespace
}  // namespace tolveramin
