/*
 * Pins the lookup from a voice provider to its key guide and its top-up page. Six table rows, one
 * provider each, are compared with what of() and topUp() return, so a changed address, step count
 * or note count has to be changed in the table too. The local engine yields an empty optional from
 * both calls. A second test checks single steps whose wording carries a key prefix, an alternative
 * or a remark about another site.
 */
#include "cloudtts/key_guide.h"

#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(KeyGuide, EveryCloudProviderHasAGuideAndATopUpPageAndTheLocalEngineNone)
{
    EXPECT_FALSE(KeyGuide::of(VoiceProvider::Local));
    EXPECT_FALSE(KeyGuide::topUp(VoiceProvider::Local));

    struct Row {
        VoiceProvider provider;
        bool free;
        const char* keyPath;  // path and, for the portal, its fragment
        // The closing step is not part of guide->steps, so its number is steps.size() + 1: a 5
        // here means four steps in the list.
        int closingStep;      // the number of the "come back here" step
        int notes;
        const char* topUpPath;
        bool topUpOnKeySite;
    } rows[] = {
        {VoiceProvider::ElevenLabs, true, "/app/settings/api-keys", 5, 2, "/app/subscription", true},
        {VoiceProvider::OpenAI, false, "/api-keys", 5, 1, "/settings/organization/billing/overview", true},
        {VoiceProvider::Azure, true, "/#create/Microsoft.CognitiveServicesSpeechServices", 6, 2,
         "/#view/Microsoft_Azure_GTM/ModernBillingMenuBlade/~/Overview", true},
        {VoiceProvider::Gemini, true, "/apikey", 4, 2, "/billing", false},
        {VoiceProvider::Cartesia, true, "/keys", 4, 2, "/subscription", true},
        {VoiceProvider::MiniMax, false, "/user-center/basic-information/interface-key", 5, 2,
         "/user-center/payment/balance", true},
    };
    // QUrl keeps the fragment apart from the path, so the two are joined again with '#'. The Azure
    // key page has the path "/" and a fragment that begins with "create/", which gives
    // "/#create/...".
    const auto pathOf = [](const QUrl& url) {
        return url.path() + (url.hasFragment() ? u("#") + url.fragment() : QString());
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(rawValue(row.provider).toStdString());
        const std::optional<KeyGuide> guide = KeyGuide::of(row.provider);
        // Has to stop the test, because the optional is dereferenced from here on.
        ASSERT_TRUE(guide);
        EXPECT_EQ(guide->free, row.free);
        EXPECT_EQ(guide->url.scheme(), u("https"));
        EXPECT_EQ(guide->url.host(), guide->site);
        EXPECT_EQ(pathOf(guide->url), u(row.keyPath));
        EXPECT_EQ(guide->steps.size() + 1, row.closingStep);
        EXPECT_EQ(guide->notes.size(), row.notes);
        EXPECT_FALSE(guide->price.isEmpty());
        // The first step names the site to go to.
        EXPECT_TRUE(guide->steps.first().contains(guide->site)) << guide->steps.first().toStdString();

        const std::optional<KeyGuide::Page> topUp = KeyGuide::topUp(row.provider);
        ASSERT_TRUE(topUp);
        EXPECT_EQ(topUp->url.scheme(), u("https"));
        EXPECT_EQ(topUp->url.host(), topUp->site);
        EXPECT_EQ(pathOf(topUp->url), u(row.topUpPath));
        // The Gemini row demands two different hosts, the other five the same one.
        EXPECT_EQ(topUp->site == guide->site, row.topUpOnKeySite);
    }
    // The keyboard shortcut of the closing step is the one of this desktop.
    EXPECT_TRUE(KeyGuide::closingStep().contains(u("Ctrl+V")));
}

TEST(KeyGuide, StepsNameTheKeyPrefixesAndTheOtherSite)
{
    EXPECT_TRUE(KeyGuide::of(VoiceProvider::OpenAI)->steps.last().startsWith(u("Скопируй ключ (начинается с sk-)")));
    EXPECT_TRUE(KeyGuide::of(VoiceProvider::Gemini)->steps.last().contains(u(" или ")));
    const QString miniMax = KeyGuide::of(VoiceProvider::MiniMax)->steps.first();
    EXPECT_TRUE(miniMax.contains(u("именно международная версия (не "))) << miniMax.toStdString();
    EXPECT_TRUE(miniMax.endsWith(u(").")));
}

}  // namespace
}  // namespace tolveramin
