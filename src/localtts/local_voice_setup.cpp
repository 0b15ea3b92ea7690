// LocalVoiceEngine: the built-in engine's set-up. The server program writes the voice lists
// and samples into "LocalTTS" (`tolveramin-voiced --setup --base <folder>`) and reports its
// steps in the installers' line protocol ("STEP: ", "PROGRESS: 0-100", "ERROR: ").
#include "localtts/local_voice_engine.h"

#include "core/diagnostics.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace tolveramin {

void LocalVoiceEngine::install()
{
    if (m_installProcess) return;
    m_installStep = QStringLiteral("Готовлю голоса…");
    m_installProgress = 0.01;
    m_installError.reset();
    m_installLastError.clear();
    m_installBuffer.clear();
    if (!m_paths.hasProgram()) {
        m_installError = QStringLiteral("В приложении нет файла движка.");
        emit installChanged();
        return;
    }
    QDir().mkpath(m_paths.base);
    auto* process = new QProcess(this);
    process->setProgram(m_paths.program);
    process->setArguments({QStringLiteral("--setup"), QStringLiteral("--base"), m_paths.base});
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::readyReadStandardOutput, this, &LocalVoiceEngine::onInstallOutput);
    connect(process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        onInstallFinished(code, status == QProcess::CrashExit);
    });
    m_installProcess = process;
    QFile::remove(m_paths.file(QStringLiteral("install.log")));
    process->start();
    if (!process->waitForStarted(10000)) {
        m_installProcess = nullptr;
        process->disconnect(this);
        process->deleteLater();
        m_installError = QStringLiteral("Не удалось начать установку: ") + process->errorString();
    }
    emit installChanged();
}

void LocalVoiceEngine::onInstallOutput()
{
    if (!m_installProcess) return;
    const QByteArray chunk = m_installProcess->readAllStandardOutput();
    if (chunk.isEmpty()) return;
    QFile log(m_paths.file(QStringLiteral("install.log")));
    if (log.open(QIODevice::Append)) log.write(chunk);
    m_installBuffer += chunk;
    bool changed = false;
    for (qsizetype end; (end = m_installBuffer.indexOf('\n')) >= 0;) {
        const QString line = QString::fromUtf8(m_installBuffer.left(end)).trimmed();
        m_installBuffer.remove(0, end + 1);
        if (line.startsWith(QLatin1String("ERROR:")) || line.contains(QLatin1String("Error:")))
            m_installLastError = line;
        if (line.startsWith(QLatin1String("STEP: "))) {
            m_installStep = line.mid(6);
            changed = true;
        } else if (line.startsWith(QLatin1String("PROGRESS: "))) {
            bool ok = false;
            const double percent = line.mid(10).toDouble(&ok);
            if (ok) {
                m_installProgress = percent / 100.0;
                changed = true;
            }
        }
    }
    if (changed) emit installChanged();
}

void LocalVoiceEngine::onInstallFinished(int exitCode, bool crashed)
{
    onInstallOutput();
    if (m_installProcess) m_installProcess->deleteLater();
    m_installProcess = nullptr;
    if (!crashed && exitCode == 0 && isInstalled()) {
        m_installStep = QStringLiteral("Готово");
        m_installProgress = 1.0;
        Diagnostics::write(QStringLiteral("local engine set up"));
        if (!isRunning()) setStatus({LocalEngineStatus::Kind::Stopped, {}});
    } else {
        QString error = m_installLastError;
        error.remove(QStringLiteral("ERROR: "));
        m_installError = !error.isEmpty()
            ? error
            : QStringLiteral("Установка не завершилась (код %1). Подробности — install.log в папке LocalTTS.").arg(exitCode);
        if (!isRunning()) setStatus(idleStatus());
    }
    emit installChanged();
}

}  // namespace tolveramin
