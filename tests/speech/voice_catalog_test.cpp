/*
 * Checks where each provider's voice list comes from and how it is turned into RemoteVoice
 * entries. OpenAI's list is a fixed table, local voices come from a source handed to the
 * catalogue, and the ElevenLabs list is fetched over HTTP and decoded. The decoder is also tested
 * alone on JSON text, while the fetch runs against a fake server. Failures come back as a Result
 * with a text for the user.
 */
#include "speech/voice_catalog.h"

#include "core/service_hosts.h"
#include "fakes/fake_cloud_speech.h"
#include "localtts/local_voice_engine.h"
#include "speech_test_support.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using test::run;

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Keeps the list's order, so comparing the names also checks the sorting.
QStringList names(const QList<RemoteVoice>& voices)
{
    QStringList out;
    for (const auto& v : voices) out << v.name;
    return out;
}

TEST(VoiceCatalog, OpenAIListIsTheFixedTableWithoutARequest)
{
    VoiceCatalog catalog;
    const auto voices = run(catalog.voices(VoiceProvider::OpenAI, u("sk"), DubLanguage::Spanish, {}));
    ASSERT_TRUE(voices.ok());
    EXPECT_EQ(names(*voices), (QStringList{"Nova", "Shimmer", "Coral", "Sage", "Alloy", "Onyx", "Echo", "Ash", "Ballad",
                                           "Verse", "Fable"}));
    // The table lists the five female voices first and then the six male ones, so the index alone
    // gives the expected gender.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(voices->at(i).gender, i < 5 ? Gender::Female : Gender::Male);
    EXPECT_EQ(voices->at(5).traits, u("deep mature firm authoritative"));
    EXPECT_FALSE(voices->at(0).category);
}

TEST(VoiceCatalog, CloudProvidersNeedAKeyAndTheLocalOneDoesNot)
{
    bool localAsked = false;
    // The first source supplies the local voices. It sets the flag, which shows that the list
    // really came from it and that no key was needed on the way.
    VoiceCatalog catalog({[&](DubLanguage) -> Result<QList<RemoteVoice>> {
        localAsked = true;
        return QList<RemoteVoice>{RemoteVoice{u("female_warm"), u("Тёплый"), Gender::Female, {}, {}, {}, {}}};
    }, {}});
    const auto gemini = run(catalog.voices(VoiceProvider::Gemini, std::nullopt, DubLanguage::Russian, {}));
    ASSERT_FALSE(gemini.ok());
    EXPECT_EQ(gemini.failure().userText, u("Добавь API-ключ Gemini."));
    const auto local = run(catalog.voices(VoiceProvider::Local, std::nullopt, DubLanguage::Russian, {}));
    ASSERT_TRUE(local.ok());
    EXPECT_TRUE(localAsked);
}

TEST(VoiceCatalog, ElevenLabsListMapsGenderTraitsAndSharing)
{
    // The entries are out of order and differ in what they leave out: labels may be missing or
    // empty, sharing may be null, and the unknown member "extra" is ignored. None of this may fail
    // the list.
    const QByteArray body = R"({"voices":[
        {"voice_id":"b1","name":"bob","labels":{"gender":"male","accent":"british"},"category":"premade"},
        {"voice_id":"a1","name":"Alice","labels":{"gender":"Female"},
         "sharing":{"original_voice_id":"orig","public_owner_id":"owner"}},
        {"voice_id":"c1","name":"carl","labels":{"gender":"neutral"}},
        {"voice_id":"c2","name":"Carl"},
        {"voice_id":"d1","name":"dora","labels":{},"sharing":null,"extra":5}]})";
    const auto voices = VoiceCatalog::decodeElevenLabs(body);
    ASSERT_TRUE(voices.ok());
    // The sort ignores case; by character code "Carl" would come before "bob". Names that are then
    // equal keep the order of the reply.
    EXPECT_EQ(names(*voices), (QStringList{"Alice", "bob", "carl", "Carl", "dora"}));  // stable for carl/Carl
    const RemoteVoice& alice = voices->at(0);
    EXPECT_EQ(alice.gender, Gender::Female);
    EXPECT_EQ(alice.originalID, u("orig"));
    EXPECT_EQ(alice.ownerID, u("owner"));
    // Her one label is the gender, which goes into its own field and not into the traits. Bob's
    // accent does become a trait.
    EXPECT_TRUE(alice.traits.isEmpty());
    const RemoteVoice& bob = voices->at(1);
    EXPECT_EQ(bob.gender, Gender::Male);
    EXPECT_EQ(bob.traits, u("british"));
    EXPECT_EQ(bob.category, u("premade"));
    EXPECT_FALSE(bob.originalID);
    // A gender other than male or female and a voice without labels both end as Unknown; neither
    // is guessed from the name.
    EXPECT_EQ(voices->at(2).gender, Gender::Unknown);
    EXPECT_EQ(voices->at(3).gender, Gender::Unknown);
}

TEST(VoiceCatalog, ElevenLabsListWithAMemberOfAnotherTypeFailsWhole)
{
    // A wrong type, unlike a missing optional member, refuses the whole list, even when a good
    // voice stands before the bad one. A voice without a name and a reply without a voices array
    // fail as well.
    const char* broken[] = {
        R"({"voices":[{"voice_id":"a","name":"A"},{"voice_id":7,"name":"B"}]})",
        R"({"voices":[{"voice_id":"a"}]})",
        R"({"voices":[{"voice_id":"a","name":"A","labels":{"gender":1}}]})",
        R"({"voices":[{"voice_id":"a","name":"A","sharing":{"public_owner_id":[]}}]})",
        R"({"voices":{}})",
        R"({})",
        R"(not json)",
    };
    for (const char* body : broken) EXPECT_FALSE(VoiceCatalog::decodeElevenLabs(body).ok()) << body;
}

TEST(VoiceCatalog, ElevenLabsListIsFetchedWithTheKeyAndChecked)
{
    FakeElevenLabs eleven("el-test");
    eleven.setVoices(QJsonArray{QJsonObject{{"voice_id", "z"}, {"name", "Zed"}}});
    // The override is set through a static call and not on the catalogue, so it would also hold
    // for later tests; the last line of this test clears it.
    ASSERT_TRUE(ServiceHosts::setOverride("elevenlabs", eleven.server.baseUrl()).ok());
    VoiceCatalog catalog;
    const auto voices = run(catalog.voices(VoiceProvider::ElevenLabs, u("el-test"), DubLanguage::Russian, {}));
    ASSERT_TRUE(voices.ok());
    EXPECT_EQ(names(*voices), QStringList{"Zed"});
    // value(0) gives an empty request when none arrived, so the checks below fail with a message
    // instead of reading past the list.
    const FakeHttpRequest r = eleven.server.requests().value(0);
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, u("/v1/voices"));
    EXPECT_EQ(r.headers.value("xi-api-key"), "el-test");
    EXPECT_TRUE(r.body.isEmpty());

    // The fake server knows the key "el-test", so this request is refused and the refusal must
    // reach the user as readable text.
    const auto refused = run(catalog.voices(VoiceProvider::ElevenLabs, u("wrong"), DubLanguage::Russian, {}));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().userText, u("ElevenLabs: неверный API-ключ или у ключа нет нужных прав."));
    ServiceHosts::clearOverrides();
}

TEST(VoiceCatalog, LocalVoicesKeepTheirFields)
{
    const QList<LocalVoice> local{{u("male_deep"), u("Глубокий"), Gender::Male, u("низкий спокойный")}};
    const auto voices = VoiceCatalog::fromLocal(local);
    ASSERT_EQ(voices.size(), 1);
    EXPECT_EQ(voices[0], (RemoteVoice{u("male_deep"), u("Глубокий"), Gender::Male, {}, {}, {}, u("низкий спокойный")}));
    // Ukrainian has main voices of its own, while Spanish uses the general male voice.
    EXPECT_EQ(VoiceCatalog::mainLocalVoice(DubLanguage::Ukrainian, Gender::Female), u("ua_f02"));
    EXPECT_EQ(VoiceCatalog::mainLocalVoice(DubLanguage::Spanish, Gender::Male), u("male_deep"));
}

}  // namespace
}  // namespace tolveramin
