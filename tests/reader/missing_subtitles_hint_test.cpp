// The video hint that speech is heard while no subtitles are seen, on a fake clock.
#include "reader/missing_subtitles_hint.h"

#include "fakes/fake_clock.h"
#include "reader/qstring_printer.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

TEST(MissingSubtitlesHint, ShowsOnceAfterTenQuietSecondsWithSpeechAndClearsWhenTextReturns)
{
    FakeClock clock;
    MissingSubtitlesHint hint;
    MissingSubtitlesHint::Situation s;
    s.videoSubtitles = true;
    s.running = true;
    s.speechHeard = true;
    s.videoStartedAt = clock.now();
    s.lastSeenText = clock.now();
    s.sourceLabel = QStringLiteral("Firefox — YouTube");

    // Exactly 10 s have passed since both the video start and the last text, and the limit is
    // strict. Half a second later, at 10.5 s, the same check gives the hint.
    clock.advance(10);
    EXPECT_EQ(hint.check(s, clock.now()), std::nullopt) << "10 s is not more than 10 s";
    clock.advance(0.5);
    EXPECT_EQ(hint.check(s, clock.now()), MissingSubtitlesHint::kHintStatus);
    EXPECT_TRUE(hint.showing());
    clock.advance(5);
    EXPECT_EQ(hint.check(s, clock.now()), std::nullopt) << "once per quiet period";

    // Text newer than the hint ends it at the next check, which returns a status naming the source
    // in place of the hint. That status also comes once: the check after it returns nothing.
    s.lastSeenText = clock.now();
    clock.advance(1.5);
    EXPECT_EQ(hint.check(s, clock.now()), QStringLiteral("Читаю субтитры видео: Firefox — YouTube"));
    EXPECT_FALSE(hint.showing());
    EXPECT_EQ(hint.check(s, clock.now()), std::nullopt);
}

TEST(MissingSubtitlesHint, StaysQuietWithoutSpeechOutsideVideoCaptionsOrWhilePaused)
{
    struct Case {
        const char* name;
        bool videoSubtitles;
        bool running;
        bool paused;
        bool speech;
    };
    const QList<Case> cases{
        {"no speech heard", true, true, false, false},
        {"game mode or speech listening", false, true, false, true},
        {"not running", true, false, false, true},
        {"video paused", true, true, true, true},
    };
    // Every row breaks one condition and leaves the others met, so a failure points at the
    // condition named in the row. The 30 s wait is well past the 10 s limit, so the length of the
    // quiet cannot be what keeps the hint away.
    for (const Case& c : cases) {
        FakeClock clock;
        MissingSubtitlesHint hint;
        MissingSubtitlesHint::Situation s{c.videoSubtitles, c.running, c.paused, clock.now(), clock.now(), c.speech, {}};
        clock.advance(30);
        EXPECT_EQ(hint.check(s, clock.now()), std::nullopt) << c.name;
        EXPECT_FALSE(hint.showing()) << c.name;
    }
}

TEST(MissingSubtitlesHint, QuietCountsFromTheVideoStartWhenThatIsLater)
{
    FakeClock clock;
    MissingSubtitlesHint hint;
    MissingSubtitlesHint::Situation s{true, true, false, clock.now(), {}, true, {}};
    clock.advance(60);
    s.videoStartedAt = clock.now();  // a video started long after the last text
    // The clock stands 69 s past its start but only 9 s past the video start, so counting from the
    // older time would already show the hint. Two seconds more make 11 s since the start, which is
    // over the limit.
    clock.advance(9);
    EXPECT_EQ(hint.check(s, clock.now()), std::nullopt);
    clock.advance(2);
    EXPECT_EQ(hint.check(s, clock.now()), MissingSubtitlesHint::kHintStatus);
}

}  // namespace
}  // namespace tolveramin
