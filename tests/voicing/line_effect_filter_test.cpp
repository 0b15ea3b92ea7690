// Radio and phone effects: the notes and phrases that put them on, and calls that last while
// the speaker keeps talking.
#include "voicing/line_effect_filter.h"

#include "fakes/fake_clock.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using Line = VoiceFX::Line;

// One row of the table below: raw is the UTF-8 text of a subtitle line, expected the effect it has
// to give.
struct MarkCase {
    const char* raw;
    Line expected;
};

class LineEffectFilterMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(LineEffectFilterMarks, ReadsTheNoteOrPhrase)
{
    FakeClock clock;
    // The log callback does nothing here, because these cases check only the returned effect.
    LineEffectFilter filter(clock, [](const QString&) {});
    // Without a speaker no call can be carried over, so the result depends on the text of this one
    // line.
    EXPECT_EQ(filter.filter(QString::fromUtf8(GetParam().raw), std::nullopt), GetParam().expected);
}

// The less obvious rows: a note naming both radio and phone gives Radio, the voicemail phrase
// needs no brackets to give Phone, and "по рации" outside the brackets of another note leaves the
// line Normal.
INSTANTIATE_TEST_SUITE_P(Cases, LineEffectFilterMarks,
                         ::testing::Values(MarkCase{"[по рации] Иван: Приём", Line::Radio},
                                           MarkCase{"(по телефону) Иван: Да", Line::Phone},
                                           MarkCase{"[РАЦИЯ] Приём", Line::Radio},
                                           MarkCase{"[в эфире, по телефону] Кто это?", Line::Radio},
                                           MarkCase{"Вы можете оставьте сообщение", Line::Phone},
                                           MarkCase{"(видеосвязь) Привет", Line::Phone},
                                           MarkCase{"[тихо] по рации", Line::Normal},
                                           MarkCase{"Просто строка", Line::Normal}));

TEST(LineEffectFilter, ACallStaysWithTheSpeakerWhileLinesComeWithin15s)
{
    FakeClock clock;
    QStringList log;
    // The callback holds log by reference, so log is declared before the filter and outlives it.
    LineEffectFilter filter(clock, [&](const QString& line) { log << line; });
    const QString ivan = QStringLiteral("Иван");

    EXPECT_EQ(filter.filter(QStringLiteral("[по рации] Иван: Приём"), ivan), Line::Radio);
    EXPECT_EQ(log, QStringList{QStringLiteral("voice filter radio for Иван")});
    clock.advance(10);
    EXPECT_EQ(filter.filter(QStringLiteral("Иван: Иду"), ivan), Line::Radio);
    clock.advance(14);  // 14 s after the last line: the call was prolonged by it
    EXPECT_EQ(filter.filter(QStringLiteral("Иван: На месте"), ivan), Line::Radio);
    // The lines so far came at 0, 10 and 24 s; this one comes at 40 s, 16 s after the last, which
    // is past the 15 s limit.
    clock.advance(16);
    EXPECT_EQ(filter.filter(QStringLiteral("Иван: Конец"), ivan), Line::Normal);

    // A new note replaces the call at once; other speakers are not affected.
    EXPECT_EQ(filter.filter(QStringLiteral("(по телефону) Иван: Алло"), ivan), Line::Phone);
    EXPECT_EQ(filter.filter(QStringLiteral("Иван: Да"), ivan), Line::Phone);
    // The clock has not moved since Иван's phone line, so Normal here comes from the different
    // speaker and not from the time limit.
    EXPECT_EQ(filter.filter(QStringLiteral("Пётр: Да"), QStringLiteral("Пётр")), Line::Normal);
    EXPECT_EQ(log.last(), QStringLiteral("voice filter phone for Иван"));
}

TEST(LineEffectFilter, WithoutASpeakerNothingIsRemembered)
{
    FakeClock clock;
    QStringList log;
    LineEffectFilter filter(clock, [&](const QString& line) { log << line; });
    EXPECT_EQ(filter.filter(QStringLiteral("[по рации] Приём"), std::nullopt), Line::Radio);
    // No time has passed since the radio line, so Normal shows that its effect was not kept, not
    // that it ran out.
    EXPECT_EQ(filter.filter(QStringLiteral("Приём"), std::nullopt), Line::Normal);
    EXPECT_TRUE(log.isEmpty());
}

}  // namespace
}  // namespace tolveramin
