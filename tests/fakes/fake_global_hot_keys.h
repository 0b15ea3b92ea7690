#pragma once

#include "platform/global_hot_keys.h"

namespace tolveramin {

// Shortcuts that are pressed by the test: press() calls the action as a real press would.
class FakeGlobalHotKeys final : public GlobalHotKeys {
public:
    void enable() override
    {
        if (!m_enabled) ++enables;
        m_enabled = true;
    }
    void disable() override { m_enabled = false; }
    [[nodiscard]] bool enabled() const override { return m_enabled; }
    void press(quint32 id)
    {
        if (m_enabled && action) action(id);
    }
    int enables = 0;

private:
    bool m_enabled = false;
};

}  // namespace tolveramin
