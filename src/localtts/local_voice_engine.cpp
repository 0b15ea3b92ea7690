/*
 * Runs the voice server as a child process and turns what it reports into one published status and
 * one health record. A start passes through launch, which picks a port and token, spawns the
 * process and begins a polling coroutine. From then on the poller and the exit handler both move
 * the status. m_process names the current server: exit handler and poller compare their own
 * process with it, so clearing or replacing it is enough to cut off an older run. The wait
 * coroutines don't talk to the server; they watch the status and health that the poller publishes.
 */
#include "localtts/local_voice_engine.h"

#include "core/diagnostics.h"
#include "core/user_defaults.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTimer>

namespace tolveramin {

namespace {
// Must match the server's own exit code for a port taken between our probe and its start.
constexpr int kExitPortBusy = 98;
// With the 0.5 s pause between polls this gives loading at least 240 x 0.5 = 120 s, plus the time
// the requests take.
constexpr int kHealthPolls = 240;
// 120 checks 0.5 s apart make 60 s, half the poller's span, so a wait can give up while the server
// is still Starting and becomes Ready later.
constexpr int kWaitChecks = 120;

// Fills 32 bytes as eight 32-bit words from the system's random source. Hex doubles them to 64
// plain characters, which fit both an environment variable and an HTTP header.
QByteArray newToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                         reinterpret_cast<quint32*>(bytes.data() + bytes.size()));
    return bytes.toHex();
}
}  // namespace

// m_paths reads m_options.paths, not the moved-from argument, and so relies on m_options being
// declared before it in the class.
LocalVoiceEngine::LocalVoiceEngine(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_paths(m_options.paths)
{
    m_status = idleStatus();
}

// Repeats the work done at aboutToQuit for engines that never get that signal. After a quit it
// finds nothing left running.
LocalVoiceEngine::~LocalVoiceEngine() { endProcessesNow(); }

// Blocks the calling thread. Each process gets up to 3 s to end and 1 s more after a kill, one
// after another, so three hanging processes could take 12 s.
void LocalVoiceEngine::endProcessesNow()
{
    for (QProcess* p : {m_process, m_installRun.process, m_zonosRun.process}) {
        if (!p) continue;
        // Cut off before the wait, because waitForFinished emits finished and the handlers would
        // otherwise change status, or even relaunch, during shutdown.
        p->disconnect(this);
        if (p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(3000)) {
                p->kill();
                p->waitForFinished(1000);
            }
        }
    }
}

LocalVoiceEngine& LocalVoiceEngine::shared()
{
    // Built on first use and kept as a child of the application object, so QCoreApplication must
    // exist before the first call.
    static LocalVoiceEngine* engine = [] {
        auto* e = new LocalVoiceEngine(Options{}, QCoreApplication::instance());
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, e,
                         [e] { e->endProcessesNow(); });
        return e;
    }();
    return *engine;
}

void LocalVoiceEngine::setMeasures(std::function<std::optional<double>(const QString&)> wavPitch,
                                   std::function<QString(const QString&)> translate)
{
    m_options.wavPitch = std::move(wavPitch);
    m_options.translate = std::move(translate);
    // Emptied so that no value stored under the earlier functions outlives them.
    m_ruPitchCache.clear();
}

LocalEngineStatus LocalVoiceEngine::idleStatus() const
{
    return {isInstalled() ? LocalEngineStatus::Kind::Stopped : LocalEngineStatus::Kind::NotInstalled, {}};
}

// Stores the value before the signal, so slots read the new status. An equal status is dropped,
// which lets the poller set Ready again and again without waking the interface.
void LocalVoiceEngine::setStatus(LocalEngineStatus status)
{
    if (status == m_status) return;
    m_status = std::move(status);
    emit statusChanged();
}

void LocalVoiceEngine::setHealth(LocalEngineHealth health)
{
    if (health == m_health) return;
    m_health = std::move(health);
    emit healthChanged();
}

bool LocalVoiceEngine::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QString LocalVoiceEngine::setting(const QString& key, const QString& fallback) const
{
    if (m_options.setting) return m_options.setting(key, fallback);
    return UserDefaults::standard().stringValue(key).value_or(fallback);
}

// The probe socket closes on return, so another program can take the port before the server binds
// it; onExited answers that with one retry. If listening fails, serverPort is 0 and the fixed
// number is used.
int LocalVoiceEngine::freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    return port == 0 ? 47913 : port;
}

void LocalVoiceEngine::start(const QString& quality, bool listenOnly)
{
    if (!isInstalled()) {
        setStatus({LocalEngineStatus::Kind::NotInstalled, {}});
        return;
    }
    // A full server also serves a listen-only request, but not the reverse: with m_listenOnly true
    // and listenOnly false the last term is false and the server restarts. Another quality
    // restarts it as well.
    if (isRunning() && m_runningQuality == quality && (!m_listenOnly || listenOnly)) return;
    stop();
    // Reset here and not in launch, which the retry also calls; otherwise a port that stays busy
    // would be retried without end.
    m_retried = false;
    launch(quality, listenOnly, false);
}

void LocalVoiceEngine::launch(const QString& quality, bool listenOnly, bool isRetry)
{
    if (!m_paths.hasProgram()) {
        setStatus(LocalEngineStatus::failed(QStringLiteral("В приложении нет файла движка.")));
        return;
    }
    // Both are replaced on every launch, the retry included. Requests read them when they are
    // built, so one built before a restart still carries the old port and token.
    m_port = m_options.choosePort ? m_options.choosePort() : freePort();
    m_token = newToken();

    auto* process = new QProcess(this);
    process->setProgram(m_paths.program);
    QStringList args{QStringLiteral("--port"), QString::number(m_port),
                     QStringLiteral("--base"), m_paths.base,
                     QStringLiteral("--quality"), quality,
                     QStringLiteral("--parent"), QString::number(QCoreApplication::applicationPid()),
                     QStringLiteral("--first"), setting(QStringLiteral("dubLanguage"), QStringLiteral("russian")),
                     QStringLiteral("--ru-engine"), setting(QStringLiteral("ruEngine"), QStringLiteral("qwen"))};
    if (listenOnly) args << QStringLiteral("--listen-only");
    process->setArguments(args);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HF_HOME"), m_paths.file(QStringLiteral("hf")));
    // This and the next variable keep the Hugging Face libraries to the files already under
    // HF_HOME, with no lookups on the network.
    env.insert(QStringLiteral("HF_HUB_OFFLINE"), QStringLiteral("1"));
    env.insert(QStringLiteral("TRANSFORMERS_OFFLINE"), QStringLiteral("1"));
    // Makes Python write its output at once, so the log still has the last lines after a crash.
    env.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
    env.insert(QStringLiteral("TOLVERAMIN_VOICED_TOKEN"), QString::fromLatin1(m_token));
    process->setProcessEnvironment(env);

    // The server writes its catalogues into the folder, so it must exist before the log does.
    QDir().mkpath(m_paths.base);
    const QString logPath = m_paths.file(QStringLiteral("server.log"));
    // The last run's log is kept as "server.log.1"; the log is the user's alone (0600), and
    // the server itself keeps it to a few megabytes.
    QFile::remove(logPath + QStringLiteral(".1"));
    // QFile::rename doesn't overwrite an existing file, hence the removal just before it.
    QFile::rename(logPath, logPath + QStringLiteral(".1"));
    QFile log(logPath);
    // Creates the file with its narrow permissions first; QProcess then truncates the existing
    // file, which keeps them. If it can't be opened, the server still starts, only without this
    // log.
    if (log.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        log.close();
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setStandardOutputFile(logPath, QIODevice::Truncate);
    }

    // The handler carries its own process pointer, so onExited can tell the current server from
    // one already replaced.
    connect(process, &QProcess::finished, this,
            [this, process](int code, QProcess::ExitStatus exitStatus) {
                onExited(process, code, exitStatus == QProcess::CrashExit);
            });
    process->start();
    // Blocks for up to 10 s. m_process is still null here, so a failed start leaves no half-set
    // state behind, only the Failed status.
    if (!process->waitForStarted(10000)) {
        const QString reason = process->errorString();
        process->disconnect(this);
        process->deleteLater();
        setStatus(LocalEngineStatus::failed(QStringLiteral("Не удалось запустить движок: ") + reason));
        return;
    }
    m_process = process;
    m_runningQuality = quality;
    m_listenOnly = listenOnly;
    // Must be set before polling begins: the busy-port retry and the poller's final timeout both
    // act only while the status is Starting.
    setStatus({LocalEngineStatus::Kind::Starting, {}});
    resetHealth();
    Diagnostics::write(QStringLiteral("local engine start port=%1 quality=%2%3%4")
                           .arg(m_port)
                           .arg(Diagnostics::escaped(quality))
                           .arg(listenOnly ? QStringLiteral(" listen-only") : QString())
                           .arg(isRetry ? QStringLiteral(" (retry, port was taken)") : QString()));
    // Not awaited: the coroutine runs to its first suspension and then goes on by itself from the
    // event loop.
    pollHealth(QPointer<QProcess>(process));
}

void LocalVoiceEngine::onExited(QProcess* process, int exitCode, bool crashed)
{
    process->deleteLater();
    if (m_process != process) return;   // stopped or replaced: a late exit changes nothing
    m_process = nullptr;
    resetHealth();
    // The port we probed was taken before the server could bind it: one more try on a new one.
    if (!crashed && exitCode == kExitPortBusy && !m_retried && m_status.is(LocalEngineStatus::Kind::Starting)) {
        m_retried = true;
        // Copied out because the fields are cleared before launch, which would otherwise receive a
        // reference to an emptied value. If that launch fails, they stay empty.
        const QString quality = m_runningQuality.value_or(QString());
        const bool listenOnly = m_listenOnly;
        m_runningQuality.reset();
        m_listenOnly = false;
        Diagnostics::write(QStringLiteral("local engine port %1 taken, retrying").arg(m_port));
        launch(quality, listenOnly, true);
        return;
    }
    m_runningQuality.reset();
    m_listenOnly = false;
    // A second busy-port exit lands here too and shows as a failure with code 98. Only a normal
    // exit with code 0 returns to the idle status.
    if (crashed || exitCode != 0) {
        Diagnostics::write(QStringLiteral("local engine exited code=%1%2").arg(exitCode).arg(crashed ? QStringLiteral(" signal") : QString()));
        setStatus(LocalEngineStatus::failed(
            QStringLiteral("Движок остановился (код %1). Подробности — server.log.").arg(exitCode)));
    } else {
        setStatus(idleStatus());
    }
}

void LocalVoiceEngine::stop()
{
    if (m_process) {
        QProcess* process = m_process;
        // Cleared before the termination request, so the coming exit counts as late: onExited then
        // only deletes the object, and the poller leaves at its next check.
        m_process = nullptr;
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            killLater(QPointer<QProcess>(process));
        } else {
            // Its finished signal will not come again, so onExited can't be relied on to delete
            // it.
            process->deleteLater();
        }
    }
    m_runningQuality.reset();
    m_listenOnly = false;
    resetHealth();
    // A failure stays visible after a stop; the next launch replaces it.
    if (!m_status.is(LocalEngineStatus::Kind::Failed)) setStatus(idleStatus());
}

QCoro::Task<void> LocalVoiceEngine::killLater(QPointer<QProcess> process)
{
    // A server that ignores the termination request is ended 3 s later.
    co_await pause(3.0);
    // Uses only the guarded pointer after the pause. If the process ended in time and was deleted,
    // or went with the engine that owns it, the pointer is null and nothing happens.
    if (process && process->state() != QProcess::NotRunning) {
        Diagnostics::write(QStringLiteral("local engine did not end on request, killing it"));
        process->kill();
    }
}

// The path must begin with a slash, as nothing else separates it from the port.
QUrl LocalVoiceEngine::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

HttpRequest LocalVoiceEngine::authorized(HttpRequest request) const
{
    request.headers.set(kTokenHeader, m_token);
    return request;
}

HttpRequest LocalVoiceEngine::jsonPost(const QString& path, const QByteArray& body, int timeoutMs) const
{
    HttpRequest request = HttpRequest::post(url(path), body, "application/json");
    request.transferTimeout = std::chrono::milliseconds(timeoutMs);
    return authorized(std::move(request));
}

QCoro::Task<void> LocalVoiceEngine::pause(double seconds)
{
    if (m_options.pause) {
        co_await m_options.pause(seconds);
        co_return;
    }
    co_await QCoro::sleepFor(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
}

QCoro::Task<Result<LocalEngineHealth>> LocalVoiceEngine::fetchHealth()
{
    HttpRequest request = authorized(HttpRequest::get(url(QStringLiteral("/health"))));
    request.transferTimeout = std::chrono::milliseconds(2000);
    auto answer = co_await HttpClient::shared().send(std::move(request));
    if (!answer) co_return answer.failure();
    auto health = LocalEngineHealth::decode(answer->body);
    if (!health)
        co_return Failure{FailureKind::Unknown, QString(), QStringLiteral("local engine: health answer does not decode")};
    co_return *health;
}

// Follows one process until its parts are loaded, it is replaced, or the polls run out. If the
// process dies, the loop just ends and onExited sets the status.
QCoro::Task<void> LocalVoiceEngine::pollHealth(QPointer<QProcess> process)
{
    QPointer<LocalVoiceEngine> self(this);
    using Kind = LocalEngineStatus::Kind;
    for (int poll = 0; poll < kHealthPolls; ++poll) {
        if (!self || !process || m_process != process || process->state() != QProcess::Running) co_return;
        auto answer = co_await fetchHealth();
        // Checked again because a stop or restart may have happened during the request; an old
        // server's answer must not be published as the new one's health.
        if (!self || !process || m_process != process) co_return;
        // A failed request is no error here: the server may not be listening yet, so the loop just
        // tries again.
        if (answer) {
            const LocalEngineHealth health = *answer;
            setHealth(health);
            const bool done = health.isDone();
            if (m_listenOnly && done) { setStatus({Kind::Ready, {}}); co_return; }
            // One usable voice is enough for Ready, but polling goes on so that health keeps up
            // with the parts still loading. An error reported beside a loaded voice therefore
            // doesn't fail the engine.
            if (health.ru) {
                setStatus({Kind::Ready, {}});
                if ((health.uk && health.mt) || done) co_return;
            } else if (health.uk) {
                setStatus({Kind::Ready, {}});
                if (done) co_return;
            } else if (health.error) {
                setStatus(LocalEngineStatus::failed(*health.error));
                co_return;
            }
        }
        co_await pause(0.5);
        if (!self) co_return;
    }
    // A server that reached Ready with some parts still loading keeps that status when the polls
    // run out.
    if (m_process == process && m_status.is(Kind::Starting))
        setStatus(LocalEngineStatus::failed(
            QStringLiteral("Модели загружаются слишком долго. Подробности — server.log.")));
}

bool LocalVoiceEngine::isReady(DubLanguage language) const
{
    if (!m_status.is(LocalEngineStatus::Kind::Ready)) return false;
    // Latin-script languages depend on installed files and not on a health flag, though the server
    // must be Ready first.
    if (tolveramin::isLatin(language)) return hasZonos();
    return language == DubLanguage::Ukrainian ? m_health.uk : m_health.ru;
}

QCoro::Task<bool> LocalVoiceEngine::waitReady(DubLanguage language, QString quality)
{
    QPointer<LocalVoiceEngine> self(this);
    using Kind = LocalEngineStatus::Kind;
    // A server already running is left as it is, even if its quality differs or it is listen-only.
    if (!isRunning()) start(quality, false);
    for (int check = 0; check < kWaitChecks; ++check) {
        if (!self) co_return false;
        if (isReady(language)) co_return true;
        if (m_status.is(Kind::Failed) || m_status.is(Kind::NotInstalled)) co_return false;
        // Loading is over and the language still isn't there, so waiting out the 60 s would change
        // nothing.
        if (m_health.isDone() && m_status.is(Kind::Ready)) co_return false;
        co_await pause(0.5);
    }
    co_return false;
}

// Keeps running out of time apart from failing, because the callers treat it differently:
// waitReady reports a timeout, while waitForServer lets the request go ahead. Ready here means the
// engine as a whole, not a given language.
QCoro::Task<std::optional<Result<void>>> LocalVoiceEngine::waitSettled(QString quality, bool listenOnly)
{
    QPointer<LocalVoiceEngine> self(this);
    using Kind = LocalEngineStatus::Kind;
    if (!isRunning()) start(quality, listenOnly);
    for (int check = 0; check < kWaitChecks; ++check) {
        if (!self) co_return Failure{FailureKind::Cancelled, QString(), QStringLiteral("local engine: gone")};
        if (m_status.is(Kind::Ready)) co_return Result<void>();
        if (m_status.is(Kind::Failed))
            co_return Failure{FailureKind::ServiceUnreachable, m_status.message, QStringLiteral("local engine: failed")};
        if (m_status.is(Kind::NotInstalled))
            co_return Failure{FailureKind::NotFound, QStringLiteral("Локальный движок не установлен."),
                              QStringLiteral("local engine: not installed")};
        co_await pause(0.5);
    }
    // Catches a server that became ready during the last pause, after the loop's final check.
    if (self && m_status.is(Kind::Ready)) co_return Result<void>();
    co_return std::nullopt;
}

QCoro::Task<Result<void>> LocalVoiceEngine::waitReady(QString quality)
{
    if (std::optional<Result<void>> settled = co_await waitSettled(quality, false)) co_return *settled;
    co_return Failure{FailureKind::TimedOut, QStringLiteral("Локальный движок не запустился."),
                      QStringLiteral("local engine: not ready after 60 s")};
}

QCoro::Task<Result<void>> LocalVoiceEngine::waitForServer(QString quality, bool listenOnly)
{
    if (std::optional<Result<void>> settled = co_await waitSettled(quality, listenOnly)) co_return *settled;
    // Sent whatever the state: a server that never came up shows as a failed connection.
    co_return Result<void>();
}

// Sends a hint and drops the result, so a failure goes unnoticed. It never starts the server, and
// a running process may not be listening yet.
void LocalVoiceEngine::prepareQwen()
{
    if (!isRunning()) return;
    HttpClient::shared().send(authorized(HttpRequest::get(url(QStringLiteral("/prepare_qwen")))));
}

void LocalVoiceEngine::prepareZonos()
{
    if (!isRunning()) return;
    HttpClient::shared().send(authorized(HttpRequest::get(url(QStringLiteral("/prepare_zonos")))));
}

}  // namespace tolveramin
