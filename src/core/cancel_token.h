#pragma once

#include <atomic>
#include <memory>

namespace tolveramin {

// Read side of a cancellation: long steps check it at each await, so a stale task stops
// before it overwrites newer state. A default token is never cancelled. Copies share the flag.
class CancelToken {
public:
    CancelToken() = default;
    [[nodiscard]] bool isCancelled() const
    {
        return m_flag && m_flag->load(std::memory_order_acquire);
    }

private:
    friend class CancelSource;
    explicit CancelToken(std::shared_ptr<std::atomic<bool>> flag) : m_flag(std::move(flag)) {}
    std::shared_ptr<std::atomic<bool>> m_flag;
};

// Owner side: hands out tokens and cancels all of them at once. `reset()` starts a new
// generation whose tokens are not cancelled; tokens handed out before stay cancelled.
class CancelSource {
public:
    CancelSource() : m_flag(std::make_shared<std::atomic<bool>>(false)) {}
    [[nodiscard]] CancelToken token() const { return CancelToken(m_flag); }
    void cancel() { m_flag->store(true, std::memory_order_release); }
    [[nodiscard]] bool isCancelled() const { return m_flag->load(std::memory_order_acquire); }
    void reset()
    {
        cancel();
        m_flag = std::make_shared<std::atomic<bool>>(false);
    }

private:
    std::shared_ptr<std::atomic<bool>> m_flag;
};

}  // namespace tolveramin
