#pragma once

// Runs tools/fixture-window (tolveramin-fixture-window) for a test: starts it, reads its
// window id, changes its lines and waits until a change has reached the X server.

#include "support/wait.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace tolveramin::testing {

class FixtureWindowProcess {
public:
    static QString program() { return QStringLiteral(TOLVERAMIN_BINARY_DIR "/bin/tolveramin-fixture-window"); }

    ~FixtureWindowProcess() { stop(); }

    // Starts the program with `arguments` and waits for its first picture.
    bool start(const QStringList& arguments, const QString& display = {})
    {
        if (!display.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), display);
            m_process.setProcessEnvironment(env);
        }
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program(), arguments);
        if (!m_process.waitForStarted(5000)) return false;
        return waitForLine(QStringLiteral("window 0x")) && waitForShown(1);
    }

    // Replaces the lines ("|" separates lines) and waits until picture `generation` is shown.
    bool show(const QString& text, int generation)
    {
        m_process.write(text.toUtf8() + '\n');
        return waitForShown(generation);
    }

    [[nodiscard]] quint32 windowID() const { return m_window; }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.write("quit\n");
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

private:
    bool waitForShown(int generation) { return waitForLine(QStringLiteral("shown %1").arg(generation)); }

    bool waitForLine(const QString& prefix)
    {
        return waitUntil([&] {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line.startsWith(QStringLiteral("window 0x"))) m_window = line.mid(9).toUInt(nullptr, 16);
                if (line.startsWith(prefix)) return true;
            }
            return m_process.state() == QProcess::NotRunning;
        }, 10000) && m_process.state() == QProcess::Running;
    }

    QProcess m_process;
    quint32 m_window = 0;
};

}  // namespace tolveramin::testing
