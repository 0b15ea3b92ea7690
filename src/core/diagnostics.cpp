/*
 * Appends time-stamped lines to a size-limited log file. The line is composed before the lock is
 * taken; the size check, the shifting of older logs and the append then happen under it, so no
 * other thread of the program can write between them. Failures are swallowed, because logging must
 * not disturb its caller.
 */
#include "core/diagnostics.h"

#include "core/data_folder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolveramin::Diagnostics {

namespace {

std::mutex& logLock()
{
    static std::mutex lock;
    return lock;
}

std::atomic<std::int64_t> g_limitBytes{kLimitBytes};

const QByteArray& programPath()
{
    static const QByteArray path = [] {
        char buffer[4096];
        // readlink() adds no terminating zero, so the returned length marks the end of the path.
        const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        return n > 0 ? QByteArray(buffer, int(n)) : QByteArray("tolveramin");
    }();
    return path;
}

QByteArray utcStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[40];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &parts);
    return QByteArray(text, int(n));
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // One write() may take only part of the bytes, or be interrupted by a signal before taking
        // any; the loop carries on from where it stopped.
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

}  // namespace

QString logPath()
{
    return DataFolder::file(QStringLiteral("diagnostics.log"));
}

void setLimitBytesForTesting(std::int64_t bytes)
{
    g_limitBytes.store(bytes > 0 ? bytes : kLimitBytes);
}

void write(const QString& message)
{
    QByteArray line = utcStamp();
    line += ' ';
    line += programPath();
    line += ' ';
    line += message.toUtf8();
    line += '\n';

    const QByteArray path = QFile::encodeName(logPath());
    std::lock_guard guard(logLock());
    QDir().mkpath(DataFolder::path());

    // Each of the three files stays within its share of the limit; a single line longer
    // than a share is cut (keeping its line feed).
    const std::int64_t share = g_limitBytes.load() / (kOldGenerations + 1);
    // With the default limit a share is 20971520 / 3 = 6990506 bytes, rounded down, so three full
    // files still fit within the limit.
    if (line.size() > share) {
        line.truncate(qsizetype(std::max<std::int64_t>(share - 1, 0)));
        line += '\n';
    }
    struct stat info{};
    // A missing log makes stat() fail, and then there is nothing to shift.
    if (::stat(path.constData(), &info) == 0 && info.st_size + line.size() > share) {
        // Runs from the oldest down: ".1" moves over ".2" before the log moves over ".1". The
        // other order would overwrite ".1" before it was saved.
        for (int g = kOldGenerations; g >= 1; --g) {
            const QByteArray older = path + '.' + QByteArray::number(g);
            const QByteArray newer = g == 1 ? path : path + '.' + QByteArray::number(g - 1);
            ::rename(newer.constData(), older.constData());
        }
    }
    // O_APPEND creates a missing log and otherwise only ever adds to it: an existing log is
    // never replaced, even when something else fails on the way.
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    writeAll(fd, line);
    ::close(fd);
}

QString escaped(const QString& outside)
{
    QString out;
    out.reserve(outside.size());
    for (const QChar c : outside) {
        switch (c.unicode()) {
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        // Doubled so that a backslash followed by "n" in the outside text stays distinct from an
        // escaped line break.
        case '\\': out += QLatin1String("\\\\"); break;
        default:
            if (c.category() == QChar::Other_Control || c == QChar::LineSeparator
                || c == QChar::ParagraphSeparator)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

}  // namespace tolveramin::Diagnostics
