#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRectF>

namespace tolveramin {

// The program's mark in the tray: a game controller split by a jagged crack, its right half
// tilted open, the whole turned a little; dimmed while idle, with a dot while reading and with
// three level bars while a line is spoken. Drawn once per state at twice its 26 × 18 size and
// kept for the life of the process. Main thread.
class MenuBarMark {
public:
    enum class State { Idle, Running, Speaking };

    // The same image object for the same state, every time; a null image when drawing failed
    // (tried again on the next call).
    [[nodiscard]] static QImage image(State state);
    // Draws the mark without the cache.
    [[nodiscard]] static QImage render(State state);
    // One half of the controller in `rect`: its own side's edge and the crack's six points.
    [[nodiscard]] static QPainterPath crackHalf(const QRectF& rect, bool left);
    // The tray's state for the reader's flags.
    [[nodiscard]] static State stateFor(bool running, bool speaking)
    {
        return !running ? State::Idle : speaking ? State::Speaking : State::Running;
    }
};

}  // namespace tolveramin
