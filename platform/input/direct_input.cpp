/*
 * Implements a keyboard-only input back end. DirectInputCreateEx makes a DirectInput object for
 * the version 7 interface, whose CreateDeviceEx makes the system keyboard device. liveObjects
 * rises with each creation and falls with each deletion, so tests can check that everything made
 * was released.
 */
#include "platform/input/direct_input.h"

#include <new>

namespace platform {

const Guid IID_IDirectInput7A = {
    0x9A4CB684, 0x236D, 0x11D3, {0x8E, 0x9D, 0x00, 0xC0, 0x4F, 0x68, 0x44, 0xAE}};
const Guid IID_IDirectInputDevice7A = {
    0x57D7C6BC, 0x2356, 0x11D3, {0x8E, 0x9D, 0x00, 0xC0, 0x4F, 0x68, 0x44, 0xAE}};
const Guid GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const Guid GUID_Key = {0x55728220, 0xD33C, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

namespace {
int liveObjects = 0;
constexpr std::uint32_t kVersion7 = 0x0700;
}  // namespace

// Only records that a valid format was given, without keeping it. Both size fields must match,
// objects may be null only when objectCount is 0, and every offset must lie inside dataSize: with
// dataSize 256, offsets 0 to 255 pass.
HResult DirectInputDevice::SetDataFormat(const DataFormat* format) {
    if (!format || format->size != sizeof(DataFormat) || format->objectSize != sizeof(ObjectDataFormat) ||
        (format->objectCount && !format->objects)) {
        return E_INVALIDARG;
    }
    for (std::uint32_t i = 0; i < format->objectCount; ++i) {
        if (format->objects[i].offset >= format->dataSize) return E_INVALIDARG;
    }
    hasFormat_ = true;
    return S_OK;
}

// A device holds a single reference: Release deletes it at once and returns 0.
std::uint32_t DirectInputDevice::Release() {
    --liveObjects;
    delete this;
    return 0;
}

// The out pointer is cleared before any check, so every failure after the null test leaves it
// null.
HResult DirectInput::CreateDeviceEx(const Guid& device, const Guid& iid, void** object, void*) {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    if (!(device == GUID_SysKeyboard) || !(iid == IID_IDirectInputDevice7A)) return E_NOINTERFACE;
    auto* made = new (std::nothrow) DirectInputDevice;
    if (!made) return E_OUTOFMEMORY;
    ++liveObjects;
    *object = made;
    return S_OK;
}

std::uint32_t DirectInput::Release() {
    // Starts from the creator's reference, so the first Release deletes the object.
    std::uint32_t left = --references_;
    if (left == 0) {
        --liveObjects;
        delete this;
    }
    return left;
}

HResult DirectInputCreateEx(Instance, std::uint32_t version, const Guid& iid, void** object, void*) {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    // Any version from 0x0700 up is accepted; older versions and other interfaces get
    // E_NOINTERFACE.
    if (version < kVersion7 || !(iid == IID_IDirectInput7A)) return E_NOINTERFACE;
    auto* made = new (std::nothrow) DirectInput;
    if (!made) return E_OUTOFMEMORY;
    ++liveObjects;
    *object = made;
    return S_OK;
}

int LiveInputObjectCount() { return liveObjects; }

}  // namespace platform
