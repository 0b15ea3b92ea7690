// File mode of the real program: "tolveramin --dub-file in.mp4 out.mp4" on a movie made here
// (the testsrc2 picture, English speech from espeak-ng in a man's and a woman's voice with
// pauses between the phrases, repeated to the movie's length), dubbed into Spanish with the
// local voice server and the on-device translator. Run under scripts/test-env, or with
// QT_QPA_PLATFORM=offscreen and a sound server.
//
// BM_DubFileCommandLine/<minutes> reports:
//  - x_realtime: seconds of movie per second of dubbing, from the command line's start line to
//    its end line (the program's own two-second wait before a dub is left out);
//  - program_peak_MB, voiced_peak_MB: the peak resident memory (VmHWM) of the program and of
//    its voice server over the whole run; voiced_family_peak_MB: the most that the voice server
//    and its recognition workers took together, each by its proportional share (Pss: the model
//    pages the workers share with the server count once), sampled as the run goes; workers: how
//    many recognition workers the server had;
//  - program_MB_at_2min, voiced_family_MB_at_2min, …_at_end: their memory when the voiced
//    phrases reached the movie's second minute and when the last one was voiced, to show that
//    nothing grows with the part of the movie already dubbed;
//  - phase_*_s: wall time between the run's log lines (reading and speech detection up to the
//    segment count, recognition up to the speaker lines, the phrases up to the last one, mixing
//    and export up to the closing line); busy_*_s: the time each kind of work took, summed over
//    its requests, as the program logs it (the work overlaps, so these add up to more than the
//    wall time);
//  - program_cpu_s, voiced_cpu_s: processor seconds the program and the voice server with its
//    workers used up to the end line, which the machine's load does not change much;
//    program_cpu_to_listen_s, program_cpu_to_phrases_s: the program's up to the segment count
//    and up to the speaker lines; voiced_cpu_to_…_s the same for the voice server alone, without
//    its recognition workers;
//  - load1_start, load1_end: the machine's one-minute load average before and after the run.
// The output is checked as the end-to-end test does: the picture copied packet for packet, one
// AAC stereo 48 kHz track of the movie's length, and an SRT file with one cue per voiced phrase,
// in order.
#include "game_mode_session.h"
#include "video/movie_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace tolveramin {
namespace {

using testing::GameModeSession;

// A file of /proc as text; empty when the process is gone (a read then fails with ESRCH).
std::string procText(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

double loadAverage()
{
    std::istringstream in(procText("/proc/loadavg"));
    double one = 0;
    in >> one;
    return one;
}

// A field of /proc/<pid>/status in megabytes ("VmRSS", "VmHWM"), or nothing when gone.
std::optional<double> statusMegabytes(qint64 pid, const char* field)
{
    std::istringstream status(procText("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
    return std::nullopt;
}

// The proportional share of resident memory (Pss) of a process in megabytes: pages shared
// with other processes count in part.
double proportionalMegabytes(qint64 pid)
{
    std::istringstream rollup(procText("/proc/" + std::to_string(pid) + "/smaps_rollup"));
    std::string line;
    while (std::getline(rollup, line))
        if (line.rfind("Pss:", 0) == 0) return std::stod(line.substr(4)) / 1024.0;
    return 0;
}

// The children of `parent` whose name starts with tolveramin-voi (the voice server of the
// program, the recognition workers of the voice server).
std::vector<qint64> voiceChildrenOf(qint64 parent)
{
    std::vector<qint64> out;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number) continue;
        const std::string all = procText("/proc/" + entry.toStdString() + "/stat");
        const auto open = all.find('('), close = all.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        if (all.substr(open + 1, close - open - 1).rfind("tolveramin-voi", 0) != 0) continue;
        std::istringstream rest(all.substr(close + 2));
        std::string state;
        qint64 ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent) out.push_back(pid);
    }
    return out;
}
std::optional<qint64> voiceServerOf(qint64 parent)
{
    const std::vector<qint64> found = voiceChildrenOf(parent);
    if (found.empty()) return std::nullopt;
    return found.front();
}
// Processor seconds a process has used (user and system), 0 when it is gone.
double cpuSeconds(qint64 pid)
{
    const std::string all = procText("/proc/" + std::to_string(pid) + "/stat");
    const auto close = all.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stod(field);
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

// The voice server with its workers, by proportional share.
double familyMegabytes(qint64 server)
{
    double sum = proportionalMegabytes(server);
    for (qint64 worker : voiceChildrenOf(server)) sum += proportionalMegabytes(worker);
    return sum;
}

bool speak(const QString& voice, const QString& text, const QString& wav)
{
    return QProcess::execute(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), voice, QStringLiteral("-w"), wav, text}) == 0;
}

// Four phrases, a man and a woman taking turns, each followed by its pause; repeated to
// `seconds` under the test picture.
QString makeMovie(const QTemporaryDir& dir, int seconds)
{
    const auto at = [&](const QString& name) { return dir.filePath(name); };
    const struct {
        const char* voice;
        const char* text;
        double pause;
    } lines[] = {
        {"en-us", "Where were you last night? I waited for you at the docks.", 1.2},
        {"en+f3", "I was at home. Next time, call me first, will you?", 1.5},
        {"en-us", "The boat leaves at dawn, and we still have no captain.", 0.9},
        {"en+f3", "Then we find one tonight. Bring the money and the maps.", 2.0},
    };
    QStringList inputs, filter;
    QString concat;
    for (int i = 0; i < 4; ++i) {
        const QString wav = at(QStringLiteral("line%1.wav").arg(i));
        if (!speak(QString::fromLatin1(lines[i].voice), QString::fromLatin1(lines[i].text), wav)) return {};
        inputs << QStringLiteral("-i") << wav;
        filter << QStringLiteral("[%1:a]aresample=16000,apad=pad_dur=%2[l%1]").arg(i).arg(lines[i].pause);
        concat += QStringLiteral("[l%1]").arg(i);
    }
    const QString loop = at(QStringLiteral("loop.wav"));
    if (!testing::ffmpeg(inputs + QStringList{QStringLiteral("-filter_complex"),
                                              filter.join(u';') + u';' + concat + QStringLiteral("concat=n=4:v=0:a=1[out]"),
                                              QStringLiteral("-map"), QStringLiteral("[out]"), loop}))
        return {};
    const QString movie = at(QStringLiteral("movie-%1.mp4").arg(seconds));
    if (!testing::ffmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=160x120:rate=10:duration=%1").arg(seconds),
                          "-stream_loop", "-1", "-i", loop, "-t", QString::number(seconds), "-c:v", "mpeg4", "-c:a", "aac",
                          movie}))
        return {};
    return movie;
}


// What the output must be; empty when it is right.
std::string checkOutput(const QString& input, const QString& output, int phrases)
{
    const QJsonObject in = testing::probe(input);
    const QJsonObject out = testing::probe(output);
    const QJsonArray video = testing::streamsOf(out, "video");
    if (video.size() != 1) return "the output has no single video stream";
    const QJsonObject source = testing::streamsOf(in, "video")[0].toObject();
    if (video[0]["codec_name"] != source["codec_name"] || video[0]["nb_read_packets"] != source["nb_read_packets"])
        return "the picture was not copied packet for packet";
    const QJsonArray audio = testing::streamsOf(out, "audio");
    if (audio.size() != 1 || audio[0]["codec_name"].toString() != "aac" || audio[0]["channels"].toInt() != 2
        || audio[0]["sample_rate"].toString() != "48000")
        return "the output's sound is not one AAC stereo 48 kHz track";
    const double length = in["format"]["duration"].toString().toDouble();
    if (std::abs(out["format"]["duration"].toString().toDouble() - length) > 0.15) return "the output's length differs";
    QString srtPath = output;
    srtPath.replace(QRegularExpression(QStringLiteral("\\.mp4$")), QStringLiteral(".srt"));
    QFile srt(srtPath);
    if (!srt.open(QIODevice::ReadOnly)) return "no subtitle file";
    const std::vector<testing::SrtCue> cues = testing::srtCues(QString::fromUtf8(srt.readAll()));
    if (int(cues.size()) != phrases) return "the subtitle file has " + std::to_string(cues.size()) + " cues for "
                                            + std::to_string(phrases) + " phrases";
    for (std::size_t i = 1; i < cues.size(); ++i)
        if (cues[i].start < cues[i - 1].end - 1e-6 && cues[i].start < cues[i - 1].start + 1.0)
            return "the cues are out of order";
    return {};
}

void BM_DubFileCommandLine(benchmark::State& state)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) return state.SkipWithError(why.toStdString().c_str());
    if (!testing::haveFfmpeg()) return state.SkipWithError("ffmpeg is not installed");
    const int seconds = int(state.range(0)) * 60;
    QTemporaryDir dir;
    const QString movie = makeMovie(dir, seconds);
    if (movie.isEmpty()) return state.SkipWithError("the movie could not be made");

    for (auto _ : state) {
        GameModeSession session;
        if (!session.prepare({{"dubLanguage", "spanish"}})) return state.SkipWithError("no session folder");
        const QString output = dir.filePath(QStringLiteral("dubbed.mp4"));
        QFile::remove(output);
        QProcessEnvironment env = session.homeEnvironment();
        if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
        const QString logPath = session.path("data/TOLVERAMIN/diagnostics.log");

        state.counters["load1_start"] = loadAverage();
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(GameModeSession::binary("tolveramin"), {"--dub-file", movie, output});
        if (!program.waitForStarted(10000)) return state.SkipWithError("the program did not start");

        QElapsedTimer clock;
        clock.start();
        QString said;
        qint64 logRead = 0;
        std::optional<qint64> voiced;
        std::optional<double> began, segmented, spoken, lastPhrase, ended;
        std::map<std::string, double> at;  // movie minute → program / voiced megabytes
        std::map<std::string, double> busy, cpu;
        double voicedPeak = 0, programPeak = 0, familyPeak = 0;
        std::size_t workers = 0;
        qint64 nextShare = 0;
        int phrases = 0;
        static const QRegularExpression phraseLine(QStringLiteral(R"(file dub \d+ ([\d.]+)–([\d.]+)s)"));
        static const QRegularExpression busyItem(QStringLiteral(R"((\w+) ([\d.]+)s)"));
        const auto sample = [&](const std::string& name) {
            at["program_MB_" + name] = statusMegabytes(program.processId(), "VmRSS").value_or(0);
            if (voiced) at["voiced_family_MB_" + name] = familyMegabytes(*voiced);
        };
        const bool finished = testing::waitUntil(
            [&] {
                said += QString::fromLocal8Bit(program.readAll());
                if (!began && said.contains(QStringLiteral("Дубляж файла"))) began = clock.elapsed() / 1000.0;
                if (!voiced) voiced = voiceServerOf(program.processId());
                // The shares are counted once a second: reading them walks every page.
                if (voiced && clock.elapsed() >= nextShare) {
                    nextShare = clock.elapsed() + 1000;
                    familyPeak = std::max(familyPeak, familyMegabytes(*voiced));
                    workers = std::max(workers, voiceChildrenOf(*voiced).size());
                }
                if (voiced) voicedPeak = std::max(voicedPeak, statusMegabytes(*voiced, "VmHWM").value_or(0));
                programPeak = std::max(programPeak, statusMegabytes(program.processId(), "VmHWM").value_or(0));
                QFile log(logPath);
                if (log.open(QIODevice::ReadOnly) && log.size() > logRead) {
                    log.seek(logRead);
                    const QByteArray more = log.readAll();
                    const qsizetype lastBreak = more.lastIndexOf('\n');
                    if (lastBreak >= 0) {
                        logRead += lastBreak + 1;
                        const double now = clock.elapsed() / 1000.0;
                        for (const QByteArray& raw : more.left(lastBreak).split('\n')) {
                            const QString line = QString::fromUtf8(raw);
                            if (line.contains(QStringLiteral(" speech segments"))) segmented = now;
                            if (line.contains(QStringLiteral(" speech segments"))) {
                                cpu["program_cpu_to_listen_s"] = cpuSeconds(program.processId());
                                if (voiced) cpu["voiced_cpu_to_listen_s"] = cpuSeconds(*voiced);
                            }
                            if (line.contains(QStringLiteral("file dub speaker")) && !spoken) {
                                spoken = now;
                                cpu["program_cpu_to_phrases_s"] = cpuSeconds(program.processId());
                                if (voiced) cpu["voiced_cpu_to_phrases_s"] = cpuSeconds(*voiced);
                            }
                            if (const auto m = phraseLine.match(line); m.hasMatch()) {
                                lastPhrase = now;
                                ++phrases;
                                if (m.captured(1).toDouble() >= 120 && !at.count("program_MB_at_2min")) sample("at_2min");
                            }
                            if (const qsizetype k = line.indexOf(QStringLiteral("file dub times: ")); k >= 0)
                                for (auto it = busyItem.globalMatch(line.mid(k + 16)); it.hasNext();) {
                                    const auto m = it.next();
                                    busy["busy_" + m.captured(1).toStdString() + "_s"] = m.captured(2).toDouble();
                                }
                            if (line.contains(QStringLiteral("file dub done:"))) {
                                sample("at_end");
                                cpu["program_cpu_s"] = cpuSeconds(program.processId());
                                if (voiced) {
                                    double sum = cpuSeconds(*voiced);
                                    for (qint64 worker : voiceChildrenOf(*voiced)) sum += cpuSeconds(worker);
                                    cpu["voiced_cpu_s"] = sum;
                                }
                            }
                        }
                    }
                }
                const bool over = said.contains("Дубляж готов") || said.contains("Дубляж не удался")
                                  || program.state() != QProcess::Running;
                if (over && !ended) ended = clock.elapsed() / 1000.0;
                return over;
            },
            seconds * 20 * 1000 + 120000, 50000);
        QProcess quit;
        quit.setProcessEnvironment(env);
        quit.start(GameModeSession::binary("tolveramin"), {"--quit"});
        quit.waitForFinished(20000);
        if (!program.waitForFinished(20000)) program.kill();
        state.counters["load1_end"] = loadAverage();
        if (!finished || !said.contains("tolveramin: Дубляж готов: " + output))
            return state.SkipWithError(("the dub did not finish: " + said.right(600)).toStdString().c_str());
        const std::string wrong = checkOutput(movie, output, phrases);
        if (!wrong.empty()) return state.SkipWithError(wrong.c_str());

        const double wall = *ended - began.value_or(0);
        state.SetIterationTime(wall);
        state.counters["x_realtime"] = seconds / wall;
        state.counters["phrases"] = phrases;
        state.counters["program_peak_MB"] = programPeak;
        state.counters["voiced_peak_MB"] = voicedPeak;
        state.counters["voiced_family_peak_MB"] = familyPeak;
        state.counters["workers"] = double(workers);
        for (const auto& [name, value] : at) state.counters[name] = value;
        for (const auto& [name, value] : busy) state.counters[name] = value;
        for (const auto& [name, value] : cpu) state.counters[name] = value;
        if (began && segmented) state.counters["phase_read_vad_s"] = *segmented - *began;
        if (segmented && spoken) state.counters["phase_listen_s"] = *spoken - *segmented;
        if (spoken && lastPhrase) state.counters["phase_phrases_s"] = *lastPhrase - *spoken;
        if (lastPhrase) state.counters["phase_mix_export_s"] = *ended - *lastPhrase;
    }
}
BENCHMARK(BM_DubFileCommandLine)->Arg(10)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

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
