// Latency of the whole game mode: for each scripted line, the time from the line's picture
// reaching the X server in the fixture window to the first sample of its voice arriving on the
// sound server's sink (its monitor), with the program `tolveramin` running for real: Russian
// lines dubbed in Russian, and English lines dubbed in Spanish on this machine alone (Apertium
// and the local voice server). Prints the median and the 95th percentile. Run under
// scripts/test-env.
#include "core/text_similarity.h"
#include "support/browser_caption_post.h"
#include "game_mode_session.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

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

void BM_LineToFirstVoiceSample(benchmark::State& state, const Dubbing& dubbing)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) {
        state.SkipWithError(why.toUtf8().constData());
        return;
    }
    std::vector<double> latencies;
    for (auto _ : state) {
        GameModeSession session;
        if (!session.prepare(dubbing.settings) || !session.startMonitor()
            || !session.startFixture({QStringLiteral("--name-color"), QStringLiteral("#ffcc33"), QStringLiteral("--font-size"),
                                      QStringLiteral("30"), QStringLiteral("--text-rect"), QStringLiteral("0,0.55,1,0.35")})
            || !session.startProgram()) {
            state.SkipWithError("the session could not start");
            return;
        }
        (void)session.startReading();
        (void)session.show(QString::fromUtf8(dubbing.warmUp));
        if (!::tolveramin::testing::waitUntil([&] { return voiced(session) > 0; }, 90000)) {
            state.SkipWithError("reading never voiced a line");
            return;
        }
        GameModeSession::pause(2500);
        (void)session.show(QString());
        GameModeSession::pause(4000);
        const Time quietFrom = GameModeSession::Clock::now();
        GameModeSession::pause(1000);
        const double threshold = std::max(session.voicePower(quietFrom, 1.0) * 20, 1e-6);

        for (std::size_t i = 0; i < dubbing.lines; ++i) {
            const char* line = dubbing.script[i];
            // The sink is quiet again before the next line appears.
            ::tolveramin::testing::waitUntil([&] {
                return session.voicePower(GameModeSession::Clock::now() - std::chrono::milliseconds(400), 0.4) < threshold;
            }, 15000);
            const qsizetype before = voiced(session);
            const std::optional<Time> shown = session.show(QString::fromUtf8(line));
            if (!shown) continue;
            ::tolveramin::testing::waitUntil([&] { return voiced(session) > before; }, 60000);
            GameModeSession::pause(2000);
            if (const std::optional<Time> onset = session.voiceOnset(*shown, threshold))
                latencies.push_back(std::chrono::duration<double>(*onset - *shown).count());
            (void)session.show(QString());
            GameModeSession::pause(1200);
        }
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
