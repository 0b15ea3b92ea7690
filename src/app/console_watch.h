#pragma once

#include <memory>

namespace tolveramin {

class CaptureBackend;
class PS5Link;
class PS5Probe;

// The console link watch of the program: the socket probe (its target injectable through
// TOLVERAMIN_CONSOLE_TARGET, loopback only) and the watch, which sees a console remote-play
// client by its windows.
class ConsoleWatch {
public:
    explicit ConsoleWatch(CaptureBackend& capture);
    ~ConsoleWatch();
    ConsoleWatch(const ConsoleWatch&) = delete;
    ConsoleWatch& operator=(const ConsoleWatch&) = delete;

    [[nodiscard]] PS5Link& link() { return *m_link; }

private:
    std::unique_ptr<PS5Probe> m_probe;
    std::unique_ptr<PS5Link> m_link;
};

}  // namespace tolveramin
