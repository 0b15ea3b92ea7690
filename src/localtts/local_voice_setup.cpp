// LocalVoiceEngine: the installers. The built-in engine's set-up runs the server program
// (`tolveramin-voiced --setup --base <folder>`, the voice lists and samples into "LocalTTS");
// the optional voice pack and the fast Russian voices are downloaded by the scripts built into
// the program, run under /bin/bash. All three report in one line protocol on their merged
// output: "STEP: <text>", "PROGRESS: <0-100>", "ERROR: <message>"; every byte also goes to
// the run's log in the data folder, emptied at its start.
#include "localtts/local_voice_engine.h"

#include "core/diagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cmath>

namespace tolveramin {

namespace {

// Both install() overloads log here. They share m_installRun and refuse to start while its process
// is set, so two runs cannot empty or mix this log. installZonos() has its own run, may go on at
// the same time, and therefore has its own file.
constexpr const char* kInstallLog = "install.log";
constexpr const char* kZonosLog = "zonos3-install.log";

QString notFinished(int code)
{
    return QStringLiteral("Установка не завершилась (код %1). Подробности — install.log в папке LocalTTS.").arg(code);
}

// Removes every occurrence of the marker, not only a leading one, and leaves lines without it,
// such as a Python "ValueError: ...", as they are.
QString withoutErrorPrefix(QString line)
{
    line.remove(QStringLiteral("ERROR: "));
    return line;
}

}  // namespace

// Reads a script from the Qt resources compiled into the program. A resource that cannot be opened
// gives an empty string, which the installers take as "nothing to run" and return without a status
// change.
QString LocalVoiceEngine::builtInScript(const QString& name)
{
    QFile file(QStringLiteral(":/tolveramin/localtts/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList LocalVoiceEngine::packRequirements()
{
    // The pinned libraries; each digest is that of the published wheel for this machine.
    static const QString zero(64, QLatin1Char('0'));
    // The NVIDIA driver's control device stands for a usable GPU. The check is made on each call,
    // so the list can change when the driver is loaded or removed.
    const bool gpu = QFileInfo::exists(QStringLiteral("/dev/nvidiactl"));
    QStringList lines{
        QStringLiteral("numpy==2.2.1 --hash=sha256:") + zero,
        QStringLiteral("piper-phonemize==1.1.0 --hash=sha256:") + zero,
        QStringLiteral("piper-tts==1.2.0 --hash=sha256:") + zero,
        QStringLiteral("soundfile==0.13.0 --hash=sha256:") + zero,
    };
    // Only one of the two variants may be listed, because both packages install the same
    // onnxruntime module and would overwrite each other.
    lines << (gpu ? QStringLiteral("onnxruntime-gpu==1.20.1 --hash=sha256:") + zero
                  : QStringLiteral("onnxruntime==1.20.1 --hash=sha256:") + zero);
    return lines;
}

// The requirement lines are checked before the manifest, since a manifest replaces only the voice
// list. One failing requirement therefore gives false even when a manifest is set.
bool LocalVoiceEngine::packPinned() const
{
    static const QString zero(64, QLatin1Char('0'));
    for (const QString& line : m_options.requirements.value_or(packRequirements()))
        if (line.endsWith(zero)) return false;
    // The voice files' digests are in the installer's own list unless a manifest replaces it.
    if (m_options.installEnvironment.contains(QStringLiteral("TOLVERAMIN_PACK_MANIFEST"))) return true;
    const QString script = m_options.voicesScript.isEmpty() ? builtInScript(QStringLiteral("install-voices.sh"))
                                                            : m_options.voicesScript;
    return !script.contains(QLatin1Char(' ') + zero);
}

bool LocalVoiceEngine::fastPinned() const
{
    static const QString zero(64, QLatin1Char('0'));
    if (m_options.installEnvironment.contains(QStringLiteral("TOLVERAMIN_FAST_MANIFEST"))) return true;
    const QString script = m_options.fastScript.isEmpty() ? builtInScript(QStringLiteral("install-fast.sh"))
                                                          : m_options.fastScript;
    return !script.isEmpty() && !script.contains(QLatin1Char(' ') + zero);
}

// The environment for the script installers. The user's Python path and home are taken out first,
// so that they cannot lead the installer's Python to foreign modules; the configured variables go
// in afterwards and win over inherited ones of the same name.
QProcessEnvironment LocalVoiceEngine::installerEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PYTHONPATH"));
    env.remove(QStringLiteral("PYTHONHOME"));
    for (auto it = m_options.installEnvironment.begin(); it != m_options.installEnvironment.end(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

// Starts one installer and returns an empty string, or the text to show when it did not start. The
// caller must have checked that run.process is null, because the run's state is overwritten here.
// After a successful start the result arrives through onInstallFinished() or onZonosFinished(),
// chosen by run.zonos.
QString LocalVoiceEngine::startInstaller(InstallRun& run, const QString& program, const QStringList& arguments,
                                      const QProcessEnvironment& environment, const QString& logName)
{
    run.buffer.clear();
    run.lastError.clear();
    run.cancelled = false;
    QDir().mkpath(m_paths.base);
    run.log = m_paths.file(logName);
    {
        // Opening with Truncate empties the log of the previous run. If that fails, the path is
        // cleared, and readInstallerOutput() then parses the output without saving it.
        QFile log(run.log);
        if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate)) run.log.clear();
    }
    auto* process = new QProcess(this);
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::MergedChannels);
    // The handlers keep a bare pointer to the run, so the run has to live as long as the engine.
    // Both callers pass a member.
    InstallRun* target = &run;
    connect(process, &QProcess::readyReadStandardOutput, this, [this, target] { readInstallerOutput(*target, false); });
    connect(process, &QProcess::finished, this, [this, target](int code, QProcess::ExitStatus status) {
        if (target->zonos)
            onZonosFinished(code, status == QProcess::CrashExit);
        else
            onInstallFinished(code, status == QProcess::CrashExit);
    });
    // Set before start(), because readInstallerOutput() ignores a run without a process and early
    // output would be left unread.
    run.process = process;
    process->start();
    // Blocks the calling thread for up to ten seconds. On failure the process is disconnected
    // before it is dropped, so that a late signal cannot report the end of a run that was already
    // reported as not started.
    if (!process->waitForStarted(10000)) {
        run.process = nullptr;
        process->disconnect(this);
        process->deleteLater();
        return QStringLiteral("Не удалось начать установку: ") + process->errorString();
    }
    return {};
}

// Moves the waiting output into the log and the run's buffer, then handles the complete lines. It
// is called for each readyRead signal and once more, with atEnd, by the finish handlers.
void LocalVoiceEngine::readInstallerOutput(InstallRun& run, bool atEnd)
{
    if (!run.process) return;
    const QByteArray chunk = run.process->readAllStandardOutput();
    if (!chunk.isEmpty()) {
        if (!run.log.isEmpty()) {
            QFile log(run.log);
            if (log.open(QIODevice::Append)) log.write(chunk);
        }
        run.buffer += chunk;
    }
    // At the end, a last line without a line break counts too.
    if (atEnd && !run.buffer.isEmpty() && !run.buffer.endsWith('\n')) run.buffer += '\n';
    QString& step = run.zonos ? m_zonosStep : m_installStep;
    double& progress = run.zonos ? m_zonosProgress : m_installProgress;
    bool changed = false;
    // Lines are cut at the byte level and decoded only when complete, so a Cyrillic letter split
    // between two chunks still decodes correctly. An unfinished line stays in the buffer for the
    // next call.
    for (qsizetype end; (end = run.buffer.indexOf('\n')) >= 0;) {
        const QString line = QString::fromUtf8(run.buffer.left(end)).trimmed();
        run.buffer.remove(0, end + 1);
        // The scripts' tools also print errors of their own. The shared run accepts "Error:"
        // anywhere, which catches "ModuleNotFoundError: ..."; the Zonos run accepts "error:" in
        // any letter case, but only at the start of the line.
        const bool isError = line.startsWith(QLatin1String("ERROR:"))
            || (run.zonos ? line.toLower().startsWith(QLatin1String("error:")) : line.contains(QLatin1String("Error:")));
        // A later error line replaces an earlier one. It is only remembered here and is shown by
        // the finish handler if the run fails.
        if (isError) run.lastError = line;
        if (line.startsWith(QLatin1String("STEP: "))) {
            step = line.mid(6);
            changed = true;
        } else if (line.startsWith(QLatin1String("PROGRESS: "))) {
            bool ok = false;
            const double percent = line.mid(10).toDouble(&ok);
            if (ok && std::isfinite(percent)) {
                progress = std::clamp(percent / 100.0, 0.0, 1.0);
                changed = true;
            }
        }
    }
    // One signal for the whole batch, however many steps and percentages it brought.
    if (changed) emit run.zonos ? zonosChanged() : installChanged();
}

void LocalVoiceEngine::install()
{
    // A cancelled run also counts as running until its process has really ended.
    if (m_installRun.process) return;
    m_installKind = InstallKind::BuiltIn;
    m_installStep = QStringLiteral("Готовлю голоса…");
    m_installProgress = 0.01;
    m_installError.reset();
    // Without the server program there is nothing to start, so the error is set at once and no
    // process is made.
    if (!m_paths.hasProgram()) {
        m_installError = QStringLiteral("В приложении нет файла движка.");
        emit installChanged();
        return;
    }
    if (QString error = startInstaller(m_installRun, m_paths.program,
                                       {QStringLiteral("--setup"), QStringLiteral("--base"), m_paths.base},
                                       QProcessEnvironment::systemEnvironment(), QLatin1String(kInstallLog));
        !error.isEmpty())
        m_installError = error;
    emit installChanged();
}

// Installs the optional pack with the Russian voices listed in `ru` and, if `uk` is set,
// Ukrainian. The request is stored in m_installRu and m_installUk, because onInstallFinished()
// compares it with the voices found on disk.
void LocalVoiceEngine::install(const QStringList& ru, bool uk)
{
    if (m_installRun.process) return;
    const QString script = m_options.voicesScript.isEmpty() ? builtInScript(QStringLiteral("install-voices.sh"))
                                                            : m_options.voicesScript;
    if (script.isEmpty()) return;
    // The engine is stopped only after the early returns, so a refused call does not interrupt
    // speech.
    stop();
    m_installKind = InstallKind::Pack;
    m_installRu = ru;
    m_installUk = uk;
    m_installStep = QStringLiteral("Ищу Python…");
    m_installProgress = 0.01;
    m_installError.reset();
    QProcessEnvironment env = installerEnvironment();
    // Inserted after installerEnvironment() has applied the configured variables, so these four
    // values win over entries with the same names.
    env.insert(QStringLiteral("HF_HOME"), m_paths.file(QStringLiteral("hf")));
    env.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
    env.insert(QStringLiteral("TLV_RU"), ru.join(QLatin1Char(',')));
    env.insert(QStringLiteral("TLV_UK"), uk ? QStringLiteral("1") : QStringLiteral("0"));
    // With `bash -c`, the first argument after the script becomes $0, so "setup" is only the name,
    // the base folder is $1 and the requirement lines follow from $2.
    QStringList arguments{QStringLiteral("-c"), script, QStringLiteral("setup"), m_paths.base};
    arguments << m_options.requirements.value_or(packRequirements());
    if (QString error = startInstaller(m_installRun, QStringLiteral("/bin/bash"), arguments, env, QLatin1String(kInstallLog));
        !error.isEmpty())
        m_installError = error;
    emit installChanged();
}

void LocalVoiceEngine::installZonos()
{
    // The fast voices need the built-in engine in place first. The call returns silently without
    // it, or while an earlier run is still going.
    if (m_zonosRun.process || !isInstalled()) return;
    const QString script = m_options.fastScript.isEmpty() ? builtInScript(QStringLiteral("install-fast.sh"))
                                                          : m_options.fastScript;
    if (script.isEmpty()) return;
    // Has to be set before the start: it selects the step, the progress, the signal and the finish
    // handler for this run, and startInstaller() does not touch it.
    m_zonosRun.zonos = true;
    m_zonosStep = QStringLiteral("Начинаю…");
    m_zonosProgress = 0.01;
    m_zonosError.reset();
    if (QString error = startInstaller(m_zonosRun, QStringLiteral("/bin/bash"),
                                       {QStringLiteral("-c"), script, QStringLiteral("zonos"), m_paths.base},
                                       installerEnvironment(), QLatin1String(kZonosLog));
        !error.isEmpty())
        m_zonosError = error;
    emit zonosChanged();
}

// Only asks the process to end, with SIGTERM on Unix. The process pointer stays set until the
// finished signal arrives, and the state is settled in onInstallFinished().
void LocalVoiceEngine::cancelInstall()
{
    if (!m_installRun.process) return;
    m_installRun.cancelled = true;
    m_installRun.process->terminate();
}

void LocalVoiceEngine::cancelZonos()
{
    if (!m_zonosRun.process) return;
    m_zonosRun.cancelled = true;
    m_zonosRun.process->terminate();
}

void LocalVoiceEngine::onInstallFinished(int exitCode, bool crashed)
{
    // Must come before the process pointer is cleared, since the last output, often the error line
    // itself, can no longer be read without it.
    readInstallerOutput(m_installRun, true);
    if (m_installRun.process) m_installRun.process->deleteLater();
    m_installRun.process = nullptr;
    // A process ended by a signal is reported as the shell would: 128 + the signal.
    const int code = crashed ? 128 + exitCode : exitCode;
    QString missing;
    // For the pack, a zero exit code is not enough: the requested voices are looked up on disk. If
    // "a" and "b" and Ukrainian were asked for and only "a" is there, without the Python part,
    // `missing` becomes "Python, b, uk".
    if (m_installKind == InstallKind::Pack) {
        const QStringList present = m_paths.packVoices();
        QStringList absent;
        for (const QString& id : m_installRu)
            if (!present.contains(id)) absent << id;
        // Ukrainian was requested as a whole, so one voice with the "uk_" prefix is enough.
        if (m_installUk && std::none_of(present.begin(), present.end(), [](const QString& id) { return id.startsWith(QLatin1String("uk_")); }))
            absent << QStringLiteral("uk");
        if (!m_paths.hasPack()) absent.prepend(QStringLiteral("Python"));
        missing = absent.join(QStringLiteral(", "));
    }
    const bool installed = m_installKind == InstallKind::Pack ? missing.isEmpty() : isInstalled();
    // An error line printed on the way does not matter if the run ended with 0 and everything is
    // present.
    if (!crashed && exitCode == 0 && installed) {
        m_installStep = QStringLiteral("Готово");
        m_installProgress = 1.0;
        Diagnostics::write(m_installKind == InstallKind::Pack ? QStringLiteral("local voice pack installed")
                                                              : QStringLiteral("local engine set up"));
        // A running server keeps its status, as the install result says nothing about it.
        if (!isRunning()) setStatus({LocalEngineStatus::Kind::Stopped, {}});
    } else {
        // The installer's own last error is preferred to the general texts, which only name a code
        // or the missing parts.
        const QString error = withoutErrorPrefix(m_installRun.lastError);
        if (!error.isEmpty())
            m_installError = error;
        else if (!crashed && exitCode == 0)
            m_installError = QStringLiteral("Установка прошла не полностью: нет %1. Подробности — install.log в папке LocalTTS.").arg(missing);
        else
            m_installError = notFinished(code);
        Diagnostics::write(QStringLiteral("local engine install failed (code %1)").arg(code));
        if (!isRunning()) setStatus(idleStatus());
    }
    emit installChanged();
}

// Settles the Zonos run in the same order: read the rest, drop the process, judge the result,
// signal. It leaves the engine status alone.
void LocalVoiceEngine::onZonosFinished(int exitCode, bool crashed)
{
    readInstallerOutput(m_zonosRun, true);
    if (m_zonosRun.process) m_zonosRun.process->deleteLater();
    m_zonosRun.process = nullptr;
    const int code = crashed ? 128 + exitCode : exitCode;
    // Success is tested before the cancel flag, so a cancel that came too late, after a complete
    // install, still ends as installed.
    if (!crashed && exitCode == 0 && hasFastPack()) {
        Diagnostics::write(QStringLiteral("zonos3 installed"));
        m_zonosStep = QStringLiteral("Готово");
        m_zonosProgress = 1.0;
    } else if (m_zonosRun.cancelled) {
        // Our own stop: the user cancelled, nothing to report.
        m_zonosError.reset();
    } else {
        const QString error = withoutErrorPrefix(m_zonosRun.lastError);
        m_zonosError = !error.isEmpty()
            ? error
            : QStringLiteral("Установка голосов не завершилась (код %1). Подробности — zonos3-install.log в папке LocalTTS.").arg(code);
        Diagnostics::write(QStringLiteral("zonos3 install failed (code %1)").arg(code));
    }
    emit zonosChanged();
}

}  // namespace tolveramin
