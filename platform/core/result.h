#pragma once
// Result codes of the COM-style interfaces: 0 is success, negative values are failures.
#include <cstdint>

namespace platform {

using HResult = std::int32_t;
constexpr HResult S_OK = 0;
constexpr HResult E_NOINTERFACE = static_cast<HResult>(0x80004002u);
constexpr HResult E_INVALIDARG = static_cast<HResult>(0x80070057u);
constexpr HResult E_OUTOFMEMORY = static_cast<HResult>(0x8007000Eu);
constexpr HResult E_FAIL = static_cast<HResult>(0x80004005u);

}  // namespace platform
