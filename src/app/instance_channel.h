#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QLocalServer;

namespace tolveramin {

// The one running copy of the program per user answers commands from new launches over a
// local socket in the private runtime folder: a second launch shows the running window
// instead of opening another program, and "tolveramin --quit" ends it.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    enum class Command { Show, About, Quit };

    explicit InstanceChannel(QObject* parent = nullptr);
    ~InstanceChannel() override;

    // The socket's path: "$XDG_RUNTIME_DIR/tolveramin/control" (falls back to a folder of
    // ours under the temporary folder when the session has no runtime folder).
    [[nodiscard]] static QString socketPath();

    // Sends a command to a running copy; true when one answered. Waits `msecs` for the
    // connection and, once connected, up to kAnswerMsecs for the answer.
    static bool sendToRunning(Command command, int msecs = 2000);
    // Hands a file dub (input and output, absolute paths) to a running copy; true when one
    // took it.
    static bool sendDubToRunning(const QString& input, const QString& output, int msecs = 2000);
    // How long a copy that took the connection has to answer.
    static constexpr int kAnswerMsecs = 15000;

    // Starts listening; false (with a reason) when the socket cannot be made.
    bool listen(QString* error = nullptr);

    [[nodiscard]] static std::optional<Command> parse(const QString& word);
    // The line of a file dub: "dub", the two paths in base64 of their UTF-8, spaces between.
    [[nodiscard]] static QByteArray dubLine(const QString& input, const QString& output);
    [[nodiscard]] static std::optional<std::pair<QString, QString>> parseDub(const QByteArray& line);
    [[nodiscard]] static QString word(Command command);

signals:
    void commandReceived(tolveramin::InstanceChannel::Command command);
    void dubRequested(const QString& input, const QString& output);

private:
    QLocalServer* m_server = nullptr;
};

}  // namespace tolveramin
