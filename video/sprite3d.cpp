/*
 * Builds 3D sprites from texture sprites and draws them as screen-space quads through the 3D
 * device. InitSprite3D takes the 3D interface from ScreenDirectDraw. Start3D makes the device
 * lazily through MakeDevice, which hooks ReleaseDevice into ReleaseScreenDevice, so a closed
 * screen drops the device and the next Start3D makes a new one. Each record keeps four vertices
 * placed relative to the origin. ZoomSprite3D and RotateSprite3D rewrite those vertices, and
 * DisplaySprite3D moves a copy of them to the draw position. The expected order of calls is
 * InitSprite3D, CreateSprite3D, then DisplaySprite3D between Start3D and Stop3D, with
 * FreeAllSprites3D at the end.
 */
#include "video/sprite3d.h"

#include <cmath>

#include "video/screen.h"
#include "video/sprite.h"

using namespace platform;

ObjectRegistry* Sprite3DRegistry = nullptr;

namespace {

// State shared by every function here. colorKeyOn mirrors the device's colour-key state, so
// DisplaySprite3D only sets it when a sprite needs the other value.
struct Library {
    Direct3D* direct3d;
    Guid device;
    Direct3DDevice* renderer;
    bool inScene;
    bool colorKeyOn;  // what COLORKEYENABLE was last set to
};
Library library;

// Enumeration callback: context is the Guid to fill, and each call overwrites it.
HResult RememberDevice(const char*, const char*, const DeviceDesc* desc, void* context) {
    *static_cast<Guid*>(context) = desc->deviceGuid;
    return D3DENUMRET_OK;  // the last device reported is the one used
}

// Registered with the screen as ReleaseScreenDevice and unregistered here. Clearing inScene keeps
// Stop3D from ending a scene on a device that no longer exists.
void ReleaseDevice() {
    if (library.renderer) library.renderer->Release();
    library.renderer = nullptr;
    library.inScene = false;
    ReleaseScreenDevice = nullptr;
}

// The device renders into ScreenBackBuffer. When enumeration fails, the software RGB device is
// used instead.
bool MakeDevice() {
    if (!library.direct3d || !ScreenBackBuffer) return false;
    if (library.direct3d->EnumDevices(RememberDevice, &library.device) != D3D_OK) {
        library.device = IID_IDirect3DRGBDevice;
    }
    if (library.direct3d->CreateDevice(library.device, ScreenBackBuffer, &library.renderer) != D3D_OK)
        return false;
    ReleaseScreenDevice = ReleaseDevice;
    return true;
}

// Places the quad axis-aligned at the origin in strip order; width 64 and height 32 give (0,0),
// (64,0), (0,32), (64,32). Texture coordinates are left alone, so the whole texture stretches to
// the new size.
void SetCorners(Sprite3DRecord* s, std::int32_t width, std::int32_t height) {
    const float w = float(width), h = float(height);
    s->vertices[0].sx = 0, s->vertices[0].sy = 0;
    s->vertices[1].sx = w, s->vertices[1].sy = 0;
    s->vertices[2].sx = 0, s->vertices[2].sy = h;
    s->vertices[3].sx = w, s->vertices[3].sy = h;
}

}  // namespace

// A repeat call releases the earlier interface before querying a new one. With no
// ScreenDirectDraw, object stays null and the result is 0.
std::int32_t InitSprite3D() {
    Sprite3DRegistry = NewObjectRegistry(sizeof(Sprite3DRecord), 64, FreeSprite3D);
    if (library.direct3d) library.direct3d->Release();
    library.direct3d = nullptr;
    library.inScene = false;
    void* object = nullptr;
    if (ScreenDirectDraw) ScreenDirectDraw->QueryInterface(IID_IDirect3D7, &object);
    library.direct3d = static_cast<Direct3D*>(object);
    return Sprite3DRegistry && library.direct3d ? 1 : 0;
}

Sprite3DRecord* FindSprite3D(ObjectNumber sprite3d) {
    return static_cast<Sprite3DRecord*>(GetObject(Sprite3DRegistry, sprite3d));
}

Direct3DDevice* Sprite3DDevice() { return library.renderer; }

Sprite3DHandle CreateSprite3D(ObjectNumber number, ObjectNumber sprite) {
    if (!Sprite3DRegistry) return 0;
    // The sprite is checked before a record is taken, so a 3D sprite already stored under the
    // number stays as it was when the sprite can't be used.
    const SpriteRecord* source = FindSprite(sprite);
    // A memory sprite (depth -2) holds a plain pixel block, not a surface that could serve as a
    // texture.
    if (!source || !(source->flags & kSpriteTexture) || !source->surface || source->depth == -2) return 0;
    auto* surface = static_cast<Surface*>(source->surface);
    const float w = float(source->width), h = float(source->height);
    // Texture coordinates run from 0 to 1 across the quad, so the whole surface is mapped. Opaque
    // white vertex colours let DisplaySprite3D set alpha alone through its mask.
    const Sprite3DRecord made{surface,
                              {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                               {w, 0, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                               {0, h, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                               {w, h, 0, 1, 0xFFFFFFFF, 0, 1, 1}},
                              source->width,
                              source->height,
                              0,
                              source->flags};
    auto* record = static_cast<Sprite3DRecord*>(AllocateObject(Sprite3DRegistry, number));
    if (!record) return 0;
    // Its own reference: the texture outlives the sprite being replaced or the screen closing.
    surface->AddRef();
    *record = made;
    return reinterpret_cast<Sprite3DHandle>(record);
}

// Releases the reference CreateSprite3D added, then frees the registry slot.
void FreeSprite3D(ObjectNumber sprite3d) {
    Sprite3DRecord* s = FindSprite3D(sprite3d);
    if (!s) return;
    s->surface->Release();
    FreeObjectSlot(Sprite3DRegistry, sprite3d);
}

void FreeAllSprites3D() {
    if (!Sprite3DRegistry) return;
    ForEachObject(
        Sprite3DRegistry,
        [](ObjectNumber number, void*, void*) {
            FreeSprite3D(number);
            return true;
        },
        nullptr);
    Sprite3DRegistry = nullptr;  // its memory goes with MainHeap
    if (library.direct3d) library.direct3d->Release();
    library.direct3d = nullptr;
}

// Stored vertices stay at the origin; each draw offsets a copy. For example, alpha 128 gives a
// mask of 0x80FFFFFF, which turns the white 0xFFFFFFFF into 0x80FFFFFF.
void DisplaySprite3D(ObjectNumber sprite3d, std::int32_t x, std::int32_t y, std::int32_t alpha) {
    Sprite3DRecord* s = FindSprite3D(sprite3d);
    Direct3DDevice* device = library.renderer;
    if (!s || !device) return;
    TLVertex quad[4];
    const std::uint32_t mask =
        (std::uint32_t(alpha) << 24) | 0x00FFFFFF;  // only alpha's low 8 bits reach the colour
    for (int k = 0; k < 4; ++k) {
        quad[k] = s->vertices[k];
        quad[k].sx += float(x);
        quad[k].sy += float(y);
        quad[k].color &= mask;
    }
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
    device->SetTexture(0, s->surface);
    // Alpha-channel sprites draw with the colour key off and take texture alpha times vertex
    // alpha. Other sprites use the colour key and ignore the texture's alpha.
    const bool alphaChannel = (s->flags & kSpriteAlpha) != 0;
    if (alphaChannel == library.colorKeyOn) {
        library.colorKeyOn = !alphaChannel;
        device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, library.colorKeyOn ? 1 : 0);
    }
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaChannel ? D3DTOP_MODULATE : D3DTOP_SELECTARG2);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, quad, 4, 0);
}

// Rebuilding the corners drops any rotation, but the stored angle is kept for later relative
// turns.
void ZoomSprite3D(ObjectNumber sprite3d, std::int32_t width, std::int32_t height) {
    Sprite3DRecord* s = FindSprite3D(sprite3d);
    if (!s) return;
    s->width = static_cast<std::int16_t>(width);
    s->height = static_cast<std::int16_t>(height);
    SetCorners(s, width, height);
}

void RotateSprite3D(ObjectNumber sprite3d, std::int32_t angle, std::int32_t mode) {
    Sprite3DRecord* s = FindSprite3D(sprite3d);
    if (!s) return;
    // Half sizes use integer division, so for a 65-pixel width hw is 32.
    const std::int32_t hw = s->width / 2, hh = s->height / 2;
    if (mode != 0) {
        // Wraps like the 32-bit sum it is, whatever the caller passes.
        angle = static_cast<std::int32_t>(static_cast<std::uint32_t>(angle) +
                                          static_cast<std::uint32_t>(s->angle));
        s->angle = static_cast<std::int16_t>(angle);
    } else {
        s->angle = 0;  // a later relative rotation counts from 0
    }
    // The approximate constants are part of the result: 0.017452 per degree, 1.57068 per corner.
    float t = static_cast<float>((angle % 360 - 90) * 0.017452);
    // The corners are walked clockwise, each a quarter turn past the last, while the vertex array
    // stays in strip order.
    static constexpr int kCorner[4] = {0, 1, 3, 2};  // top-left, top-right, bottom-right, bottom-left
    for (int k = 0; k < 4; ++k) {
        const double c = static_cast<float>(std::cos(double(t))),
                     sn = static_cast<float>(std::sin(double(t)));
        TLVertex& v = s->vertices[kCorner[k]];
        v.sx = static_cast<float>(std::trunc(hw * c + hh * sn + hw));
        v.sy = static_cast<float>(std::trunc(hw * sn - hh * c + hh));
        t = static_cast<float>(t + 1.57068);
    }
}

// Every scene resets blending to source alpha over inverse source alpha and turns the colour key
// on. A failed BeginScene leaves inScene false, so Stop3D then does nothing.
std::int32_t Start3D() {
    if (!library.renderer && !MakeDevice()) return 0;
    Direct3DDevice* device = library.renderer;
    if (device->BeginScene() != D3D_OK) return 0;
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 1);
    library.colorKeyOn = true;
    library.inScene = true;
    return 1;
}

void Stop3D() {
    if (!library.inScene) return;
    if (library.renderer) library.renderer->EndScene();
    library.inScene = false;
}

// Values pass through unchecked. Start3D resets both blend factors, so the mode must be set after
// Start3D to last through a scene.
void Sprite3DBlendingMode(std::int32_t source, std::int32_t destination) {
    if (!library.renderer) return;
    library.renderer->SetRenderState(D3DRENDERSTATE_SRCBLEND, std::uint32_t(source));
    library.renderer->SetRenderState(D3DRENDERSTATE_DESTBLEND, std::uint32_t(destination));
}
