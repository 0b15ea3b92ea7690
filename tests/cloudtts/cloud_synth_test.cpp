/*
 * Checks how CloudSynth turns a SpeechJob, a key and a voice name into requests for Azure,
 * Cartesia and MiniMax, and how it reads their answers. The plain tests call the static builders
 * and parsers directly and send nothing, so they pin exact documents, fields and numbers. The
 * tests on the fixture mostly run synthesize() whole against a fake HTTP server, which takes the
 * service's place through a ServiceHosts override set before the call. Failures are compared by
 * their full user-facing text, so rewording a message in the program means changing it here too.
 */
#include "cloudtts/cloud_synth.h"

#include "cloudtts/gemini_speech.h"
#include "core/service_hosts.h"
#include "fakes/fake_cloud_voices.h"
#include "support/qt_print.h"
#include "support/run_task.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::runTask;

// Decodes as UTF-8: the Cyrillic and the one-character ellipsis in the expected texts would be
// garbled by a Latin-1 conversion.
QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// The defaults are the neutral point: at rate 0.48 with no emotion the speed sent is the voice's
// own (-0% for Azure, 1.0 for Cartesia). A test therefore names only what it changes.
SpeechJob job(VoiceProvider provider, float rate = 0.48f, Emotion emotion = Emotion::Neutral, bool useEmotion = true)
{
    SpeechJob j;
    j.provider = provider;
    j.text = u("Привет, как дела?");
    j.rate = rate;
    j.emotion = emotion;
    j.useEmotion = useEmotion;
    // Azure's address is built from the region, and a job without one fails before anything is
    // sent.
    j.region = QStringLiteral("westeurope");
    return j;
}

// The overrides belong to the whole process, while each fake server lives only as long as its
// test's body. Without the clearing in TearDown, later tests would be sent to a server that is
// gone, and the check of Azure's real address would see the fake's.
class CloudSynthTest : public ::testing::Test {
protected:
    void TearDown() override { ServiceHosts::clearOverrides(); }
    // Call it before synthesize(), so that the request is built for the fake's address.
    void pointAt(const char* service, const FakeHttpServer& server)
    {
        ASSERT_TRUE(ServiceHosts::setOverride(QLatin1String(service), server.baseUrl()).ok());
    }
    // Declared before `synth`, which is constructed from it: members are initialised in the order
    // they are declared.
    GeminiSpeech gemini;
    CloudSynth synth{gemini};
};

// ---- Azure ----

TEST(CloudSynthAzure, TheDocumentIsWrittenExactlyWithEscapesAndAnInnerPause)
{
    // The text holds all five characters XML reserves and two ellipses, of which only the inner
    // one gets a pause. The voice name needs the same escaping, since it stands inside a
    // single-quoted attribute that a bare apostrophe would end.
    SpeechJob j = job(VoiceProvider::Azure);
    j.text = u("Том & Джерри's <b> 'ok' \"hi\"… end…");
    EXPECT_EQ(CloudSynth::azureSsml(j, u("ru-RU-Dmitry<Neural>&'")),
              u("<speak version='1.0' xmlns='http://www.w3.org/2001/10/synthesis' xml:lang='ru-RU'>"
                "<voice name='ru-RU-Dmitry&lt;Neural&gt;&amp;&apos;'><lang xml:lang='ru-RU'>"
                "<prosody rate='-0%' pitch='+0%' volume='+0%'>"
                "Том &amp; Джерри&apos;s &lt;b&gt; &apos;ok&apos; &quot;hi&quot;…<break time='250ms'/> end…"
                "</prosody></lang></voice></speak>"));

    // Rate and emotion together: 0.5 / 0.48 is +4.17%, Whisper takes 3 points off, and 1.17 is
    // written as +1%.
    j.language = DubLanguage::Ukrainian;
    j.rate = 0.5f;
    j.emotion = Emotion::Whisper;
    j.text = u("Тихо…");
    EXPECT_EQ(CloudSynth::azureSsml(j, u("uk-UA-PolinaNeural")),
              u("<speak version='1.0' xmlns='http://www.w3.org/2001/10/synthesis' xml:lang='uk-UA'>"
                "<voice name='uk-UA-PolinaNeural'><lang xml:lang='uk-UA'>"
                "<prosody rate='+1%' pitch='-4%' volume='-35%'>Тихо…</prosody></lang></voice></speak>"));
}

// The percentage is the rate divided by 0.48, less one, held between -30 and +40; the emotion's
// points are added after that limit, so the sum may pass it. Rate 1.0 gives +108%, cut to +40, and
// Shout's 8 makes +48; rate 0.2 gives -58%, cut to -30, and Hesitant makes -37. The result is
// rounded, not truncated: 0.4 gives -16.7, written -17. With useEmotion off, pitch and volume stay
// at +0% too.
TEST(CloudSynthAzure, ProsodyFollowsTheRateAndTheEmotion)
{
    struct Case {
        float rate;
        Emotion emotion;
        bool useEmotion;
        const char* prosody;
    };
    // 0.48 as a float is a hair under 0.48, so the rate reads -0%.
    const Case cases[] = {
        {0.48f, Emotion::Neutral, false, "rate='-0%' pitch='+0%' volume='+0%'"},
        {0.5f, Emotion::Neutral, true, "rate='+4%' pitch='+0%' volume='+0%'"},
        {0.4f, Emotion::Neutral, true, "rate='-17%' pitch='+0%' volume='+0%'"},
        {0.2f, Emotion::Neutral, true, "rate='-30%' pitch='+0%' volume='+0%'"},
        {1.0f, Emotion::Neutral, true, "rate='+40%' pitch='+0%' volume='+0%'"},
        {1.0f, Emotion::Shout, true, "rate='+48%' pitch='+8%' volume='+30%'"},
        {1.0f, Emotion::Shout, false, "rate='+40%' pitch='+0%' volume='+0%'"},
        {0.48f, Emotion::Whisper, true, "rate='-3%' pitch='-4%' volume='-35%'"},
        {0.48f, Emotion::Whisper, false, "rate='-0%' pitch='+0%' volume='+0%'"},
        {0.48f, Emotion::Excited, true, "rate='+4%' pitch='+4%' volume='+12%'"},
        {0.48f, Emotion::Question, true, "rate='-0%' pitch='+3%' volume='+0%'"},
        {0.2f, Emotion::Hesitant, true, "rate='-37%' pitch='-2%' volume='+0%'"},
    };
    for (const Case& c : cases) {
        const QString ssml = CloudSynth::azureSsml(job(VoiceProvider::Azure, c.rate, c.emotion, c.useEmotion), u("v"));
        EXPECT_TRUE(ssml.contains(QLatin1String(c.prosody))) << c.rate << ' ' << ssml.toStdString();
    }
}

// A pause is added only when something other than blanks follows the "…" character. Three separate
// dots are not taken for an ellipsis, and blanks at the end of the line are kept as they are.
TEST(CloudSynthAzure, OnlyAnEllipsisInsideTheLineGetsAPause)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Я… не знаю", "Я…<break time='250ms'/> не знаю"},
        {"Я…не знаю", "Я…<break time='250ms'/>не знаю"},
        {"Ну…", "Ну…"},
        {"Ну…   ", "Ну…   "},
        {"Ну... да", "Ну... да"},
    };
    for (const auto& [text, expected] : cases) {
        SpeechJob j = job(VoiceProvider::Azure);
        j.text = u(text);
        // Matched from the end of the opening prosody tag to the closing one, so a stray pause or
        // a trimmed blank at either end fails as well.
        EXPECT_TRUE(CloudSynth::azureSsml(j, u("v")).contains(u("'>") + u(expected) + u("</prosody>"))) << text;
    }
}

// The region becomes the first label of the host name, where a '#', '/' or '.' would change which
// host is addressed. Blanks around it are forgiven, one inside is not. A refused region and an
// unset one both come out empty, so callers have a single case to handle.
TEST(CloudSynthAzure, TheRegionIsTrimmedAndLowerCasedAndAnUnsafeOneIsRefused)
{
    const std::pair<const char*, const char*> cases[] = {
        {" WestEurope\n", "westeurope"}, {"eastus2", "eastus2"}, {"   ", ""}, {"", ""},
        {"evil.example.com#", ""},       {"west europe", ""},    {"westeurope/x", ""}, {"wést", ""},
    };
    for (const auto& [setting, region] : cases) EXPECT_EQ(CloudSynth::azureRegion(u(setting)), u(region)) << setting;

    // The real service's address is only built, never sent to.
    SpeechJob j = job(VoiceProvider::Azure);
    // Passed raw on purpose: azureRequest() normalises the region itself, so its callers need not.
    j.region = u(" WestEurope\n");
    const Result<HttpRequest> request = CloudSynth::azureRequest(j, u("key"), u("v"));
    ASSERT_TRUE(request.ok());
    EXPECT_EQ(request->url.toString(), u("https://westeurope.tts.speech.microsoft.com/cognitiveservices/v1"));
    EXPECT_EQ(request->keyService, u("azure"));
}

TEST_F(CloudSynthTest, AzureSendsTheDocumentWithItsHeadersAndReturnsTheMp3)
{
    FakeAzureSpeech azure("az-key", "ID3 fake mp3");
    pointAt("azure", azure.server);
    const Result<QByteArray> audio = runTask(synth.synthesize(job(VoiceProvider::Azure), u("az-key"), u("ru-RU-DmitryNeural")));
    ASSERT_TRUE(audio.ok()) << audio.failure().userText.toStdString();
    EXPECT_EQ(*audio, "ID3 fake mp3");
    ASSERT_EQ(azure.server.requestCount(), 1);
    // first() must not be called on an empty list, hence the fatal check of the count before it.
    const FakeHttpRequest sent = azure.server.requests().first();
    EXPECT_EQ(sent.headers.value("X-Microsoft-OutputFormat"), "audio-24khz-96kbitrate-mono-mp3");
    EXPECT_EQ(sent.headers.value("User-Agent"), "TOLVERAMIN");
    // The document's wording is pinned by the tests above; this one shows that it goes out
    // unchanged.
    EXPECT_EQ(QString::fromUtf8(sent.body), CloudSynth::azureSsml(job(VoiceProvider::Azure), u("ru-RU-DmitryNeural")));
}

TEST_F(CloudSynthTest, AzureFailuresSayWhatWentWrong)
{
    FakeAzureSpeech azure("az-key", "ID3");
    pointAt("azure", azure.server);
    struct Case {
        const char* key;
        const char* region;
        // Blank and malformed regions end in the same message, asking for the region.
        int emptyAnswers;
        // The whole user-facing text, compared exactly.
        const char* message;
        // 0 means the job was refused before anything was sent.
        qsizetype requests;
    };
    const Case cases[] = {
        {"wrong", "westeurope", 0, "Azure: неверный ключ или регион (ключ работает только в регионе своего ресурса).", 1},
        {"az-key", "westeurope", 1, "Azure: голос не поддерживает этот язык.", 1},
        {"az-key", "  \n", 0, "Azure: укажи регион ресурса.", 0},
        // A crafted region never reaches a request, so the key cannot go to another host.
        {"az-key", "evil.example.com/", 0, "Azure: укажи регион ресурса.", 0},
    };
    for (const Case& c : cases) {
        // The server is shared by the cases, so the count has to start from zero for each.
        azure.server.clearRequests();
        // An HTTP 200 with an empty body is still a failure: no audio came, and it is told as a
        // voice that cannot speak the language.
        if (c.emptyAnswers) azure.failNext(200, {}, c.emptyAnswers);
        SpeechJob j = job(VoiceProvider::Azure);
        j.region = u(c.region);
        const Result<QByteArray> audio = runTask(synth.synthesize(j, u(c.key), u("v")));
        ASSERT_FALSE(audio.ok()) << c.message;
        EXPECT_EQ(audio.failure().userText, u(c.message));
        EXPECT_EQ(azure.server.requestCount(), c.requests) << c.message;
    }
}

// ---- Cartesia ----

TEST(CloudSynthCartesia, SpeedAndVolumeFollowTheEmotionWithinTheirRange)
{
    // Here the emotion multiplies the limited speed, where Azure adds points to it: Hesitant at
    // rate 0.2 gives 0.7 × 0.93 = 0.651, not 0.63. The product may leave the 0.7 to 1.4 range, as
    // Shout's 1.47 does. Volume depends on the emotion alone, and useEmotion off resets both.
    struct Case {
        float rate;
        Emotion emotion;
        bool useEmotion;
        double speed, volume;
    };
    const Case cases[] = {
        {1.0f, Emotion::Shout, true, 1.47, 1.5},     // 1.4 × 1.05
        {0.2f, Emotion::Hesitant, true, 0.651, 0.9}, // 0.7 × 0.93
        {1.0f, Emotion::Shout, false, 1.4, 1.0},
        {0.48f, Emotion::Whisper, true, 0.97, 0.65},
        {0.48f, Emotion::Excited, true, 1.03, 1.2},
        {0.48f, Emotion::Question, true, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        const QJsonObject body = CloudSynth::cartesiaBody(job(VoiceProvider::Cartesia, c.rate, c.emotion, c.useEmotion), u("voice-1"));
        const QJsonObject config = body.value("generation_config").toObject();
        // 1e-6: 0.48 as a float is a hair under 0.48.
        EXPECT_NEAR(config.value("speed").toDouble(), c.speed, 1e-6) << c.rate;
        EXPECT_NEAR(config.value("volume").toDouble(), c.volume, 1e-9) << c.rate;
    }
    SpeechJob j = job(VoiceProvider::Cartesia);
    j.language = DubLanguage::Portuguese;
    const QJsonObject body = CloudSynth::cartesiaBody(j, u("voice-1"));
    // Pins the set of fields: one added to the body fails here until it is counted.
    EXPECT_EQ(body.size(), 6);
    EXPECT_EQ(body.value("model_id").toString(), u("sonic-3.6"));
    EXPECT_EQ(body.value("transcript").toString(), j.text);
    // Compared as a whole object, so an extra key beside the id would fail too.
    EXPECT_EQ(body.value("voice").toObject(), (QJsonObject{{"id", "voice-1"}}));
    EXPECT_EQ(body.value("output_format").toObject(),
              (QJsonObject{{"container", "wav"}, {"encoding", "pcm_s16le"}, {"sample_rate", 44100}}));
    EXPECT_EQ(body.value("language").toString(), u("pt"));
}

TEST_F(CloudSynthTest, CartesiaReturnsTheServicesWavAsItCame)
{
    FakeCartesia cartesia("ca-key", "RIFF....WAVEfmt ");
    pointAt("cartesia", cartesia.server);
    const Result<QByteArray> audio = runTask(synth.synthesize(job(VoiceProvider::Cartesia), u("ca-key"), u("voice-1")));
    ASSERT_TRUE(audio.ok()) << audio.failure().userText.toStdString();
    // These bytes are not a complete WAV, yet they count as a success: the answer is handed on
    // without being parsed.
    EXPECT_EQ(*audio, "RIFF....WAVEfmt ");
    const FakeHttpRequest sent = cartesia.server.requests().first();
    EXPECT_EQ(sent.headers.value("Cartesia-Version"), "2026-08-14");
    EXPECT_EQ(sent.headers.value("Content-Type"), "application/json");

    const Result<QByteArray> refused = runTask(synth.synthesize(job(VoiceProvider::Cartesia), u("wrong"), u("voice-1")));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().userText, u("Cartesia: неверный API-ключ или у ключа нет нужных прав."));
}

// ---- MiniMax ----

TEST(CloudSynthMiniMax, TheBodyCarriesTheVoiceSettingsOfTheEmotion)
{
    // MiniMax takes an emotion by name, and only Shout and Whisper send one; Excited is carried by
    // volume alone.
    struct Case {
        Emotion emotion;
        bool useEmotion;
        double vol;
        const char* emotionSent;  // nullptr: none
    };
    const Case cases[] = {
        {Emotion::Neutral, true, 1, nullptr},   {Emotion::Excited, true, 1.15, nullptr},
        {Emotion::Shout, true, 1.3, "angry"},  {Emotion::Whisper, true, 1, "whisper"},
        {Emotion::Hesitant, true, 1, nullptr}, {Emotion::Shout, false, 1, nullptr},
    };
    for (const Case& c : cases) {
        const QJsonObject setting =
            CloudSynth::miniMaxBody(job(VoiceProvider::MiniMax, 1.0f, c.emotion, c.useEmotion), u("Russian_Man")).value("voice_setting").toObject();
        EXPECT_EQ(setting.value("vol").toDouble(), c.vol);
        // A field that is absent reads as a null string, which is what the cases without an
        // emotion expect.
        EXPECT_EQ(setting.value("emotion").toString(), c.emotionSent ? u(c.emotionSent) : QString());
        // The same for every emotion: unlike the other two services, Shout does not speed the
        // voice up. The exact comparison works because 1.0 / 0.48 = 2.08 is cut to the limit,
        // leaving no rounding residue.
        EXPECT_EQ(setting.value("speed").toDouble(), 1.4);
        // The default of -1 tells a missing pitch from a pitch of 0.
        EXPECT_EQ(setting.value("pitch").toInt(-1), 0);
        EXPECT_EQ(setting.value("voice_id").toString(), u("Russian_Man"));
    }
    const std::pair<DubLanguage, const char*> boosts[] = {{DubLanguage::Russian, "Russian"}, {DubLanguage::Ukrainian, "Ukrainian"},
                                                          {DubLanguage::Spanish, "Spanish"}, {DubLanguage::Portuguese, "Portuguese"}};
    for (const auto& [language, boost] : boosts) {
        SpeechJob j = job(VoiceProvider::MiniMax);
        j.language = language;
        const QJsonObject body = CloudSynth::miniMaxBody(j, u("v"));
        EXPECT_EQ(body.value("language_boost").toString(), u(boost));
        EXPECT_EQ(body.size(), 7);
        EXPECT_EQ(body.value("model").toString(), u("speech-2.6-turbo"));
        // Compared as a JSON value, because toBool() would read false from a missing field as
        // well.
        EXPECT_EQ(body.value("stream"), QJsonValue(false));
        // Audio asked for as hex is what fromHex() later decodes; the two have to change together.
        EXPECT_EQ(body.value("output_format").toString(), u("hex"));
        EXPECT_EQ(body.value("audio_setting").toObject(),
                  (QJsonObject{{"format", "mp3"}, {"sample_rate", 32000}, {"bitrate", 128000}, {"channel", 1}}));
    }
}

// Only a status code that is present and not zero is a failure. A body that is not JSON, or has no
// code, passes here and is left to the step that reads the audio, which has its own messages.
// Codes without a wording of their own show the number, followed by the service's text if there is
// one.
TEST(CloudSynthMiniMax, TheStatusInTheBodyBecomesItsMessage)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"({"base_resp":{"status_code":0,"status_msg":"success"}})", nullptr},
        {R"({"base_resp":{"status_code":1002,"status_msg":"rate limit"}})", "MiniMax: превышен лимит запросов."},
        {R"({"base_resp":{"status_code":1039,"status_msg":"tpm limit"}})", "MiniMax: превышен лимит запросов."},
        {R"({"base_resp":{"status_code":1004,"status_msg":"login fail"}})",
         "MiniMax: неверный API-ключ (нужен ключ международного аккаунта platform.minimax.io)."},
        {R"({"base_resp":{"status_code":1008,"status_msg":"insufficient balance"}})", "MiniMax: на балансе закончились средства."},
        {R"({"base_resp":{"status_code":2013,"status_msg":"invalid params"}})", "MiniMax: ошибка 2013. invalid params"},
        {R"({"base_resp":{"status_code":2013}})", "MiniMax: ошибка 2013."},
        {"not json at all", nullptr},
        {R"({"data":{"audio":"00"}})", nullptr},
        {R"({"base_resp":{"status_msg":"no code"}})", nullptr},
    };
    for (const auto& [body, message] : cases) {
        const Result<void> checked = CloudSynth::checkMiniMax(QByteArray(body));
        EXPECT_EQ(checked.ok(), message == nullptr) << body;
        if (!checked.ok() && message) {
            EXPECT_EQ(checked.failure().userText, u(message)) << body;
        }
    }
}

// Empty text gives no value rather than zero bytes, so an empty answer cannot pass for audio. Odd
// lengths and foreign characters are refused whole; QByteArray::fromHex would skip such characters
// and return bytes anyway. The expected arrays carry their length because a zero byte would end a
// plain C string.
TEST(CloudSynthMiniMax, HexDecodesBothCasesAndRefusesAnythingElse)
{
    const std::pair<const char*, std::optional<QByteArray>> cases[] = {
        {"00ff7A", QByteArray("\x00\xff\x7a", 3)}, {"ABcd", QByteArray("\xab\xcd", 2)},
        {"", std::nullopt}, {"abc", std::nullopt}, {"0g", std::nullopt}, {"0 ", std::nullopt}, {"zz00", std::nullopt},
    };
    for (const auto& [hex, bytes] : cases) EXPECT_EQ(CloudSynth::fromHex(QByteArrayView(hex)), bytes) << hex;
}

TEST_F(CloudSynthTest, MiniMaxDecodesTheHexAudioAndReportsTheServicesStatus)
{
    // The 0x01 and 0xFE bytes are not text, so a conversion to a string anywhere on the way would
    // show in the result.
    FakeMiniMax minimax("mm-key", QByteArray("ID3\x01\xfe", 5));
    pointAt("minimax", minimax.server);
    const Result<QByteArray> audio = runTask(synth.synthesize(job(VoiceProvider::MiniMax), u("mm-key"), u("Russian_Man")));
    ASSERT_TRUE(audio.ok()) << audio.failure().userText.toStdString();
    EXPECT_EQ(*audio, QByteArray("ID3\x01\xfe", 5));

    // The checks run in order: HTTP status, then the status in the body, then the audio. The first
    // two rows share one body and differ only in the HTTP status. Audio that is odd in length,
    // empty, not hex or missing ends in one message, while a body that is not JSON has another.
    struct Case {
        int httpStatus;
        QByteArray body;
        const char* message;
    };
    const Case cases[] = {
        // Good HTTP status, bad account: the body decides.
        {200, R"({"base_resp":{"status_code":1008,"status_msg":"insufficient balance"}})", "MiniMax: на балансе закончились средства."},
        // A bad HTTP status is reported before the body is read.
        {401, R"({"base_resp":{"status_code":1008,"status_msg":"insufficient balance"}})", "MiniMax: неверный API-ключ или у ключа нет нужных прав."},
        {200, R"({"data":{"audio":"abc"},"base_resp":{"status_code":0}})", "MiniMax не вернул звук."},
        {200, R"({"data":{"audio":""},"base_resp":{"status_code":0}})", "MiniMax не вернул звук."},
        {200, R"({"data":{"audio":"zz"},"base_resp":{"status_code":0}})", "MiniMax не вернул звук."},
        {200, R"({"data":{},"base_resp":{"status_code":0}})", "MiniMax не вернул звук."},
        {200, "<html>gateway</html>", "MiniMax: не удалось прочитать ответ сервиса."},
    };
    for (const Case& c : cases) {
        // Used with status 200 too: the failure is then in the body alone.
        minimax.failNext(c.httpStatus, c.body);
        const Result<QByteArray> failed = runTask(synth.synthesize(job(VoiceProvider::MiniMax), u("mm-key"), u("Russian_Man")));
        ASSERT_FALSE(failed.ok()) << c.message;
        EXPECT_EQ(failed.failure().userText, u(c.message));
    }
    minimax.setStatus(1004);
    const Result<QByteArray> refused = runTask(synth.synthesize(job(VoiceProvider::MiniMax), u("mm-key"), u("Russian_Man")));
    ASSERT_FALSE(refused.ok());
    // The kind matters beside the text: a refusal told only in the body must still count as a
    // rejected key.
    EXPECT_EQ(refused.failure().kind, FailureKind::KeyRejected);
}

// The service named in keyService has to match the host in the address, or a key could go out to a
// service it does not belong to.
TEST_F(CloudSynthTest, EveryRequestNamesItsServiceForTheKey)
{
    // One job serves all four builders: each is called directly, so the job's provider does not
    // choose the service here.
    const SpeechJob j = job(VoiceProvider::Azure);
    const std::pair<Result<HttpRequest>, const char*> requests[] = {
        {CloudSynth::azureRequest(j, u("k"), u("v")), "azure"},
        {CloudSynth::cartesiaRequest(j, u("k"), u("v")), "cartesia"},
        {CloudSynth::miniMaxRequest(j, u("k"), u("v")), "minimax"},
        {GeminiSpeech::request(j, u("k"), u("v"), {u("gemini-x"), true}), "gemini"},
    };
    for (const auto& [request, service] : requests) {
        // Fatal, because the request is dereferenced next and a failed Result holds none.
        ASSERT_TRUE(request.ok()) << service;
        EXPECT_EQ(request->keyService, u(service));
        EXPECT_TRUE(ServiceHosts::belongsTo(request->url, u(service))) << request->url.toString().toStdString();
    }
}

}  // namespace
}  // namespace tolveramin
