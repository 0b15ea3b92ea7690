#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QLocalServer;

namespace tolveramin {

// The one running copy of the program per user answers commands from new launches over a
// local socket in the private runtime folder: a second launch shows the running window
// instead of opening another program, and "tolveramin --quit" ends it. A link of the program's
// URL scheme given to a second launch (the e-mails' sign-in links) is handed over the same way.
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
    // Hands a link of the program's URL scheme ("tolveramin://…") to a running copy; true when
    // one took it.
    static bool sendLinkToRunning(const QString& link, int msecs = 2000);
    // How long a copy that took the connection has to answer.
    static constexpr int kAnswerMsecs = 15000;

    // Starts listening; false (with a reason) when the socket cannot be made.
    bool listen(QString* error = nullptr);

    [[nodiscard]] static std::optional<Command> parse(const QString& word);
    // The line of a file dub: "dub", the two paths in base64 of their UTF-8, spaces between.
    [[nodiscard]] static QByteArray dubLine(const QString& input, const QString& output);
    [[nodiscard]] static std::optional<std::pair<QString, QString>> parseDub(const QByteArray& line);
    [[nodiscard]] static QString word(Command command);
    // The line of a link: "link", the link in base64 of its UTF-8. Only "tolveramin:" links
    // of at most kMaxLinkChars are read back.
    [[nodiscard]] static QByteArray linkLine(const QString& link);
    [[nodiscard]] static std::optional<QString> parseLink(const QByteArray& line);
    static constexpr qsizetype kMaxLinkChars = 8192;

signals:
    void commandReceived(tolveramin::InstanceChannel::Command command);
    void dubRequested(const QString& input, const QString& output);
    void linkReceived(const QString& link);

private:
    QLocalServer* m_server = nullptr;
};

}  // namespace tolveramin
