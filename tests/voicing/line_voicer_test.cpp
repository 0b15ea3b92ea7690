// Line intake end to end over the real parts of voicing: lines are resolved, deduplicated and
// delivered strictly in reading order, also while a delivery waits, and a stop drops the
// lines still waiting.
#include "voicing/line_voicer.h"

#include "support/wait.h"
#include "voicing_fixture.h"

namespace tolveramin {
namespace {

using test::voice;

class LineVoicerTest : public test::VoicingFixture {
protected:
    void SetUp() override
    {
        VoicingFixture::SetUp();
        m_settings->setDubFit(false);
        m_settings->setVoices({voice("m1", Gender::Male), voice("m2", Gender::Male), voice("f1", Gender::Female),
                               voice("f2", Gender::Female)});
        m_voicer = std::make_unique<LineVoicer>(services());
    }
    void read(const char* line, bool stacked = false)
    {
        const SteadyTime now = m_clock.now();
        m_voicer->speakLine(QString::fromUtf8(line), now + fromSeconds(3), now, stacked);
    }
    QStringList spoken() const
    {
        QStringList texts;
        for (const SpeechLine& l : m_speech.lines) texts << l.text;
        return texts;
    }
    std::unique_ptr<LineVoicer> m_voicer;
};

TEST_F(LineVoicerTest, LinesAreDeliveredInReadingOrderWhileADeliveryWaits)
{
    m_settings->setDubLanguage(DubLanguage::Ukrainian);
    m_texts.hold();
    read("Марго: Пошли отсюда");
    read("Борис: Я уже иду");
    read("Марго: Быстрее!");
    EXPECT_EQ(m_texts.calls, QStringList{QStringLiteral("uk Пошли отсюда")});  // one at a time
    EXPECT_EQ(m_voicer->waitingLines(), 2u);
    // Each release lets the waiting call finish; the next line's call then waits again.
    m_texts.release();
    m_texts.hold();
    ASSERT_TRUE(testing::waitUntil([&] { return m_texts.calls.size() == 2; }));
    EXPECT_EQ(m_speech.lines.size(), 1u);
    m_texts.release();
    m_texts.hold();
    ASSERT_TRUE(testing::waitUntil([&] { return m_texts.calls.size() == 3; }));
    m_texts.release();
    ASSERT_TRUE(testing::waitUntil([&] { return m_speech.lines.size() == 3; }));
    EXPECT_EQ(spoken(), (QStringList{QStringLiteral("[uk] Пошли отсюда"), QStringLiteral("[uk] Я уже иду"),
                                     QStringLiteral("[uk] Быстрее!")}));
    EXPECT_EQ(m_speech.lines.at(1).speaker, QStringLiteral("Борис"));
    EXPECT_EQ(m_speech.lines.at(1).gender, Gender::Male);
    // The context of a line is the transcript's sources before it, oldest first.
    EXPECT_EQ(m_hub.lines.size(), 3);
}

TEST_F(LineVoicerTest, AStopDropsEveryWaitingLine)
{
    m_settings->setDubLanguage(DubLanguage::Ukrainian);
    m_texts.hold();
    read("Марго: Пошли отсюда");
    read("Борис: Я уже иду");
    read("Марго: Быстрее!");
    m_hub.running = false;
    m_voicer->stop();
    m_texts.release();
    ASSERT_TRUE(testing::waitUntil([&] { return !m_voicer->delivering(); }));
    EXPECT_TRUE(m_speech.lines.isEmpty());
    EXPECT_EQ(m_texts.calls.size(), 1);
    // Reading again: new lines are voiced.
    m_hub.running = true;
    read("Пётр: Кто здесь?");
    ASSERT_TRUE(testing::waitUntil([&] { return m_speech.lines.size() == 1; }));
    EXPECT_EQ(spoken(), QStringList{QStringLiteral("[uk] Кто здесь?")});
}

TEST_F(LineVoicerTest, RepeatsAndShortLinesAreDroppedAfterTheSpeakerIsCounted)
{
    read("Марго: Стой");
    read("Марго: Стой, кто идёт?");
    read("Марго: Стой, кто идёт?");
    read("Марго: А");  // one character after the label
    settle();
    EXPECT_EQ(spoken(), (QStringList{QStringLiteral("Стой"), QStringLiteral("кто идёт?")}));
    EXPECT_EQ(m_library->character(QStringLiteral("Марго"))->lines(), 4);
    EXPECT_EQ(m_hub.lines.at(0).source, QStringLiteral("кто идёт?"));
    EXPECT_EQ(m_hub.lines.at(0).translated, QStringLiteral("кто идёт?"));
    // The transcript of the second line carried the first as context for later lines.
    read("Марго: [по рации] Приём");
    settle();
    EXPECT_EQ(m_speech.lines.last().line, VoiceFX::Line::Radio);
    EXPECT_EQ(m_speech.lines.last().text, QStringLiteral("Приём"));
}

TEST_F(LineVoicerTest, ARoleTakesTheGenderOfTheCrowdVoiceOfItsNameColour)
{
    const InkColour red{0.9f, 0.1f, 0.1f};
    m_hub.inks = {NameInk{QStringLiteral("кассир"), QStringLiteral("Следующий"), red, m_clock.now()},
                  NameInk{QStringLiteral("кассир"), QStringLiteral("Проходите"), red, m_clock.now()}};
    m_random = {0.0};
    m_settings->setDefaultGender(Gender::Female);
    read("Кассир: Следующий");
    settle();
    ASSERT_EQ(m_speech.lines.size(), 1);
    EXPECT_EQ(m_speech.lines.at(0).gender, Gender::Female);
    EXPECT_EQ(m_speech.lines.at(0).speaker, QStringLiteral("кассир"));
    EXPECT_EQ(m_voicer->crowdVoices().crowd().size(), 1);
    // The default changes; the same colour keeps the crowd voice's gender and voice.
    m_settings->setDefaultGender(Gender::Male);
    m_clock.advance(5);
    read("Кассир: Проходите");
    settle();
    ASSERT_EQ(m_speech.lines.size(), 2);
    EXPECT_EQ(m_speech.lines.at(1).gender, Gender::Female);
    EXPECT_EQ(m_speech.lines.at(1).voiceID, m_speech.lines.at(0).voiceID);
    EXPECT_EQ(m_speech.lines.at(1).priority, kOrdinaryPriority);  // the role's second line
    EXPECT_EQ(m_speech.lines.at(0).priority, kCrowdPriority);
    // Reading starts again: the crowd is forgotten.
    m_voicer->startReading();
    EXPECT_TRUE(m_voicer->crowdVoices().crowd().isEmpty());
    EXPECT_TRUE(m_voicer->resolver().roleLines().isEmpty());
}

// A role's second line, read while the first still waits for its translation, is guessed when its
// turn comes: it takes the gender of the crowd voice the first line was given, not the default of
// the moment it was read.
TEST_F(LineVoicerTest, AWaitingRoleLineTakesTheGenderOfTheCrowdVoiceGivenBeforeIt)
{
    const InkColour red{0.9f, 0.1f, 0.1f};
    m_hub.inks = {NameInk{QStringLiteral("кассир"), QStringLiteral("Следующий"), red, m_clock.now()},
                  NameInk{QStringLiteral("кассир"), QStringLiteral("Проходите"), red, m_clock.now()}};
    m_random = {0.0};
    m_settings->setDubLanguage(DubLanguage::Ukrainian);
    m_settings->setDefaultGender(Gender::Female);
    m_texts.hold();
    read("Кассир: Следующий");
    m_settings->setDefaultGender(Gender::Male);
    read("Кассир: Проходите");
    EXPECT_EQ(m_voicer->waitingLines(), 1u);
    m_texts.release();
    ASSERT_TRUE(testing::waitUntil([&] { return m_speech.lines.size() == 2; }));
    EXPECT_EQ(m_speech.lines.at(0).gender, Gender::Female);
    EXPECT_EQ(m_speech.lines.at(1).gender, Gender::Female);
    EXPECT_EQ(m_speech.lines.at(1).voiceID, m_speech.lines.at(0).voiceID);
}

TEST_F(LineVoicerTest, AnEmptiedZoneLetsTheLastLineBeJudgedAgain)
{
    read("Марго: Нам нужно уходить отсюда");
    m_clock.advance(5);
    read("Марго: Нам нужно уходить отсюда");  // the last line: silent
    m_voicer->forgetSpokenLine();
    read("Марго: Нам нужно уходить отсюда");  // now a repeat within 25 s
    m_clock.advance(26);
    m_voicer->forgetSpokenLine();
    read("Марго: Нам нужно уходить отсюда");
    settle();
    EXPECT_EQ(m_speech.lines.size(), 2);
    EXPECT_TRUE(m_log.contains(QStringLiteral("skip repeat: Нам нужно уходить отсюда")));
}

}  // namespace
}  // namespace tolveramin
