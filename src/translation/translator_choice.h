#pragma once

#include "core/enum_text.h"
#include "speech/voice_provider.h"

#include <QSet>
#include <QString>

namespace tolveramin {

class VoiceSettings;

// Which back-end translates and repairs subtitle text. Settings store the raw value.
enum class TranslatorChoice { Auto, Offline, Gemini, OpenAI };
inline constexpr EnumText<TranslatorChoice, 4> kTranslatorChoiceText{{{
    {TranslatorChoice::Auto, "auto"}, {TranslatorChoice::Offline, "offline"},
    {TranslatorChoice::Gemini, "gemini"}, {TranslatorChoice::OpenAI, "openAI"}}}};

// The choice that takes effect with these saved keys, never Auto: a cloud model only when its
// key is saved (Gemini before OpenAI for Auto), else Offline. Computed afresh at every call.
[[nodiscard]] TranslatorChoice resolved(TranslatorChoice choice, const QSet<VoiceProvider>& savedKeys);
// The same with the saved keys of the settings; main thread.
[[nodiscard]] TranslatorChoice resolved(TranslatorChoice choice, const VoiceSettings& settings);

// The provider whose key a resolved cloud choice needs: Gemini for Gemini, OpenAI otherwise.
[[nodiscard]] VoiceProvider chatProvider(TranslatorChoice choice);

// What the translator picker shows (Russian; views pass it through L10n::tr). "Offline" does
// not keep every line on this machine: it names the free web service that lines may go to.
[[nodiscard]] QString title(TranslatorChoice choice);
[[nodiscard]] QString detailText(TranslatorChoice choice);

}  // namespace tolveramin
