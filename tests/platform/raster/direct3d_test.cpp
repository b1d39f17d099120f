// The 3D interface and its devices: enumeration, creation and its failures, scenes, states,
// texture references and the checks before a draw.
#include "platform/raster/direct3d.h"

#include <vector>

#include "tests/platform/raster/raster_fixture.h"

using namespace platform;

namespace {

// Adds to the display fixture a Direct3D interface, taken from the display by QueryInterface, and
// a single device slot that TearDown releases; a test that makes more devices must release the
// others itself.
class Direct3DTest : public RasterTest {
  protected:
    void SetUp() override {
        RasterTest::SetUp();
        void* object = nullptr;
        ASSERT_EQ(display->QueryInterface(IID_IDirect3D7, &object), DD_OK);
        direct3d = static_cast<Direct3D*>(object);
    }
    // The device goes before the Direct3D object, and both go before the base TearDown releases
    // the surfaces the device still references; clearing the failure switches keeps one test's
    // setting from reaching the next.
    void TearDown() override {
        if (device) device->Release();
        direct3d->Release();
        SetDirect3DFailures(false, false);
        RasterTest::TearDown();
    }
    // Stores the new device in the fixture's slot, overwriting any earlier one without releasing
    // it.
    Direct3DDevice* MakeDevice(Surface* target) {
        EXPECT_EQ(direct3d->CreateDevice(IID_IDirect3DRGBDevice, target, &device), D3D_OK);
        return device;
    }

    Direct3D* direct3d = nullptr;
    Direct3DDevice* device = nullptr;
};

// Reaches Collect through EnumDevices's context pointer: guids gathers each reported device, and
// stopAfter is how many to accept before asking the enumeration to stop.
struct Reported {
    std::vector<Guid> guids;
    std::size_t stopAfter;
};

// Returns cancel as soon as the count reaches stopAfter. With stopAfter 1, the first guid makes
// the size 1, and 1 < 1 fails, so enumeration stops after one device; with 99 it never cancels.
HResult Collect(const char*, const char*, const DeviceDesc* desc, void* context) {
    auto* reported = static_cast<Reported*>(context);
    reported->guids.push_back(desc->deviceGuid);
    return reported->guids.size() < reported->stopAfter ? D3DENUMRET_OK : D3DENUMRET_CANCEL;
}

TEST_F(Direct3DTest, EnumerationReportsTheSoftwareDeviceFirst) {
    Reported all{{}, 99};
    ASSERT_EQ(direct3d->EnumDevices(Collect, &all), D3D_OK);
    ASSERT_EQ(all.guids.size(), 2u);
    EXPECT_TRUE(all.guids[0] == IID_IDirect3DRGBDevice);
    EXPECT_TRUE(all.guids[1] == IID_IDirect3DHALDevice);
    Reported first{{}, 1};
    ASSERT_EQ(direct3d->EnumDevices(Collect, &first), D3D_OK);
    EXPECT_EQ(first.guids.size(), 1u);  // the callback's cancel is obeyed
}

TEST_F(Direct3DTest, FailureSwitches) {
    Surface* target = MakeSurface(8, 8, Bgrx32());
    Reported all{{}, 99};
    // The first switch fails enumeration before any callback runs, leaving the list empty; the
    // second fails device creation and leaves the out pointer null.
    SetDirect3DFailures(true, false);
    EXPECT_EQ(direct3d->EnumDevices(Collect, &all), D3DERR_INITFAILED);
    EXPECT_TRUE(all.guids.empty());
    SetDirect3DFailures(false, true);
    EXPECT_EQ(direct3d->CreateDevice(IID_IDirect3DRGBDevice, target, &device), D3DERR_INITFAILED);
    EXPECT_EQ(device, nullptr);
    // With both switches off, the hardware identifier also yields a device, kept in the fixture
    // slot for TearDown.
    SetDirect3DFailures(false, false);
    EXPECT_EQ(direct3d->CreateDevice(IID_IDirect3DHALDevice, target, &device), D3D_OK);
    EXPECT_TRUE(device->DeviceGuid() == IID_IDirect3DHALDevice);
}

TEST_F(Direct3DTest, DevicesNeedAKnownIdentifierAndA3DSurface) {
    Surface* target = MakeSurface(8, 8, Bgrx32());
    // Refused in turn: an identifier that names no device, a null target, then a plain off-screen
    // surface lacking DDSCAPS_3DDEVICE.
    EXPECT_EQ(direct3d->CreateDevice(IID_IDirectDraw7, target, &device), D3DERR_INVALID_DEVICE);
    EXPECT_EQ(direct3d->CreateDevice(IID_IDirect3DRGBDevice, nullptr, &device), E_INVALIDARG);
    SurfaceDesc desc{};
    desc.size = kSurfaceDescSize;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.width = desc.height = 8;
    desc.pixelFormat = Bgrx32();
    desc.caps.caps = DDSCAPS_OFFSCREENPLAIN;
    Surface* plain = nullptr;
    ASSERT_EQ(display->CreateSurface(&desc, &plain, nullptr), DD_OK);
    // Recorded so the fixture's TearDown releases it with the other surfaces.
    surfaces.push_back(plain);
    EXPECT_EQ(direct3d->CreateDevice(IID_IDirect3DRGBDevice, plain, &device), E_INVALIDARG);
    EXPECT_EQ(device, nullptr);
}

TEST_F(Direct3DTest, DeviceHoldsItsTargetAndTexture) {
    Surface* target = MakeSurface(8, 8, Bgrx32());
    Surface* texture = MakeSurface(4, 4, Bgrx32());
    // Compared with the count taken before, so devices alive elsewhere do not affect the check.
    const int devices = LiveDirect3DDeviceCount();
    MakeDevice(target);
    EXPECT_EQ(LiveDirect3DDeviceCount(), devices + 1);
    EXPECT_EQ(device->RenderTarget(), target);
    EXPECT_EQ(device->SetTexture(0, texture), D3D_OK);
    EXPECT_EQ(texture->AddRef(), 3u);  // the test's, the device's, this one
    texture->Release();
    // Clearing the stage drops the device's reference, so the next AddRef returns 2: the fixture's
    // list plus this call.
    EXPECT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    EXPECT_EQ(texture->AddRef(), 2u);
    texture->Release();
    // The device holds the render target too: the fixture, the device and this AddRef make 3.
    EXPECT_EQ(target->AddRef(), 3u);
    target->Release();
    device->Release();
    // Cleared so TearDown does not release the device a second time.
    device = nullptr;
    EXPECT_EQ(LiveDirect3DDeviceCount(), devices);
    EXPECT_EQ(target->AddRef(), 2u);
    target->Release();
}

TEST_F(Direct3DTest, DefaultStates) {
    MakeDevice(MakeSurface(8, 8, Bgrx32()));
    struct State {
        std::uint32_t state;
        std::uint32_t value;
    };
    const State states[] = {{D3DRENDERSTATE_ALPHABLENDENABLE, 0},
                            {D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE},
                            {D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO},
                            {D3DRENDERSTATE_COLORKEYENABLE, 0},
                            {D3DRENDERSTATE_CULLMODE, D3DCULL_CCW}};
    for (const State& s : states) {
        // Primed with 99 so that a call which leaves the value unwritten shows up as a mismatch.
        std::uint32_t value = 99;
        EXPECT_EQ(device->GetRenderState(s.state, &value), D3D_OK);
        EXPECT_EQ(value, s.value) << "render state " << s.state;
    }
    std::uint32_t op = 0;
    device->GetTextureStageState(0, D3DTSS_ALPHAOP, &op);
    EXPECT_EQ(op, D3DTOP_SELECTARG1);
    device->GetTextureStageState(1, D3DTSS_ALPHAOP, &op);
    EXPECT_EQ(op, D3DTOP_DISABLE);
    // The counts themselves, one past the last index, are out of range and refused.
    EXPECT_EQ(device->SetRenderState(kRenderStateCount, 1), E_INVALIDARG);
    EXPECT_EQ(device->SetTextureStageState(kTextureStages, D3DTSS_ALPHAOP, 1), E_INVALIDARG);
}

TEST_F(Direct3DTest, ScenesAndDrawChecks) {
    Surface* target = MakeSurface(8, 8, Bgrx32());
    MakeDevice(target);
    TLVertex v[4];
    Quad(v, 0, 0, 8, 8, 0xFF204060);
    // Outside a scene, both a draw and an EndScene are refused; inside one, a second BeginScene is
    // refused.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0),
              D3DERR_SCENE_NOT_IN_SCENE);
    EXPECT_EQ(device->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_SCENE_IN_SCENE);
    // A primitive type of 4 and a vertex format other than D3DFVF_TLVERTEX are refused, and the
    // 8×8 target keeps all 64 pixels at zero.
    EXPECT_EQ(device->DrawPrimitive(4, D3DFVF_TLVERTEX, v, 4, 0), D3DERR_INVALIDPRIMITIVETYPE);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0x144, v, 4, 0), D3DERR_INVALIDVERTEXTYPE);
    EXPECT_EQ(Count(target, 0), 64);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0), D3D_OK);
    // The quad covers all 64 pixels. The top byte of the vertex colour does not reach the target,
    // whose format has no alpha mask, so each pixel reads 0x00204060.
    EXPECT_EQ(Count(target, 0x00204060), 64);
    EXPECT_EQ(device->EndScene(), D3D_OK);
}

TEST_F(Direct3DTest, LockedTargetIsNotDrawn) {
    Surface* target = MakeSurface(8, 8, Bgrx32());
    MakeDevice(target);
    TLVertex v[4];
    Quad(v, 0, 0, 8, 8, 0xFF204060);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    SurfaceDesc desc{};
    desc.size = kSurfaceDescSize;
    // While the target is locked, the draw returns DDERR_SURFACEBUSY and writes nothing, as the
    // count of 64 zero pixels after Unlock shows.
    ASSERT_EQ(target->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0), DDERR_SURFACEBUSY);
    target->Unlock(nullptr);
    EXPECT_EQ(Count(target, 0), 64);
    device->EndScene();
}

// The display taken away: a display-memory target refuses scenes, a lost texture refuses
// draws into a system-memory target.
TEST_F(Direct3DTest, LostSurfacesAreNotDrawn) {
    // Builds an 8×8 surface with only the given caps and records it for release in TearDown.
    auto make = [&](std::uint32_t caps) {
        SurfaceDesc desc{};
        desc.size = kSurfaceDescSize;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.width = desc.height = 8;
        desc.pixelFormat = Bgrx32();
        desc.caps.caps = caps;
        Surface* s = nullptr;
        EXPECT_EQ(display->CreateSurface(&desc, &s, nullptr), DD_OK);
        surfaces.push_back(s);
        return s;
    };
    // Without DDSCAPS_SYSTEMMEMORY, the first target and the texture are display surfaces; the
    // second target is in system memory.
    Surface* shown = make(DDSCAPS_3DDEVICE);
    Surface* kept = make(DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY);
    Surface* texture = make(DDSCAPS_TEXTURE);
    Direct3DDevice* other = nullptr;
    // This second device sits outside the fixture slot, so it is released by hand below.
    ASSERT_EQ(direct3d->CreateDevice(IID_IDirect3DRGBDevice, shown, &other), D3D_OK);
    MakeDevice(kept);
    LoseDisplay();
    EXPECT_EQ(other->BeginScene(), DDERR_SURFACELOST);
    other->Release();
    TLVertex v[4];
    Quad(v, 0, 0, 8, 8);
    // The system-memory target still begins a scene, but drawing with the lost texture bound
    // returns DDERR_SURFACELOST and leaves all 64 pixels at zero.
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    device->SetTexture(0, texture);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0), DDERR_SURFACELOST);
    EXPECT_EQ(Count(kept, 0), 64);
    device->SetTexture(0, nullptr);
    device->EndScene();
}

}  // namespace

namespace {

// Every stage state the device keeps is either applied by the rasteriser or refused with an
// error, leaving the state as it was.
TEST_F(Direct3DTest, StatesThatCannotBeAppliedAreRefused) {
    Direct3DDevice* d = MakeDevice(MakeSurface(8, 8, Bgrx32()));
    struct Case {
        std::uint32_t stage, type, value;
        HResult result;
    };
    // Cases run in order on one device, so each sees what the earlier ones left: the refused
    // SELECTARG1 for stage 0 finds MODULATE already stored and must leave it there.
    const Case cases[] = {
        {0, D3DTSS_COLOROP, D3DTOP_MODULATE, D3D_OK},
        {0, D3DTSS_COLOROP, D3DTOP_SELECTARG1, D3DERR_UNSUPPORTEDCOLOROPERATION},
        {0, D3DTSS_COLORARG1, D3DTA_TEXTURE, D3D_OK},
        {0, D3DTSS_COLORARG1, D3DTA_DIFFUSE, D3DERR_UNSUPPORTEDCOLORARG},
        {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE, D3D_OK},
        {0, D3DTSS_COLORARG2, D3DTA_TEXTURE, D3DERR_UNSUPPORTEDCOLORARG},
        {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2, D3D_OK},
        {0, D3DTSS_ALPHAOP, 7, D3DERR_UNSUPPORTEDALPHAOPERATION},  // ADDSIGNED
        {0, D3DTSS_ALPHAARG1, D3DTA_CURRENT, D3DERR_UNSUPPORTEDALPHAARG},
        {0, D3DTSS_ALPHAARG2, D3DTA_CURRENT, D3D_OK},
        {1, D3DTSS_COLOROP, D3DTOP_MODULATE, D3DERR_UNSUPPORTEDCOLOROPERATION},
        {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE, D3D_OK},
        {0, D3DTSS_MAGFILTER, D3DTFG_LINEAR, D3D_OK},
        {0, D3DTSS_MAGFILTER, 5, D3DERR_UNSUPPORTEDTEXTUREFILTER},  // anisotropic
        {0, D3DTSS_MINFILTER, D3DTFN_LINEAR, D3D_OK},
        {0, D3DTSS_MINFILTER, 3, D3DERR_UNSUPPORTEDTEXTUREFILTER},
        {0, D3DTSS_MIPFILTER, D3DTFP_LINEAR, D3D_OK},
        {0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP, D3D_OK},
        {0, D3DTSS_ADDRESSV, 2, D3DERR_UNSUPPORTEDSTATE},  // mirror
        {0, D3DTSS_ADDRESS, 4, D3DERR_UNSUPPORTEDSTATE},   // border
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "stage " << c.stage << " type " << c.type << " value " << c.value);
        std::uint32_t before = 0, after = 0;
        // Read before and after each call: an accepted value must be stored, and a refused one
        // must leave the earlier value.
        d->GetTextureStageState(c.stage, c.type, &before);
        EXPECT_EQ(d->SetTextureStageState(c.stage, c.type, c.value), c.result);
        d->GetTextureStageState(c.stage, c.type, &after);
        EXPECT_EQ(after, c.result == D3D_OK ? c.value : before);
    }
    // Only Gouraud shading is accepted for the shade mode.
    EXPECT_EQ(d->SetRenderState(D3DRENDERSTATE_SHADEMODE, 1), D3DERR_UNSUPPORTEDSTATE);  // flat
    EXPECT_EQ(d->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD), D3D_OK);
    std::uint32_t u = 0, v = 0;
    // D3DTSS_ADDRESS sets both U and V, which are read back through their separate states.
    EXPECT_EQ(d->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP), D3D_OK);
    d->GetTextureStageState(0, D3DTSS_ADDRESSU, &u);
    d->GetTextureStageState(0, D3DTSS_ADDRESSV, &v);
    EXPECT_EQ(u, D3DTADDRESS_CLAMP);
    EXPECT_EQ(v, D3DTADDRESS_CLAMP);
}

// Linear filtering and clamping reach the pixels: a 2×1 texture (blue, green) stretched over
// 64 pixels shows a gradient when filtered, and u from 0 to 2 repeats it when wrapped but
// not when clamped.
TEST_F(Direct3DTest, FilteringAndAddressingAreApplied) {
    // kBlend is a marker, not an expected colour: where a case names it, the pixel must instead
    // have some blue bits and some green bits.
    constexpr std::uint32_t kBlue = 0x000000FF, kGreen = 0x0000FF00, kBlend = 0;
    Surface* texture = MakeSurface(2, 1, Bgrx32());
    Set(texture, 0, 0, kBlue);
    Set(texture, 1, 0, kGreen);
    struct Case {
        const char* name;
        std::uint32_t filter, address;
        float u1;
        std::uint32_t at40, at60;  // kBlend: some of each texel
        bool gradient;
    };
    // Pixel 40 lies about 0.63 of the way across and pixel 60 about 0.94. With u1 of 1, both land
    // in the green texel; with u1 of 2 they sample near u 1.27 and 1.89, which wrapping brings
    // back to 0.27 (blue) and 0.89 (green), while clamping holds both at the green edge.
    const Case cases[] = {{"point, wrap", D3DTFG_POINT, D3DTADDRESS_WRAP, 1, kGreen, kGreen, false},
                          {"point, wrap twice", D3DTFG_POINT, D3DTADDRESS_WRAP, 2, kBlue, kGreen, false},
                          {"point, clamp", D3DTFG_POINT, D3DTADDRESS_CLAMP, 2, kGreen, kGreen, false},
                          {"linear, clamp", D3DTFG_LINEAR, D3DTADDRESS_CLAMP, 2, kGreen, kGreen, true},
                          {"linear, wrap", D3DTFG_LINEAR, D3DTADDRESS_WRAP, 1, kBlend, kBlend, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface* target = MakeSurface(64, 4, Bgrx32());
        // Each case gets a fresh target and device; the previous device is released first because
        // MakeDevice overwrites the slot.
        if (device) device->Release();
        Direct3DDevice* d = MakeDevice(target);
        ASSERT_EQ(d->SetTextureStageState(0, D3DTSS_MAGFILTER, c.filter), D3D_OK);
        ASSERT_EQ(d->SetTextureStageState(0, D3DTSS_ADDRESS, c.address), D3D_OK);
        d->SetTexture(0, texture);
        TLVertex v[4];
        // A white vertex colour leaves the texels untinted; u runs from 0 to c.u1 across the 64
        // pixels.
        Quad(v, 0, 0, 64, 4, 0xFFFFFFFF, 0, 0, c.u1, 1);
        ASSERT_EQ(d->BeginScene(), D3D_OK);
        ASSERT_EQ(d->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0), D3D_OK);
        d->EndScene();
        // Row 2 of the 4-row target, away from the top and bottom edges.
        const std::uint32_t at[2] = {c.at40, c.at60}, pixels[2] = {Get(target, 40, 2), Get(target, 60, 2)};
        for (int k = 0; k < 2; ++k) {
            if (at[k] != kBlend)
                EXPECT_EQ(pixels[k], at[k]) << "pixel " << k;
            else
                EXPECT_TRUE((pixels[k] & kBlue) != 0 && (pixels[k] & kGreen) != 0) << std::hex << pixels[k];
        }
        // Pixels 3 and 12 both lie below u 0.5, inside the first texel, for either u1. Point
        // sampling therefore gives them the same colour, while linear filtering gives different
        // mixes.
        EXPECT_EQ(Get(target, 3, 2) != Get(target, 12, 2), c.gradient);
        d->SetTexture(0, nullptr);
    }
}

}  // namespace
