// quorvelt-bench: the demo's worst frame, drawn on the headless host through the run-time's
// 3D sprites, then the same frame through the plain reference rasteriser and through SDL2's
// software renderer, and a memset plus memcpy of one frame as the floor. Prints the median
// milliseconds of each, checks the project's frame against the reference pixel for pixel,
// and ends with one JSON line.
//
//   quorvelt-bench [--frames N] [--sse2] [--frame-only]
//
// --sse2 limits the span kernels to SSE2; --frame-only times the project's frame alone (for profiling).
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/headless/headless_host.h"
#include "platform/raster/raster_spans.h"
#include "platform/raster/reference_rasterizer.h"
#include "runtime/runtime_heaps.h"
#include "runtime/keyboard.h"
#include "runtime/memory.h"
#include "runtime/node_list.h"
#include "runtime/strings.h"
#include "video/screen.h"
#include "video/sprite.h"
#include "tools/demo_bench.h"
#include "video/sprite3d.h"

using namespace platform;

namespace {

// The screen is opened at this size, and DifferingPixels and the SDL target use it too.
constexpr std::int32_t kWidth = 800, kHeight = 600;
// 24 emitters of 80 flames, 350 burst particles and the stage picture make 2271 quads per frame.
constexpr int kEmitters = 24, kFlamesPerEmitter = 80, kBurstParticles = 350;

// One 3D sprite draw of the frame: the run-time calls, and the quad they produce.
struct Draw {
    // Each Draw gets its own 3D sprite on one of the scene's textures.
    Sprite3DHandle sprite;
    std::int32_t width, height, angle;  // angle < 0: not rotated
    std::int32_t x, y, alpha;
    // The four vertices placed at (x, y) with the alpha applied; the reference and SDL paths draw
    // these instead of calling the run-time.
    TLVertex quad[4];
};

struct Blit {
    SpriteHandle sprite;
    std::int32_t y;
};

struct Scene {
    std::vector<SpriteHandle> textures;  // three flame kinds, the burst glow, the stage picture
    std::vector<Blit> blits;             // band, background (under the 3D phase), logo (over it)
    std::vector<Draw> draws;
};

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Each Median call stores its shortest run here; main reads it right after the call, before the
// next Median replaces it.
double fastest = 0;  // of the last Median

template <class F>
double Median(int runs, F&& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        f();
        times.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    }
    // With 31 runs the median is times[15], the 16th fastest; with an even count the upper of the
    // two middle runs is taken.
    std::sort(times.begin(), times.end());
    fastest = times.front();
    return times[times.size() / 2];
}

Surface* SurfaceOf(SpriteHandle sprite) { return static_cast<Surface*>(FindSprite(sprite)->surface); }

template <class F>
void Paint(SpriteHandle sprite, F&& colourAt) {
    Surface* s = SurfaceOf(sprite);
    SurfaceDesc desc{};
    desc.size = kSurfaceDescSize;
    // If the lock fails, the sprite is left unpainted and nothing reports it.
    if (s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return;
    for (std::uint32_t y = 0; y < desc.height; ++y) {
        // Rows are written as 32-bit words, which fits the 32-bit screen StartRunTime opens.
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(desc.surface) + y * desc.pitch);
        for (std::uint32_t x = 0; x < desc.width; ++x) {
            // The callback's Colour holds red in the low byte, then green, then blue;
            // ColourToPixel turns it into the screen's pixel.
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
        // Brightness falls linearly from the centre. At distance 0 the factor is 7, so Glow(32, 1,
        // 1) gives RGB(224, 7, 7); at 6.5 the factor is 0.5, giving 16 for a channel factor of 32.
        // Pixels at 7 or more stay black, the key 0 that OpenSdl gives these textures.
        float d = std::sqrt(float((x - 32) * (x - 32) + (y - 32) * (y - 32)));
        if (d >= 7.0f) return 0;
        float i = 7.0f - d;
        return RGB(std::lround(rs * i), std::lround(gs * i), std::lround(bs * i));
    });
    return sprite;
}

SpriteHandle Picture(std::int32_t width, std::int32_t height, std::uint16_t flags, std::uint32_t seed, bool holes) {
    SpriteHandle sprite = CreateSprite(DynamicNumber, width, height, flags);
    std::mt19937 random(seed);
    Paint(sprite, [&](std::int32_t x, std::int32_t y) -> Colour {
        // Cells of 40 x 30 pixels are holes when their column and row numbers add up to a multiple
        // of 3, such as the cells at (0, 0) and (120, 0).
        if (holes && ((x / 40 + y / 30) % 3 == 0)) return 0xFF00FF;
        // Every channel is at least 1, so no painted pixel is black, and since green is never 0
        // none matches the magenta key.
        return RGB(1 + (x * 255 / width + random() % 16) % 255, 1 + (y * 255 / height) % 255, 1 + random() % 200);
    });
    // Only pictures with holes get the magenta key; the rest keep the default key.
    if (holes) TransparentSpriteColor(sprite, 0xFF00FF);
    return sprite;
}

void AddDraw(Scene& scene, SpriteHandle texture, std::int32_t w, std::int32_t h, std::int32_t angle, std::int32_t x,
             std::int32_t y, std::int32_t alpha) {
    Draw d{CreateSprite3D(DynamicNumber, texture), w, h, angle, x, y, alpha, {}};
    ZoomSprite3D(d.sprite, w, h);
    if (angle >= 0) RotateSprite3D(d.sprite, angle, 0);
    const Sprite3DRecord* record = FindSprite3D(d.sprite);
    for (int k = 0; k < 4; ++k) {  // what DisplaySprite3D hands the device
        d.quad[k] = record->vertices[k];
        d.quad[k].sx += float(x);
        d.quad[k].sy += float(y);
        // The mask keeps the vertex colour's RGB and ANDs its alpha byte with the draw's alpha, so
        // the result never exceeds either. A vertex alpha of 0xFF with alpha 250 gives 0xFA.
        d.quad[k].color &= (std::uint32_t(alpha) << 24) | 0x00FFFFFF;
    }
    scene.draws.push_back(d);
}

// A fixed, seeded worst frame: the stage picture large and turned, every flame particle
// alive, and a burst at its fullest.
Scene MakeScene() {
    Scene scene;
    scene.textures = {Glow(32, 1, 1), Glow(32, 32, 1), Glow(16, 16, 16), Glow(16, 16, 1),
                      Picture(640, 640, kSpriteTexture, 3, false)};
    scene.blits = {{Picture(kWidth, 60, 0, 4, true), 540}, {Picture(kWidth, kHeight, 0, 5, true), 0},
                   {Picture(kWidth, 136, 0, 6, true), 0}};
    std::mt19937 random(1);
    // pick(n) returns 0 to n - 1.
    auto pick = [&](int n) { return std::int32_t(random() % std::uint32_t(n)); };
    AddDraw(scene, scene.textures[4], 640, 640, 25, 80, -40, 250);
    for (int e = 0; e < kEmitters; ++e) {
        // Emitters stand 35 pixels apart, from x = -60 to 745, with bases at rows 550 to 559. Each
        // flame is 150-153 by 150-152, lies within 12 pixels of its base across and 32 to 181
        // pixels above it, and has alpha 1 to 150.
        const std::int32_t baseX = -60 + 35 * e, baseY = 550 + pick(10);
        for (int p = 0; p < kFlamesPerEmitter; ++p) {
            AddDraw(scene, scene.textures[pick(3)], 150 + pick(4), 150 + pick(3), -1, baseX - 12 + pick(25),
                    baseY - 32 - pick(150), 1 + pick(150));
        }
    }
    for (int p = 0; p < kBurstParticles; ++p) {
        // Burst quads are squares of 20 to 100 pixels, placed within a 200-pixel square from (261,
        // 170), and their alpha equals their size.
        std::int32_t size = 20 + pick(81);
        AddDraw(scene, scene.textures[3], size, size, -1, 261 + pick(200), 170 + pick(200), size);
    }
    return scene;
}

void DrawProjectFrame(const Scene& scene) {
    // Black fill, band, background, quads in scene order, then the logo: DrawReferenceFrame keeps
    // this same order, because the two frames are compared pixel for pixel.
    ClearScreen(0);
    DisplayTransparentSprite(scene.blits[0].sprite, 0, scene.blits[0].y);
    DisplayTransparentSprite(scene.blits[1].sprite, 0, scene.blits[1].y);
    Start3D();
    Sprite3DBlendingMode(5, 2);
    for (const Draw& d : scene.draws) {
        // Zoom and rotation are set again on every frame inside the timed call, so their cost
        // counts in the frame time.
        ZoomSprite3D(d.sprite, d.width, d.height);
        if (d.angle >= 0) RotateSprite3D(d.sprite, d.angle, 0);
        DisplaySprite3D(d.sprite, d.x, d.y, d.alpha);
    }
    Stop3D();
    DisplayTransparentSprite(scene.blits[2].sprite, 0, scene.blits[2].y);
}

void DrawReferenceFrame(const Scene& scene, Surface* frame) {
    BltFx black{kBltFxSize, 0};
    frame->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &black);
    frame->BltFast(0, scene.blits[0].y, SurfaceOf(scene.blits[0].sprite), nullptr, DDBLTFAST_SRCCOLORKEY);
    frame->BltFast(0, scene.blits[1].y, SurfaceOf(scene.blits[1].sprite), nullptr, DDBLTFAST_SRCCOLORKEY);
    // Additive blending weighted by source alpha, with the colour key on. Each quad is drawn from
    // its stored vertices as a four-vertex strip, without the run-time's 3D calls.
    RasterState state;
    state.target = frame;
    state.blend = true;
    state.srcBlend = D3DBLEND_SRCALPHA;
    state.destBlend = D3DBLEND_ONE;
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
    std::int64_t n = 0;
    for (std::int32_t y = 0; y < kHeight; ++y) {
        // Each surface is stepped by its own pitch, since the pitches need not match, and only the
        // first 800 words of each row are compared.
        auto* ra = reinterpret_cast<const std::uint32_t*>(a->Pixels() + std::size_t(y) * a->Pitch());
        auto* rb = reinterpret_cast<const std::uint32_t*>(b->Pixels() + std::size_t(y) * b->Pitch());
        for (std::int32_t x = 0; x < kWidth; ++x) n += ra[x] != rb[x];
    }
    return n;
}

// SDL's software renderer on the same frame: keyed textures made from the same pixels,
// additive geometry with the vertex alpha, keyed copies for the 2D pictures.
struct SdlFrame {
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::vector<SDL_Texture*> textures;  // by scene.textures, then scene.blits
};

SDL_Texture* SdlTexture(SDL_Renderer* renderer, SpriteHandle sprite, std::uint32_t key, bool additive) {
    const Surface* s = SurfaceOf(sprite);
    // Rows are copied one at a time, width * 4 bytes each, because the SDL surface's pitch may
    // differ from the sprite's.
    SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormat(0, s->Width(), s->Height(), 32, SDL_PIXELFORMAT_XRGB8888);
    for (std::int32_t y = 0; y < s->Height(); ++y) {
        std::memcpy(static_cast<std::uint8_t*>(copy->pixels) + y * copy->pitch,
                    s->Pixels() + std::size_t(y) * s->Pitch(), std::size_t(s->Width()) * 4);
    }
    SDL_SetColorKey(copy, SDL_TRUE, key);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, copy);
    // SDL_CreateTextureFromSurface keeps its own copy of the pixels, so the temporary surface can
    // go at once.
    SDL_FreeSurface(copy);
    // SDL's additive mode adds the source scaled by its alpha to the destination, matching the
    // reference's blend for the 3D textures.
    if (additive) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_ADD);
    return texture;
}

bool OpenSdl(const Scene& scene, SdlFrame* sdl) {
    sdl->target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_XRGB8888);
    // No renderer is made if the target surface fails, and either failure returns false.
    sdl->renderer = sdl->target ? SDL_CreateSoftwareRenderer(sdl->target) : nullptr;
    if (!sdl->renderer) return false;
    // The order matches SdlFrame::textures: the five scene textures keyed on black and additive,
    // then the three blits keyed on magenta.
    for (SpriteHandle t : scene.textures) sdl->textures.push_back(SdlTexture(sdl->renderer, t, 0, true));
    for (const Blit& b : scene.blits) sdl->textures.push_back(SdlTexture(sdl->renderer, b.sprite, 0xFF00FF, false));
    return true;
}

void DrawSdlFrame(const Scene& scene, const SdlFrame& sdl) {
    SDL_Renderer* r = sdl.renderer;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    const std::size_t blitBase = scene.textures.size();
    for (int b = 0; b < 2; ++b) {
        // Only the band and the background go under the quads; the logo follows them.
        SDL_Rect to{0, scene.blits[b].y, kWidth, SurfaceOf(scene.blits[b].sprite)->Height()};
        SDL_RenderCopy(r, sdl.textures[blitBase + b], nullptr, &to);
    }
    // The quad's vertices are in strip order, as DrawReferenceFrame draws them, so triangles 0-1-2
    // and 1-3-2 cover it.
    static const int kIndices[6] = {0, 1, 2, 1, 3, 2};
    for (const Draw& d : scene.draws) {
        const Surface* texture = FindSprite3D(d.sprite)->surface;
        std::size_t which = 0;
        while (SurfaceOf(scene.textures[which]) != texture) ++which;
        SDL_Vertex v[4];
        for (int k = 0; k < 4; ++k) {
            v[k].position = {d.quad[k].sx, d.quad[k].sy};
            // A white vertex colour leaves the texel unchanged and carries only the vertex alpha.
            v[k].color = {255, 255, 255, std::uint8_t(d.quad[k].color >> 24)};
            v[k].tex_coord = {d.quad[k].tu, d.quad[k].tv};
        }
        SDL_RenderGeometry(r, sdl.textures[which], v, 4, kIndices, 6);
    }
    SDL_Rect logo{0, 0, kWidth, SurfaceOf(scene.blits[2].sprite)->Height()};
    SDL_RenderCopy(r, sdl.textures[blitBase + 2], nullptr, &logo);
    // Flushing makes the queued drawing finish inside the timed call.
    SDL_RenderFlush(r);
}

double FloorMilliseconds(int runs) {
    // Each buffer is 800 x 600 words, or 1,920,000 bytes.
    std::vector<std::uint32_t> a(std::size_t(kWidth) * kHeight), b(a.size());
    return Median(runs, [&] {
        std::memset(a.data(), 0, a.size() * 4);
        std::memcpy(b.data(), a.data(), a.size() * 4);
        asm volatile("" : : "r"(a.data()), "r"(b.data()) : "memory");  // keep both
    });
}

bool StartRunTime() {
    // The headless host goes in first and MainHeap is made before the Init calls. The && chain
    // stops at the first part that fails to start.
    headless::Install();
    headless::KeepFrames(0);
    MainHeap = HeapCreate(true, 4096);
    InitStrings();
    InitNodeLists();
    InitMemory();
    return InitSprite() && InitSprite3D() && OpenScreen(kWidth, kHeight, 32, "Quorvelt");
}


// The real demo runs in a child process: it starts and ends the whole run-time on its own.
bool MeasureDemo(std::uint32_t passes, DemoBenchResult& result) {
    // The child sends the result as raw bytes and the parent reads them back as the same struct,
    // which works because both are one binary. Because the parent closes its write end, a child
    // that dies without writing gives a short read instead of a hang.
    int channel[2];
    if (pipe(channel) != 0) return false;
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        bool ok = RunDemoBench(passes, result);
        ok = ok && write(channel[1], &result, sizeof result) == ssize_t(sizeof result);
        // _exit leaves at once, without running exit handlers or flushing stdio buffers copied
        // from the parent.
        _exit(ok ? 0 : 1);
    }
    close(channel[1]);
    // A failed fork leaves child at -1, so ok stays false and there is no child to wait for.
    bool ok = child > 0 && read(channel[0], &result, sizeof result) == ssize_t(sizeof result);
    close(channel[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    // Success needs the whole result read and a child that exited with status 0.
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void PrintDemo(const DemoBenchResult& demo, double frameMs, double sdlMs) {
    std::printf("real demo, %u passes: median %.3f ms, p99 %.3f ms, worst %.3f ms (%.3f ms after the first second)"
                " of CPU per frame\n", demo.passes, demo.medianMs, demo.p99Ms, demo.worstMs, demo.worstWarmMs);
    std::printf("3D phase share    %9.1f %%\n", demo.share3D * 100);
    // A ratio above 1 means the real demo's worst frame took longer than the synthetic worst
    // frame.
    std::printf("worst / synthetic %9.2f  (synthetic worst case %.3f ms; SDL2 software %.1f ms for scale)\n",
                demo.worstMs / frameMs, frameMs, sdlMs);
    std::printf("set-up: emitters' textures %.2f ms, band's gradients %.2f ms\n", demo.emittersMs, demo.bandMs);
}

}  // namespace

int main(int argc, char** argv) {
    // The default is 31 timed frames. --frames and --demo clamp to at least 1, so a non-number
    // counts as 1.
    int frames = 31;
    std::uint32_t demoPasses = 0;
    bool sse2 = false, frameOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--demo") && i + 1 < argc) demoPasses = std::uint32_t(std::max(1, std::atoi(argv[++i])));
        else if (!std::strcmp(argv[i], "--sse2")) sse2 = true;
        else if (!std::strcmp(argv[i], "--frame-only")) frameOnly = true;
        else return std::fprintf(stderr, "usage: quorvelt-bench [--frames N] [--demo PASSES] [--sse2] [--frame-only]\n"), 2;
    }
    DemoBenchResult demo{};
    // The demo child is forked before StartRunTime, so it starts from a process whose run-time
    // hasn't been set up.
    if (demoPasses && !MeasureDemo(demoPasses, demo)) return std::fprintf(stderr, "quorvelt-bench: the demo run failed\n"), 1;
    if (!StartRunTime()) return std::fprintf(stderr, "quorvelt-bench: the run-time did not start\n"), 1;
    raster::ForceSse2Spans(sse2);
    Scene scene = MakeScene();

    // The back buffer keeps the last of these frames, and that frame is compared with the
    // reference below.
    double frameMs = Median(frames, [&] { DrawProjectFrame(scene); });
    // Copied now, because the next Median overwrites fastest.
    const double frameFastest = fastest;
    // The frame-only run returns here, skipping the reference, SDL, the floor and the cleanup.
    if (frameOnly) {
        std::printf("project frame %.3f ms, fastest %.3f ms (%s)\n", frameMs, frameFastest,
                    raster::SpanInstructionSet());
        return 0;
    }
    Surface* reference = nullptr;
    SurfaceDesc desc{};
    desc.size = kSurfaceDescSize;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.width = kWidth;
    desc.height = kHeight;
    // The reference uses the back buffer's pixel format, in system memory, so that DifferingPixels
    // compares like with like.
    desc.pixelFormat = ScreenBackBuffer->Format();
    desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    if (ScreenDirectDraw->CreateSurface(&desc, &reference, nullptr) != DD_OK) return 1;
    double referenceMs = Median(3, [&] { DrawReferenceFrame(scene, reference); });
    std::int64_t differing = DifferingPixels(ScreenBackBuffer, reference);

    SdlFrame sdl;
    if (!OpenSdl(scene, &sdl)) return std::fprintf(stderr, "quorvelt-bench: %s\n", SDL_GetError()), 1;
    // The SDL frame gets a quarter of the runs, at least 3: 7 for the default 31.
    double sdlMs = Median(std::max(3, frames / 4), [&] { DrawSdlFrame(scene, sdl); });
    // 201 runs make the median the 101st fastest.
    double floorMs = FloorMilliseconds(201);

    std::printf("workload: %zu quads (%d flames, %d burst particles, 1 stage picture) and 3 keyed 800-wide blits\n",
                scene.draws.size(), kEmitters * kFlamesPerEmitter, kBurstParticles);
    std::printf("span kernels: %s\n", raster::SpanInstructionSet());
    std::printf("project frame     %9.3f ms (median of %d; fastest %.3f ms)\n", frameMs, frames, frameFastest);
    std::printf("floor             %9.3f ms  (memset + memcpy of one 800x600x4 frame)\n", floorMs);
    std::printf("SDL2 software     %9.3f ms\n", sdlMs);
    std::printf("scalar reference  %9.3f ms\n", referenceMs);
    std::printf("frame / floor     %9.2f\n", frameMs / floorMs);
    std::printf("SDL2 / frame      %9.2f\n", sdlMs / frameMs);
    std::printf("reference / frame %9.2f\n", referenceMs / frameMs);
    std::printf("frame equals the reference pixel for pixel: %s (%lld pixels differ)\n", differing == 0 ? "yes" : "NO",
                static_cast<long long>(differing));
    if (demoPasses) PrintDemo(demo, frameMs, sdlMs);
    // The demo fields appear in the JSON line only when --demo was given.
    if (demoPasses) {
        std::printf("{\"frame_ms\": %.3f, \"floor_ms\": %.3f, \"sdl_ms\": %.3f, \"reference_ms\": %.3f, "
                    "\"demo_median_ms\": %.3f, \"demo_p99_ms\": %.3f, \"demo_worst_ms\": %.3f, \"demo_worst_warm_ms\": %.3f, \"demo_3d_share\": %.3f, "
                    "\"setup_emitters_ms\": %.3f, \"setup_band_ms\": %.3f}\n",
                    frameMs, floorMs, sdlMs, referenceMs, demo.medianMs, demo.p99Ms, demo.worstMs, demo.worstWarmMs, demo.share3D,
                    demo.emittersMs, demo.bandMs);
    } else {
        std::printf("{\"frame_ms\": %.3f, \"floor_ms\": %.3f, \"sdl_ms\": %.3f, \"reference_ms\": %.3f}\n", frameMs,
                    floorMs, sdlMs, referenceMs);
    }

    // Cleanup frees the SDL objects, the reference surface, the 3D sprites and the sprites, then
    // ends the keyboard; the heap goes last.
    SDL_DestroyRenderer(sdl.renderer);
    SDL_FreeSurface(sdl.target);
    reference->Release();
    FreeAllSprites3D();
    EndSprite();
    EndKeyboard();
    HeapDestroy(MainHeap);
    // A frame that differs from the reference sets the exit status to 1.
    return differing == 0 ? 0 : 1;
}
