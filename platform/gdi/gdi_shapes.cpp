// Lines and rectangles drawn with the selected pen and brush, combined with the destination
// by the context's mix mode, clipped to the target.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_context.h"

namespace platform {

namespace {

// Writes one colour through a mix mode. Mix modes 1..16 are the truth tables of pen P and
// destination D: bit (2P + D) of (mode - 1) is the result.
class Painter {
  public:
    Painter(const PixelTarget& target, int rop2, COLORREF colour)
        : target_(target),
          rop2_(rop2),
          bpp_(BytesPerPixel(target.format)),
          pen_(PixelOfColour(target, colour)) {
        bool palette = (target.format.flags & DDPF_PALETTEINDEXED8) != 0;
        colourBits_ =
            palette ? 0xFF : target.format.redMask | target.format.greenMask | target.format.blueMask;
        keptBits_ = palette ? 0 : target.format.alphaMask;  // alpha is kept, an unused byte comes out 0
    }

    void Pixel(std::int32_t x, std::int32_t y) const {
        if (x < 0 || y < 0 || x >= target_.width || y >= target_.height) return;
        std::uint8_t* p = PixelAt(target_, x, y);
        WritePixel(p, bpp_, rop2_ == R2_COPYPEN ? pen_ : Mix(ReadPixel(p, bpp_)));
    }

    void Span(std::int32_t y, std::int32_t left, std::int32_t right) const {  // [left, right)
        if (rop2_ == R2_COPYPEN) return FillSpan(target_, y, left, right, pen_);
        if (y < 0 || y >= target_.height) return;
        for (std::int32_t x = std::max(left, 0); x < std::min(right, target_.width); ++x) Pixel(x, y);
    }

  private:
    std::uint32_t Mix(std::uint32_t destination) const {
        std::uint32_t table = rop2_ >= 1 && rop2_ <= 16 ? std::uint32_t(rop2_ - 1) : R2_COPYPEN - 1;
        auto all = [table](int bit) { return (table >> bit) & 1 ? 0xFFFFFFFFu : 0u; };
        std::uint32_t p = pen_, d = destination;
        std::uint32_t mixed = (all(0) & ~p & ~d) | (all(1) & ~p & d) | (all(2) & p & ~d) | (all(3) & p & d);
        return (mixed & colourBits_) | (destination & keptBits_);
    }

    PixelTarget target_;
    int rop2_;
    std::uint32_t bpp_;
    std::uint32_t pen_;
    std::uint32_t colourBits_;
    std::uint32_t keptBits_;
};

bool Draws(HGDIOBJ penOrBrush) { return penOrBrush && !penOrBrush->hollow; }

// The minor coordinate nearest to start + step * rise / run (run > 0); an exact half goes to
// the smaller coordinate, so the pixels don't depend on the drawing direction. Wide enough
// for any pair of 32-bit end points.
std::int64_t Nearest(std::int64_t start, std::int64_t step, std::int64_t rise, std::int64_t run) {
    using Wide = __int128;
    Wide numerator = Wide{2} * step * rise - run, denominator = Wide{2} * run;
    Wide ceiling = numerator / denominator + (numerator % denominator > 0 ? 1 : 0);
    return start + static_cast<std::int64_t>(ceiling);
}

// Steps k = 0 .. run-1 along the major axis whose coordinate start + k*direction lies in [0, size).
std::pair<std::int64_t, std::int64_t> VisibleSteps(std::int64_t start, int direction, std::int64_t run,
                                                   std::int64_t size) {
    std::int64_t first = direction > 0 ? -start : start - (size - 1);
    std::int64_t last = direction > 0 ? size - 1 - start : start;
    return {std::max<std::int64_t>(first, 0), std::min<std::int64_t>(last, run - 1)};
}

// Horizontal lines as spans, or stepped like any other line: the plain loop the spans must match.
enum class Horizontal { kSpans, kSteps };

void DrawLine(const Painter& painter, const PixelTarget& target, Point from, Point to,
              Horizontal horizontal) {
    std::int64_t dx = std::int64_t{to.x} - from.x, dy = std::int64_t{to.y} - from.y;
    if (dy == 0 && dx != 0 && horizontal == Horizontal::kSpans) {  // one span, without its end point
        std::int64_t left = dx > 0 ? from.x : std::int64_t{to.x} + 1,
                     right = dx > 0 ? to.x : std::int64_t{from.x} + 1;
        painter.Span(from.y, std::int32_t(std::clamp<std::int64_t>(left, -1, target.width)),
                     std::int32_t(std::clamp<std::int64_t>(right, -1, target.width)));
        return;
    }
    std::int64_t ax = std::llabs(dx), ay = std::llabs(dy);
    int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    if (ax >= ay) {  // one pixel per column
        auto [first, last] = VisibleSteps(from.x, sx, ax, target.width);
        for (std::int64_t k = first; k <= last; ++k) {
            std::int64_t y = Nearest(from.y, k, dy, ax);
            painter.Pixel(std::int32_t(from.x + k * sx),
                          std::int32_t(std::clamp<std::int64_t>(y, -1, target.height)));
        }
    } else {  // one pixel per row
        auto [first, last] = VisibleSteps(from.y, sy, ay, target.height);
        for (std::int64_t k = first; k <= last; ++k) {
            std::int64_t x = Nearest(from.x, k, dx, ay);
            painter.Pixel(std::int32_t(std::clamp<std::int64_t>(x, -1, target.width)),
                          std::int32_t(from.y + k * sy));
        }
    }
}

// The outline on columns left and right-1 and rows top and bottom-1, each pixel once.
void DrawOutline(const Painter& pen, std::int32_t left, std::int32_t top, std::int32_t right,
                 std::int32_t bottom) {
    pen.Span(top, left, right);
    if (bottom - 1 > top) pen.Span(bottom - 1, left, right);
    for (std::int32_t y = top + 1; y < bottom - 1; ++y) {
        pen.Pixel(left, y);
        if (right - 1 > left) pen.Pixel(right - 1, y);
    }
}

bool DrawLineTo(HDC dc, std::int32_t x, std::int32_t y, Horizontal horizontal) {
    if (!IsContext(dc)) return false;
    Point from = dc->position;
    dc->position = Point{x, y};
    if (!Draws(dc->pen)) return true;
    PixelTarget target = TargetOf(dc);
    if (target.width == 0) return true;
    DrawLine(Painter(target, dc->rop2, dc->pen->colour), target, from, dc->position, horizontal);
    return true;
}

}  // namespace

bool MoveToEx(HDC dc, std::int32_t x, std::int32_t y, Point* previous) {
    if (!IsContext(dc)) return false;
    if (previous) *previous = dc->position;
    dc->position = Point{x, y};
    return true;
}

bool LineTo(HDC dc, std::int32_t x, std::int32_t y) { return DrawLineTo(dc, x, y, Horizontal::kSpans); }

bool LineToByPixel(HDC dc, std::int32_t x, std::int32_t y) {
    return DrawLineTo(dc, x, y, Horizontal::kSteps);
}

bool Rectangle(HDC dc, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    if (!IsContext(dc)) return false;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    PixelTarget target = TargetOf(dc);
    if (target.width == 0) return true;
    // Clamped so that the edges stay where they are but no loop runs far outside the target.
    auto clampX = [&](std::int32_t v) { return std::clamp(v, -1, target.width + 1); };
    auto clampY = [&](std::int32_t v) { return std::clamp(v, -1, target.height + 1); };
    if (!Draws(dc->pen)) {
        // Without an outline the shape is one pixel smaller; the right and bottom edges go.
        if (!Draws(dc->brush)) return true;
        Painter brush(target, dc->rop2, dc->brush->colour);
        for (std::int32_t y = clampY(top); y < clampY(bottom) - 1; ++y)
            brush.Span(y, clampX(left), clampX(right) - 1);
        return true;
    }
    std::int32_t l = clampX(left), t = clampY(top), r = clampX(right), b = clampY(bottom);
    if (Draws(dc->brush)) {
        Painter brush(target, dc->rop2, dc->brush->colour);
        for (std::int32_t y = t + 1; y < b - 1; ++y) brush.Span(y, l + 1, r - 1);
    }
    if (r > l && b > t) DrawOutline(Painter(target, dc->rop2, dc->pen->colour), l, t, r, b);
    return true;
}

}  // namespace platform
