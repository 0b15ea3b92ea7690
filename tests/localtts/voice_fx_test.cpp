/*
 * Checks the settings VoiceFxState derives from a VoiceFX, a ScenePlace and an extra gain, without
 * running audio. The table and limit tests give each row a fresh state, so rows cannot affect one
 * another. The room and scene gain tests keep one state over several apply calls, because the last
 * place and the current scene gain live in it. There the order of calls is part of the test, and
 * time moves only when the fake clock is advanced.
 */
#include "localtts/voice_fx.h"

#include "fakes/fake_clock.h"

#include <gtest/gtest.h>

#include <functional>

namespace tolveramin {
namespace {

using Kind = EqBand::Kind;
using Line = VoiceFX::Line;
using Style = VoiceFX::Style;

EqBand on(Kind kind, float frequency, float bandwidth = 1.0f, float gain = 0.0f)
{
    return EqBand{kind, true, frequency, bandwidth, gain};
}
const EqBand kOff{};

// Expected settings for one VoiceFX. The mixes and the room are compared even where their switch
// is off, so a row with reverb false still states the place's room and mix.
struct FxRow {
    const char* name;
    std::function<void(VoiceFX&)> set;
    ScenePlace place;
    std::array<EqBand, 3> bands;
    float baseGain;
    bool distortion;
    float distortionMix;
    bool reverb;
    ReverbRoom room;
    float reverbMix;
    bool dynamics;
};

// What each VoiceFX setting does to the chain, as one table.
TEST(VoiceFxState, ApplyTurnsEachLineIntoItsChainSettings)
{
    // The rows also fix which setting wins. A phone line keeps reverb off although room is asked
    // for, and radio keeps its own third band and 3 dB when shouted. On a normal line clarity
    // takes the second band and shout the third. Whispering halves the indoor reverb mix from 18
    // to 9.
    const FxRow rows[] = {
        {"default", [](VoiceFX&) {}, ScenePlace::Unknown, {on(Kind::HighPass, 70), kOff, kOff}, 0, false, 10,
         false, ReverbRoom::Small, 8, false},
        {"phone with room", [](VoiceFX& f) { f.line = Line::Phone; f.room = true; f.clarity = true; },
         ScenePlace::Indoor,
         {on(Kind::HighPass, 320), on(Kind::LowPass, 3400), on(Kind::Parametric, 1500, 1.2f, 6)}, 3, false, 10,
         false, ReverbRoom::Medium, 18, true},
        {"radio shouted", [](VoiceFX& f) { f.line = Line::Radio; f.style = Style::Shout; }, ScenePlace::Outdoor,
         {on(Kind::HighPass, 400), on(Kind::LowPass, 3000), on(Kind::Parametric, 1700, 1.3f, 5)}, 3, true, 10,
         false, ReverbRoom::Small, 3, true},
        {"normal shout with clarity", [](VoiceFX& f) { f.style = Style::Shout; f.clarity = true; f.level = true; },
         ScenePlace::Car,
         {on(Kind::HighPass, 70), on(Kind::Parametric, 3000, 1.5f, 3), on(Kind::Parametric, 2200, 1.0f, 3)}, 2,
         true, 4, false, ReverbRoom::Small, 7, true},
        {"whisper in a room indoors", [](VoiceFX& f) { f.style = Style::Whisper; f.room = true; },
         ScenePlace::Indoor, {on(Kind::HighPass, 160), kOff, on(Kind::HighShelf, 6000, 1.0f, 4)}, 0, false, 10,
         true, ReverbRoom::Medium, 9, false},
        {"room outdoors", [](VoiceFX& f) { f.room = true; }, ScenePlace::Outdoor,
         {on(Kind::HighPass, 70), kOff, kOff}, 0, false, 10, true, ReverbRoom::Small, 3, false},
    };
    for (const auto& row : rows) {
        VoiceFxState state;
        VoiceFX fx;
        row.set(fx);
        const FxChainSettings s = state.apply(fx, row.place, 1.5f);
        EXPECT_EQ(s.bands, row.bands) << row.name;
        EXPECT_EQ(s.baseGain, row.baseGain) << row.name;
        // The gain passed to apply comes on top of the row's own: the phone row gives 3 + 1.5 =
        // 4.5 dB.
        EXPECT_EQ(s.globalGain, row.baseGain + 1.5f) << row.name;
        EXPECT_EQ(s.distortion, row.distortion) << row.name;
        EXPECT_EQ(s.distortionMix, row.distortionMix) << row.name;
        EXPECT_EQ(s.reverb, row.reverb) << row.name;
        EXPECT_EQ(s.room, row.room) << row.name;
        EXPECT_FLOAT_EQ(s.reverbMix, row.reverbMix) << row.name;
        EXPECT_EQ(s.dynamics, row.dynamics) << row.name;
    }
}

TEST(VoiceFxState, StretchAndPanLimits)
{
    // A rate within 0.005 of 1 counts as normal speed and leaves the stretch off, while 0.98 turns
    // it on. Zero and NaN are no usable speeds and leave it off too.
    const std::tuple<float, bool> rates[] = {{1.0f, false}, {1.005f, false}, {0.995f, false}, {0.98f, true},
                                             {1.5f, true},  {0.0f, false},   {NAN, false}};
    for (const auto& [rate, stretched] : rates) {
        VoiceFxState state;
        VoiceFX fx;
        fx.rate = rate;
        EXPECT_EQ(state.apply(fx, ScenePlace::Unknown, 0).stretch, stretched) << rate;
    }
    // Pan is clamped to -1 … 1, and NaN falls back to the centre.
    const std::pair<float, float> pans[] = {{2.5f, 1.0f}, {-7.0f, -1.0f}, {0.3f, 0.3f}, {NAN, 0.0f}};
    for (const auto& [pan, applied] : pans) {
        VoiceFxState state;
        VoiceFX fx;
        fx.pan = pan;
        EXPECT_EQ(state.apply(fx, ScenePlace::Unknown, 0).pan, applied) << pan;
    }
}

TEST(VoiceFxState, ReverbRoomReloadsOnlyWhenThePlaceChanges)
{
    VoiceFxState state;
    VoiceFX fx;
    fx.room = true;
    state.apply(fx, ScenePlace::Outdoor, 0);
    EXPECT_TRUE(state.reloadedRoom()) << "the first line loads a room";
    state.apply(fx, ScenePlace::Outdoor, 0);
    EXPECT_FALSE(state.reloadedRoom());
    // Outdoor and car both use the small room, so the reload checked next follows the place, not
    // the room that results.
    EXPECT_EQ(state.apply(fx, ScenePlace::Car, 0).room, ReverbRoom::Small);
    EXPECT_TRUE(state.reloadedRoom()) << "outdoor to car loads the small room again";
    EXPECT_EQ(state.apply(fx, ScenePlace::Indoor, 0).room, ReverbRoom::Medium);
    EXPECT_TRUE(state.reloadedRoom());
}

TEST(VoiceFxState, SceneGainWalksInSmallStepsAndBackWhenTheGameIsSilent)
{
    EXPECT_FLOAT_EQ(VoiceFxState::sceneTarget(-50), -3);
    EXPECT_FLOAT_EQ(VoiceFxState::sceneTarget(-42), -3);
    // Between -42 and -18 dB the target rises in a straight line from -3 to 4 dB, and outside it
    // stays at the nearer end. -30 lies halfway, hence (-3 + 4) / 2 = 0.5.
    EXPECT_FLOAT_EQ(VoiceFxState::sceneTarget(-30), 0.5f);
    EXPECT_FLOAT_EQ(VoiceFxState::sceneTarget(-18), 4);
    EXPECT_FLOAT_EQ(VoiceFxState::sceneTarget(0), 4);

    FakeClock clock;
    VoiceFxState state;
    VoiceFX fx;
    fx.scene = true;
    state.apply(fx, ScenePlace::Unknown, -2.0f);
    // A game level of -10 dB asks for the full +4 dB, which takes ten steps of 0.4 dB.
    GameLevel loud{-10.0f, clock.now()};
    std::optional<float> global;
    for (int step = 1; step <= 10; ++step) {
        global = state.updateSceneGain(loud, clock.now());
        ASSERT_TRUE(global) << step;
        EXPECT_NEAR(state.sceneGain(), std::min(0.4f * step, 4.0f), 1e-5) << step;
        // The returned value is the whole gain to set, with the line's own -2 dB included: the
        // first step gives 0.4 - 2 = -1.6 dB.
        EXPECT_NEAR(*global, state.sceneGain() - 2.0f, 1e-5);
    }
    // An empty result tells the caller that there is no new gain to set.
    EXPECT_FALSE(state.updateSceneGain(loud, clock.now())) << "at the target nothing moves";

    // A new line with the scene still on keeps the gain.
    state.apply(fx, ScenePlace::Unknown, 0);
    EXPECT_NEAR(state.sceneGain(), 4.0f, 1e-5);
    // The game has been silent for 2 s: back to 0 in steps of 0.4 dB.
    clock.advance(2);
    for (int step = 1; step <= 10; ++step) {
        // The level passed in is still the loud one; only its time stamp is now 2 s old, and that
        // alone turns the target to 0.
        ASSERT_TRUE(state.updateSceneGain(loud, clock.now()));
        EXPECT_NEAR(state.sceneGain(), 4.0f - 0.4f * step, 1e-5);
    }
    // No level at all also means silence. The gain has already reached 0, so there is nothing left
    // to change.
    EXPECT_FALSE(state.updateSceneGain(std::nullopt, clock.now()));

    fx.scene = false;
    state.apply(fx, ScenePlace::Unknown, 0);
    EXPECT_EQ(state.sceneGain(), 0.0f);
}

}  // namespace
}  // namespace tolveramin
