/*
 * Builds SubRip text from dubbed cues and stores it on disk. save() asks for a path and calls
 * write(), which gets its text from make(); make() in turn formats times with timeStamp() and
 * texts with cueText(). A failure's log text comes back through the error pointer of write(), and
 * save() logs it and posts a notice for the user.
 */
#include "video/srt_writer.h"

#include "core/atomic_file.h"
#include "core/diagnostics.h"
#include "core/file_notices.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace tolveramin {

QString SRTWriter::timeStamp(double seconds)
{
    if (!(seconds > 0)) seconds = 0;  // negative and NaN
    // Rounding to whole milliseconds before splitting lets the carry reach every field: 59.9996 s
    // becomes 60000 ms and reads 00:01:00,000.
    const auto total = static_cast<long long>(std::llround(seconds * 1000.0));
    const long long ms = total % 1000;
    const long long s = (total / 1000) % 60;
    const long long m = (total / 60000) % 60;
    const long long h = total / 3600000;
    return QString::asprintf("%02lld:%02lld:%02lld,%03lld", h, m, s, ms);
}

QString SRTWriter::cueText(const QString& text)
{
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(u'\r', u'\n');
    // The Unicode line and paragraph separators would otherwise pass the split below as ordinary
    // characters.
    unified.replace(QChar(0x2028), u'\n');
    unified.replace(QChar(0x2029), u'\n');
    QStringList lines;
    for (QString line : unified.split(u'\n')) {
        // An arrow inside a line could be read as a time line; a lone one is harmless once
        // it is a plain arrow.
        line.replace(QStringLiteral("-->"), QStringLiteral("→"));
        line = line.trimmed();
        // A blank line ends an entry in SubRip, so "a", an empty line and "b" come out as two
        // adjacent lines.
        if (!line.isEmpty()) lines.append(line);
    }
    return lines.join(u'\n');
}

QString SRTWriter::make(const QList<VideoCue>& cues)
{
    QList<VideoCue> sorted = cues;
    std::stable_sort(sorted.begin(), sorted.end(), [](const VideoCue& a, const VideoCue& b) { return a.start < b.start; });
    QString out;
    int number = 0;
    for (const VideoCue& cue : sorted) {
        if (number > 0) out += u'\n';
        ++number;
        // A cue from 2.0 to 2.3 is shown until 3.0; an end that lies before the start is lifted
        // the same way.
        const double end = std::max(cue.end, cue.start + 1.0);
        out += QString::number(number) + u'\n' + timeStamp(cue.start) + QStringLiteral(" --> ") + timeStamp(end) + u'\n';
        QString text = cueText(cue.text);
        // An entry needs a text line; an empty one would merge with the next entry.
        if (text.isEmpty()) text = QStringLiteral("…");
        out += text + u'\n';
    }
    return out;
}

bool SRTWriter::write(const QList<VideoCue>& cues, const QString& path, QString* error)
{
    const Result<void> written =
        AtomicFile::write(path, make(cues).toUtf8(), AtomicFile::Access::Default, AtomicFile::Folder::MustExist);
    if (!written && error) *error = written.failure().logText;
    return written.ok();
}

void SRTWriter::save(const QList<VideoCue>& cues, const QString& name,
                     const std::function<std::optional<QString>(const QString&)>& choosePath)
{
    if (!choosePath) return;
    const std::optional<QString> path = choosePath(name);
    // No answer and an empty path both count as cancelling, so neither is logged or announced.
    if (!path || path->isEmpty()) return;
    QString error;
    if (write(cues, *path, &error)) return;
    Diagnostics::write(QStringLiteral("srt save FAIL ") + error);
    FileNotices::shared().post(QStringLiteral("Не удалось сохранить субтитры в «%1»: нет места на диске или папка недоступна.")
                                   .arg(QFileInfo(*path).fileName()));
}

}  // namespace tolveramin
