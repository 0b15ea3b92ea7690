/*
 * Feeds one pitch monitor from two possible sources: the listener handed to the ducker, and a tap
 * of its own on the target process, opened by restart. Both can also record into the route: the
 * listener marks it as tapped on each block, while the own copy goes through recordUnlessTapped,
 * and only while recording is on. The questions about pitch and speech read that one monitor,
 * whichever source fed it. Both callbacks copy the route pointer when they are made, so a route
 * set later does not reach them.
 */
#include "app/game_voice_link.h"

#include "core/diagnostics.h"
#include "platform/audio_router.h"
#include "speakers/character_library.h"
#include "speakers/voice_pitch_monitor.h"
#include "speakers/voice_prints.h"
#include "video/game_audio_route.h"

#include <vector>

namespace tolveramin {

GameVoiceLink::GameVoiceLink(AudioRouter& router, const CharacterLibrary& library, Clock& clock,
                             const QString& dataFolder)
    : m_router(router),
      m_library(library),
      m_clock(clock),
      m_monitor(std::make_unique<VoicePitchMonitor>(clock)),
      m_prints(std::make_unique<VoicePrints>(dataFolder))
{
}

// The tap's callback holds bare pointers to the monitor and the recording flag, so it has to end
// before the members do.
GameVoiceLink::~GameVoiceLink() { dropOwnTap(); }

GameAudioFanOut::Listener GameVoiceLink::listener()
{
    return [monitor = m_monitor.get(), route = m_route](std::span<const float> mono, double rate) {
        if (route) {
            route->setTap(true);
            route->record(mono, rate);
        }
        monitor->ingest(std::vector<float>(mono.begin(), mono.end()), rate);
    };
}

void GameVoiceLink::setRouteRecording(bool on)
{
    m_routeRecording.store(on);
    // A new run, or its end: the ducker has delivered nothing of it yet.
    if (m_route) m_route->setTap(false);
}

std::optional<float> GameVoiceLink::estimate(double windowSeconds) const
{
    return m_monitor->estimate(windowSeconds).hz;
}

Result<void> GameVoiceLink::restart(SoundTarget target)
{
    // Done before the pid check, so a restart without a process still ends the earlier tap and
    // then reports success.
    dropOwnTap();
    // The whole screen, or a window that names no process: no one application to listen to.
    if (target.pid <= 0) return {};
    auto fanOut = std::make_unique<GameAudioFanOut>(
        m_clock, [monitor = m_monitor.get(), route = m_route, recording = &m_routeRecording](std::span<const float> mono,
                                                                                          double rate) {
            if (route && recording->load()) route->recordUnlessTapped(mono, rate);
            monitor->streamSamples(std::vector<float>(mono.begin(), mono.end()), rate);
        });
    Result<std::unique_ptr<AudioTap>> tap = m_router.tapApplication(AudioApplication{target.pid, std::nullopt, {}}, *fanOut);
    if (!tap) {
        Diagnostics::write(QStringLiteral("pitch: cannot listen to pid %1: ").arg(target.pid) + tap.failure().logText);
        return tap.failure();
    }
    // Kept only on success; after a failure both members stay null. The tap was given a reference
    // to the fan-out, and moving the unique_ptr leaves that object where it is.
    m_ownFanOut = std::move(fanOut);
    m_tap = std::move(tap.value());
    return {};
}

QCoro::Task<void> GameVoiceLink::stop()
{
    dropOwnTap();
    m_monitor->stop();
    co_return;
}

void GameVoiceLink::dropOwnTap()
{
    // The tap first: once it is gone no block reaches the fan-out.
    m_tap.reset();
    m_ownFanOut.reset();
}

SpeechShare GameVoiceLink::speechShare(SteadyTime from, SteadyTime to) const
{
    // The monitor counts in wall-clock seconds; the span comes in steady time.
    const SteadyTime now = m_clock.now();
    // Both clocks are read together and the span is turned into ages. With the wall clock at 1000,
    // a span from 10 s ago to 4 s ago becomes 990 to 996.
    const double wall = m_monitor->now();
    const VoicePitchMonitor::Share share =
        m_monitor->speechShare(wall - secondsBetween(from, now), wall - secondsBetween(to, now));
    return SpeechShare{share.share, share.music};
}

void GameVoiceLink::loadCurrentProfile() { m_prints->load(m_library.profileID()); }

}  // namespace tolveramin
