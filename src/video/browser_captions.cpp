/*
 * Takes captions and translation requests over HTTP on the loopback addresses, and writes the
 * browser extension's files with its token. accept() makes a Connection for a socket, and read()
 * collects bytes until HTTPRequest::parse settles; the socket is then cut loose and answered as
 * CaptionRoute decides. Captions go to onCaption; translations go through translate(), or wait in
 * m_queued while kTranslationsInFlight are running. Callbacks hold bare pointers to a Connection,
 * so taking it off m_connections, deleting its timers and disconnecting its socket belong
 * together.
 */
#include "video/browser_captions.h"

#include "core/atomic_file.h"
#include "core/data_folder.h"
#include "core/diagnostics.h"
#include "features/l10n.h"
#include "platform/desktop_services.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <array>

#include <sys/ioctl.h>
#include <sys/resource.h>

namespace tolveramin {
namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 503: return "Service Unavailable";
    default: return "Error";
    }
}

// Raises this process's open-file limit to the hard limit and returns what it allows now
// (the soft limit of a desktop session is often 1024, far below what it may hold).
qint64 openFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    // RLIM_INFINITY is the largest unsigned value and would become -1 as a qint64, which start()
    // would clamp to the smallest cap.
    return limit.rlim_cur == RLIM_INFINITY ? std::numeric_limits<qint64>::max() : qint64(limit.rlim_cur);
}

QByteArray translationBody(const QString& translation)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("translation"), translation}}).toJson(QJsonDocument::Compact);
}

// The extension's files ship inside the program; the service worker's copy gets the token.
constexpr std::array kFileNames{"manifest.json", "background.js", "content.js", "popup.html", "popup.js"};
constexpr char kTokenMark[] = "@TOLVERAMIN_TOKEN@";

// Puts the values into the "%@" marks of a translated text, in order.
QString fill(QString text, const QStringList& values)
{
    qsizetype at = 0;
    for (const QString& value : values) {
        at = text.indexOf(QStringLiteral("%@"), at);
        if (at < 0) break;
        text.replace(at, 2, value);
        // Goes on after the inserted value, so a folder name that contains %@ is not taken for the
        // next mark.
        at += value.size();
    }
    return text;
}

}  // namespace

// Content-Length counts the bytes of the encoded body, not its characters. Without a body, as for
// 429, the type line is left out.
QByteArray captionAnswer(int status, const QByteArray& jsonBody)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    if (!jsonBody.isEmpty()) out += "Content-Type: application/json\r\n";
    out += "Content-Length: " + QByteArray::number(jsonBody.size()) + "\r\nConnection: close\r\n\r\n";
    return out + jsonBody;
}

// A caller whose request is still arriving. The record does not own the socket, and the timers are
// the socket's children: deadline limits the whole request, idle the time since the last bytes.
struct BrowserCaptions::Connection {
    QTcpSocket* socket = nullptr;
    QTimer* deadline = nullptr;
    QTimer* idle = nullptr;
    QByteArray buffer;
    qint64 lastByteMs = 0;  // of m_sinceStart
};

BrowserCaptions::BrowserCaptions(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options))
{
    m_folder = m_options.folder.isEmpty() ? extensionFolder() : m_options.folder;
    m_token = m_options.token.isEmpty() ? storedToken() : m_options.token;
}

BrowserCaptions::~BrowserCaptions()
{
    // Only the records need deleting: the sockets are children of the servers, and the servers of
    // this object.
    for (Connection* c : std::as_const(m_connections)) delete c;
}

quint16 BrowserCaptions::port() const
{
    return m_servers.isEmpty() ? 0 : m_servers.first()->serverPort();
}

void BrowserCaptions::start()
{
    if (m_started) return;
    // Set before the port is tried, so a start() after one that found it busy does nothing either.
    m_started = true;
    m_sinceStart.start();
    // A cap given in the options is used as it is. Otherwise it is the open-file limit less
    // kReservedFiles, held between kMinConnectionCap and kConnectionCap.
    m_connectionCap = m_options.connectionCap > 0
                          ? m_options.connectionCap
                          : int(std::clamp<qint64>(openFileLimit() - kReservedFiles, kMinConnectionCap, kConnectionCap));
    Diagnostics::write(QStringLiteral("browser captions: up to %1 connections").arg(m_connectionCap));
    auto* v4 = new QTcpServer(this);
    // A burst of callers waits in the kernel's queue instead of for TCP's retries (the kernel
    // holds it to its own maximum).
    v4->setListenBacklogSize(4096);
    if (!v4->listen(QHostAddress::LocalHost, m_options.port)) {
        Diagnostics::write(QStringLiteral("browser captions: port %1 busy").arg(m_options.port));
        delete v4;
        return;
    }
    m_servers << v4;
    auto* v6 = new QTcpServer(this);
    v6->setListenBacklogSize(4096);
    // The number comes from the IPv4 server, since with port 0 in the options the system picks
    // one. port() can therefore answer for both servers.
    if (v6->listen(QHostAddress::LocalHostIPv6, v4->serverPort())) {
        m_servers << v6;
    } else {
        Diagnostics::write(QStringLiteral("browser captions: no ::1 (%1), 127.0.0.1 only").arg(v6->errorString()));
        delete v6;
    }
    // No connection is missed by connecting this late: the servers signal from the event loop,
    // which has not run since listen().
    for (QTcpServer* server : std::as_const(m_servers))
        connect(server, &QTcpServer::newConnection, this, [this, server] { accept(server); });
    setListening(true);
}

void BrowserCaptions::accept(QTcpServer* server)
{
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        if (m_connections.size() >= m_connectionCap) {
            // Room for the newcomer: the connection silent longest goes.
            Connection* oldest = *std::min_element(m_connections.cbegin(), m_connections.cend(),
                                                   [](const Connection* a, const Connection* b) {
                                                       return a->lastByteMs < b->lastByteMs;
                                                   });
            close(oldest);
        }
        auto* c = new Connection;
        c->socket = socket;
        c->deadline = new QTimer(socket);
        c->deadline->setSingleShot(true);
        c->idle = new QTimer(socket);
        c->idle->setSingleShot(true);
        c->lastByteMs = m_sinceStart.elapsed();
        m_connections << c;
        // These callbacks hold the bare c. read() and close() delete the timers and disconnect the
        // socket, so that none of them runs once c is gone.
        connect(c->deadline, &QTimer::timeout, this, [this, c] { close(c); });
        connect(c->idle, &QTimer::timeout, this, [this, c] { close(c); });
        c->idle->start(m_options.idleMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { read(c); });
        connect(socket, &QTcpSocket::readChannelFinished, this, [this, c] { close(c); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, c] { close(c); });
        // Started once and not again, whereas read() restarts idle on new bytes. A caller that
        // sends a byte now and then still runs into this one.
        c->deadline->start(m_options.readDeadlineMs);
        // What the caller has sent already is taken now, without waiting for the event loop:
        // a whole request is answered before a later newcomer could need its room.
        // (Only when bytes are there: a wait that times out counts as a socket error. The
        // read may answer or close the connection itself, through the signals above.)
        int pending = 0;
        if (::ioctl(int(socket->socketDescriptor()), FIONREAD, &pending) == 0 && pending > 0)
            socket->waitForReadyRead(0);
        // c may have been deleted during the wait; contains() compares pointers and does not look
        // into it.
        if (m_connections.contains(c)) read(c);
    }
}

void BrowserCaptions::read(Connection* c)
{
    // One more byte than the limit is enough to know a request is too long.
    const qint64 room = HTTPRequest::kLimitBytes + 1 - c->buffer.size();
    if (room > 0) {
        const QByteArray more = c->socket->read(room);
        if (!more.isEmpty()) {
            c->buffer += more;
            c->lastByteMs = m_sinceStart.elapsed();
            c->idle->start(m_options.idleMs);
        }
    }
    // The whole buffer is parsed again on each call, and More leaves the connection in place for
    // further bytes.
    const HTTPParse parsed = HTTPRequest::parse(c->buffer);
    using Outcome = HTTPParse::Outcome;
    switch (parsed.outcome) {
    case Outcome::More: return;
    case Outcome::Drop: close(c); return;
    case Outcome::Refuse:
    case Outcome::Request: break;
    }
    // The connection now belongs to its answer: nothing more is read from it.
    QTcpSocket* socket = c->socket;
    m_connections.removeOne(c);
    delete c->deadline;
    delete c->idle;
    delete c;
    // The callbacks holding c are cut here. From now on the socket looks after itself and is
    // deleted when it disconnects or fails.
    socket->disconnect(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::errorOccurred, socket, &QObject::deleteLater);
    if (parsed.outcome == Outcome::Refuse) {
        // The answer still goes out: disconnectFromHost() closes after the written bytes are sent,
        // unlike abort() in close().
        socket->write(captionAnswer(parsed.status));
        socket->disconnectFromHost();
        return;
    }
    const CaptionRoute route = CaptionRoute::of(parsed.request, {port(), m_token});
    switch (route.kind) {
    case CaptionRoute::Kind::Answer:
        socket->write(captionAnswer(route.status));
        socket->disconnectFromHost();
        return;
    case CaptionRoute::Kind::Caption: {
        socket->write(captionAnswer(204));
        socket->disconnectFromHost();
        m_lastAt = QDateTime::fromMSecsSinceEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(clock().wallNow().time_since_epoch()).count());
        emit lastAtChanged();
        // The log gets the length of the caption, not its text.
        Diagnostics::write(QStringLiteral("browser captions: caption of %1 characters").arg(route.text.size()));
        if (onCaption) onCaption(route.text);
        return;
    }
    case CaptionRoute::Kind::Translate:
        if (translationsServed && !translationsServed()) {
            socket->write(captionAnswer(503, translationBody({})));
            socket->disconnectFromHost();
            return;
        }
        // Below kTranslationsInFlight a request runs at once, from there on it waits in the queue,
        // and when the queue is full it is refused with 429.
        if (m_inFlight >= kTranslationsInFlight) {
            if (qsizetype(m_queued.size()) >= kQueuedTranslations) {
                socket->write(captionAnswer(429));
                socket->disconnectFromHost();
                return;
            }
            m_queued.push_back(Queued{socket, route.text, route.context});
            return;
        }
        translate(socket, route.text, route.context);
        return;
    }
}

// The parameters are taken by value because the coroutine outlives the call. It runs at once up to
// its first wait, so m_inFlight is already raised when the caller goes on. The socket may delete
// itself meanwhile, hence the QPointer.
QCoro::Task<void> BrowserCaptions::translate(QPointer<QTcpSocket> socket, QString text, std::optional<QString> context)
{
    std::optional<QString> result;
    if (onTranslate) {
        ++m_inFlight;
        QPointer<BrowserCaptions> self(this);
        result = co_await onTranslate(std::move(text), std::move(context));
        // This object may have been destroyed during the wait, and then no member may be touched.
        if (!self) co_return;
        --m_inFlight;
    }
    // No result, also when onTranslate is unset, gives 503, while an empty translation still gives
    // 200. With the client gone nothing is sent, but the queue moves on.
    if (socket) {
        socket->write(captionAnswer(result ? 200 : 503, translationBody(result.value_or(QString()))));
        socket->disconnectFromHost();
    }
    startQueued();
}

void BrowserCaptions::startQueued()
{
    // Both conditions are tested anew each round, as translate() may finish at once and call
    // startQueued() itself.
    while (m_inFlight < kTranslationsInFlight && !m_queued.empty()) {
        Queued next = std::move(m_queued.front());
        m_queued.pop_front();
        // A client that gave up meanwhile is not translated for.
        if (!next.socket || next.socket->state() != QAbstractSocket::ConnectedState) continue;
        translate(next.socket, std::move(next.text), std::move(next.context));
    }
}

void BrowserCaptions::close(Connection* c)
{
    // A second call for the same connection ends here, before the deleted record is touched.
    if (!m_connections.removeOne(c)) return;
    QTcpSocket* socket = c->socket;
    delete c->deadline;
    delete c->idle;
    delete c;
    // Must come before abort(), whose signals would otherwise call close() again with the deleted
    // c.
    socket->disconnect(this);
    socket->abort();
    // close() can run inside one of this socket's own signals, so the deletion is left to the
    // event loop.
    socket->deleteLater();
}

void BrowserCaptions::setListening(bool listening)
{
    if (m_listening == listening) return;
    m_listening = listening;
    emit listeningChanged();
}

bool BrowserCaptions::arrivingAt(const QDateTime& now) const
{
    // False before the first caption. The limit itself is already too late, and a now that lies
    // before the caption, as after the clock was set back, gives a negative distance and so true.
    return m_lastAt && m_lastAt->msecsTo(now) < kArrivingSeconds * 1000;
}

QVariant BrowserCaptions::lastAtValue() const
{
    return m_lastAt ? QVariant(*m_lastAt) : QVariant();
}

// --- the extension's files ----------------------------------------------------------------

QString BrowserCaptions::extensionFolder()
{
    return DataFolder::file(QStringLiteral("Browser Extension"));
}

QMap<QString, QByteArray> BrowserCaptions::extensionFiles(const QString& token)
{
    QMap<QString, QByteArray> out;
    for (const char* name : kFileNames) {
        QFile file(QStringLiteral(":/tolveramin/extension/") + QLatin1StringView(name));
        QByteArray text;
        if (file.open(QIODevice::ReadOnly)) text = file.readAll();
        out.insert(QLatin1StringView(name), text.replace(kTokenMark, token.toUtf8()));
    }
    return out;
}

QString BrowserCaptions::storedToken()
{
    const QString path = DataFolder::file(QStringLiteral("browser-extension.token"));
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QString stored = QString::fromLatin1(file.readAll()).trimmed();
        static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32,}$"));
        // Accepts 32 or more lowercase hex digits; other content, such as a cut-off token, is
        // replaced by a new one below.
        if (hex.match(stored).hasMatch()) return stored;
    }
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QString token;
    // Eight 32-bit words, each padded to 8 digits, always make 64: the word 0x1a2b gives 00001a2b.
    for (quint32 w : words) token += QStringLiteral("%1").arg(w, 8, 16, QChar(u'0'));
    QDir().mkpath(DataFolder::path());
    const Result<void> written = AtomicFile::write(path, token.toLatin1(), AtomicFile::Access::OwnerOnly);
    // The token still holds for this run. The next one finds no valid file and makes another,
    // which extension files written now do not carry.
    if (!written) Diagnostics::write(QStringLiteral("browser captions: token not kept: %1").arg(written.failure().logText));
    return token;
}

Result<void> BrowserCaptions::writeExtension() const
{
    if (!QDir().mkpath(m_folder))
        return Failure{FailureKind::Io, L10n::tr(QStringLiteral("Не удалось создать папку расширения %@.")).replace(QStringLiteral("%@"), m_folder),
                       QStringLiteral("browser captions: cannot make %1").arg(Diagnostics::escaped(m_folder))};
    QStringList failed;
    QString why;
    const QMap<QString, QByteArray> files = extensionFiles(m_token);
    // One failure does not stop the rest: the message names all the failed files, the log text
    // only the last reason.
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // The file that carries the token is the owner's alone.
        const bool secret = !m_token.isEmpty() && it.value().contains(m_token.toUtf8());
        const Result<void> written = AtomicFile::write(QDir(m_folder).filePath(it.key()), it.value(),
                                                       secret ? AtomicFile::Access::OwnerOnly : AtomicFile::Access::Default);
        if (!written) {
            failed << it.key();
            why = written.failure().logText;
        }
    }
    if (failed.isEmpty()) return {};
    return Failure{FailureKind::Io,
                   fill(L10n::tr(QStringLiteral("Не удалось записать в папку %@ файлы расширения: %@.")),
                        {m_folder, failed.join(QStringLiteral(", "))}),
                   QStringLiteral("browser captions: extension files not written: %1").arg(why)};
}

void BrowserCaptions::revealExtension()
{
    // Written anew on each call, so that the files carry the current token. The folder is revealed
    // even when this fails; the problem is kept for the panel, and a later success clears it.
    const Result<void> written = writeExtension();
    QString problem;
    if (!written) {
        Diagnostics::write(written.failure().logText);
        problem = written.failure().userText;
    }
    if (m_revealProblem != problem) {
        m_revealProblem = problem;
        emit revealProblemChanged();
    }
    if (m_options.desktop) m_options.desktop->revealFile(m_folder);
}

}  // namespace tolveramin
