#pragma once

#include "core/clock.h"
#include "reader/subtitle_stream.h"

#include <optional>

namespace tolveramin {

// Watches whether the subtitle stream still delivers: a stream that never gave a sign of
// life is probed after 4 s (a silent window, typical of a client that has not connected, is
// told from a dead capture) and restarted at most every 15 s meanwhile; a stream whose signs
// of life stopped for more than 8 s is restarted at most every 20 s.
//
// Pure rules over the stream's health; the reader carries out what a check asks for. Main
// thread.
class StreamHealthWatch {
public:
    static constexpr double kProbeAfterSeconds = 4.0;
    static constexpr double kSilentRestartSeconds = 15.0;
    static constexpr double kFramesLostSeconds = 8.0;
    static constexpr double kLostRestartSeconds = 20.0;

    struct Actions {
        bool startProbe = false;     // test capture as such (not while one runs or after it failed)
        bool restartStream = false;  // start the subtitle stream afresh
        bool framesBack = false;     // frames came after capture was found stalled
        std::optional<int> lostSeconds;  // for the restart's log line, when frames stopped
    };

    explicit StreamHealthWatch(Clock& clock) : m_clock(clock) {}

    // `stalled`: capture was found dead by a probe; `probing`: a probe runs.
    [[nodiscard]] Actions check(const SubtitleStream::Health& health, bool stalled, bool probing);

    [[nodiscard]] SteadyTime lastStreamRestart() const { return m_lastStreamRestart; }
    void setLastStreamRestart(SteadyTime at) { m_lastStreamRestart = at; }

private:
    Clock& m_clock;
    SteadyTime m_lastStreamRestart = kDistantPast;
};

}  // namespace tolveramin
