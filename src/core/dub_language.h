#pragma once

#include "core/enum_text.h"

namespace tolveramin {

// The language a line is dubbed into. Stored as the raw value ("russian", …); requests and
// voice-slot keys name it by its two-letter code ("ru", "uk", "es", "pt").
enum class DubLanguage { Russian, Ukrainian, Spanish, Portuguese };
inline constexpr EnumText<DubLanguage, 4> kDubLanguageText{{{
    {DubLanguage::Russian, "russian"}, {DubLanguage::Ukrainian, "ukrainian"},
    {DubLanguage::Spanish, "spanish"}, {DubLanguage::Portuguese, "portuguese"}}}};
inline constexpr EnumText<DubLanguage, 4> kDubLanguageCode{{{
    {DubLanguage::Russian, "ru"}, {DubLanguage::Ukrainian, "uk"},
    {DubLanguage::Spanish, "es"}, {DubLanguage::Portuguese, "pt"}}}};

[[nodiscard]] inline QString languageCode(DubLanguage language)
{
    return kDubLanguageCode.rawValue(language);
}
// The language after `language` in the order Russian, Ukrainian, Spanish, Portuguese, then
// Russian again: what the language shortcut steps through.
[[nodiscard]] inline DubLanguage nextDubLanguage(DubLanguage language)
{
    switch (language) {
    case DubLanguage::Russian: return DubLanguage::Ukrainian;
    case DubLanguage::Ukrainian: return DubLanguage::Spanish;
    case DubLanguage::Spanish: return DubLanguage::Portuguese;
    case DubLanguage::Portuguese: break;
    }
    return DubLanguage::Russian;
}
[[nodiscard]] inline bool isLatin(DubLanguage language)
{
    return language == DubLanguage::Spanish || language == DubLanguage::Portuguese;
}

}  // namespace tolveramin
