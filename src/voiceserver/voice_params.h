#pragma once

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace tolveramin::voiced {

// One voice of the built-in engine: an espeak-ng variant with its pitch (0-100, 50 is the
// variant's own), pitch range (0-100; low is flat, high is lively) and rate (words per minute
// at speed 1). Voices are independent of the language: the language of a request picks the
// espeak-ng language, the voice its sound.
struct VoiceParams {
    std::string variant = "m3";
    int pitch = 50;
    int range = 50;
    int rate = 175;

    void clamp()
    {
        pitch = std::clamp(pitch, 0, 100);
        range = std::clamp(range, 0, 100);
        rate = std::clamp(rate, 80, 450);
    }
    friend bool operator==(const VoiceParams&, const VoiceParams&) = default;
};

inline nlohmann::ordered_json toJson(const VoiceParams& p)
{
    nlohmann::ordered_json j;
    j["variant"] = p.variant;
    j["pitch"] = p.pitch;
    j["range"] = p.range;
    j["rate"] = p.rate;
    return j;
}

// Missing or mistyped fields keep their defaults.
inline VoiceParams voiceParamsFrom(const nlohmann::ordered_json& j)
{
    VoiceParams p;
    if (!j.is_object()) return p;
    if (auto it = j.find("variant"); it != j.end() && it->is_string()) p.variant = *it;
    if (auto it = j.find("pitch"); it != j.end() && it->is_number()) p.pitch = it->get<int>();
    if (auto it = j.find("range"); it != j.end() && it->is_number()) p.range = it->get<int>();
    if (auto it = j.find("rate"); it != j.end() && it->is_number()) p.rate = it->get<int>();
    p.clamp();
    return p;
}

}  // namespace tolveramin::voiced
