#pragma once

// The program itself in game mode, for the end-to-end test and the latency benchmark: a private
// home with the settings of a first run that reads a streaming client, the fixture window
// posing as that client (WM_CLASS "SteamLink") with a paplay tone of its own process as the
// game's sound, the program `tolveramin` started for real, and a recording of the default
// sink's monitor with the arrival time of every block. Needs scripts/test-env (X server,
// window manager, sound server).
#include "support/screen_words.h"
#include "support/pcm_wav.h"
#include "support/wait.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QRegularExpression>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace tolveramin::testing {

class GameModeSession {
public:
    static constexpr double kRate = 48000;
    using Clock = std::chrono::steady_clock;

    ~GameModeSession() { stop(); }

    // Why this machine cannot run the session; empty when it can.
    static QString missing()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            return QStringLiteral("needs the X server and the sound server of scripts/test-env");
        for (const char* tool : {"paplay", "parec", "espeak-ng", "xdotool", "import", "tesseract"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
        for (const QString& program : {binary("tolveramin"), binary("tolveramin-voiced"), binary("tolveramin-fixture-window")})
            if (!QFileInfo::exists(program)) return program + QStringLiteral(" is not built");
        return {};
    }
    static QString binary(const char* name) { return QStringLiteral(TOLVERAMIN_BINARY_DIR "/bin/") + QLatin1String(name); }

    // Settings of the first run: local voices in Russian, one voice per character, the game's
    // sound lowered while lines play, no automatic pause, the automatic start of a client.
    // `changes` replace or add settings (another dubbing language, subtitle language…).
    bool prepare(const QJsonObject& changes = {})
    {
        if (!m_dir.isValid()) return false;
        QDir().mkpath(path("config/TOLVERAMIN"));
        QDir().mkpath(path("data/TOLVERAMIN"));
        QJsonObject defaults{
            {"onboardingDone", true},   {"appMode", "game"},        {"provider", "local"},
            {"dubLanguage", "russian"}, {"uniqueVoices", true},     {"autoStart", true},
            {"autoPause", false},       {"duckOriginal", true},     {"duckSpeechOnly", false},
            {"duckLevel", 0.2},         {"useAudioDetection", false}, {"dubFit", false},
            {"autoDesignVoices", false}, {"heroVoiceCreate", false}, {"gameSubtitles", "ru"},
        };
        for (auto it = changes.begin(); it != changes.end(); ++it) defaults.insert(it.key(), it.value());
        QFile file(path("config/TOLVERAMIN/defaults.json"));
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write(QJsonDocument(defaults).toJson());
        file.close();
        m_sound = path("tone.wav");
        return writeTone(m_sound, 240);
    }

    // The game's sound becomes a woman's voice (espeak-ng) speaking English over and over, in
    // place of the tone. Call after prepare().
    bool useWomansVoice()
    {
        QProcess espeak;
        espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("en+f2"), QStringLiteral("-p"),
                                                   QStringLiteral("75"), QStringLiteral("--stdout"),
                                                   QStringLiteral("Where were you last night? I waited for you at the docks "
                                                                  "until the sun came up. Next time, call me first.")});
        if (!espeak.waitForFinished(20000) || espeak.exitCode() != 0) return false;
        const QByteArray wav = espeak.readAllStandardOutput();
        if (wav.size() < 44 + 2000 || !wav.startsWith("RIFF")) return false;
        const int rate = int(qFromLittleEndian<quint32>(wav.constData() + 24));
        std::vector<double> once;
        for (qsizetype i = 44; i + 1 < wav.size(); i += 2) once.push_back(qFromLittleEndian<qint16>(wav.constData() + i) / 32768.0);
        std::vector<double> samples;
        while (samples.size() < std::size_t(240 * rate)) {
            samples.insert(samples.end(), once.begin(), once.end());
            samples.insert(samples.end(), std::size_t(rate * 0.2), 0.0);
        }
        m_sound = path("voice.wav");
        return writePcm16Wav(m_sound, samples, 1, rate);
    }

    // The fixture window as a Steam Link window, its shell first starting the tone as its child.
    bool startFixture(const QStringList& look)
    {
        return startFixtureAs(QStringLiteral("SteamLink"), QStringLiteral("steamlink"), QStringLiteral("Steam Link"), look);
    }
    // The same window under another class and title (a video player for video mode).
    bool startFixtureAs(const QString& wmClass, const QString& wmInstance, const QString& title, const QStringList& look)
    {
        QStringList arguments{QStringLiteral("-c"), QStringLiteral("tone=$1; shift; paplay --client-name=TestGame \"$tone\" & exec \"$@\""),
                              QStringLiteral("sh"), m_sound, binary("tolveramin-fixture-window"),
                              QStringLiteral("--wm-class"), wmClass, QStringLiteral("--wm-instance"),
                              wmInstance, QStringLiteral("--title"), title,
                              QStringLiteral("--geometry"), QStringLiteral("1280x720+0+0")};
        arguments += look;
        m_fixture.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (m_launcher.isEmpty())
            m_fixture.start(QStringLiteral("/bin/sh"), arguments);
        else
            m_fixture.start(m_launcher.first(), m_launcher.mid(1) + QStringList{QStringLiteral("/bin/sh")} + arguments);
        if (!m_fixture.waitForStarted(5000)) return false;
        return waitForFixture(QStringLiteral("window 0x"), 15000).has_value();
    }

    // Replaces the window's lines; gives the time the picture reached the X server.
    std::optional<Clock::time_point> show(const QString& text)
    {
        m_fixture.write(text.toUtf8() + '\n');
        return waitForFixture(QStringLiteral("shown %1").arg(++m_shown + 1), 10000);
    }

    bool startMonitor()
    {
        m_monitor.setProgram(QStringLiteral("parec"));
        m_monitor.setArguments({QStringLiteral("-d"), QStringLiteral("@DEFAULT_MONITOR@"), QStringLiteral("--raw"),
                                QStringLiteral("--format=float32le"), QStringLiteral("--channels=1"),
                                QStringLiteral("--rate=48000"), QStringLiteral("--latency-msec=10")});
        QObject::connect(&m_monitor, &QProcess::readyReadStandardOutput, [this] { readMonitor(); });
        m_monitor.start();
        return m_monitor.waitForStarted(5000) && waitUntil([&] { return m_samples.size() > 4800; }, 10000);
    }

    // This environment with the session's own home and data folders (made here), for the
    // program and the commands given to it.
    [[nodiscard]] QProcessEnvironment homeEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* folder : {"home", "config", "data", "cache"}) QDir().mkpath(path(QLatin1String(folder)));
        env.insert(QStringLiteral("HOME"), path("home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
        return env;
    }

    bool startProgram()
    {
        QProcessEnvironment env = homeEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // The program gives text recognition's OpenMP runtime its own settings (one thread that
        // sleeps while it waits): the test's are not handed on, so the program's are the ones tried.
        env.remove(QStringLiteral("OMP_THREAD_LIMIT"));
        env.remove(QStringLiteral("OMP_WAIT_POLICY"));
        for (auto it = m_environment.begin(); it != m_environment.end(); ++it) env.insert(it.key(), it.value());
        m_program.setProcessEnvironment(env);
        m_program.setProcessChannelMode(QProcess::MergedChannels);
        m_program.setStandardOutputFile(path("program.out"));
        if (m_launcher.isEmpty())
            m_program.start(binary("tolveramin"), {});
        else
            m_program.start(m_launcher.first(), m_launcher.mid(1) + QStringList{binary("tolveramin")});
        return m_program.waitForStarted(10000);
    }
    // A command that starts the program (and the fixture window) in its place, the program's
    // path as its last argument: {"taskset", "-c", "0-3"} keeps them on four cores. The command
    // must replace itself with the program (exec), so that the program keeps its process.
    void setLauncher(const QStringList& launcher) { m_launcher = launcher; }
    // Ends the program alone (the fixture and the sink's recording go on), so that it can be
    // started again on the same home.
    bool stopProgram()
    {
        m_program.terminate();
        if (!m_program.waitForFinished(8000)) {
            m_program.kill();
            m_program.waitForFinished(3000);
        }
        return m_program.state() == QProcess::NotRunning;
    }
    [[nodiscard]] bool programRunning() const { return m_program.state() == QProcess::Running; }
    // A variable for the program's environment (a service pointed at a loopback fake).
    void setEnvironment(const QString& name, const QString& value) { m_environment.insert(name, value); }
    [[nodiscard]] qint64 programPid() const { return m_program.processId(); }

    // Reading starts by itself on the client's window once it has been seen for a while with
    // a moving picture (the fixture's picture moves by a dot meanwhile); else the user's space
    // bar starts it. True once the program has logged the start.
    bool startReading()
    {
        auto autoStarted = [&] { return !logWith(QStringLiteral("auto start: ")).isEmpty(); };
        for (int i = 0; i < 40 && !autoStarted(); ++i) {
            if (!programRunning() || !show(i % 2 ? QStringLiteral("•") : QStringLiteral("·"))) return false;
            pause(500);
        }
        if (!autoStarted() && !pressStart()) return false;
        return waitUntil([&] { return !logWith(QStringLiteral("reading start: ")).isEmpty(); }, 10000);
    }
    // What a user does to start reading: the space bar in the program's main window (and, on
    // the whole screen, Enter on the question whether to read it).
    bool pressStart()
    {
        auto key = [](const QString& name) {
            return QProcess::execute(QStringLiteral("xdotool"),
                                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                      QStringLiteral("^TOLVERAMIN$"), QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                      QStringLiteral("key"), QStringLiteral("--clearmodifiers"), name})
                == 0;
        };
        const qsizetype asked = logWith(QStringLiteral("whole screen: asked")).size();
        if (!key(QStringLiteral("space"))) return false;
        waitUntil([&] {
            return logWith(QStringLiteral("whole screen: asked")).size() > asked
                || !logWith(QStringLiteral("reading start: ")).isEmpty();
        }, 5000);
        if (logWith(QStringLiteral("whole screen: asked")).size() > asked) return key(QStringLiteral("Return"));
        return true;
    }
    // ---- the program's windows, as a user sees them ----
    // The visible window titled exactly `title`, empty when there is none.
    static QString windowTitled(const QString& title)
    {
        const QString out = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                                            u'^' + QRegularExpression::escape(title) + u'$'});
        return out.split(u'\n', Qt::SkipEmptyParts).value(0);
    }
    // A picture of the window, kept as build/artifacts/<name>.png.
    static QImage shot(const QString& window, const QString& name)
    {
        const QString folder = QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts");
        QDir().mkpath(folder);
        const QString file = folder + u'/' + name + QStringLiteral(".png");
        run(QStringLiteral("import"), {QStringLiteral("-window"), window, file});
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }
    using Word = testing::ScreenWord;
    // The words Tesseract reads on a picture of the interface, only in `area` when one is
    // given (reading a whole window takes long); boxes stay in the picture's coordinates.
    static QList<Word> words(const QImage& image, QRect area = {}, bool lightOnDark = true)
    {
        return testing::screenWords(image, area, lightOnDark);
    }
    static std::optional<QRect> find(const QList<Word>& found, const QString& text)
    {
        return testing::findWord(found, text);
    }
    static void click(const QString& window, QPoint at)
    {
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at.x()),
                                        QString::number(at.y())});
        pause(150);
        run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
        pause(400);
    }
    // Types into the focused field, replacing its text. xdotool maps letters outside the
    // keyboard layout on the fly and may lose one on a busy machine, so the caller checks.
    static void type(const QString& window, const QString& text)
    {
        run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
        for (const QString& letter : text.split(QString(), Qt::SkipEmptyParts)) {
            run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("200"), letter});
            pause(250);
        }
        pause(500);
    }
    static QString run(const QString& program, const QStringList& args, int msecs = 20000)
    {
        QProcess p;
        // One thread: OpenMP's spinning threads crawl on a busy machine.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
        // xdotool reads what to type through the locale: in the plain one Cyrillic is lost.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(env);
        p.start(program, args);
        p.waitForFinished(msecs);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // Lets the program, the fixture and the sound go on for a while (wall time: these are
    // real processes).
    static void pause(int msecs) { (void)waitUntil([] { return false; }, msecs); }

    // The program's diagnostic log, line by line (date and program path cut off).
    [[nodiscard]] QStringList log() const
    {
        QFile file(path("data/TOLVERAMIN/diagnostics.log"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList lines;
        const QString program = binary("tolveramin");
        for (const QByteArray& raw : file.readAll().split('\n')) {
            QString line = QString::fromUtf8(raw);
            const qsizetype at = line.indexOf(program);
            if (at >= 0) line = line.mid(at + program.size() + 1);
            if (!line.isEmpty()) lines << line;
        }
        return lines;
    }
    [[nodiscard]] QStringList logWith(const QString& prefix) const
    {
        QStringList found;
        for (const QString& line : log())
            if (line.startsWith(prefix)) found << line;
        return found;
    }
    [[nodiscard]] QByteArray file(const QString& relative) const
    {
        QFile f(path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    [[nodiscard]] QString path(const QString& relative) const { return m_dir.filePath(relative); }

    // ---- the sound on the sink ----
    // The power of the second difference: the 440 Hz tone is practically gone from it, a voice
    // keeps its consonants and upper formants.
    [[nodiscard]] double voicePower(Clock::time_point from, double seconds) const
    {
        const auto [a, b] = range(from, seconds);
        double sum = 0;
        for (std::size_t i = std::max<std::size_t>(a, 2); i < b; ++i) {
            const double d = double(m_samples[i]) - 2.0 * m_samples[i - 1] + m_samples[i - 2];
            sum += d * d;
        }
        return b > a ? sum / double(b - a) : 0.0;
    }
    // The tone's level (Goertzel at 440 Hz), in dB.
    [[nodiscard]] double toneDb(Clock::time_point from, double seconds) const
    {
        const auto [a, b] = range(from, seconds);
        if (b <= a + 100) return -200;
        const double w = 2.0 * std::numbers::pi * 440.0 / kRate;
        double s1 = 0, s2 = 0;
        for (std::size_t i = a; i < b; ++i) {
            const double s = m_samples[i] + 2.0 * std::cos(w) * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        const double power = (s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2) / double((b - a) * (b - a));
        return 10.0 * std::log10(std::max(power, 1e-20));
    }
    // The first 10 ms window from `from` on whose voice power exceeds `threshold`.
    [[nodiscard]] std::optional<Clock::time_point> voiceOnset(Clock::time_point from, double threshold) const
    {
        for (Clock::time_point t = from; t + std::chrono::milliseconds(10) <= lastSampleTime(); t += std::chrono::milliseconds(10))
            if (voicePower(t, 0.01) > threshold) return t;
        return std::nullopt;
    }
    // The sink's samples from `from` on, for `seconds`.
    [[nodiscard]] std::vector<float> samples(Clock::time_point from, double seconds) const
    {
        const auto [a, b] = range(from, seconds);
        return std::vector<float>(m_samples.begin() + std::ptrdiff_t(a), m_samples.begin() + std::ptrdiff_t(b));
    }
    [[nodiscard]] Clock::time_point lastSampleTime() const { return m_times.empty() ? Clock::now() : m_times.back(); }
    bool waitForSound(double seconds) { return waitUntil([&] { return lastSampleTime() >= Clock::now() - std::chrono::milliseconds(50); }, int(seconds * 1000)); }

    void stop()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.terminate();
            if (!m_program.waitForFinished(8000)) {
                m_program.kill();
                m_program.waitForFinished(3000);
            }
        }
        if (m_fixture.state() != QProcess::NotRunning) {
            // The tone is the fixture's child: end it by its pid first.
            QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(m_fixture.processId()));
            if (children.open(QIODevice::ReadOnly))
                for (const QByteArray& child : children.readAll().split(' '))
                    if (child.trimmed().toLongLong() > 0) ::kill(pid_t(child.trimmed().toLongLong()), SIGTERM);
            m_fixture.write("quit\n");
            if (!m_fixture.waitForFinished(3000)) {
                m_fixture.kill();
                m_fixture.waitForFinished(3000);
            }
        }
        if (m_monitor.state() != QProcess::NotRunning) {
            m_monitor.kill();
            m_monitor.waitForFinished(3000);
        }
    }

private:
    // A quiet 440 Hz tone, mono at the sink's rate.
    static bool writeTone(const QString& file, double seconds)
    {
        std::vector<double> samples(std::size_t(seconds * kRate));
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.25 * std::sin(2.0 * std::numbers::pi * 440.0 * i / kRate);
        return writePcm16Wav(file, samples, 1, int(kRate));
    }

    std::optional<Clock::time_point> waitForFixture(const QString& prefix, int msecs)
    {
        std::optional<Clock::time_point> at;
        waitUntil([&] {
            while (m_fixture.canReadLine()) {
                const QString line = QString::fromUtf8(m_fixture.readLine()).trimmed();
                if (line.startsWith(prefix)) at = Clock::now();
            }
            return at.has_value() || m_fixture.state() == QProcess::NotRunning;
        }, msecs);
        return at;
    }

    void readMonitor()
    {
        m_pending += m_monitor.readAllStandardOutput();
        const qsizetype whole = m_pending.size() / 4 * 4;
        const auto* values = reinterpret_cast<const float*>(m_pending.constData());
        // Each sample gets its arrival time, the last sample of the block arriving now.
        const Clock::time_point now = Clock::now();
        const qsizetype n = whole / 4;
        for (qsizetype i = 0; i < n; ++i) {
            m_samples.push_back(values[i]);
            m_times.push_back(now - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(n - 1 - i) / kRate)));
        }
        m_pending.remove(0, whole);
    }

    [[nodiscard]] std::pair<std::size_t, std::size_t> range(Clock::time_point from, double seconds) const
    {
        const auto to = from + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        const auto a = std::size_t(std::lower_bound(m_times.begin(), m_times.end(), from) - m_times.begin());
        const auto b = std::size_t(std::lower_bound(m_times.begin(), m_times.end(), to) - m_times.begin());
        return {a, b};
    }

    QTemporaryDir m_dir;
    QString m_sound;  // the game's sound
    QProcess m_fixture;
    QProcess m_program;
    QProcess m_monitor;
    QByteArray m_pending;
    std::vector<float> m_samples;
    std::vector<Clock::time_point> m_times;
    int m_shown = 0;
    QHash<QString, QString> m_environment;
    QStringList m_launcher;
};

}  // namespace tolveramin::testing
