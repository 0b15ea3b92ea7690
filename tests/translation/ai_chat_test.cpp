/*
 * Sends Gemini and OpenAI chat calls to two fake HTTP services and checks the request that goes
 * out, the answer or failure that comes back and the token usage that is recorded. SetUp points
 * both service hosts at the fakes and installs a recorder that fills m_recorded; TearDown undoes
 * both, since they are set through static calls and would outlast the test. A test first tells a
 * fake what to answer, then runs the call, and only then reads the fake's requests or recorded().
 */
#include "translation/ai_chat.h"

#include "core/service_hosts.h"
#include "fakes/fake_chat_service.h"
#include "textfix/text_printing.h"
#include "translation/run_task.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace tolveramin {
namespace {

using Kind = FakeChatService::Kind;

// One usage report. The defaulted comparison lets tests compare whole vectors, so a missing, extra
// or misplaced report fails as well as a wrong number.
struct Recorded {
    VoiceProvider provider;
    qint64 input;
    qint64 output;
    friend bool operator==(const Recorded&, const Recorded&) = default;
};

class AIChatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its redirect.
        ASSERT_TRUE(ServiceHosts::setOverride(gemini.serviceId(), gemini.baseUrl()).ok());
        ASSERT_TRUE(ServiceHosts::setOverride(openAI.serviceId(), openAI.baseUrl()).ok());
        AIChat::setUsageRecorder([this](VoiceProvider p, qint64 in, qint64 out) {
            // The recorder and the test body may be on different threads, so both sides take the
            // lock.
            std::lock_guard guard(m_lock);
            m_recorded.push_back({p, in, out});
        });
    }
    void TearDown() override
    {
        // The recorder holds a pointer to this test object and must be gone before the object is.
        AIChat::setUsageRecorder({});
        ServiceHosts::clearOverrides();
    }
    // Returns a copy made under the lock, so callers can compare it without holding anything.
    std::vector<Recorded> recorded()
    {
        std::lock_guard guard(m_lock);
        return m_recorded;
    }
    // Runs one call with fixed system and user texts and a limit of 4 seconds. The fakes accept
    // the default key; pass another to get their wrong-key reply.
    Result<QString> ask(Kind kind, const QString& key = QStringLiteral("test-key"))
    {
        return runTask(kind == Kind::Gemini
                           ? AIChat::gemini(QStringLiteral("Система"), QStringLiteral("Реплика"), key, 4)
                           : AIChat::openAI(QStringLiteral("Система"), QStringLiteral("Реплика"), key, 4));
    }

    FakeChatService gemini{Kind::Gemini};
    FakeChatService openAI{Kind::OpenAI};
    std::mutex m_lock;
    std::vector<Recorded> m_recorded;
};

TEST_F(AIChatTest, GeminiRequestsHaveTheDocumentedShape)
{
    gemini.setText(QStringLiteral("Ответ"));
    // Two different numbers, so that swapped input and output counts would show in the last check.
    gemini.setUsage(31, 7);
    const auto answer = ask(Kind::Gemini);
    ASSERT_TRUE(answer.ok()) << answer.failure().logText.toStdString();
    EXPECT_EQ(*answer, QStringLiteral("Ответ"));

    const auto requests = gemini.server().requests();
    // Exactly one request, so a silent retry fails too; the index below relies on it.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, QStringLiteral("/v1beta/models/gemini-flash-lite-latest:generateContent"));
    EXPECT_EQ(requests[0].headers.value("x-goog-api-key"), "test-key");
    EXPECT_EQ(requests[0].headers.value("Content-Type"), "application/json");
    EXPECT_FALSE(requests[0].headers.contains("Authorization"));
    // Comparing parsed objects ignores member order and spacing, but an extra or missing member
    // fails.
    const QJsonObject expected = QJsonDocument::fromJson(R"({
        "systemInstruction": {"parts": [{"text": "Система"}]},
        "contents": [{"role": "user", "parts": [{"text": "Реплика"}]}],
        "generationConfig": {"temperature": 0.3}})").object();
    EXPECT_EQ(QJsonDocument::fromJson(requests[0].body).object(), expected);
    EXPECT_FALSE(requests[0].body.contains('\n'));  // compact
    EXPECT_EQ(recorded(), (std::vector<Recorded>{{VoiceProvider::Gemini, 31, 7}}));
}

TEST_F(AIChatTest, OpenAIRequestsHaveTheDocumentedShape)
{
    openAI.setText(QStringLiteral("Ответ"));
    const auto answer = ask(Kind::OpenAI);
    ASSERT_TRUE(answer.ok()) << answer.failure().logText.toStdString();
    EXPECT_EQ(*answer, QStringLiteral("Ответ"));

    const auto requests = openAI.server().requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].path, QStringLiteral("/v1/chat/completions"));
    EXPECT_EQ(requests[0].headers.value("Authorization"), "Bearer test-key");
    EXPECT_EQ(requests[0].headers.value("Content-Type"), "application/json");
    // Each service gets the key in its own header only; the Gemini test checks the reverse.
    EXPECT_FALSE(requests[0].headers.contains("x-goog-api-key"));
    const QJsonObject expected = QJsonDocument::fromJson(R"({
        "model": "gpt-4.1-mini", "temperature": 0.3,
        "messages": [{"role": "system", "content": "Система"}, {"role": "user", "content": "Реплика"}]})").object();
    EXPECT_EQ(QJsonDocument::fromJson(requests[0].body).object(), expected);
    // No usage was set in this test: 12 and 5 are the fake's own default figures.
    EXPECT_EQ(recorded(), (std::vector<Recorded>{{VoiceProvider::OpenAI, 12, 5}}));
}

TEST_F(AIChatTest, TheTimeOutBoundsTheRequest)
{
    for (double seconds : {4.0, 8.0}) {
        // The requests are only built here, not sent, so empty texts will do.
        for (const HttpRequest& r : {AIChat::geminiRequest({}, {}, QStringLiteral("k"), seconds),
                                     AIChat::openAIRequest({}, {}, QStringLiteral("k"), seconds)}) {
            // Seconds become whole milliseconds, 4.0 giving 4000, and both limits get the same
            // value.
            EXPECT_EQ(r.transferTimeout, std::chrono::milliseconds(qint64(seconds * 1000)));
            EXPECT_EQ(r.totalTimeout, std::chrono::milliseconds(qint64(seconds * 1000)));
        }
    }
    // The key is bound to its own service's host.
    EXPECT_EQ(AIChat::geminiRequest({}, {}, QStringLiteral("k"), 4).keyService, QStringLiteral("gemini"));
    EXPECT_EQ(AIChat::openAIRequest({}, {}, QStringLiteral("k"), 4).keyService, QStringLiteral("openai"));
}

TEST_F(AIChatTest, AnswersAreReadAsTheDocumentedFormsSay)
{
    // An empty text is a successful answer and differs from none. The services are not alike here:
    // Gemini's "{}" succeeds with empty text and a report of zeros, while an OpenAI body without
    // choices fails.
    const struct {
        const char* name;
        Kind kind;
        QByteArray body;
        std::optional<QString> text;  // none: a decoding failure
        // None means that nothing may be recorded. A count missing from the reply is recorded as
        // 0, so a lone promptTokenCount of 3 gives 3 and 0.
        std::optional<Recorded> usage;
    } cases[] = {
        {"two parts joined, a part without text skipped, the second candidate ignored", Kind::Gemini,
         R"({"candidates":[{"content":{"parts":[{"text":"При"},{"inlineData":{}},{"text":"вет"}]}},)"
         R"({"content":{"parts":[{"text":"другой"}]}}],"usageMetadata":{"promptTokenCount":3}})",
         QStringLiteral("Привет"), Recorded{VoiceProvider::Gemini, 3, 0}},
        {"no candidates", Kind::Gemini, R"({"candidates":[]})", QString(), Recorded{VoiceProvider::Gemini, 0, 0}},
        {"no members at all", Kind::Gemini, "{}", QString(), Recorded{VoiceProvider::Gemini, 0, 0}},
        {"blanks and a closing line break kept", Kind::Gemini,
         FakeChatService::geminiAnswer(QStringLiteral("  Ответ\n"), 1, 2), QStringLiteral("  Ответ\n"),
         Recorded{VoiceProvider::Gemini, 1, 2}},
        {"Gemini body not JSON", Kind::Gemini, "<html>", std::nullopt, std::nullopt},
        {"null content", Kind::OpenAI, R"({"choices":[{"message":{"content":null}}]})", QString(),
         Recorded{VoiceProvider::OpenAI, 0, 0}},
        {"empty choices", Kind::OpenAI, R"({"choices":[],"usage":{"prompt_tokens":4,"completion_tokens":0}})",
         QString(), Recorded{VoiceProvider::OpenAI, 4, 0}},
        {"usage without choices", Kind::OpenAI, R"({"usage":{}})", std::nullopt, std::nullopt},
        {"a choice without message", Kind::OpenAI, R"({"choices":[{"index":0}]})", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // All rows share one test object, so reports of the row before must go. The block
            // frees the lock before ask(), because the recorder takes the same mutex and would
            // otherwise wait forever.
            std::lock_guard guard(m_lock);
            m_recorded.clear();
        }
        FakeChatService& service = c.kind == Kind::Gemini ? gemini : openAI;
        service.setRawAnswer(FakeHttpAnswer::json(c.body));
        const auto answer = ask(c.kind);
        if (c.text) {
            ASSERT_TRUE(answer.ok()) << answer.failure().logText.toStdString();
            EXPECT_EQ(*answer, *c.text);
        } else {
            ASSERT_FALSE(answer.ok());
            // A reply that cannot be decoded has the same failure kind as a service that cannot be
            // reached.
            EXPECT_EQ(answer.failure().kind, FailureKind::ServiceUnreachable);
        }
        // One report or none: a reply that fails to decode leaves no usage behind, even if it has
        // a usage member.
        EXPECT_EQ(recorded(), c.usage ? std::vector<Recorded>{*c.usage} : std::vector<Recorded>{});
    }
}

TEST_F(AIChatTest, ErrorRepliesGiveTheFixedMessages)
{
    // 402 and 429 share one message. Gemini's 400 for a wrong key speaks of the key alone, its 403
    // also of missing rights. The 500 and 503 rows give the status number, then the body if it is
    // readable.
    const struct {
        const char* name;
        Kind kind;
        std::optional<FakeHttpAnswer> raw;  // none: the service's own answer to a wrong key
        const char* key;
        const char* message;
    } cases[] = {
        {"Gemini's wrong-key reply is a 400", Kind::Gemini, std::nullopt, "wrong", "Gemini: неверный API-ключ."},
        {"OpenAI's wrong key", Kind::OpenAI, std::nullopt, "wrong",
         "OpenAI: неверный API-ключ или у ключа нет нужных прав."},
        {"403", Kind::Gemini, FakeHttpAnswer::json(R"({"error":{"code":403}})", 403), "test-key",
         "Gemini: неверный API-ключ или у ключа нет нужных прав."},
        {"429", Kind::OpenAI,
         FakeHttpAnswer::json(R"({"error":{"message":"Rate limit reached","code":"rate_limit_exceeded"}})", 429),
         "test-key", "OpenAI: закончились символы на тарифе или превышен лимит запросов."},
        {"402", Kind::Gemini, FakeHttpAnswer::json("{}", 402), "test-key",
         "Gemini: закончились символы на тарифе или превышен лимит запросов."},
        {"500 shows the start of the body", Kind::OpenAI, FakeHttpAnswer::bytes("сервер упал", "text/plain", 500),
         "test-key", "OpenAI: ошибка 500. сервер упал"},
        {"a body that is no UTF-8 is left out", Kind::OpenAI, FakeHttpAnswer::bytes("\xff\xfe", "text/plain", 503),
         "test-key", "OpenAI: ошибка 503."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeChatService& service = c.kind == Kind::Gemini ? gemini : openAI;
        // An empty optional lets the fake answer by itself, and so react to the key it gets.
        service.setRawAnswer(c.raw);
        const auto answer = ask(c.kind, QString::fromLatin1(c.key));
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.failure().userText, QString::fromUtf8(c.message));
        // The key that was sent must not turn up in the log text.
        EXPECT_FALSE(answer.failure().logText.contains(QLatin1String(c.key)));
    }
    // Checked once after all rows: no error reply may count as usage.
    EXPECT_TRUE(recorded().empty());
}

TEST_F(AIChatTest, AnUnreachableServiceIsTheTransportFailure)
{
    // Replaces the override from SetUp, and TearDown clears it with the rest. Nothing is expected
    // to listen on port 1, so the connection is refused without waiting for the time limit.
    ServiceHosts::setOverride(QStringLiteral("openai"), QUrl(QStringLiteral("http://127.0.0.1:1")));
    const auto answer = ask(Kind::OpenAI);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.failure().kind, FailureKind::ServiceUnreachable);
    EXPECT_TRUE(recorded().empty());
}

TEST_F(AIChatTest, AskPicksGeminiOnlyForAGeminiChoice)
{
    // Different texts show which service has answered.
    gemini.setText(QStringLiteral("g"));
    openAI.setText(QStringLiteral("o"));
    const auto run = [](TranslatorChoice choice) {
        return *runTask(AIChat::ask(choice, QStringLiteral("s"), QStringLiteral("p"), QStringLiteral("test-key"), 4));
    };
    EXPECT_EQ(run(TranslatorChoice::Gemini), QStringLiteral("g"));
    EXPECT_EQ(run(TranslatorChoice::OpenAI), QStringLiteral("o"));
    // The offline choice goes to OpenAI as well, so a caller that wants no service must decide
    // that before calling ask().
    EXPECT_EQ(run(TranslatorChoice::Offline), QStringLiteral("o"));
}

}  // namespace
}  // namespace tolveramin
