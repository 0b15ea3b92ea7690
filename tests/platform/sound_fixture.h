#pragma once

// Real sound on the PulseAudio server of scripts/test-env: a "game" process that plays a
// generated WAV file, and a meter on a sink's monitor (parec), for tests of ducking.

#include "support/pcm_wav.h"
#include "support/wait.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QtEndian>

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <numbers>
#include <vector>

namespace tolveramin::testing {

inline constexpr double kSoundRate = 48000;
inline constexpr const char* kTestSink = "tolveramin_test_sink";

inline bool haveSoundServer()
{
    return qEnvironmentVariableIsSet("PULSE_SERVER") && !QStandardPaths::findExecutable(QStringLiteral("paplay")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty();
}

// Writes a 16-bit stereo WAV of `seconds` whose left and right samples come from `frame(t)`.
inline bool writeStereoWav(const QString& path, double seconds,
                           const std::function<std::pair<double, double>(double)>& frame)
{
    std::vector<double> samples;
    samples.reserve(std::size_t(seconds * kSoundRate) * 2);
    for (quint32 i = 0; i < quint32(seconds * kSoundRate); ++i) {
        const auto [l, r] = frame(double(i) / kSoundRate);
        samples.push_back(l);
        samples.push_back(r);
    }
    return writePcm16Wav(path, samples, 2, int(kSoundRate));
}

inline double sineAt(double hz, double t) { return std::sin(2.0 * std::numbers::pi * hz * t); }

// A null sink of the test's own, so tests that run at the same time do not hear each other
// on the shared one. Removed again by its module index.
class PrivateSink {
public:
    PrivateSink()
    {
        static int made = 0;
        m_name = QStringLiteral("tolveramin_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                              QStringLiteral("sink_name=") + m_name, QStringLiteral("rate=48000"),
                                              QStringLiteral("channels=2")});
        pactl.waitForFinished(5000);
        m_module = QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
    }
    ~PrivateSink()
    {
        if (m_module.isEmpty()) return;
        QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("unload-module"), m_module});
    }
    [[nodiscard]] bool ok() const { return !m_module.isEmpty(); }
    [[nodiscard]] const QString& name() const { return m_name; }

private:
    QString m_name;
    QString m_module;
};

// A "game": a shell whose child plays the file, so the sound comes from a child of the
// process that owns the window, as with games started by a launcher.
class GameProcess {
public:
    GameProcess(const QString& wavPath, const QString& sink)
    {
        m_process.setProgram(QStringLiteral("/bin/sh"));
        // "; :" keeps the shell alive as the parent instead of replacing itself by paplay.
        // The sound server remembers a program's volume by its name for its next stream: each
        // test process's game has a name of its own, so tests ducking their games side by side
        // on the one server never start each other's game at a volume they left.
        m_process.setArguments({QStringLiteral("-c"), QStringLiteral("paplay --latency-msec=200 --client-name=TestGame-%3 -d '%1' '%2'; :")
                                                          .arg(sink, wavPath)
                                                          .arg(QCoreApplication::applicationPid())});
        m_process.start();
        m_process.waitForStarted(5000);
    }
    ~GameProcess()
    {
        if (m_process.state() == QProcess::NotRunning) return;
        // The shell's child first, by its pid: ending the shell alone would leave paplay playing.
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid()));
        if (children.open(QIODevice::ReadOnly))
            for (const QByteArray& child : children.readAll().split(' '))
                if (child.trimmed().toLongLong() > 0) ::kill(pid_t(child.trimmed().toLongLong()), SIGKILL);
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    [[nodiscard]] qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

// Records a sink's monitor as 48 kHz stereo floats and keeps the last few seconds.
class MonitorMeter {
public:
    explicit MonitorMeter(const QString& sink)
    {
        m_process.setProgram(QStringLiteral("parec"));
        m_process.setArguments({QStringLiteral("-d"), sink + QStringLiteral(".monitor"), QStringLiteral("--raw"),
                                QStringLiteral("--format=float32le"), QStringLiteral("--channels=2"),
                                QStringLiteral("--rate=48000"), QStringLiteral("--latency-msec=10")});
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { read(); });
        m_process.start();
        m_process.waitForStarted(5000);
    }
    ~MonitorMeter()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    // Frames received so far.
    [[nodiscard]] std::size_t frames() const { return m_total; }

    // The last `seconds` of stereo frames (fewer while less has arrived).
    [[nodiscard]] std::vector<float> last(double seconds) const
    {
        const std::size_t want = std::min(m_samples.size(), std::size_t(seconds * kSoundRate) * 2);
        return std::vector<float>(m_samples.end() - std::ptrdiff_t(want), m_samples.end());
    }

    // Level of the last `seconds`, in dB of full scale; −200 when silent.
    [[nodiscard]] double levelDb(double seconds = 0.2) const { return rmsDb(last(seconds)); }

    static double rmsDb(const std::vector<float>& samples)
    {
        double sum = 0;
        for (float v : samples) sum += double(v) * v;
        if (samples.empty() || sum <= 0) return -200;
        return 10.0 * std::log10(sum / double(samples.size()));
    }

    // Waits until `seconds` more of sound have arrived.
    bool waitFor(double seconds)
    {
        const std::size_t target = m_total + std::size_t(seconds * kSoundRate);
        return waitUntil([&] { return m_total >= target; }, int(seconds * 1000) + 5000);
    }

    // Waits until the level is steady where `holds` wants it: over the last `seconds` and
    // over each quarter of them (a level on its way through would pass only some). False
    // after `msecs`: a sound server starved on a busy machine drops blocks for seconds.
    bool waitForLevel(const std::function<bool(double)>& holds, double seconds = 0.4, int msecs = 30000)
    {
        return waitUntil(
            [&] {
                if (m_total < std::size_t(seconds * kSoundRate)) return false;
                const std::vector<float> window = last(seconds);
                if (!holds(rmsDb(window))) return false;
                const std::size_t quarter = window.size() / 8 * 2;
                for (std::size_t q = 0; q < 4; ++q)
                    if (!holds(rmsDb(std::vector<float>(window.begin() + std::ptrdiff_t(q * quarter),
                                                        window.begin() + std::ptrdiff_t((q + 1) * quarter)))))
                        return false;
                return true;
            },
            msecs);
    }

private:
    void read()
    {
        m_pending.append(m_process.readAllStandardOutput());
        const qsizetype usable = m_pending.size() / 8 * 8;
        const auto* f = reinterpret_cast<const float*>(m_pending.constData());
        m_samples.insert(m_samples.end(), f, f + usable / 4);
        m_total += std::size_t(usable / 8);
        m_pending.remove(0, usable);
        const std::size_t keep = std::size_t(kSoundRate) * 2 * 8;  // 8 s
        if (m_samples.size() > keep) m_samples.erase(m_samples.begin(), m_samples.end() - std::ptrdiff_t(keep));
    }

    QProcess m_process;
    QByteArray m_pending;
    std::vector<float> m_samples;
    std::size_t m_total = 0;
};

// Level in dB of the mid (L+R)/2 or the side (L−R)/2 of stereo frames, after a band-pass
// picked with `hz`: the mean power of a single-bin Goertzel measure at that frequency.
inline double toneDb(const std::vector<float>& stereo, double hz, bool side)
{
    const std::size_t frames = stereo.size() / 2;
    if (frames == 0) return -200;
    const double w = 2.0 * std::numbers::pi * hz / kSoundRate;
    double re = 0, im = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double v = side ? 0.5 * (stereo[2 * i] - stereo[2 * i + 1]) : 0.5 * (stereo[2 * i] + stereo[2 * i + 1]);
        re += v * std::cos(w * double(i));
        im -= v * std::sin(w * double(i));
    }
    const double amplitude = 2.0 * std::sqrt(re * re + im * im) / double(frames);
    return amplitude > 0 ? 20.0 * std::log10(amplitude) : -200;
}

}  // namespace tolveramin::testing
