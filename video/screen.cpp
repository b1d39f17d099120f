/*
 * Opens and closes an exclusive full-screen display with a primary surface and one back buffer,
 * and holds the globals the sprite and 3D layers draw through. InitSprite prepares sprites, the
 * window and keyboard, and takes a counted reference on the display object from DDRAW.DLL.
 * OpenScreen then sets the mode and builds the flip chain, and FlipBuffers presents and recovers
 * lost surfaces. CloseScreen releases the surfaces but keeps the display object, and EndSprite
 * also gives up that reference. The ScreenState flags let each release undo only what was done.
 */
#include "video/screen.h"

#include "platform/gdi/gdi.h"
#include "platform/modules/modules.h"
#include "platform/window/clock.h"
#include "runtime/event_pump.h"
#include "runtime/keyboard.h"
#include "video/sprite.h"

using namespace platform;

std::int32_t ScreenWidth = 0;
std::int32_t ScreenHeight = 0;
std::int32_t ScreenDepth = 0;
std::int32_t ScreenPixelFormat = 0;
DirectDraw* ScreenDirectDraw = nullptr;
Surface* ScreenBackBuffer = nullptr;
ObjectRegistry* SpriteRegistry = nullptr;
void (*ReleaseScreenDevice)() = nullptr;

namespace {

struct ScreenState {
    Module* library;
    std::int32_t users;
    Surface* primary;
    bool open;
    bool initialised;
    bool cursorHidden;  // shown again only if this layer hid it, so the display counter stays balanced
    bool timerHeld;     // the 1 ms resolution is ended only if it was begun
};
ScreenState screen;

using CreateProc = HResult (*)(const Guid*, void**, const Guid&, void*);

constexpr std::uint32_t kExclusiveFullscreen = DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN;

// The library is loaded and the object created only on first use. users is counted even when
// creation fails, so each call is matched by one ReleaseDirectDraw.
DirectDraw* AcquireDirectDraw() {
    if (!ScreenDirectDraw) {
        screen.library = LoadLibrary("DDRAW.DLL");
        auto create = screen.library
                          ? reinterpret_cast<CreateProc>(GetProcAddress(screen.library, "DirectDrawCreateEx"))
                          : nullptr;
        void* object = nullptr;
        if (create) create(nullptr, &object, IID_IDirectDraw7, nullptr);
        ScreenDirectDraw = static_cast<DirectDraw*>(object);
        if (!ScreenDirectDraw && screen.library) {
            FreeLibrary(screen.library);
            screen.library = nullptr;
        }
    }
    ++screen.users;
    return ScreenDirectDraw;
}

// The object and the library go only when the last user releases.
void ReleaseDirectDraw() {
    --screen.users;
    if (ScreenDirectDraw && screen.users == 0) {
        ScreenDirectDraw->Release();
        FreeLibrary(screen.library);
        ScreenDirectDraw = nullptr;
        screen.library = nullptr;
    }
}

// Keeps the low 16 bits as a signed value: 640 stays 640, 70000 becomes 4464 and 65535 becomes -1.
std::int32_t Cut16(std::int32_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

bool CreateFlipChain() {
    SurfaceDesc desc{};
    desc.size = kSurfaceDescSize;
    desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.backBufferCount = 1;
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    // A complex flipping primary with one attached back buffer, which is then fetched into
    // ScreenBackBuffer for drawing.
    if (ScreenDirectDraw->CreateSurface(&desc, &screen.primary, nullptr) != DD_OK) return false;
    SurfaceCaps caps{DDSCAPS_BACKBUFFER | DDSCAPS_3DDEVICE};
    return screen.primary->GetAttachedSurface(&caps, &ScreenBackBuffer) == DD_OK;
}

void ClearToBlack(Surface* surface) {
    HDC dc = nullptr;
    if (surface->GetDC(&dc) != DD_OK) return;  // a surface without a context is skipped
    Rect whole{0, 0, ScreenWidth, ScreenHeight};
    FillRect(dc, &whole, GetStockObject(BLACK_BRUSH));
    surface->ReleaseDC(dc);
}

void DetectPixelFormat() {
    SurfaceDesc desc{};
    desc.size = kSurfaceDescSize;
    if (screen.primary->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return;  // keeps the old value
    screen.primary->Unlock(nullptr);
    const PixelFormat& f = desc.pixelFormat;
    switch (ScreenDepth) {
        case 16:
            // A green mask of 0x07E0 is six green bits, so 5-6-5; otherwise 5-5-5. At 24 and 32
            // bits, a red mask of 0x0000FF puts red in the first byte.
            ScreenPixelFormat = f.greenMask == 0x07E0 ? kFormat565 : kFormat555;
            break;
        case 24:
            ScreenPixelFormat = f.redMask == 0x0000FF ? kFormatRGB24 : kFormatBGR24;
            break;
        case 32:
            ScreenPixelFormat = f.redMask == 0x0000FF ? kFormatRGBX32 : kFormatBGRX32;
            break;
        default:
            ScreenPixelFormat = kFormatPalette8;
            break;
    }
}

void ReleaseScreen() {
    // The 3D device sits on the back buffer, so it goes before the surfaces it uses.
    if (ReleaseScreenDevice) ReleaseScreenDevice();
    FreeAllSprites();
    if (ScreenDirectDraw) ScreenDirectDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    if (ScreenBackBuffer) ScreenBackBuffer->Release();
    if (screen.primary) screen.primary->Release();
    ScreenBackBuffer = nullptr;
    screen.primary = nullptr;
    if (ScreenWindow && screen.cursorHidden) ShowCursor(true);
    screen.cursorHidden = false;
    ShowWindow(ScreenWindow, SW_HIDE);
}

// Steps 4 to 9 of opening; false leaves the release to the caller.
bool SetUpDisplay(std::int32_t width, std::int32_t height, std::int32_t depth, const char* title) {
    if (!ScreenWindow || !ScreenDirectDraw) return false;
    SetWindowText(ScreenWindow, title);
    MoveWindow(ScreenWindow, 0, 0, width, height, true);
    ScreenWidth = width;
    ScreenHeight = height;
    ScreenDepth = depth;
    screen.open = true;  // from here a later CloseScreen has something to close
    ShowCursor(false);
    // This is recorded before the steps below that can fail, so ReleaseScreen shows the cursor
    // again after any failure.
    screen.cursorHidden = true;
    if (ScreenDirectDraw->SetCooperativeLevel(ScreenWindow, kExclusiveFullscreen) != DD_OK) return false;
    if (ScreenDirectDraw->SetDisplayMode(width, height, depth, 0, 0) != DD_OK) return false;
    return CreateFlipChain();
}

// Runs when a flip finds the surface lost. Exclusive mode and the display mode are taken back,
// every surface is restored, and sprites are refilled from their backups.
void Recover() {
    ScreenDirectDraw->SetCooperativeLevel(ScreenWindow, kExclusiveFullscreen);
    ScreenDirectDraw->SetDisplayMode(ScreenWidth, ScreenHeight, ScreenDepth, 0, 0);
    ScreenDirectDraw->RestoreAllSurfaces();
    ShowWindow(ScreenWindow, SW_SHOWMAXIMIZED);
    RestoreAllSprites();
    if (ScreenDepth == 8) {
        Palette* palette = nullptr;
        // GetPalette adds a reference; setting the same palette again reattaches it, and Release
        // drops the extra reference.
        if (screen.primary->GetPalette(&palette) == DD_OK) {
            screen.primary->SetPalette(palette);
            palette->Release();
        }
    }
}

}  // namespace

ObjectRegistry* InitSprite() {
    InitSpriteLibrary();
    if (!CreateScreenWindow()) return nullptr;
    if (!InitKeyboard()) return nullptr;
    screen.initialised = true;
    // initialised is already set, so EndSprite still runs and balances the users count when the
    // display object can't be had.
    if (!AcquireDirectDraw()) return nullptr;
    return SpriteRegistry;
}

std::int32_t OpenScreen(std::int32_t width, std::int32_t height, std::int32_t depth, const char* title) {
    width = Cut16(width);
    height = Cut16(height);
    depth = Cut16(depth);
    // Any screen already open is released first, so OpenScreen can be called again to change mode.
    CloseScreen();
    // On deactivation, sprite pixels are copied to heap backups so Recover can refill them.
    SetDeactivationHook(SaveAllSprites);
    if (!SetUpDisplay(width, height, depth, title)) {
        ReleaseScreen();
        return 0;
    }
    ShowWindow(ScreenWindow, SW_SHOWMAXIMIZED);
    ClearToBlack(ScreenBackBuffer);
    ClearToBlack(screen.primary);
    DetectPixelFormat();
    ScreenActive = true;
    timeBeginPeriod(1);
    screen.timerHeld = true;
    return 1;
}

void FlipBuffers() {
    // Messages are handled first, so a change of activation is seen before the flip.
    PumpMessages();
    // Nothing to present while in the background, or while no screen is open.
    if (!ScreenActive || !screen.primary) return;
    if (screen.primary->Flip(nullptr, DDFLIP_WAIT) == DDERR_SURFACELOST) Recover();
}

HResult ClearScreen(Colour colour) {
    if (!ScreenBackBuffer) return DDERR_SURFACELOST;
    // Colour holds red in the low byte, then green, then blue. At 8 bits or fewer, it is used as
    // the pixel value directly.
    std::uint32_t value =
        ScreenDepth <= 8 ? colour : ColourToPixel(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    BltFx effects{kBltFxSize, value};
    return ScreenBackBuffer->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &effects);
}

void CloseScreen() {
    if (!screen.open) return;
    if (screen.timerHeld) timeEndPeriod(1);
    screen.timerHeld = false;
    ReleaseScreen();
    screen.open = false;
}

void EndSprite() {
    if (!screen.initialised) return;
    ReleaseScreen();
    ReleaseDirectDraw();
    screen.open = false;
    screen.initialised = false;
}

std::uint32_t ColourToPixel(std::int32_t red, std::int32_t green, std::int32_t blue) {
    std::uint32_t r = std::uint32_t(red), g = std::uint32_t(green), b = std::uint32_t(blue);
    switch (ScreenDepth) {
        case 15:
            // Five bits a channel at 15, and 5-6-5 at 16: red 0, green 128 and blue 255 at 16 bits
            // give 31 + 32 * 32 = 1055.
            return b / 8 + (g / 8) * 32 + (r / 8) * 1024;
        case 16:
            return b / 8 + (g / 4) * 32 + (r / 8) * 2048;
        case 24:
        case 32:
            // Formats with red first keep red in the low byte; the others put blue there.
            if (ScreenPixelFormat == kFormatRGB24 || ScreenPixelFormat == kFormatRGBX32)
                return r + g * 256 + b * 65536;
            return b + g * 256 + r * 65536;
        default:
            return 0;
    }
}
