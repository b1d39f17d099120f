#pragma once
// The 3D back end: the 3D interface of the display object and the devices it makes, which
// draw pre-transformed, textured triangle strips into a surface with the software
// rasteriser (platform/rasterizer.h). Sampling (point or linear, wrap or clamp), the texture
// stage of stage 0, the colour key, blending and culling follow platform/raster_rules.h.
// A state the rasteriser cannot apply is refused with an error result and left as it was.
#include <cstdint>
#include <memory>

#include "platform/core/guid.h"
#include "platform/core/result.h"
#include "platform/raster/raster_state.h"

namespace platform {

class DirectDraw;
class Surface;
class Rasterizer;

// Device identifiers. The enumeration reports the software device, then the hardware one,
// both drawn by the same rasteriser.
extern const Guid IID_IDirect3DRGBDevice;
extern const Guid IID_IDirect3DHALDevice;

constexpr HResult D3D_OK = 0;
constexpr HResult D3DENUMRET_CANCEL = 0;
constexpr HResult D3DENUMRET_OK = 1;
constexpr HResult D3DERR_INVALID_DEVICE = static_cast<HResult>(0x88760705u);
constexpr HResult D3DERR_INITFAILED = static_cast<HResult>(0x88760706u);
constexpr HResult D3DERR_SCENE_IN_SCENE = static_cast<HResult>(0x88760730u);
constexpr HResult D3DERR_SCENE_NOT_IN_SCENE = static_cast<HResult>(0x88760731u);
constexpr HResult D3DERR_INVALIDPRIMITIVETYPE = static_cast<HResult>(0x887607D0u);
constexpr HResult D3DERR_INVALIDVERTEXTYPE = static_cast<HResult>(0x887607D1u);
constexpr HResult D3DERR_UNSUPPORTEDCOLOROPERATION = static_cast<HResult>(0x88760819u);
constexpr HResult D3DERR_UNSUPPORTEDCOLORARG = static_cast<HResult>(0x8876081Au);
constexpr HResult D3DERR_UNSUPPORTEDALPHAOPERATION = static_cast<HResult>(0x8876081Bu);
constexpr HResult D3DERR_UNSUPPORTEDALPHAARG = static_cast<HResult>(0x8876081Cu);
constexpr HResult D3DERR_UNSUPPORTEDTEXTUREFILTER = static_cast<HResult>(0x88760822u);
constexpr HResult D3DERR_UNSUPPORTEDSTATE = static_cast<HResult>(0x80004001u);  // E_NOTIMPL

struct DeviceDesc {
    Guid deviceGuid;
    std::uint32_t maxTextureWidth;
    std::uint32_t maxTextureHeight;
};

// Called once per device; return D3DENUMRET_OK to hear of the next one, D3DENUMRET_CANCEL to stop.
using EnumDevicesCallback = HResult (*)(const char* description, const char* name, const DeviceDesc* desc,
                                        void* context);

class Direct3DDevice;

class Direct3D {
  public:
    HResult EnumDevices(EnumDevicesCallback callback, void* context);
    // A device drawing into target, which must be a 3D-capable surface (DDSCAPS_3DDEVICE).
    HResult CreateDevice(const Guid& device, Surface* target, Direct3DDevice** out);
    std::uint32_t AddRef() { return ++references_; }
    std::uint32_t Release();

  private:
    friend HResult CreateDirect3D(DirectDraw*, void**);
    Direct3D() = default;
    ~Direct3D() = default;

    std::uint32_t references_ = 1;
};

class Direct3DDevice {
  public:
    HResult BeginScene();  // fails while a scene is open or the target is lost
    HResult EndScene();
    // SHADEMODE other than Gouraud is refused.
    HResult SetRenderState(std::uint32_t state, std::uint32_t value);
    HResult GetRenderState(std::uint32_t state, std::uint32_t* value) const;
    // Stage 0 takes COLOROP MODULATE of texture and diffuse; ALPHAOP SELECTARG1, SELECTARG2
    // or MODULATE of the same; point or linear MAG/MINFILTER; wrap or clamp addressing. Later
    // stages take only DISABLE. Anything else is refused.
    HResult SetTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t value);
    HResult GetTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t* value) const;
    // The device holds a reference to the texture until another replaces it.
    HResult SetTexture(std::uint32_t stage, Surface* texture);
    // Triangle strips of D3DFVF_TLVERTEX vertices, inside a scene.
    HResult DrawPrimitive(std::uint32_t primitiveType, std::uint32_t vertexFormat, const TLVertex* vertices,
                          std::uint32_t count, std::uint32_t flags);
    std::uint32_t AddRef() { return ++references_; }
    std::uint32_t Release();

    // For the platform's own parts and tests.
    const Guid& DeviceGuid() const { return guid_; }
    Surface* RenderTarget() const { return target_; }
    bool InScene() const { return inScene_; }

  private:
    friend class Direct3D;
    Direct3DDevice(const Guid& guid, Surface* target);
    ~Direct3DDevice();

    Guid guid_;
    Surface* target_;
    std::unique_ptr<Rasterizer> rasterizer_;
    std::uint32_t renderStates_[kRenderStateCount] = {};
    std::uint32_t stageStates_[kTextureStages][kStageStateCount] = {};
    Surface* textures_[kTextureStages] = {};
    std::uint32_t references_ = 1;
    bool inScene_ = false;
};

// Answers the display object's request for its 3D interface. The interface needs nothing from
// the display but the surfaces later handed to it, so it holds no reference to it.
HResult CreateDirect3D(DirectDraw* display, void** object);

// Test switches standing in for a machine without 3D: while set, EnumDevices (and/or
// CreateDevice) fail with D3DERR_INITFAILED. Both start off; a test that sets one clears it.
void SetDirect3DFailures(bool enumerate, bool createDevice);

// Devices alive in the process, for tests.
int LiveDirect3DDeviceCount();

}  // namespace platform
