#pragma once

#include "core/clock.h"
#include "reader/subtitle_stream.h"

#include <optional>

namespace tolveramin {

// Watches whether the subtitle stream still delivers: a stream that never gave a sign of
// life is probed after 4 s (a silent window, typical of a client that has not connected, is
// told from a dead capture) and restarted at most every 15 s meanwhile; a stream whose signs
// of life stopped for more than 8 s is restarted at most every 20 s. Restarts do not make a
// silence shorter: once no sign of life at all has come for 30 s, across restarts, the user is
// told (an unchanged picture still gives signs of life, so it never counts as silence).
//
// Pure rules over the stream's health; the reader carries out what a check asks for. Main
// thread.
class StreamHealthWatch {
public:
    static constexpr double kProbeAfterSeconds = 4.0;
    static constexpr double kSilentRestartSeconds = 15.0;
    static constexpr double kFramesLostSeconds = 8.0;
    static constexpr double kLostRestartSeconds = 20.0;
    static constexpr double kSilentNoticeSeconds = 30.0;
    // Checks further apart than this (reading paused, the loop held up) start the silence anew.
    static constexpr double kCheckGapSeconds = 3.0;

    struct Actions {
        bool startProbe = false;     // test capture as such (not while one runs or after it failed)
        bool restartStream = false;  // start the subtitle stream afresh
        bool framesBack = false;     // frames came after capture was found stalled
        std::optional<int> lostSeconds;  // for the restart's log line, when frames stopped
        std::optional<int> silentSeconds;  // once per silence: no sign of life for this long
        bool silenceOver = false;          // a fresh sign of life after a told silence
    };

    explicit StreamHealthWatch(Clock& clock) : m_clock(clock) {}

    // `stalled`: capture was found dead by a probe; `probing`: a probe runs.
    [[nodiscard]] Actions check(const SubtitleStream::Health& health, bool stalled, bool probing);

    [[nodiscard]] SteadyTime lastStreamRestart() const { return m_lastStreamRestart; }
    void setLastStreamRestart(SteadyTime at) { m_lastStreamRestart = at; }
    // Reading (re)starts: the stream is restarted now and no silence has been seen.
    void reset(SteadyTime at);

private:
    void watchSilence(const SubtitleStream::Health& health, SteadyTime now, Actions& actions);

    Clock& m_clock;
    SteadyTime m_lastStreamRestart = kDistantPast;
    std::optional<SteadyTime> m_lastCheck;
    SteadyTime m_lastLife = kDistantPast;  // the last sign of life seen, or when watching began
    bool m_silenceTold = false;
};

}  // namespace tolveramin
