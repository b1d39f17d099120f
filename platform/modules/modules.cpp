/*
 * Binds back ends by name from a fixed table of three modules. LoadLibrary matches the name
 * without regard to letter case, asks the current host whether it offers that module, and counts
 * the load. GetProcAddress then finds an entry point by exact name, and FreeLibrary lowers the
 * count, never below zero.
 */
#include "platform/modules/modules.h"

#include <cstring>

#include "platform/core/error.h"
#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/host/host.h"
#include "platform/input/direct_input.h"
#include "platform/raster/direct3d.h"
#include "platform/sound/direct_sound.h"

namespace platform {

struct EntryPoint {
    const char* name;
    void* address;
};

struct Module {
    const char* name;
    // Room for two entry points; an unused slot is value-initialized with a null name, which
    // GetProcAddress skips.
    EntryPoint entries[2];
    int loads;
};

namespace {

// "DDRAW.DLL" is the display object with what the rooms above it add to it.
HResult CreateDisplayModule(const Guid* device, void** object, const Guid& iid, void* outer) {
    // The display extensions are installed on every call, ahead of creating the display object.
    InstallDisplayExtensions({&CreateDirect3D, &CreateSurfaceDC, &DeleteSurfaceDC});
    return DirectDrawCreateEx(device, object, iid, outer);
}

// The back ends the platform offers, by module name, with their entry points.
Module modules[] = {
    {"DDRAW.DLL", {{"DirectDrawCreateEx", reinterpret_cast<void*>(&CreateDisplayModule)}}, 0},
    {"DINPUT.DLL", {{"DirectInputCreateEx", reinterpret_cast<void*>(&DirectInputCreateEx)}}, 0},
    {"DSOUND.DLL", {{"DirectSoundCreate", reinterpret_cast<void*>(&DirectSoundCreate)}}, 0},
};

// Folds ASCII lowercase to uppercase, so "ddraw.dll" equals "DDRAW.DLL"; the final test also
// requires both strings to end together.
bool SameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = (*a >= 'a' && *a <= 'z') ? char(*a - 32) : *a;
        char y = (*b >= 'a' && *b <= 'z') ? char(*b - 32) : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

}  // namespace

Module* LoadLibrary(const char* name) {
    if (!name) return nullptr;
    for (Module& module : modules) {
        if (!SameName(module.name, name)) continue;
        // The host is asked with the table's spelling, whatever case the caller used.
        if (!CurrentHost().offersBackEnd(module.name)) return nullptr;  // the host said why
        ++module.loads;
        return &module;
    }
    // Reached only when no table name matches.
    return Fail("modules: no such back end");
}

void* GetProcAddress(Module* module, const char* procName) {
    if (!module || !procName) return nullptr;
    for (const EntryPoint& entry : module->entries) {
        if (entry.name && std::strcmp(entry.name, procName) == 0) return entry.address;
    }
    return nullptr;
}

bool FreeLibrary(Module* module) {
    // A null module, or one with no outstanding loads, is left unchanged and reported as false.
    if (!module || module->loads <= 0) return false;
    --module->loads;
    return true;
}

// Matched by name without regard to case; an unknown name reports 0.
int ModuleLoadCount(const char* name) {
    for (const Module& module : modules) {
        if (SameName(module.name, name)) return module.loads;
    }
    return 0;
}

}  // namespace platform
