#pragma once
// SDL2's software renderer as a peer to measure the project's rasteriser against. It is the
// one place outside platform/sdl/ that includes SDL: not a host (it opens no window and
// presents nothing), only another renderer drawing the benchmark's frame into memory, so
// that its time and pixels can be set beside ours. SDL stays behind this header; only this
// unit links SDL2.
#include <cstdint>
#include <memory>

#include "tools/raster_scene.h"

struct SdlFrame;  // SDL's renderer, its target and textures; only sdl_peer.cpp sees inside

class SdlPeer {
  public:
    // Makes the scene's textures and batches its quads; Ready() is false after a failure,
    // which is named on stderr.
    explicit SdlPeer(const Scene& scene);
    ~SdlPeer();
    SdlPeer(const SdlPeer&) = delete;
    SdlPeer& operator=(const SdlPeer&) = delete;

    bool Ready() const;
    // The whole frame; false (named on stderr) when an SDL call fails.
    bool Draw(const Scene& scene) const;
    // Pixels whose colour differs from the reference frame's (SDL's unused byte is not compared).
    std::int64_t DifferingPixels(const platform::Surface* reference) const;

  private:
    std::unique_ptr<SdlFrame> frame_;
    bool ready_ = false;
};
