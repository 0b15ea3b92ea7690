/*
 * Sends subtitle lines to a chat model through local fake services and checks which answers are
 * used. A repair builds a prompt from speaker, scene and line, and falls back to the line itself
 * when the answer strays. A fit asks for a shorter line, tests the answer with acceptsFit() and,
 * if it is refused, goes on to a repair request. A chat error ends either path and reaches the
 * caller.
 */
#include "translation/subtitle_fixer.h"

#include "core/service_hosts.h"
#include "fakes/fake_chat_service.h"
#include "textfix/text_printing.h"
#include "translation/ai_chat.h"
#include "translation/run_task.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

// The host overrides are shared by the whole process, so they are set before and cleared after
// each test; a leftover one would point to a fake server that is gone.
class SubtitleFixerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with a service
        // that was not redirected.
        ASSERT_TRUE(ServiceHosts::setOverride(openAI.serviceId(), openAI.baseUrl()).ok());
        ASSERT_TRUE(ServiceHosts::setOverride(gemini.serviceId(), gemini.baseUrl()).ok());
    }
    void TearDown() override { ServiceHosts::clearOverrides(); }

    Result<QString> fix(const QString& line, std::optional<QString> speaker = {}, QStringList context = {})
    {
        return runTask(SubtitleFixer::fix(line, std::move(speaker), std::move(context), TranslatorChoice::OpenAI,
                                          QStringLiteral("test-key")));
    }
    // Passes neither speaker nor scene, so the prompts checked below hold just the length rule and
    // the line.
    Result<QString> fit(const QString& line, int maxChars)
    {
        return runTask(SubtitleFixer::fit(line, maxChars, std::nullopt, {}, TranslatorChoice::OpenAI,
                                          QStringLiteral("test-key")));
    }

    FakeChatService openAI{FakeChatService::Kind::OpenAI};
    FakeChatService gemini{FakeChatService::Kind::Gemini};
};

TEST_F(SubtitleFixerTest, TheMessageCarriesSpeakerAndTheLastFourLinesOfTheScene)
{
    openAI.setText(QStringLiteral("Привет"));
    // Six lines go in and the last four come out, oldest first. Without speaker and scene their
    // headings vanish too, as the second prompt shows.
    const QStringList scene{"один", "два", "три", "четыре", "пять", "шесть"};
    ASSERT_TRUE(fix(QStringLiteral("Пpивет"), QStringLiteral("Марк"), scene).ok());
    ASSERT_TRUE(fix(QStringLiteral("Пpивет")).ok());
    const auto asked = openAI.asked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].prompt, QStringLiteral("Говорит: Марк\nПрошлые реплики сцены:\n— три\n— четыре\n— пять\n— шесть\n"
                                              "Реплика для исправления:\nПpивет"));
    EXPECT_EQ(asked[1].prompt, QStringLiteral("Реплика для исправления:\nПpивет"));
    EXPECT_EQ(asked[0].system, SubtitleFixer::fixSystemText());
    EXPECT_EQ(asked[0].system.count(u'\n'), 3);
    // The run of blanks inside the sentence belongs to the expected system text; tidying it here
    // or there breaks the match.
    EXPECT_TRUE(SubtitleFixer::fitSystemText().contains(QStringLiteral("делают     в студиях")));
    EXPECT_TRUE(SubtitleFixer::fitSystemText().contains(QStringLiteral("длинные     обороты")));
}

// Outer blanks and quotes are stripped before the answer is compared. A stray or empty answer is
// no failure: the call succeeds with the original line, so the caller has something to show.
TEST_F(SubtitleFixerTest, ARepairIsUsedOnlyWhenItStaysCloseToTheLine)
{
    const struct {
        const char* answer;
        const char* result;
    } cases[] = {
        {"«Привет, друг»", "Привет, друг"},
        {"  \"Привет, друг\"\n", "Привет, друг"},
        {"Совсем другая фраза о погоде", "Пpивет, дpуг"},  // too far from the line: the line stays
        {"", "Пpивет, дpуг"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        openAI.setText(QString::fromUtf8(c.answer));
        const auto result = fix(QStringLiteral("Пpивет, дpуг"));
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(*result, QString::fromUtf8(c.result));
    }
}

// Three conditions: shorter than the line, not too short, and similar to it. By these rows 8
// characters are enough for a line of 30, though a third would be 10, while for a line of 12 a
// third, 4, is enough. The wanted length is not passed to acceptsFit(), which is why 25 of 40
// passes.
TEST_F(SubtitleFixerTest, AFittedLineMustBeShorterLongEnoughAndSimilar)
{
    const QString thirty = QStringLiteral("Абвгдежзийклмнопрстуфхцчшщэюя");  // 29 letters + «!» below
    const QString line30 = thirty + u'!';
    const QString line12 = QStringLiteral("Абвгдежзийкл");
    const QString line40 = line30 + QStringLiteral("Абвгдежзий");
    const struct {
        const char* name;
        QString line;
        QString answer;
        bool accepted;
    } cases[] = {
        {"30 → 7 is too short", line30, thirty.left(7), false},
        {"30 → 8 is enough", line30, thirty.left(8), true},
        {"30 → 30 is not shorter", line30, thirty + u'.', false},
        {"12 → 3 is below a third", line12, line12.left(3), false},
        {"12 → 4 is a third", line12, line12.left(4), true},
        {"40 → 25 passes though 20 were wanted", line40, line40.left(25), true},
        {"unlike the line", line30, QStringLiteral("Совсем не то"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SubtitleFixer::acceptsFit(c.answer, c.line), c.accepted);
    }
}

TEST_F(SubtitleFixerTest, ARefusedFitFallsBackToARepairRequest)
{
    const QString line = QStringLiteral("Ну что ж, пойдём туда, где нас давно уже ждут");
    // The reply depends on the system text, which tells the two requests apart. The fit answer has
    // 49 characters against 45 and is refused for not being shorter; the repair answer is the line
    // itself.
    openAI.setReply([&](const FakeChatService::Asked& asked) {
        return asked.system == SubtitleFixer::fitSystemText() ? line + QStringLiteral(" все") : line;
    });
    const auto fitted = fit(line, 20);
    ASSERT_TRUE(fitted.ok());
    EXPECT_EQ(*fitted, line);
    const auto asked = openAI.asked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].prompt, QStringLiteral("Длина ответа: не больше 20 символов (сейчас 45).\nРеплика:\n") + line);
    EXPECT_EQ(asked[1].system, SubtitleFixer::fixSystemText());

    // Sixteen characters are below 45 and close enough to the wording, so the fit is taken at
    // once.
    openAI.setText(QStringLiteral("Пойдём, нас ждут"));
    EXPECT_EQ(*fit(line, 20), QStringLiteral("Пойдём, нас ждут"));
}

TEST_F(SubtitleFixerTest, ALongLineIsSentCutButMeasuredWhole)
{
    const QString line = QString(900, u'а');
    // 850 characters are fewer than the 900 of the whole line but more than the 800 that are sent.
    openAI.setText(QString(850, u'а'));
    ASSERT_TRUE(fit(line, 300).ok());
    const QString prompt = openAI.asked().front().prompt;
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("Длина ответа: не больше 300 символов (сейчас 900).\nРеплика:\n")));
    // The line break before the 800 letters proves that exactly 800 were sent, while the heading
    // still counts 900.
    EXPECT_TRUE(prompt.endsWith(u'\n' + QString(800, u'а')));
}

TEST_F(SubtitleFixerTest, ChatErrorsReachTheCallerWithoutARepairRequest)
{
    openAI.setRawAnswer(FakeHttpAnswer::json("{}", 429));
    const auto fitted = fit(QStringLiteral("Длинная строка для сокращения"), 10);
    ASSERT_FALSE(fitted.ok());
    EXPECT_EQ(fitted.failure().userText, QStringLiteral("OpenAI: закончились символы на тарифе или превышен лимит запросов."));
    // One request shows that the repair fallback is for refused answers, not for a chat that
    // failed.
    EXPECT_EQ(openAI.requestCount(), 1);

    gemini.setText(QStringLiteral("Привет"));
    const auto viaGemini = runTask(SubtitleFixer::fix(QStringLiteral("Пpивет"), std::nullopt, {}, TranslatorChoice::Gemini,
                                                      QStringLiteral("test-key")));
    ASSERT_TRUE(viaGemini.ok());
    EXPECT_EQ(gemini.requestCount(), 1);
    EXPECT_EQ(AIChat::openAIRequest({}, {}, {}, SubtitleFixer::kTimeoutSeconds).transferTimeout, std::chrono::seconds(4));
}

}  // namespace
}  // namespace tolveramin
