/*
 * Builds espeak-ng parameters from words or from two existing voices, with no state beyond
 * constant tables. A description is lower-cased, hashed to pick a starting variant, then searched
 * for known word stems whose offsets add up. The same gender and text therefore give the same
 * voice each time.
 */
#include "voiceserver/voice_design.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tolveramin::voiced::VoiceDesign {

namespace {
// Offsets are added to the starting values; a null variant leaves the one already chosen.
struct Cue {
    std::vector<std::string_view> stems;
    int pitch = 0, range = 0, rate = 0;
    const char* maleVariant = nullptr;
    const char* femaleVariant = nullptr;
};

const std::vector<Cue>& cues()
{
    // Stems must be lower case, since they are searched in lowered text. Both spellings with ё and
    // е are listed because lowering keeps the two letters apart. Order matters only for the
    // variant, where a later matching row wins.
    static const std::vector<Cue> table = {
        {{"child", "kid", "ребён", "ребен", "детск", "мальчик", "девочк"}, 30, 10, 15},
        {{"teen", "young", "youth", "молод", "юн", "подрост"}, 12, 5, 10},
        {{"old", "elder", "aged", "стар", "пожил", "дряхл"}, -8, -10, -20},
        {{"deep", "low", "bass", "низк", "глубок", "бас"}, -15, 0, 0},
        {{"high", "bright", "высок", "звонк"}, 15, 0, 0},
        {{"rough", "husky", "hoarse", "gravel", "raspy", "хрипл", "груб", "сипл"}, -5, -5, 0,
         "croak", "f4"},
        {{"whisper", "шёпот", "шепот", "шепч"}, 0, -10, -10, "whisper", "whisperf"},
        {{"calm", "cold", "flat", "monoton", "спокой", "холодн", "монотон", "ровн"}, 0, -20, -10},
        {{"cheer", "energ", "lively", "excit", "весёл", "весел", "бодр", "энерг", "живо"}, 5, 25, 15},
        {{"nervous", "anxious", "нервн", "тревож", "взволн"}, 5, 15, 20},
        {{"firm", "command", "strong", "stern", "твёрд", "тверд", "властн", "командн", "строг"},
         -5, -5, -5},
        {{"fast", "quick", "быстр", "скорог"}, 0, 0, 30},
        {{"slow", "медлен", "неспеш"}, 0, 0, -30},
    };
    return table;
}

constexpr std::array<const char*, 7> kMaleVariants = {"m1", "m2", "m3", "m4", "m5", "m6", "m7"};
constexpr std::array<const char*, 5> kFemaleVariants = {"f1", "f2", "f3", "f4", "f5"};

// The 32-bit FNV-1a hash; unsigned overflow wraps by definition. Unlike std::hash its result is
// fixed, so a description picks the same variant on every run and build.
std::uint32_t fnv1a(const std::string& text)
{
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}
}  // namespace

std::string lowered(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Plain char may be signed, and then the comparisons with 0xD0 and above would fail.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z') { out.push_back(static_cast<char>(c + 32)); continue; }
        // The length test keeps a lone lead byte at the end of the text from reading past it; it
        // is copied unchanged.
        if ((c == 0xD0) && i + 1 < text.size()) {
            const auto d = static_cast<unsigned char>(text[i + 1]);
            if (d >= 0x90 && d <= 0x9F) {            // А..П -> а..п
                out.push_back(static_cast<char>(0xD0));
                out.push_back(static_cast<char>(d + 0x20));
                ++i;
                continue;
            }
            // The lower-case half of the alphabet crosses into the next lead byte here: Р is D0 A0
            // and р is D1 80.
            if (d >= 0xA0 && d <= 0xAF) {            // Р..Я -> р..я
                out.push_back(static_cast<char>(0xD1));
                out.push_back(static_cast<char>(d - 0x20));
                ++i;
                continue;
            }
            if (d == 0x81) {                          // Ё -> ё
                out.push_back(static_cast<char>(0xD1));
                out.push_back(static_cast<char>(0x91));
                ++i;
                continue;
            }
        }
        out.push_back(static_cast<char>(c));
    }
    return out;
}

VoiceParams fromDescription(const std::string& gender, const std::string& description)
{
    const bool female = gender == "female";
    const std::string text = lowered(description);
    VoiceParams p;
    const std::uint32_t h = fnv1a(text);
    // Sizes of the variant tables enter the choice, so adding a variant changes what existing
    // descriptions give.
    p.variant = female ? kFemaleVariants[h % kFemaleVariants.size()]
                       : kMaleVariants[h % kMaleVariants.size()];
    p.pitch = female ? 60 : 40;
    p.range = 50;
    p.rate = 170;
    for (const Cue& cue : cues()) {
        bool found = false;
        // One hit is enough: two stems of the same row count once. A stem is found anywhere in the
        // text, also inside a longer word.
        for (std::string_view stem : cue.stems)
            if (text.find(stem) != std::string::npos) { found = true; break; }
        if (!found) continue;
        // For a woman, "young calm" gives pitch 60+12=72, range 50+5-20=35 and rate 170+10-10=170.
        p.pitch += cue.pitch;
        p.range += cue.range;
        p.rate += cue.rate;
        if (female && cue.femaleVariant) p.variant = cue.femaleVariant;
        if (!female && cue.maleVariant) p.variant = cue.maleVariant;
    }
    // Limits apply only after all rows are added, so "child high" for a woman reaches 105 and ends
    // at 100.
    p.clamp();
    return p;
}

VoiceParams blend(const VoiceParams& a, const VoiceParams& b, double t)
{
    // Must come before the clamp, which lets NaN through.
    if (!std::isfinite(t)) t = 0.5;
    t = std::clamp(t, 0.0, 1.0);
    // Mixing pitches 30 and 58 at t = 0.25 gives 22.5 + 14.5 = 37.
    auto mix = [t](int x, int y) { return static_cast<int>(std::lround((1 - t) * x + t * y)); };
    VoiceParams p;
    // Variants are names and cannot be mixed; at exactly 0.5 the second voice's is taken.
    p.variant = t < 0.5 ? a.variant : b.variant;
    p.pitch = mix(a.pitch, b.pitch);
    p.range = mix(a.range, b.range);
    p.rate = mix(a.rate, b.rate);
    p.clamp();
    return p;
}

}  // namespace tolveramin::voiced::VoiceDesign
