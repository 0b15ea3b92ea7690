/*
 * Decides which translator takes effect for the saved keys and supplies the Russian texts that
 * describe the choices. The decision depends on nothing but its arguments, so a key added or
 * removed counts from the next call.
 */
#include "translation/translator_choice.h"

#include "speech/voice_settings.h"

namespace tolveramin {

// A named cloud model without its key goes to Offline, not to the other cloud model: Gemini chosen
// with just an OpenAI key saved gives Offline, while Auto with the same key gives OpenAI.
TranslatorChoice resolved(TranslatorChoice choice, const QSet<VoiceProvider>& savedKeys)
{
    switch (choice) {
    case TranslatorChoice::Gemini:
        return savedKeys.contains(VoiceProvider::Gemini) ? TranslatorChoice::Gemini : TranslatorChoice::Offline;
    case TranslatorChoice::OpenAI:
        return savedKeys.contains(VoiceProvider::OpenAI) ? TranslatorChoice::OpenAI : TranslatorChoice::Offline;
    case TranslatorChoice::Offline:
        return TranslatorChoice::Offline;
    case TranslatorChoice::Auto:
        if (savedKeys.contains(VoiceProvider::Gemini)) return TranslatorChoice::Gemini;
        if (savedKeys.contains(VoiceProvider::OpenAI)) return TranslatorChoice::OpenAI;
        return TranslatorChoice::Offline;
    }
    // Reached just by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new choice is not handled.
    return TranslatorChoice::Offline;
}

TranslatorChoice resolved(TranslatorChoice choice, const VoiceSettings& settings)
{
    return resolved(choice, settings.savedKeys());
}

// Auto and Offline also come out as OpenAI, so call it with a resolved cloud choice.
VoiceProvider chatProvider(TranslatorChoice choice)
{
    return choice == TranslatorChoice::Gemini ? VoiceProvider::Gemini : VoiceProvider::OpenAI;
}

QString title(TranslatorChoice choice)
{
    switch (choice) {
    case TranslatorChoice::Auto: return QStringLiteral("Авто");
    case TranslatorChoice::Offline: return QStringLiteral("Без ИИ (Apertium и MyMemory)");
    case TranslatorChoice::Gemini: return QStringLiteral("Gemini");
    case TranslatorChoice::OpenAI: return QStringLiteral("OpenAI");
    }
    return QString();
}

QString detailText(TranslatorChoice choice)
{
    switch (choice) {
    case TranslatorChoice::Auto:
        return QStringLiteral("Лучший ИИ, для которого сохранён ключ; без ключей — как «Без ИИ».");
    case TranslatorChoice::Offline:
        return QStringLiteral("Без облачного ИИ. Строки переводит Apertium на этом компьютере; если он не "
                              "справился или такого перевода нет, строка уходит в бесплатный веб-сервис MyMemory (его можно "
                              "выключить, тогда строки не покидают компьютер).");
    case TranslatorChoice::Gemini:
        return QStringLiteral("Строки отправляются в Gemini с вашим ключом.");
    case TranslatorChoice::OpenAI:
        return QStringLiteral("Строки отправляются в OpenAI с вашим ключом.");
    }
    return QString();
}

}  // namespace tolveramin
