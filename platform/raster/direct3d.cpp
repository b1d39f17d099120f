/*
 * Provides the 3D interface object and its devices. CreateDirect3D makes the interface;
 * EnumDevices lists the two entries of kDevices, and CreateDevice checks its arguments and builds
 * a Direct3DDevice drawing into a surface. The device stores render and texture-stage states, and
 * CheckStageState screens each stage state before it is stored. DrawPrimitive copies the stored
 * states into a RasterState and hands the strip to the device's Rasterizer. The failure switches
 * and the live-device count are process-wide and shared by every interface and device.
 */
#include "platform/raster/direct3d.h"

#include <new>

#include "platform/display/surface.h"
#include "platform/raster/rasterizer.h"

namespace platform {

const Guid IID_IDirect3DRGBDevice = {
    0xA4665C60, 0x2673, 0x11CF, {0xA3, 0x1A, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56}};
const Guid IID_IDirect3DHALDevice = {
    0x84E63DE0, 0x46AA, 0x11CF, {0x81, 0x6F, 0x00, 0x00, 0xC0, 0x20, 0x15, 0x6E}};

namespace {

// Read afresh by every EnumDevices and CreateDevice call, so a change takes effect on the next
// call.
struct Failures {
    bool enumerate = false;
    bool createDevice = false;
};
Failures failures;
// Raised by each device constructor and lowered by each destructor.
int liveDevices = 0;

// Reported as both the maximum texture width and the maximum texture height of every device.
constexpr std::uint32_t kMaxTextureSide = 16384;

struct KnownDevice {
    const Guid* guid;
    const char* description;
    const char* name;
};
// The order here is the enumeration order, and Known accepts exactly these identifiers; both
// devices draw with the same Rasterizer.
const KnownDevice kDevices[] = {
    {&IID_IDirect3DRGBDevice, "Software rasteriser", "RGB Emulation"},
    {&IID_IDirect3DHALDevice, "Software rasteriser behind the hardware device's name", "Direct3D HAL"},
};

bool Known(const Guid& guid) {
    for (const KnownDevice& d : kDevices) {
        if (*d.guid == guid) return true;
    }
    return false;
}

bool Either(std::uint32_t value, std::uint32_t a, std::uint32_t b) { return value == a || value == b; }

// D3D_OK when the rasteriser applies the stage state as given, else the error to answer with.
HResult CheckStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t value) {
    // Only stage 0 may take operations other than DISABLE.
    const bool first = stage == 0;
    switch (type) {
        case D3DTSS_COLOROP:
            // Stage 0 takes only MODULATE and later stages only DISABLE; setting MODULATE on stage
            // 1, for example, answers UNSUPPORTEDCOLOROPERATION.
            return value == (first ? D3DTOP_MODULATE : D3DTOP_DISABLE) ? D3D_OK
                                                                       : D3DERR_UNSUPPORTEDCOLOROPERATION;
        case D3DTSS_ALPHAOP: {
            const bool applied =
                first ? value == D3DTOP_SELECTARG1 || Either(value, D3DTOP_SELECTARG2, D3DTOP_MODULATE)
                      : value == D3DTOP_DISABLE;
            return applied ? D3D_OK : D3DERR_UNSUPPORTEDALPHAOPERATION;
        }
        case D3DTSS_COLORARG1:
        case D3DTSS_COLORARG2:
        case D3DTSS_ALPHAARG1:
        case D3DTSS_ALPHAARG2: {
            if (!first) return D3D_OK;  // a disabled stage reads no argument
            // ARG1 must be the texture, and ARG2 must be the diffuse or current colour.
            const bool one = type == D3DTSS_COLORARG1 || type == D3DTSS_ALPHAARG1;
            const bool applied = one ? value == D3DTA_TEXTURE : Either(value, D3DTA_DIFFUSE, D3DTA_CURRENT);
            const bool colour = type == D3DTSS_COLORARG1 || type == D3DTSS_COLORARG2;
            // The error depends on whether a colour or an alpha argument was refused.
            return applied ? D3D_OK : colour ? D3DERR_UNSUPPORTEDCOLORARG : D3DERR_UNSUPPORTEDALPHAARG;
        }
        case D3DTSS_MAGFILTER:
            return Either(value, D3DTFG_POINT, D3DTFG_LINEAR) ? D3D_OK : D3DERR_UNSUPPORTEDTEXTUREFILTER;
        case D3DTSS_MINFILTER:
            return Either(value, D3DTFN_POINT, D3DTFN_LINEAR) ? D3D_OK : D3DERR_UNSUPPORTEDTEXTUREFILTER;
        case D3DTSS_MIPFILTER:  // textures have one level, which every mip filter reads
            return value >= D3DTFP_NONE && value <= D3DTFP_LINEAR ? D3D_OK : D3DERR_UNSUPPORTEDTEXTUREFILTER;
        case D3DTSS_ADDRESS:
        case D3DTSS_ADDRESSU:
        case D3DTSS_ADDRESSV:
            // Every addressing state, whether combined or per axis, takes only wrap or clamp.
            return Either(value, D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP) ? D3D_OK : D3DERR_UNSUPPORTEDSTATE;
        default:
            // State types not listed are accepted without checks.
            return D3D_OK;
    }
}

}  // namespace

HResult CreateDirect3D(DirectDraw*, void** object) {
    if (!object) return E_INVALIDARG;
    *object = new (std::nothrow) Direct3D;
    return *object ? D3D_OK : E_OUTOFMEMORY;
}

// Sets both switches at once, so clearing one means passing false for the other as well.
void SetDirect3DFailures(bool enumerate, bool createDevice) { failures = {enumerate, createDevice}; }

int LiveDirect3DDeviceCount() { return liveDevices; }

std::uint32_t Direct3D::Release() {
    // The object deletes itself when the count reaches zero, and the count left is returned.
    std::uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
}

HResult Direct3D::EnumDevices(EnumDevicesCallback callback, void* context) {
    if (!callback) return E_INVALIDARG;
    // A null callback is reported before the failure switch is consulted.
    if (failures.enumerate) return D3DERR_INITFAILED;
    for (const KnownDevice& d : kDevices) {
        DeviceDesc desc{*d.guid, kMaxTextureSide, kMaxTextureSide};
        // Any answer other than D3DENUMRET_OK stops the listing; the call still returns D3D_OK.
        if (callback(d.description, d.name, &desc, context) != D3DENUMRET_OK) break;
    }
    return D3D_OK;
}

HResult Direct3D::CreateDevice(const Guid& device, Surface* target, Direct3DDevice** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    // The checks run in a fixed order: the failure switch, then the device identifier, then the
    // target's capability, then whether the target is lost.
    if (failures.createDevice) return D3DERR_INITFAILED;
    if (!Known(device)) return D3DERR_INVALID_DEVICE;
    if (!target || !(target->Caps() & DDSCAPS_3DDEVICE)) return E_INVALIDARG;
    if (target->Lost()) return DDERR_SURFACELOST;
    // The device takes its own reference on the target in its constructor and is returned with one
    // reference, owned by the caller.
    auto* made = new (std::nothrow) Direct3DDevice(device, target);
    if (!made) return E_OUTOFMEMORY;
    *out = made;
    return D3D_OK;
}

Direct3DDevice::Direct3DDevice(const Guid& guid, Surface* target)
    : guid_(guid), target_(target), rasterizer_(std::make_unique<Rasterizer>()) {
    // The device holds this reference until its destructor, so the target outlives the device.
    target_->AddRef();
    ++liveDevices;
    // Other render states start at zero from the member initialiser, so blending and the colour
    // key start off. Source ONE and destination ZERO write the stage output unchanged, and culling
    // starts as CCW.
    renderStates_[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = 1;
    renderStates_[D3DRENDERSTATE_SHADEMODE] = 2;  // Gouraud
    renderStates_[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    renderStates_[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    renderStates_[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    for (std::uint32_t stage = 0; stage < kTextureStages; ++stage) {
        std::uint32_t* s = stageStates_[stage];
        // Each default is a value CheckStageState accepts, so reading a state back and setting it
        // again succeeds.
        s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        s[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        s[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        s[D3DTSS_MAGFILTER] = D3DTFG_POINT;
        s[D3DTSS_MINFILTER] = D3DTFN_POINT;
        s[D3DTSS_MIPFILTER] = D3DTFP_NONE;
        s[D3DTSS_ADDRESS] = s[D3DTSS_ADDRESSU] = s[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    }
}

Direct3DDevice::~Direct3DDevice() {
    // Releases every texture still bound, then the target, mirroring the references the
    // constructor and SetTexture took.
    for (Surface*& texture : textures_) {
        if (texture) texture->Release();
        texture = nullptr;
    }
    target_->Release();
    --liveDevices;
}

std::uint32_t Direct3DDevice::Release() {
    std::uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
}

HResult Direct3DDevice::BeginScene() {
    if (inScene_) return D3DERR_SCENE_IN_SCENE;
    // A lost target is refused only when a scene begins; EndScene does not check it.
    if (target_->Lost()) return DDERR_SURFACELOST;
    inScene_ = true;
    return D3D_OK;
}

HResult Direct3DDevice::EndScene() {
    if (!inScene_) return D3DERR_SCENE_NOT_IN_SCENE;
    inScene_ = false;
    return D3D_OK;
}

HResult Direct3DDevice::SetRenderState(std::uint32_t state, std::uint32_t value) {
    if (state >= kRenderStateCount) return E_INVALIDARG;
    // Shade mode is the only render state whose value is checked; any other state in range is
    // stored as given.
    if (state == D3DRENDERSTATE_SHADEMODE && value != D3DSHADE_GOURAUD) return D3DERR_UNSUPPORTEDSTATE;
    renderStates_[state] = value;
    return D3D_OK;
}

HResult Direct3DDevice::GetRenderState(std::uint32_t state, std::uint32_t* value) const {
    if (state >= kRenderStateCount || !value) return E_INVALIDARG;
    *value = renderStates_[state];
    return D3D_OK;
}

HResult Direct3DDevice::SetTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t value) {
    if (stage >= kTextureStages || type >= kStageStateCount) return E_INVALIDARG;
    // A refused value leaves the stored state unchanged.
    if (HResult refused = CheckStageState(stage, type, value); refused != D3D_OK) return refused;
    stageStates_[stage][type] = value;
    // Setting ADDRESS also sets U and V. Setting U or V alone leaves ADDRESS as it was, and
    // drawing reads only U and V.
    if (type == D3DTSS_ADDRESS)
        stageStates_[stage][D3DTSS_ADDRESSU] = stageStates_[stage][D3DTSS_ADDRESSV] = value;
    return D3D_OK;
}

HResult Direct3DDevice::GetTextureStageState(std::uint32_t stage, std::uint32_t type,
                                             std::uint32_t* value) const {
    if (stage >= kTextureStages || type >= kStageStateCount || !value) return E_INVALIDARG;
    *value = stageStates_[stage][type];
    return D3D_OK;
}

HResult Direct3DDevice::SetTexture(std::uint32_t stage, Surface* texture) {
    if (stage >= kTextureStages) return E_INVALIDARG;
    // The new texture is referenced before the old one is released, so binding the same texture
    // again never drops its count to zero in between.
    if (texture) texture->AddRef();
    if (textures_[stage]) textures_[stage]->Release();
    textures_[stage] = texture;
    return D3D_OK;
}

HResult Direct3DDevice::DrawPrimitive(std::uint32_t primitiveType, std::uint32_t vertexFormat,
                                      const TLVertex* vertices, std::uint32_t count, std::uint32_t) {
    // The trailing flags argument is ignored, and count is passed on as given.
    if (!inScene_) return D3DERR_SCENE_NOT_IN_SCENE;
    if (primitiveType != D3DPT_TRIANGLESTRIP) return D3DERR_INVALIDPRIMITIVETYPE;
    if (vertexFormat != D3DFVF_TLVERTEX) return D3DERR_INVALIDVERTEXTYPE;
    if (!vertices) return E_INVALIDARG;
    // Only the stage 0 texture is drawn, because later stages can only be disabled.
    Surface* texture = textures_[0];
    // Loss is checked before busy, so a surface that is both lost and busy reports SURFACELOST.
    if (target_->Lost() || (texture && texture->Lost())) return DDERR_SURFACELOST;
    if (target_->Busy() || (texture && texture->Busy())) return DDERR_SURFACEBUSY;
    // A fresh snapshot is made for each call. The enable states count as on when non-zero, and the
    // colour operation is not copied because only MODULATE can be stored.
    RasterState state;
    state.target = target_;
    state.texture = texture;
    state.blend = renderStates_[D3DRENDERSTATE_ALPHABLENDENABLE] != 0;
    state.srcBlend = renderStates_[D3DRENDERSTATE_SRCBLEND];
    state.destBlend = renderStates_[D3DRENDERSTATE_DESTBLEND];
    state.colorKey = renderStates_[D3DRENDERSTATE_COLORKEYENABLE] != 0;
    state.cullMode = renderStates_[D3DRENDERSTATE_CULLMODE];
    state.alphaOp = stageStates_[0][D3DTSS_ALPHAOP];
    state.magFilter = stageStates_[0][D3DTSS_MAGFILTER];
    state.minFilter = stageStates_[0][D3DTSS_MINFILTER];
    state.clampU = stageStates_[0][D3DTSS_ADDRESSU] == D3DTADDRESS_CLAMP;
    state.clampV = stageStates_[0][D3DTSS_ADDRESSV] == D3DTADDRESS_CLAMP;
    rasterizer_->DrawStrip(state, vertices, count);
    return D3D_OK;
}

}  // namespace platform
