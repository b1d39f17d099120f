/*
 * Checks that presenting one frame 20000 times through the headless host keeps its event log and
 * its kept frames at fixed sizes, while the present counter still counts every call.
 */
#include "platform/headless/headless_host.h"

#include "platform/host/host.h"
#include "tests/platform/raster/raster_fixture.h"

using namespace platform;

namespace {

using HeadlessHostTest = RasterTest;

// A long recording presents without end: what the host keeps must not grow with it.
TEST_F(HeadlessHostTest, PresentingManyFramesKeepsTheLogAndFramesBounded) {
    Surface* frame = MakeSurface(4, 3, Bgrx32(), 0x00112233);
    const Host& host = CurrentHost();
    host.showWindow(true, "t");
    host.present(*frame);
    const std::size_t logged = headless::Events().size();
    for (int k = 1; k < 20000; ++k) host.present(*frame);
    EXPECT_EQ(headless::PresentCount(), 20000u);
    EXPECT_EQ(headless::Events().size(), logged);
    EXPECT_EQ(headless::Events(), (std::vector<std::string>{"show", "present"}));
    // Only eight frames are kept out of the 20000 presented.
    EXPECT_EQ(headless::Frames().size(), 8u);
    host.showWindow(false, "t");
    // After a hide, the next present is logged again, so only back-to-back presents share one log
    // entry.
    host.present(*frame);
    EXPECT_EQ(headless::Events(), (std::vector<std::string>{"show", "present", "hide", "present"}));
}

}  // namespace
