#include "tools/sdl_peer.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

using namespace platform;

namespace {

struct SdlBatch {
    SDL_Texture* texture = nullptr;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

}  // namespace

// SDL's software renderer on the same frame, drawn as a careful SDL program would: textures
// made from the same pixels, keyed copies for the 2D pictures, and one SDL_RenderGeometry call
// per texture holding all of that texture's quads. Every quad blends
// additively, and saturating additions of non-negative terms give the same sum in any order,
// so batching by texture leaves the frame as drawing in scene order would.
struct SdlFrame {
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::vector<SDL_Texture*> blits;  // by scene.blits
    std::vector<SdlBatch> batches;    // by scene.textures
};

namespace {

bool SdlFailed(const char* call) {
    std::fprintf(stderr, "quorvelt-bench: %s: %s\n", call, SDL_GetError());
    return false;
}

// A texture of the sprite's pixels: additive (where a black texel adds nothing, so the black key
// needs no test), or keyed on magenta for the 2D pictures.
SDL_Texture* SdlTexture(SDL_Renderer* renderer, SpriteHandle sprite, bool additive) {
    const Surface* s = SurfaceOf(sprite);
    SDL_Surface* copy =
        SDL_CreateRGBSurfaceWithFormat(0, s->Width(), s->Height(), 32, SDL_PIXELFORMAT_XRGB8888);
    if (!copy) {
        SdlFailed("SDL_CreateRGBSurfaceWithFormat");
        return nullptr;
    }
    for (std::int32_t y = 0; y < s->Height(); ++y) {
        std::memcpy(static_cast<std::uint8_t*>(copy->pixels) + y * copy->pitch,
                    s->Pixels() + std::size_t(y) * s->Pitch(), std::size_t(s->Width()) * 4);
    }
    SDL_Texture* texture = additive || SDL_SetColorKey(copy, SDL_TRUE, 0xFF00FF) == 0
                               ? SDL_CreateTextureFromSurface(renderer, copy)
                               : nullptr;
    SDL_FreeSurface(copy);
    if (!texture) {
        SdlFailed("a keyed texture");
        return nullptr;
    }
    if (additive && SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_ADD) != 0) {
        SdlFailed("SDL_SetTextureBlendMode");
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    return texture;
}

// Every quad of the scene as two triangles in the batch of its texture.
void Batch(const Scene& scene, SdlFrame* sdl) {
    for (const Draw& d : scene.draws) {
        const Surface* texture = FindSprite3D(d.sprite)->surface;
        std::size_t which = 0;
        while (SurfaceOf(scene.textures[which]) != texture) ++which;
        SdlBatch& batch = sdl->batches[which];
        const int base = int(batch.vertices.size());
        for (int k = 0; k < 4; ++k) {
            batch.vertices.push_back({{d.quad[k].sx, d.quad[k].sy},
                                      {255, 255, 255, std::uint8_t(d.quad[k].color >> 24)},
                                      {d.quad[k].tu, d.quad[k].tv}});
        }
        for (int k : {0, 1, 2, 1, 3, 2}) batch.indices.push_back(base + k);
    }
}

bool OpenSdl(const Scene& scene, SdlFrame* sdl) {
    sdl->target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_XRGB8888);
    if (!sdl->target) return SdlFailed("SDL_CreateRGBSurfaceWithFormat");
    sdl->renderer = SDL_CreateSoftwareRenderer(sdl->target);
    if (!sdl->renderer) return SdlFailed("SDL_CreateSoftwareRenderer");
    for (SpriteHandle t : scene.textures) {
        sdl->batches.push_back({SdlTexture(sdl->renderer, t, true), {}, {}});
        if (!sdl->batches.back().texture) return false;
    }
    for (const Blit& b : scene.blits) {
        sdl->blits.push_back(SdlTexture(sdl->renderer, b.sprite, false));
        if (!sdl->blits.back()) return false;
    }
    Batch(scene, sdl);
    return true;
}

void CloseSdl(SdlFrame* sdl) {
    for (SdlBatch& batch : sdl->batches) SDL_DestroyTexture(batch.texture);
    for (SDL_Texture* texture : sdl->blits) SDL_DestroyTexture(texture);
    if (sdl->renderer) SDL_DestroyRenderer(sdl->renderer);
    if (sdl->target) SDL_FreeSurface(sdl->target);
}

bool SdlBlit(const Scene& scene, const SdlFrame& sdl, std::size_t b) {
    SDL_Rect to{0, scene.blits[b].y, kWidth, SurfaceOf(scene.blits[b].sprite)->Height()};
    return SDL_RenderCopy(sdl.renderer, sdl.blits[b], nullptr, &to) == 0 || SdlFailed("SDL_RenderCopy");
}

bool DrawSdlFrame(const Scene& scene, const SdlFrame& sdl) {
    SDL_Renderer* r = sdl.renderer;
    if (SDL_SetRenderDrawColor(r, 0, 0, 0, 255) != 0 || SDL_RenderClear(r) != 0) return SdlFailed("clearing");
    if (!SdlBlit(scene, sdl, 0) || !SdlBlit(scene, sdl, 1)) return false;
    for (const SdlBatch& b : sdl.batches) {
        if (b.indices.empty()) continue;
        if (SDL_RenderGeometry(r, b.texture, b.vertices.data(), int(b.vertices.size()), b.indices.data(),
                               int(b.indices.size())) != 0) {
            return SdlFailed("SDL_RenderGeometry");
        }
    }
    if (!SdlBlit(scene, sdl, 2)) return false;
    return SDL_RenderFlush(r) == 0 || SdlFailed("SDL_RenderFlush");
}

}  // namespace

SdlPeer::SdlPeer(const Scene& scene) : frame_(std::make_unique<SdlFrame>()) {
    ready_ = OpenSdl(scene, frame_.get());
}

SdlPeer::~SdlPeer() { CloseSdl(frame_.get()); }

bool SdlPeer::Ready() const { return ready_; }

bool SdlPeer::Draw(const Scene& scene) const { return DrawSdlFrame(scene, *frame_); }

std::int64_t SdlPeer::DifferingPixels(const Surface* reference) const {
    const SdlFrame& sdl = *frame_;
    std::int64_t n = 0;
    for (std::int32_t y = 0; y < kHeight; ++y) {
        auto* rs =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(sdl.target->pixels) +
                                                   std::size_t(y) * std::size_t(sdl.target->pitch));
        auto* rr =
            reinterpret_cast<const std::uint32_t*>(reference->Pixels() + std::size_t(y) * reference->Pitch());
        for (std::int32_t x = 0; x < kWidth; ++x) n += ((rs[x] ^ rr[x]) & 0x00FFFFFF) != 0;
    }
    return n;
}
