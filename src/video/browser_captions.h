#pragma once

#include "core/clock.h"
#include "core/result.h"
#include "video/caption_route.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace tolveramin {

class DesktopServices;

// The local endpoint that the browser extension posts captions and translation requests to:
// HTTP/1.1 on 127.0.0.1 and ::1, port 47811, one request and one answer per connection.
//   POST /caption    204 at once; the text goes to onCaption
//   POST /translate  200 {"translation":"…"} once onTranslate has answered; 503 with an empty
//                    translation without a hook, without an answer, or while translations are
//                    not served. At most kTranslationsInFlight are translated at once; later
//                    ones wait their turn in order (quick word clicks), and 429 comes only
//                    beyond kQueuedTranslations waiting
//   OPTIONS (any)    403; anything else 400; a refused Host, Origin or token 403
// Every answer carries "Content-Length" and "Connection: close" and nothing else besides the
// JSON content type: no cross-origin header, ever. A connection that sends no whole request
// within the read deadline, that stays silent for the idle time, or that sends more than the
// request limit without one, is closed without an answer. Waiting connections are held up to
// a cap that follows the open-file limit (raised to the system's hard limit at start; at
// least kMinConnectionCap, at most kConnectionCap): a flood that is closed reconnects at
// once, and a small cap only fills the kernel's queue of new connections, where the caller's
// own connection then waits for TCP's retries (seconds, then a minute). With the cap reached,
// the one silent longest is closed to make room for a new one, so a caller that sends its
// request at once is never kept out by idle or dribbling ones.
//
// Main thread: the sockets are Qt's asynchronous ones, driven by the main event loop, so the
// hooks and the published values are only touched here.
class BrowserCaptions : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool listening READ listening NOTIFY listeningChanged)
    Q_PROPERTY(QVariant lastAt READ lastAtValue NOTIFY lastAtChanged)
    Q_PROPERTY(QString revealProblem READ revealProblem NOTIFY revealProblemChanged)

public:
    static constexpr quint16 kPort = 47811;
    static constexpr int kReadDeadlineMs = 5000;
    static constexpr int kIdleMs = 1500;
    static constexpr int kConnectionCap = 8192;
    static constexpr int kMinConnectionCap = 512;
    // Open files kept for everything else the program opens.
    static constexpr int kReservedFiles = 512;
    static constexpr int kTranslationsInFlight = 2;
    static constexpr int kQueuedTranslations = 16;

    struct Options {
        quint16 port = kPort;                 // 0: any free port (tests)
        int readDeadlineMs = kReadDeadlineMs;
        int idleMs = kIdleMs;
        int connectionCap = 0;                // 0: from the open-file limit (see above)
        const Clock* clock = nullptr;         // none: the machine's clock
        QString folder;                       // the extension's folder; empty: extensionFolder()
        QString token;                        // empty: the stored per-install token (made once)
        DesktopServices* desktop = nullptr;   // shows the folder; none: revealExtension only writes
    };

    explicit BrowserCaptions(Options options, QObject* parent = nullptr);
    ~BrowserCaptions() override;

    // Hooks, installed before start(). onCaption gets each accepted caption; onTranslate a text
    // and an optional context and gives the translation, or none when there is none to give.
    std::function<void(const QString&)> onCaption;
    std::function<QCoro::Task<std::optional<QString>>(QString, std::optional<QString>)> onTranslate;
    // Whether translations are served now; none: always.
    std::function<bool()> translationsServed;

    // Opens the listeners; does nothing when they exist. When port's IPv4 loopback cannot be
    // taken it logs "browser captions: port 47811 busy" and stays off for this run. ::1 is
    // opened too where the machine has it.
    void start();

    [[nodiscard]] bool listening() const { return m_listening; }
    [[nodiscard]] const std::optional<QDateTime>& lastAt() const { return m_lastAt; }
    [[nodiscard]] quint16 port() const;
    [[nodiscard]] const QString& token() const { return m_token; }
    // Connections open and not yet answered, and how many may be (known once started).
    [[nodiscard]] int openConnections() const { return int(m_connections.size()); }
    [[nodiscard]] int connectionCap() const { return m_connectionCap; }
    [[nodiscard]] const QString& folder() const { return m_folder; }
    // Russian, empty after a clean write; set when the last revealExtension could not write.
    [[nodiscard]] const QString& revealProblem() const { return m_revealProblem; }

    // Whether captions are arriving: the last came less than kArrivingSeconds before `now`
    // (one stamped after `now`, after a clock change, counts too).
    Q_INVOKABLE bool arrivingAt(const QDateTime& now) const;
    static constexpr qint64 kArrivingSeconds = 20;

    // Writes the extension's five files (the token in its service worker) into the folder,
    // making it first, and shows it in the file manager. A folder or a file that cannot be
    // written is logged and published in revealProblem; the other files are still written
    // and the folder is shown in any case.
    Q_INVOKABLE void revealExtension();
    [[nodiscard]] Result<void> writeExtension() const;

    // "<data folder>/Browser Extension".
    [[nodiscard]] static QString extensionFolder();
    // File name → text: manifest.json, background.js, content.js, popup.html, popup.js.
    [[nodiscard]] static QMap<QString, QByteArray> extensionFiles(const QString& token);
    // The token kept in the data folder, made from the system's random source on first use.
    [[nodiscard]] static QString storedToken();

signals:
    void listeningChanged();
    void lastAtChanged();
    void revealProblemChanged();

private:
    struct Connection;
    void accept(QTcpServer* server);
    void read(Connection* connection);
    void route(Connection* connection, const HTTPRequest& request);
    QCoro::Task<void> translate(QPointer<QTcpSocket> socket, QString text, std::optional<QString> context);
    void startQueued();
    void close(Connection* connection);
    void setListening(bool listening);
    [[nodiscard]] QVariant lastAtValue() const;
    [[nodiscard]] const Clock& clock() const { return m_options.clock ? *m_options.clock : Clock::system(); }

    Options m_options;
    QString m_token;
    QString m_folder;
    QList<QTcpServer*> m_servers;
    QList<Connection*> m_connections;
    QElapsedTimer m_sinceStart;
    int m_inFlight = 0;
    int m_connectionCap = kMinConnectionCap;
    struct Queued {
        QPointer<QTcpSocket> socket;
        QString text;
        std::optional<QString> context;
    };
    std::deque<Queued> m_queued;  // translation requests waiting for a free place, oldest first
    bool m_started = false;
    bool m_listening = false;
    std::optional<QDateTime> m_lastAt;
    QString m_revealProblem;
};

// The bytes of one answer: the status line, Content-Length, Connection: close, and with a
// body the JSON content type.
[[nodiscard]] QByteArray captionAnswer(int status, const QByteArray& jsonBody = {});

}  // namespace tolveramin
