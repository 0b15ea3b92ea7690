// Zone recognition with Tesseract: one 1600 × 200 two-line zone on one core, pictures of the
// hard-scene set, and the start-up of an engine per language set.
#include "platform/hard_scene_fixtures.h"
#include "platform/linux/tesseract_text_recognizer.h"
#include "platform/rendered_subtitle.h"
#include "reader/zone_recognition.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace tolveramin;

// One core, as on a busy gaming machine. OpenMP takes its thread limit from the environment when
// the program starts, before any benchmark runs: set later, it leaves Tesseract's network on every
// core. So a program started without it starts itself again with it, before its first benchmark.
const bool oneCore = [] {
    if (qgetenv("OMP_THREAD_LIMIT") == "1") return true;
    setenv("OMP_THREAD_LIMIT", "1", 1);
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    for (std::string arg; std::getline(cmdline, arg, '\0');) args.push_back(arg);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (!args.empty()) execv("/proc/self/exe", argv.data());
    return false;  // not started again: the readings run on every core
}();

// Fonts need the application object; the benchmark program has none of its own.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "tolveramin_bench";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance()) return;
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(argc, argv);
}

QImage twoLineZone()
{
    testing::SubtitleSpec spec;
    spec.lines = {QStringLiteral("Мы почти пришли, держись рядом со мной,"), QStringLiteral("здесь бывает опасно по ночам.")};
    spec.pixelSize = 40;
    return testing::renderSubtitle(spec).image;
}

void BM_RecognizeTwoLineZone(benchmark::State& state)
{
    ensureApplication();
    static TesseractTextRecognizer recognizer;
    const QImage zone = twoLineZone();
    const ZoneRecognitionParams params{true, 0.12, {QStringLiteral("ru-RU"), QStringLiteral("en-US")}, true};
    (void)ZoneRecognition::recognize(recognizer, zone, params, SteadyTime{});  // the engine's start is not measured here
    QString text;
    for (auto _ : state) {
        auto reading = ZoneRecognition::recognize(recognizer, zone, params, SteadyTime{});
        if (reading.ok()) text = reading->text;
        benchmark::DoNotOptimize(text);
    }
    state.SetLabel(text.toStdString());
}
// "Time" is the wall clock; "CPU" is the whole process's, which is the recognizer's worker
// here and tells the cost also on a machine busy with other work.
BENCHMARK(BM_RecognizeTwoLineZone)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The picture of the hard-scene set named `file`; none (the benchmark skipped) where the set has
// no such picture.
std::optional<testing::SceneCase> hardScene(benchmark::State& state, const char* file)
{
    std::optional<testing::SceneCase> found = testing::sceneCase(file);
    if (!found) state.SkipWithError("no such picture in the hard-scene set");
    return found;
}

QImage hardScenePicture(const testing::SceneCase& scene)
{
    return testing::renderSubtitle(scene.spec).image.convertToFormat(QImage::Format_RGB32);
}

// The recognizer alone over pictures of the hard-scene set, one of each way they are read: a flat
// dark ground (one reading), an outlined line over a bright scene, over a busy one, over bright
// shapes, a coloured speaker's name, and a name over a ground out of focus (the fill's readings).
// Each in its own languages, the engines loaded and warm; the label is what was read.
void BM_RecognizeHardScene(benchmark::State& state, const char* file)
{
    ensureApplication();
    static TesseractTextRecognizer recognizer;
    const std::optional<testing::SceneCase> found = hardScene(state, file);
    if (!found) return;
    const QImage zone = hardScenePicture(*found);
    const RecognitionOptions options{RecognitionLevel::Accurate, found->recognitionLanguages};
    recognizer.prepare(found->recognitionLanguages);
    (void)recognizer.recognize(zone, options);
    QStringList text;
    for (auto _ : state) {
        const Result<QList<RecognizedLine>> lines = recognizer.recognize(zone, options);
        text.clear();
        if (lines.ok()) {
            for (const RecognizedLine& line : lines.value()) text.append(line.text);
        }
        benchmark::DoNotOptimize(text);
    }
    state.SetLabel(text.join(QStringLiteral(" | ")).toStdString());
}
#define TOLVERAMIN_HARD_SCENE(kind, file)                                                               \
    BENCHMARK_CAPTURE(BM_RecognizeHardScene, kind, file)->Unit(benchmark::kMillisecond)->UseRealTime() \
        ->MeasureProcessCPUTime()->Repetitions(3)->ReportAggregatesOnly(true)
TOLVERAMIN_HARD_SCENE(dark, "dark-00-ru.png");
TOLVERAMIN_HARD_SCENE(bright, "bright-01-ru.png");
TOLVERAMIN_HARD_SCENE(busy, "busy-02-ru.png");
TOLVERAMIN_HARD_SCENE(shapes, "shapes-14-pt.png");
TOLVERAMIN_HARD_SCENE(name, "name-17-pt.png");
TOLVERAMIN_HARD_SCENE(name_blur, "name-blur-08-en.png");
#undef TOLVERAMIN_HARD_SCENE

// The preparation alone, in each polarity, of pictures of the hard-scene set read by their
// outline: over a bright scene, over a busy one, and a name over a ground out of focus.
void BM_PrepareHardScene(benchmark::State& state, const char* file)
{
    ensureApplication();
    const std::optional<testing::SceneCase> found = hardScene(state, file);
    if (!found) return;
    const QImage zone = hardScenePicture(*found);
    const auto polarity = TesseractTextRecognizer::Polarity(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(TesseractTextRecognizer::preparedImage(zone, RecognitionLevel::Accurate, polarity));
}
#define TOLVERAMIN_PREPARE_HARD_SCENE(kind, file)                                  \
    BENCHMARK_CAPTURE(BM_PrepareHardScene, kind, file)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)
TOLVERAMIN_PREPARE_HARD_SCENE(bright, "bright-01-ru.png");
TOLVERAMIN_PREPARE_HARD_SCENE(busy, "busy-02-ru.png");
TOLVERAMIN_PREPARE_HARD_SCENE(name_blur, "name-blur-08-en.png");
#undef TOLVERAMIN_PREPARE_HARD_SCENE

// A fresh recognizer and its first (tiny) recognition: loading the models of one language set.
void BM_LanguageSetStartup(benchmark::State& state, QStringList languages)
{
    ensureApplication();
    QImage tiny(64, 24, QImage::Format_RGB32);
    tiny.fill(Qt::black);
    for (auto _ : state) {
        TesseractTextRecognizer recognizer;
        benchmark::DoNotOptimize(recognizer.recognize(tiny, {RecognitionLevel::Accurate, languages}));
    }
    state.SetLabel(TesseractTextRecognizer::languageSet(languages, TesseractTextRecognizer().installedLanguages()).toStdString());
}
BENCHMARK_CAPTURE(BM_LanguageSetStartup, ru_en, QStringList{"ru-RU", "en-US"})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_LanguageSetStartup, uk_ru_en, QStringList{"uk-UA", "ru-RU", "en-US"})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_LanguageSetStartup, auto_set, QStringList{"auto"})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_LanguageSetStartup, video_all_installed,
                  QStringList{"en-US", "ru-RU", "uk-UA", "de-DE", "fr-FR", "es-ES", "it-IT", "pt-BR"})
    ->Unit(benchmark::kMillisecond)->Iterations(3);

// The price of more languages per frame: the same zone read with each set.
void BM_RecognizeWithSet(benchmark::State& state, QStringList languages)
{
    ensureApplication();
    static TesseractTextRecognizer recognizer;
    const QImage zone = twoLineZone();
    (void)recognizer.recognize(zone, {RecognitionLevel::Accurate, languages});
    for (auto _ : state) benchmark::DoNotOptimize(recognizer.recognize(zone, {RecognitionLevel::Accurate, languages}));
}
BENCHMARK_CAPTURE(BM_RecognizeWithSet, auto_set, QStringList{"auto"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RecognizeWithSet, video_all_installed,
                  QStringList{"en-US", "ru-RU", "uk-UA", "de-DE", "fr-FR", "es-ES", "it-IT", "pt-BR"})
    ->Unit(benchmark::kMillisecond);

// The preparation alone, of an outlined line over a bright scene (the common hard case): by
// the ground, by what the outline encloses, and with the fill's dim edges counted as fill.
void BM_PrepareOutlinedZone(benchmark::State& state)
{
    ensureApplication();
    testing::SubtitleSpec spec;
    spec.lines = {QStringLiteral("Мы почти пришли, держись рядом со мной.")};
    spec.pixelSize = 32;
    spec.backdrop = testing::Backdrop::Bright;
    spec.outline = QColor(Qt::black);
    const QImage zone = testing::renderSubtitle(spec).image;
    const auto polarity = TesseractTextRecognizer::Polarity(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(TesseractTextRecognizer::preparedImage(zone, RecognitionLevel::Accurate, polarity));
}
BENCHMARK(BM_PrepareOutlinedZone)
    ->Arg(int(TesseractTextRecognizer::Polarity::ByGround))
    ->Arg(int(TesseractTextRecognizer::Polarity::EnclosedLight))
    ->Arg(int(TesseractTextRecognizer::Polarity::EnclosedWide))
    ->Unit(benchmark::kMillisecond);

}  // namespace
