/*
 * Tests keyboard setup on the headless DirectInput back end. The data format is expected to have
 * 256 one-byte objects, one per key code. A second init keeps the ready device. Ending releases
 * the module and every input object, and a second end changes nothing. With the DLL withheld, init
 * fails and ending still leaves the counts at zero.
 */
#include "runtime/keyboard.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_host.h"
#include "platform/input/direct_input.h"
#include "platform/modules/modules.h"
#include "tests/runtime/heap_fixture.h"

using namespace platform;

class Keyboard : public RuntimeHeaps {
  protected:
    void SetUp() override {
        RuntimeHeaps::SetUp();
        headless::Install();
    }
};

TEST_F(Keyboard, DataFormatMapsEachKeyCodeToItsByte) {
    ASSERT_EQ(InitKeyboard(), 1);
    const DataFormat* format = KeyboardDataFormat();
    EXPECT_EQ(format->size, sizeof(DataFormat));
    EXPECT_EQ(format->objectSize, sizeof(ObjectDataFormat));
    EXPECT_EQ(format->flags, 2u);
    EXPECT_EQ(format->dataSize, 256u);
    ASSERT_EQ(format->objectCount, 256u);
    for (std::uint32_t i : {0u, 1u, 27u, 255u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(format->objects[i].guid, &GUID_Key);
        EXPECT_EQ(format->objects[i].offset, i);
        // The expected type grows by 256 for each key code.
        EXPECT_EQ(format->objects[i].type, 0x8000000Cu + i * 256);
        EXPECT_EQ(format->objects[i].flags, 0u);
    }
    EXPECT_EQ(InitKeyboard(), 1) << "a ready device is kept";
    EndKeyboard();
    // A second end, with nothing open, must leave both counts at zero.
    EndKeyboard();
    EXPECT_EQ(ModuleLoadCount("DINPUT.DLL"), 0);
    EXPECT_EQ(LiveInputObjectCount(), 0);
}

TEST_F(Keyboard, MissingInputBackEndFailsAndEndOnlyCounts) {
    // The headless host refuses to load this module, so no device can be made.
    headless::Withhold("DINPUT.DLL");
    EXPECT_EQ(InitKeyboard(), 0);
    EndKeyboard();
    EXPECT_EQ(ModuleLoadCount("DINPUT.DLL"), 0);
    EXPECT_EQ(LiveInputObjectCount(), 0);
}
