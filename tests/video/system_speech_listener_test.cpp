// SystemSpeechListener: the cutting of heard transcripts into sentences, and the honest
// refusal of a desktop without a streaming speech recogniser.
#include "video/system_speech_listener.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tolveramin {

void PrintTo(const SystemSpeechListener::Sentence& s, std::ostream* os)
{
    *os << '{' << '"' << s.text.toStdString() << "\", " << (s.complete ? "complete" : "open") << ", " << s.offset << '}';
}

namespace {

using Sentence = SystemSpeechListener::Sentence;

TEST(SystemSpeechListener, TranscriptsAreCutIntoSentencesWithTheirOffsets)
{
    struct Case { QString transcript; QList<Sentence> sentences; };
    const Case cases[] = {
        // The second piece starts at the space after the first mark.
        {"Hello there. How are you? I am", {{"Hello there.", true, 0}, {"How are you?", true, 12}, {"I am", false, 25}}},
        {"Wait...", {{"Wait...", true, 0}}},
        {"Wait... what", {{"Wait...", true, 0}, {"what", false, 7}}},
        {"Постой… что", {{"Постой…", true, 0}, {"что", false, 7}}},
        // A decimal point, a mark before a line break and one inside a word end nothing.
        {"It costs 3.50 now", {{"It costs 3.50 now", false, 0}}},
        {"Stop!\nGo on", {{"Stop!\nGo on", false, 0}}},
        {"e.g. this", {{"e.g.", true, 0}, {"this", false, 4}}},
        // Tabs and spaces around a piece go; marks in a row end one piece.
        {"\tYes!  No?! ", {{"Yes!", true, 0}, {"No?!", true, 5}}},
        {"", {}},
        {"    ", {}},
        {" . ", {{".", true, 0}}},
        // Offsets count what a reader sees as one character: a flag, an accent made of two.
        {"🇺🇦 Слава. Е\u0301ще", {{"🇺🇦 Слава.", true, 0}, {"Е\u0301ще", false, 8}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemSpeechListener::sentences(c.transcript), c.sentences) << c.transcript.toStdString();
}

TEST(SystemSpeechListener, ReadingsThatDifferInCaseSpacesAndPunctuationCompareEqual)
{
    EXPECT_EQ(SystemSpeechListener::norm("Hello, World!"), SystemSpeechListener::norm("hello world"));
    EXPECT_EQ(SystemSpeechListener::norm("Привет, МИР 42!"), "приветмир42");
    EXPECT_EQ(SystemSpeechListener::norm("Ça va? ¿Sí…"), "çavasí");
    EXPECT_NE(SystemSpeechListener::norm("one two"), SystemSpeechListener::norm("one tree"));
    EXPECT_EQ(SystemSpeechListener::norm(" ... !? "), "");
}

TEST(SystemSpeechListener, NoLanguageIsSupportedAndStartingSaysToUseTheLocalModel)
{
    for (const QString language : {"auto", "en", "ru"})
        EXPECT_EQ(SystemSpeechListener::readiness(language), SpeechReadiness::Unsupported);
    SystemSpeechListener listener;
    const Result<void> started = testing::runTask(listener.start("en"));
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.failure().kind, FailureKind::Unsupported);
    EXPECT_EQ(started.failure().userText,
              "На этом компьютере нет системного распознавания речи — выберите локальное распознавание.");
    QCoro::waitFor(listener.stop());
}

}  // namespace
}  // namespace tolveramin
