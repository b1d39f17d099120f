/*
 * Loads the input library on demand and creates a system keyboard device with a 256-key data
 * format. A user count means only the last EndKeyboard releases the input object and unloads the
 * library. InitKeyboard returns 1 once the device has its data format and 0 when a step fails.
 * EndKeyboard releases the device and drops the user count.
 */
#include "runtime/keyboard.h"

#include "platform/input/direct_input.h"
#include "platform/modules/modules.h"
#include "runtime/runtime_heaps.h"

using namespace platform;

namespace {

using CreateProc = HResult (*)(Instance, std::uint32_t, const Guid&, void**, void*);

struct Keyboard {
    DirectInput* input;
    Module* library;
    std::int32_t users;
    // Set by InitKeyboard, so EndKeyboard before any start does nothing.
    bool used;
    DirectInputDevice* device;
    bool ready;
    ObjectDataFormat* objects;  // 256 entries in MainHeap
    DataFormat format;
};
Keyboard keyboard;

void AcquireInput() {
    if (!keyboard.input) {
        keyboard.library = LoadLibrary("DINPUT.DLL");
        auto create =
            keyboard.library
                ? reinterpret_cast<CreateProc>(GetProcAddress(keyboard.library, "DirectInputCreateEx"))
                : nullptr;
        void* object = nullptr;
        if (create) create(GetModuleHandle(), 0x0700, IID_IDirectInput7A, &object, nullptr);
        keyboard.input = static_cast<DirectInput*>(object);  // the library stays loaded when creation fails
    }
    // Counted even when creation failed, so each InitKeyboard is matched by one EndKeyboard.
    ++keyboard.users;
}

// Each of the 256 key codes maps to byte i of a 256-byte state block.
void BuildDataFormat() {
    keyboard.objects =
        static_cast<ObjectDataFormat*>(HeapAlloc(MainHeap, 256 * sizeof(ObjectDataFormat), true));
    if (keyboard.objects) {
        for (std::uint32_t i = 0; i < 256; ++i) {
            // Key i reads byte i; its instance number sits from bit 8 up. Example: i = 30 gives
            // offset 30 and 0x1E00 in the type.
            keyboard.objects[i] = {&GUID_Key, i, DIDFT_OPTIONAL | DIDFT_BUTTON | (i << 8), 0};
        }
    }
    keyboard.format = {sizeof(DataFormat), sizeof(ObjectDataFormat), DIDF_RELAXIS, 256, 256,
                       keyboard.objects};
}

}  // namespace

std::int32_t InitKeyboard() {
    AcquireInput();
    keyboard.used = true;
    if (!keyboard.input) return 0;
    // Already set up: the existing device serves, though the user count still grew.
    if (keyboard.ready) return 1;
    BuildDataFormat();
    void* device = nullptr;
    // A failure here or at SetDataFormat leaves ready false, so the next call tries again.
    if (keyboard.input->CreateDeviceEx(GUID_SysKeyboard, IID_IDirectInputDevice7A, &device, nullptr) != S_OK)
        return 0;
    keyboard.device = static_cast<DirectInputDevice*>(device);
    if (keyboard.device->SetDataFormat(&keyboard.format) != S_OK) return 0;
    keyboard.ready = true;
    return 1;
}

void EndKeyboard() {
    if (!keyboard.used) return;
    if (keyboard.device) {
        keyboard.device->Unacquire();
        keyboard.device->Release();
        keyboard.device = nullptr;
        keyboard.ready = false;  // a later start makes a new device rather than trusting a released one
    }
    --keyboard.users;
    // Only the last user releases the input object and unloads the library.
    if (keyboard.input && keyboard.users == 0) {
        keyboard.input->Release();
        FreeLibrary(keyboard.library);
        keyboard.input = nullptr;
        keyboard.library = nullptr;
    }
}

const DataFormat* KeyboardDataFormat() { return &keyboard.format; }
