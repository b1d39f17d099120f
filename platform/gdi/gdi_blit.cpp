// Block copies between contexts of any pixel formats, plain and stretched, clipped to both
// the source and the destination.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_context.h"

namespace platform {

namespace {

bool KnownRop(std::uint32_t rop) { return rop == SRCCOPY || rop == NOTSRCERASE; }

bool SameLayout(const PixelTarget& a, const PixelTarget& b) {
    if (!(a.format == b.format)) return false;
    if (!(a.format.flags & DDPF_PALETTEINDEXED8) || a.palette == b.palette) return true;
    return a.palette && b.palette && std::memcmp(a.palette, b.palette, 256 * sizeof(std::uint32_t)) == 0;
}

std::uint32_t ColourBits(const PixelFormat& format) {
    if (format.flags & DDPF_PALETTEINDEXED8) return 0xFF;
    return format.redMask | format.greenMask | format.blueMask;
}

// The copy of one pixel: bit operations on pixel values when both sides share a layout,
// otherwise on colours, converted on the way.
class PixelCopy {
  public:
    PixelCopy(const PixelTarget& destination, const PixelTarget& source, std::uint32_t rop)
        : destination_(destination),
          source_(source),
          rop_(rop),
          same_(SameLayout(destination, source)),
          colourBits_(ColourBits(destination.format)) {}

    std::uint32_t FromPixel(std::uint32_t sourcePixel, std::uint32_t destinationPixel) const {
        if (!same_) return FromColour(ColourOfPixel(source_, sourcePixel), destinationPixel);
        if (rop_ == SRCCOPY) return sourcePixel;
        return (~(sourcePixel | destinationPixel) & colourBits_) |
               (destinationPixel & destination_.format.alphaMask);
    }

    std::uint32_t FromColour(COLORREF colour, std::uint32_t destinationPixel) const {
        if (rop_ == NOTSRCERASE)
            colour = ~(colour | ColourOfPixel(destination_, destinationPixel)) & 0xFFFFFF;
        return PixelOfColour(destination_, colour);
    }

  private:
    PixelTarget destination_;
    PixelTarget source_;
    std::uint32_t rop_;
    bool same_;
    std::uint32_t colourBits_;
};

// The part [first, last) of a run of length that lands inside both a destination of size
// destinationSize at offset at and a source of size sourceSize at offset from.
struct Run {
    std::int64_t first;
    std::int64_t last;
};
Run ClipRun(std::int64_t at, std::int64_t from, std::int64_t length, std::int64_t destinationSize,
            std::int64_t sourceSize) {
    std::int64_t first = std::max<std::int64_t>({0, -at, -from});
    std::int64_t last = std::min({length, destinationSize - at, sourceSize - from});
    return {first, std::max(first, last)};
}

// What one destination pixel samples along one axis: the interval [begin, end) in units of
// 1/destinationLength of a source pixel.
struct Footprint {
    std::int64_t begin;
    std::int64_t end;
};

Footprint FootprintOf(std::int64_t d, std::int64_t sourceLength, std::int64_t destinationLength, bool box) {
    if (box && destinationLength < sourceLength) return {d * sourceLength, (d + 1) * sourceLength};
    // The source pixel under the destination pixel's centre: floor((d + 0.5) * S / D).
    std::int64_t index = (2 * d + 1) * sourceLength / (2 * destinationLength);
    return {index * destinationLength, (index + 1) * destinationLength};
}

// A source pixel and how much of a destination pixel's footprint it covers along one axis.
struct Tap {
    std::int64_t index;
    std::uint64_t weight;
};

// The source pixels of a footprint with their overlap, leaving out those past [0, size).
template <typename Visit>
void ForEachTap(const Footprint& f, std::int64_t destinationLength, std::int64_t offset, std::int64_t size,
                Visit visit) {
    std::int64_t first = std::max(f.begin / destinationLength, -offset);
    std::int64_t last = std::min((f.end + destinationLength - 1) / destinationLength, size - offset);
    for (std::int64_t i = first; i < last; ++i) {
        std::int64_t weight =
            std::min(f.end, (i + 1) * destinationLength) - std::max(f.begin, i * destinationLength);
        visit(Tap{offset + i, static_cast<std::uint64_t>(weight)});
    }
}

// Every destination pixel's taps along one axis, worked out once per stretch.
struct AxisTaps {
    std::vector<Tap> taps;
    std::vector<std::size_t> start;  // destination pixel d's taps are taps[start[d] .. start[d + 1])
};

AxisTaps TapsAlong(std::int64_t first, std::int64_t last, std::int64_t sourceLength,
                   std::int64_t destinationLength, std::int64_t offset, std::int64_t size, bool box) {
    AxisTaps axis;
    for (std::int64_t d = first; d < last; ++d) {
        axis.start.push_back(axis.taps.size());
        ForEachTap(FootprintOf(d, sourceLength, destinationLength, box), destinationLength, offset, size,
                   [&](Tap tap) { axis.taps.push_back(tap); });
    }
    axis.start.push_back(axis.taps.size());
    return axis;
}

struct StretchRequest {
    PixelTarget destination;
    PixelTarget source;
    std::int32_t x, y, width, height;
    std::int32_t sourceX, sourceY, sourceWidth, sourceHeight;
    int mode;
};

// One destination pixel's colour from the source pixels its footprint covers. Halftone
// averages by area (rounded to nearest); black-on-white ANDs and white-on-black ORs the
// covered pixels; colour-on-colour footprints hold one pixel.
class Sample {
  public:
    explicit Sample(const StretchRequest& r) : r_(r), bpp_(BytesPerPixel(r.source.format)) {}

    void Add(const Tap& x, const Tap& y) {
        const std::uint8_t* p = PixelAt(r_.source, std::int32_t(x.index), std::int32_t(y.index));
        COLORREF c = ColourOfPixel(r_.source, ReadPixel(p, bpp_));
        std::uint64_t w = x.weight * y.weight;
        total_ += w;
        for (int k = 0; k < 3; ++k) sums_[k] += w * ((c >> (8 * k)) & 255);
        and_ &= c;
        or_ |= c;
    }

    // False when no source pixel was covered.
    bool Colour(COLORREF* colour) const {
        if (total_ == 0) return false;
        if (r_.mode == BLACKONWHITE)
            *colour = and_;
        else if (r_.mode == 2)
            *colour = or_;  // WHITEONBLACK
        else {
            *colour = 0;
            for (int k = 0; k < 3; ++k)
                *colour |= static_cast<COLORREF>((sums_[k] + total_ / 2) / total_) << (8 * k);
        }
        return true;
    }

  private:
    const StretchRequest& r_;
    std::uint32_t bpp_;
    // A footprint covers at most 16384 x 16384 units (the largest bitmap side squared), so
    // even 255 times its whole weight fits in 64 bits.
    std::uint64_t total_ = 0;
    std::uint64_t sums_[3] = {0, 0, 0};
    COLORREF and_ = 0xFFFFFF, or_ = 0;
};

// The rectangle of destination offsets [dx0, dx1) x [dy0, dy1) inside the destination.
struct Visible {
    std::int64_t dx0, dx1, dy0, dy1;
    bool Empty() const { return dx0 >= dx1 || dy0 >= dy1; }
};

Visible VisibleOf(const StretchRequest& r) {
    return {std::max<std::int64_t>(0, -std::int64_t{r.x}),
            std::min<std::int64_t>(r.width, std::int64_t{r.destination.width} - r.x),
            std::max<std::int64_t>(0, -std::int64_t{r.y}),
            std::min<std::int64_t>(r.height, std::int64_t{r.destination.height} - r.y)};
}

void Put(const StretchRequest& r, const PixelCopy& copy, std::int64_t dx, std::int64_t dy,
         const Sample& sample) {
    COLORREF colour;
    if (!sample.Colour(&colour)) return;
    const std::uint32_t bpp = BytesPerPixel(r.destination.format);
    std::uint8_t* p = PixelAt(r.destination, std::int32_t(r.x + dx), std::int32_t(r.y + dy));
    WritePixel(p, bpp, copy.FromColour(colour, ReadPixel(p, bpp)));
}

// Each axis's taps worked out once, then combined for every pixel.
void StretchWithTapTables(const StretchRequest& r, const PixelCopy& copy, const Visible& v, bool box) {
    AxisTaps xs = TapsAlong(v.dx0, v.dx1, r.sourceWidth, r.width, r.sourceX, r.source.width, box);
    AxisTaps ys = TapsAlong(v.dy0, v.dy1, r.sourceHeight, r.height, r.sourceY, r.source.height, box);
    for (std::int64_t dy = v.dy0; dy < v.dy1; ++dy) {
        const Tap* yFirst = ys.taps.data() + ys.start[std::size_t(dy - v.dy0)];
        const Tap* yLast = ys.taps.data() + ys.start[std::size_t(dy - v.dy0 + 1)];
        for (std::int64_t dx = v.dx0; dx < v.dx1; ++dx) {
            const Tap* xFirst = xs.taps.data() + xs.start[std::size_t(dx - v.dx0)];
            const Tap* xLast = xs.taps.data() + xs.start[std::size_t(dx - v.dx0 + 1)];
            Sample sample(r);
            for (const Tap* ty = yFirst; ty < yLast; ++ty) {
                for (const Tap* tx = xFirst; tx < xLast; ++tx) sample.Add(*tx, *ty);
            }
            Put(r, copy, dx, dy, sample);
        }
    }
}

// Each pixel's footprint worked out on its own: the plain loop the tap tables must match.
void StretchByPixel(const StretchRequest& r, const PixelCopy& copy, const Visible& v, bool box) {
    for (std::int64_t dy = v.dy0; dy < v.dy1; ++dy) {
        Footprint fy = FootprintOf(dy, r.sourceHeight, r.height, box);
        for (std::int64_t dx = v.dx0; dx < v.dx1; ++dx) {
            Footprint fx = FootprintOf(dx, r.sourceWidth, r.width, box);
            Sample sample(r);
            ForEachTap(fy, r.height, r.sourceY, r.source.height, [&](Tap ty) {
                ForEachTap(fx, r.width, r.sourceX, r.source.width, [&](Tap tx) { sample.Add(tx, ty); });
            });
            Put(r, copy, dx, dy, sample);
        }
    }
}

// Whether a call takes the fast paths or the plain loops they must match.
enum class Path { kFast, kPlain };

bool CopyBlock(HDC dc, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, HDC source,
               std::int32_t sourceX, std::int32_t sourceY, std::uint32_t rop, Path path) {
    if (!IsContext(dc) || !IsContext(source) || !KnownRop(rop) || width <= 0 || height <= 0) return false;
    PixelTarget to = TargetOf(dc), from = TargetOf(source);
    if (to.width == 0 || from.width == 0) return false;
    Run columns = ClipRun(x, sourceX, width, to.width, from.width);
    Run rows = ClipRun(y, sourceY, height, to.height, from.height);
    if (columns.first == columns.last || rows.first == rows.last) return true;
    PixelCopy copy(to, from, rop);
    const std::uint32_t toBpp = BytesPerPixel(to.format), fromBpp = BytesPerPixel(from.format);
    std::vector<std::uint32_t> row;
    try {
        row.resize(std::size_t(columns.last - columns.first));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Within one context, rows go in the order that reads each source row before it is overwritten.
    const bool upward = dc == source && y > sourceY;
    const bool wholeRows = path == Path::kFast && rop == SRCCOPY && SameLayout(to, from);
    for (std::int64_t k = 0; k < rows.last - rows.first; ++k) {
        std::int64_t j = upward ? rows.last - 1 - k : rows.first + k;
        const std::int32_t fromX = std::int32_t(sourceX + columns.first),
                           toX = std::int32_t(x + columns.first);
        if (wholeRows) {
            std::memmove(PixelAt(to, toX, std::int32_t(y + j)),
                         PixelAt(from, fromX, std::int32_t(sourceY + j)), row.size() * toBpp);
            continue;
        }
        for (std::size_t i = 0; i < row.size(); ++i) {
            row[i] = ReadPixel(PixelAt(from, fromX + std::int32_t(i), std::int32_t(sourceY + j)), fromBpp);
        }
        for (std::size_t i = 0; i < row.size(); ++i) {
            std::uint8_t* p = PixelAt(to, toX + std::int32_t(i), std::int32_t(y + j));
            WritePixel(p, toBpp, copy.FromPixel(row[i], ReadPixel(p, toBpp)));
        }
    }
    return true;
}

bool StretchBlock(HDC dc, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, HDC source,
                  std::int32_t sourceX, std::int32_t sourceY, std::int32_t sourceWidth,
                  std::int32_t sourceHeight, std::uint32_t rop, Path path) {
    if (width == sourceWidth && height == sourceHeight) {
        return CopyBlock(dc, x, y, width, height, source, sourceX, sourceY, rop, path);
    }
    if (!IsContext(dc) || !IsContext(source) || !KnownRop(rop)) return false;
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return false;
    // Within one context a stretch would overwrite source pixels before reading them.
    if (dc == source) return false;
    int mode =
        dc->stretchMode >= BLACKONWHITE && dc->stretchMode <= HALFTONE ? dc->stretchMode : COLORONCOLOR;
    StretchRequest request{TargetOf(dc), TargetOf(source), x,   y, width, height, sourceX, sourceY,
                           sourceWidth,  sourceHeight,     mode};
    if (request.destination.width == 0 || request.source.width == 0) return false;
    const Visible visible = VisibleOf(request);
    if (visible.Empty()) return true;
    const PixelCopy copy(request.destination, request.source, rop);
    const bool box = mode != COLORONCOLOR;
    if (path == Path::kPlain) {
        StretchByPixel(request, copy, visible, box);
        return true;
    }
    try {
        StretchWithTapTables(request, copy, visible, box);
    } catch (const std::bad_alloc&) {
        return false;  // the tap tables did not fit
    }
    return true;
}

}  // namespace

bool BitBlt(HDC dc, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, HDC source,
            std::int32_t sourceX, std::int32_t sourceY, std::uint32_t rop) {
    return CopyBlock(dc, x, y, width, height, source, sourceX, sourceY, rop, Path::kFast);
}

bool BitBltByPixel(HDC dc, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                   HDC source, std::int32_t sourceX, std::int32_t sourceY, std::uint32_t rop) {
    return CopyBlock(dc, x, y, width, height, source, sourceX, sourceY, rop, Path::kPlain);
}

bool StretchBlt(HDC dc, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, HDC source,
                std::int32_t sourceX, std::int32_t sourceY, std::int32_t sourceWidth,
                std::int32_t sourceHeight, std::uint32_t rop) {
    return StretchBlock(dc, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, rop,
                        Path::kFast);
}

bool StretchBltByPixel(HDC dc, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                       HDC source, std::int32_t sourceX, std::int32_t sourceY, std::int32_t sourceWidth,
                       std::int32_t sourceHeight, std::uint32_t rop) {
    return StretchBlock(dc, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, rop,
                        Path::kPlain);
}

// The system has no icons: an icon handle names nothing that could be drawn or destroyed.
bool DrawIconEx(HDC, std::int32_t, std::int32_t, void*, std::int32_t, std::int32_t, std::uint32_t, HBRUSH,
                std::uint32_t) {
    return false;
}

bool DestroyIcon(void*) { return false; }

}  // namespace platform
