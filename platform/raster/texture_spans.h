#pragma once
// Where a colour-keyed texture has pixels: per row, the runs of texels that do not match
// its key, and the box around them. A keyed quad then visits only the screen pixels that
// can be written. Built once per texture content and kept in a cache by texture.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/display/surface.h"

namespace platform {

struct TextureSpans {
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Box around the unkeyed texels; empty (left == right) when every texel is keyed.
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::vector<std::uint32_t> rowStart;  // height + 1 offsets into runs
    std::vector<std::uint16_t> runs;      // [begin, end) column pairs, left to right

    std::uint32_t RunCount(std::int32_t row) const { return (rowStart[row + 1] - rowStart[row]) / 2; }
    const std::uint16_t* Runs(std::int32_t row) const { return runs.data() + rowStart[row]; }
};

// Scans a texture that has a source key.
void BuildTextureSpans(const Surface& texture, TextureSpans* spans);

class TextureSpanCache {
  public:
    // The spans of a keyed texture, rebuilt when its content version, key or layout changed.
    const TextureSpans& Find(const Surface& texture);

  private:
    struct Entry {
        const Surface* surface = nullptr;
        const std::uint8_t* pixels = nullptr;
        std::uint32_t version = 0;
        ColorKey key{};
        std::int32_t pitch = 0;
        PixelFormat format{};
        std::uint64_t lastUse = 0;
        TextureSpans spans;
    };
    static bool Matches(const Entry& entry, const Surface& texture);

    // Room for every texture a scene keeps using (the demo draws about 75 a frame), so none is
    // scanned again each frame; beyond it the least recently used entry goes.
    static constexpr std::size_t kCapacity = 512;
    Entry& Slot(const Surface& texture);

    std::unordered_map<const Surface*, Entry> entries_;
    std::uint64_t clock_ = 0;
    Entry* last_ = nullptr;
};

}  // namespace platform
