// The real program with the account service at a loopback fake and a session stored in the
// test environment's keyring, as a previous run left it: the unsent pronunciation list goes up,
// and after "tolveramin --quit" and a restart the account's list comes down. And the sign-in
// gate: the card first, signing in by keyboard as a user would (xdotool), a restart with the
// stored session straight to the content, and an e-mail's link handed over by a second launch.
#include "account/account_session.h"
#include "account/account_vault.h"
#include "core/user_defaults.h"
#include "fakes/fake_account_service.h"
#include "platform/linux/libsecret_secret_store.h"
#include "support/screen_words.h"
#include "support/wait.h"
#include "textfix/pronunciation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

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
    QString diagnostics() const
    {
        QFile file(m_dir.filePath(u"data/TOLVERAMIN/diagnostics.log"_s));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // A second launch with `args`, as the desktop starts the program for a link; its exit code.
    int launch(const QStringList& args)
    {
        QProcess second;
        second.setProcessEnvironment(m_env);
        second.start(binary("tolveramin"), args);
        if (!second.waitForFinished(20000)) {
            second.kill();
            second.waitForFinished(5000);
            return -1;
        }
        return second.exitCode();
    }

    void start(const QStringList& args = {})
    {
        m_process.setProcessEnvironment(m_env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(binary("tolveramin"), args);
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

// Settings of a program whose account service is the fake, and `more`.
void storeAccountSettings(const Program& program, const FakeAccountService& service,
                          std::initializer_list<std::pair<QString, QJsonValue>> more = {})
{
    UserDefaults defaults(program.defaultsPath());
    for (const auto& [key, value] :
         {std::pair{u"onboardingDone"_s, QJsonValue(true)}, {u"appMode"_s, QJsonValue(u"game"_s)},
          {u"provider"_s, QJsonValue(u"local"_s)}, {u"autoStart"_s, QJsonValue(false)},
          {u"accountBase"_s, QJsonValue(service.baseUrl().toString())},
          {u"accountClientKey"_s, QJsonValue(FakeAccountService::kClientKey)}})
        defaults.setValue(key, value);
    for (const auto& [key, value] : more) defaults.setValue(key, value);
}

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
    storeAccountSettings(program, service,
                         {{u"pronunciation.owner"_s, QJsonValue(id)}, {u"pronunciation.dirty"_s, QJsonValue(true)}});
    {
        UserDefaults defaults(program.defaultsPath());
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

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString mainWindow()
{
    QString found;
    waitUntil([&] {
        found = run(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"^TOLVERAMIN$"_s}).section(u'\n', 0, 0);
        return !found.isEmpty();
    }, 20000);
    return found;
}

// Types into the window with the keyboard focus, as a user would.
void typeKeys(const QString& window, const QStringList& steps)
{
    run(u"xdotool"_s, {u"windowactivate"_s, u"--sync"_s, window});
    for (const QString& step : steps) {
        if (step.startsWith(u'<')) run(u"xdotool"_s, {u"key"_s, step.mid(1, step.size() - 2)});
        else run(u"xdotool"_s, {u"type"_s, u"--delay"_s, u"20"_s, step});
    }
}

void screenshot(const QString& window, const QString& name)
{
    const QString folder = QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts");
    QDir().mkpath(folder);
    run(u"import"_s, {u"-window"_s, window, folder + u"/account-"_s + name + u".png"_s});
}

TEST(AccountEndToEnd, TheCardComesFirstSignsInByKeyboardAndALinkFromASecondLaunchReachesTheRunningCopy)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("TOLVERAMIN_TEST_KEYRING_PASSWORD"))
        GTEST_SKIP() << "needs the X server and the GNOME Keyring of scripts/test-env";
    if (!QFileInfo::exists(binary("tolveramin"))) GTEST_SKIP() << "tolveramin is not built";
    for (const char* tool : {"xdotool", "import"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) GTEST_SKIP() << tool << " is missing";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakeAccountService service;
    const QString id = service.addUser(u"anna@example.org"_s, u"secret-1"_s, u"anna"_s);
    LibsecretSecretStore keyring(std::chrono::seconds(20));
    (void)keyring.remove(AccountVault::kService, AccountVault::kAccount);

    Program program(dir);
    storeAccountSettings(program, service);
    const auto gateShows = [&](qsizetype from, const QString& row) {
        return waitUntil([&] { return program.diagnostics().mid(from).contains(u"account gate: "_s + row); }, 20000);
    };

    // Nobody signed in: the card, and the e-mail field takes what is typed.
    program.start();
    ASSERT_TRUE(gateShows(0, u"sign-in card"_s)) << program.log().toStdString();
    QString window = mainWindow();
    ASSERT_FALSE(window.isEmpty());
    waitUntil([] { return false; }, 800);  // the card's first field takes the keyboard
    screenshot(window, u"sign-in"_s);
    qsizetype mark = program.diagnostics().size();
    typeKeys(window, {u"  Anna@Example.org"_s, u"<Tab>"_s, u"secret-1"_s, u"<Return>"_s});
    ASSERT_TRUE(gateShows(mark, u"content"_s)) << program.diagnostics().mid(mark).toStdString();
    bool sentNormalised = false;
    for (const auto& r : service.server().requests())
        if (r.path == u"/auth/v1/token"_s && r.body.contains("\"anna@example.org\"")) sentNormalised = true;
    EXPECT_TRUE(sentNormalised);
    screenshot(window, u"signed-in"_s);
    ASSERT_TRUE(program.quit());

    // The stored session: straight to the content, no card.
    mark = program.diagnostics().size();
    program.start();
    ASSERT_TRUE(gateShows(mark, u"content"_s)) << program.log().toStdString();
    EXPECT_FALSE(program.diagnostics().mid(mark).contains(u"account gate: sign-in card"_s));
    ASSERT_TRUE(program.quit());

    // Signed out elsewhere (the keyring emptied): the card again. A password-reset link opened
    // by the desktop starts a second copy, which hands the link over and ends; the running
    // card turns to the new password.
    // This time in Ukrainian.
    ASSERT_TRUE(keyring.remove(AccountVault::kService, AccountVault::kAccount).ok());
    UserDefaults(program.defaultsPath()).setString(u"uiLanguage"_s, u"uk"_s);
    mark = program.diagnostics().size();
    program.start();
    ASSERT_TRUE(gateShows(mark, u"sign-in card"_s)) << program.log().toStdString();
    window = mainWindow();
    waitUntil([] { return false; }, 800);  // the window's first frames
    screenshot(window, u"sign-in-uk"_s);
    const QJsonObject tokens = service.issueSession(id);
    const QString link = u"tolveramin://auth#access_token=%1&refresh_token=%2&expires_in=3600&type=recovery"_s.arg(
        tokens.value(u"access_token"_s).toString(), tokens.value(u"refresh_token"_s).toString());
    mark = program.diagnostics().size();
    EXPECT_EQ(program.launch({link}), 0);
    ASSERT_TRUE(gateShows(mark, u"new password card"_s)) << program.diagnostics().mid(mark).toStdString();
    EXPECT_TRUE(waitUntil([&] { return program.diagnostics().mid(mark).contains(u"sign-in card: mode newPassword"_s); }, 5000))
        << program.diagnostics().mid(mark).toStdString();
    waitUntil([] { return false; }, 800);
    screenshot(window, u"new-password-from-link-uk"_s);
    typeKeys(window, {u"secret-2"_s, u"<Return>"_s});
    ASSERT_TRUE(gateShows(mark, u"content"_s)) << program.diagnostics().mid(mark).toStdString();
    ASSERT_TRUE(program.quit());
    EXPECT_FALSE(program.log().contains(tokens.value(u"access_token"_s).toString()));
    EXPECT_FALSE(program.diagnostics().contains(tokens.value(u"access_token"_s).toString()));
    (void)keyring.remove(AccountVault::kService, AccountVault::kAccount);
}

// Where `text` is in the window, found by Tesseract in the window's picture (light text on
// dark, read inverted and scaled up); none when it is not there.
std::optional<QPoint> findText(const QString& window, const QStringList& texts, const QString& shot, QRect area)
{
    const QString folder = QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts");
    QDir().mkpath(folder);
    const QString path = folder + u"/account-"_s + shot + u".png"_s;
    run(u"import"_s, {u"-window"_s, window, path});
    // Only the area is read: far quicker on a busy machine. Each look reads at the next scale
    // (a word missed at one is mostly read at another).
    static int looks = 0;
    const QList<ScreenWord> found = screenWords(QImage(path), area, true, scaleForTry(looks++));
    for (const QString& text : texts)
        if (const auto box = findWord(found, text)) return box->center();
    return std::nullopt;
}

void clickAt(const QString& window, QPoint at)
{
    run(u"xdotool"_s, {u"mousemove"_s, u"--window"_s, window, QString::number(at.x()), QString::number(at.y())});
    waitUntil([] { return false; }, 300);
    run(u"xdotool"_s, {u"click"_s, u"1"_s});
    waitUntil([] { return false; }, 500);
}

// A first launch opened by the e-mail's confirmation link signs in by itself; the header's help
// menu then names the account, and its "sign out" ends the session here and brings the card back.
TEST(AccountEndToEnd, AFirstLaunchTakesItsLinkAndTheHelpMenuNamesTheAccountAndSignsOut)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("TOLVERAMIN_TEST_KEYRING_PASSWORD"))
        GTEST_SKIP() << "needs the X server and the GNOME Keyring of scripts/test-env";
    if (!QFileInfo::exists(binary("tolveramin"))) GTEST_SKIP() << "tolveramin is not built";
    for (const char* tool : {"xdotool", "import", "tesseract"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) GTEST_SKIP() << tool << " is missing";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakeAccountService service;
    const QString id = service.addUser(u"anna@example.org"_s, u"secret-1"_s, u"annaprofile"_s);
    const QJsonObject tokens = service.issueSession(id);
    const QString link = u"tolveramin://auth#access_token=%1&refresh_token=%2&expires_in=3600&type=signup"_s.arg(
        tokens.value(u"access_token"_s).toString(), tokens.value(u"refresh_token"_s).toString());
    LibsecretSecretStore keyring(std::chrono::seconds(20));
    (void)keyring.remove(AccountVault::kService, AccountVault::kAccount);

    Program program(dir);
    storeAccountSettings(program, service);
    program.start({link});
    ASSERT_TRUE(waitUntil([&] { return program.diagnostics().contains(u"account gate: content"_s); }, 20000))
        << program.log().toStdString();
    const QString window = mainWindow();
    ASSERT_FALSE(window.isEmpty());
    run(u"xdotool"_s, {u"windowactivate"_s, u"--sync"_s, window});
    // The window opens at 1320 × 860: the header's row, and below its right end the menus.
    const QRect kHeader(0, 0, 1320, 90);
    const QRect kMenus(560, 40, 760, 520);
    std::optional<QPoint> help;
    ASSERT_TRUE(waitUntil([&] { return (help = findText(window, {u"Помощь"_s}, u"menu-closed"_s, kHeader)).has_value(); }, 15000));
    clickAt(window, *help);
    // The account's entry, named by its login once the re-sync has read it.
    std::optional<QPoint> entry;
    ASSERT_TRUE(waitUntil([&] { return (entry = findText(window, {u"annaprofile"_s}, u"menu-open"_s, kMenus)).has_value(); }, 15000));
    clickAt(window, *entry);
    // The account's two commands; "Выйти из аккаунта" is the row above "Удалить аккаунт…" (a
    // highlighted row, light on the accent colour, is not read reliably).
    std::optional<QPoint> deletion;
    ASSERT_TRUE(waitUntil([&] { return (deletion = findText(window, {u"Удалить"_s}, u"menu-account"_s, kMenus)).has_value(); }, 10000));
    const QPoint signOut = *deletion - QPoint(0, 27);
    const qsizetype mark = program.diagnostics().size();
    clickAt(window, signOut);
    EXPECT_TRUE(waitUntil([&] { return program.diagnostics().mid(mark).contains(u"account gate: sign-in card"_s); }, 10000))
        << program.diagnostics().mid(mark).toStdString();
    // The service hears of it, and the keyring no longer holds the session.
    EXPECT_TRUE(waitUntil([&] {
        for (const auto& r : service.server().requests())
            if (r.path == u"/auth/v1/logout"_s) return true;
        return false;
    }));
    EXPECT_TRUE(waitUntil([&] {
        const auto stored = keyring.lookup(AccountVault::kService, AccountVault::kAccount);
        return stored.ok() && !stored.value().has_value();
    }));
    ASSERT_TRUE(program.quit());
}

}  // namespace
}  // namespace tolveramin::testing
