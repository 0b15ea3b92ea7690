#pragma once

#include "fakes/fake_clock.h"
#include "reader/sleeper.h"

#include <coroutine>
#include <vector>

namespace tolveramin {

// Holds every wait until the test moves time past its end with advance(), which moves the fake
// clock too and resumes the waits that are due, in the order they end. A wait nobody reaches
// stays pending.
class FakeTimerSleeper final : public Sleeper {
public:
    explicit FakeTimerSleeper(FakeClock& clock) : m_clock(clock) {}

    QCoro::Task<void> sleep(double seconds) override
    {
        struct Wait {
            FakeTimerSleeper* self;
            double due;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> handle) { self->m_waits.push_back({due, handle}); }
            void await_resume() const noexcept {}
        };
        co_await Wait{this, m_elapsed + seconds};
    }

    void advance(double seconds)
    {
        const double end = m_elapsed + seconds;
        for (;;) {
            auto next = m_waits.end();
            for (auto it = m_waits.begin(); it != m_waits.end(); ++it)
                if (it->due <= end + 1e-9 && (next == m_waits.end() || it->due < next->due)) next = it;
            if (next == m_waits.end()) break;
            const Pending due = *next;
            m_waits.erase(next);
            m_clock.advance(due.due - m_elapsed);
            m_elapsed = due.due;
            due.handle.resume();
        }
        m_clock.advance(end - m_elapsed);
        m_elapsed = end;
    }

    [[nodiscard]] std::size_t pending() const { return m_waits.size(); }

private:
    struct Pending {
        double due;
        std::coroutine_handle<> handle;
    };
    FakeClock& m_clock;
    double m_elapsed = 0;
    std::vector<Pending> m_waits;
};

}  // namespace tolveramin
