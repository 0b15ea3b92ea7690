/*
 * Checks how a line of speech is sent to Gemini and how the reply becomes a WAV. An attempt pairs
 * a model with a request form, modern or plain, and synthesize() walks through the attempts until
 * one succeeds or the key is refused. What it learns on the way stays in the GeminiSpeech object:
 * models answered with 404 leave the list, and a refused modern form is switched off for later
 * lines. The tests therefore look at the requests sent as well as at models(), modern() and
 * attempts() afterwards. Token usage reaches the fixture through a callback.
 */
#include "cloudtts/gemini_speech.h"

#include "core/diagnostics.h"
#include "core/pcm16_wav.h"
#include "core/service_hosts.h"
#include "fakes/fake_cloud_voices.h"
#include "support/qt_print.h"
#include "support/run_task.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::runTask;
using Attempt = GeminiSpeech::Attempt;

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// The three default models in their default order, newest first; many expected lists below depend
// on it.
const QString k38 = QStringLiteral("gemini-3.8-flash-tts");
const QString k31 = QStringLiteral("gemini-3.1-flash-tts-preview");
const QString k25 = QStringLiteral("gemini-2.5-flash-preview-tts");

SpeechJob job(const char* text = "Привет, как дела?")
{
    SpeechJob j;
    j.provider = VoiceProvider::Gemini;
    j.text = u(text);
    return j;
}

// Builds a reply whose first part is text, so the reader has to look past it to find the sound.
// Without a usage argument the usage block is left out altogether, which makes the reader fall
// back on an estimate.
QByteArray answer(const QJsonObject& inlineData, std::optional<QJsonObject> usage = std::nullopt)
{
    const QJsonArray parts{QJsonObject{{"text", "x"}}, QJsonObject{{"inlineData", inlineData}}};
    const QJsonObject content{{"parts", parts}};
    QJsonObject o{{"candidates", QJsonArray{QJsonObject{{"content", content}}}}};
    if (usage) o.insert("usageMetadata", *usage);
    return QJsonDocument(o).toJson();
}

class GeminiSpeechTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keeps the log in the temporary directory of this test, so that log() finds no lines of
        // other tests and the log of the user is left alone.
        qputenv("XDG_DATA_HOME", m_dir.filePath("xdg").toUtf8());  // the diagnostic log
        ASSERT_TRUE(ServiceHosts::setOverride(QStringLiteral("gemini"), fake.server.baseUrl()).ok());
    }
    void TearDown() override { ServiceHosts::clearOverrides(); }
    // The models of the requests sent, with "+" for the modern form.
    QStringList sent() const
    {
        QStringList out;
        for (const FakeHttpRequest& r : fake.server.requests()) {
            // Loading the model list is no POST, so only speech requests are counted.
            if (r.method != "POST") continue;
            // 16 is the length of ":generateContent", which follows the model name in the path.
            QString model = r.path.mid(QStringLiteral("/v1beta/models/").size()).chopped(16);
            // The field speech_metadata occurs only in the body of the modern form and so
            // identifies it.
            out << model + (r.body.contains("speech_metadata") ? "+" : "");
        }
        return out;
    }
    QString log() const
    {
        QFile file(Diagnostics::logPath());
        // A log that was not written yet reads as empty text, so the check on its content fails
        // instead of the helper.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    // Has to stay above gemini, whose callback writes into it: members are destroyed in reverse
    // order, so the list outlives the object that fills it.
    QList<std::pair<qint64, qint64>> usage;
    GeminiSpeech gemini{[this](qint64 input, qint64 output) { usage << std::pair{input, output}; }};
    FakeGeminiSpeech fake{"gm-key", QByteArray("\x01\x02\x03\x04", 4)};
};

TEST(GeminiSpeechModels, BeforeAnyListEachModelIsTriedModernThenPlain)
{
    GeminiSpeech gemini;
    // Three models with two forms each give six attempts. Both forms of a model come before the
    // next model, so a better model in plain form beats an older one in modern form.
    EXPECT_EQ(gemini.attempts(), (QList<Attempt>{{k38, true}, {k38, false}, {k31, true}, {k31, false}, {k25, true}, {k25, false}}));
}

TEST_F(GeminiSpeechTest, ChosenModelsAreOrderedAndTheMissingDefaultsFollow)
{
    gemini.chooseGeminiModel({k25, k31});
    // The two given models are sorted by version, 3.1 before 2.5. The default missing from the
    // list, 3.8, goes to the end despite its higher version, because the key did not offer it.
    EXPECT_EQ(gemini.models(), (QStringList{k31, k25, k38}));
    EXPECT_TRUE(log().contains(u("gemini tts model: gemini-3.1-flash-tts-preview")));

    // Minor models go last whatever their version; a released model before its preview; a
    // name without a number in its second piece has version 0.
    gemini.chooseGeminiModel({u("gemini-9.0-pro-tts"), u("gemini-2.5-flash-lite-tts"), u("gemini-2.5-flash-preview-tts"),
                         u("gemini-2.5-flash-tts"), u("gemini-next-tts"), u("gemini-3.0-pro-preview-tts")});
    // The "pro" and "lite" names count as minor, so 9.0-pro comes after even the model with
    // version 0. The 2.5 preview was given and is not repeated among the defaults at the end.
    // Nothing of the previous choice remains.
    EXPECT_EQ(gemini.models(), (QStringList{u("gemini-2.5-flash-tts"), k25, u("gemini-next-tts"), u("gemini-9.0-pro-tts"),
                                            u("gemini-3.0-pro-preview-tts"), u("gemini-2.5-flash-lite-tts"), k38, k31}));
    EXPECT_EQ(GeminiSpeech::version(u("gemini-next-tts")), 0);
    EXPECT_EQ(GeminiSpeech::version(k25), 2.5);

    // An empty choice returns to the defaults, and the log shows a dash in place of a model name.
    gemini.chooseGeminiModel({});
    EXPECT_EQ(gemini.models(), GeminiSpeech::defaults());
    EXPECT_TRUE(log().contains(u("gemini tts model: -")));
}

TEST(GeminiSpeechStyle, ThePhraseNamesMoodLanguagePaceAndCharacter)
{
    SpeechJob j = job();
    j.emotion = Emotion::Excited;
    j.language = DubLanguage::Ukrainian;
    j.rate = 0.6f;
    j.temperament = Temperament::Rough;
    EXPECT_EQ(GeminiSpeech::stylePhrase(j),
              u("energetic and emotional, with drive, in Ukrainian, speaking a bit faster, character: rough, tough, slightly raspy"));
    // The job still says Excited, but with the flag off the general game dialogue mood takes its
    // place. A neutral temperament drops the character clause completely.
    j.useEmotion = false;
    j.rate = 0.3f;
    j.temperament = Temperament::Neutral;
    j.language = DubLanguage::Portuguese;
    EXPECT_EQ(GeminiSpeech::stylePhrase(j), u("natural conversational video game dialogue, in Brazilian Portuguese, speaking slowly"));
    // Around the middle of the range no pace is named: 0.52 and 0.44 both leave the clause out,
    // while 0.6 and 0.3 above each add one.
    for (const float edge : {0.52f, 0.44f}) {
        j.rate = edge;
        EXPECT_EQ(GeminiSpeech::stylePhrase(j), u("natural conversational video game dialogue, in Brazilian Portuguese")) << edge;
    }
}

TEST(GeminiSpeechStyle, TheTwoFormsCarryStyleAndVoiceApart)
{
    SpeechJob j = job();
    j.emotion = Emotion::Shout;
    // Qt's JSON types return empty values for missing keys and indexes, so a body of the wrong
    // shape fails a comparison here and does not crash.
    const auto part = [](const QJsonObject& body) {
        return body.value("contents").toArray().first().toObject().value("parts").toArray().first().toObject();
    };
    const auto voiceConfig = [](const QJsonObject& body) {
        return body.value("generationConfig").toObject().value("speechConfig").toObject().value("voiceConfig").toObject();
    };
    // Without a manner the plain form sends the bare line and no style at all.
    QJsonObject plain = GeminiSpeech::requestBody(j, u("Kore"), false);
    EXPECT_EQ(part(plain), (QJsonObject{{"text", j.text}}));
    // The forms also name the voice differently: the plain one nests voiceName in
    // prebuiltVoiceConfig, the modern one has a single voice field.
    EXPECT_EQ(voiceConfig(plain), (QJsonObject{{"prebuiltVoiceConfig", QJsonObject{{"voiceName", "Kore"}}}}));
    EXPECT_EQ(plain.value("generationConfig").toObject().value("responseModalities").toArray(), QJsonArray{"AUDIO"});
    EXPECT_EQ(plain.value("contents").toArray().first().toObject().value("role").toString(), u("user"));

    QJsonObject modern = GeminiSpeech::requestBody(j, u("Kore"), true);
    // In the modern form the text is just the line to be spoken; the style has its own field, even
    // without a manner.
    EXPECT_EQ(part(modern).value("text").toString(), j.text);
    EXPECT_EQ(part(modern).value("speech_metadata").toObject().value("style").toString(), GeminiSpeech::stylePhrase(j));
    EXPECT_EQ(voiceConfig(modern), (QJsonObject{{"voice", "Kore"}}));

    j.manner = u("хриплый бас");
    plain = GeminiSpeech::requestBody(j, u("Kore"), false);
    // The plain form has no field for the style, so a manner turns the text into an instruction
    // that ends with a colon and a line break, with the line itself after it.
    EXPECT_EQ(part(plain).value("text").toString(),
              u("Say it as this character — voice and manner: хриплый бас; ") + GeminiSpeech::stylePhrase(j) + u(":\n") + j.text);
    modern = GeminiSpeech::requestBody(j, u("Kore"), true);
    EXPECT_EQ(part(modern).value("speech_metadata").toObject().value("style").toString(),
              GeminiSpeech::stylePhrase(j) + u(", voice and manner: хриплый бас"));
}

TEST_F(GeminiSpeechTest, AModelNameStaysOnePieceOfTheAddress)
{
    // The name holds the characters that would otherwise start a new path piece, a query or a
    // fragment. Encoded, they stay part of the model name, and the request keeps its host and its
    // method suffix.
    const Result<HttpRequest> request = GeminiSpeech::request(job(), u("gm-key"), u("Kore"), {u("x/../../upload?a=1#b"), false});
    ASSERT_TRUE(request.ok());
    // Compared in encoded form, because a decoded path would show %2F and a real slash alike.
    EXPECT_EQ(request->url.path(QUrl::FullyEncoded), u("/v1beta/models/x%2F..%2F..%2Fupload%3Fa%3D1%23b:generateContent"));
    EXPECT_FALSE(request->url.hasQuery());
    EXPECT_TRUE(ServiceHosts::belongsTo(request->url, u("gemini")));
    EXPECT_EQ(request->headers.value("x-goog-api-key"), "gm-key");
}

TEST_F(GeminiSpeechTest, ModelsTheKeyMayNotUseAreDroppedOnTheWay)
{
    fake.setModels({k25});
    const Result<QByteArray> wav = runTask(gemini.synthesize(job(), u("gm-key"), u("Kore")));
    ASSERT_TRUE(wav.ok()) << wav.failure().userText.toStdString();
    // A 404 drops the model, yet its plain attempt was fixed when the line started.
    EXPECT_EQ(sent(), (QStringList{k38 + "+", k38, k31 + "+", k31, k25 + "+"}));
    EXPECT_EQ(gemini.models(), QStringList{k25});
    // A 404 speaks about the model and not about the form, so the modern form stays on for the
    // lines that follow.
    EXPECT_TRUE(gemini.modern());
    EXPECT_EQ(*wav, pcm16Wav(QByteArray("\x01\x02\x03\x04", 4), 24000));
    // Five requests leave one entry: attempts that were turned down record no usage.
    EXPECT_EQ(usage, (QList<std::pair<qint64, qint64>>{{12, 240}}));
}

TEST_F(GeminiSpeechTest, ARefusedModernFormIsNotTriedAgain)
{
    fake.setModels({k38});
    fake.setAcceptsModern(false);
    ASSERT_TRUE(runTask(gemini.synthesize(job(), u("gm-key"), u("Kore"))).ok());
    // A refused form moves on to the plain form of the same model, and the model itself is kept.
    EXPECT_EQ(sent(), (QStringList{k38 + "+", k38}));
    EXPECT_FALSE(gemini.modern());
    fake.server.clearRequests();
    ASSERT_TRUE(runTask(gemini.synthesize(job(), u("gm-key"), u("Kore"))).ok());
    EXPECT_EQ(sent(), QStringList{k38});
    // The refusal came from one model, yet the modern form is dropped for all three, which halves
    // the attempts.
    EXPECT_EQ(gemini.attempts(), (QList<Attempt>{{k38, false}, {k31, false}, {k25, false}}));
}

TEST_F(GeminiSpeechTest, AnInvalidKeyEndsTheLineAtOnceAndTheLastAttemptReportsItsStatus)
{
    const Result<QByteArray> refused = runTask(gemini.synthesize(job(), u("wrong"), u("Kore")));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().userText, u("Gemini: неверный API-ключ."));
    // Another model or form cannot help a wrong key, so the five remaining attempts are not made
    // and no model is dropped.
    EXPECT_EQ(fake.server.requestCount(), 1);
    EXPECT_EQ(gemini.models(), GeminiSpeech::defaults());

    fake.setModels({});
    const Result<QByteArray> missing = runTask(gemini.synthesize(job(), u("gm-key"), u("Kore")));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.failure().userText.startsWith(u("Gemini: ошибка 404. "))) << missing.failure().userText.toStdString();
    // One request from the refused key plus six attempts, three models in two forms; the fake was
    // not cleared in between.
    EXPECT_EQ(fake.server.requestCount(), 1 + 6);

    // Every model is gone now: nothing is sent until the list is loaded again.
    fake.server.clearRequests();
    const Result<QByteArray> none = runTask(gemini.synthesize(job(), u("gm-key"), u("Kore")));
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.failure().userText, u("Gemini: модель озвучки недоступна для этого ключа."));
    EXPECT_EQ(fake.server.requestCount(), 0);
}

TEST_F(GeminiSpeechTest, TheAnswerIsReadIntoAWavAndItsUsageRecorded)
{
    // The length is given because the samples contain zero bytes, at which a plain C string would
    // end.
    const QByteArray samples("\x10\x00\x20\x00", 4);
    const QString data = QString::fromLatin1(samples.toBase64());
    const QByteArray riff = "RIFF\x08\x00\x00\x00WAVE";
    struct Case {
        const char* what;
        QByteArray body;
        std::optional<QByteArray> audio;  // none: the no-sound message
        std::pair<qint64, qint64> usage;
    };
    // The second argument of readAnswer is 10 in every case, and a missing output count is
    // estimated as twice that, 20; a missing input count is 0. Each count is filled in separately,
    // as the case with only promptTokenCount shows. A type without a usable rate falls back to
    // 24000, and the rate is found behind other parameters and extra spaces.
    const Case cases[] = {
        {"a WAV is passed on byte for byte", answer({{"mimeType", "audio/wav"}, {"data", QString::fromLatin1(riff.toBase64())}}, QJsonObject{{"promptTokenCount", 7}, {"candidatesTokenCount", 9}}), riff, {7, 9}},
        {"raw samples without a type are 24 kHz", answer({{"data", data}}), pcm16Wav(samples, 24000), {0, 20}},
        {"the rate of the type", answer({{"mimeType", "audio/L16; codec=pcm ;  rate=16000"}, {"data", data}}, QJsonObject{{"promptTokenCount", 3}}), pcm16Wav(samples, 16000), {3, 20}},
        {"a rate that is no number", answer({{"mimeType", "audio/L16;rate=fast"}, {"data", data}}), pcm16Wav(samples, 24000), {0, 20}},
        {"Base64 with a stray character", answer({{"data", "EAAgAA=$"}}), std::nullopt, {0, 20}},
        {"no candidate", R"({"candidates":[],"usageMetadata":{"candidatesTokenCount":5}})", std::nullopt, {0, 5}},
        {"no inline data", R"({"candidates":[{"content":{"parts":[{"text":"blocked"}]}}]})", std::nullopt, {0, 20}},
    };
    for (const Case& c : cases) {
        usage.clear();
        const Result<QByteArray> read = gemini.readAnswer(c.body, 10);
        if (c.audio) {
            ASSERT_TRUE(read.ok()) << c.what;
            EXPECT_EQ(*read, *c.audio) << c.what;
        } else {
            ASSERT_FALSE(read.ok()) << c.what;
            EXPECT_EQ(read.failure().userText, u("Gemini не вернул звук (возможно, реплика заблокирована фильтром).")) << c.what;
        }
        // Exactly one entry is expected for each reply, also when it holds no sound.
        EXPECT_EQ(usage, (QList<std::pair<qint64, qint64>>{c.usage})) << c.what;
    }
    // A body that is not JSON gets a message of its own, apart from a readable reply without
    // sound.
    const Result<QByteArray> broken = gemini.readAnswer("<html>", 10);
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.failure().userText, u("Gemini: не удалось прочитать ответ сервиса."));
}

}  // namespace
}  // namespace tolveramin
