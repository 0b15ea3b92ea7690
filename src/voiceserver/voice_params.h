#pragma once

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// A JSON number as an int within [low, high]; a number out of that range (1e300, -1e9) is
// clamped before the conversion, which would otherwise be undefined; NaN keeps `fallback`.
inline int clampedNumber(const nlohmann::ordered_json& j, int low, int high, int fallback)
{
    if (j.is_number_integer()) {
        if (j.is_number_unsigned()) return int(std::min<std::uint64_t>(j.get<std::uint64_t>(), std::uint64_t(high)));
        return int(std::clamp<std::int64_t>(j.get<std::int64_t>(), low, high));
    }
    const double d = j.get<double>();
    if (std::isnan(d)) return fallback;
    return int(std::clamp(d, double(low), double(high)));
}

// Missing or mistyped fields keep their defaults.
inline VoiceParams voiceParamsFrom(const nlohmann::ordered_json& j)
{
    VoiceParams p;
    if (!j.is_object()) return p;
    if (auto it = j.find("variant"); it != j.end() && it->is_string()) p.variant = *it;
    if (auto it = j.find("pitch"); it != j.end() && it->is_number()) p.pitch = clampedNumber(*it, 0, 100, p.pitch);
    if (auto it = j.find("range"); it != j.end() && it->is_number()) p.range = clampedNumber(*it, 0, 100, p.range);
    if (auto it = j.find("rate"); it != j.end() && it->is_number()) p.rate = clampedNumber(*it, 80, 450, p.rate);
    p.clamp();
    return p;
}

}  // namespace tolveramin::voiced
