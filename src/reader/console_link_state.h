#pragma once

namespace tolveramin {

// What reading asks of the console link watch. Main thread.
class ConsoleLinkState {
public:
    virtual ~ConsoleLinkState() = default;
    // The console of a PlayStation remote-play client has left the network.
    [[nodiscard]] virtual bool consoleLost() const = 0;
};

}  // namespace tolveramin
