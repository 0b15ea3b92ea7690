/*
 * Runs UkrainianTranslator against local fakes of its cloud models, its local translator and the
 * MyMemory web service. A line is first looked up in memory, then goes to the chosen cloud model
 * if its key is there, then to the local translator when the settings call for it, and last to the
 * web. The first usable answer wins and carries the label of its engine. The tests count the
 * requests at each stage, and also check the prompts, the web replies and how long lines are
 * split.
 */
#include "translation/ukrainian_translator.h"

#include "core/diagnostics.h"
#include "core/service_hosts.h"
#include "fakes/fake_chat_service.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_local_translation.h"
#include "fakes/fake_my_memory.h"
#include "textfix/text_printing.h"
#include "translation/ai_chat.h"
#include "translation/run_task.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using Snapshot = UkrainianTranslator::Snapshot;

// The translator is built with the address of `local` and with `clock`, so both are declared
// before it and outlive it. Each test gets a new fixture and so starts with an empty memory.
class UkrainianTranslatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // On Linux Qt's data location follows this variable, so files written there stay in the
        // temporary directory.
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
        // Each service is redirected to its fake by its host id; if one redirect fails, the test
        // body is skipped and no request goes out to the real service.
        ASSERT_TRUE(ServiceHosts::setOverride(QStringLiteral("mymemory"), web.baseUrl()).ok());
        ASSERT_TRUE(ServiceHosts::setOverride(gemini.serviceId(), gemini.baseUrl()).ok());
        ASSERT_TRUE(ServiceHosts::setOverride(openAI.serviceId(), openAI.baseUrl()).ok());
        // The quotes and the trailing line break are deliberate: the expected texts have neither,
        // so the answer must be trimmed on the way.
        gemini.setText(QStringLiteral("«Переклад Gemini»"));
        openAI.setText(QStringLiteral("Переклад OpenAI\n"));
    }
    void TearDown() override { ServiceHosts::clearOverrides(); }

    // Speaker is Марк with an empty scene. Without keys no cloud model can be used, whatever the
    // engine argument says.
    Result<UkrainianTranslator::Answer> translate(const QString& line, TranslatorChoice engine, Snapshot settings,
                                                  QHash<VoiceProvider, QString> keys = {},
                                                  Gender gender = Gender::Male)
    {
        return runTask(translator.translate(line, QStringLiteral("Марк"), gender, {}, engine, keys, settings));
    }

    // A cloud voice, so by itself it gives no reason to ask the local translator; that takes the
    // offline engine or localReady. webAllowed keeps its default, which must permit the web for
    // the MyMemory cases to work.
    static Snapshot cloudVoice(bool localReady = false)
    {
        return Snapshot{VoiceProvider::ElevenLabs, QStringLiteral("8bit"), localReady};
    }

    QTemporaryDir m_dir;
    FakeClock clock;
    FakeMyMemory web;
    FakeChatService gemini{FakeChatService::Kind::Gemini};
    FakeChatService openAI{FakeChatService::Kind::OpenAI};
    FakeLocalTranslation local;
    UkrainianTranslator translator{&local, clock};
    const QHash<VoiceProvider, QString> bothKeys{{VoiceProvider::Gemini, QStringLiteral("test-key")},
                                                 {VoiceProvider::OpenAI, QStringLiteral("test-key")}};
};

// The local translator is asked when the engine is Offline, when it is ready, or when the voice
// provider is Local. In the other rows a missing cloud key leads straight to the web.
TEST_F(UkrainianTranslatorTest, TheEnginesAreTriedInOrderAndNamedByTheirLabels)
{
    const Failure down{FailureKind::ServiceUnreachable, QStringLiteral("Локальный перевод: ошибка 500"), QString()};
    const struct {
        const char* name;
        TranslatorChoice engine;
        QHash<VoiceProvider, QString> keys;
        Snapshot settings;
        bool localFails;
        const char* label;
        const char* text;
        int localAsked;
        int webAsked;
    } cases[] = {
        {"Gemini with its key", TranslatorChoice::Gemini, bothKeys, cloudVoice(), false, "Gemini", "Переклад Gemini", 0, 0},
        {"OpenAI with its key", TranslatorChoice::OpenAI, bothKeys, cloudVoice(), false, "OpenAI", "Переклад OpenAI", 0, 0},
        {"Gemini without its key", TranslatorChoice::Gemini, {{VoiceProvider::OpenAI, QStringLiteral("test-key")}},
         cloudVoice(), false, "MyMemory", "uk: Привет", 0, 1},
        {"offline asks the local server first", TranslatorChoice::Offline, {}, cloudVoice(), false, "локально",
         "локальний переклад", 1, 0},
        {"a ready local server is asked first", TranslatorChoice::Auto, {}, cloudVoice(true), false, "локально",
         "локальний переклад", 1, 0},
        {"the local voice provider asks it first", TranslatorChoice::Auto, {},
         Snapshot{VoiceProvider::Local, QStringLiteral("4bit"), false}, false, "локально", "локальний переклад", 1, 0},
        {"a failing local server leads to the web", TranslatorChoice::Offline, {}, cloudVoice(), true, "MyMemory",
         "uk: Привет", 1, 1},
        {"a cloud voice and no ready server: the web alone", TranslatorChoice::Auto, {}, cloudVoice(), false,
         "MyMemory", "uk: Привет", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows translate the same line, so a shared translator would answer the later ones
        // from memory; hence a new one per row.
        UkrainianTranslator fresh(&local, clock);
        local.asked.clear();
        // With no result set, the fake gives its own default answer, the one named in the table.
        local.result = c.localFails ? std::optional<Result<QString>>(down) : std::nullopt;
        web.server().clearRequests();
        const auto answer = runTask(fresh.translate(QStringLiteral("Привет"), std::nullopt, Gender::Male, {}, c.engine,
                                                    c.keys, c.settings));
        ASSERT_TRUE(answer.ok()) << answer.failure().logText.toStdString();
        EXPECT_EQ(answer->engine, QString::fromUtf8(c.label));
        EXPECT_EQ(answer->text, QString::fromUtf8(c.text));
        EXPECT_EQ(local.asked.size(), c.localAsked);
        EXPECT_EQ(web.server().requestCount(), c.webAsked);
    }
    // The list of qualities is not cleared in the loop, so its first entry belongs to the first
    // row that asked the local translator, whose settings say "8bit".
    EXPECT_EQ(local.qualities.value(0), QStringLiteral("8bit"));
    // Only the two cases with their key reached a cloud model.
    EXPECT_EQ(gemini.requestCount(), 1);
    // These counters run over the whole loop, so a stray cloud request from a keyless row would
    // show up here.
    EXPECT_EQ(openAI.requestCount(), 1);
}

// Neither a server error nor an empty answer from a cloud model reaches the caller; both move on
// to the next engine. The local translator is not ready and the engine is not Offline, so the next
// one is the web.
TEST_F(UkrainianTranslatorTest, AFailingCloudCallFallsBackSilently)
{
    openAI.setRawAnswer(FakeHttpAnswer::json("{}", 500));
    const auto answer = translate(QStringLiteral("Привет"), TranslatorChoice::OpenAI, cloudVoice(), bothKeys);
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer->engine, QStringLiteral("MyMemory"));
    EXPECT_TRUE(local.asked.isEmpty());

    gemini.setText(QStringLiteral("«»"));  // only quotes: empty after trimming
    // A new line is needed, because «Привет» was translated above and would come from memory.
    const auto quotes = translate(QStringLiteral("Пока"), TranslatorChoice::Gemini, cloudVoice(), bothKeys);
    ASSERT_TRUE(quotes.ok());
    EXPECT_EQ(quotes->engine, QStringLiteral("MyMemory"));
}

// The key is the gender, a bar and the line unchanged, with no engine in it. A man's and a woman's
// version of one line can differ in Ukrainian, so the second gender asks again and makes a second
// entry.
TEST_F(UkrainianTranslatorTest, RepeatedLinesComeFromMemoryPerGender)
{
    ASSERT_EQ(translate(QStringLiteral("Привет"), TranslatorChoice::Offline, cloudVoice())->engine, QStringLiteral("локально"));
    EXPECT_EQ(translate(QStringLiteral("Привет"), TranslatorChoice::Offline, cloudVoice())->engine, QStringLiteral("кэш"));
    EXPECT_EQ(translate(QStringLiteral("Привет"), TranslatorChoice::Offline, cloudVoice(), {}, Gender::Female)->engine,
              QStringLiteral("локально"));
    EXPECT_EQ(translator.cacheSize(), 2);
    EXPECT_EQ(UkrainianTranslator::cacheKey(QStringLiteral("Привет"), Gender::Female), QStringLiteral("female|Привет"));
    EXPECT_EQ(UkrainianTranslator::cacheKey(QStringLiteral("Привет"), Gender::Unknown), QStringLiteral("unknown|Привет"));
}

TEST_F(UkrainianTranslatorTest, TheMemoryIsEmptiedOnceItHoldsMoreThanFiveHundredLines)
{
    for (int i = 0; i <= UkrainianTranslator::kCacheLimit; ++i)
        ASSERT_TRUE(translate(QStringLiteral("Строка %1").arg(i), TranslatorChoice::Offline, cloudVoice()).ok());
    EXPECT_EQ(translator.cacheSize(), 501);
    ASSERT_TRUE(translate(QStringLiteral("Новая"), TranslatorChoice::Offline, cloudVoice()).ok());
    EXPECT_EQ(translator.cacheSize(), 1);
}

// The prompt puts speaker and gender first, then the scene in Russian, then the line. An unknown
// gender adds no bracket, a missing speaker is written as «невідомий», and an empty scene leaves
// out its heading.
TEST_F(UkrainianTranslatorTest, TheCloudRequestCarriesSpeakerGenderAndScene)
{
    const auto answer = runTask(translator.translate(QStringLiteral("Я пришла."), QStringLiteral("Лиса"), Gender::Female,
                                                     {QStringLiteral("Кто там?"), QStringLiteral("Открой!")},
                                                     TranslatorChoice::Gemini, bothKeys, cloudVoice()));
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer->text, QStringLiteral("Переклад Gemini"));  // guillemets trimmed
    const auto asked = gemini.asked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].prompt, QStringLiteral("Мовець: Лиса (жінка)\nПопередні репліки сцени (російською):\n— Кто там?\n"
                                              "— Открой!\nРепліка для перекладу:\nЯ пришла."));
    EXPECT_EQ(asked[0].system, UkrainianTranslator::systemText());
    // Four line breaks make a system text of five lines.
    EXPECT_EQ(asked[0].system.count(u'\n'), 4);
    EXPECT_EQ(UkrainianTranslator::prompt(QStringLiteral("Да"), std::nullopt, Gender::Unknown, {}),
              QStringLiteral("Мовець: невідомий\nРепліка для перекладу:\nДа"));
    // Like the subtitle prompts, this one cuts the line to 800 characters.
    EXPECT_EQ(UkrainianTranslator::prompt(QString(900, u'а'), QStringLiteral("Марк"), Gender::Male, {}),
              QStringLiteral("Мовець: Марк (чоловік)\nРепліка для перекладу:\n") + QString(800, u'а'));
}

TEST_F(UkrainianTranslatorTest, TheWebRequestIsAGetWithTheLineAndThePair)
{
    // An unescaped & would end the q item and a bare % would start an escape, so this line comes
    // back whole only if it was encoded properly.
    const auto text = runTask(translator.myMemory(QStringLiteral("Ну & что? 100%+")));
    ASSERT_TRUE(text.ok());
    const auto requests = web.server().requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, QStringLiteral("/get"));
    EXPECT_EQ(requests[0].query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("Ну & что? 100%+"));
    EXPECT_EQ(requests[0].query.queryItemValue(QStringLiteral("langpair"), QUrl::FullyDecoded), QStringLiteral("ru|uk"));
    EXPECT_EQ(requests[0].query.queryItems().first().first, QStringLiteral("q"));
    // Both limits are the same: the first bounds a stalled transfer, the second the request as a
    // whole.
    EXPECT_EQ(UkrainianTranslator::myMemoryRequest(QStringLiteral("x")).transferTimeout, std::chrono::seconds(10));
    EXPECT_EQ(UkrainianTranslator::myMemoryRequest(QStringLiteral("x")).totalTimeout, std::chrono::seconds(10));
    // The cloud model gets 8 s per line.
    EXPECT_EQ(AIChat::geminiRequest({}, {}, QStringLiteral("k"), UkrainianTranslator::kCloudTimeoutSeconds).totalTimeout,
              std::chrono::seconds(8));
}

// A reply can be bad in several layers: the HTTP status, the status inside the JSON, the quota
// flag, or a warning in place of the translation. The warning text is enough on its own, even with
// status 200 and no flag, or it would be voiced as if it were the translation.
TEST_F(UkrainianTranslatorTest, WebRepliesAreCheckedBeforeTheyAreVoiced)
{
    const struct {
        const char* name;
        FakeHttpAnswer reply;
        std::optional<QString> text;  // none: a failure with `message`
        const char* message;
    } cases[] = {
        {"entities decoded in one pass", FakeMyMemory::translation(QStringLiteral("&amp;quot; та &#39;так&#39;")),
         QStringLiteral("&quot; та 'так'"), ""},
        {"blanks only are a text", FakeMyMemory::translation(QStringLiteral("  ")), QStringLiteral("  "), ""},
        {"an empty translation", FakeMyMemory::translation(QString()), std::nullopt, "MyMemory вернул пустой перевод."},
        {"the quota warning with status 200", FakeMyMemory::quotaWarning(200), std::nullopt,
         "MyMemory: закончился бесплатный лимит переводов на сегодня."},
        {"the quota warning with status 429", FakeMyMemory::quotaWarning(429), std::nullopt,
         "MyMemory: закончился бесплатный лимит переводов на сегодня."},
        {"a warning without the flags",
         FakeMyMemory::reply(QStringLiteral("MYMEMORY WARNING: YOU USED ALL AVAILABLE FREE TRANSLATIONS"), 200, false, 200),
         std::nullopt, "MyMemory: закончился бесплатный лимит переводов на сегодня."},
        {"the reply's own refusal", FakeMyMemory::reply(QStringLiteral("INVALID LANGUAGE PAIR SPECIFIED"), QStringLiteral("403"), false, 200),
         std::nullopt, "MyMemory: сервис не перевёл строку (код 403)."},
        {"an HTTP error", FakeHttpAnswer::bytes("<html>down</html>", "text/html", 503), std::nullopt,
         "MyMemory: ошибка 503."},
        {"not the reply form", FakeHttpAnswer::json(R"({"responseData":{}})"), std::nullopt,
         "MyMemory: непонятный ответ сервиса."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // myMemory() is called directly and does not answer from the memory of lines, so the same
        // line can be sent for each row with a new reply.
        web.setReply([&c](const QString&) { return c.reply; });
        const auto text = runTask(translator.myMemory(QStringLiteral("Привет")));
        // A present text means success, even if it is just blanks; an absent one means a failure
        // whose user text must match.
        if (c.text) {
            ASSERT_TRUE(text.ok()) << text.failure().logText.toStdString();
            EXPECT_EQ(*text, *c.text);
        } else {
            ASSERT_FALSE(text.ok());
            EXPECT_EQ(text.failure().userText, QString::fromUtf8(c.message));
        }
    }
}

TEST_F(UkrainianTranslatorTest, TheWebFailureIsTheOneThatReachesTheCaller)
{
    web.setReply([](const QString&) { return FakeMyMemory::quotaWarning(); });
    // Both engines fail with different messages, so the check below can tell which failure was
    // passed on: the last one tried, the web's.
    local.result = Result<QString>(Failure{FailureKind::ServiceUnreachable, QStringLiteral("Локальный переводчик не загрузился."), {}});
    const auto answer = translate(QStringLiteral("Привет"), TranslatorChoice::Offline, cloudVoice());
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.failure().userText, QStringLiteral("MyMemory: закончился бесплатный лимит переводов на сегодня."));
    // A failure is not stored, so a later call is free to try the engines again.
    EXPECT_EQ(translator.cacheSize(), 0);

    // A loopback port where nothing is expected to listen, so the connection is refused and no
    // reply ever arrives. Here the kind of failure is checked, not its text.
    ServiceHosts::setOverride(QStringLiteral("mymemory"), QUrl(QStringLiteral("http://127.0.0.1:1")));
    const auto offline = translate(QStringLiteral("Привет"), TranslatorChoice::Auto, cloudVoice());
    ASSERT_FALSE(offline.ok());
    EXPECT_EQ(offline.failure().kind, FailureKind::ServiceUnreachable);
}

// The local translator left words in Russian: the web translates the line when it may; else,
// or when the web fails, the half translation is voiced and the log counts the words. A failed
// web translation is not asked again for the same line, and a half translation is not
// remembered as a line's translation.
TEST_F(UkrainianTranslatorTest, WordsLeftInRussianOfflineGoToTheWebWhenItMay)
{
    // The fake returns this same text for whatever line it gets, along with the three words it
    // reports as unknown. The parts below use lines of their own, so that a remembered translation
    // cannot stand in for a new request.
    local.result = Result<QString>(QStringLiteral("Ти опять опоздал на нараду."));
    local.unknown = {QStringLiteral("опять"), QStringLiteral("опоздал"), QStringLiteral("нараду")};
    web.setReply([](const QString& q) { return FakeMyMemory::translation(QStringLiteral("web: ") + q); });
    const QString line = QStringLiteral("Ты опять опоздал на нараду.");
    // Reads the log anew on each call, so that it sees the entries written in between; a file that
    // cannot be opened counts as empty.
    auto log = [] {
        QFile file(Diagnostics::logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };

    // The web may: its translation is the line's.
    const auto webbed = translate(line, TranslatorChoice::Offline, cloudVoice(true));
    ASSERT_TRUE(webbed.ok());
    EXPECT_EQ(webbed->text, QStringLiteral("web: ") + line);
    EXPECT_EQ(webbed->engine, QStringLiteral("MyMemory"));
    EXPECT_TRUE(log().contains(QStringLiteral("ukrainian: 3 words unknown offline, the web translated the line")));

    // The web may not: the half translation, and the log says how much stayed Russian.
    Snapshot offline = cloudVoice(true);
    offline.webAllowed = false;
    const QString other = QStringLiteral("Опять ты за своё.");
    // The count so far includes the request of the first part; the checks below compare with it
    // instead of clearing the server.
    const qsizetype asked = web.server().requestCount();
    const auto half = translate(other, TranslatorChoice::Offline, offline);
    ASSERT_TRUE(half.ok()) << half.failure().logText.toStdString();
    EXPECT_EQ(half->text, QStringLiteral("Ти опять опоздал на нараду."));
    EXPECT_EQ(half->engine, QStringLiteral("локально"));
    EXPECT_EQ(web.server().requestCount(), asked);
    EXPECT_TRUE(log().contains(QStringLiteral("ukrainian offline: 3 words stayed Russian: опять опоздал нараду")));

    // The web fails: the half translation; the same line asks the web no more.
    web.setReply([](const QString&) { return FakeMyMemory::quotaWarning(); });
    const QString third = QStringLiteral("Опять двойка.");
    // The first round asks the local translator and then the web, which fails; the second asks
    // just the local one. That makes one more web request but two local ones.
    for (int i = 0; i < 2; ++i) {
        const auto failed = translate(third, TranslatorChoice::Offline, cloudVoice(true));
        ASSERT_TRUE(failed.ok());
        EXPECT_EQ(failed->engine, QStringLiteral("локально"));
    }
    EXPECT_EQ(web.server().requestCount(), asked + 1);
    EXPECT_EQ(local.asked.count(third), 2);  // not remembered as the line's translation
}

TEST_F(UkrainianTranslatorTest, ALongLineGoesInPiecesCutAtSentenceEnds)
{
    const QString sentence = QStringLiteral("Это довольно длинное предложение для проверки перевода. ");  // 57 characters
    QString line;
    for (int i = 0; i < 10; ++i) line += sentence;
    line = line.trimmed();  // 569 characters
    // The line is longer than one piece may be but shorter than two, so two pieces are expected,
    // the first ending with a full stop.
    const QStringList pieces = UkrainianTranslator::webPieces(line);
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_LE(pieces[0].size(), UkrainianTranslator::kWebLimit);
    EXPECT_TRUE(pieces[0].endsWith(u'.'));
    // The blank at the cut belongs to neither piece, so joining with one blank restores the line
    // exactly.
    EXPECT_EQ(pieces.join(u' '), line);  // nothing lost

    const auto text = runTask(translator.myMemory(line));
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(web.server().requestCount(), 2);
    // Each piece is a request of its own and gets its own "uk: " from the fake; the translations
    // are joined with a blank in the order of the pieces.
    EXPECT_EQ(*text, QStringLiteral("uk: ") + pieces[0] + QStringLiteral(" uk: ") + pieces[1]);

    // No sentence end in reach: the cut falls on a blank, and a blank-less run is cut hard.
    const QString words = QString(300, u'а') + u' ' + QString(300, u'б');
    // The single blank, after 300 letters, is within the limit of 450, so the cut falls there and
    // the blank is dropped. With no blank at all, 500 letters become 450 and 50.
    EXPECT_EQ(UkrainianTranslator::webPieces(words), (QStringList{QString(300, u'а'), QString(300, u'б')}));
    EXPECT_EQ(UkrainianTranslator::webPieces(QString(500, u'в')), (QStringList{QString(450, u'в'), QString(50, u'в')}));
    // A line that fits is returned as it is, outer blanks included.
    EXPECT_EQ(UkrainianTranslator::webPieces(QStringLiteral(" Коротко ")), QStringList{QStringLiteral(" Коротко ")});
}

}  // namespace
}  // namespace tolveramin
