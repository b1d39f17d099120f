#pragma once
// What a 3D draw reads: the pre-transformed vertex, the render and texture-stage states that
// change pixels, and their numbers.
#include <cstdint>

namespace platform {

class Surface;

// A transformed and lit vertex: screen position with reciprocal w, ARGB diffuse and specular,
// one texture coordinate pair.
struct TLVertex {
    float sx;
    float sy;
    float sz;
    float rhw;
    std::uint32_t color;
    std::uint32_t specular;
    float tu;
    float tv;
};
static_assert(sizeof(TLVertex) == 32);

constexpr std::uint32_t D3DFVF_TLVERTEX = 0x1C4;
constexpr std::uint32_t D3DPT_TRIANGLESTRIP = 5;

// Render states; any other number is accepted and kept.
constexpr std::uint32_t D3DRENDERSTATE_TEXTUREPERSPECTIVE = 4;
constexpr std::uint32_t D3DRENDERSTATE_SHADEMODE = 9;
constexpr std::uint32_t D3DRENDERSTATE_SRCBLEND = 19;
constexpr std::uint32_t D3DRENDERSTATE_DESTBLEND = 20;
constexpr std::uint32_t D3DRENDERSTATE_CULLMODE = 22;
constexpr std::uint32_t D3DRENDERSTATE_ALPHABLENDENABLE = 27;
constexpr std::uint32_t D3DRENDERSTATE_COLORKEYENABLE = 41;
constexpr std::uint32_t kRenderStateCount = 256;

constexpr std::uint32_t D3DCULL_NONE = 1;
constexpr std::uint32_t D3DCULL_CW = 2;
constexpr std::uint32_t D3DCULL_CCW = 3;

constexpr std::uint32_t D3DBLEND_ZERO = 1;
constexpr std::uint32_t D3DBLEND_ONE = 2;
constexpr std::uint32_t D3DBLEND_SRCCOLOR = 3;
constexpr std::uint32_t D3DBLEND_INVSRCCOLOR = 4;
constexpr std::uint32_t D3DBLEND_SRCALPHA = 5;
constexpr std::uint32_t D3DBLEND_INVSRCALPHA = 6;
constexpr std::uint32_t D3DBLEND_DESTALPHA = 7;
constexpr std::uint32_t D3DBLEND_INVDESTALPHA = 8;
constexpr std::uint32_t D3DBLEND_DESTCOLOR = 9;
constexpr std::uint32_t D3DBLEND_INVDESTCOLOR = 10;
constexpr std::uint32_t D3DBLEND_SRCALPHASAT = 11;
constexpr std::uint32_t D3DBLEND_BOTHSRCALPHA = 12;
constexpr std::uint32_t D3DBLEND_BOTHINVSRCALPHA = 13;

// Texture-stage states; any other type below kStageStateCount is accepted and kept.
constexpr std::uint32_t D3DTSS_COLOROP = 1;
constexpr std::uint32_t D3DTSS_COLORARG1 = 2;
constexpr std::uint32_t D3DTSS_COLORARG2 = 3;
constexpr std::uint32_t D3DTSS_ALPHAOP = 4;
constexpr std::uint32_t D3DTSS_ALPHAARG1 = 5;
constexpr std::uint32_t D3DTSS_ALPHAARG2 = 6;
constexpr std::uint32_t D3DTSS_ADDRESS = 12;  // sets ADDRESSU and ADDRESSV
constexpr std::uint32_t D3DTSS_ADDRESSU = 13;
constexpr std::uint32_t D3DTSS_ADDRESSV = 14;
constexpr std::uint32_t D3DTSS_MAGFILTER = 16;
constexpr std::uint32_t D3DTSS_MINFILTER = 17;
constexpr std::uint32_t D3DTSS_MIPFILTER = 18;
constexpr std::uint32_t kStageStateCount = 32;
constexpr std::uint32_t kTextureStages = 8;

constexpr std::uint32_t D3DTOP_DISABLE = 1;
constexpr std::uint32_t D3DTOP_SELECTARG1 = 2;
constexpr std::uint32_t D3DTOP_SELECTARG2 = 3;
constexpr std::uint32_t D3DTOP_MODULATE = 4;
constexpr std::uint32_t D3DTA_DIFFUSE = 0;
constexpr std::uint32_t D3DTA_CURRENT = 1;
constexpr std::uint32_t D3DTA_TEXTURE = 2;
constexpr std::uint32_t D3DTFG_POINT = 1;
constexpr std::uint32_t D3DTFG_LINEAR = 2;
constexpr std::uint32_t D3DTFN_POINT = 1;
constexpr std::uint32_t D3DTFN_LINEAR = 2;
constexpr std::uint32_t D3DTFP_NONE = 1;
constexpr std::uint32_t D3DTFP_LINEAR = 3;
constexpr std::uint32_t D3DTADDRESS_WRAP = 1;
constexpr std::uint32_t D3DTADDRESS_CLAMP = 3;
constexpr std::uint32_t D3DSHADE_GOURAUD = 2;

// The states one draw depends on.
struct RasterState {
    Surface* target = nullptr;
    const Surface* texture = nullptr;  // null: every texel reads white, alpha 1
    bool blend = false;                // ALPHABLENDENABLE
    std::uint32_t srcBlend = D3DBLEND_ONE;
    std::uint32_t destBlend = D3DBLEND_ZERO;
    bool colorKey = false;  // COLORKEYENABLE: texels matching the texture's source key are discarded
    std::uint32_t cullMode = D3DCULL_CCW;
    std::uint32_t alphaOp = D3DTOP_SELECTARG1;  // stage 0
    // Stage 0 sampling: point or linear, chosen per triangle by whether it magnifies; each
    // texture axis wraps or clamps.
    std::uint32_t magFilter = D3DTFG_POINT;
    std::uint32_t minFilter = D3DTFN_POINT;
    bool clampU = false;
    bool clampV = false;
};

}  // namespace platform
