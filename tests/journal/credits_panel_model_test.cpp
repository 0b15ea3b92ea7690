// Which providers the credits panel lists, and its ElevenLabs row against the loopback fake.
#include "core/service_hosts.h"
#include "core/user_defaults.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_cloud_speech.h"
#include "fakes/temporary_voice_settings.h"
#include "journal/credits_meter.h"
#include "ui/journal/credits_panel_model.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

// Puts a panel on temporary voice settings and a real meter, and checks that it follows both
// without being told to refresh. Saved keys decide which rows can appear, and the chosen provider
// and this month's costs narrow them in the compact form. A saved ElevenLabs key also starts a
// quota request to a local fake, whose answer reaches the row only once the event loop runs. The
// tests therefore wait for a condition instead of checking at once.
QString u(const char* text) { return QString::fromUtf8(text); }

// The credits file lies in the folder owned by the settings store, so that store has to be
// declared before the defaults.
class CreditsPanelTest : public ::testing::Test {
protected:
    CreditsPanelTest() : defaults(store.dir.filePath(QStringLiteral("credits.json")))
    {
        // Set before any panel exists, since a panel with a key sends its request by itself. The
        // destructor clears it because the override outlives the fixture.
        EXPECT_TRUE(ServiceHosts::setOverride("elevenlabs", eleven.server.baseUrl()).ok());
        meter = std::make_unique<CreditsMeter>(defaults, clock);
    }
    ~CreditsPanelTest() override { ServiceHosts::clearOverrides(); }
    VoiceSettings& settings() { return store.settings; }

    TemporaryVoiceSettings store;
    UserDefaults defaults;
    FakeClock clock;
    FakeElevenLabs eleven{"el-key"};
    std::unique_ptr<CreditsMeter> meter;
};

TEST_F(CreditsPanelTest, RowsOfTheFullAndTheCompactForm)
{
    CreditsPanelModel panel;
    panel.setSettings(&settings());
    panel.setMeter(meter.get());
    EXPECT_TRUE(panel.rows().isEmpty()) << "no key of the three: no panel";
    settings().saveKey(u("az"), VoiceProvider::Azure);
    EXPECT_TRUE(panel.rows().isEmpty()) << "other providers never get a row";

    // ElevenLabs gets the key its fake accepts; the other two only need to have one.
    for (VoiceProvider p : {VoiceProvider::ElevenLabs, VoiceProvider::Gemini, VoiceProvider::OpenAI})
        settings().saveKey(p == VoiceProvider::ElevenLabs ? u("el-key") : u("k"), p);
    settings().setProvider(VoiceProvider::Gemini);
    // The order is fixed: the chosen provider, Gemini, does not move to the front.
    EXPECT_EQ(panel.rows(), (QStringList{"elevenLabs", "gemini", "openAI"}));

    panel.setCompact(true);
    EXPECT_EQ(panel.rows(), QStringList{"gemini"});
    // 100 characters cost $0.0015, which is enough for a row once the queued request is applied.
    meter->recordOpenAISpeech(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.rows(), (QStringList{"gemini", "openAI"})) << "a provider that cost something this month";
    // Gemini drops out: it is no longer the chosen one and has cost nothing this month.
    settings().setProvider(VoiceProvider::ElevenLabs);
    EXPECT_EQ(panel.rows(), (QStringList{"elevenLabs", "openAI"}));
}

TEST_F(CreditsPanelTest, ElevenLabsRowFetchesTheQuotaWhenAKeyIsSaved)
{
    eleven.setSubscription({{"character_count", 2500}, {"character_limit", 10000},
                            {"next_character_count_reset_unix", 1778400000}});  // 10 May 2026
    CreditsPanelModel panel;
    panel.setSettings(&settings());
    panel.setMeter(meter.get());
    EXPECT_EQ(eleven.server.requestCount(), 0) << "no key, no request";

    settings().saveKey(u("el-key"), VoiceProvider::ElevenLabs);
    EXPECT_EQ(panel.rows(), QStringList{"elevenLabs"});
    // The request is under way but the loop has not run since, so the row must still show the
    // loading text.
    EXPECT_FALSE(panel.elevenHasQuota());
    EXPECT_EQ(panel.elevenStatus(), u("загружаю остаток…"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.elevenHasQuota(); }, 5000));
    EXPECT_EQ(eleven.server.requestCount(), 1);
    // 2500 of 10,000 are used: 7500 / 10,000 = 0.75.
    EXPECT_DOUBLE_EQ(panel.elevenLeft(), 0.75);
    EXPECT_TRUE(panel.elevenDetail().startsWith(u("осталось 7\u00a0500 из 10\u00a0000 кредитов · обновится ")))
        << panel.elevenDetail().toStdString();
    // The day in the interface's language, whatever the system's locale is.
    EXPECT_TRUE(panel.elevenDetail().endsWith(u(" мая"))) << panel.elevenDetail().toStdString();

    // A rejected key: the failure is shown only while there is no quota at all.
    eleven.setSubscription({{"character_count", 10001}, {"character_limit", 10000}});
    // Removing the key and saving it again is what triggers the second request.
    settings().saveKey(std::nullopt, VoiceProvider::ElevenLabs);
    EXPECT_TRUE(panel.rows().isEmpty());
    settings().saveKey(u("el-key"), VoiceProvider::ElevenLabs);
    // Waits for the new figure as well as the count, as the server sees the request before the
    // panel has the answer. 10,001 used of 10,000 gives 0, not a negative share.
    ASSERT_TRUE(QTest::qWaitFor([&] { return eleven.server.requestCount() == 2 && panel.elevenLeft() == 0; }, 5000));
    EXPECT_TRUE(panel.elevenDetail().startsWith(u("осталось 0 из 10\u00a0000 кредитов"))) << "more used than the limit";
}

TEST_F(CreditsPanelTest, ElevenLabsFailureTextWithoutAQuota)
{
    eleven.failNext(401, R"({"detail":{"status":"missing_permissions"}})");
    // Here the key is saved before the panel exists, so connecting the settings and the meter must
    // be enough to start the request.
    settings().saveKey(u("el-key"), VoiceProvider::ElevenLabs);
    CreditsPanelModel panel;
    panel.setSettings(&settings());
    panel.setMeter(meter.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !meter->elevenError().isEmpty(); }, 5000));
    EXPECT_EQ(panel.elevenStatus(), CreditsMeter::kElevenError);
}

}  // namespace
}  // namespace tolveramin
