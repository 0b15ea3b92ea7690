/*
 * Carries one-line requests between launches over a local socket. The sending side builds a line,
 * and sendLine returns true only for an "ok" answer; the listening side picks a parser by how the
 * line starts, answers, closes the connection and then emits the matching signal. Both sides take
 * the path from socketPath, so they meet only if their environments lead to the same folder. Paths
 * and links travel in base64, which keeps their spaces and line breaks from splitting a line.
 * Sending has to be tried before listen, because listen removes whatever socket file is there.
 */
#include "app/instance_channel.h"

#include "core/diagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <algorithm>

#include <unistd.h>

namespace tolveramin {

namespace {
// A command is one short line; anything longer is not ours.
constexpr qint64 kMaxCommandBytes = 32;
// A file dub's line carries two paths.
constexpr qint64 kMaxLineBytes = 16384;

// Hands one line to the running copy and waits for its "ok".
bool sendLine(const QByteArray& line, int msecs)
{
    // Blocks the caller. With 2000 asked, connecting may take 2 s, then the write and the answer
    // get up to 15 s each.
    QLocalSocket socket;
    socket.connectToServer(InstanceChannel::socketPath());
    if (!socket.waitForConnected(msecs)) return false;
    // Connected: a copy runs and listens. Its main thread may be busy for seconds (starting
    // up on a slow machine), so the answer is waited for longer than the connection: giving
    // up early would start a second copy beside it.
    const int answerMsecs = std::max(msecs, InstanceChannel::kAnswerMsecs);
    socket.write(line);
    if (!socket.waitForBytesWritten(answerMsecs)) return false;
    if (!socket.waitForReadyRead(answerMsecs)) return false;
    // An "unknown" answer gives false just as no running copy does, so the caller cannot tell the
    // two apart.
    return socket.readLine(kMaxCommandBytes).trimmed() == "ok";
}
}  // namespace

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent) {}
InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::socketPath()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A runtime folder that is named but does not exist counts as unset. The user id keeps the
    // fallback folders of different users apart: with /tmp as the temporary folder, user 1000 gets
    // /tmp/tolveramin-1000/tolveramin/control.
    if (base.isEmpty() || !QDir(base).exists())
        base = QDir::tempPath() + QStringLiteral("/tolveramin-%1").arg(::getuid());
    return base + QStringLiteral("/tolveramin/control");
}

std::optional<InstanceChannel::Command> InstanceChannel::parse(const QString& word)
{
    // Matches exactly, case included. This is the inverse of word(), so a new command needs its
    // line in both.
    if (word == QLatin1String("show")) return Command::Show;
    if (word == QLatin1String("about")) return Command::About;
    if (word == QLatin1String("quit")) return Command::Quit;
    return std::nullopt;
}

QString InstanceChannel::word(Command command)
{
    switch (command) {
    case Command::Show: return QStringLiteral("show");
    case Command::About: return QStringLiteral("about");
    case Command::Quit: return QStringLiteral("quit");
    }
    return {};
}

bool InstanceChannel::sendToRunning(Command command, int msecs)
{
    return sendLine((word(command) + QLatin1Char('\n')).toLatin1(), msecs);
}

QByteArray InstanceChannel::dubLine(const QString& input, const QString& output)
{
    // For example, /a and /b give "dub L2E= L2I=" and a line break.
    return "dub " + input.toUtf8().toBase64() + ' ' + output.toUtf8().toBase64() + '\n';
}

std::optional<std::pair<QString, QString>> InstanceChannel::parseDub(const QByteArray& line)
{
    const QList<QByteArray> parts = line.trimmed().split(' ');
    // split keeps empty parts, so a doubled space between the paths makes four parts and the line
    // is refused.
    if (parts.size() != 3 || parts[0] != "dub") return std::nullopt;
    const auto decoded = [](const QByteArray& part) -> std::optional<QString> {
        // Without the abort flag, stray characters would be skipped and a damaged line could
        // decode to a different path.
        const auto result = QByteArray::fromBase64Encoding(part, QByteArray::AbortOnBase64DecodingErrors);
        if (!result || result.decoded.isEmpty()) return std::nullopt;
        return QString::fromUtf8(result.decoded);
    };
    const std::optional<QString> input = decoded(parts[1]);
    const std::optional<QString> output = decoded(parts[2]);
    // A relative path is refused because it would be resolved against this process's working
    // folder, not the sender's.
    if (!input || !output || !QFileInfo(*input).isAbsolute() || !QFileInfo(*output).isAbsolute()) return std::nullopt;
    return std::pair{*input, *output};
}

QByteArray InstanceChannel::linkLine(const QString& link)
{
    return "link " + link.toUtf8().toBase64() + '\n';
}

std::optional<QString> InstanceChannel::parseLink(const QByteArray& line)
{
    const QList<QByteArray> parts = line.trimmed().split(' ');
    if (parts.size() != 2 || parts[0] != "link") return std::nullopt;
    const auto result = QByteArray::fromBase64Encoding(parts[1], QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    const QString link = QString::fromUtf8(result.decoded);
    // The length counts UTF-16 units of the decoded link. An ASCII link of the full 8192 makes a
    // line of 10930 bytes, within kMaxLineBytes.
    if (link.size() > kMaxLinkChars || !link.startsWith(QLatin1String("tolveramin:"), Qt::CaseInsensitive))
        return std::nullopt;
    return link;
}

bool InstanceChannel::sendLinkToRunning(const QString& link, int msecs)
{
    return sendLine(linkLine(link), msecs);
}

bool InstanceChannel::sendDubToRunning(const QString& input, const QString& output, int msecs)
{
    return sendLine(dubLine(input, output), msecs);
}

bool InstanceChannel::listen(QString* error)
{
    const QString path = socketPath();
    const QString folder = QFileInfo(path).absolutePath();
    // The folder is ours alone: nobody else may reach the socket.
    if (!QDir().mkpath(folder)
        || !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ExeOwner)) {
        if (error) *error = QStringLiteral("cannot prepare %1").arg(folder);
        return false;
    }
    // Nobody answered on it (sendToRunning came first), so a socket file left there is from
    // a copy that ended without cleaning up.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    // Has to be set before listen, which creates the socket with these access rights.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        if (error) *error = m_server->errorString();
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // Several connections may be waiting by the time this runs, so the queue is emptied.
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            // The server owns its sockets; without this each finished connection would stay in
            // memory until the server goes.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // A line may arrive in pieces: a partial one stays buffered until the next
                // readyRead, and a sender that passes the limit without a line break is cut off.
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > kMaxLineBytes) socket->abort();
                    return;
                }
                const QByteArray raw = socket->readLine(kMaxLineBytes);
                if (raw.startsWith("dub ")) {
                    const auto dub = parseDub(raw);
                    // "ok" means the line was read, not that the dub worked. It is sent before the
                    // signal, so a slow handler does not keep the other launch waiting.
                    socket->write(dub ? "ok\n" : "unknown\n");
                    socket->flush();
                    socket->disconnectFromServer();
                    if (dub) emit dubRequested(dub->first, dub->second);
                    else Diagnostics::write(QStringLiteral("instance channel: a file dub line it cannot read"));
                    return;
                }
                if (raw.startsWith("link ")) {
                    const auto link = parseLink(raw);
                    socket->write(link ? "ok\n" : "unknown\n");
                    socket->flush();
                    socket->disconnectFromServer();
                    if (link) emit linkReceived(*link);
                    else Diagnostics::write(QStringLiteral("instance channel: a link line it cannot read"));
                    return;
                }
                // Latin-1 maps each byte to one character, so odd bytes cannot fail here; they
                // simply match no command.
                const QString line = QString::fromLatin1(raw.left(kMaxCommandBytes)).trimmed();
                const std::optional<Command> command = parse(line);
                // Answered and flushed first: a handler of Quit may end the process, and the
                // sender would then never see its "ok".
                socket->write(command ? "ok\n" : "unknown\n");
                socket->flush();
                socket->disconnectFromServer();
                if (command) {
                    emit commandReceived(*command);
                } else {
                    Diagnostics::write(QStringLiteral("instance channel: unknown command \"%1\"")
                                           .arg(Diagnostics::escaped(line.left(32))));
                }
            });
        }
    });
    return true;
}

}  // namespace tolveramin
