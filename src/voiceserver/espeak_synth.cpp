/*
 * Turns text into blocks of float samples through espeak-ng's global state, holding g_lock from
 * voice selection to the last block. synthesize publishes the caller's sink in g_sink, and
 * espeak-ng calls onSamples during the synthesis to pass the blocks on. The lock is not recursive,
 * so a sink that calls synthesize or sampleRate would deadlock.
 */
#include "voiceserver/espeak_synth.h"

#include <espeak-ng/speak_lib.h>

#include <cmath>
#include <mutex>
#include <vector>

namespace tolveramin::voiced::EspeakSynth {

namespace {
std::mutex g_lock;
int g_rate = 0;
// A failed load is remembered and not tried again.
bool g_failed = false;

// Set for the duration of one synthesis, under g_lock.
const Sink* g_sink = nullptr;
bool g_stopped = false;
std::vector<float> g_block;

int onSamples(short* wav, int count, espeak_EVENT*)
{
    // espeak-ng marks the end of speech with a null wav; returning 1 tells it to stop.
    if (!wav || count <= 0 || !g_sink || g_stopped) return g_stopped ? 1 : 0;
    g_block.resize(static_cast<std::size_t>(count));
    // -32768 becomes -1.0 and 32767 about 0.99997.
    for (int i = 0; i < count; ++i) g_block[static_cast<std::size_t>(i)] = wav[i] / 32768.0f;
    if (!(*g_sink)(g_block.data(), g_block.size())) {
        g_stopped = true;
        return 1;
    }
    return 0;
}

bool initializeLocked()
{
    if (g_rate > 0) return true;
    if (g_failed) return false;
    // 20 ms blocks: the first audio of a line leaves the server that soon.
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 20, nullptr, 0);
    if (rate <= 0) {
        g_failed = true;
        return false;
    }
    espeak_SetSynthCallback(onSamples);
    g_rate = rate;
    return true;
}
}  // namespace

bool initialize()
{
    std::lock_guard lock(g_lock);
    return initializeLocked();
}

int sampleRate()
{
    // The rate is 0 until a load has succeeded.
    std::lock_guard lock(g_lock);
    return g_rate;
}

std::string languageFor(const std::string& code)
{
    if (code == "ru") return "ru";
    if (code == "uk") return "uk";
    if (code == "es") return "es";
    // Our Portuguese is Brazil's (the dubbing language is "pt-BR").
    if (code == "pt" || code == "pt-BR" || code == "pt-br") return "pt-br";
    if (code == "en") return "en-us";
    // Matching is exact, so "en-US" or "pt-PT" ends here.
    return {};
}

bool synthesize(const std::string& text, const std::string& language, const VoiceParams& voice,
                double speed, const Sink& sink)
{
    std::lock_guard lock(g_lock);
    if (!initializeLocked()) return false;
    // "es" with variant "f2" gives "es+f2"; if that is refused, the plain language voice is used.
    const std::string name = language + "+" + voice.variant;
    if (espeak_SetVoiceByName(name.c_str()) != EE_OK
        && espeak_SetVoiceByName(language.c_str()) != EE_OK)
        return false;
    if (!std::isfinite(speed) || speed <= 0) speed = 1.0;
    // A rate of 175 at speed 1.5 gives 262.5, rounded to 263; the clamp below keeps extremes
    // within espeak-ng's range.
    const int rate = static_cast<int>(std::lround(voice.rate * speed));
    espeak_SetParameter(espeakRATE, std::clamp(rate, espeakRATE_MINIMUM, espeakRATE_MAXIMUM), 0);
    espeak_SetParameter(espeakPITCH, voice.pitch, 0);
    espeak_SetParameter(espeakRANGE, voice.range, 0);
    g_sink = &sink;
    g_stopped = false;
    const espeak_ERROR result = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8, nullptr, nullptr);
    espeak_Synchronize();
    // The sink belongs to the caller, so the pointer must not outlive this call.
    g_sink = nullptr;
    return result == EE_OK && !g_stopped;
}

}  // namespace tolveramin::voiced::EspeakSynth
