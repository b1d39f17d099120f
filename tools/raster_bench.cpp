// quorvelt-bench: the demo's worst frame, drawn on the headless host through the run-time's
// 3D sprites, then the same frame through the plain reference rasteriser and through SDL2's
// software renderer (the peer in sdl_peer.h), and a memset plus memcpy of one frame as the
// floor: the best case, with hot buffers and no present. Prints the median milliseconds of
// each, checks the project's frame against the reference pixel for pixel, counts the pixels
// where SDL's frame differs from the reference, and ends with one JSON line.
//
//   quorvelt-bench [--frames N] [--sse2] [--frame-only] [--demo PASSES [--demo-runs N]]
//
// --sse2 limits the span kernels to SSE2; --frame-only times the project's frame alone (for
// profiling); --demo also times the real demo's passes, each of them N times (5 by default).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/raster/raster_spans.h"
#include "platform/raster/reference_rasterizer.h"
#include "runtime/keyboard.h"
#include "runtime/memory.h"
#include "runtime/node_list.h"
#include "runtime/runtime_heaps.h"
#include "runtime/strings.h"
#include "tools/demo_bench.h"
#include "tools/raster_scene.h"
#include "tools/sdl_peer.h"
#include "video/screen.h"
#include "video/sprite.h"
#include "video/sprite3d.h"

using namespace platform;

namespace {

// 24 emitters of 80 flames give 1920 flame quads. With the 350 burst quads and the stage picture
// that makes 2271 draws, the count PrintFigures reports from scene.draws.
constexpr int kEmitters = 24, kFlamesPerEmitter = 80, kBurstParticles = 350;
// The demo's additive glow, for the run-time's frame and the reference's alike.
constexpr std::int32_t kGlowSource = D3DBLEND_SRCALPHA, kGlowDestination = D3DBLEND_ONE;

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Median sets this to its smallest sample each time it runs. main reads it right after timing the
// project frame, before the next Median call overwrites it.
double fastest = 0;  // of the last Median

template <class F>
double Median(int runs, F&& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        f();
        times.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    fastest = times.front();
    return times[times.size() / 2];
}

// Locks the sprite's surface and sets each pixel to colourAt(x, y), stepping rows by the pitch the
// lock reports rather than by width. The Colour holds red in the low byte, then green, then blue,
// and ColourToPixel packs those into the surface's format. If the lock fails, the sprite is left
// unpainted with no report.
template <class F>
void Paint(SpriteHandle sprite, F&& colourAt) {
    Surface* s = SurfaceOf(sprite);
    SurfaceDesc desc{};
    desc.size = kSurfaceDescSize;
    if (s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return;
    for (std::uint32_t y = 0; y < desc.height; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(desc.surface) + y * desc.pitch);
        for (std::uint32_t x = 0; x < desc.width; ++x) {
            Colour c = colourAt(std::int32_t(x), std::int32_t(y));
            row[x] = ColourToPixel(c & 255, (c >> 8) & 255, (c >> 16) & 255);
        }
    }
    s->Unlock(nullptr);
}

// The glow disc of radius 7 at (32, 32) on black, as the flame emitters and the burst draw it.
SpriteHandle Glow(int rs, int gs, int bs) {
    SpriteHandle sprite = CreateSprite(DynamicNumber, 64, 64, kSpriteTexture);
    Paint(sprite, [&](std::int32_t x, std::int32_t y) -> Colour {
        // Brightness falls linearly from 7 at the centre to 0 at radius 7, and each channel is
        // scaled by it. For Glow(32, 1, 1) the centre pixel is RGB(224, 7, 7) and a pixel at
        // distance 3 is RGB(128, 4, 4).
        float d = std::sqrt(float((x - 32) * (x - 32) + (y - 32) * (y - 32)));
        if (d >= 7.0f) return 0;
        float i = 7.0f - d;
        return RGB(std::lround(rs * i), std::lround(gs * i), std::lround(bs * i));
    });
    return sprite;
}

// Fills a width by height sprite with a seeded gradient plus noise, so the same seed paints the
// same pixels. With holes set, the sprite is cut into cells of 40 by 30 pixels. Each cell whose
// column plus row index is a multiple of three is painted 0xFF00FF, and that colour becomes the
// sprite's transparent key.
SpriteHandle Picture(std::int32_t width, std::int32_t height, std::uint16_t flags, std::uint32_t seed,
                     bool holes) {
    SpriteHandle sprite = CreateSprite(DynamicNumber, width, height, flags);
    std::mt19937 random(seed);
    Paint(sprite, [&](std::int32_t x, std::int32_t y) -> Colour {
        // Pixel (85, 70) lies in cell column 2, row 2; the sum is 4, so it is drawn. Pixel (120,
        // 0) lies in column 3, row 0; the sum is 3, so it becomes a hole.
        if (holes && ((x / 40 + y / 30) % 3 == 0)) return 0xFF00FF;
        // Green is at least 1, so a drawn pixel never matches the 0xFF00FF key and is never made
        // transparent by accident.
        return RGB(1 + (x * 255 / width + random() % 16) % 255, 1 + (y * 255 / height) % 255,
                   1 + random() % 200);
    });
    if (holes) TransparentSpriteColor(sprite, 0xFF00FF);
    return sprite;
}

// Creates a 3D sprite on the texture, zooms it and rotates it if asked, the same way the timed
// frame does. It then copies the four transformed vertices from the sprite's record, moved to (x,
// y), so the reference and the SDL peer draw exactly the quads the run-time draws.
void AddDraw(Scene& scene, SpriteHandle texture, std::int32_t w, std::int32_t h, std::int32_t angle,
             std::int32_t x, std::int32_t y, std::int32_t alpha) {
    Draw d{CreateSprite3D(DynamicNumber, texture), w, h, angle, x, y, alpha, {}};
    ZoomSprite3D(d.sprite, w, h);
    // A negative angle marks an unrotated draw; the flames and the burst all pass -1.
    if (angle >= 0) RotateSprite3D(d.sprite, angle, 0);
    const Sprite3DRecord* record = FindSprite3D(d.sprite);
    for (int k = 0; k < 4; ++k) {  // what DisplaySprite3D hands the device
        d.quad[k] = record->vertices[k];
        d.quad[k].sx += float(x);
        d.quad[k].sy += float(y);
        // The mask can only lower the existing alpha byte: a vertex colour of 0xFFFFFFFF drawn
        // with alpha 150 becomes 0x96FFFFFF.
        d.quad[k].color &= (std::uint32_t(alpha) << 24) | 0x00FFFFFF;
    }
    scene.draws.push_back(d);
}

// A fixed, seeded worst frame: the stage picture large and turned, every flame particle
// alive, and a burst at its fullest.
Scene MakeScene() {
    Scene scene;
    // The order is relied on below. Indices 0 to 2 are the flame kinds chosen by pick(3), 3 is the
    // burst glow and 4 is the 640-pixel stage picture.
    scene.textures = {Glow(32, 1, 1), Glow(32, 32, 1), Glow(16, 16, 16), Glow(16, 16, 1),
                      Picture(640, 640, kSpriteTexture, 3, false)};
    // Each blit pairs a keyed picture with its y position: the 60-row band at y 540 fills the
    // bottom rows of the 600, while the full background and the 136-row logo start at the top.
    scene.blits = {{Picture(kWidth, 60, 0, 4, true), 540},
                   {Picture(kWidth, kHeight, 0, 5, true), 0},
                   {Picture(kWidth, 136, 0, 6, true), 0}};
    // One generator seeded with 1 drives every pick, so the draw list is the same on each run.
    // Adding, removing or reordering a pick changes every draw after it.
    std::mt19937 random(1);
    // pick(n) yields 0 to n - 1.
    auto pick = [&](int n) { return std::int32_t(random() % std::uint32_t(n)); };
    AddDraw(scene, scene.textures[4], 640, 640, 25, 80, -40, 250);
    for (int e = 0; e < kEmitters; ++e) {
        // Emitters sit 35 pixels apart starting at x -60, so the last of the 24 is at 745 and the
        // first lies partly off the left edge.
        const std::int32_t baseX = -60 + 35 * e, baseY = 550 + pick(10);
        for (int p = 0; p < kFlamesPerEmitter; ++p) {
            // Each flame is 150 to 153 pixels wide and 150 to 152 high. It is moved up to 12
            // pixels either side of its emitter and 32 to 181 pixels above it, with alpha 1 to
            // 150.
            AddDraw(scene, scene.textures[pick(3)], 150 + pick(4), 150 + pick(3), -1, baseX - 12 + pick(25),
                    baseY - 32 - pick(150), 1 + pick(150));
        }
    }
    for (int p = 0; p < kBurstParticles; ++p) {
        // Burst particles are 20 to 100 pixels square and use their size as alpha, so larger ones
        // are also more opaque.
        std::int32_t size = 20 + pick(81);
        AddDraw(scene, scene.textures[3], size, size, -1, 261 + pick(200), 170 + pick(200), size);
    }
    return scene;
}

// Draws the frame through the run-time's own calls, in this order: clear, the band and background
// keyed blits, the 3D phase with additive glow, then the logo on top. Zoom and rotation are
// reapplied before each display, so the timed work includes transforming every quad.
void DrawProjectFrame(const Scene& scene) {
    ClearScreen(0);
    DisplayTransparentSprite(scene.blits[0].sprite, 0, scene.blits[0].y);
    DisplayTransparentSprite(scene.blits[1].sprite, 0, scene.blits[1].y);
    Start3D();
    Sprite3DBlendingMode(kGlowSource, kGlowDestination);
    for (const Draw& d : scene.draws) {
        ZoomSprite3D(d.sprite, d.width, d.height);
        if (d.angle >= 0) RotateSprite3D(d.sprite, d.angle, 0);
        DisplaySprite3D(d.sprite, d.x, d.y, d.alpha);
    }
    Stop3D();
    DisplayTransparentSprite(scene.blits[2].sprite, 0, scene.blits[2].y);
}

// Repeats DrawProjectFrame step by step with direct surface calls and the plain rasteriser. It
// uses the same fill, keyed blits, blend factors and colour keying, and draws the quads AddDraw
// captured, so it does no zoom or rotation of its own.
void DrawReferenceFrame(const Scene& scene, Surface* frame) {
    BltFx black{kBltFxSize, 0};
    // With no destination rectangle, the colour fill covers the whole frame.
    frame->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &black);
    frame->BltFast(0, scene.blits[0].y, SurfaceOf(scene.blits[0].sprite), nullptr, DDBLTFAST_SRCCOLORKEY);
    frame->BltFast(0, scene.blits[1].y, SurfaceOf(scene.blits[1].sprite), nullptr, DDBLTFAST_SRCCOLORKEY);
    RasterState state;
    state.target = frame;
    // Source factor SRCALPHA with destination factor ONE adds each texel, scaled by its alpha, to
    // the pixel already there. This is the additive glow the run-time's frame uses.
    state.blend = true;
    state.srcBlend = kGlowSource;
    state.destBlend = kGlowDestination;
    state.colorKey = true;
    state.alphaOp = D3DTOP_SELECTARG2;
    for (const Draw& d : scene.draws) {
        state.texture = FindSprite3D(d.sprite)->surface;
        ReferenceDrawStrip(state, d.quad, 4);
    }
    frame->BltFast(0, scene.blits[2].y, SurfaceOf(scene.blits[2].sprite), nullptr, DDBLTFAST_SRCCOLORKEY);
}

// Rows of the visible width compared; the unused byte counts too.
std::int64_t DifferingPixels(const Surface* a, const Surface* b) {
    // Each row starts at its own surface's pitch, so surfaces with different row padding compare
    // correctly. Both must hold at least 800 by 600 pixels of 32 bits.
    std::int64_t n = 0;
    for (std::int32_t y = 0; y < kHeight; ++y) {
        auto* ra = reinterpret_cast<const std::uint32_t*>(a->Pixels() + std::size_t(y) * a->Pitch());
        auto* rb = reinterpret_cast<const std::uint32_t*>(b->Pixels() + std::size_t(y) * b->Pitch());
        for (std::int32_t x = 0; x < kWidth; ++x) n += ra[x] != rb[x];
    }
    return n;
}

double FloorMilliseconds(int runs) {
    // The buffers are allocated outside the timed call, so after the first run every memset and
    // memcpy works on hot memory: 1,920,000 bytes cleared and copied each time.
    std::vector<std::uint32_t> a(std::size_t(kWidth) * kHeight), b(a.size());
    return Median(runs, [&] {
        std::memset(a.data(), 0, a.size() * 4);
        std::memcpy(b.data(), a.data(), a.size() * 4);
        // The empty asm takes both pointers as inputs and clobbers memory, so the compiler must
        // assume the buffers are used and cannot drop the clear and copy as dead stores.
        asm volatile("" : : "r"(a.data()), "r"(b.data()) : "memory");  // keep both
    });
}

bool StartRunTime() {
    headless::Install();
    headless::KeepFrames(0);
    StartRuntimeHeaps();
    // && stops at the first failure, and the 800 by 600, 32-bit screen opens only after sprites
    // and 3D sprites have started.
    return InitSprite() && InitSprite3D() && OpenScreen(kWidth, kHeight, 32, "Quorvelt");
}

// Reads exactly size bytes, however the pipe hands them over.
bool ReadAll(int fd, void* into, std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(into);
    while (size > 0) {
        ssize_t got = read(fd, bytes, size);
        // A return of 0 means the pipe ended before size bytes arrived, and -1 means an error;
        // either one fails the whole read.
        if (got <= 0) return false;
        bytes += got, size -= std::size_t(got);
    }
    return true;
}

// Loops because write may take fewer bytes than asked; a return of 0 or -1 fails.
bool WriteAll(int fd, const void* from, std::size_t size) {
    auto* bytes = static_cast<const std::uint8_t*>(from);
    while (size > 0) {
        ssize_t put = write(fd, bytes, size);
        if (put <= 0) return false;
        bytes += put, size -= std::size_t(put);
    }
    return true;
}

// One run of the real demo in a child process, which starts and ends the whole run-time on
// its own; the pass times come back through a pipe.
bool MeasureDemoOnce(std::uint32_t passes, DemoRun& run) {
    // The child writes the pass count as a 64-bit value, then the three set-up and phase figures,
    // then count pass times. The parent reads them in the same order and refuses a count other
    // than passes.
    int channel[2];
    if (pipe(channel) != 0) return false;
    pid_t child = fork();
    // The child never returns. _exit ends it without running exit handlers or flushing stdio
    // buffers inherited from the parent, with status 1 if the bench or a write failed.
    if (child == 0) {
        close(channel[0]);
        bool ok = RunDemoBench(passes, run);
        const double measured[3] = {run.scene3DMs, run.emittersMs, run.bandMs};
        const std::uint64_t count = run.passMs.size();
        ok = ok && WriteAll(channel[1], &count, sizeof count) &&
             WriteAll(channel[1], measured, sizeof measured) &&
             WriteAll(channel[1], run.passMs.data(), count * sizeof(double));
        _exit(ok ? 0 : 1);
    }
    // The parent closes its copy of the write end, so its reads reach end of file if the child
    // dies early instead of blocking.
    close(channel[1]);
    std::uint64_t count = 0;
    double measured[3] = {};
    // A failed fork gives -1. The reads are then skipped, waitpid is not called, and the function
    // returns false.
    bool ok = child > 0 && ReadAll(channel[0], &count, sizeof count) && count == passes &&
              ReadAll(channel[0], measured, sizeof measured);
    if (ok) {
        run.passMs.resize(count);
        ok = ReadAll(channel[0], run.passMs.data(), count * sizeof(double));
        run.scene3DMs = measured[0], run.emittersMs = measured[1], run.bandMs = measured[2];
    }
    close(channel[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    // Succeeds only when every byte arrived and the child exited normally with status 0.
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool MeasureDemo(std::uint32_t passes, std::uint32_t runs, DemoBenchResult& result) {
    // Each run is a fresh child process. The loop stops at the first failed run, and
    // SummariseDemoRuns combines the rest.
    std::vector<DemoRun> measured(runs);
    for (DemoRun& run : measured) {
        if (!MeasureDemoOnce(passes, run)) return false;
    }
    return SummariseDemoRuns(measured, result);
}

void PrintDemo(const DemoBenchResult& demo, double frameMs, double sdlMs) {
    std::printf(
        "real demo, %u passes, each taken at its fastest of %u runs: median %.3f ms, p99 %.3f ms, "
        "worst %.3f ms (pass %u), %.3f ms after the first second, of CPU per frame\n",
        demo.passes, demo.runs, demo.medianMs, demo.p99Ms, demo.worstMs, demo.worstPass, demo.worstWarmMs);
    std::printf("3D phase share    %9.1f %%\n", demo.share3D * 100);
    // Relates the demo's worst pass to the synthetic worst frame timed in this process; above 1
    // means the real demo had a slower pass.
    std::printf("worst / synthetic %9.2f  (synthetic worst case %.3f ms; SDL2 software %.1f ms for scale)\n",
                demo.worstMs / frameMs, frameMs, sdlMs);
    std::printf("set-up: emitters' textures %.2f ms, band's gradients %.2f ms\n", demo.emittersMs,
                demo.bandMs);
}

struct Options {
    // The default of 31 makes the median the 16th fastest sample. A demoPasses of 0 means the demo
    // is not run.
    int frames = 31;
    std::uint32_t demoPasses = 0;
    std::uint32_t demoRuns = 5;
    bool sse2 = false;
    bool frameOnly = false;
};

bool ParseOptions(int argc, char** argv, Options* o) {
    // Reads the next argument as a number of at least 1 and moves i past it. "--frames 0" and
    // "--frames abc" both give 1, since atoi returns 0 and max lifts it. A name with no argument
    // after it gives 0, which fails the parse.
    auto count = [&](int& i) { return i + 1 < argc ? std::max(1, std::atoi(argv[++i])) : 0; };
    for (int i = 1; i < argc; ++i) {
        int n = 1;
        if (!std::strcmp(argv[i], "--frames"))
            n = o->frames = count(i);
        else if (!std::strcmp(argv[i], "--demo"))
            n = int(o->demoPasses = std::uint32_t(count(i)));
        else if (!std::strcmp(argv[i], "--demo-runs"))
            n = int(o->demoRuns = std::uint32_t(count(i)));
        else if (!std::strcmp(argv[i], "--sse2"))
            o->sse2 = true;
        else if (!std::strcmp(argv[i], "--frame-only"))
            o->frameOnly = true;
        else
            n = 0;
        // n is 0 both for an option missing its value and for an unknown argument.
        if (n == 0) return false;
    }
    return true;
}

// An offscreen system-memory surface the size of the screen, in the back buffer's pixel format, so
// DifferingPixels compares the frames word for word. Returns null on failure; the caller releases
// it.
Surface* MakeReferenceSurface() {
    Surface* reference = nullptr;
    SurfaceDesc desc{};
    desc.size = kSurfaceDescSize;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.width = kWidth;
    desc.height = kHeight;
    desc.pixelFormat = ScreenBackBuffer->Format();
    desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    return ScreenDirectDraw->CreateSurface(&desc, &reference, nullptr) == DD_OK ? reference : nullptr;
}

struct Figures {
    double frameMs, frameFastest, referenceMs, sdlMs, floorMs;
    std::int64_t differing, sdlDiffering;
};

void PrintFigures(const Scene& scene, const Options& o, const Figures& f) {
    std::printf(
        "workload: %zu quads (%d flames, %d burst particles, 1 stage picture) and 3 keyed 800-wide blits\n",
        scene.draws.size(), kEmitters * kFlamesPerEmitter, kBurstParticles);
    std::printf("span kernels: %s\n", raster::SpanInstructionSet());
    std::printf("project frame     %9.3f ms (median of %d; fastest %.3f ms)\n", f.frameMs, o.frames,
                f.frameFastest);
    std::printf(
        "floor, best case  %9.3f ms  (memset + memcpy of one 800x600x4 frame: hot buffers, no present)\n",
        f.floorMs);
    std::printf(
        "SDL2 software     %9.3f ms  (%lld of %d pixels differ from the reference; quads batched by "
        "texture)\n",
        f.sdlMs, static_cast<long long>(f.sdlDiffering), kWidth * kHeight);
    std::printf("scalar reference  %9.3f ms\n", f.referenceMs);
    std::printf("frame / floor     %9.2f\n", f.frameMs / f.floorMs);
    std::printf("SDL2 / frame      %9.2f\n", f.sdlMs / f.frameMs);
    std::printf("reference / frame %9.2f\n", f.referenceMs / f.frameMs);
    std::printf("frame equals the reference pixel for pixel: %s (%lld pixels differ)\n",
                f.differing == 0 ? "yes" : "NO", static_cast<long long>(f.differing));
}

void PrintJson(const Figures& f, const DemoBenchResult* demo) {
    std::printf(
        "{\"frame_ms\": %.3f, \"floor_ms\": %.3f, \"sdl_ms\": %.3f, \"sdl_differing_pixels\": %lld, "
        "\"reference_ms\": %.3f",
        f.frameMs, f.floorMs, f.sdlMs, static_cast<long long>(f.sdlDiffering), f.referenceMs);
    if (demo) {
        std::printf(
            ", \"demo_runs\": %u, \"demo_median_ms\": %.3f, \"demo_p99_ms\": %.3f, \"demo_worst_ms\": %.3f, "
            "\"demo_worst_pass\": %u, \"demo_worst_warm_ms\": %.3f, \"demo_3d_share\": %.3f, "
            "\"setup_emitters_ms\": %.3f, \"setup_band_ms\": %.3f",
            demo->runs, demo->medianMs, demo->p99Ms, demo->worstMs, demo->worstPass, demo->worstWarmMs,
            demo->share3D, demo->emittersMs, demo->bandMs);
    }
    std::printf("}\n");
}

// The reference and SDL frames, timed and compared; false when SDL could not draw.
bool MeasurePeers(const Scene& scene, const Options& o, Figures* f) {
    Surface* reference = MakeReferenceSurface();
    if (!reference) return false;
    // The back buffer still holds the last project frame main drew, so the project frame must be
    // timed before this comparison.
    f->referenceMs = Median(3, [&] { DrawReferenceFrame(scene, reference); });
    f->differing = DifferingPixels(ScreenBackBuffer, reference);
    SdlPeer sdl(scene);
    bool drawn = sdl.Ready();
    // The SDL peer runs a quarter as many frames, but at least 3: 7 for the default 31. One failed
    // draw leaves drawn false for the remaining runs, and the function then returns false.
    f->sdlMs = drawn ? Median(std::max(3, o.frames / 4), [&] { drawn = sdl.Draw(scene) && drawn; }) : 0;
    // SDL's frame is compared with the reference, not with the project frame.
    if (drawn) f->sdlDiffering = sdl.DifferingPixels(reference);
    // Released on every path that created it, before the SDL result is returned.
    reference->Release();
    return drawn;
}

void EndRunTime() {
    FreeAllSprites3D();
    EndSprite();
    EndKeyboard();
    // The heaps end last, after the sprite systems and the keyboard have been shut down.
    EndRuntimeHeaps();
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, &o)) {
        std::fprintf(stderr,
                     "usage: quorvelt-bench [--frames N] [--sse2] [--frame-only] [--demo PASSES "
                     "[--demo-runs N]]\n");
        return 2;
    }
    raster::ForceSse2Spans(o.sse2);  // before the demo too, so --sse2 holds for every figure
    DemoBenchResult demo{};
    // The demo is measured before this process starts the run-time, so each forked child begins
    // without one and starts and ends its own.
    if (o.demoPasses && !MeasureDemo(o.demoPasses, o.demoRuns, demo)) {
        return std::fprintf(stderr, "quorvelt-bench: the demo run failed\n"), 1;
    }
    // The comma operator prints the message and then returns 1.
    if (!StartRunTime()) return std::fprintf(stderr, "quorvelt-bench: the run-time did not start\n"), 1;
    Scene scene = MakeScene();
    Figures f{};
    f.frameMs = Median(o.frames, [&] { DrawProjectFrame(scene); });
    f.frameFastest = fastest;
    if (o.frameOnly) {
        std::printf("project frame %.3f ms, fastest %.3f ms (%s)\n", f.frameMs, f.frameFastest,
                    raster::SpanInstructionSet());
        EndRunTime();
        return 0;
    }
    if (!MeasurePeers(scene, o, &f))
        return std::fprintf(stderr, "quorvelt-bench: a peer could not draw\n"), 1;
    // With 201 runs the median is the 101st fastest sample.
    f.floorMs = FloorMilliseconds(201);
    PrintFigures(scene, o, f);
    if (o.demoPasses) PrintDemo(demo, f.frameMs, f.sdlMs);
    PrintJson(f, o.demoPasses ? &demo : nullptr);
    EndRunTime();
    // The exit status is 1 whenever the project frame differs from the reference, even after every
    // figure is printed; SDL's differences never affect it.
    return f.differing == 0 ? 0 : 1;
}
