/*
 * Scans a colour-keyed texture row by row into runs of unkeyed columns, with a table of offsets
 * per row and a box around all runs, and caches the result per surface. Find first checks the
 * entry it returned last, then the map slot for the surface. An entry is rebuilt whenever its
 * surface, pixel pointer, content version, key, size, pitch or format differs. Each use is stamped
 * from a counter, and when the map is full the entry with the oldest stamp is evicted.
 */
#include "platform/raster/texture_spans.h"

#include <algorithm>

#include "platform/raster/raster_rules.h"

namespace platform {

namespace {

// Unkeyed texels of one row as runs; returns the row's first and last+1 unkeyed column.
void ScanRow(const Surface& texture, std::int32_t row, std::uint32_t mask, std::uint32_t low,
             std::uint32_t range, std::vector<std::uint16_t>* runs) {
    const std::int32_t width = texture.Width();
    const std::uint32_t bpp = BytesPerPixel(texture.Format());
    const std::uint8_t* texels = texture.Pixels() + std::size_t(row) * texture.Pitch();
    bool inRun = false;
    for (std::int32_t x = 0; x < width; ++x) {
        std::uint32_t raw = ReadPixel(texels + std::size_t(x) * bpp, bpp);
        // The range test is one unsigned comparison: a value below low wraps to a huge number. For
        // example, with low 10 and range 5, the value 12 gives 2 and is keyed, while 8 wraps and
        // is not.
        bool keyed = (raw & mask) - low <= range;
        // Runs alternate begin and end: x is pushed when an unkeyed texel opens a run or a keyed
        // one closes it. For example, the row keyed, unkeyed, unkeyed, keyed pushes 1 and then 3.
        if (keyed == inRun) {
            runs->push_back(static_cast<std::uint16_t>(x));
            inRun = !inRun;
        }
    }
    // A run that reaches the row's end is closed at the width, so the entries always come in
    // pairs.
    if (inRun) runs->push_back(static_cast<std::uint16_t>(width));
}

}  // namespace

void BuildTextureSpans(const Surface& texture, TextureSpans* spans) {
    const std::uint32_t mask = SignificantBits(texture.Format());
    const std::uint32_t low = texture.SourceKey().low & mask, range = (texture.SourceKey().high & mask) - low;
    spans->width = texture.Width();
    spans->height = texture.Height();
    // rowStart[0] stays 0 and rowStart[row + 1] is the total after that row, so row r's entries
    // are [rowStart[r], rowStart[r + 1]).
    spans->rowStart.assign(std::size_t(texture.Height()) + 1, 0);
    spans->runs.clear();
    // The box starts inverted, so the first row with a run sets it through min and max.
    spans->left = texture.Width(), spans->right = 0, spans->top = texture.Height(), spans->bottom = 0;
    for (std::int32_t row = 0; row < texture.Height(); ++row) {
        std::size_t first = spans->runs.size();
        ScanRow(texture, row, mask, low, range, &spans->runs);
        spans->rowStart[std::size_t(row) + 1] = static_cast<std::uint32_t>(spans->runs.size());
        if (spans->runs.size() == first) continue;
        // runs[first] is this row's leftmost begin, and runs.back() is its last end.
        spans->left = std::min<std::int32_t>(spans->left, spans->runs[first]);
        spans->right = std::max<std::int32_t>(spans->right, spans->runs.back());
        spans->top = std::min(spans->top, row);
        spans->bottom = row + 1;
    }
    // With no unkeyed texel the box collapses to all zeros, which callers treat as empty through
    // left >= right.
    if (spans->left >= spans->right) spans->left = spans->right = spans->top = spans->bottom = 0;
}

bool TextureSpanCache::Matches(const Entry& e, const Surface& texture) {
    return e.surface == &texture && e.pixels == texture.Pixels() && e.version == texture.ContentVersion() &&
           e.key.low == texture.SourceKey().low && e.key.high == texture.SourceKey().high &&
           e.spans.width == texture.Width() && e.spans.height == texture.Height() &&
           e.pitch == texture.Pitch() && e.format == texture.Format();
}

// References into an unordered_map survive rehashing, so last_ stays valid until its own entry is
// erased here.
TextureSpanCache::Entry& TextureSpanCache::Slot(const Surface& texture) {
    auto found = entries_.find(&texture);
    // An existing slot is returned even when it is stale; Find rebuilds it.
    if (found != entries_.end()) return found->second;
    // Eviction scans every entry for the smallest lastUse.
    if (entries_.size() >= kCapacity) {
        auto oldest = entries_.begin();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        }
        // Clearing last_ keeps the fast check in Find from reading an erased entry.
        if (&oldest->second == last_) last_ = nullptr;
        entries_.erase(oldest);
    }
    return entries_[&texture];  // a new entry matches nothing, so it is built below
}

const TextureSpans& TextureSpanCache::Find(const Surface& texture) {
    ++clock_;
    // The same texture drawn again is matched without a hash lookup.
    if (last_ && Matches(*last_, texture)) {
        last_->lastUse = clock_;
        return last_->spans;
    }
    Entry* slot = &Slot(texture);
    if (!Matches(*slot, texture)) {
        BuildTextureSpans(texture, &slot->spans);
        slot->surface = &texture;
        slot->pixels = texture.Pixels();
        slot->version = texture.ContentVersion();
        slot->key = texture.SourceKey();
        slot->pitch = texture.Pitch();
        slot->format = texture.Format();
    }
    slot->lastUse = clock_;
    last_ = slot;
    return slot->spans;
}

}  // namespace platform
