#pragma once

#include "voiceserver/voice_params.h"

#include <string>

namespace tolveramin::voiced {

// Turns a free description of a voice (Russian or English words for age, register and manner,
// as the clients' design prompts write them) into espeak-ng parameters. Words we do not know
// change nothing; the description also picks one of the gender's variants, so two different
// descriptions rarely sound alike.
namespace VoiceDesign {

[[nodiscard]] VoiceParams fromDescription(const std::string& gender, const std::string& description);

// Pitch, range and rate move linearly from `a` (t = 0) to `b` (t = 1); the variant is the
// nearer voice's. `t` is clamped to 0..1 (a non-number counts as 0.5).
[[nodiscard]] VoiceParams blend(const VoiceParams& a, const VoiceParams& b, double t);

// ASCII and Cyrillic letters lower-cased, everything else as it is (UTF-8 in and out).
[[nodiscard]] std::string lowered(const std::string& text);

}  // namespace VoiceDesign
}  // namespace tolveramin::voiced
