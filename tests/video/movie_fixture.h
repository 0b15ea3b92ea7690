#pragma once

// Small movies made with the ffmpeg program for the file dubber's tests, and ffprobe's view of
// a written one.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <vector>

namespace tolveramin::testing {

inline bool haveFfmpeg()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty();
}

// Runs ffmpeg quietly with the arguments (the output last); true when it succeeded.
inline bool ffmpeg(const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A picture of `seconds` (testsrc2, 160×120, 10 frames a second, MPEG-4 part 2) with the given
// lavfi audio sources as separate tracks, in `path` (its extension picks the container).
inline bool makeMovie(const QString& path, double seconds, const QStringList& audioSources, const QString& audioCodec = "aac")
{
    QStringList a{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc2=size=160x120:rate=10:duration=%1").arg(seconds)};
    for (const QString& source : audioSources)
        a << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i") << source;
    a << QStringLiteral("-map") << QStringLiteral("0:v");
    for (int i = 0; i < audioSources.size(); ++i) a << QStringLiteral("-map") << QStringLiteral("%1:a").arg(i + 1);
    a << QStringLiteral("-c:v") << QStringLiteral("mpeg4") << QStringLiteral("-c:a") << audioCodec
      << QStringLiteral("-t") << QString::number(seconds) << path;
    return ffmpeg(a);
}

inline QJsonObject probe(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                                        QStringLiteral("-show_format"), QStringLiteral("-count_packets"),
                                        QStringLiteral("-of"), QStringLiteral("json"), path});
    if (!p.waitForFinished(30000)) return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

inline QJsonArray streamsOf(const QJsonObject& probed, const QString& type)
{
    QJsonArray out;
    for (const QJsonValue& s : probed.value(QStringLiteral("streams")).toArray())
        if (s.toObject().value(QStringLiteral("codec_type")).toString() == type) out.append(s);
    return out;
}

inline double rotationOf(const QJsonObject& stream)
{
    for (const QJsonValue& side : stream.value(QStringLiteral("side_data_list")).toArray())
        if (side.toObject().contains(QStringLiteral("rotation"))) return side.toObject().value(QStringLiteral("rotation")).toDouble();
    return 0;
}

// The times of an SRT file's cues, in seconds, in the file's order.
struct SrtCue {
    double start, end;
};
inline std::vector<SrtCue> srtCues(const QString& srt)
{
    std::vector<SrtCue> out;
    static const QRegularExpression line(QStringLiteral(R"((\d\d):(\d\d):(\d\d),(\d\d\d) --> (\d\d):(\d\d):(\d\d),(\d\d\d))"));
    for (auto it = line.globalMatch(srt); it.hasNext();) {
        const auto m = it.next();
        const auto t = [&](int k) {
            return m.captured(k).toDouble() * 3600 + m.captured(k + 1).toDouble() * 60 + m.captured(k + 2).toDouble()
                   + m.captured(k + 3).toDouble() / 1000;
        };
        out.push_back({t(1), t(5)});
    }
    return out;
}

}  // namespace tolveramin::testing
