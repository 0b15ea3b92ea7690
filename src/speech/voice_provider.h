#pragma once

#include "core/enum_text.h"

#include <QHashFunctions>
#include <QString>

namespace tolveramin {

// The engine that speaks. The raw value is what the settings, the key store (as the
// account name) and the voice-slot keys hold; `title` is what the views show.
enum class VoiceProvider { Local, ElevenLabs, OpenAI, Azure, Gemini, Cartesia, MiniMax };
inline constexpr EnumText<VoiceProvider, 7> kVoiceProviderText{{{
    {VoiceProvider::Local, "local"},       {VoiceProvider::ElevenLabs, "elevenLabs"},
    {VoiceProvider::OpenAI, "openAI"},     {VoiceProvider::Azure, "azure"},
    {VoiceProvider::Gemini, "gemini"},     {VoiceProvider::Cartesia, "cartesia"},
    {VoiceProvider::MiniMax, "miniMax"}}}};

[[nodiscard]] inline QString rawValue(VoiceProvider provider)
{
    return kVoiceProviderText.rawValue(provider);
}

[[nodiscard]] inline QString title(VoiceProvider provider)
{
    switch (provider) {
    case VoiceProvider::Local: return QStringLiteral("Локальная");
    case VoiceProvider::ElevenLabs: return QStringLiteral("ElevenLabs");
    case VoiceProvider::OpenAI: return QStringLiteral("OpenAI");
    case VoiceProvider::Azure: return QStringLiteral("Azure");
    case VoiceProvider::Gemini: return QStringLiteral("Gemini");
    case VoiceProvider::Cartesia: return QStringLiteral("Cartesia");
    case VoiceProvider::MiniMax: return QStringLiteral("MiniMax");
    }
    return QString();
}

// True for the providers whose voice lists depend on the dubbing language; their voice
// slots carry a language code.
[[nodiscard]] inline bool languageSpecificVoices(VoiceProvider provider)
{
    return provider == VoiceProvider::Local || provider == VoiceProvider::Azure
        || provider == VoiceProvider::Cartesia;
}

[[nodiscard]] inline size_t qHash(VoiceProvider provider, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(provider), seed);
}

}  // namespace tolveramin
