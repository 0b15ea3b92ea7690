/*
 * Checks how VideoSpeakers sorts phrases into speakers by pitch and gives each speaker a voice. A
 * call brings the phrase's pitch, the voice list, a preferred voice for each gender and the
 * phrase's length, and it returns a known speaker, a new one numbered from 1, or nothing. The
 * speakers are remembered from call to call, so the order of the calls within a test is part of
 * the case.
 */
#include "video/video_speakers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tolveramin {
namespace {

RemoteVoice voice(const char* id, Gender gender) { return RemoteVoice{QString::fromLatin1(id), QString::fromLatin1(id), gender}; }

// The voice list of a local engine: fitting voices, and kinds a speaker never gets.
const QList<RemoteVoice> kVoices{
    voice("custom_mine", Gender::Male), voice("m_boy_child", Gender::Male), voice("m_one", Gender::Male),
    voice("m_two", Gender::Male),       voice("f_old", Gender::Female),     voice("custom_f", Gender::Female),
    voice("f_one", Gender::Female),     voice("f_two", Gender::Female),
};

// Copies both ids into the returned function, so it does not depend on the arguments. An empty
// value means no preference for that gender.
VideoSpeakers::PreferredVoice preferring(std::optional<QString> male, std::optional<QString> female)
{
    return [=](Gender g) { return g == Gender::Female ? female : male; };
}

TEST(VideoSpeakersTest, TheFirstSpeakerOfAGenderGetsThePreferredVoiceElseTheFirstFittingOne)
{
    VideoSpeakers withPreferred;
    // "m_one" comes earlier in the list, so "m_two" can only be the result of the preference.
    const auto first = withPreferred.speaker(120.f, kVoices, preferring(QStringLiteral("m_two"), std::nullopt), 1.5);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->number, 1);
    EXPECT_EQ(first->gender, Gender::Male);
    EXPECT_DOUBLE_EQ(first->hz, 120.0);
    EXPECT_EQ(first->voiceID, QStringLiteral("m_two"));

    VideoSpeakers without;
    const auto plain = without.speaker(120.f, kVoices, preferring(std::nullopt, std::nullopt), 1.5);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->voiceID, QStringLiteral("m_one")) << "custom_ and _child voices are passed over";
}

TEST(VideoSpeakersTest, AKnownSpeakerFollowsThePitchSlowly)
{
    VideoSpeakers speakers;
    (void)speakers.speaker(120.f, kVoices, {}, 1.5);
    // The pitch moves 15% of the way: 120 + 0.15 × (125 − 120) = 120.75. A phrase of 0.3 is long
    // enough here because the speaker is already known.
    const auto again = speakers.speaker(125.f, kVoices, {}, 0.3);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->number, 1);
    EXPECT_NEAR(again->hz, 120.75, 1e-9);
    // The remembered speaker has moved too, not just the returned one.
    EXPECT_NEAR(speakers.speakers().at(0).hz, 120.75, 1e-9);
}

TEST(VideoSpeakersTest, APitchAnOctaveOffIsRepairedDoubledFirst)
{
    VideoSpeakers speakers;
    (void)speakers.speaker(120.f, kVoices, {}, 1.5);
    const auto low = speakers.speaker(60.f, kVoices, {}, 1.5);
    ASSERT_TRUE(low);
    EXPECT_EQ(low->number, 1) << "60 Hz is read as 120 Hz";
    EXPECT_EQ(speakers.speakers().size(), 1);

    // A male speaker at 150 Hz: 300 Hz is read as 150 Hz and given to him.
    VideoSpeakers halved;
    (void)halved.speaker(150.f, kVoices, {}, 1.5);
    // 300 / 2 = 150 matches him exactly, so no second speaker is made.
    const auto high = halved.speaker(300.f, kVoices, {}, 2.0);
    ASSERT_TRUE(high);
    EXPECT_EQ(high->number, 1);
    EXPECT_EQ(high->gender, Gender::Male);
}

TEST(VideoSpeakersTest, NoPitchTooLowAPitchOrTooShortAFirstPhraseGivesNoSpeaker)
{
    VideoSpeakers speakers;
    EXPECT_FALSE(speakers.speaker(std::nullopt, kVoices, {}, 2.0));
    EXPECT_FALSE(speakers.speaker(45.f, kVoices, {}, 2.0));
    // The bound itself is still too low: 50 is refused like 45.
    EXPECT_FALSE(speakers.speaker(50.f, kVoices, {}, 2.0));
    EXPECT_FALSE(speakers.speaker(120.f, kVoices, {}, 0.5));
    // Refused phrases leave nothing behind, so the next good one would still be number 1.
    EXPECT_TRUE(speakers.speakers().isEmpty());
}

TEST(VideoSpeakersTest, AFarHigherVoiceIsANewFemaleSpeakerWithAFittingVoice)
{
    VideoSpeakers speakers;
    (void)speakers.speaker(100.f, kVoices, {}, 1.5);
    // Neither 300 nor its half, 150, is close to 100, so this is a new speaker, unlike the 300 Hz
    // phrase given to the man at 150 Hz.
    const auto woman = speakers.speaker(300.f, kVoices, {}, 2.0);
    ASSERT_TRUE(woman);
    EXPECT_EQ(woman->number, 2);
    EXPECT_EQ(woman->gender, Gender::Female);
    EXPECT_EQ(woman->voiceID, QStringLiteral("f_one")) << "not f_old nor custom_f";
}

TEST(VideoSpeakersTest, AFourthVoiceOfAGenderGoesToTheNearestOfThreeUnchanged)
{
    VideoSpeakers speakers;
    // Pitches far enough apart (and off each other's octaves) to be three women.
    for (const float hz : {180.f, 240.f, 320.f}) ASSERT_TRUE(speakers.speaker(hz, kVoices, {}, 2.0));
    ASSERT_EQ(speakers.speakers().size(), 3);
    // The women are full at three. 420 is 100 away from 320 and farther from the others, so the
    // phrase goes to number 3.
    const auto nearest = speakers.speaker(420.f, kVoices, {}, 2.0);
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->number, 3);
    // Following the pitch as usual would give 320 + 0.15 × 100 = 335; a borrowed speaker keeps her
    // own.
    EXPECT_DOUBLE_EQ(nearest->hz, 320.0);
    EXPECT_DOUBLE_EQ(speakers.speakers().at(2).hz, 320.0);
    EXPECT_EQ(speakers.speakers().size(), 3);
}

TEST(VideoSpeakersTest, ASecondSpeakerOfAGenderNeverGetsThePreferredVoiceWhileAnotherFits)
{
    VideoSpeakers speakers;
    const auto prefer = preferring(QStringLiteral("m_one"), std::nullopt);
    const auto first = speakers.speaker(100.f, kVoices, prefer, 2.0);
    // The first speaker already has "m_one", which leaves "m_two" as the only other fitting male
    // voice.
    const auto second = speakers.speaker(140.f, kVoices, prefer, 2.0);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->voiceID, QStringLiteral("m_one"));
    EXPECT_EQ(second->number, 2);
    EXPECT_EQ(second->voiceID, QStringLiteral("m_two"));

    // A short phrase of a new pitch is given to the nearest speaker of its gender.
    const auto brief = speakers.speaker(80.f, kVoices, prefer, 0.4);
    ASSERT_TRUE(brief);
    EXPECT_EQ(brief->number, 1);
}

}  // namespace
}  // namespace tolveramin
