/*
 * Tests the screen window's message handling on the headless host. The fixture makes the window,
 * installs a deactivation hook that counts its runs, and activates the window. Send posts a
 * message and then pumps. The cases cover how activation reads wParam, when the hook runs, which
 * messages reach the default procedure, the window's shape and class, and that one pump drains the
 * queue.
 */
#include "runtime/event_pump.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_host.h"
#include "platform/window/key_state.h"

using namespace platform;

namespace {

int hookRuns = 0;

class EventPump : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::Install();
        ASSERT_TRUE(CreateScreenWindow());
        ASSERT_TRUE(CreateScreenWindow()) << "a second call reports the window made before";
        hookRuns = 0;
        // A lambda without captures, counting in the global.
        SetDeactivationHook([] { ++hookRuns; });
        Send(WM_ACTIVATE, WA_ACTIVE);
    }
    // The window lives as long as the process: the next test finds it hidden again.
    void TearDown() override {
        ShowWindow(ScreenWindow, SW_HIDE);
        SetDeactivationHook(nullptr);
        ScreenActive = false;
    }
    void Send(std::uint32_t message, WPARAM wParam) {
        PostMessage(ScreenWindow, message, wParam, 0);
        PumpMessages();
    }
};

}  // namespace

TEST_F(EventPump, ActivationReadsOnlyTheLowWordOfWParam) {
    struct Case {
        WPARAM wParam;
        bool active;
    };
    // Only the low word counts: 0x00010001 is active and 0x00010000 is inactive.
    constexpr Case kCases[] = {{1, true}, {0, false}, {2, true}, {0x00010001, true}, {0x00010000, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.wParam);
        Send(WM_ACTIVATE, c.wParam);
        EXPECT_EQ(ScreenActive, c.active);
    }
}

TEST_F(EventPump, HookRunsOncePerActivationOnTabAltOrDeactivation) {
    Send(WM_KEYUP, VK_TAB);
    EXPECT_EQ(hookRuns, 1);
    Send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_EQ(hookRuns, 1) << "already ran since the last activation";
    EXPECT_FALSE(ScreenActive);
    Send(WM_ACTIVATE, WA_ACTIVE);
    Send(WM_SYSKEYUP, VK_MENU);
    EXPECT_EQ(hookRuns, 2);
    // The hook has already run since the activation above, so neither of these keys can run it
    // again.
    Send(WM_KEYUP, 'A');
    Send(WM_SYSKEYUP, VK_TAB);
    EXPECT_EQ(hookRuns, 2);
    Send(WM_ACTIVATE, WA_ACTIVE);
    // A fresh activation lets the deactivation run the hook once more.
    Send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_EQ(hookRuns, 3);
}

TEST_F(EventPump, CloseIsIgnoredAndOnlyDoubleClicksReachTheDefaultProcedure) {
    ShowWindow(ScreenWindow, SW_SHOWMAXIMIZED);
    int defaults = DefWindowProcCalls();
    Send(WM_CLOSE, 0);
    // Button presses and releases are not passed on either.
    for (std::uint32_t m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}) Send(m, 0);
    EXPECT_EQ(DefWindowProcCalls(), defaults);
    EXPECT_TRUE(DescribeWindow(ScreenWindow).visible);
    Send(WM_LBUTTONDBLCLK, 0);
    EXPECT_EQ(DefWindowProcCalls(), defaults + 1);
}

TEST_F(EventPump, WindowIsTheHiddenOneByOnePopUpOfItsClass) {
    WindowInfo info = DescribeWindow(ScreenWindow);
    EXPECT_FALSE(info.visible);
    EXPECT_EQ(info.width, 1);
    EXPECT_EQ(info.height, 1);
    EXPECT_EQ(info.style, WS_POPUP);
    // A class of the same name as the screen window's.
    WindowClass duplicate{
        kWindowClassSize, 0,       ScreenWindowProc,       0,      0, nullptr, nullptr, nullptr,
        nullptr,          nullptr, "MultimediaBase Class", nullptr};
    EXPECT_EQ(RegisterClassEx(&duplicate), 0) << "the class is registered already";
}

TEST_F(EventPump, PumpDrainsTheQueueWithoutWaiting) {
    // Five paint messages, all of which one pump must remove.
    for (int k = 0; k < 5; ++k) PostMessage(ScreenWindow, WM_PAINT, 0, 0);
    PumpMessages();
    Message left;
    EXPECT_FALSE(PeekMessage(&left, nullptr, 0, 0, PM_REMOVE));
}
