// Goal: under 20 µs for one handle() call on a typical line: a subtitle on screen read again
// at the recognition pace, several times a second.
#include "core/clock.h"
#include "reader/line_assembler.h"
#include "reader/line_assembly_context.h"
#include "reader/line_sink.h"
#include "reader/speaker_labels.h"
#include "reader/text_repair.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tolveramin;

// Time stands still until advance() is called, so the assembler sees the same gap between readings
// however fast the benchmark loop runs.
class StepClock final : public Clock {
public:
    SteadyTime now() const override { return m_now; }
    WallTime wallNow() const override { return WallTime{}; }
    void advance(double seconds) { m_now += fromSeconds(seconds); }

private:
    // Starts 1000 hours past the clock's zero point, which Context gives as the start of the
    // video, so that start lies far in the past.
    SteadyTime m_now = SteadyTime{} + std::chrono::hours(1000);
};

// Fixed answers for the assembler; only the video flag differs between the two benchmarks.
class Context final : public LineAssemblyContext {
public:
    bool isRunning() const override { return true; }
    bool videoMode() const override { return video; }
    QString gameSubtitles() const override { return QStringLiteral("ru"); }
    QString videoSource() const override { return QStringLiteral("auto"); }
    DubLanguage dubLanguage() const override { return DubLanguage::Russian; }
    bool namedOnly() const override { return false; }
    bool useAudioDetection() const override { return false; }
    QStringList characterNames() const override { return {}; }
    SteadyTime videoStartedAt() const override { return SteadyTime{}; }
    SpeechShare speechShare(SteadyTime, SteadyTime) const override { return {}; }
    bool video = false;
};

// Drops whatever the assembler hands on, so speaking and display add nothing to the measured time.
class Sink final : public LineSink {
public:
    void speakLine(const QString&, SteadyTime, SteadyTime, bool) override {}
    void videoPhrase(const VideoPhrase&) override {}
    void showRecognized(const QString&) override {}
    void forgetSpokenLine() override {}
};

// Returns the text unchanged, so the misread letters of kMisread reach the assembler as they are.
class Repair final : public TextRepair {
public:
    QString fixRecognition(const QString& text, bool) const override { return text; }
    void prefetchEnglish(const QString&, DubLanguage, const QSet<QString>&) override {}
};

class Labels final : public SpeakerLabels {
public:
    SpeakerSplit split(const QString& line) const override
    {
        // In kLine the colon is at index 7, so the name is the first 7 characters and the text
        // starts at 9. The test below covers no separator (-1), an empty name (0) and a prefix
        // over 30 characters; the whole line is then text without a speaker.
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        if (colon <= 0 || colon > 30) return {std::nullopt, line};
        return {line.left(colon), line.mid(colon + 2)};
    }
    QStringList lines(const QString& text) const override { return {text}; }
};

const QString kLine = QStringLiteral(
    "Джейсон: Я не знаю, что за чертовщина тут происходит, но нам нужно уходить отсюда");
// Differs from kLine in three letters, one in each of three words; the speaker's name and the
// length stay the same.
const QString kMisread = QStringLiteral(
    "Джейсон: Я не знаю, что за чертовшина тут пройсходит, но нам нужна уходить отсюда");

void readAgain(benchmark::State& state, bool video)
{
    StepClock clock;
    Context context;
    context.video = video;
    Sink sink;
    Repair repair;
    Labels labels;
    LineAssembler assembler(clock, context, sink, repair, labels);
    // Confirm and settle the line first; what is measured is the line staying on screen,
    // read with and without small recognition differences.
    for (int i = 0; i < 20; ++i) {
        // Twenty readings 0.2 s apart make 4 s of simulated time before measuring starts.
        clock.advance(0.2);
        assembler.handle(kLine);
    }
    // The first measured reading is kLine, then the two texts alternate, so from the second
    // iteration on each text differs from the one before it.
    bool misread = false;
    for (auto _ : state) {
        clock.advance(0.2);
        assembler.handle(misread ? kMisread : kLine);
        misread = !misread;
    }
}

void BM_LineAssemblerGameLineOnScreen(benchmark::State& state) { readAgain(state, false); }
BENCHMARK(BM_LineAssemblerGameLineOnScreen);

void BM_LineAssemblerVideoCaptionOnScreen(benchmark::State& state) { readAgain(state, true); }
BENCHMARK(BM_LineAssemblerVideoCaptionOnScreen);

}  // namespace
