// What the session panels count and the text form of a session.
#include "core/text.h"
#include "journal/session_stats.h"
#include "journal_fixture.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::utc;

// Checks the pure calculations over a session, with no files or clock: the time up to which an
// open session is measured is passed in as an argument. said() builds the lines for the counting
// and export tests; without a source it makes a line that was read and voiced alike. The export
// tests start from the golden session and pass the time zone explicitly, so the results do not
// depend on the machine.
JournalLine said(std::optional<QString> speaker, const QString& spoken, VoiceProvider provider = VoiceProvider::Local,
                 const QString& source = {})
{
    JournalLine l;
    l.speaker = std::move(speaker);
    l.spoken = spoken;
    l.source = source.isEmpty() ? spoken : source;
    l.provider = provider;
    return l;
}

TEST(SessionStats, NoSessionIsAllZero)
{
    // The moment passed in has no effect here: without a session there is no start to measure
    // from.
    const SessionStats none(std::nullopt, utc(2026, 1, 1, 0, 0, 0));
    EXPECT_EQ(none.lines, 0);
    EXPECT_EQ(none.characters, 0);
    EXPECT_FALSE(none.topSpeaker.has_value());
    EXPECT_TRUE(none.spokenChars.isEmpty());
    EXPECT_EQ(none.duration, 0);
}

TEST(SessionStats, CountsSpeakersLinesAndPerceivedCharactersPerProvider)
{
    JournalSession s;
    s.started = utc(2026, 1, 1, 10, 0, 0);
    s.ended = utc(2026, 1, 1, 10, 2, 5);
    // "Е" + combining breve is the same name as "Й" composed; a waving hand with a skin tone and
    // a family emoji are one character each; an empty text still makes its provider's entry.
    s.lines = {said(QStringLiteral("Йован"), QStringLiteral("👋🏽 Привет")),
               said(QStringLiteral("Борис"), QStringLiteral("👨‍👩‍👧"), VoiceProvider::ElevenLabs),
               said(QString::fromUtf8("И\u0306ован"), QStringLiteral("Ещё")),
               said(std::nullopt, QString(), VoiceProvider::Gemini)};
    // The moment asked for is years later, but the stored end takes precedence: 10:00:00 to
    // 10:02:05 is 125 seconds.
    const SessionStats stats(s, utc(2030, 1, 1, 0, 0, 0));
    EXPECT_EQ(stats.lines, 4);
    // Two, not three or four: both spellings of one name count as one speaker, and the line
    // without a speaker is not counted.
    EXPECT_EQ(stats.characters, 2);
    ASSERT_TRUE(stats.topSpeaker.has_value());
    EXPECT_EQ(stats.topSpeaker->count, 2);
    // Normalised before comparing, because the reported name may carry either spelling.
    EXPECT_EQ(text::nfc(stats.topSpeaker->name), QStringLiteral("Йован"));
    // The hand with its skin tone is 1, the space 1 and the word 6, which makes 8; the third line
    // adds 3.
    EXPECT_EQ(stats.spokenChars.value(VoiceProvider::Local), 8 + 3);
    EXPECT_EQ(stats.spokenChars.value(VoiceProvider::ElevenLabs), 1);
    // value() also returns 0 for a missing key, so the entry itself has to be checked separately.
    EXPECT_TRUE(stats.spokenChars.contains(VoiceProvider::Gemini));
    EXPECT_EQ(stats.spokenChars.value(VoiceProvider::Gemini), 0);
    EXPECT_EQ(stats.spokenTotal(), 12);
    EXPECT_EQ(stats.duration, 125);

    // Never ended: measured up to the moment asked.
    s.ended.reset();
    EXPECT_EQ(SessionStats(s, utc(2026, 1, 1, 11, 0, 0)).duration, 3600);
}

TEST(SessionText, DurationInWholeMinutesAndHours)
{
    // Part minutes are cut off, not rounded: 3599 seconds stay at 59 minutes. From 3600 on, hours
    // appear even with 0 minutes, and a negative duration reads as zero.
    const std::pair<double, const char*> cases[] = {
        {0, "0 мин"}, {59 * 60 + 59, "59 мин"}, {3600, "1 ч 0 мин"}, {125 * 60, "2 ч 5 мин"}, {-5, "0 мин"}};
    for (const auto& [seconds, expected] : cases) EXPECT_EQ(SessionText::duration(seconds), QString::fromUtf8(expected)) << seconds;
}

TEST(SessionText, ExportsTheExactTextInTheGivenTimeZone)
{
    JournalSession s = testing::goldenSession();
    s.lines.append(said(QStringLiteral("Борис"), QStringLiteral("Бежим!"), VoiceProvider::Local, QStringLiteral("Run!")));
    // 23:59:59 UTC falls on the next day in Kyiv; the line shows just the local time, 01:59:59,
    // without a date.
    s.lines.last().date = utc(2026, 12, 31, 23, 59, 59);
    const QTimeZone kyiv(QByteArrayLiteral("Europe/Kyiv"));
    // Stops here if the system's time zone data lacks the zone, before the text comparisons fail
    // for that reason.
    ASSERT_TRUE(kyiv.isValid());
    // A second line with the read text appears where it differs from the voiced one, and a line
    // break inside it is kept as it is. A dash stands for the missing speaker.
    EXPECT_EQ(SessionText::exportText(s, kyiv),
              QStringLiteral("TOLVERAMIN — сессия 31.12.2026 12:00 · Steam Link — Ведьмак\n"
                             "\n"
                             "[12:00:05] Марго: Нам пора уходить отсюда.\n"
                             "[12:01:07] —: Кажи «йди» 👋🏽\n"
                             "            (рус.: Say \"go\"\nnow)\n"
                             "[01:59:59] Борис: Бежим!\n"
                             "            (рус.: Run!)\n"));
    EXPECT_EQ(SessionText::exportFileName(s, kyiv), QStringLiteral("TOLVERAMIN 2026-12-31 12-00.txt"));
    // The same start of 10:00 UTC gives 05-00 in New York, five hours behind in winter.
    EXPECT_EQ(SessionText::exportFileName(s, QTimeZone(QByteArrayLiteral("America/New_York"))),
              QStringLiteral("TOLVERAMIN 2026-12-31 05-00.txt"));

    // Without lines, the heading and the blank line after it remain.
    s.lines.clear();
    EXPECT_EQ(SessionText::exportText(s, kyiv), QStringLiteral("TOLVERAMIN — сессия 31.12.2026 12:00 · Steam Link — Ведьмак\n\n"));
}

}  // namespace
}  // namespace tolveramin
