/*
 * Tests the headless host's key state and clock. GetAsyncKeyState sets 0x8000 while a key is held
 * and 1 when it was pressed since the last query, and each query clears that low bit. The clock is
 * virtual, Sleep does not advance it, and message-box texts are recorded. A query first runs the
 * installed host's takeInput, so input still queued counts.
 */
#include "platform/window/key_state.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_host.h"
#include "platform/host/host.h"
#include "platform/window/clock.h"
#include "platform/window/process.h"

TEST(KeyState, LowBitLatchesAPressUntilTheNextQuery) {
    platform::headless::Install();
    EXPECT_EQ(platform::GetAsyncKeyState(platform::VK_ESCAPE), 0);
    platform::headless::PressKey(platform::VK_ESCAPE);
    EXPECT_EQ(platform::GetAsyncKeyState(platform::VK_ESCAPE), 1);  // pressed and released again
    EXPECT_EQ(platform::GetAsyncKeyState(platform::VK_ESCAPE), 0);
    platform::ReportKey(platform::VK_TAB, true);
    // Held and newly pressed gives 0x8001; the read clears the latch, so the next read gives
    // 0x8000.
    EXPECT_EQ(static_cast<std::uint16_t>(platform::GetAsyncKeyState(platform::VK_TAB)), 0x8001);
    EXPECT_EQ(static_cast<std::uint16_t>(platform::GetAsyncKeyState(platform::VK_TAB)), 0x8000);
    // A code of 300 reads as 0.
    EXPECT_EQ(platform::GetAsyncKeyState(300), 0);
}

TEST(HeadlessHost, ClockIsTheDriversAndMessageBoxesAreKept) {
    platform::headless::Install();
    EXPECT_EQ(platform::GetTickCount(), 0u);
    // The largest 32-bit tick value.
    platform::headless::SetClock(4294967295u);
    EXPECT_EQ(platform::GetTickCount(), 4294967295u);
    platform::Sleep(1000);  // returns at once on the virtual clock
    EXPECT_EQ(platform::GetTickCount(), 4294967295u);
    EXPECT_EQ(platform::MessageBox(nullptr, "text", "Error", platform::MB_ICONERROR), platform::IDOK);
    ASSERT_EQ(platform::headless::MessageBoxTexts().size(), 1u);
    EXPECT_EQ(platform::headless::MessageBoxTexts()[0], "text");
}

namespace {

// A host whose input arrives only when it is taken: a key press still waiting in its queue.
bool escapeWaiting = false;
// Delivers one whole press and release only the first time it is called after the flag is set, so
// later queries find nothing new.
void TakeWaitingEscape() {
    if (!escapeWaiting) return;
    escapeWaiting = false;
    platform::ReportKey(platform::VK_ESCAPE, true);
    platform::ReportKey(platform::VK_ESCAPE, false);
}

}  // namespace

TEST(KeyState, QueryTakesTheHostsWaitingInputFirst) {
    platform::headless::Install();
    static platform::Host host;  // installed hosts are kept by address
    host = platform::CurrentHost();
    host.takeInput = TakeWaitingEscape;
    // The copy keeps the headless host's other hooks and swaps only takeInput.
    platform::InstallHost(host);
    escapeWaiting = true;
    EXPECT_EQ(platform::GetAsyncKeyState(platform::VK_ESCAPE), 1) << "seen without a pump in between";
    EXPECT_EQ(platform::GetAsyncKeyState(platform::VK_ESCAPE), 0);
    // Reinstalls the plain headless host so later tests do not run this hook.
    platform::headless::Install();
}
