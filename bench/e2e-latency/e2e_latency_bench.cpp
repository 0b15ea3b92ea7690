// Latency of the whole game mode: for each scripted line, the time from the line's picture
// reaching the X server in the fixture window to the first sample of its voice arriving on the
// sound server's sink (its monitor), with the program `tolveramin` running for real: Russian
// lines dubbed in Russian, and English lines dubbed in Spanish on this machine alone (Apertium
// and the local voice server). Prints the median and the 95th percentile. The FourCores runs
// keep the program and the game window on four cores with 0 or 4 busy processes beside them
// (see there). Run under scripts/test-env.
#include "core/text_similarity.h"
#include "support/browser_caption_post.h"
#include "game_mode_session.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include <stdlib.h>

namespace tolveramin {
namespace {

using testing::GameModeSession;
using Time = GameModeSession::Clock::time_point;

// Lines that end a sentence, alternating two speakers, each short enough for the zone.
const char* const kScript[] = {
    "Марго: Нам пора уходить.",        "Борис: Я почти готов.",
    "Марго: Машина за углом.",         "Борис: Ключи у тебя?",
    "Марго: Да, держи их.",            "Борис: Поехали быстрее!",
    "Марго: Сверни направо.",          "Борис: Там же тупик.",
    "Марго: Доверься мне.",            "Борис: Ладно, как скажешь.",
    "Марго: Вот и приехали.",          "Борис: Отличная работа.",
};

const char* const kEnglishScript[] = {
    "Margo: We have to go now.",       "Boris: I am almost ready.",
    "Margo: The car is outside.",      "Boris: Do you have the keys?",
    "Margo: Yes, take them.",          "Boris: Let us go faster!",
    "Margo: Turn right here.",         "Boris: That is a dead end.",
    "Margo: Trust me.",                "Boris: Fine, as you say.",
    "Margo: Here we are.",             "Boris: Great work.",
};

// One way of dubbing: the settings that differ from the session's first run, the line that
// warms recognition, the translator and the voice server up, and the script.
struct Dubbing {
    QJsonObject settings;
    const char* warmUp;
    const char* const* script;
    std::size_t lines;
    const char* what;
};

double quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    const double at = q * double(values.size() - 1);
    const auto lo = std::size_t(at);
    const auto hi = std::min(lo + 1, values.size() - 1);
    return values[lo] + (values[hi] - values[lo]) * (at - double(lo));
}

struct Spread {
    double median = 0;
    double p95 = 0;
};

// The median and the 95th percentile as the run's counters, none (the run marked failed)
// when nothing was heard.
std::optional<Spread> reportLatencies(benchmark::State& state, const std::vector<double>& latencies, const char* counted,
                                      const char* nothingHeard)
{
    if (latencies.empty()) {
        state.SkipWithError(nothingHeard);
        return std::nullopt;
    }
    const Spread spread{quantile(latencies, 0.5), quantile(latencies, 0.95)};
    state.counters[counted] = double(latencies.size());
    state.counters["median_s"] = spread.median;
    state.counters["p95_s"] = spread.p95;
    return spread;
}

qsizetype voiced(const GameModeSession& s) { return s.logWith(QStringLiteral("game voice: ")).size(); }

// The sink's monitor, the game window showing named lines in large type and the program.
bool startDialogueSession(GameModeSession& session, const QJsonObject& settings)
{
    return session.prepare(settings) && session.startMonitor()
        && session.startFixture({QStringLiteral("--name-color"), QStringLiteral("#ffcc33"), QStringLiteral("--font-size"),
                                 QStringLiteral("30"), QStringLiteral("--text-rect"), QStringLiteral("0,0.55,1,0.35")})
        && session.startProgram();
}

// Starts reading and voices the warm-up line (recognition, the translator and the voice server
// warm up); gives the voice threshold of the quiet sink after it, none when nothing was voiced.
std::optional<double> warmUp(GameModeSession& session, const char* line)
{
    (void)session.startReading();
    (void)session.show(QString::fromUtf8(line));
    if (!::tolveramin::testing::waitUntil([&] { return voiced(session) > 0; }, 90000)) return std::nullopt;
    GameModeSession::pause(2500);
    (void)session.show(QString());
    GameModeSession::pause(4000);
    const Time quietFrom = GameModeSession::Clock::now();
    GameModeSession::pause(1000);
    return std::max(session.voicePower(quietFrom, 1.0) * 20, 1e-6);
}

// The session started and warmed up for `dubbing`: the voice threshold, or none with the run
// marked failed.
std::optional<double> startAndWarmUp(GameModeSession& session, const Dubbing& dubbing, benchmark::State& state)
{
    if (!startDialogueSession(session, dubbing.settings)) {
        state.SkipWithError("the session could not start");
        return std::nullopt;
    }
    const std::optional<double> threshold = warmUp(session, dubbing.warmUp);
    if (!threshold) state.SkipWithError("reading never voiced a line");
    return threshold;
}

// Shows each line of the script once the sink is quiet, waits for its voice (at most
// `voiceWaitMs`), and gives the delays from the picture on the X server to the first sample
// of a voice on the sink, one per line heard.
std::vector<double> playDialogue(GameModeSession& session, const char* const* script, std::size_t lines, double threshold,
                                 int voiceWaitMs)
{
    std::vector<double> latencies;
    for (std::size_t i = 0; i < lines; ++i) {
        // The sink is quiet again before the next line appears.
        ::tolveramin::testing::waitUntil([&] {
            return session.voicePower(GameModeSession::Clock::now() - std::chrono::milliseconds(400), 0.4) < threshold;
        }, 15000);
        const qsizetype before = voiced(session);
        const std::optional<Time> shown = session.show(QString::fromUtf8(script[i]));
        if (!shown) continue;
        const bool heard = ::tolveramin::testing::waitUntil([&] { return voiced(session) > before; }, voiceWaitMs);
        GameModeSession::pause(2000);
        if (const std::optional<Time> onset = heard ? session.voiceOnset(*shown, threshold) : std::nullopt)
            latencies.push_back(std::chrono::duration<double>(*onset - *shown).count());
        (void)session.show(QString());
        GameModeSession::pause(1200);
    }
    return latencies;
}

void BM_LineToFirstVoiceSample(benchmark::State& state, const Dubbing& dubbing)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) {
        state.SkipWithError(why.toUtf8().constData());
        return;
    }
    std::vector<double> latencies;
    for (auto _ : state) {
        GameModeSession session;
        const std::optional<double> threshold = startAndWarmUp(session, dubbing, state);
        if (!threshold) return;

        const std::vector<double> heard = playDialogue(session, dubbing.script, dubbing.lines, *threshold, 60000);
        latencies.insert(latencies.end(), heard.begin(), heard.end());
        state.SetIterationTime(1);
    }
    const std::optional<Spread> spread = reportLatencies(state, latencies, "lines", "no line was heard");
    if (!spread) return;
    std::printf("%s: line on screen → first voice sample on the sink: %zu of %zu lines heard, median %.3f s, p95 %.3f s"
                " (goal: median < 0.8 s, p95 < 1.2 s)\n",
                dubbing.what, latencies.size(), dubbing.lines, spread->median, spread->p95);
}

const Dubbing kRussian{{}, "Диктор: Проверка связи, начинаем.", kScript, std::size(kScript), "Russian"};
const Dubbing kEnglishToSpanish{{{"dubLanguage", "spanish"}, {"gameSubtitles", "en"}, {"gameTranslator", "offline"},
                                 {"webTranslation", false}},
                                "Narrator: Testing the link, here we go.", kEnglishScript, std::size(kEnglishScript),
                                "English → Spanish offline"};

// ---- the program on four cores, as on a four-core machine, with busy processes beside it ----
// The program and the fixture window run under `taskset` on four cores
// (TOLVERAMIN_BENCH_CORES, "0-3" unless set); N processes that only burn the CPU run on the same
// cores. Each run prints the player's delay (the line's picture on the X server to the first
// sample of its voice on the sink), the program's own figure beside it, the lines voiced, the
// «ocr slow» notes and the load average (the machine may be shared: the cores are not ours alone).
const Dubbing kRussianToUkrainian{{{"dubLanguage", "ukrainian"}, {"gameSubtitles", "ru"}, {"gameTranslator", "offline"},
                                   {"webTranslation", false}},
                                  "Диктор: Проверка связи, начинаем.", kScript, 8, "Russian → Ukrainian offline"};
const Dubbing kRussianEight{{}, "Диктор: Проверка связи, начинаем.", kScript, 8, "Russian"};

QString benchCores()
{
    const QString cores = qEnvironmentVariable("TOLVERAMIN_BENCH_CORES");
    return cores.isEmpty() ? QStringLiteral("0-3") : cores;
}

// Processes that burn the CPU on `cores`; each ends by itself after 15 minutes at the latest.
class BusyProcesses {
public:
    BusyProcesses(int count, const QString& cores)
    {
        for (int i = 0; i < count; ++i) {
            auto* p = new QProcess;
            p->start(QStringLiteral("taskset"), {QStringLiteral("-c"), cores, QStringLiteral("bash"), QStringLiteral("-c"),
                                                 QStringLiteral("while [ $SECONDS -lt 900 ]; do :; done")});
            m_processes.push_back(p);
        }
    }
    ~BusyProcesses()
    {
        for (QProcess* p : m_processes) {
            p->kill();
            p->waitForFinished(3000);
            delete p;
        }
    }
    BusyProcesses(const BusyProcesses&) = delete;
    BusyProcesses& operator=(const BusyProcesses&) = delete;

private:
    std::vector<QProcess*> m_processes;
};

double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : 0.0;
}

// The program's own delays ("latency subtitle→voice 0.84s (avg …)") after the first `skip`.
std::vector<double> ownLatencies(const GameModeSession& session, qsizetype skip)
{
    std::vector<double> out;
    static const QRegularExpression number(QStringLiteral("^latency subtitle→voice ([0-9.]+)s"));
    const QStringList lines = session.logWith(QStringLiteral("latency subtitle→voice "));
    for (qsizetype i = skip; i < lines.size(); ++i)
        if (const QRegularExpressionMatch m = number.match(lines.at(i)); m.hasMatch()) out.push_back(m.captured(1).toDouble());
    return out;
}

void BM_FourCores(benchmark::State& state, const Dubbing& dubbing, int busy)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) {
        state.SkipWithError(why.toUtf8().constData());
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("taskset")).isEmpty()) {
        state.SkipWithError("taskset is not installed");
        return;
    }
    const QString cores = benchCores();
    for (auto _ : state) {
        GameModeSession session;
        session.setLauncher({QStringLiteral("taskset"), QStringLiteral("-c"), cores});
        // TOLVERAMIN_BENCH_OPENMP_DEFAULTS (any value): the recogniser's OpenMP runtime keeps its
        // own defaults (a thread per core that spins while it waits), as the program ran before
        // it set them: shows how reading copes with a recogniser that stalls.
        const bool runtimeDefaults = qEnvironmentVariableIsSet("TOLVERAMIN_BENCH_OPENMP_DEFAULTS");
        if (runtimeDefaults) {
            // Present but empty: the program leaves them alone, the runtime reads them as unset.
            session.setEnvironment(QStringLiteral("OMP_WAIT_POLICY"), QString());
            session.setEnvironment(QStringLiteral("OMP_THREAD_LIMIT"), QString());
        }
        const std::optional<double> threshold = startAndWarmUp(session, dubbing, state);
        if (!threshold) return;
        const qsizetype ownBefore = session.logWith(QStringLiteral("latency subtitle→voice ")).size();
        const qsizetype slowBefore = session.logWith(QStringLiteral("ocr slow: text recognition")).size();
        const double loadBefore = loadAverage();
        std::vector<double> latencies;
        double loadAfter = 0;
        {
            const BusyProcesses burners(busy, cores);
            GameModeSession::pause(busy > 0 ? 3000 : 0);  // they take the cores
            latencies = playDialogue(session, dubbing.script, dubbing.lines, *threshold, 30000);
            loadAfter = loadAverage();
        }
        const std::vector<double> own = ownLatencies(session, ownBefore);
        const qsizetype slow = session.logWith(QStringLiteral("ocr slow: text recognition")).size() - slowBefore;
        state.counters["voiced"] = double(latencies.size());
        state.counters["ocr_slow"] = double(slow);
        state.counters["load_before"] = loadBefore;
        state.counters["load_after"] = loadAfter;
        if (latencies.empty()) {
            std::printf("%s, cores %s, %d busy: 0 of %zu lines heard, «ocr slow» %lld, load average %.1f → %.1f\n", dubbing.what,
                        qPrintable(cores), busy, dubbing.lines, (long long)slow, loadBefore, loadAfter);
            state.SkipWithError("no line was heard");
            return;
        }
        const double median = quantile(latencies, 0.5), p95 = quantile(latencies, 0.95);
        state.counters["median_s"] = median;
        state.counters["p95_s"] = p95;
        std::printf("%s%s, cores %s, %d busy: %zu of %zu lines heard, player median %.3f s, p95 %.3f s; program's own median "
                    "%.3f s (%zu); «ocr slow» %lld; load average %.1f → %.1f\n",
                    dubbing.what, runtimeDefaults ? " (OpenMP defaults)" : "", qPrintable(cores), busy, latencies.size(), dubbing.lines, median, p95,
                    own.empty() ? 0.0 : quantile(own, 0.5), own.size(), (long long)slow, loadBefore, loadAfter);
        for (const QString& line : session.logWith(QStringLiteral("ocr slow: ")))
            std::printf("  %s\n", qPrintable(line));
        // TOLVERAMIN_BENCH_LOG: a file that receives the program's diagnostic log of the run,
        // to see where a line's time went stage by stage.
        if (const QString keep = qEnvironmentVariable("TOLVERAMIN_BENCH_LOG"); !keep.isEmpty()) {
            QFile out(keep);
            if (out.open(QIODevice::WriteOnly | QIODevice::Append)) out.write((session.log().join(u'\n') + u'\n').toUtf8());
        }
        std::fflush(stdout);
        state.SetIterationTime(1);
    }
}

BENCHMARK_CAPTURE(BM_FourCores, russian_idle, kRussianEight, 0)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_FourCores, russian_4_busy, kRussianEight, 4)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_FourCores, russian_to_ukrainian_idle, kRussianToUkrainian, 0)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_FourCores, russian_to_ukrainian_4_busy, kRussianToUkrainian, 4)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Video mode: a caption posted to the browser caption endpoint, as the extension posts it, to
// the first sample of its Spanish voice on the sink (Apertium and the local voice server).
const char* const kCaptions[] = {
    "We have to go now.",         "I am almost ready.",     "The car is outside.", "Do you have the keys?",
    "Yes, take them.",            "Turn right here.",       "Trust me.",           "Here we are.",
};

qsizetype videoVoiced(const GameModeSession& s) { return s.logWith(QStringLiteral("video line ")).size(); }

void BM_CaptionToFirstVoiceSample(benchmark::State& state)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) {
        state.SkipWithError(why.toUtf8().constData());
        return;
    }
    std::vector<double> latencies;
    for (auto _ : state) {
        GameModeSession session;
        const quint16 port = testing::freeLoopbackPort();
        if (!session.prepare({{"appMode", "video"}, {"videoMethod", "subtitles"}, {"dubLanguage", "spanish"},
                              {"sourceKey", "VideoPlayer"}, {"autoStart", false}, {"videoSeparateVoices", false}})) {
            state.SkipWithError("the session could not be prepared");
            return;
        }
        QFile token(session.path("data/TOLVERAMIN/browser-extension.token"));
        if (!token.open(QIODevice::WriteOnly) || token.write(testing::kCaptionToken.toLatin1()) <= 0) {
            state.SkipWithError("the token could not be written");
            return;
        }
        token.close();
        session.setEnvironment(QStringLiteral("TOLVERAMIN_BROWSER_CAPTIONS_PORT"), QString::number(port));
        if (!session.startMonitor()
            || !session.startFixtureAs(QStringLiteral("VideoPlayer"), QStringLiteral("videoplayer"), QStringLiteral("Movie"), {})
            || !session.startProgram()
            || !::tolveramin::testing::waitUntil([&] { return session.pressStart(); }, 30000)
            || !::tolveramin::testing::waitUntil(
                [&] { return !session.logWith(QStringLiteral("video start: subtitles ")).isEmpty(); }, 15000)) {
            state.SkipWithError("video reading did not start");
            return;
        }
        // The first caption warms the translator and the voice server up.
        (void)testing::postToCaptions(port, "/caption", R"({"text":"Testing the link, here we go."})");
        if (!::tolveramin::testing::waitUntil([&] { return videoVoiced(session) > 0; }, 60000)) {
            state.SkipWithError("no caption was voiced");
            return;
        }
        GameModeSession::pause(4000);
        const Time quietFrom = GameModeSession::Clock::now();
        GameModeSession::pause(1000);
        const double threshold = std::max(session.voicePower(quietFrom, 1.0) * 20, 1e-6);
        for (const char* caption : kCaptions) {
            ::tolveramin::testing::waitUntil([&] {
                return session.voicePower(GameModeSession::Clock::now() - std::chrono::milliseconds(400), 0.4) < threshold;
            }, 15000);
            const qsizetype before = videoVoiced(session);
            const Time posted = GameModeSession::Clock::now();
            const QByteArray body = QByteArray(R"({"text":")") + caption + QByteArray(R"("})");
            if (testing::postToCaptions(port, "/caption", body) != 204) continue;
            ::tolveramin::testing::waitUntil([&] { return videoVoiced(session) > before; }, 30000);
            GameModeSession::pause(2000);
            if (const std::optional<Time> onset = session.voiceOnset(posted, threshold))
                latencies.push_back(std::chrono::duration<double>(*onset - posted).count());
            GameModeSession::pause(800);
        }
        state.SetIterationTime(1);
    }
    const std::optional<Spread> spread = reportLatencies(state, latencies, "captions", "no caption was heard");
    if (!spread) return;
    std::printf("video captions English → Spanish: caption posted → first voice sample on the sink: %zu of %zu heard, "
                "median %.3f s, p95 %.3f s\n",
                latencies.size(), std::size(kCaptions), spread->median, spread->p95);
}

BENCHMARK_CAPTURE(BM_LineToFirstVoiceSample, russian, kRussian)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_LineToFirstVoiceSample, english_to_spanish_offline, kEnglishToSpanish)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_CaptionToFirstVoiceSample)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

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
