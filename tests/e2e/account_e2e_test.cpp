// The real program with the account service at a loopback fake and a session stored in the
// test environment's keyring, as a previous run left it: the unsent pronunciation list goes up,
// and after "tolveramin --quit" and a restart the account's list comes down.
#include "account/account_session.h"
#include "account/account_vault.h"
#include "core/user_defaults.h"
#include "fakes/fake_account_service.h"
#include "platform/linux/libsecret_secret_store.h"
#include "support/wait.h"
#include "textfix/pronunciation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace tolveramin::testing {
namespace {

using namespace Qt::StringLiterals;

QString binary(const char* name)
{
    return QStringLiteral(TOLVERAMIN_BINARY_DIR "/bin/") + QLatin1String(name);
}

class Program {
public:
    explicit Program(const QTemporaryDir& dir) : m_dir(dir)
    {
        for (const char* sub : {"home", "config/TOLVERAMIN", "data/TOLVERAMIN", "cache", "run"})
            QDir().mkpath(m_dir.filePath(QLatin1String(sub)));
        QFile::setPermissions(m_dir.filePath(u"run"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(u"HOME"_s, m_dir.filePath(u"home"_s));
        m_env.insert(u"XDG_CONFIG_HOME"_s, m_dir.filePath(u"config"_s));
        m_env.insert(u"XDG_DATA_HOME"_s, m_dir.filePath(u"data"_s));
        m_env.insert(u"XDG_CACHE_HOME"_s, m_dir.filePath(u"cache"_s));
        m_env.insert(u"XDG_RUNTIME_DIR"_s, m_dir.filePath(u"run"_s));
        m_env.insert(u"OMP_THREAD_LIMIT"_s, u"1"_s);
    }
    ~Program() { quit(); }

    QString defaultsPath() const { return m_dir.filePath(u"config/TOLVERAMIN/defaults.json"_s); }

    void start()
    {
        m_process.setProcessEnvironment(m_env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(binary("tolveramin"), {});
        m_process.waitForStarted(10000);
    }
    // "tolveramin --quit" to the running copy; true when it ended.
    bool quit()
    {
        if (m_process.state() == QProcess::NotRunning) return true;
        QProcess quitter;
        quitter.setProcessEnvironment(m_env);
        quitter.start(binary("tolveramin"), {u"--quit"_s});
        quitter.waitForFinished(20000);
        const bool ended = waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, 20000);
        if (!ended) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        m_log += QString::fromUtf8(m_process.readAll());
        return ended;
    }
    QString log()
    {
        m_log += QString::fromUtf8(m_process.readAll());
        return m_log;
    }

private:
    const QTemporaryDir& m_dir;
    QProcessEnvironment m_env;
    QProcess m_process;
    QString m_log;
};

QStringList storedWords(const QString& defaultsPath)
{
    UserDefaults defaults(defaultsPath);
    const auto data = defaults.dataValue(Pronunciation::kEntriesKey);
    QStringList out;
    if (!data) return out;
    for (const auto& e : QJsonDocument::fromJson(*data).array()) out << e.toObject().value(u"from"_s).toString();
    return out;
}

TEST(AccountEndToEnd, UnsentEditsGoUpAndTheAccountsListComesDownAfterARestart)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("TOLVERAMIN_TEST_KEYRING_PASSWORD"))
        GTEST_SKIP() << "needs the X server and the GNOME Keyring of scripts/test-env";
    if (!QFileInfo::exists(binary("tolveramin"))) GTEST_SKIP() << "tolveramin is not built";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    FakeAccountService service;
    const QString id = service.addUser(u"anna@example.org"_s, u"secret-1"_s, u"anna"_s);
    const QJsonObject tokens = service.issueSession(id);
    const AccountSession session{tokens.value(u"access_token"_s).toString(), tokens.value(u"refresh_token"_s).toString(),
                                 tokens.value(u"expires_at"_s).toDouble(), id, u"anna@example.org"_s};
    LibsecretSecretStore keyring(std::chrono::seconds(20));
    ASSERT_TRUE(keyring.store(AccountVault::kService, AccountVault::kAccount, u"e2e"_s, session.toJson()).ok());

    Program program(dir);
    {
        UserDefaults defaults(program.defaultsPath());
        for (const auto& [key, value] :
             {std::pair{u"onboardingDone"_s, QJsonValue(true)}, {u"appMode"_s, QJsonValue(u"game"_s)},
              {u"provider"_s, QJsonValue(u"local"_s)}, {u"autoStart"_s, QJsonValue(false)},
              {u"accountBase"_s, QJsonValue(service.baseUrl().toString())},
              {u"accountClientKey"_s, QJsonValue(FakeAccountService::kClientKey)},
              {u"pronunciation.owner"_s, QJsonValue(id)}, {u"pronunciation.dirty"_s, QJsonValue(true)}})
            defaults.setValue(key, value);
        // An edit the last run could not send.
        defaults.setData(Pronunciation::kEntriesKey,
                         QJsonDocument(Pronunciation::toJson({{QUuid::createUuid(), u"Тарвен"_s, u"Т+арвен"_s}}))
                             .toJson(QJsonDocument::Compact));
    }

    program.start();
    ASSERT_TRUE(waitUntil([&] { return service.dictionaryRow(id).has_value(); }, 30000)) << program.log().toStdString();
    QStringList uploaded;
    for (const auto& e : *service.dictionaryRow(id)) uploaded << e.toObject().value(u"from"_s).toString();
    EXPECT_EQ(uploaded, QStringList{u"Тарвен"_s});
    ASSERT_TRUE(program.quit());
    {
        UserDefaults defaults(program.defaultsPath());
        EXPECT_EQ(defaults.boolValue(Pronunciation::kDirtyKey), false);
    }

    // Another computer changed the account's list meanwhile; the restarted program takes it.
    service.setDictionaryRow(id, Pronunciation::toJson({{QUuid::createUuid(), u"Тарвен"_s, u"Т+арвен"_s},
                                                        {QUuid::createUuid(), u"Элрис"_s, u"Эл+рис"_s}}));
    service.server().clearRequests();
    program.start();
    EXPECT_TRUE(waitUntil([&] { return storedWords(program.defaultsPath()).size() == 2; }, 30000))
        << program.log().toStdString();
    EXPECT_EQ(storedWords(program.defaultsPath()), (QStringList{u"Тарвен"_s, u"Элрис"_s}));
    ASSERT_TRUE(program.quit());
    // Tokens and the e-mail address never reach the program's output or its diagnostics log.
    QFile diagnostics(dir.filePath(u"data/TOLVERAMIN/diagnostics.log"_s));
    const QString log = program.log()
                        + (diagnostics.open(QIODevice::ReadOnly) ? QString::fromUtf8(diagnostics.readAll()) : QString());
    EXPECT_FALSE(log.contains(session.access));
    EXPECT_FALSE(log.contains(session.refresh));
    EXPECT_FALSE(log.contains(u"anna@example.org"_s));
    (void)keyring.remove(AccountVault::kService, AccountVault::kAccount);
}

}  // namespace
}  // namespace tolveramin::testing
