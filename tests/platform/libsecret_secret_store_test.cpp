/*
 * Checks the secret store against a live keyring, from this process and from a separate probe
 * program, and checks what happens to keys when no keyring can be reached. The probe gets its
 * arguments, standard input and environment from runProbe and answers in lines of a label, a blank
 * and a value. Giving the probe its own environment lets a test redirect its data directories or
 * its D-Bus address while the fixture's store stays on the session's real bus. Tests that write to
 * the keyring remove their items at the end.
 */
#include "platform/linux/libsecret_secret_store.h"

#include "speech/api_key_store.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

const QString kTestService = QStringLiteral("app.tolveramin.test");

// Id128 writes the UUID as 32 hex digits without braces or hyphens, so "account-" gives a
// 40-character name that needs no escaping in JSON. A fresh name per run keeps leftovers of an
// aborted run from being found.
QString uniqueName(const char* prefix)
{
    return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::Id128);
}

struct ProbeRun {
    bool finished = false;
    QStringList lines;
    // Takes the first line that starts with the label and a blank: for "found", the line "found
    // abc" gives "abc". The blank keeps a label from matching a longer word. A missing label gives
    // an empty string, as a label with nothing after it does.
    [[nodiscard]] QString value(const QString& label) const
    {
        for (const QString& line : lines)
            if (line.startsWith(label + QLatin1Char(' '))) return line.mid(label.size() + 1);
        return QString();
    }
};

// Runs the probe program; it is killed when it has not ended within `timeoutMs`.
ProbeRun runProbe(const QStringList& args, const QByteArray& input = {},
                  const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                  int timeoutMs = 60000)
{
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(SECRET_STORE_PROBE), args);
    ProbeRun run;
    // A probe that cannot start gives finished = false and no lines, the same shape as a failed
    // run.
    if (!probe.waitForStarted(10000)) return run;
    probe.write(input);
    // Ends the probe's standard input; a probe that reads to the end would otherwise wait until
    // the timeout.
    probe.closeWriteChannel();
    // The order matters: exit status and code mean something only once the process has ended. A
    // crash or a non-zero code counts as not finished, like a timeout.
    run.finished = probe.waitForFinished(timeoutMs) && probe.exitStatus() == QProcess::NormalExit
                   && probe.exitCode() == 0;
    if (!run.finished) {
        probe.kill();
        probe.waitForFinished(5000);
    }
    // Read after a failure too, so whatever was printed is kept.
    run.lines = QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'));
    return run;
}

class LibsecretSecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both are needed: the password variable marks the prepared test keyring, the address
        // leads to its bus. Without either the test body does not run.
        if (qEnvironmentVariableIsEmpty("TOLVERAMIN_TEST_KEYRING_PASSWORD")
            || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "needs the GNOME Keyring of scripts/test-env";
        ASSERT_TRUE(m_dir.isValid());
    }
    // Members are built before SetUp looks at the environment, so a store is constructed for a
    // skipped test too.
    LibsecretSecretStore m_store{std::chrono::seconds(20)};
    QTemporaryDir m_dir;
};

TEST_F(LibsecretSecretStoreTest, StoresReplacesLooksUpAndDeletesAnItem)
{
    const QString account = uniqueName("account-");
    // An item that does not exist is a successful lookup with an empty optional; a failure is kept
    // for a store that could not be asked.
    auto found = m_store.lookup(kTestService, account);
    ASSERT_TRUE(found.ok()) << found.failure().logText.toStdString();
    EXPECT_EQ(found.value(), std::nullopt);

    ASSERT_TRUE(m_store.store(kTestService, account, QStringLiteral("test"), "first").ok());
    EXPECT_EQ(m_store.lookup(kTestService, account).value(), QByteArray("first"));
    // Storing under the same service and account replaces the item, so the next lookup gives
    // "second" alone.
    ASSERT_TRUE(m_store.store(kTestService, account, QStringLiteral("test"), "second").ok());
    EXPECT_EQ(m_store.lookup(kTestService, account).value(), QByteArray("second"));
    // The same account under another service is another item.
    EXPECT_EQ(m_store.lookup(kTestService + QStringLiteral(".other"), account).value(), std::nullopt);

    ASSERT_TRUE(m_store.remove(kTestService, account).ok());
    EXPECT_EQ(m_store.lookup(kTestService, account).value(), std::nullopt);
    EXPECT_TRUE(m_store.remove(kTestService, account).ok());  // already gone: no failure
}

TEST_F(LibsecretSecretStoreTest, DataThatAreNoTextComeBackByteForByte)
{
    const QString account = uniqueName("binary-");
    // The length is given because the second byte is zero: without it the array would end after
    // one byte. 0xff can never occur in UTF-8, so a detour through text would also change the
    // data.
    const QByteArray bytes("\xff\x00\xfe\x01", 4);
    ASSERT_TRUE(m_store.store(kTestService, account, QStringLiteral("test"), bytes).ok());
    EXPECT_EQ(m_store.lookup(kTestService, account).value(), bytes);
    EXPECT_TRUE(m_store.remove(kTestService, account).ok());
}

TEST_F(LibsecretSecretStoreTest, AnItemIsSeenByTheNextProcessAndReplacedByIt)
{
    const QString account = uniqueName("process-");
    ASSERT_TRUE(m_store.store(kTestService, account, QStringLiteral("test"), "from-here").ok());
    const ProbeRun read = runProbe({QStringLiteral("lookup"), kTestService, account});
    ASSERT_TRUE(read.finished);
    // The probe prints values in base64, which keeps any bytes on one line: "from-here" comes out
    // as "ZnJvbS1oZXJl".
    EXPECT_EQ(read.value(QStringLiteral("found")), QString::fromLatin1(QByteArray("from-here").toBase64()));

    // The value travels through standard input, not through the arguments.
    const ProbeRun replace = runProbe({QStringLiteral("store"), kTestService, account}, "from-there");
    ASSERT_TRUE(replace.finished);
    EXPECT_TRUE(replace.lines.contains(QStringLiteral("ok")));
    EXPECT_EQ(m_store.lookup(kTestService, account).value(), QByteArray("from-there"));
    EXPECT_TRUE(m_store.remove(kTestService, account).ok());
}

// Follows a key from the file to the keyring over two probe runs. This test uses the application's
// own service name and fixed accounts, not kTestService, so it replaces whatever the keyring holds
// for openAI and gemini.
TEST_F(LibsecretSecretStoreTest, TheKeyFileIsMovedIntoTheKeyringAndDeleted)
{
    const QString key = uniqueName("sk-moved-");
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + QStringLiteral("/data/TOLVERAMIN")));
    const QString keyFile = m_dir.path() + QStringLiteral("/data/TOLVERAMIN/keys.json");
    {
        // The inner block destroys the QFile, which flushes and closes it before the probe reads
        // it.
        QFile file(keyFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Three kinds of entry: a real key, a marker that is no key, and an empty value.
        file.write(QStringLiteral(R"({"openAI": "%1", "_migrated.openAI": "1", "gemini": ""})")
                       .arg(key).toUtf8());
    }
    // An older gemini item meets the empty gemini entry of the file. The lookup after the run
    // finds nothing, so the empty entry wins and the old item is deleted.
    ASSERT_TRUE(m_store.store(ApiKeyStore::kService, QStringLiteral("gemini"), QStringLiteral("old"),
                              "g-older").ok());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the probe at the prepared directory; this process keeps its own environment.
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.path() + QStringLiteral("/data"));

    const ProbeRun moved = runProbe({QStringLiteral("keys")}, {}, env);
    ASSERT_TRUE(moved.finished);
    // The probe prints the enum as its number, so both programs must be built from the same
    // ApiKeyStore::Storage.
    EXPECT_EQ(moved.value(QStringLiteral("storage")),
              QString::number(int(ApiKeyStore::Storage::Remembered)));
    EXPECT_FALSE(QFile::exists(keyFile));
    EXPECT_EQ(m_store.lookup(ApiKeyStore::kService, QStringLiteral("openAI")).value(), key.toUtf8());
    EXPECT_EQ(m_store.lookup(ApiKeyStore::kService, QStringLiteral("gemini")).value(), std::nullopt);

    // The next run finds the key in the keyring alone.
    const ProbeRun next = runProbe({QStringLiteral("keys")}, {}, env);
    ASSERT_TRUE(next.finished);
    EXPECT_TRUE(next.lines.contains(QStringLiteral("key openAI ") + QString::fromLatin1(key.toUtf8().toBase64())));
    EXPECT_TRUE(m_store.remove(ApiKeyStore::kService, QStringLiteral("openAI")).ok());
}

// A second D-Bus daemon of our own with no services to start, so nothing owns the Secret
// Service name on it.
class BareBus {
public:
    // Any failure on the way leaves the address empty, and the caller has to check for that before
    // using the bus.
    explicit BareBus(const QString& dir)
    {
        const QString config = dir + QStringLiteral("/bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(QStringLiteral(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
            "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:path=%1/bus</listen>"
            "<auth>EXTERNAL</auth><policy context=\"default\">"
            "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
            "<allow own=\"*\"/></policy></busconfig>\n").arg(dir).toUtf8());
        // Closing flushes the configuration; the daemon reads it as soon as it starts.
        file.close();
        // It complains about the file limit when not run as the session's own daemon.
        m_daemon.setStandardErrorFile(QProcess::nullDevice());
        // With --nofork the daemon stays our child process, so the destructor can kill it. It
        // prints its address on standard output, and that line is awaited before the constructor
        // returns.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (m_daemon.waitForStarted(10000) && m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~BareBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    [[nodiscard]] QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

// Each row gets a fresh directory and environment, runs the probe once with a new key, then
// searches the directory for that key. An ASSERT that fails ends the whole test, so later rows do
// not run.
TEST_F(LibsecretSecretStoreTest, WithoutASecretServiceKeysAreKeptForTheSessionAndNeverWritten)
{
    enum class Bus { None, WithoutSecretService, NeverAnswers };
    struct Row { const char* what; Bus bus; };
    const Row rows[] = {
        {"no D-Bus session", Bus::None},
        {"a session bus without a Secret Service", Bus::WithoutSecretService},
        {"a bus that accepts and never answers", Bus::NeverAnswers},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // All four places lead into the row's directory, so what the probe writes under them is
        // covered by the search below.
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
            const QString path = dir.path() + QLatin1Char('/') + QLatin1String(name);
            ASSERT_TRUE(QDir().mkpath(path));
            env.insert(QLatin1String(name), path);
        }
        env.remove(QStringLiteral("DISPLAY"));  // no D-Bus autolaunch through the X server
        // 1.5 seconds, far below the 60 that runProbe allows, so giving up on the bus can be told
        // from a hang.
        env.insert(QStringLiteral("TOLVERAMIN_SECRET_TIMEOUT_MS"), QStringLiteral("1500"));

        // Declared outside the switch so that the bus or the silent server lives through the probe
        // run, and after `dir` so that they end before the directory is deleted.
        std::unique_ptr<BareBus> bare;
        QLocalServer silent;
        switch (row.bus) {
        case Bus::None:
            // A path with no socket behind it. Merely removing the variable would not do, since
            // D-Bus clients may then fall back to the user's default bus.
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + dir.path() + QStringLiteral("/no-bus"));
            break;
        case Bus::WithoutSecretService:
            bare = std::make_unique<BareBus>(dir.path());
            ASSERT_FALSE(bare->address().isEmpty()) << "dbus-daemon did not start";
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bare->address());
            break;
        case Bus::NeverAnswers:
            // The kernel queues the connection; nobody ever reads or writes on it.
            ASSERT_TRUE(silent.listen(dir.path() + QStringLiteral("/silent")));
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + silent.fullServerName());
            break;
        }

        const QByteArray key = uniqueName("sk-unstored-").toUtf8();
        const ProbeRun run = runProbe({QStringLiteral("settings-save"), QStringLiteral("openAI")},
                                      key, env);
        ASSERT_TRUE(run.finished) << "the probe hung or failed";
        EXPECT_EQ(run.value(QStringLiteral("storage")),
                  QString::number(int(ApiKeyStore::Storage::SessionOnly)));
        // The message must tell the user in Russian that the keys will not be remembered.
        EXPECT_TRUE(run.value(QStringLiteral("status")).contains(QString::fromUtf8("не будут запомнены")));
        EXPECT_FALSE(run.value(QStringLiteral("failed")).isEmpty());
        EXPECT_EQ(run.value(QStringLiteral("serves")), QStringLiteral("1"));

        int scanned = 0;
        QDirIterator files(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly)) continue;  // the socket
            ++scanned;
            // Compares raw bytes, so the key is found at any position in a file, whatever the
            // format around it.
            EXPECT_FALSE(file.readAll().contains(key)) << file.fileName().toStdString();
        }
        // Without a lower bound the search would also pass when it had opened no file at all.
        EXPECT_GE(scanned, 1);  // the settings file at least
    }
}

}  // namespace
}  // namespace tolveramin
