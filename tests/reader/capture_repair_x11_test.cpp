// The capture probe and repair against a private X server that goes away and comes back.
#include "reader/capture_repair.h"

#include "fakes/fake_clock.h"
#include "platform/linux/xcb_capture_backend.h"
#include "support/wait.h"
#include "support/x11_test_display.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::PrivateXServer;
using testing::waitUntil;

// Polls as the probe's timer would; the clock moves 0.1 s per poll, the events of real
// streams are handled in between.
CaptureHealth probe(CaptureBackend& backend, FakeClock& clock)
{
    CaptureProbe p(backend, clock);
    p.begin(false);
    waitUntil([&] {
        if (p.isFinished()) return true;
        clock.advance(0.1);
        p.poll();
        return p.isFinished();
    }, 20000);
    return p.result();
}

TEST(CaptureRepairX11, ProbeWorksOnALiveDisplayIsBrokenWhenTheServerIsGoneAndRepairBringsItBack)
{
    PrivateXServer server;
    // Stopped and started again below: on a number no other test's server is handed meanwhile.
    ASSERT_TRUE(server.startReserved());
    XcbCaptureBackend backend({server.display()});
    FakeClock clock;

    // A live display answers within a few polls.
    {
        CaptureProbe p(backend, clock);
        p.begin(false);
        ASSERT_TRUE(waitUntil([&] {
            p.poll();
            return p.isFinished();
        }));
        EXPECT_EQ(p.result(), CaptureHealth::Works);
    }

    server.stop();
    EXPECT_EQ(probe(backend, clock), CaptureHealth::Broken);
    CaptureRepair repair(backend, clock);
    EXPECT_FALSE(repair.restartService());

    ASSERT_TRUE(server.restart());
    EXPECT_TRUE(repair.restartService());
    EXPECT_EQ(probe(backend, clock), CaptureHealth::Works);
    EXPECT_TRUE(backend.content());
}

}  // namespace
}  // namespace tolveramin
