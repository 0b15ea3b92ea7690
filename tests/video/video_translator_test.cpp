/*
 * Runs VideoTranslator against scripted services and checks which engine answers a line, what that
 * engine is sent and what comes back. The fixture points the web service and both cloud chat
 * services at local fakes, and make() builds a translator over them. A test then steers the
 * outcome through the saved keys, the ready pairs, the web switch and the choice argument, and
 * compares the answer with what the fakes recorded. The host overrides are set through static
 * calls rather than on the fixture's objects, so they are put in place before each test and
 * cleared after it.
 */
#include "video/video_translator.h"

#include "core/diagnostics.h"
#include "core/service_hosts.h"
#include "fakes/fake_chat_service.h"
#include "fakes/fake_local_translation.h"
#include "fakes/fake_my_memory.h"
#include "fakes/temporary_voice_settings.h"
#include "platform/linux/apertium_translator.h"
#include "platform/linux/cld2_language_detector.h"
#include "support/run_task.h"
#include "textfix/text_printing.h"
#include "translation/ukrainian_translator.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::runTask;
using Readiness = OnDeviceTranslator::Readiness;

// The on-device translator, scripted: the pairs it has, and every translation it made.
class ScriptedOnDevice final : public OnDeviceTranslator {
public:
    // One entry covers one direction: "en>es" does not make "es>en" ready. Tests fill this in
    // before translating to decide which routes exist.
    QSet<QString> ready;  // "en>es"
    // A single request is logged with its text ("en>es Run"), a batch with its size ("en>es ×3"),
    // so a test can tell one run over three pieces from three separate runs.
    QStringList calls;

    Readiness readiness(const QString& from, const QString& to) const override
    {
        return ready.contains(from + u'>' + to) ? Readiness::Ready : Readiness::Unsupported;
    }
    // No hint, so this double adds nothing to the failure texts that the tests compare word for
    // word.
    QString installHint(const QString&, const QString&) const override { return {}; }
    // The answer carries its target as a tag, which makes a chain of hops readable: "Run" sent to
    // es and then to pt-BR ends as "[pt-BR] [es] Run", with the first hop innermost.
    QCoro::Task<Result<QString>> translate(QString text, QString from, QString to) override
    {
        calls << from + u'>' + to + u' ' + text;
        // Both values go into one arg() call, which fills the markers in a single pass; a "%1"
        // inside the text would stay as it is.
        co_return QStringLiteral("[%1] %2").arg(to, text);
    }
    QCoro::Task<QList<Result<QString>>> translateMany(QStringList texts, QString from, QString to) override
    {
        calls << QStringLiteral("%1>%2 ×%3").arg(from, to).arg(texts.size());
        QList<Result<QString>> out;
        for (const QString& text : texts) {
            // Only this exact text fails, and only in a batch: after a first hop it would read
            // "[es] fails here" and pass, and translate() has no such rule. The failure takes the
            // piece's own place in the list, so results still match texts by index.
            if (text == QLatin1String("fails here")) out.append(Failure{FailureKind::Unknown, QStringLiteral("x"), "x"});
            else out.append(QStringLiteral("[%1] %2").arg(to, text));
        }
        co_return out;
    }
};

// GoogleTest builds a new fixture for each test, so the recorded requests, the scripted calls and
// the Ukrainian translator's cache start empty.
class VideoTranslatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // On Linux Qt takes its generic data location from this variable, so files written below
        // it land in a directory that is removed together with the fixture.
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        // A fatal assertion in SetUp makes GoogleTest skip the test body, so no test runs with a
        // service whose override was refused.
        ASSERT_TRUE(ServiceHosts::setOverride(QStringLiteral("mymemory"), web.baseUrl()).ok());
        ASSERT_TRUE(ServiceHosts::setOverride(gemini.serviceId(), gemini.baseUrl()).ok());
        ASSERT_TRUE(ServiceHosts::setOverride(openAI.serviceId(), openAI.baseUrl()).ok());
        // The default reply repeats the query behind "web: ", so an answer shows both that it came
        // from the web service and which text was sent there.
        web.setReply([](const QString& q) { return FakeMyMemory::translation(QStringLiteral("web: ") + q); });
    }
    void TearDown() override { ServiceHosts::clearOverrides(); }

    // The on-device engine is a parameter because one test passes the real Apertium. The parts
    // point into the fixture, so the translator must not outlive it. webAllowed is handed over as
    // a function that reads the flag when called: a test can flip the flag after make() and the
    // translator already built follows.
    VideoTranslator make(OnDeviceTranslator* onDevice)
    {
        VideoTranslator::Parts parts;
        parts.settings = &voice.settings;
        parts.onDevice = onDevice;
        parts.ukrainian = &ukrainian;
        parts.detector = &detector;
        parts.webAllowed = [this] { return webAllowed; };
        return VideoTranslator(std::move(parts));
    }
    // Runs one request to its end with no previous lines and no glossary. An empty choice leaves
    // the engine to the translator.
    Result<QString> translate(VideoTranslator& t, const QString& text, const char* from, DubLanguage to,
                              std::optional<TranslatorChoice> choice, Gender gender = Gender::Unknown)
    {
        return runTask(t.translate(text, QString::fromLatin1(from), to, gender, {}, choice));
    }
    // A log that cannot be opened reads as an empty list, so a size taken before anything was
    // logged is 0 and the lines after it are the new ones.
    [[nodiscard]] QStringList log() const
    {
        QFile file(Diagnostics::logPath());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The language pairs the web service was asked for, in request order. Full decoding turns a
    // percent-encoded bar back into "|", so the results compare directly with "en|ru".
    [[nodiscard]] QStringList webPairs()
    {
        QStringList pairs;
        for (const FakeHttpRequest& r : web.server().requests())
            pairs << r.query.queryItemValue(QStringLiteral("langpair"), QUrl::FullyDecoded);
        return pairs;
    }

    QTemporaryDir m_data;
    TemporaryVoiceSettings voice;
    FakeMyMemory web;
    FakeChatService gemini{FakeChatService::Kind::Gemini};
    FakeChatService openAI{FakeChatService::Kind::OpenAI};
    FakeLocalTranslation local;
    // Must stay below local, whose address it takes: members are built in declaration order and
    // destroyed in reverse, so local exists for as long as this translator does.
    UkrainianTranslator ukrainian{&local};
    Cld2LanguageDetector detector;
    ScriptedOnDevice onDevice;
    bool webAllowed = true;
};

// No engine is chosen here; the saved Gemini key alone sends the line to the cloud, and the
// on-device log has to stay empty.
TEST_F(VideoTranslatorTest, TheCloudRequestCarriesTheExactPromptsAndAtMost600Characters)
{
    voice.settings.saveKey(QStringLiteral("test-key"), VoiceProvider::Gemini);
    // The spaces, the line break and the outer «» must go, while the punctuation that belongs to
    // the sentence, such as "¿", must stay.
    gemini.setText(QStringLiteral("  «Hola, ¿dónde estás?»\n"));
    VideoTranslator t = make(&onDevice);
    // The prompt holds a run of nine spaces in two places. The comparison is exact, so one space
    // more or less fails the test.
    const QString nine(9, u' ');
    // Written out in full instead of being taken from systemPrompt(), so a change in the wording
    // shows up here. "Spanish" and "female" come from the arguments of the call.
    const QString system =
        QStringLiteral("You are a professional dubbing translator working live on video subtitles.\n"
                       "Subtitles arrive in pieces: often auto-generated, without punctuation, with recognition errors")
        + nine
        + QStringLiteral("(wrong letters, merged or broken words, stray symbols). Translate ONLY the new piece into "
                         "natural spoken Spanish,")
        + nine
        + QStringLiteral("so that together with the previous dubbed lines it sounds like coherent speech of a "
                         "professional dub.\n- If the new piece continues the previous sentence, translate it as "
                         "that continuation (it is spoken right after the previous dub line); do not repeat what was "
                         "already said.\n- Fix obvious recognition errors by meaning (e.g. \"Inis\" → \"This\", "
                         "\"T-Parse\" → \"T-Virus\").\n- Drop sound tags like [music], speaker marks like \">>\", and "
                         "garbage that is not speech.\n- Keep it about as long as the original piece, keep tone, slang "
                         "and emotion. Keep names.\n- Speaker gender: female — use matching grammatical gender.\nReply "
                         "with the translation only, no quotes or comments. If the piece contains no speech, reply "
                         "with an empty line.");
    // 650 letters go in and the prompt below holds 600, so the last 50 are cut off.
    const QString longText = QString(650, u'a');
    const auto answer = runTask(t.translate(longText, QStringLiteral("auto"), DubLanguage::Spanish, Gender::Female,
                                            {{QStringLiteral("Hi"), QStringLiteral("Hola")},
                                             {QStringLiteral("Run"), QStringLiteral("Corre")}},
                                            std::nullopt));
    ASSERT_TRUE(answer.ok()) << answer.failure().logText.toStdString();
    EXPECT_EQ(*answer, QStringLiteral("Hola, ¿dónde estás?"));
    ASSERT_EQ(gemini.asked().size(), 1);
    EXPECT_EQ(gemini.asked().at(0).system, system);
    // The previous lines keep the order they were given in, and the source "auto" is spelled
    // "auto-detect language"; a known code stands as it is, as in "New piece (en)" below.
    EXPECT_EQ(gemini.asked().at(0).prompt,
              QStringLiteral("Previous lines (original → dub):\n- Hi → Hola\n- Run → Corre\n\nNew piece (auto-detect "
                             "language):\n")
                  + QString(600, u'a'));
    // Without previous lines their heading goes too, and the prompt starts with the piece itself.
    EXPECT_EQ(VideoTranslator::userPrompt(QStringLiteral("Go"), QStringLiteral("en"), {}),
              QStringLiteral("New piece (en):\nGo"));
    EXPECT_TRUE(onDevice.calls.isEmpty());
}

// A game line with the game's glossary: the cloud model gets the game-line prompt with the
// speaker, the names and the terms; offline, the glossary changes nothing.
TEST_F(VideoTranslatorTest, AGameLineWithItsGlossaryGoesToTheCloudWithTheGamesNamesAndTerms)
{
    // Names are plain words to recognise, while terms pair a source word with its dub. The prompt
    // shows them as "Hope, Tobias" and "Wardens → Стражи".
    GameGlossary glossary;
    glossary.speaker = QStringLiteral("an old fisherman");
    glossary.names = {QStringLiteral("Hope"), QStringLiteral("Tobias")};
    glossary.terms = {{QStringLiteral("Wardens"), QStringLiteral("Стражи")}};
    VideoTranslator t = make(&onDevice);
    onDevice.ready = {QStringLiteral("en>ru")};

    // Offline: the same path as without a glossary.
    const auto offline = runTask(t.translate(QStringLiteral("Hope, the Wardens are here."), QStringLiteral("en"),
                                             DubLanguage::Russian, Gender::Male, {}, TranslatorChoice::Offline, glossary));
    ASSERT_TRUE(offline.ok());
    // "Wardens" reaches the on-device engine unreplaced although the glossary has a term for it.
    EXPECT_EQ(*offline, QStringLiteral("[ru] Hope, the Wardens are here."));
    EXPECT_TRUE(gemini.asked().isEmpty());

    // Saved after the translator was made: it holds a pointer to the settings, so the same object
    // can use the key from the next request on.
    voice.settings.saveKey(QStringLiteral("test-key"), VoiceProvider::Gemini);
    gemini.setText(QStringLiteral(" «Хоуп, Стражи здесь.»\n"));
    const auto answer = runTask(t.translate(QStringLiteral("Hope, the Wardens are here."), QStringLiteral("en"),
                                            DubLanguage::Russian, Gender::Male,
                                            {{QStringLiteral("Run!"), QStringLiteral("Беги!")}}, TranslatorChoice::Gemini,
                                            glossary));
    ASSERT_TRUE(answer.ok()) << answer.failure().logText.toStdString();
    EXPECT_EQ(*answer, QStringLiteral("Хоуп, Стражи здесь."));
    ASSERT_EQ(gemini.asked().size(), 1);
    const QString system = gemini.asked().at(0).system;
    // This shows that the glossary and the gender reached the prompt builder. The loop below
    // checks the built text itself, since a part the builder left out would be absent on both
    // sides here.
    EXPECT_EQ(system, VideoTranslator::gameSystemPrompt(QStringLiteral("Russian"), Gender::Male, glossary));
    for (const char* part : {"natural spoken Russian", "Speaker gender: male", "The speaker: an old fisherman",
                             "Hope, Tobias", "Wardens → Стражи"})
        EXPECT_TRUE(system.contains(QString::fromUtf8(part))) << part << "\n" << system.toStdString();
    // A game line is headed "Line:" with no source language, unlike the "New piece (en):" of a
    // video piece.
    EXPECT_EQ(gemini.asked().at(0).prompt,
              QStringLiteral("Previous lines (original → dub):\n- Run! → Беги!\n\nLine:\nHope, the Wardens are here."));
    // Without a glossary the same line gets the video prompt.
    runTask(t.translate(QStringLiteral("Hope, the Wardens are here."), QStringLiteral("en"), DubLanguage::Russian,
                        Gender::Male, {}, TranslatorChoice::Gemini));
    // The first request is still in the record, so this one is the second, at index 1.
    ASSERT_EQ(gemini.asked().size(), 2);
    EXPECT_EQ(gemini.asked().at(1).system, VideoTranslator::systemPrompt(DubLanguage::Russian, Gender::Male));
}

TEST_F(VideoTranslatorTest, TheEngineIsChosenByTheKeysAndACloudFailureFallsBackOffline)
{
    // All rows translate the same Russian word, but the route follows the stated source: with "en"
    // it takes en>es and gives "[es] Привет".
    const struct {
        const char* name;
        std::optional<TranslatorChoice> choice;
        const char* savedKey;  // "gemini", "openai" or none
        bool cloudFails;
        const char* from;
        DubLanguage to;
        const char* result;
        qsizetype geminiAsked;
        qsizetype openAIAsked;
        const char* onDeviceCall;  // or none
    } cases[] = {
        {"offline into the source's own language", TranslatorChoice::Offline, "gemini", false, "ru",
         DubLanguage::Russian, "Привет", 0, 0, nullptr},
        {"the cloud even into the source's own language", TranslatorChoice::Gemini, "gemini", false, "ru",
         DubLanguage::Russian, "cloud", 1, 0, nullptr},
        {"auto with only an OpenAI key", std::nullopt, "openai", false, "en", DubLanguage::Spanish, "cloud", 0, 1,
         nullptr},
        {"a chosen model without its key", TranslatorChoice::Gemini, "openai", false, "en", DubLanguage::Spanish,
         "[es] Привет", 0, 0, "en>es Привет"},
        {"a failing model", TranslatorChoice::OpenAI, "openai", true, "en", DubLanguage::Spanish, "[es] Привет", 0, 1,
         "en>es Привет"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New settings for each row, so a key saved for one row cannot decide the engine in the
        // next.
        TemporaryVoiceSettings settings;
        if (c.savedKey)
            settings.settings.saveKey(QStringLiteral("test-key"), QLatin1String(c.savedKey) == QLatin1String("gemini")
                                                                      ? VoiceProvider::Gemini
                                                                      : VoiceProvider::OpenAI);
        // The fake servers are shared by the rows; without clearing, the request counts below
        // would add up.
        gemini.server().clearRequests();
        openAI.server().clearRequests();
        gemini.setText(QStringLiteral("cloud"));
        openAI.setText(QStringLiteral("cloud"));
        // A raw answer takes the place of the scripted text, and nullopt removes it again, so a
        // failing row does not affect a later one.
        openAI.setRawAnswer(c.cloudFails ? std::optional(FakeHttpAnswer::json("{}", 500)) : std::nullopt);
        onDevice.ready = {QStringLiteral("en>es")};
        onDevice.calls.clear();
        // Filled by hand because make() would bind the fixture's settings instead of this row's.
        VideoTranslator::Parts parts;
        parts.settings = &settings.settings;
        parts.onDevice = &onDevice;
        parts.ukrainian = &ukrainian;
        VideoTranslator t(std::move(parts));
        // The log grows across the rows, so only lines past this point belong to the current one.
        const qsizetype logBefore = log().size();
        const auto result = translate(t, QStringLiteral("Привет"), c.from, c.to, c.choice);
        ASSERT_TRUE(result.ok()) << result.failure().logText.toStdString();
        EXPECT_EQ(*result, QString::fromUtf8(c.result));
        EXPECT_EQ(gemini.requestCount(), c.geminiAsked);
        EXPECT_EQ(openAI.requestCount(), c.openAIAsked);
        EXPECT_EQ(onDevice.calls, c.onDeviceCall ? QStringList{QString::fromUtf8(c.onDeviceCall)} : QStringList{});
        const QStringList written = log().mid(logBefore);
        // A missing key is not a cloud failure. The row "a chosen model without its key" also ends
        // offline, but no model was asked and no fallback line is expected; the failing model was
        // asked once and leaves one line.
        EXPECT_EQ(written.filter(QStringLiteral("translate FAIL, fallback to offline")).size(), c.cloudFails ? 1 : 0);
    }
    openAI.setRawAnswer(std::nullopt);
}

TEST_F(VideoTranslatorTest, OfflinePairsGoThroughTheirRoutesTheUkrainianStepAndTheWebServiceWhenAllowed)
{
    // en>pt-BR is not among the pairs, which is what forces Portuguese through Spanish.
    onDevice.ready = {QStringLiteral("en>es"), QStringLiteral("es>pt-BR")};
    VideoTranslator t = make(&onDevice);

    // English → Portuguese through Spanish.
    auto pt = translate(t, QStringLiteral("Run"), "en", DubLanguage::Portuguese, TranslatorChoice::Offline);
    ASSERT_TRUE(pt.ok());
    EXPECT_EQ(*pt, QStringLiteral("[pt-BR] [es] Run"));
    // The second hop receives the first one's output, tag included, not the original text.
    EXPECT_EQ(onDevice.calls, (QStringList{QStringLiteral("en>es Run"), QStringLiteral("es>pt-BR [es] Run")}));

    // Russian → Ukrainian: the local server, then the shared memory for the same gender.
    for (int i = 0; i < 2; ++i) {
        auto uk = translate(t, QStringLiteral("Бежим"), "ru", DubLanguage::Ukrainian, TranslatorChoice::Offline, Gender::Male);
        ASSERT_TRUE(uk.ok());
        EXPECT_EQ(*uk, QStringLiteral("локальний переклад"));
    }
    // Two calls leave one question and one cache entry: the second was answered from memory. ru>uk
    // is not a ready pair, so the on-device engine could not have served it.
    EXPECT_EQ(local.asked, QStringList{QStringLiteral("Бежим")});
    EXPECT_EQ(ukrainian.cacheSize(), 1);

    // A pair this machine lacks: the web service, with its own language codes.
    auto ru = translate(t, QStringLiteral("Where are you?"), "en", DubLanguage::Russian, TranslatorChoice::Offline);
    ASSERT_TRUE(ru.ok()) << ru.failure().logText.toStdString();
    EXPECT_EQ(*ru, QStringLiteral("web: Where are you?"));
    // With "auto" the detector has to find the source, and a long sentence gives it enough to go
    // on. There is no route from German, so the pair goes to the web service directly as de|pt-BR.
    auto de = translate(t, QStringLiteral("Wo bist du gestern Abend gewesen, als wir dich überall gesucht haben?"), "auto", DubLanguage::Portuguese, TranslatorChoice::Offline);
    ASSERT_TRUE(de.ok()) << de.failure().logText.toStdString();
    // Two requests in all: neither the Portuguese route nor the Ukrainian step above touched the
    // web service.
    EXPECT_EQ(webPairs(), (QStringList{QStringLiteral("en|ru"), QStringLiteral("de|pt-BR")}));

    // The service down: the failure says which pair and why.
    web.setReply([](const QString&) { return FakeHttpAnswer::json("{}", 503); });
    // The same sentence got an answer above, so failing now also shows that web answers are not
    // kept for reuse.
    auto down = translate(t, QStringLiteral("Where are you?"), "en", DubLanguage::Russian, TranslatorChoice::Offline);
    ASSERT_FALSE(down.ok());
    EXPECT_EQ(down.failure().userText, QStringLiteral("Перевод EN → RU не удался: MyMemory: ошибка 503."));

    // Switched off: nothing leaves the machine, and the user is told how to get a translator.
    webAllowed = false;
    // Taken after the switch is off; the Russian and the Ukrainian request below must both leave
    // it unchanged.
    const qsizetype asked = web.server().requestCount();
    auto off = translate(t, QStringLiteral("Where are you?"), "en", DubLanguage::Russian, TranslatorChoice::Offline);
    ASSERT_FALSE(off.ok());
    EXPECT_EQ(off.failure().userText,
              QStringLiteral("Нет переводчика EN → RU на этом компьютере, а веб-перевод MyMemory выключен. Включите "
                             "веб-перевод или сохраните ключ Gemini или OpenAI."));
    local.result = Result<QString>(Failure{FailureKind::ServiceUnreachable, QStringLiteral("нет сервера"), {}});
    // A new text is needed here, since "Бежим" is already in the Ukrainian cache and might be
    // answered without the local server.
    auto ukOff = translate(t, QStringLiteral("Стой"), "ru", DubLanguage::Ukrainian, TranslatorChoice::Offline);
    ASSERT_FALSE(ukOff.ok());
    EXPECT_TRUE(ukOff.failure().userText.startsWith(QStringLiteral("Нет переводчика RU → UK")));
    EXPECT_EQ(web.server().requestCount(), asked);
}

TEST_F(VideoTranslatorTest, OneRouteIsKeptPerPairAndMadeAgainOnlyForAnother)
{
    onDevice.ready = {QStringLiteral("en>ru"), QStringLiteral("de>ru")};
    VideoTranslator t = make(&onDevice);
    // The first line makes the en>ru route, the second replaces it with de>ru and the third reuses
    // that one, which gives two sessions for three lines.
    for (const char* from : {"en", "de", "de"})
        ASSERT_TRUE(translate(t, QStringLiteral("x"), from, DubLanguage::Russian, TranslatorChoice::Offline).ok());
    EXPECT_EQ(t.sessionsMade(), 2);
    EXPECT_EQ(t.pair(), QStringLiteral("de>ru"));
}

// A batch of pieces takes one on-device run per hop and answers each piece as a single request
// would; a piece the run could not do goes the single way; Ukrainian and a cloud model go piece
// by piece, the context growing with every piece that got a text.
TEST_F(VideoTranslatorTest, ABatchTakesOneRunPerHopOrGoesPieceByPieceWithItsContext)
{
    onDevice.ready = {"en>es", "es>pt-BR", "en>uk"};
    VideoTranslator t = make(&onDevice);
    const QStringList pieces{"one", "fails here", "three"};
    struct Case {
        DubLanguage to;
        QStringList texts;
        QStringList calls;
    };
    // For Spanish the batch fails at the second piece, which is then asked alone and succeeds. For
    // Portuguese the second hop still runs over three texts, and the failed piece afterwards takes
    // both hops again from its source. Ukrainian shows no "×3" line because its pieces go one at a
    // time, where this double does not fail.
    const std::vector<Case> cases{
        {DubLanguage::Spanish, {"[es] one", "[es] fails here", "[es] three"}, {"en>es ×3", "en>es fails here"}},
        {DubLanguage::Portuguese, {"[pt-BR] [es] one", "[pt-BR] [es] fails here", "[pt-BR] [es] three"},
         {"en>es ×3", "es>pt-BR ×3", "en>es fails here", "es>pt-BR [es] fails here"}},
        {DubLanguage::Ukrainian, {"[uk] one", "[uk] fails here", "[uk] three"},
         {"en>uk one", "en>uk fails here", "en>uk three"}},
    };
    for (const Case& c : cases) {
        onDevice.calls.clear();
        // The gender list may be empty, as here; the cloud call below gives one gender per piece,
        // matched by position.
        const auto answer = runTask(t.translateMany(pieces, QStringLiteral("en"), c.to, {}, {}));
        ASSERT_TRUE(answer.ok()) << answer.failure().logText.toStdString();
        EXPECT_EQ(*answer, c.texts) << int(c.to);
        EXPECT_EQ(onDevice.calls, c.calls) << int(c.to);
    }

    // Up to here no key was saved, so the batches stayed on the device; the key alone moves the
    // next one to Gemini.
    voice.settings.saveKey(QStringLiteral("test-key"), VoiceProvider::Gemini);
    gemini.setText(QStringLiteral("hola"));
    const auto cloud = runTask(t.translateMany({"a", "b"}, QStringLiteral("en"), DubLanguage::Spanish,
                                               {Gender::Male, Gender::Female}, {{"before", "antes"}}));
    ASSERT_TRUE(cloud.ok()) << cloud.failure().logText.toStdString();
    EXPECT_EQ(*cloud, (QStringList{"hola", "hola"}));
    ASSERT_EQ(gemini.asked().size(), 2);
    // The second request shows the context at work: the line passed in comes first, then piece "a"
    // with the answer it just got. Its system prompt takes the second gender, not the first.
    EXPECT_EQ(gemini.asked().at(1).prompt,
              QStringLiteral("Previous lines (original → dub):\n- before → antes\n- a → hola\n\nNew piece (en):\nb"));
    EXPECT_TRUE(gemini.asked().at(1).system.contains(QStringLiteral("Speaker gender: female")));
}

TEST_F(VideoTranslatorTest, EnglishIntoSpanishAndPortugueseWithTheRealApertium)
{
    ApertiumTranslator apertium;
    // Both pairs are required because Portuguese is reached through Spanish.
    if (apertium.readiness(QStringLiteral("en"), QStringLiteral("es")) != Readiness::Ready
        || apertium.readiness(QStringLiteral("es"), QStringLiteral("pt-BR")) != Readiness::Ready)
        GTEST_SKIP() << "apertium-en-es or apertium-es-pt is not installed";
    // With the web service off, a broken Apertium route shows up as a failure instead of being
    // covered by a web answer.
    webAllowed = false;
    VideoTranslator t = make(&apertium);
    const auto es = translate(t, QStringLiteral("Where are you going?"), "en", DubLanguage::Spanish, TranslatorChoice::Offline);
    ASSERT_TRUE(es.ok()) << es.failure().logText.toStdString();
    // Only a key word and the question mark are checked, since the full wording depends on the
    // installed language data.
    EXPECT_TRUE(es->contains(QStringLiteral("Dónde"))) << es->toStdString();
    EXPECT_TRUE(es->endsWith(u'?'));
    const auto pt = translate(t, QStringLiteral("Where are you going?"), "en", DubLanguage::Portuguese, TranslatorChoice::Offline);
    ASSERT_TRUE(pt.ok()) << pt.failure().logText.toStdString();
    EXPECT_TRUE(pt->contains(QStringLiteral("Onde"))) << pt->toStdString();
    EXPECT_EQ(web.server().requestCount(), 0);
}

// No pair is ready and no key is saved. The web service is allowed and would answer with "web: "
// in front, so getting the source text back shows that no web answer was used here.
TEST_F(VideoTranslatorTest, ToEnglishGivesTheTrimmedTextWhenItCannotTranslate)
{
    VideoTranslator t = make(&onDevice);
    // Text made only of spaces comes back as an empty string.
    EXPECT_EQ(runTask(t.toEnglish(QStringLiteral("   "))), QString());
    EXPECT_EQ(runTask(t.toEnglish(QStringLiteral("  The door is open and nobody is home tonight.  "))),
              QStringLiteral("The door is open and nobody is home tonight."));
    EXPECT_EQ(runTask(t.toEnglish(QStringLiteral(" Дверь открыта, и сегодня вечером дома никого нет. "))),
              QStringLiteral("Дверь открыта, и сегодня вечером дома никого нет."));
    EXPECT_TRUE(onDevice.calls.isEmpty());
}

}  // namespace
}  // namespace tolveramin
