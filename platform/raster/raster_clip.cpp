/*
 * Cuts triangles that cross the guard band into at most five pieces and snaps them. A triangle
 * with all three positions inside the band is snapped directly. Otherwise its corners move to
 * doubles and are clipped against the four band sides in turn, alternating between two buffers.
 * The polygon left is fanned from its first corner, and each fan piece is snapped on its own.
 */
#include "platform/raster/raster_clip.h"

#include <cmath>

namespace platform::raster {

namespace {

// A corner during clipping, in double; texture coordinates premultiplied by rhw when the
// triangle is drawn in perspective.
struct Corner {
    double x, y, z, rhw, u, v;
    double colour[4], specular[4];
};

Corner ToCorner(const TLVertex& t, bool perspective) {
    Corner c{t.sx, t.sy, t.sz, t.rhw, t.tu, t.tv, {}, {}};
    // Premultiplying by rhw lets u·rhw and rhw be interpolated linearly in screen space;
    // FromCorner divides back to get perspective-correct coordinates.
    if (perspective) c.u *= c.rhw, c.v *= c.rhw;
    for (int k = 0; k < 4; ++k) {
        // Channel k is taken from byte k of the packed colour, with k = 0 the low byte.
        c.colour[k] = double((t.color >> (8 * k)) & 255);
        c.specular[k] = double((t.specular >> (8 * k)) & 255);
    }
    return c;
}

std::uint32_t Pack(const double (&channels)[4]) {
    std::uint32_t packed = 0;
    for (int k = 0; k < 4; ++k) {
        // Each channel is rounded to the nearest whole value and clamped to 0 to 255 before being
        // packed back.
        double c = std::nearbyint(channels[k]);
        packed |= std::uint32_t(c < 0 ? 0 : c > 255 ? 255 : c) << (8 * k);
    }
    return packed;
}

TLVertex FromCorner(const Corner& c, bool perspective) {
    double u = perspective ? c.u / c.rhw : c.u, v = perspective ? c.v / c.rhw : c.v;
    return {float(c.x),     float(c.y),       float(c.z), float(c.rhw),
            Pack(c.colour), Pack(c.specular), float(u),   float(v)};
}

// Equal endpoints return a exactly, so rhw values that were equal stay bit-identical.
// SetUpTriangle then still treats the pieces as affine, and equal colours as flat.
double Mix(double a, double b, double t) { return a == b ? a : a + (b - a) * t; }

// The point of edge p→q where the chosen axis equals limit; the axis takes limit exactly.
Corner Cut(const Corner& p, const Corner& q, bool vertical, double limit) {
    const double from = vertical ? p.y : p.x, to = vertical ? q.y : q.x;
    // Cut is only called for an edge whose ends lie on opposite sides, so to ≠ from. For example,
    // p.x = −3L, q.x = L and limit −L give t = 2L / 4L = 0.5.
    const double t = (limit - from) / (to - from);
    Corner r;
    r.x = vertical ? Mix(p.x, q.x, t) : limit;
    r.y = vertical ? limit : Mix(p.y, q.y, t);
    r.z = Mix(p.z, q.z, t);
    r.rhw = Mix(p.rhw, q.rhw, t);
    r.u = Mix(p.u, q.u, t);
    r.v = Mix(p.v, q.v, t);
    for (int k = 0; k < 4; ++k) {
        r.colour[k] = Mix(p.colour[k], q.colour[k], t);
        r.specular[k] = Mix(p.specular[k], q.specular[k], t);
    }
    return r;
}

// Keeps the part of the polygon on the inner side of one band edge (Sutherland–Hodgman).
int ClipSide(const Corner* in, int n, Corner* out, bool vertical, double limit, bool keepBelow) {
    // The test is inclusive, so a corner lying exactly on the limit is kept.
    auto inside = [&](const Corner& c) {
        double value = vertical ? c.y : c.x;
        return keepBelow ? value <= limit : value >= limit;
    };
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const Corner& p = in[i];
        const Corner& q = in[(i + 1) % n];
        // Each edge adds at most one crossing point, so three corners become at most seven after
        // the four sides, which fits in the eight-slot buffers.
        if (inside(p)) out[m++] = p;
        if (inside(p) != inside(q)) out[m++] = Cut(p, q, vertical, limit);
    }
    return m;
}

bool Finite(const TLVertex& v) { return std::isfinite(v.sx) && std::isfinite(v.sy); }

bool InBand(const TLVertex& v) { return std::fabs(v.sx) <= kGuardBand && std::fabs(v.sy) <= kGuardBand; }

}  // namespace

int SnapTriangle(const TLVertex& a, const TLVertex& b, const TLVertex& c, std::int32_t textureWidth,
                 std::int32_t textureHeight, Vertex (&out)[kMaxPieces][3]) {
    // Inside the band nothing is cut. If any vertex fails to snap, for example because its texture
    // coordinates are out of range, the triangle yields 0 pieces.
    if (InBand(a) && InBand(b) && InBand(c)) {
        bool snapped = SnapVertex(a, textureWidth, textureHeight, &out[0][0]) &&
                       SnapVertex(b, textureWidth, textureHeight, &out[0][1]) &&
                       SnapVertex(c, textureWidth, textureHeight, &out[0][2]);
        return snapped ? 1 : 0;
    }
    // A non-finite position would make the inside tests meaningless, so the triangle is dropped
    // before clipping.
    if (!Finite(a) || !Finite(b) || !Finite(c)) return 0;
    const bool perspective = a.rhw != b.rhw || a.rhw != c.rhw;
    Corner polygon[8] = {ToCorner(a, perspective), ToCorner(b, perspective), ToCorner(c, perspective)};
    Corner other[8];
    int n = 3;
    // The sides are clipped left, right, top, then bottom. The buffers alternate, so the result
    // ends in polygon.
    n = ClipSide(polygon, n, other, false, -kGuardBand, false);
    n = ClipSide(other, n, polygon, false, kGuardBand, true);
    n = ClipSide(polygon, n, other, true, -kGuardBand, false);
    n = ClipSide(other, n, polygon, true, kGuardBand, true);
    int pieces = 0;
    // A polygon of n corners gives n − 2 pieces, and fewer than three corners give none; seven
    // corners give kMaxPieces = 5.
    for (int k = 1; k + 1 < n; ++k) {
        Vertex(&piece)[3] = out[pieces];
        // A piece that fails to snap is skipped, and its slot is reused by the next one, so out
        // holds only snapped pieces.
        if (SnapVertex(FromCorner(polygon[0], perspective), textureWidth, textureHeight, &piece[0]) &&
            SnapVertex(FromCorner(polygon[k], perspective), textureWidth, textureHeight, &piece[1]) &&
            SnapVertex(FromCorner(polygon[k + 1], perspective), textureWidth, textureHeight, &piece[2])) {
            ++pieces;
        }
    }
    return pieces;
}

}  // namespace platform::raster
