#pragma once

#include "voiceserver/voice_params.h"

#include <functional>
#include <string>

namespace tolveramin::voiced {

// espeak-ng inside this process. espeak-ng keeps global state, so one lock serialises
// every synthesis; a line of speech takes a few milliseconds, so requests barely wait.
namespace EspeakSynth {

// Loads espeak-ng once (data from its Debian folder). False when it cannot be loaded.
bool initialize();
[[nodiscard]] int sampleRate();

// The espeak-ng language name for one of our language codes ("ru", "uk", "es", "pt", "en"),
// or "" for a language we do not speak.
[[nodiscard]] std::string languageFor(const std::string& code);

// Receives each block of mono float samples in -1..1 as soon as espeak-ng makes it; returns
// false to stop (the listener went away).
using Sink = std::function<bool(const float* samples, std::size_t count)>;

// Speaks `text` (UTF-8) in `language` (an espeak-ng language name) with `voice`, its rate
// multiplied by `speed`. Blocks until done or stopped; false when espeak-ng failed or the sink
// stopped. Callable from any thread.
bool synthesize(const std::string& text, const std::string& language, const VoiceParams& voice,
                double speed, const Sink& sink);

}  // namespace EspeakSynth
}  // namespace tolveramin::voiced
