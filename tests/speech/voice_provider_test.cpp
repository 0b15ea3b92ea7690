/*
 * Pins down the table of voice providers and the value semantics of a listed voice. The first test
 * walks a hand-written table beside the provider list by index, the second changes one field at a
 * time from a common base. Both are plain tests without shared state.
 */
#include "speech/remote_voice.h"
#include "speech/voice_provider.h"

#include <QSet>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

TEST(VoiceProvider, RawValuesTitlesAndLanguageSpecificVoicesInCaseOrder)
{
    struct Row { VoiceProvider provider; const char* raw; const char* title; bool perLanguage; };
    const Row rows[] = {
        {VoiceProvider::Local, "local", "Локальная", true},
        {VoiceProvider::ElevenLabs, "elevenLabs", "ElevenLabs", false},
        {VoiceProvider::OpenAI, "openAI", "OpenAI", false},
        {VoiceProvider::Azure, "azure", "Azure", true},
        {VoiceProvider::Gemini, "gemini", "Gemini", false},
        {VoiceProvider::Cartesia, "cartesia", "Cartesia", true},
        {VoiceProvider::MiniMax, "miniMax", "MiniMax", false},
    };
    const auto all = kVoiceProviderText.all();
    // Stops the test on a mismatch, because the loop below indexes rows with positions of all; a
    // new provider needs its row here at the same position.
    ASSERT_EQ(all.size(), std::size(rows));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(all[i], row.provider);
        EXPECT_EQ(rawValue(row.provider), QLatin1String(row.raw));
        EXPECT_EQ(kVoiceProviderText.parse(QLatin1String(row.raw)), row.provider);
        EXPECT_EQ(title(row.provider), QString::fromUtf8(row.title));
        EXPECT_EQ(languageSpecificVoices(row.provider), row.perLanguage);
    }
    EXPECT_EQ(kVoiceProviderText.parse(QStringLiteral("OpenAI")), std::nullopt);  // case matters
    EXPECT_EQ(kVoiceProviderText.parse(QString()), std::nullopt);
}

TEST(RemoteVoice, EveryFieldTakesPartInEqualityAndHashing)
{
    const RemoteVoice base{QStringLiteral("id"), QStringLiteral("Name"), Gender::Female,
                           QStringLiteral("orig"), QStringLiteral("owner"),
                           QStringLiteral("cloned"), QStringLiteral("warm")};
    std::vector<RemoteVoice> variants(7, base);
    variants[0].id = QStringLiteral("id2");
    variants[1].name = QStringLiteral("Other");
    variants[2].gender = Gender::Male;
    // An empty text still counts as a value in the optional, unlike the two nullopt cases below.
    variants[3].originalID = QString();
    variants[4].ownerID = std::nullopt;
    variants[5].category = std::nullopt;
    variants[6].traits.clear();
    QSet<RemoteVoice> set{base};
    for (const RemoteVoice& v : variants) {
        EXPECT_NE(v, base);
        set.insert(v);
    }
    // The base and its seven variants make eight entries only if the variants also differ from
    // each other, not just from the base.
    EXPECT_EQ(set.size(), 8);
    EXPECT_EQ(qHash(RemoteVoice(base)), qHash(base));
    EXPECT_TRUE(set.contains(RemoteVoice(base)));
}

}  // namespace
}  // namespace tolveramin
