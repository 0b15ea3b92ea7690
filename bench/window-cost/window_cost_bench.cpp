// What the program `tolveramin` costs with its main window, run for real under
// scripts/test-env (Xvfb: Qt Quick draws with Mesa's software rasteriser there):
//   - idle, the window shown and nothing changing: goal under 1 % of one core;
//   - reading an unchanged zone of the fixture (a streaming client's window) with the main
//     window minimised: goal under 3 %;
//   - reading with the main window shown (its live preview on screen): goal under 50 %;
//   - the same while a new line appears every 4 s (frames a second beside it): goal under 50 %;
//   - resident memory over a bounded reading run of 3 minutes with a new line every 3 s
//     (TOLVERAMIN_MEMORY_MINUTES makes it longer, up to the hour; the growth after the first
//     minute is reported, and the size every minute): goal flat.
// CPU is the program's own process (all its threads), from /proc, over the wall time.
#include "game_mode_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>

namespace tolveramin {
namespace {

using testing::GameModeSession;

// User and system CPU seconds of a process so far.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray text = stat.readAll();
    // Fields after the command name (which may hold spaces) in parentheses.
    const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (f.size() < 13) return 0;
    return double(f[11].toLongLong() + f[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// CPU seconds so far of each thread of a process, summed by thread name.
QMap<QString, double> threadSeconds(qint64 pid)
{
    QMap<QString, double> out;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(tid) + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        const qsizetype open = text.indexOf('('), close = text.lastIndexOf(')');
        const QList<QByteArray> f = text.mid(close + 2).split(' ');
        if (open < 0 || f.size() < 13) continue;
        out[QString::fromUtf8(text.mid(open + 1, close - open - 1))] +=
            double(f[11].toLongLong() + f[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    return out;
}

double residentMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The threads that used most between two readings `wall` seconds apart, with their share of
// one core.
QString topThreads(const QMap<QString, double>& before, const QMap<QString, double>& after, double wall, int decimals)
{
    QList<std::pair<double, QString>> used;
    for (auto it = after.begin(); it != after.end(); ++it)
        used.push_back({100.0 * (it.value() - before.value(it.key())) / wall, it.key()});
    std::sort(used.begin(), used.end(), std::greater<>());
    QString top;
    for (qsizetype i = 0; i < std::min<qsizetype>(used.size(), 6) && used[i].first >= 0.05; ++i)
        top += QStringLiteral("%1%2 %3 %").arg(top.isEmpty() ? QString() : QStringLiteral(", "), used[i].second).arg(used[i].first, 0, 'f', decimals);
    return top;
}

// The share of one core the program used over `seconds` from now; the threads that used
// most are printed, to show where it goes.
double corePercent(const GameModeSession& session, int seconds)
{
    const auto start = std::chrono::steady_clock::now();
    const double before = cpuSeconds(session.programPid());
    const QMap<QString, double> threadsBefore = threadSeconds(session.programPid());
    GameModeSession::pause(seconds * 1000);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const QString top = topThreads(threadsBefore, threadSeconds(session.programPid()), wall, 2);
    double load[3] = {0, 0, 0};
    (void)getloadavg(load, 3);
    std::printf("  threads: %s (load average %.1f)\n", qPrintable(top), load[0]);
    return 100.0 * (cpuSeconds(session.programPid()) - before) / wall;
}

void xdotoolMain(const QString& action)
{
    // Only the shown main window: the program also holds hidden windows of the same title.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                                  QStringLiteral("^TOLVERAMIN$"), action});
}

// Waits (at most a minute) until the window has drawn and then drawn nothing for 3 s: the
// start-up work is over.
void settle(const GameModeSession& session)
{
    auto frames = [&] { return session.file(QStringLiteral("frames")).trimmed().toULongLong(); };
    quint64 last = 0;
    int still = 0;
    for (int i = 0; i < 60 && still < 3; ++i) {
        GameModeSession::pause(1000);
        const quint64 now = frames();
        still = now > 0 && now == last ? still + 1 : 0;
        last = now;
    }
}

// A session reading the fixture's unchanged line, or only the program when `reading` is false.
bool startSession(GameModeSession& session, bool reading, benchmark::State& state)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) {
        state.SkipWithError(why.toUtf8().constData());
        return false;
    }
    // The program counts the frames its window draws: the run waits until they settle.
    qputenv("TOLVERAMIN_FRAME_LOG", session.path(QStringLiteral("frames")).toUtf8());
    if (!session.prepare() || (reading && !session.startFixture({})) || !session.startProgram()) {
        state.SkipWithError("the session could not start");
        return false;
    }
    if (!::tolveramin::testing::waitUntil([&] {
            return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                 QStringLiteral("--name"), QStringLiteral("^TOLVERAMIN$")}) == 0;
        }, 60000)) {
        state.SkipWithError("the program did not come up");
        return false;
    }
    if (!reading) {
        settle(session);
        return true;
    }
    (void)session.startReading();
    (void)session.show(QStringLiteral("Диктор: Проверка связи, начинаем."));
    GameModeSession::pause(10000);  // the line is read and voiced; the zone stays unchanged
    if (session.logWith(QStringLiteral("reading start: ")).isEmpty()) {
        state.SkipWithError("reading did not start");
        return false;
    }
    return true;
}

void BM_IdleWindowShown(benchmark::State& state)
{
    for (auto _ : state) {
        GameModeSession session;
        if (!startSession(session, false, state)) return;
        const double percent = corePercent(session, 15);
        state.counters["core_percent"] = percent;
        std::printf("idle, window shown: %.2f %% of one core (goal < 1 %%)\n", percent);
        state.SetIterationTime(1);
    }
}
BENCHMARK(BM_IdleWindowShown)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_ReadingUnchangedZone(benchmark::State& state, bool minimised)
{
    for (auto _ : state) {
        GameModeSession session;
        if (!startSession(session, true, state)) return;
        xdotoolMain(minimised ? QStringLiteral("windowminimize") : QStringLiteral("windowactivate"));
        GameModeSession::pause(5000);
        const double percent = corePercent(session, 15);
        state.counters["core_percent"] = percent;
        std::printf("reading an unchanged zone, window %s: %.2f %% of one core (goal < %s)\n",
                    minimised ? "minimised" : "shown", percent, minimised ? "3 %" : "50 %");
        state.SetIterationTime(1);
    }
}
BENCHMARK_CAPTURE(BM_ReadingUnchangedZone, WindowMinimised, true)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ReadingUnchangedZone, WindowShown, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Reading with the window shown while a new line appears every 4 s (the line is read, voiced
// and put at the top of the transcript): the program's CPU and the frames its window drew per
// second, over 5 lines. Goal: under 50 % of one core with software rendering.
void BM_ReadingALineEvery4s(benchmark::State& state)
{
    for (auto _ : state) {
        GameModeSession session;
        if (!startSession(session, true, state)) return;
        xdotoolMain(QStringLiteral("windowactivate"));
        GameModeSession::pause(3000);
        auto frames = [&] { return session.file(QStringLiteral("frames")).trimmed().toULongLong(); };
        const qint64 pid = session.programPid();
        // The same zone for a while first: what the window draws with nothing new to show.
        const quint64 stillFrom = frames();
        const double stillCpu = cpuSeconds(pid);
        GameModeSession::pause(8000);
        const double stillPercent = 100.0 * (cpuSeconds(pid) - stillCpu) / 8.0;
        const double stillFps = double(frames() - stillFrom) / 8.0;
        const QMap<QString, double> threadsBefore = threadSeconds(pid);
        const double cpuBefore = cpuSeconds(pid);
        const quint64 framesBefore = frames();
        const qsizetype voicedBefore = session.logWith(QStringLiteral("game voice: ")).size();
        const auto start = std::chrono::steady_clock::now();
        const char* const lines[] = {"Марго: Нам пора уходить.", "Борис: Я почти готов.", "Марго: Машина за углом.",
                                     "Борис: Ключи у тебя?", "Марго: Да, держи их."};
        for (const char* line : lines) {
            (void)session.show(QString::fromUtf8(line));
            GameModeSession::pause(4000);
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double percent = 100.0 * (cpuSeconds(pid) - cpuBefore) / wall;
        const double fps = double(frames() - framesBefore) / wall;
        const QString top = topThreads(threadsBefore, threadSeconds(pid), wall, 1);
        double load[1] = {0};
        (void)getloadavg(load, 1);
        state.counters["core_percent"] = percent;
        state.counters["frames_per_second"] = fps;
        std::printf("reading a line every 4 s, window shown: %.1f %% of one core, %.1f frames a second, %lld of 5 lines voiced"
                    " (goal < 50 %%; load average %.1f)\n  threads: %s\n"
                    "  the same zone unchanged before: %.1f %% of one core, %.1f frames a second\n",
                    percent, fps, (long long)(session.logWith(QStringLiteral("game voice: ")).size() - voicedBefore), load[0],
                    qPrintable(top), stillPercent, stillFps);
        for (const QString& prefix : {QStringLiteral("window: "), QStringLiteral("backdrop"), QStringLiteral("live preview started")})
            for (const QString& line : session.logWith(prefix)) std::printf("  %s\n", qPrintable(line));
        state.SetIterationTime(1);
    }
}
BENCHMARK(BM_ReadingALineEvery4s)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The memory run's length: 3 minutes, or TOLVERAMIN_MEMORY_MINUTES (at most an hour).
int runMinutes()
{
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("TOLVERAMIN_MEMORY_MINUTES", &ok);
    return ok && asked > 0 ? std::min(asked, 60) : 3;
}

void BM_ResidentMemoryWhileReading(benchmark::State& state)
{
    for (auto _ : state) {
        GameModeSession session;
        if (!startSession(session, true, state)) return;
        double warm = 0, last = 0, peak = 0;
        const auto start = std::chrono::steady_clock::now();
        const auto length = std::chrono::minutes(runMinutes());
        int minute = 0;
        for (int i = 0; std::chrono::steady_clock::now() - start < length; ++i) {
            (void)session.show(QStringLiteral("Реплика номер %1: идём дальше.").arg(i));
            GameModeSession::pause(3000);
            last = residentMegabytes(session.programPid());
            peak = std::max(peak, last);
            if (warm == 0 && std::chrono::steady_clock::now() - start > std::chrono::minutes(1)) warm = last;
            if (std::chrono::steady_clock::now() - start >= std::chrono::minutes(minute + 1)) {
                ++minute;
                std::printf("  after %d min: %.0f MB\n", minute, last);
                std::fflush(stdout);
            }
        }
        state.counters["rss_after_warmup_mb"] = warm;
        state.counters["rss_end_mb"] = last;
        state.counters["growth_mb"] = last - warm;
        std::printf("resident memory while reading: %.0f MB after 1 min, %.0f MB after %d min (peak %.0f MB; goal flat)\n",
                    warm, last, runMinutes(), peak);
        state.SetIterationTime(1);
    }
}
BENCHMARK(BM_ResidentMemoryWhileReading)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tolveramin

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
