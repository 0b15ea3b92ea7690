/*
 * Checks how a line of game dialogue becomes a cloud speech request and how the service's answer
 * becomes audio or a failure text. The first tests call RemoteTTS's static functions directly:
 * speed, voice settings, instructions and the status check. The fixture tests then send whole jobs
 * through synthesize() to loopback fakes, reached through host overrides that are global to the
 * process and so are cleared after each test. The last tests cover what is settled without those
 * fakes: a missing key or voice, the local engine, and providers handed to an injected synthesis
 * function. The service tests reuse the static functions to build the bodies they expect, so the
 * exact values are pinned down in the earlier tests.
 */
#include "speech/remote_tts.h"

#include "core/service_hosts.h"
#include "fakes/fake_cloud_speech.h"
#include "speech_test_support.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

namespace tolveramin {
namespace {

using test::run;

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Builds a job that differs between tests just in provider, key and voice. Key and voice stay
// optional because an absent value and an empty string take different paths: nullopt fails before
// synthesis, while an empty key is passed on.
SpeechJob job(VoiceProvider provider, std::optional<QString> key, std::optional<QString> voice)
{
    SpeechJob j;
    j.provider = provider;
    j.apiKey = std::move(key);
    j.voiceID = std::move(voice);
    j.text = u("Привет, как дела?");
    j.rate = 0.48f;
    j.elevenModel = QStringLiteral("eleven_flash_v2_5");
    return j;
}

TEST(RemoteTTS, ElevenLabsSpeedFollowsTheRateWithin0point7And1point2)
{
    // The rate range 0.35 to 0.62 maps linearly onto speeds 0.7 to 1.2: 0.5 gives 0.7 + 0.15 /
    // 0.27 * 0.5 = 0.97778. Rates outside that range stick to the nearer end, so 0.2 gives 0.7 and
    // 1.0 gives 1.2. NaN has to become the neutral 1.0, since clamping by comparison alone could
    // let it through.
    const std::pair<float, double> cases[] = {{0.35f, 0.7}, {0.62f, 1.2}, {0.5f, 0.97778}, {1.0f, 1.2},
                                              {0.2f, 0.7},  {NAN, 1.0}};
    for (const auto& [rate, speed] : cases) EXPECT_NEAR(RemoteTTS::elevenLabsSpeed(rate), speed, 1e-4) << rate;
}

TEST(RemoteTTS, ElevenLabsVoiceSettingsMoveWithEmotionAndTemperament)
{
    struct Case {
        Emotion emotion;
        Temperament temperament;
        double stability, style;
    };
    // Each row pairs an emotion with a temperament because both feed the same two numbers. The
    // neutral pair, 0.4 and 0.35, is the reference to read the other rows against.
    const Case cases[] = {
        {Emotion::Shout, Temperament::Rough, 0.25, 0.8},     // 0.65 + 0.15 capped at 0.8
        {Emotion::Whisper, Temperament::Cold, 0.7, 0.2},
        {Emotion::Question, Temperament::Cheerful, 0.4, 0.45},
        {Emotion::Neutral, Temperament::Neutral, 0.4, 0.35},
        {Emotion::Excited, Temperament::Nervous, 0.32, 0.65},
        {Emotion::Hesitant, Temperament::Calm, 0.65, 0.3},
    };
    for (const auto& c : cases) {
        SpeechJob j = job(VoiceProvider::ElevenLabs, u("k"), u("v"));
        j.emotion = c.emotion;
        j.temperament = c.temperament;
        j.useEmotion = false;  // the settings follow the emotion whatever useEmotion says
        const QJsonObject s = RemoteTTS::elevenLabsVoiceSettings(j);
        EXPECT_NEAR(s.value("stability").toDouble(), c.stability, 1e-9) << rawValue(c.emotion).toStdString();
        EXPECT_NEAR(s.value("style").toDouble(), c.style, 1e-9) << rawValue(c.emotion).toStdString();
        EXPECT_EQ(s.value("similarity_boost").toDouble(), 0.8);
        EXPECT_EQ(s.value("use_speaker_boost").toBool(), true);
    }
}

TEST(RemoteTTS, OpenAIInstructionsSpeakTheLanguageThenTheDelivery)
{
    // The instruction is joined from up to four sentences in a fixed order: language, emotion,
    // temperament, manner. A whisper from a cold character with a manner text yields all four,
    // each separated by one space.
    SpeechJob j = job(VoiceProvider::OpenAI, u("k"), u("nova"));
    j.emotion = Emotion::Whisper;
    j.temperament = Temperament::Cold;
    j.manner = u("хриплый бас");
    EXPECT_EQ(RemoteTTS::openAIInstructions(j),
              u("Говори по-русски естественно и выразительно, как профессиональный актёр дубляжа в видеоигре."
                " Очень тихо, почти шёпотом, доверительно."
                " Характер персонажа: холодный, отстранённый, без лишних эмоций."
                " Голос и манера персонажа: хриплый бас."));
    // Turning useEmotion off drops both the emotion and the temperament sentence but keeps the
    // manner, which describes the voice itself. The opening sentence changes with the language,
    // while the manner sentence keeps its Russian wording.
    j.useEmotion = false;
    j.language = DubLanguage::Portuguese;
    EXPECT_EQ(RemoteTTS::openAIInstructions(j),
              u("Fale em português do Brasil de forma natural e expressiva, como um dublador de videogame."
                " Голос и манера персонажа: хриплый бас."));
    // An empty manner and a neutral temperament add no sentence at all, so just the language and
    // the question intonation remain, with no trailing space.
    j.manner.clear();
    j.useEmotion = true;
    j.temperament = Temperament::Neutral;
    j.emotion = Emotion::Question;
    j.language = DubLanguage::Ukrainian;
    EXPECT_EQ(RemoteTTS::openAIInstructions(j),
              u("Говори українською природно й виразно, як професійний актор дубляжу відеогри."
                " С явной вопросительной интонацией."));
}

TEST(RemoteTTS, CheckTurnsEveryErrorStatusIntoItsMessage)
{
    struct Case {
        int status;
        QByteArray body;
        const char* service;
        std::optional<const char*> message;  // none: passes
    };
    // The body is consulted as well as the status. Text that says the key is invalid gives the key
    // message even with status 400 or 500, and Azure's 401 has wording of its own. The quota and
    // permission messages leave the body out, while the general error appends it: 503 with "busy"
    // ends in "503. busy". An empty body or one that is not valid UTF-8 adds nothing.
    const Case cases[] = {
        {200, "anything", "OpenAI", std::nullopt},
        {204, "", "OpenAI", std::nullopt},
        {429, "{}", "OpenAI", "OpenAI: закончились символы на тарифе или превышен лимит запросов."},
        {402, "{}", "ElevenLabs", "ElevenLabs: закончились символы на тарифе или превышен лимит запросов."},
        {400, R"({"error":"API key not valid. Please pass a valid API key."})", "Gemini", "Gemini: неверный API-ключ."},
        {200 + 300, "reason: API_KEY_INVALID", "Gemini", "Gemini: неверный API-ключ."},
        {401, "{}", "Azure", "Azure: неверный ключ или регион (ключ работает только в регионе своего ресурса)."},
        {403, "{}", "OpenAI", "OpenAI: неверный API-ключ или у ключа нет нужных прав."},
        {500, "", "OpenAI", "OpenAI: ошибка 500."},
        {503, "busy", "Cartesia", "Cartesia: ошибка 503. busy"},
        {500, "\xff\xfe not text", "OpenAI", "OpenAI: ошибка 500."},
    };
    for (const auto& c : cases) {
        const Result<void> r = RemoteTTS::check(c.status, c.body, QString::fromLatin1(c.service));
        EXPECT_EQ(r.ok(), !c.message.has_value()) << c.status;
        // The message is compared just when a failure is both expected and present, because a
        // successful Result has no failure to read. A mismatch between the two is already reported
        // by the line above.
        if (c.message && !r.ok()) {
            EXPECT_EQ(r.failure().userText, u(*c.message)) << c.status;
        }
    }
}

TEST(RemoteTTS, CheckReadsOnlyTheFirst300BytesAndKeepsTextCutMidCharacter)
{
    // 149 two-byte letters and a half: the cut at byte 300 falls inside the 151st letter.
    const QByteArray body = QString(200, u'ж').toUtf8();
    // The leading one-byte "x" moves the two-byte letters to odd offsets. Without it, byte 300
    // would fall exactly between two letters and the cut would never split one. With it, 1 + 149 *
    // 2 = 299 bytes hold whole characters and the lone 300th byte must be dropped without losing
    // the text before it.
    const QByteArray odd = "x" + body;
    const Result<void> r = RemoteTTS::check(500, odd, QStringLiteral("OpenAI"));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.failure().userText, u("OpenAI: ошибка 500. x") + QString(149, u'ж'));
}

// Gives each test fresh fakes of both services and a RemoteTTS that reaches them through the host
// overrides. The fakes accept the keys "sk-test" and "el-test".
class RemoteTTSServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tone is static, so ffmpeg runs once per process and not once per test. An empty
        // result means it could not be made; the skip then leaves the fakes null and the test body
        // does not run.
        static const QByteArray tone = fakeMp3Tone(0.5);
        mp3 = tone;
        if (mp3.isEmpty()) GTEST_SKIP() << "ffmpeg is needed to make the MP3 the fakes answer with";
        openAI = std::make_unique<FakeOpenAISpeech>("sk-test", mp3);
        eleven = std::make_unique<FakeElevenLabs>("el-test", mp3);
        // The fake's voice list holds one voice, so the successful requests must use this id and
        // an unlisted id is answered with 404.
        eleven->setVoices(QJsonArray{QJsonObject{{"voice_id", "21m00Tcm4TlvDq8ikWAM"}, {"name", "Rachel"}}});
        ASSERT_TRUE(ServiceHosts::setOverride("openai", openAI->server.baseUrl()).ok());
        ASSERT_TRUE(ServiceHosts::setOverride("elevenlabs", eleven->server.baseUrl()).ok());
    }
    // The overrides outlive the fixture object unless cleared, and would leave later tests
    // pointing at servers that no longer listen.
    void TearDown() override { ServiceHosts::clearOverrides(); }

    QByteArray mp3;
    std::unique_ptr<FakeOpenAISpeech> openAI;
    std::unique_ptr<FakeElevenLabs> eleven;
    RemoteTTS tts;
};

TEST_F(RemoteTTSServiceTest, OpenAIRequestIsExactlyTheDocumentedOne)
{
    SpeechJob j = job(VoiceProvider::OpenAI, u("sk-test"), u("nova"));
    const Result<QByteArray> audio = run(tts.synthesize(j));
    ASSERT_TRUE(audio.ok()) << audio.failure().logText.toStdString();
    // The service's bytes must come back unchanged; decoding the MP3 is not part of synthesize().
    EXPECT_EQ(*audio, mp3);
    const auto requests = openAI->server.requests();
    ASSERT_EQ(requests.size(), 1);
    const FakeHttpRequest& r = requests.front();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, QStringLiteral("/v1/audio/speech"));
    EXPECT_EQ(r.headers.value("Authorization"), "Bearer sk-test");
    EXPECT_EQ(r.headers.value("Content-Type"), "application/json");
    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
    // Comparing the whole object, not single fields, makes an extra or missing field fail as well.
    EXPECT_EQ(body, (QJsonObject{{"model", "gpt-4o-mini-tts"}, {"voice", "nova"}, {"input", j.text},
                                 {"instructions", RemoteTTS::openAIInstructions(j)}, {"response_format", "mp3"}}));
}

TEST_F(RemoteTTSServiceTest, ElevenLabsRequestCarriesLanguageOnlyForV2point5Models)
{
    struct Case {
        const char* model;
        DubLanguage language;
        std::optional<const char*> code;
    };
    const Case cases[] = {{"eleven_flash_v2_5", DubLanguage::Portuguese, "pt"},
                          {"eleven_turbo_v2_5", DubLanguage::Ukrainian, "uk"},
                          {"eleven_multilingual_v2", DubLanguage::Russian, std::nullopt}};
    for (const auto& c : cases) {
        // The fake lives through the whole loop, so its requests are cleared to make value(0) the
        // request of this round. If none arrived, value(0) returns an empty request and the checks
        // below fail, where front() would be undefined.
        eleven->server.clearRequests();
        SpeechJob j = job(VoiceProvider::ElevenLabs, u("el-test"), u("21m00Tcm4TlvDq8ikWAM"));
        j.elevenModel = QString::fromLatin1(c.model);
        j.language = c.language;
        ASSERT_TRUE(run(tts.synthesize(j)).ok()) << c.model;
        const FakeHttpRequest r = eleven->server.requests().value(0);
        EXPECT_EQ(r.path, QStringLiteral("/v1/text-to-speech/21m00Tcm4TlvDq8ikWAM"));
        EXPECT_EQ(r.query.queryItemValue("output_format"), QStringLiteral("mp3_44100_128"));
        EXPECT_EQ(r.headers.value("xi-api-key"), "el-test");
        EXPECT_EQ(r.headers.value("Accept"), "audio/mpeg");
        EXPECT_FALSE(r.headers.contains("Authorization"));
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        EXPECT_EQ(body.value("text").toString(), j.text);
        EXPECT_EQ(body.value("model_id").toString(), j.elevenModel);
        EXPECT_EQ(body.value("voice_settings").toObject(), RemoteTTS::elevenLabsVoiceSettings(j));
        EXPECT_EQ(body.contains("language_code"), c.code.has_value()) << c.model;
        if (c.code) {
            EXPECT_EQ(body.value("language_code").toString(), QString::fromLatin1(*c.code));
        }
        // Text, model and voice settings make three fields; the language code is the fourth and
        // appears with the two v2_5 models but not with the multilingual one.
        EXPECT_EQ(body.size(), c.code ? 4 : 3);
    }
}

TEST_F(RemoteTTSServiceTest, VoiceIdThatIsNoIdNeverReachesTheService)
{
    // The id becomes part of the URL path, so characters that could add a path segment or a query
    // must be refused before the request is built: "id?x=1" would otherwise turn its tail into a
    // parameter. The count after the loop covers all the ids at once.
    for (const char* bad : {"../voices", "a/b", "id?x=1", "", "голос", "a%2Fb"}) {
        const Result<QByteArray> r = run(tts.synthesize(job(VoiceProvider::ElevenLabs, u("el-test"), u(bad))));
        ASSERT_FALSE(r.ok()) << bad;
        EXPECT_EQ(r.failure().userText, u("ElevenLabs: неверный идентификатор голоса.")) << bad;
    }
    EXPECT_EQ(eleven->server.requestCount(), 0);
}

TEST_F(RemoteTTSServiceTest, ServiceErrorsBecomeTheirMessages)
{
    Result<QByteArray> r = run(tts.synthesize(job(VoiceProvider::OpenAI, u("wrong"), u("nova"))));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.failure().userText, u("OpenAI: неверный API-ключ или у ключа нет нужных прав."));
    EXPECT_EQ(r.failure().kind, FailureKind::KeyRejected);

    // failNext() is armed after the wrong-key request, so it applies to the following one. The
    // JSON body it carries does not show up in the message, since a 429 has a fixed text.
    openAI->failNext(429, R"({"error":{"message":"Rate limit reached","type":"requests"}})");
    r = run(tts.synthesize(job(VoiceProvider::OpenAI, u("sk-test"), u("nova"))));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.failure().userText, u("OpenAI: закончились символы на тарифе или превышен лимит запросов."));

    // A huge error page: the message holds only the start of it.
    openAI->failNext(502, QByteArray(200000, 'e'));
    r = run(tts.synthesize(job(VoiceProvider::OpenAI, u("sk-test"), u("nova"))));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.failure().userText, u("OpenAI: ошибка 502. ") + QString(300, u'e'));

    // The id is well formed and passes the local check, so this failure comes from the service and
    // its JSON body is quoted after the status.
    r = run(tts.synthesize(job(VoiceProvider::ElevenLabs, u("el-test"), u("missingVoice"))));
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.failure().userText.startsWith(u("ElevenLabs: ошибка 404. {\"detail\"")));
}

TEST(RemoteTTS, LineWithoutKeyOrVoiceOrForTheLocalEngineFailsFirst)
{
    RemoteTTS tts;
    struct Case {
        VoiceProvider provider;
        std::optional<QString> key, voice;
        const char* message;
    };
    // The two Local rows show the order of the checks: with a key, the provider is refused as not
    // being a cloud service; without one, the missing key is reported first. No host override is
    // in place here, so these lines have to fail before a request is made.
    const Case cases[] = {
        {VoiceProvider::OpenAI, std::nullopt, u("nova"), "Нет API-ключа для OpenAI."},
        {VoiceProvider::ElevenLabs, u("k"), std::nullopt, "Не выбран голос в ElevenLabs."},
        {VoiceProvider::Local, u("k"), u("male_deep"), "Локальная: голоса работают без облачного синтеза."},
        {VoiceProvider::Local, std::nullopt, u("male_deep"), "Нет API-ключа для Локальная."},
    };
    for (const auto& c : cases) {
        const Result<QByteArray> r = run(tts.synthesize(job(c.provider, c.key, c.voice)));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.failure().userText, u(c.message));
    }
}

TEST(RemoteTTS, OtherCloudServicesGoToTheirSynthesisWithKeyAndVoice)
{
    QStringList calls;
    // The injected function takes the job, key and voice by value, so the coroutine frame owns its
    // copies. The lambda captures `calls` by reference, which holds because each run() finishes
    // while both the list and `tts` are alive.
    RemoteTTS tts([&calls](SpeechJob j, QString key, QString voice) -> QCoro::Task<Result<QByteArray>> {
        calls << rawValue(j.provider) + " " + key + " " + voice;
        co_return QByteArray("RIFF");
    });
    for (VoiceProvider p : {VoiceProvider::Azure, VoiceProvider::Gemini, VoiceProvider::Cartesia, VoiceProvider::MiniMax})
        EXPECT_TRUE(run(tts.synthesize(job(p, u(""), u("v")))).ok());  // an empty key is a key
    // The two spaces in a row are the empty key between provider and voice: it was passed on as it
    // was, not treated as missing.
    EXPECT_EQ(calls, (QStringList{"azure  v", "gemini  v", "cartesia  v", "miniMax  v"}));

    // Without an injected function these providers have nowhere to go, and the job fails as
    // Unsupported even though key and voice are present.
    RemoteTTS without;
    const Result<QByteArray> r = run(without.synthesize(job(VoiceProvider::Azure, u("k"), u("v"))));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.failure().kind, FailureKind::Unsupported);
}

}  // namespace
}  // namespace tolveramin
