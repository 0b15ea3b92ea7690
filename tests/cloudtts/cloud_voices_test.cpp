/*
 * Checks how the voices of four cloud speech providers are listed and turned into RemoteVoice
 * entries with a name, a gender and traits. The decoders and the gender guess are called directly
 * on literal input, while the fixture tests run voices() as a task against a fake HTTP server and
 * then read back the requests it recorded. ServiceHosts joins the two: a test has to redirect the
 * service to its fake before the call, and TearDown takes the redirection away. For Gemini the
 * call has a second effect, because the models found for the key end up in the shared GeminiSpeech
 * object.
 */
#include "cloudtts/cloud_voices.h"

#include "cloudtts/gemini_speech.h"
#include "core/service_hosts.h"
#include "fakes/fake_cloud_voices.h"
#include "support/qt_print.h"
#include "support/run_task.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::runTask;

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Reduces a listing to its ids, so that one comparison covers which voices were kept, how many
// there are and their order.
QStringList ids(const QList<RemoteVoice>& voices)
{
    QStringList out;
    for (const RemoteVoice& v : voices) out << v.id;
    return out;
}

class CloudVoicesTest : public ::testing::Test {
protected:
    // The overrides are static state and outlive the fixture. Without this, a later test would
    // still be sent to a fake server that was destroyed with the body of this one.
    void TearDown() override { ServiceHosts::clearOverrides(); }
    void pointAt(const char* service, const FakeHttpServer& server)
    {
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on
        // without the redirection.
        ASSERT_TRUE(ServiceHosts::setOverride(QLatin1String(service), server.baseUrl()).ok());
    }
    // Declared before voices because members are built in order and voices is built from it. Tests
    // read this object afterwards to see which models a Gemini listing handed over.
    GeminiSpeech gemini;
    CloudVoices voices{gemini};
};

TEST(CloudVoicesGender, OnlyWholeWordsCountAndFemaleWins)
{
    // Underscores, hyphens and digits separate words, but a change of case does not:
    // "Russian_Reliable_Man" yields the word "man", while "ReliableMan" and "DarkKing" stay single
    // unknown words. "sir2lady" splits into a male and a female word, and the female one decides.
    const std::pair<const char*, Gender> cases[] = {
        {"A calm FEMALE narrator", Gender::Female},  {"Женский голос", Gender::Female},
        {"Old King of the north", Gender::Male},     {"man and woman", Gender::Female},
        {"", Gender::Unknown},                       {"DarkKing", Gender::Unknown},
        {"female", Gender::Female},                  {"male", Gender::Male},
        {"Russian_ReliableMan", Gender::Unknown},    {"Russian_Reliable_Man", Gender::Male},
        {"парень-бармен", Gender::Male},             {"sir2lady", Gender::Female},
        {"mannequin", Gender::Unknown},
    };
    for (const auto& [text, gender] : cases) EXPECT_EQ(CloudVoices::guessGender(u(text)), gender) << text;
}

TEST(CloudVoicesAzure, VoicesOfTheLocaleOrOfASecondaryLocaleAreKeptAndNamed)
{
    // Ava is an en-US voice and is kept only through the ru-RU in her secondary list. Katja has no
    // Russian locale at all, and "ru-ru" is dropped because locales are compared with case.
    const QJsonArray list{
        QJsonObject{{"ShortName", "ru-RU-SvetlanaNeural"}, {"LocalName", "Светлана"}, {"Gender", "Female"}, {"Locale", "ru-RU"}},
        QJsonObject{{"ShortName", "en-US-AvaMultilingualNeural"}, {"DisplayName", "Ava Multilingual"}, {"Gender", "Female"},
                    {"Locale", "en-US"}, {"SecondaryLocaleList", QJsonArray{"de-DE", "ru-RU"}}},
        QJsonObject{{"ShortName", "ru-ru-WrongCaseNeural"}, {"Gender", "Male"}, {"Locale", "ru-ru"}},
        QJsonObject{{"ShortName", "de-DE-KatjaNeural"}, {"Gender", "Female"}, {"Locale", "de-DE"}},
        QJsonObject{{"ShortName", "ru-RU-Dmitry:DragonHDLatestNeural"}, {"LocalName", "Дмитрий"}, {"Gender", "Male"}, {"Locale", "ru-RU"}},
        QJsonObject{{"ShortName", "ru-RU-x:"}, {"Gender", "Neutral"}, {"Locale", "ru-RU"}},
        QJsonObject{{"ShortName", "ru-RU-AlexNeural"}, {"Locale", "ru-RU"}, {"LocalName", "алекс"}},
        QJsonObject{{"ShortName", "ru-RU-Alex2Neural"}, {"Locale", "ru-RU"}, {"LocalName", "Алекс"}, {"Gender", "male"}},
    };
    const Result<QList<RemoteVoice>> voices = CloudVoices::decodeAzure(QJsonDocument(list).toJson(), DubLanguage::Russian);
    ASSERT_TRUE(voices.ok()) << voices.failure().logText.toStdString();
    // Sorted by name, case ignored and stable: "алекс" and "Алекс" keep their reply order.
    EXPECT_EQ(ids(*voices), (QStringList{"en-US-AvaMultilingualNeural", "ru-RU-x:", "ru-RU-AlexNeural", "ru-RU-Alex2Neural",
                                         "ru-RU-Dmitry:DragonHDLatestNeural", "ru-RU-SvetlanaNeural"}));
    const QList<RemoteVoice>& v = *voices;
    // Without a LocalName the DisplayName is used; the next voice has neither and falls back to
    // its ShortName.
    EXPECT_EQ(v[0].name, u("Ava Multilingual"));
    EXPECT_EQ(v[1].name, u("ru-RU-x: · ru-RU-x"));  // the last piece that is not empty
    // The piece after the colon is added to the name, which tells a variant apart from other
    // voices of the same person.
    EXPECT_EQ(v[4].name, u("Дмитрий · DragonHDLatestNeural"));
    // Only the exact words "Female" and "Male" count. "Neutral", a missing field and the
    // lower-case "male" of Alex2 all end as Unknown.
    const Gender genders[] = {Gender::Female, Gender::Unknown, Gender::Unknown, Gender::Unknown, Gender::Male, Gender::Female};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i].gender, genders[i]) << i;

    // One entry without a ShortName fails the whole list instead of being skipped, and so does a
    // reply whose top level is an object rather than an array.
    EXPECT_FALSE(CloudVoices::decodeAzure(R"([{"Locale":"ru-RU"}])", DubLanguage::Russian).ok());
    EXPECT_FALSE(CloudVoices::decodeAzure(R"({"voices":[]})", DubLanguage::Russian).ok());
}

TEST_F(CloudVoicesTest, AzureAsksTheRegionsListWithTheKeyAndRefusesAnUnsafeRegion)
{
    FakeAzureSpeech azure("az-key");
    azure.setVoices({QJsonObject{{"ShortName", "uk-UA-PolinaNeural"}, {"LocalName", "Поліна"}, {"Gender", "Female"}, {"Locale", "uk-UA"}}});
    pointAt("azure", azure.server);
    // Blanks around the region and capital letters in it are accepted, as happens with pasted
    // text; a blank inside it is refused further down.
    const Result<QList<RemoteVoice>> listed = runTask(voices.voices(VoiceProvider::Azure, u("az-key"), DubLanguage::Ukrainian, u(" NorthEurope\n")));
    ASSERT_TRUE(listed.ok()) << listed.failure().userText.toStdString();
    EXPECT_EQ(ids(*listed), QStringList{"uk-UA-PolinaNeural"});
    EXPECT_EQ(azure.server.requests().first().headers.value("Ocp-Apim-Subscription-Key"), "az-key");

    // Forgets the successful listing, so the final count of zero shows that a bad region is turned
    // down before any request goes out.
    azure.server.clearRequests();
    for (const char* region : {"   ", "attacker.example.com/", "west europe"}) {
        const Result<QList<RemoteVoice>> refused = runTask(voices.voices(VoiceProvider::Azure, u("az-key"), DubLanguage::Ukrainian, u(region)));
        ASSERT_FALSE(refused.ok()) << region;
        EXPECT_EQ(refused.failure().userText, u("Azure: укажи регион ресурса (например westeurope).")) << region;
    }
    EXPECT_EQ(azure.server.requestCount(), 0);

    // A well-formed region that does not exist gets its own message, which quotes what was typed
    // so that a misspelling can be seen.
    const Failure lookup = CloudVoices::azureRegionNotFound(u("westeurop"));
    EXPECT_EQ(lookup.userText, u("Azure: нет такого региона «westeurop». Посмотри регион в портале Azure → ресурс Speech → "
                                 "Keys and Endpoint (например westeurope)."));
}

TEST_F(CloudVoicesTest, GeminiHandsTheKeysSpeechModelsOnAndGivesTheFixedVoices)
{
    FakeGeminiSpeech fake("gm-key");
    fake.setModels({u("gemini-2.5-flash-preview-tts"), u("gemini-3.1-flash-tts-preview")});
    pointAt("gemini", fake.server);
    const Result<QList<RemoteVoice>> listed = runTask(voices.voices(VoiceProvider::Gemini, u("gm-key"), DubLanguage::Spanish, {}));
    ASSERT_TRUE(listed.ok()) << listed.failure().userText.toStdString();
    // The voices come from the fixed list whatever the service answers; the request serves to
    // check the key and to find its speech models.
    EXPECT_EQ(*listed, CloudVoices::geminiVoices());
    EXPECT_EQ(fake.server.requests().first().query.queryItemValue("pageSize"), u("1000"));
    // The fake offers 2.5 before 3.1, and the newer one is moved to the front. The 3.8 default was
    // not in the reply, yet it follows at the end as a last resort.
    EXPECT_EQ(gemini.models(), (QStringList{"gemini-3.1-flash-tts-preview", "gemini-2.5-flash-preview-tts", "gemini-3.8-flash-tts"}));

    // A valid key without speech models is a failure here, although the fixed voices could still
    // be given.
    fake.setModels({});
    const Result<QList<RemoteVoice>> none = runTask(voices.voices(VoiceProvider::Gemini, u("gm-key"), DubLanguage::Spanish, {}));
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.failure().userText, u("Gemini: для этого ключа нет моделей озвучки (TTS)."));

    // The fake still has no models at this point, so this also shows that a wrong key is reported
    // as such and not as a lack of models.
    const Result<QList<RemoteVoice>> refused = runTask(voices.voices(VoiceProvider::Gemini, u("wrong"), DubLanguage::Spanish, {}));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().userText, u("Gemini: неверный API-ключ."));
}

TEST(CloudVoicesGemini, TheFixedListPutsThePresetVoicesFirst)
{
    const QList<RemoteVoice>& list = CloudVoices::geminiVoices();
    // The position carries meaning: indexes 0 to 13 are the female voices and 14 to 29 the male
    // ones, each group opening with its four presets. A voice added to the first group shifts
    // every male index checked below.
    ASSERT_EQ(list.size(), 30);
    EXPECT_EQ(ids(list).mid(0, 4), (QStringList{"Kore", "Gacrux", "Zephyr", "Leda"}));
    EXPECT_EQ(ids(list).mid(14, 4), (QStringList{"Algenib", "Orus", "Charon", "Puck"}));
    EXPECT_EQ(list.last().id, u("Sadaltager"));
    EXPECT_EQ(list[0].name, u("Kore · твёрдый женский"));
    EXPECT_EQ(list[14].name, u("Algenib · низкий, хрипловатый"));
    EXPECT_EQ(list[14].traits, u("gravelly rough"));
    // A voice without a description of its own shows the bare id, with no separator left hanging.
    EXPECT_EQ(list[2].name, u("Zephyr"));
    for (int i = 0; i < 30; ++i) EXPECT_EQ(list[i].gender, i < 14 ? Gender::Female : Gender::Male) << i;
}

// Ids rise while names fall, so a listing sorted by name cannot be mistaken for one left in reply
// order: of 250 voices, the last one, v249, is called "Voice 001". The ids hold &, =, + and / on
// purpose, since these break a query string when a cursor is not encoded.
QJsonArray cartesiaVoices(int count, const char* language)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out << QJsonObject{{"id", QStringLiteral("v%1&x=%2+/").arg(i, 3, 10, QLatin1Char('0')).arg(language)},
                           {"name", QStringLiteral("Voice %1").arg(count - i, 3, 10, QLatin1Char('0'))},
                           {"gender", i % 3 == 0 ? "feminine" : i % 3 == 1 ? "masculine" : "gender_neutral"},
                           {"description", "calm"},
                           {"language", language}};
    return out;
}

TEST_F(CloudVoicesTest, CartesiaFollowsThePagesUpToFive)
{
    FakeCartesia cartesia("ca-key");
    QJsonArray all = cartesiaVoices(250, "ru");
    // The three Ukrainian voices must not appear, which is why 250 and not 253 are expected.
    for (const QJsonValue& v : cartesiaVoices(3, "uk")) all << v;
    cartesia.setVoices(all);
    pointAt("cartesia", cartesia.server);
    const Result<QList<RemoteVoice>> listed = runTask(voices.voices(VoiceProvider::Cartesia, u("ca-key"), DubLanguage::Russian, {}));
    ASSERT_TRUE(listed.ok()) << listed.failure().userText.toStdString();
    ASSERT_EQ(listed->size(), 250);
    EXPECT_EQ(listed->first().name, u("Voice 001"));  // sorted by name
    // The gender follows from the index: 249 % 3 is 0 and gives "feminine", 248 % 3 is 2 and gives
    // "gender_neutral".
    EXPECT_EQ(listed->first().gender, Gender::Female);  // v249: "feminine"
    EXPECT_EQ((*listed)[1].gender, Gender::Unknown);   // v248: "gender_neutral"
    const QList<FakeHttpRequest> sent = cartesia.server.requests();
    // 250 voices at 100 a page take three requests. The first carries no cursor, and the second
    // names v099, the last voice of the first page.
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].query.toString(), u("language=ru&limit=100"));
    // The cursor travels encoded and arrives as the service wrote it.
    EXPECT_EQ(sent[1].query.queryItemValue("starting_after", QUrl::FullyDecoded), u("v099&x=ru+/"));
    EXPECT_EQ(sent[1].headers.value("Cartesia-Version"), "2026-08-14");
    EXPECT_EQ(sent[1].headers.value("Authorization"), "Bearer ca-key");

    cartesia.server.clearRequests();
    // With a service that keeps announcing more, the page limit ends the loop. Reaching it counts
    // as success, not as an error.
    cartesia.setEndless(true);
    const Result<QList<RemoteVoice>> capped = runTask(voices.voices(VoiceProvider::Cartesia, u("ca-key"), DubLanguage::Russian, {}));
    ASSERT_TRUE(capped.ok());
    EXPECT_EQ(cartesia.server.requestCount(), CloudVoices::kCartesiaPages);

    // More announced without a cursor ends the listing after that page.
    const Result<CloudVoices::CartesiaPage> page = CloudVoices::decodeCartesiaPage(R"({"data":[{"id":"a","name":"A"}],"has_more":true})");
    ASSERT_TRUE(page.ok());
    EXPECT_TRUE(page->hasMore);
    EXPECT_FALSE(page->nextPage.has_value());
    // This page lacks both the name of its voice and has_more, and it is refused as a whole.
    EXPECT_FALSE(CloudVoices::decodeCartesiaPage(R"({"data":[{"id":"a"}]})").ok());
}

TEST_F(CloudVoicesTest, CartesiaFailsWholeWhenALaterPageFails)
{
    FakeCartesia cartesia("ca-key");
    cartesia.setVoices(cartesiaVoices(150, "ru"));
    pointAt("cartesia", cartesia.server);
    // Takes the place of the paging answer for this route: the request without a cursor gets a
    // good page that announces another, and the one with a cursor gets a 500.
    cartesia.server.handle("GET", QStringLiteral("/voices"), [](const FakeHttpRequest& request) {
        if (request.query.hasQueryItem("starting_after")) return FakeHttpAnswer::json(R"({"error":"boom"})", 500);
        return FakeHttpAnswer::json(R"({"data":[{"id":"a","name":"A"}],"has_more":true,"next_page":"a"})");
    });
    const Result<QList<RemoteVoice>> listed = runTask(voices.voices(VoiceProvider::Cartesia, u("ca-key"), DubLanguage::Russian, {}));
    // The voice of the good first page is not handed out, so a caller cannot take a partial list
    // for a complete one.
    ASSERT_FALSE(listed.ok());
    EXPECT_TRUE(listed.failure().userText.startsWith(u("Cartesia: ошибка 500. ")));
}

TEST_F(CloudVoicesTest, MiniMaxListsOwnVoicesThenTheLanguagesSystemVoices)
{
    FakeMiniMax minimax("mm-key");
    // The three groups are told apart by their key, not by the voice. Several entries leave out
    // voice_name or have an empty description, to exercise the fallbacks for names, traits and
    // gender.
    minimax.setVoices(QJsonObject{
        {"system_voice", QJsonArray{QJsonObject{{"voice_id", "English_Trustworthy_Man"}, {"voice_name", "Trustworthy Man"}},
                                    QJsonObject{{"voice_id", "Portuguese_SentimentalLady"}, {"description", QJsonArray{"A gentle woman"}}},
                                    QJsonObject{{"voice_id", "Portuguese_Deep_Man"}, {"voice_name", "Portuguese Deep Man"}}}},
        {"voice_cloning", QJsonArray{QJsonObject{{"voice_id", "my_clone"}, {"description", QJsonArray{}}}}},
        {"voice_generation", QJsonArray{QJsonObject{{"voice_id", "ttv-voice-1"}, {"voice_name", "Old Sailor"}, {"description", QJsonArray{"rough", "man"}}}}},
    });
    pointAt("minimax", minimax.server);
    const Result<QList<RemoteVoice>> listed = runTask(voices.voices(VoiceProvider::MiniMax, u("mm-key"), DubLanguage::Portuguese, {}));
    ASSERT_TRUE(listed.ok()) << listed.failure().userText.toStdString();
    // Cloned and generated voices are kept for any language and come first. System voices are
    // filtered by the language word in their id, which removes the English one here.
    EXPECT_EQ(ids(*listed), (QStringList{"my_clone", "ttv-voice-1", "Portuguese_SentimentalLady", "Portuguese_Deep_Man"}));
    const QList<RemoteVoice>& v = *listed;
    // Without a voice_name the id serves as the name, with its underscores turned into spaces.
    EXPECT_EQ(v[0].name, u("my clone"));
    // The traits are the id, the name and the description joined by spaces; an empty description
    // adds nothing, not even its space.
    EXPECT_EQ(v[0].traits, u("my_clone "));  // a missing name still leaves its space
    EXPECT_EQ(v[1].name, u("Old Sailor"));
    EXPECT_EQ(v[1].gender, Gender::Male);
    // The leading language word is cut because the list is already limited to that language;
    // "Portuguese Deep Man" becomes "Deep Man" the same way.
    EXPECT_EQ(v[2].name, u("SentimentalLady"));
    EXPECT_EQ(v[2].traits, u("Portuguese_SentimentalLady  A gentle woman"));
    EXPECT_EQ(v[2].gender, Gender::Female);  // from the description: the joined name is one word
    EXPECT_EQ(v[3].name, u("Deep Man"));
    const FakeHttpRequest sent = minimax.server.requests().first();
    EXPECT_EQ(QJsonDocument::fromJson(sent.body).object(), (QJsonObject{{"voice_type", "all"}}));

    // No system voice of the language: all of them, names keeping the language word except
    // where the id begins with it.
    const Result<QList<RemoteVoice>> spanish = runTask(voices.voices(VoiceProvider::MiniMax, u("mm-key"), DubLanguage::Spanish, {}));
    ASSERT_TRUE(spanish.ok());
    EXPECT_EQ(ids(*spanish), (QStringList{"my_clone", "ttv-voice-1", "English_Trustworthy_Man", "Portuguese_SentimentalLady", "Portuguese_Deep_Man"}));
    EXPECT_EQ((*spanish)[4].name, u("Portuguese Deep Man"));

    // Account errors come with HTTP 200.
    const Result<QList<RemoteVoice>> refused = runTask(voices.voices(VoiceProvider::MiniMax, u("wrong"), DubLanguage::Spanish, {}));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().userText, u("MiniMax: неверный API-ключ (нужен ключ международного аккаунта platform.minimax.io)."));
}

}  // namespace
}  // namespace tolveramin
