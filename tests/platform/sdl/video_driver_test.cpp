/*
 * Checks ShowsPicture over a table: a driver is accepted when it is one of those that put a
 * picture on screen, or when the request string names it.
 */
#include "platform/sdl/video_driver.h"

#include <gtest/gtest.h>

TEST(VideoDriver, OnlyDriversThatShowAPictureUnlessTheUserNamedOne) {
    struct Case {
        const char* driver;
        const char* requested;
        bool accepted;
    };
    // Matching is case-sensitive ("X11" is refused). An empty request names nothing. Each entry of
    // a comma list such as "x11,dummy" counts. A null driver is refused whatever was requested.
    const Case cases[] = {
        {"x11", nullptr, true},        {"wayland", nullptr, true},       {"kmsdrm", nullptr, true},
        {"offscreen", nullptr, false}, {"dummy", nullptr, false},        {"evdev", nullptr, false},
        {"offscreen", "", false},      {"offscreen", "offscreen", true}, {"dummy", "x11,dummy", true},
        {"X11", nullptr, false},       {nullptr, nullptr, false},        {nullptr, "x11", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver ? c.driver : "(none)") + " / " +
                     (c.requested ? c.requested : "(unset)"));
        EXPECT_EQ(platform::sdl::ShowsPicture(c.driver, c.requested), c.accepted);
    }
}
