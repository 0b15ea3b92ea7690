// Goal: the scan loop on an unchanged zone costs under 3 % of one core (CPU seconds per
// second of reading). Measured beside it: a zone whose text changes every second, recognised
// by Tesseract. Frames come at the subtitle stream's most, 10 a second; the counter
// "cpu_per_second" is the process's CPU time (all threads) per second of wall time.
#include "core/clock.h"
#include "fakes/fake_capture_backend.h"
#include "platform/linux/tesseract_text_recognizer.h"
#include "reader/reading_settings.h"
#include "reader/scan_loop.h"
#include "reader/sleeper.h"
#include "reader/zone_reader.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

using namespace tolveramin;

// QGuiApplication reads QT_QPA_PLATFORM while it is constructed, so the variable has to be set
// before that. An application object that already exists is kept as it is.
void ensureApplication()
{
    if (QCoreApplication::instance()) return;
    if (!qEnvironmentVariableIsSet("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QGuiApplication holds a reference to argc and uses argv for as long as it
    // lives, and it is never deleted here.
    static int argc = 1;
    static char name[] = "tolveramin_bench";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

// User and system time are added over all threads of the process, so work done off the main thread
// counts too: 1 s and 250000 µs give 1.25.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Answers the scan loop so that nothing holds it up: it is running, capture is prepared at once,
// and no reason to pause is ever given. The CPU time measured is then that of reading, not of a
// real host's work.
class Host final : public ScanHost {
public:
    bool isRunning() const override { return true; }
    CaptureSource selectedSource() const override { return CaptureSource::wholeScreen(); }
    QCoro::Task<Result<void>> prepareCapture() override { co_return Result<void>{}; }
    std::optional<QString> autoPauseReason() override { return std::nullopt; }
    std::optional<QString> autoPaused() const override { return std::nullopt; }
    void setAutoPaused(const std::optional<QString>&) override {}
    void setStatus(const QString&) override {}
    std::optional<CaptureTarget> captureTarget() const override
    {
        return CaptureTarget{std::nullopt, 1, {}, QSize(1280, 720), 1.0};
    }
    std::optional<quint32> capturedWindowID() const override { return std::nullopt; }
    bool streamWindowVisible() const override { return true; }
    void checkCaptureHealth() override {}
    QCoro::Task<void> startAudioWhenStreaming() override { co_return; }
    bool livePreviewIsLive() const override { return true; }
    void refreshStillPreview() override {}
    std::optional<float> detectedPitch() const override { return std::nullopt; }
    void setDetectedPitch(std::optional<float>) override {}
    void handleCandidate(const QString& text, SteadyTime) override { texts += text.isEmpty() ? 0 : 1; }
    void addNameInks(const QList<NameInk>&) override {}
    QString lastRecognizedText() const override { return {}; }
    void logSpeed(ScanCounters&) override {}
    int texts = 0;
};

// Runs the event loop for `ms` milliseconds of wall time, sleeping while it has nothing to do.
void runEventLoop(int ms)
{
    // exec() blocks between events instead of polling, so the waiting itself adds next to nothing
    // to the CPU time being measured.
    QEventLoop events;
    QTimer::singleShot(ms, &events, &QEventLoop::quit);
    events.exec();
}

// The zone of a 1280 × 720 window with one subtitle line, as the stream delivers it.
QImage zone(const QString& line)
{
    QImage image(896, 187, QImage::Format_RGB32);
    image.fill(QColor(24, 24, 28));
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(34);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, line);
    return image;
}

// Feeder, scan loop and measurement share this thread: the timer hands frames to the fake capture,
// and everything moves on only while runEventLoop() spins the events.
void runLoop(benchmark::State& state, bool changing)
{
    ensureApplication();
    const QStringList lines{QStringLiteral("Нам нужно уходить отсюда."), QStringLiteral("Я не знаю, что тут происходит."),
                            QStringLiteral("Отойди от машины, быстро!"), QStringLiteral("Где ты был всё это время?")};
    // Drawn once up front, so that text rendering is not part of the measured CPU time.
    QList<QImage> frames;
    for (const QString& l : lines) frames << zone(l);

    FakeCaptureBackend capture;
    TesseractTextRecognizer tesseract;
    PooledZoneReader reader(tesseract, Clock::system());
    PlainReadingSettings settings;
    settings.subtitles = QStringLiteral("ru");
    settings.unique = false;
    SubtitleStream stream(capture, Clock::system());
    Host host;
    // Declared after the objects it is given, so it is destroyed before them.
    ScanLoop loop(Clock::system(), Sleeper::real(), settings, stream, reader, host);
    tesseract.prepare(ScanLoop::recognitionLanguages(settings));

    QElapsedTimer wall;
    wall.start();
    QTimer feeder;
    feeder.setInterval(100);
    QObject::connect(&feeder, &QTimer::timeout, [&] {
        // Whole seconds pick the line: at 5300 ms with four frames, 5 % 4 = 1, the second line. An
        // unchanged zone gets frame 0 each time.
        const qsizetype index = changing ? (wall.elapsed() / 1000) % frames.size() : 0;
        capture.deliver(FrameStatus::Complete, frames[index]);
    });
    loop.start();
    feeder.start();
    // Settle: the first recognition loads the engine.
    runEventLoop(1500);

    double cpu = 0, seconds = 0;
    // Taken after the settling time, so the rates below leave out the steps and recognitions of
    // the start.
    const quint64 stepsBefore = loop.steps();
    const int recognitionsBefore = loop.counters().ocrCount;
    for (auto _ : state) {
        const double cpuStart = cpuSeconds();
        QElapsedTimer t;
        t.start();
        runEventLoop(4000);
        cpu += cpuSeconds() - cpuStart;
        // The measured length is added, not the 4 s asked for, since the event loop may return
        // late.
        seconds += t.elapsed() / 1000.0;
    }
    // 0.12 CPU seconds over 4 s of wall time give 0.03, which is the 3 % limit.
    state.counters["cpu_per_second"] = cpu / seconds;
    state.counters["steps_per_second"] = double(loop.steps() - stepsBefore) / seconds;
    state.counters["recognitions_per_second"] = (loop.counters().ocrCount - recognitionsBefore) / seconds;
    // The feeder stops first, so no new frame reaches a cancelled loop; events still queued then
    // run while the objects on this stack exist.
    feeder.stop();
    loop.cancel();
    QCoreApplication::processEvents();
}

void BM_ScanLoopUnchangedZone(benchmark::State& state) { runLoop(state, false); }
void BM_ScanLoopTextChangesEverySecond(benchmark::State& state) { runLoop(state, true); }

}  // namespace

// One iteration is already a window of 4 s, so the reported time is about 4 s by design; the
// result is in the counters.
BENCHMARK(BM_ScanLoopUnchangedZone)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ScanLoopTextChangesEverySecond)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
