#pragma once
// The system keyboard device that display initialisation creates. Nothing reads it; its
// creation is part of checking that the input back end is there.
#include <cstdint>

std::int32_t InitKeyboard();  // nonzero on success, 0 when the input back end is missing
void EndKeyboard();

namespace platform {
struct DataFormat;
}
const platform::DataFormat* KeyboardDataFormat();  // the format handed to the device
