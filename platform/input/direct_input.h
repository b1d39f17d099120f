/*
 * Declares the keyboard input back end: the identifiers it accepts, the data-format descriptions a
 * device checks, and the two object types. Both constructors are private, so objects come only
 * from DirectInputCreateEx and CreateDeviceEx and are destroyed only through Release.
 */
#pragma once
// The input back end ("DINPUT.DLL"): the system keyboard device and its data format.
#include <cstdint>

#include "platform/core/guid.h"
#include "platform/core/result.h"
#include "platform/window/process.h"

namespace platform {

extern const Guid IID_IDirectInput7A;
extern const Guid IID_IDirectInputDevice7A;
extern const Guid GUID_SysKeyboard;
extern const Guid GUID_Key;

constexpr std::uint32_t DIDF_RELAXIS = 2;
constexpr std::uint32_t DIDFT_BUTTON = 0x0000000C;
constexpr std::uint32_t DIDFT_OPTIONAL = 0x80000000u;

// One entry per described object; SetDataFormat requires its offset to lie inside the format's
// dataSize.
struct ObjectDataFormat {
    const Guid* guid;
    std::uint32_t offset;
    std::uint32_t type;
    std::uint32_t flags;
};

// SetDataFormat rejects the whole format if either size field differs from the sizeof noted here.
struct DataFormat {
    std::uint32_t size;        // sizeof(DataFormat)
    std::uint32_t objectSize;  // sizeof(ObjectDataFormat)
    std::uint32_t flags;
    std::uint32_t dataSize;
    std::uint32_t objectCount;
    ObjectDataFormat* objects;
};

class DirectInputDevice {
  public:
    HResult SetDataFormat(const DataFormat* format);
    // Always succeeds; the device keeps no acquired state.
    HResult Unacquire() { return S_OK; }
    std::uint32_t Release();
    // True once any valid format has been set, and it stays true after that.
    bool HasDataFormat() const { return hasFormat_; }

  private:
    friend class DirectInput;
    // Reachable only from DirectInput, through the friendship above.
    DirectInputDevice() = default;
    bool hasFormat_ = false;
};

class DirectInput {
  public:
    HResult CreateDeviceEx(const Guid& device, const Guid& iid, void** object, void* outer);
    std::uint32_t Release();

  private:
    friend HResult DirectInputCreateEx(Instance, std::uint32_t, const Guid&, void**, void*);
    DirectInput() = default;
    // 1 is the creator's reference.
    std::uint32_t references_ = 1;
};

// The entry point of "DINPUT.DLL".
HResult DirectInputCreateEx(Instance instance, std::uint32_t version, const Guid& iid, void** object,
                            void* outer);

// Created objects not yet deleted, devices included.
int LiveInputObjectCount();  // for tests

}  // namespace platform
