#include "video/file_dub_stages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tolveramin {
namespace {

using namespace FileDubStages;

// Frames: `before` of silence, `speech` above 0.5, then `after` of silence.
std::vector<float> frames(int before, int speech, int after, float level = 0.9f)
{
    std::vector<float> p(std::size_t(before), 0.0f);
    p.insert(p.end(), std::size_t(speech), level);
    p.insert(p.end(), std::size_t(after), 0.0f);
    return p;
}

TEST(SpeechSegments, SplitOnlyFrom438FramesAndWidenEachPiece)
{
    struct Case {
        int speech;  // frames above 0.5, starting at frame 100
        std::size_t pieces;
    };
    // e − s is speech − 1: 438 frames of speech are a 437-frame span and stay whole.
    for (const Case c : {Case{438, 1}, Case{439, 2}}) {
        const std::vector<Segment> got = segments(frames(100, c.speech, 40));
        ASSERT_EQ(got.size(), c.pieces) << c.speech;
        EXPECT_NEAR(got[0].start, 100 * 0.032 - 0.15, 1e-9);
        if (c.pieces == 1) {
            EXPECT_NEAR(got[0].end, (100 + c.speech) * 0.032 + 0.2, 1e-9);
        } else {
            // Flat probabilities: the earliest candidate, 187 frames in, is the cut.
            EXPECT_NEAR(got[0].end, (100 + 187) * 0.032 + 0.2, 1e-9);
            EXPECT_NEAR(got[1].start, (100 + 188) * 0.032 - 0.15, 1e-9);
        }
    }
}

TEST(SpeechSegments, CutsAtTheQuietestFrameAndDropsShortRemainders)
{
    std::vector<float> p = frames(0, 500, 30);
    p[300] = 0.45f;  // quieter than its neighbours, not low enough to close
    p[250] = 0.46f;
    const std::vector<Segment> got = segments(p);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_DOUBLE_EQ(got[0].start, 0.0);  // widened below 0
    EXPECT_NEAR(got[0].end, 300 * 0.032 + 0.2, 1e-9);
    EXPECT_NEAR(got[1].start, 301 * 0.032 - 0.15, 1e-9);

    // A remainder of under 0.4 s after a cut is dropped: cut at the last candidate, 10 left.
    std::vector<float> q = frames(0, 449, 30);
    q[437] = 0.4f;
    const std::vector<Segment> cut = segments(q);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_NEAR(cut[0].end, 437 * 0.032 + 0.2, 1e-9);
}

TEST(SpeechSegments, HysteresisTable)
{
    struct Case {
        const char* name;
        std::vector<float> p;
        std::size_t count;
        double end;  // of the first segment, when there is one
    };
    std::vector<float> bridged = frames(10, 20, 0);
    bridged.insert(bridged.end(), 30, 0.2f);  // 30 frames below 0.35: closes after the 19th
    bridged.insert(bridged.end(), 20, 0.9f);
    std::vector<float> held = frames(0, 20, 0);
    held.insert(held.end(), 200, 0.4f);  // between 0.35 and 0.5: stays open to the end
    std::vector<float> gap18 = frames(0, 20, 0);
    gap18.insert(gap18.end(), 18, 0.0f);  // 18 × 0.032 = 0.576 s: not yet a pause
    gap18.insert(gap18.end(), 20, 0.9f);
    gap18.insert(gap18.end(), 40, 0.0f);
    const std::vector<Case> cases{
        {"empty", {}, 0, 0},
        {"never above 0.5", std::vector<float>(500, 0.5f), 0, 0},
        {"single frame", frames(50, 1, 50), 0, 0},
        {"pause of 19 frames closes", bridged, 2, 30 * 0.032 + 0.2},
        {"middle values keep it open", held, 1, 220 * 0.032 + 0.2},
        {"pause of 18 frames does not close", gap18, 1, 58 * 0.032 + 0.2},
        {"open at the end", frames(0, 30, 0), 1, 30 * 0.032 + 0.2},
    };
    for (const Case& c : cases) {
        const std::vector<Segment> got = segments(c.p);
        ASSERT_EQ(got.size(), c.count) << c.name;
        if (c.count > 0) {
            EXPECT_NEAR(got[0].end, c.end, 1e-9) << c.name;
        }
    }
}

TEST(TimeFitting, PlacementAndSpeedTable)
{
    struct Case {
        double segmentStart, roomEnd, previousEnd, clip;
        double start;
        float speed;
    };
    const std::vector<Case> cases{
        {1.0, 3.0, 0.0, 2.0, 1.0, 1.0f},          // fits exactly: ratio 1
        {1.0, 3.0, 0.0, 1.5, 1.0, 1.0f},          // shorter: never slowed
        {1.0, 3.0, 0.0, 2.4, 1.0, 1.2f},          // sped up to fit
        {1.0, 3.0, 0.0, 3.0, 1.0, 1.35f},         // 1.5 capped at 1.35
        {0.0, 2.0, 0.0, 1.0, 0.05, 1.0f},         // never before 0.05 s
        {1.0, 1.3, 0.0, 0.7, 1.0, 0.7f / 0.6f},   // a room under 0.6 s counts as 0.6 s
        {1.0, 3.0, 1.5, 1.0, 1.55, 1.0f},         // after the previous clip
    };
    for (const Case& c : cases) {
        const Placement got = place(c.segmentStart, c.roomEnd, c.previousEnd, c.clip);
        EXPECT_NEAR(got.start, c.start, 1e-9) << c.clip;
        EXPECT_NEAR(got.speed, c.speed, 1e-5) << c.clip;
    }
}

TEST(TimeFitting, RenderKeepsLengthAtEachSpeed)
{
    // A 2 s tone at 24 kHz: 96000 samples at 48 kHz unchanged, 1/1.35 of it sped up.
    std::vector<float> tone(48000);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * float(std::sin(2 * M_PI * 220 * double(i) / 24000));
    for (const float speed : {1.0f, 1.35f}) {
        const Result<std::vector<float>> out = render(tone, 24000, speed);
        ASSERT_TRUE(out.ok());
        const double expected = 96000 / double(speed);
        EXPECT_GT(double(out->size()), expected * 0.97) << speed;
        EXPECT_LT(double(out->size()), expected + 24000) << speed;
    }
    // Silence is trimmed to half its expected length; nothing in, nothing out.
    const Result<std::vector<float>> quiet = render(std::vector<float>(24000, 0.0f), 24000, 1.0f);
    ASSERT_TRUE(quiet.ok());
    EXPECT_EQ(quiet->size(), 24000u);
    EXPECT_TRUE(render({}, 24000, 1.2f)->empty());
}

TEST(Ducking, GainTable)
{
    Clip clip;
    clip.start = 1.0;
    clip.end = 2.0;
    const std::vector<DuckWindow> windows = duckWindows({clip});
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].from, 36000);
    EXPECT_EQ(windows[0].to, 115200);
    struct Case {
        std::int64_t p;
        float duck;
        float gain;
    };
    const std::vector<Case> cases{
        {35999, 0.2f, 1.0f},           // before the window
        {36000 + 6000, 0.2f, 0.6f},    // halfway down: 1 − 0.8 × 0.5
        {48000, 0.2f, 0.2f},           // clip start: fully lowered
        {96000 + 9600, 0.2f, 0.6f},    // halfway back up after the clip
        {115200, 0.2f, 1.0f},          // end excluded
        {60000, 1.0f, 1.0f},           // duck 1: never lowered
        {60000, 1.7f, 1.0f},           // clamped to 1
        {60000, -0.5f, 0.0f},          // clamped to 0
    };
    for (const Case& c : cases) EXPECT_NEAR(gain(c.p, windows, c.duck), c.gain, 1e-5) << c.p << " " << c.duck;

    // Clips 0.5 s apart: their windows overlap and the sound stays low between them.
    Clip second;
    second.start = 2.5;
    second.end = 3.0;
    const std::vector<DuckWindow> both = duckWindows({clip, second});
    for (std::int64_t p = 96000; p < 120000; p += 1000) EXPECT_LT(gain(p, both, 0.2f), 0.81f) << p;
    EXPECT_FLOAT_EQ(gain(110000, windows, 0.2f) , 1 - 0.8f * float(115200 - 110000) / 19200);
}

TEST(Ducking, MixerLeavesTheSoundAloneWithoutClipsAndAddsEachClip)
{
    // Stereo noise-like input: with no clip, left and right come back unchanged.
    std::vector<float> in(2 * 4800);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = 0.4f * float(std::sin(double(i) * 0.37));
    const std::vector<Clip> none;
    Mixer plain(none, 0.2f);
    std::vector<float> out;
    plain.process(in.data(), in.size(), out);
    ASSERT_EQ(out.size(), in.size());
    for (std::size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out[i], in[i], 1e-6f) << i;

    // A clip of constant 0.3 from 0.05 s to 0.1 s, run past the input's end, over silence,
    // in two chunks: the dub is added at full level and cut at the end.
    Clip clip;
    clip.start = 0.05;
    clip.end = 0.15;
    clip.samples.assign(4800, 0.3f);
    const std::vector<Clip> clips{clip};
    Mixer mixer(clips, 0.2f);
    std::vector<float> silence(2 * 3000, 0.0f);
    std::vector<float> a, b;
    mixer.process(silence.data(), silence.size(), a);
    mixer.process(silence.data(), silence.size() - 1, b);  // an odd float is dropped
    EXPECT_EQ(mixer.frames(), 5999);
    EXPECT_FLOAT_EQ(a[2 * 2399], 0.0f);
    EXPECT_FLOAT_EQ(a[2 * 2400], 0.3f);
    EXPECT_FLOAT_EQ(b[2 * 2998 + 1], 0.3f);
    // Loud input and dub are clamped.
    std::vector<float> loud(2 * 3000, 0.95f);
    Mixer clamped(clips, 1.0f);
    clamped.process(loud.data(), loud.size(), a);
    EXPECT_FLOAT_EQ(a[2 * 2500], 1.0f);
}

TEST(Ducking, MixerLowersTheDialogueBandMoreThanTheRest)
{
    // A 1100 Hz tone in the centre and a 60 Hz one on the side, under a long clip of silence.
    Clip clip;
    clip.start = 0.0;
    clip.end = 10.0;
    clip.samples.assign(480000, 0.0f);
    const std::vector<Clip> clips{clip};
    Mixer mixer(clips, 0.2f);
    const std::size_t n = 48000;
    std::vector<float> centre(2 * n), side(2 * n), outCentre, outSide;
    for (std::size_t i = 0; i < n; ++i) {
        const float c = 0.5f * float(std::sin(2 * M_PI * 1100 * double(i) / 48000));
        centre[2 * i] = centre[2 * i + 1] = c;
        const float s = 0.5f * float(std::sin(2 * M_PI * 60 * double(i) / 48000));
        side[2 * i] = s;
        side[2 * i + 1] = -s;
    }
    mixer.process(centre.data(), centre.size(), outCentre);
    Mixer sideMixer(clips, 0.2f);
    sideMixer.process(side.data(), side.size(), outSide);
    const auto peak = [](const std::vector<float>& v) {
        float m = 0;
        for (std::size_t i = v.size() / 2; i < v.size(); ++i) m = std::max(m, std::abs(v[i]));
        return m;
    };
    EXPECT_NEAR(peak(outCentre) / 0.5f, 0.2f, 0.03f);  // the band lowered to the duck level
    EXPECT_NEAR(peak(outSide) / 0.5f, 0.6f, 0.01f);    // the side only half as much
}

TEST(Speakers, ThresholdAndSetAsidePhrases)
{
    const auto phrase = [](double start, double end, std::vector<float> embedding, float female) {
        Heard h;
        h.start = start;
        h.end = end;
        if (!embedding.empty()) h.embedding = std::move(embedding);
        h.female = female;
        return h;
    };
    const float at055 = std::sqrt(1 - 0.55f * 0.55f);
    const float at0549 = std::sqrt(1 - 0.549f * 0.549f);
    struct Case {
        const char* name;
        std::vector<Heard> heard;
        std::size_t speakers;
    };
    const std::vector<Case> cases{
        {"0.55 joins", {phrase(0, 3, {1, 0}, 0), phrase(5, 7, {0.55f, at055}, 0)}, 1},
        {"0.549 and 1.5 s founds", {phrase(0, 3, {1, 0}, 0), phrase(5, 6.5, {0.549f, at0549}, 0)}, 2},
        {"0.549 and 1.4 s is set aside", {phrase(0, 3, {1, 0}, 0), phrase(5, 6.4, {0.549f, at0549}, 0)}, 1},
        {"no embeddings", {phrase(0, 3, {}, 0), phrase(5, 7, {}, 1)}, 0},
    };
    for (const Case& c : cases) {
        const std::vector<Speaker> got = speakers(c.heard);
        ASSERT_EQ(got.size(), c.speakers) << c.name;
        std::size_t members = 0;
        for (const Speaker& s : got) members += s.members.size();
        EXPECT_EQ(members, c.speakers == 0 ? 0 : c.heard.size()) << c.name;
    }

    // Set aside: a woman's short phrase goes to the woman, one without a print to the
    // speaker who talks most among her gender.
    const std::vector<Heard> mixed{phrase(0, 4, {1, 0, 0}, 0.0f), phrase(5, 7, {0, 1, 0}, 0.9f), phrase(8, 9, {0.3f, 0.2f, 0.93f}, 0.9f),
                                   phrase(10, 11, {}, 0.0f)};
    const std::vector<Speaker> got = speakers(mixed);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].members, (std::vector<int>{0, 3}));  // the man, 5 s
    EXPECT_EQ(got[1].members, (std::vector<int>{1, 2}));  // the woman, 3 s, despite the print
    EXPECT_FALSE(got[0].isFemale());
    EXPECT_TRUE(got[1].isFemale());
}

TEST(Speakers, VoicesRepeatAfterThePreferredAndThePlainPool)
{
    const auto speaker = [](double seconds, bool female) {
        Speaker s;
        s.seconds = seconds;
        s.femaleSum = female ? seconds : 0;
        return s;
    };
    const std::vector<Speaker> list{speaker(9, false), speaker(8, true), speaker(7, false), speaker(6, false)};
    const QList<RemoteVoice> library{
        {.id = "A", .gender = Gender::Male},        {.id = "B", .gender = Gender::Male},
        {.id = "custom_ab12", .gender = Gender::Male}, {.id = "m_child", .gender = Gender::Male},
        {.id = "m_old", .gender = Gender::Male},
    };
    const QHash<int, QString> got = assignVoices(list, library, [](Gender g) -> std::optional<QString> {
        if (g == Gender::Male) return QStringLiteral("A");
        return std::nullopt;
    });
    EXPECT_EQ(got.value(0), "A");
    EXPECT_EQ(got.value(2), "B");
    EXPECT_EQ(got.value(3), "A");
    EXPECT_FALSE(got.contains(1));  // no woman's voice and none preferred
}

}  // namespace
}  // namespace tolveramin
