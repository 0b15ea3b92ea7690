/*
 * Resolves the translator the user chose against the providers that have a saved key, and checks
 * the raw values and the texts shown for the choices. A cloud model is used only with its own key;
 * otherwise the result is the offline choice.
 */
#include "translation/translator_choice.h"

#include "textfix/text_printing.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

TEST(TranslatorChoice, ResolvesAgainstTheSavedKeys)
{
    using K = QSet<VoiceProvider>;
    // Keys of providers without a translator choice, such as the two in `others`, must count as no
    // key at all.
    const K none;
    const K gemini{VoiceProvider::Gemini};
    const K openAI{VoiceProvider::OpenAI};
    const K both{VoiceProvider::Gemini, VoiceProvider::OpenAI};
    const K others{VoiceProvider::ElevenLabs, VoiceProvider::Azure};
    // Auto prefers Gemini when both keys are there. An explicit choice does not switch models:
    // Gemini with just an OpenAI key resolves to Offline.
    const struct {
        TranslatorChoice choice;
        K keys;
        TranslatorChoice effective;
    } cases[] = {
        {TranslatorChoice::Auto, none, TranslatorChoice::Offline},
        {TranslatorChoice::Auto, others, TranslatorChoice::Offline},
        {TranslatorChoice::Auto, openAI, TranslatorChoice::OpenAI},
        {TranslatorChoice::Auto, gemini, TranslatorChoice::Gemini},
        {TranslatorChoice::Auto, both, TranslatorChoice::Gemini},
        {TranslatorChoice::Gemini, openAI, TranslatorChoice::Offline},  // never the other model
        {TranslatorChoice::Gemini, gemini, TranslatorChoice::Gemini},
        {TranslatorChoice::OpenAI, gemini, TranslatorChoice::Offline},
        {TranslatorChoice::OpenAI, both, TranslatorChoice::OpenAI},
        {TranslatorChoice::Offline, both, TranslatorChoice::Offline},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kTranslatorChoiceText.rawValue(c.choice).toStdString() + " with "
                     + std::to_string(c.keys.size()) + " keys");
        EXPECT_EQ(resolved(c.choice, c.keys), c.effective);
    }
}

TEST(TranslatorChoice, OnlyExactRawValuesParse)
{
    EXPECT_EQ(kTranslatorChoiceText.parse(QStringLiteral("openAI")), TranslatorChoice::OpenAI);
    EXPECT_EQ(kTranslatorChoiceText.parse(QStringLiteral("gemini")), TranslatorChoice::Gemini);
    // Parsing is case-sensitive, so "openAI" is accepted while "OpenAI" and "openai" are not.
    for (const char* raw : {"OpenAI", "Gemini", "openai", "AUTO", ""}) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(kTranslatorChoiceText.parse(QString::fromLatin1(raw)), std::nullopt);
    }
}

// The offline choice can still send a line to the web when the local translator fails, so both its
// title and its detail text have to name that service.
TEST(TranslatorChoice, TheOfflineChoiceNamesTheWebServiceLinesMayGoTo)
{
    EXPECT_TRUE(title(TranslatorChoice::Offline).contains(QStringLiteral("MyMemory")));
    EXPECT_TRUE(detailText(TranslatorChoice::Offline).contains(QStringLiteral("MyMemory")));
}

}  // namespace
}  // namespace tolveramin
