// File mode: how fast a movie is dubbed, and how much memory a long one takes.
//  - BM_FileDubSpeed: a 60 s English movie (espeak-ng phrases with pauses, testsrc2 picture)
//    dubbed into Spanish by the file dubber over the real local voice server (voice activity,
//    recognition, voice prints, speaking). The translation step is a pass-through: it is the
//    video translator's own cost and is measured there. Counter "x_realtime": seconds of movie
//    per second of dubbing (goal: at least 5). The "*_s" counters: seconds spent waiting for
//    each kind of request (recognition requests overlap, so "listen_s" sums more than its
//    stage), and the wall time of each stage ("stage_reading_s" includes the engine's start).
//  - BM_FileDubPeakMemory/<minutes>: the same run over a fake engine that answers at once, on
//    a movie of that many minutes; counter "peak_MB" is the process's peak resident memory
//    during the run, reset before it (goal: under 300 MB and flat in the movie's length).
#include "localtts/local_voice_engine.h"
#include "video/file_dubber.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace tolveramin;

void ensureApplication()
{
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "tolveramin_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

bool ffmpeg(const QStringList& arguments)
{
    QProcess p;
    p.start("ffmpeg", QStringList{"-v", "error", "-y"} + arguments);
    return p.waitForFinished(600000) && p.exitCode() == 0;
}

// Runs a real event loop (as the program does, so that objects given up with deleteLater(),
// such as the watchers of finished pool work and their results, go) until `done` holds.
bool pumpUntil(const std::function<bool()>& done, int ms)
{
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer timer;
    timer.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || timer.elapsed() >= ms) loop.quit();
    });
    poll.start(5);
    if (!done()) loop.exec();
    return done();
}

// A movie of `seconds` whose sound is English phrases in a man's and a woman's voice with
// pauses, repeated to length.
QString speechMovie(QTemporaryDir& dir, int seconds)
{
    const QString a = dir.filePath("a.wav"), b = dir.filePath("b.wav");
    QProcess::execute("espeak-ng", {"-v", "en-us", "-w", a, "Where were you last night? I waited for you at the docks."});
    QProcess::execute("espeak-ng", {"-v", "en+f3", "-w", b, "I was at home. Next time, call me first, will you?"});
    const QString loop = dir.filePath("loop.wav");
    if (!ffmpeg({"-i", a, "-i", b, "-filter_complex",
                 "[0:a]aresample=16000,apad=pad_dur=1.2[x];[1:a]aresample=16000,apad=pad_dur=1.5[y];"
                 "[x][y]concat=n=2:v=0:a=1[out]",
                 "-map", "[out]", loop}))
        return {};
    const QString movie = dir.filePath(QStringLiteral("movie-%1.mp4").arg(seconds));
    if (!ffmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=160x120:rate=10:duration=%1").arg(seconds), "-stream_loop",
                 "-1", "-i", loop, "-t", QString::number(seconds), "-c:v", "mpeg4", "-c:a", "aac", movie}))
        return {};
    return movie;
}

double peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

FileDubber::Services fakeServices()
{
    FileDubber::Services s;
    s.waitReady = [](DubLanguage, QString) -> QCoro::Task<bool> { co_return true; };
    s.hasRecognizer = [] { return true; };
    s.vad = [](std::vector<float> samples, QString) -> QCoro::Task<Result<std::vector<float>>> {
        std::vector<float> p;
        for (std::size_t at = 0; at + 512 <= samples.size(); at += 512) {
            double e = 0;
            for (std::size_t i = at; i < at + 512; ++i) e += double(samples[i]) * samples[i];
            p.push_back(std::sqrt(e / 512) > 0.02 ? 0.9f : 0.0f);
        }
        co_return p;
    };
    s.listen = [](std::vector<float>, QString, QString) -> QCoro::Task<Result<FileDubber::Hearing>> {
        co_return FileDubber::Hearing{"hello there", "en", std::vector<float>{1, 0}, 0.2f};
    };
    s.synthesize = [](QString, DubLanguage, std::optional<QString>) -> QCoro::Task<Result<FileDubber::Speech>> {
        FileDubber::Speech speech;
        speech.samples.resize(24000 * 2);
        for (std::size_t i = 0; i < speech.samples.size(); ++i) speech.samples[i] = 0.3f * float(std::sin(double(i) * 0.05));
        co_return std::move(speech);
    };
    s.translate = [](QString text, QString, DubLanguage, Gender, FileDubber::Context) -> QCoro::Task<Result<QString>> {
        co_return text;
    };
    return s;
}

void BM_FileDubSpeed(benchmark::State& state)
{
    ensureApplication();
    if (QStandardPaths::findExecutable("ffmpeg").isEmpty()) return state.SkipWithError("ffmpeg is not installed");
    QTemporaryDir dir;
    const QString movie = speechMovie(dir, 60);
    if (movie.isEmpty()) return state.SkipWithError("the fixture movie could not be made");
    LocalVoiceEngine::Options engineOptions;
    engineOptions.paths.base = dir.filePath("LocalTTS");
    engineOptions.paths.program = QString::fromStdString(
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tolveramin-voiced").string());
    engineOptions.setting = [](const QString&, const QString& fallback) { return fallback; };
    LocalVoiceEngine engine(engineOptions);
    if (!engine.isInstalled() || !engine.hasWhisper()) return state.SkipWithError("the local voices or recognition are missing");

    FileDubber::Services s = fakeServices();
    LocalVoiceEngine* local = &engine;
    // Where the time goes: the seconds spent waiting for each kind of request.
    auto spent = std::make_shared<std::map<std::string, double>>();
    s.waitReady = [local, spent](DubLanguage language, QString quality) -> QCoro::Task<bool> {
        QElapsedTimer t;
        t.start();
        const bool ready = co_await local->waitReady(language, quality);
        (*spent)["ready_s"] += double(t.nsecsElapsed()) / 1e9;
        co_return ready;
    };
    s.vad = [local, spent](std::vector<float> samples, QString stream) -> QCoro::Task<Result<std::vector<float>>> {
        QElapsedTimer t;
        t.start();
        Result<std::vector<float>> p = co_await local->vad(std::move(samples), stream);
        (*spent)["vad_s"] += double(t.nsecsElapsed()) / 1e9;
        co_return p;
    };
    s.listen = [local, spent](std::vector<float> samples, QString language, QString quality) -> QCoro::Task<Result<FileDubber::Hearing>> {
        QElapsedTimer t;
        t.start();
        Result<LocalHearing> heard = co_await local->listen(std::move(samples), language, "whisper", false, true, quality);
        (*spent)["listen_s"] += double(t.nsecsElapsed()) / 1e9;
        if (!heard) co_return heard.failure();
        co_return FileDubber::Hearing{heard->text, heard->language, heard->embedding, heard->female};
    };
    s.synthesize = [local, spent](QString text, DubLanguage language, std::optional<QString> voice) -> QCoro::Task<Result<FileDubber::Speech>> {
        QElapsedTimer t;
        t.start();
        Result<LocalSpeech> speech = co_await local->synthesize(text, language, voice);
        (*spent)["speak_s"] += double(t.nsecsElapsed()) / 1e9;
        if (!speech) co_return speech.failure();
        co_return FileDubber::Speech{std::move(speech->samples), speech->rate};
    };
    FileDubber dubber(s);
    FileDubber::Choice choice;
    choice.target = DubLanguage::Spanish;
    choice.quality = "fast";
    // The wall time of each stage of the run ("reading" includes the engine's start).
    QElapsedTimer stageTimer;
    QString stage;
    QObject::connect(&dubber, &FileDubber::stageChanged, [&] {
        const QString now = dubber.stageName();
        if (now == stage) return;
        if (!stage.isEmpty() && stage != "idle") (*spent)[("stage_" + stage + "_s").toStdString()] += double(stageTimer.nsecsElapsed()) / 1e9;
        stage = now;
        stageTimer.restart();
    });
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        dubber.start(movie, dir.filePath("out.mp4"), choice);
        if (!pumpUntil([&] { return !dubber.isRunning(); }, 300000)) return state.SkipWithError("the dub did not end");
        if (dubber.currentStage().kind != FileDubber::StageKind::Done)
            return state.SkipWithError(dubber.stageMessage().toStdString().c_str());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.counters["x_realtime"] = 60.0 / (double(timer.nsecsElapsed()) / 1e9);
        state.counters["phrases"] = double(dubber.cues().size());
        for (const auto& [what, seconds] : *spent) state.counters[what] = seconds;
    }
    engine.stop();
    pumpUntil([&] { return !engine.isRunning(); }, 5000);
}
BENCHMARK(BM_FileDubSpeed)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_FileDubPeakMemory(benchmark::State& state)
{
    ensureApplication();
    if (QStandardPaths::findExecutable("ffmpeg").isEmpty()) return state.SkipWithError("ffmpeg is not installed");
    QTemporaryDir dir;
    const int minutes = int(state.range(0));
    const QString movie = speechMovie(dir, minutes * 60);
    if (movie.isEmpty()) return state.SkipWithError("the fixture movie could not be made");
    FileDubber dubber(fakeServices());
    FileDubber::Choice choice;
    choice.target = DubLanguage::Spanish;
    for (auto _ : state) {
        resetPeak();
        const double before = peakMegabytes();
        dubber.start(movie, dir.filePath("out.mp4"), choice);
        if (!pumpUntil([&] { return !dubber.isRunning(); }, 600000)) return state.SkipWithError("the dub did not end");
        if (dubber.currentStage().kind != FileDubber::StageKind::Done)
            return state.SkipWithError(dubber.stageMessage().toStdString().c_str());
        state.counters["peak_MB"] = peakMegabytes();
        state.counters["before_MB"] = before;
        state.counters["phrases"] = double(dubber.cues().size());
    }
}
BENCHMARK(BM_FileDubPeakMemory)->Arg(2)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
