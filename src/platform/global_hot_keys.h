#pragma once

#include <QString>

#include <array>
#include <functional>

namespace tolveramin {

// System-wide shortcuts that reach the program while a game has the keyboard focus: a letter
// with Control and Alt held. Main thread: enable, disable and every call of `action`.
class GlobalHotKeys {
public:
    struct Shortcut {
        quint32 id;
        char letter;        // the letter key, as shown
        const char* title;  // what it does, in Russian
    };
    // Registered in this order.
    static constexpr std::array<Shortcut, 4> kShortcuts{{
        {1, 'R', "Повторить последнюю реплику"},
        {2, 'S', "Пропустить реплику"},
        {3, 'P', "Пауза / продолжить чтение"},
        {4, 'L', "Переключить RU / UA"},
    }};

    virtual ~GlobalHotKeys() = default;
    // Registers the shortcuts; one that another program holds is logged and left out. Does
    // nothing while enabled.
    virtual void enable() = 0;
    // Unregisters them all; `action` stays.
    virtual void disable() = 0;
    [[nodiscard]] virtual bool enabled() const = 0;

    // Called with the shortcut's id for each press; presses while it is empty are ignored.
    std::function<void(quint32 id)> action;
};

}  // namespace tolveramin
