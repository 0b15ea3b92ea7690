#pragma once

#include <QObject>

#include <initializer_list>

class QSocketNotifier;

namespace tolveramin {

// Turns SIGTERM, SIGINT and SIGHUP (a logout, a `kill`, Ctrl+C in a terminal) into a signal
// on the main thread, so the program can stop, give back what it changed (the game's
// volume) and quit as it does from its menu. The handler itself only writes the signal's
// number into a pipe; everything else runs in the event loop. A second signal of the same
// kind while the first is being handled ends the program at once, as the default would.
//
// One instance per program, made on the main thread.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

signals:
    void received(int signalNumber);

private:
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace tolveramin
