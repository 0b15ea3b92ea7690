/*
 * Checks that spoken characters are added up per provider in a record for each month, kept in the
 * user defaults. Each test calls meter.add and reads the stored JSON back under the key for the
 * fake clock's wall time. OpenAI characters also go to a callback, which the fixture collects in a
 * list.
 */
#include "speech/usage_meter.h"

#include "core/user_defaults.h"
#include "fakes/fake_clock.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

class UsageMeterTest : public ::testing::Test {
protected:
    // The order of the members matters: dir must exist before defaults takes a path in it, and
    // meter comes last because it is given the defaults, the clock and the callback.
    UsageMeterTest() : defaults(dir.filePath("defaults.json")), meter(defaults, clock, [this](int c) { openAI << c; })
    {
        clock.setWall(WallTime(std::chrono::seconds(1777914201)));  // May 2026
    }
    // A missing record reads as an empty object, so a test can compare without first asking
    // whether anything was written.
    QJsonObject month() const { return defaults.dictionaryValue(UsageMeter::monthKey(clock.wallNow())).value_or(QJsonObject()); }

    QTemporaryDir dir;
    UserDefaults defaults;
    FakeClock clock;
    QList<int> openAI;
    UsageMeter meter;
};

TEST_F(UsageMeterTest, CountsCharactersAndElevenLabsCreditsPerModel)
{
    meter.add(VoiceProvider::ElevenLabs, 100, QStringLiteral("eleven_flash_v2_5"));
    // The whole object is compared, so an extra entry would fail too. The flash model costs half a
    // credit per character, 100 → 50; the multilingual one costs a full credit, which brings the
    // sum to 150.
    EXPECT_EQ(month(), (QJsonObject{{"elevenLabs", 100}, {"elevenCredits", 50}}));
    meter.add(VoiceProvider::ElevenLabs, 100, QStringLiteral("eleven_multilingual_v2"));
    EXPECT_EQ(month(), (QJsonObject{{"elevenLabs", 200}, {"elevenCredits", 150}}));
    // The model name belongs to ElevenLabs on purpose: for another provider it must not add
    // credits, so they stay at 150.
    meter.add(VoiceProvider::OpenAI, 40, QStringLiteral("eleven_flash_v2_5"));
    EXPECT_EQ(month().value("openAI").toDouble(), 40);
    EXPECT_EQ(month().value("elevenCredits").toDouble(), 150);
    EXPECT_EQ(openAI, QList<int>{40}) << "OpenAI speech is also reported to the credits meter";
}

TEST_F(UsageMeterTest, NothingForTheLocalEngineOrNoCharacters)
{
    meter.add(VoiceProvider::Local, 500, {});
    meter.add(VoiceProvider::Azure, 0, {});
    meter.add(VoiceProvider::OpenAI, -3, {});
    EXPECT_TRUE(month().isEmpty());
    EXPECT_TRUE(openAI.isEmpty());
}

TEST_F(UsageMeterTest, EachMonthHasItsOwnRecordAndBrokenRecordsStartAgain)
{
    meter.add(VoiceProvider::Gemini, 10, {});
    const QString may = UsageMeter::monthKey(clock.wallNow());
    // 31 days from any day in May end in June, so the next add() must open a new record and leave
    // May's at 10.
    clock.advance(31 * 24 * 3600.0);
    const QString june = UsageMeter::monthKey(clock.wallNow());
    EXPECT_NE(may, june);
    meter.add(VoiceProvider::Gemini, 5, {});
    EXPECT_EQ(defaults.dictionaryValue(may)->value("gemini").toDouble(), 10);
    EXPECT_EQ(defaults.dictionaryValue(june)->value("gemini").toDouble(), 5);

    defaults.setString(june, QStringLiteral("not a record"));
    meter.add(VoiceProvider::Cartesia, 7, {});
    // The string in June's place cannot be read as a record, so counting starts again from
    // nothing: the 5 for Gemini is gone and just the new 7 is there.
    EXPECT_EQ(*defaults.dictionaryValue(june), (QJsonObject{{"cartesia", 7}}));
    EXPECT_TRUE(QRegularExpression("^usage\\.\\d{4}-\\d{2}$").match(may).hasMatch());
}

}  // namespace
}  // namespace tolveramin
