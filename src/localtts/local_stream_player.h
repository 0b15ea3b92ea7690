#pragma once

#include "core/clock.h"
#include "core/http_client.h"
#include "core/result.h"
#include "localtts/audio_decoder.h"
#include "localtts/voice_fx.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

namespace tolveramin {

class AudioOutput;
class AudioRenderTap;
class PrefetchStream;
class VoiceLoudness;

// The callbacks of one line. They run on the thread of `context` (the speaking engine's, the
// main thread), queued; they are dropped when `context` is gone or a newer line has started.
struct PlayerCallbacks {
    QPointer<QObject> context;
    std::function<void()> onStart;      // sound starts
    std::function<void()> onGenerated;  // the server has sent the whole line (play() only)
    // Once per line: none for a normal end and for a stop, else why the line failed.
    std::function<void(std::optional<Failure>)> completion;
};

// The player of everything the speaking engine says: streamed "/speak" answers of the local
// voice server while they arrive, answers fetched ahead (PrefetchStream), ready samples and
// whole audio files. Each line passes the effect chain of its VoiceFX, gets a 5 ms fade-in and
// a 12 ms fade-out, and its voiced level is measured for per-voice levelling.
//
// The player works on its own thread ("tolveramin.local-player"): the public methods post
// their work there and return at once. Blocks of processed sound reach the output's render
// thread through a lock-free ring; the render thread applies the line volume and the fade of
// stop(fade:) in device time, so a fade lasts exactly as long as the sound it covers. A line
// that starts while the one before fades out plays after the fade, never over it.
class LocalStreamPlayer {
public:
    struct Options {
        AudioOutput* output = nullptr;      // required; outlives the player
        VoiceLoudness* loudness = nullptr;  // none: no levelling
        // The game's loudness and the place of the scene, read on the player's thread.
        std::function<std::optional<GameLevel>()> gameLevel;
        std::function<ScenePlace()> place;
        const Clock* clock = &Clock::system();
        // Hears every rendered block that holds sound; none: nobody listens.
        AudioRenderTap* tap = nullptr;
    };

    explicit LocalStreamPlayer(Options options);
    ~LocalStreamPlayer();
    LocalStreamPlayer(const LocalStreamPlayer&) = delete;
    LocalStreamPlayer& operator=(const LocalStreamPlayer&) = delete;

    // Sends the request and plays its raw float samples as they arrive, once `prebuffer`
    // seconds are in. A status other than 200 fails the line with "Локальный движок: ошибка …".
    void play(HttpRequest request, VoiceFX fx, float volume, double prebuffer, PlayerCallbacks callbacks);
    // Plays a stream started earlier: what it has received, then what still arrives.
    void playStream(std::shared_ptr<PrefetchStream> stream, VoiceFX fx, float volume, double prebuffer,
                    PlayerCallbacks callbacks);
    // Plays ready raw samples (32-bit float, little-endian, mono) at `sampleRate`.
    void playReady(QByteArray data, double sampleRate, VoiceFX fx, float volume, PlayerCallbacks callbacks);
    // Plays a whole audio file (MP3, WAV …), without fades, level measurement or prebuffer.
    void playAudio(QByteArray data, VoiceFX fx, float volume, PlayerCallbacks callbacks);
    // Ends the current line; with `fade` > 0 seconds and sound playing, the volume first falls
    // in 10 equal steps over that time. The line's completion reports no error.
    void stop(double fade);

    // Seconds of audio generated per second of wall time for the last streamed answer that
    // ended, measured above 1 s of audio and 0.2 s of time; none otherwise. Any thread.
    [[nodiscard]] std::optional<double> lastGenerationRate() const;

    [[nodiscard]] static Result<PcmAudio> decode(const QByteArray& data) { return AudioDecoder::decode(data); }

    // Blocks until the player's thread has handled everything posted before the call. Tests.
    void sync();

    class Core;

private:
    std::unique_ptr<QThread> m_thread;
    Core* m_core = nullptr;  // lives on m_thread
};

}  // namespace tolveramin
