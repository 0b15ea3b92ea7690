#pragma once

// Posts to the program's browser caption endpoint over loopback as the browser extension
// does: the marker header and the per-install token, which the test writes into the data
// folder before the program starts.
#include <QByteArray>
#include <QEventLoop>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace tolveramin::testing {

inline const QString kCaptionToken = QStringLiteral("0123456789abcdef0123456789abcdef");

// A loopback port free just now, 0 when none could be had.
inline quint16 freeLoopbackPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) return 0;
    return server.serverPort();
}

// One request; the answer's status, 0 for none.
inline int postToCaptions(quint16 port, const QByteArray& path, const QByteArray& body, const QString& token = kCaptionToken)
{
    QTcpSocket socket;
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
                 + "\r\nContent-Type: application/json\r\nX-Tolveramin: 1\r\nX-Tolveramin-Token: " + token.toLatin1()
                 + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    received += socket.readAll();
    return received.startsWith("HTTP/1.1 ") ? received.mid(9, 3).toInt() : 0;
}

}  // namespace tolveramin::testing
