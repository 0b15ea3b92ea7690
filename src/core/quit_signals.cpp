/*
 * Carries termination signals into the Qt event loop: the handler writes the signal number as one
 * byte into a socket pair, and the notifier on the other end emits it, so SIGTERM arrives as
 * received(15).
 */
#include "core/quit_signals.h"

#include <QSocketNotifier>

#include <atomic>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tolveramin {

namespace {
int g_pipe[2] = {-1, -1};
std::atomic<int> g_pending{0};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int number)
{
    // A second request while the first is still being carried out: the user means it.
    if (g_pending.fetch_add(1) > 0) {
        // The signal is blocked while its own handler runs, so raise() leaves it pending and the
        // default action strikes once the handler returns.
        std::signal(number, SIG_DFL);
        ::raise(number);
        return;
    }
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
}
}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent)
{
    // Non-blocking, so neither the handler's write nor the read loop can hang. On failure the
    // default actions stay in force.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        while (::read(g_pipe[0], &byte, 1) == 1) emit received(int(byte));
    });
    struct sigaction action{};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals) ::sigaction(number, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    // Handlers go first, so that a later signal does not write to a closed descriptor.
    for (int number : kSignals) std::signal(number, SIG_DFL);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

}  // namespace tolveramin
