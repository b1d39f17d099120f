#!/usr/bin/env python3
"""Draws the demo's pictures into assets/: the logo and background PNGs and the three stage BMPs.

Run by hand when a picture changes; the build uses the committed files. Standard library only.
Usage: tools/make_pictures.py [output folder]   (default: assets/ next to this tools/ folder)
"""
import math
import os
import random
import struct
import sys
import zlib

KEY = (255, 0, 255)  # transparent in the PNG pictures; no drawn pixel may equal it


# ---------------------------------------------------------------- small maths


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def smoothstep(e0, e1, v):
    t = clamp((v - e0) / (e1 - e0))
    return t * t * (3 - 2 * t)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def ramp(stops, t):
    """Colour at t along a list of (position, colour) stops."""
    t = clamp(t)
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return mix(c0, c1, (t - p0) / (p1 - p0) if p1 > p0 else 0.0)
    return stops[-1][1]


def to_bytes(colour):
    r, g, b = (int(clamp(c, 0, 255) + 0.5) for c in colour)
    if (r, g, b) == KEY:
        r = 254
    return r, g, b


class Canvas:
    """RGB picture, top row first, floats while drawing."""

    def __init__(self, width, height, colour=(0, 0, 0)):
        self.width = width
        self.height = height
        self.pixels = [list(colour) * width for _ in range(height)]

    def get(self, x, y):
        row = self.pixels[y]
        return row[3 * x], row[3 * x + 1], row[3 * x + 2]

    def set(self, x, y, colour):
        row = self.pixels[y]
        row[3 * x], row[3 * x + 1], row[3 * x + 2] = colour

    def blend(self, x, y, colour, alpha):
        if alpha <= 0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        self.set(x, y, mix(self.get(x, y), colour, min(alpha, 1.0)))

    def add(self, x, y, colour, amount):
        if amount <= 0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        c = self.get(x, y)
        self.set(x, y, tuple(a + b * amount for a, b in zip(c, colour)))

    def rows(self, keyed=None):
        """Byte rows; keyed(x, y) marks pixels that become exactly the key colour."""
        out = []
        for y in range(self.height):
            row = bytearray()
            for x in range(self.width):
                if keyed and keyed(x, y):
                    row += bytes(KEY)
                else:
                    row += bytes(to_bytes(self.get(x, y)))
            out.append(bytes(row))
        return out


# ---------------------------------------------------------------- file writers


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def filter_rows(rows):
    """Each row with the Sub or Up filter, whichever leaves smaller byte values."""
    out = bytearray()
    previous = bytes(len(rows[0]))
    for row in rows:
        sub = bytes((row[i] - (row[i - 3] if i >= 3 else 0)) & 255 for i in range(len(row)))
        up = bytes((a - b) & 255 for a, b in zip(row, previous))
        cost = lambda data: sum(v if v < 128 else 256 - v for v in data)
        kind, data = (1, sub) if cost(sub) <= cost(up) else (2, up)
        out.append(kind)
        out += data
        previous = row
    return bytes(out)


def write_png(path, width, height, rows):
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB, not interlaced
    data = zlib.compress(filter_rows(rows), 9)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(png_chunk(b"IHDR", header))
        f.write(png_chunk(b"IDAT", data))
        f.write(png_chunk(b"IEND", b""))


def write_bmp(path, width, height, rows):
    """24-bit, bottom-up, 14 + 40 byte headers; rows are red, green, blue top row first."""
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        bgr = bytearray(row)
        bgr[0::3], bgr[2::3] = row[2::3], row[0::3]
        pixels += bgr + bytes(stride - width * 3)
    offset = 54
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(file_header + info + pixels)


def fix_black(rows):
    """Stage pictures avoid pure black, the default sprite colour key."""
    out = []
    for row in rows:
        b = bytearray(row)
        for i in range(0, len(b), 3):
            if b[i] == 0 and b[i + 1] == 0 and b[i + 2] == 0:
                b[i] = b[i + 1] = b[i + 2] = 1
        out.append(bytes(b))
    return out


# ---------------------------------------------------------------- the lettering


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy))
    ex, ey = px - ax - dx * t, py - ay - dy * t
    return math.sqrt(ex * ex + ey * ey)


def arc_dist(px, py, cx, cy, r, a0, a1):
    """Distance to a circular arc from angle a0 to a1 (radians, y down)."""
    ang = math.atan2(py - cy, px - cx)
    span = (a1 - a0) % (2 * math.pi)
    if (ang - a0) % (2 * math.pi) <= span:
        return abs(math.hypot(px - cx, py - cy) - r)
    ends = [(cx + r * math.cos(a), cy + r * math.sin(a)) for a in (a0, a1)]
    return min(math.hypot(px - ex, py - ey) for ex, ey in ends)


# Letters are stroke centrelines in a box `w` wide and CAP tall, squared with rounded corners.
CAP = 58.0
HALF = 7.0  # half the stroke width
R = 13.0  # corner radius of the centreline


def rounded_box(w, left=True, top=True, right=True, bottom=True):
    """Centreline parts of a rounded rectangle inside the letter box; sides can be left out."""
    x0, y0, x1, y1 = HALF, HALF, w - HALF, CAP - HALF
    parts = []
    if top:
        parts.append(("seg", x0 + R, y0, x1 - R, y0))
    if bottom:
        parts.append(("seg", x0 + R, y1, x1 - R, y1))
    if left:
        parts.append(("seg", x0, y0 + (R if top else 0), x0, y1 - (R if bottom else 0)))
    if right:
        parts.append(("seg", x1, y0 + (R if top else 0), x1, y1 - (R if bottom else 0)))
    q = math.pi / 2
    if top and left:
        parts.append(("arc", x0 + R, y0 + R, R, 2 * q, 3 * q))
    if top and right:
        parts.append(("arc", x1 - R, y0 + R, R, 3 * q, 4 * q))
    if bottom and right:
        parts.append(("arc", x1 - R, y1 - R, R, 0, q))
    if bottom and left:
        parts.append(("arc", x0 + R, y1 - R, R, q, 2 * q))
    return parts


def letter(ch):
    """(advance width, centreline parts) of one capital."""
    x0, y0, y1 = HALF, HALF, CAP - HALF
    mid = CAP * 0.5
    if ch == "O":
        w = 82
        return w, rounded_box(w)
    if ch == "Q":
        w = 82
        return w, rounded_box(w) + [("seg", w * 0.58, CAP * 0.62, w + 2, CAP + 9)]
    if ch == "U":
        w = 74
        return w, rounded_box(w, top=False)
    if ch == "R":
        w = 72
        x1 = w - HALF
        bowl = [("seg", x0, y0, x1 - R, y0), ("arc", x1 - R, y0 + R, R, 3 * math.pi / 2, 2 * math.pi),
                ("seg", x1, y0 + R, x1, mid - R), ("arc", x1 - R, mid - R, R, 0, math.pi / 2),
                ("seg", x1 - R, mid, x0, mid)]
        return w, [("seg", x0, y0, x0, y1)] + bowl + [("seg", w * 0.5, mid, x1, y1)]
    if ch == "V":
        w = 80
        return w, [("seg", x0, y0, w / 2, y1), ("seg", w - HALF, y0, w / 2, y1)]
    if ch == "E":
        w = 64
        x1 = w - HALF
        return w, [("seg", x0, y0, x0, y1), ("seg", x0, y0, x1, y0), ("seg", x0, mid, x1 - 8, mid),
                   ("seg", x0, y1, x1, y1)]
    if ch == "L":
        w = 60
        return w, [("seg", x0, y0, x0, y1), ("seg", x0, y1, w - HALF, y1)]
    if ch == "T":
        w = 70
        return w, [("seg", x0, y0, w - HALF, y0), ("seg", w / 2, y0, w / 2, y1)]
    raise ValueError(ch)


def parts_dist(parts, px, py):
    best = 1e9
    for p in parts:
        d = seg_dist(px, py, *p[1:]) if p[0] == "seg" else arc_dist(px, py, *p[1:])
        if d < best:
            best = d
    return best


def word_field(text, width, height, top, gap=16):
    """Distance from each pixel to the nearest letter centreline (a grid of floats)."""
    letters = [letter(ch) for ch in text]
    total = sum(w for w, _ in letters) + gap * (len(letters) - 1)
    x = (width - total) / 2
    field = [[1e9] * width for _ in range(height)]
    for w, parts in letters:
        placed = [fix_arc(p, x, top) for p in parts]
        for py in range(max(0, int(top - 20)), min(height, int(top + CAP + 24))):
            row = field[py]
            for px in range(max(0, int(x - 20)), min(width, int(x + w + 24))):
                d = parts_dist(placed, px + 0.5, py + 0.5)
                if d < row[px]:
                    row[px] = d
        x += w + gap
    return field


def fix_arc(p, dx, dy):
    if p[0] == "seg":
        return ("seg", p[1] + dx, p[2] + dy, p[3] + dx, p[4] + dy)
    return ("arc", p[1] + dx, p[2] + dy, p[3], p[4], p[5])


def paint_lettering(canvas, field, light=(-0.45, -0.65, 0.6)):
    """Gold tubes with a dark rim and a soft drop shadow, lit from the upper left."""
    h, w = canvas.height, canvas.width
    lx, ly, lz = light
    ln = math.sqrt(lx * lx + ly * ly + lz * lz)
    lx, ly, lz = lx / ln, ly / ln, lz / ln
    gold = [(0.0, (255, 250, 215)), (0.45, (255, 205, 80)), (0.5, (190, 95, 20)), (0.62, (255, 170, 40)),
            (1.0, (150, 40, 10))]
    for y in range(h):
        for x in range(w):
            # Shadow: the field seen from up and left.
            sx, sy = x - 6, y - 7
            if 0 <= sx < w and 0 <= sy < h:
                s = field[sy][sx] - HALF
                canvas.blend(x, y, (5, 0, 8), 0.75 * (1 - smoothstep(-2, 9, s)))
    for y in range(h):
        for x in range(w):
            d = field[y][x]
            if d > HALF + 4:
                continue
            # Dark rim 3 px wide, then the tube.
            canvas.blend(x, y, (30, 8, 2), clamp(HALF + 3.5 - d))
            cover = clamp(HALF + 0.5 - d)
            if cover <= 0:
                continue
            gx = field[y][min(x + 1, w - 1)] - field[y][max(x - 1, 0)]
            gy = field[min(y + 1, h - 1)][x] - field[max(y - 1, 0)][x]
            gl = math.hypot(gx, gy) or 1.0
            r = min(d, HALF) / HALF
            nz = math.sqrt(max(0.0, 1 - r * r))
            nx, ny = gx / gl * r, gy / gl * r
            diffuse = max(0.0, nx * lx + ny * ly + nz * lz)
            hx, hy, hz = lx, ly, lz + 1
            hn = math.sqrt(hx * hx + hy * hy + hz * hz)
            specular = max(0.0, (nx * hx + ny * hy + nz * hz) / hn) ** 28
            base = ramp(gold, (y - LOGO_TOP) / CAP)
            colour = tuple(c * (0.35 + 0.75 * diffuse) + 255 * specular * 0.9 for c in base)
            canvas.blend(x, y, colour, cover)


# ---------------------------------------------------------------- the logo

LOGO_W, LOGO_H = 800, 136
LOGO_TOP = 14.0


def logo_edge(x):
    """Bottom of the logo plate: 17 scallops on a curve that hangs lowest in the middle, from
    row 90 at the sides to row 131 under the centre."""
    u = (x + 0.5 - 400) / 400
    curve = 88 + 37 * ((math.cos(math.pi * u) + 1) / 2) ** 1.4
    width = LOGO_W / 17
    lobe = ((x + 0.5) % width - width / 2) / (width / 2)
    return clamp(curve + 6 * math.sqrt(max(0.0, 1 - lobe * lobe)), 89.5, 131.0)


def make_logo():
    c = Canvas(LOGO_W, LOGO_H)
    edges = [logo_edge(x) for x in range(LOGO_W)]
    plate = [(0.0, (44, 14, 58)), (0.55, (20, 6, 34)), (1.0, (8, 2, 16))]
    rnd = random.Random(7)
    for y in range(LOGO_H):
        for x in range(LOGO_W):
            base = ramp(plate, y / 131)
            # Faint horizontal sheen and a glow behind the middle of the word.
            sheen = 6 * math.sin(y * 0.9) * (1 - y / 136)
            glow = math.exp(-(((x - 400) / 330) ** 2) - (((y - 45) / 40) ** 2))
            c.set(x, y, (base[0] + sheen + 70 * glow, base[1] + sheen * 0.5 + 18 * glow, base[2] + sheen + 40 * glow))
    for _ in range(160):  # a few stars on the plate
        x, y = rnd.randrange(LOGO_W), rnd.randrange(4, 88)
        c.add(x, y, (255, 220, 255), rnd.uniform(0.15, 0.5))
    field = word_field("QUORVELT", LOGO_W, LOGO_H, LOGO_TOP)
    paint_lettering(c, field)
    # Gold trim along the top edge and the scalloped bottom edge.
    for x in range(LOGO_W):
        for y in range(0, 3):
            c.blend(x, y, (230, 170, 60), 0.85 - 0.25 * y)
        e = edges[x]
        for y in range(int(e) - 5, int(e)):
            if 0 <= y < LOGO_H:
                t = (e - y) / 5  # 0 at the edge, 1 five pixels up
                c.blend(x, y, mix((255, 215, 110), (150, 70, 10), t), 1.0 if t < 0.8 else 0.5)
    return c.rows(lambda x, y: y >= edges[x])


# ---------------------------------------------------------------- the background

BG_W, BG_H = 800, 600


def ridge(seed, count, roughness, base, amplitude):
    """A mountain line: heights for every column by midpoint displacement."""
    rnd = random.Random(seed)
    size = 1024
    h = [0.0] * (size + 1)
    h[0], h[size] = rnd.uniform(-1, 1), rnd.uniform(-1, 1)
    step, scale = size, 1.0
    while step > 1:
        half = step // 2
        for i in range(half, size, step):
            h[i] = (h[i - half] + h[i + half]) / 2 + rnd.uniform(-1, 1) * scale
        step, scale = half, scale * roughness
    lo, hi = min(h), max(h)
    return [base - amplitude * (h[int(x * size / count)] - lo) / (hi - lo) for x in range(count)]


def cloud_edge(x):
    """Top of the scene: billows from row 90 (middle) down to row 131 (sides)."""
    u = abs(x + 0.5 - 400) / 400
    billow = abs(math.sin(math.pi * (x + 0.5) / 66)) ** 0.5
    depth = smoothstep(0.05, 1.0, u) * 0.78 + 0.22 * (1 - billow) * smoothstep(0.0, 0.3, u)
    return 90 + 41 * clamp(depth)


def make_background():
    c = Canvas(BG_W, BG_H)
    horizon = 455
    sun_x, sun_y, sun_r = 400, 392, 118
    sky = [(0.0, (38, 4, 10)), (0.5, (82, 10, 18)), (0.85, (140, 28, 22)), (1.0, (175, 52, 28))]
    for y in range(BG_H):
        for x in range(BG_W):
            if y < horizon:
                col = ramp(sky, (y - 90) / (horizon - 90))
                d = math.hypot(x - sun_x, (y - sun_y) * 1.0)
                glow = math.exp(-max(0.0, d - sun_r) / 70) * 0.55
                col = mix(col, (230, 90, 40), glow)
                if d < sun_r + 0.5:
                    band = (sun_y + sun_r - y) / (2 * sun_r)  # 0 at the sun's bottom
                    below = y - (sun_y - 100)
                    slit = below > 0 and math.sin(below * 0.42) > 1 - below / 70
                    sun = ramp([(0.0, (200, 40, 30)), (1.0, (255, 170, 70))], band)
                    col = mix(col, sun if not slit else col, clamp(sun_r + 0.5 - d))
            else:
                t = (y - horizon) / (BG_H - horizon)
                col = mix((48, 6, 12), (16, 1, 4), t ** 0.7)
            c.set(x, y, col)
    rnd = random.Random(11)
    for _ in range(260):
        x, y = rnd.randrange(BG_W), rnd.randrange(95, 300)
        c.add(x, y, (255, 190, 180), rnd.uniform(0.1, 0.45) * (1 - (y - 95) / 260))
    layers = [(21, 0.55, 420, 120, (96, 16, 22)), (5, 0.5, 440, 80, (62, 8, 14)), (9, 0.6, 458, 45, (34, 3, 8))]
    for seed, rough, base, amp, colour in layers:
        line = ridge(seed, BG_W, rough, base, amp)
        for x in range(BG_W):
            top = line[x]
            for y in range(int(top), horizon + 2):
                a = clamp(y + 1 - top)
                shade = mix(colour, (colour[0] * 0.55, colour[1] * 0.5, colour[2] * 0.6), (y - top) / 140)
                c.blend(x, y, shade, a)
    # A glowing grid on the ground: lines 1 world unit apart, drawn with screen-space widths.
    eye = 60.0  # horizon to the bottom row is depth 1 .. eye / (BG_H - horizon)
    for y in range(horizon + 1, BG_H):
        z = eye / (y + 0.5 - horizon)
        near = 1 / z
        k = round(z * 2) / 2
        y_line = horizon + eye / k if k > 0 else -1e9
        width = 0.5 + 1.2 * near
        across = clamp(width + 0.5 - abs(y + 0.5 - y_line)) * clamp(near * 4)
        for x in range(BG_W):
            lane = (x + 0.5 - 400) * z / eye
            x_line = 400 + round(lane) * eye / z
            along = clamp(width + 0.5 - abs(x + 0.5 - x_line))
            fade = smoothstep(0.03, 0.3, near)
            glow = max(across, along) * (0.35 + 0.65 * near) * fade + 0.55 * math.exp(-(y - horizon) / 5)
            c.add(x, y, (210, 45, 60), glow)
    raw = [cloud_edge(x) for x in range(BG_W)]
    lo, hi = min(raw), max(raw)
    edges = [90 + 40.9 * (e - lo) / (hi - lo) for e in raw]  # row 90 and row 130 both partly keyed
    for x in range(BG_W):  # warm rim under the cloud edge
        e = edges[x]
        for y in range(int(e), int(e) + 4):
            c.blend(x, y, (210, 90, 60), 0.7 - 0.17 * (y - int(e)))
    return c.rows(lambda x, y: y < edges[x])


# ---------------------------------------------------------------- the stage pictures

STAGE = 640


def frame(c):
    """A bevelled gold frame, 14 px wide, around a stage picture."""
    n = STAGE
    for y in range(n):
        for x in range(n):
            d = min(x, y, n - 1 - x, n - 1 - y)
            if d >= 14:
                continue
            lit = d == min(x, y)  # the top and left bevels catch the light
            t = d / 13
            base = (235, 190, 90) if lit else (140, 90, 30)
            col = mix(base, (70, 40, 10), abs(t - 0.5) * 1.4)
            if d in (0, 13):
                col = (40, 20, 6)
            c.set(x, y, col)


def plasma():
    c = Canvas(STAGE, STAGE)
    palette = [(0.0, (20, 6, 60)), (0.2, (90, 20, 160)), (0.4, (230, 60, 140)), (0.55, (255, 170, 60)),
               (0.7, (255, 240, 170)), (0.85, (60, 200, 220)), (1.0, (20, 6, 60))]
    for y in range(STAGE):
        for x in range(STAGE):
            u, v = x / STAGE, y / STAGE
            a = math.sin(u * 11 + 1.3)
            b = math.sin((u * 6 + v * 8) * 1.2)
            d = math.hypot(u - 0.62, v - 0.38)
            e = math.sin(d * 26)
            f = math.sin(math.hypot(u - 0.2, v - 0.8) * 18 + v * 4)
            t = (a + b + e + f + 4) / 8
            col = ramp(palette, (t * 2.2) % 1.0)
            shade = 0.75 + 0.25 * math.sin(t * 40)
            c.set(x, y, tuple(k * shade for k in col))
    frame(c)
    return c


def landscape():
    """Northern lights over mountains, mirrored in a still lake."""
    c = Canvas(STAGE, STAGE)
    shore = 430
    sky = [(0.0, (4, 6, 24)), (0.55, (10, 26, 60)), (1.0, (30, 70, 100))]
    curtains = [  # (height, sway, phase, colour low, colour high, strength)
        (170, 45, 0.0, (70, 255, 150), (150, 70, 230), 1.0),
        (235, 30, 2.1, (40, 220, 190), (60, 90, 220), 0.7),
    ]
    moon_x, moon_y, moon_r = 500, 92, 26
    for y in range(shore):
        for x in range(STAGE):
            col = ramp(sky, y / shore)
            for base, sway, phase, low, high, strength in curtains:
                yc = base + sway * math.sin(x / 95 + phase) + 0.4 * sway * math.sin(x / 31 + 2 * phase)
                if y <= yc:
                    rise = math.exp(-(yc - y) / 95)
                else:
                    rise = math.exp(-(y - yc) / 7)
                rays = (0.55 + 0.45 * math.sin(x * 0.21 + 3 * math.sin(x * 0.013 + phase))) ** 2
                glow = strength * rise * (0.35 + 0.65 * rays)
                col = tuple(k + g * glow * 0.8 for k, g in zip(col, mix(low, high, 1 - rise)))
            d = math.hypot(x - moon_x, y - moon_y)
            col = mix(col, (200, 210, 230), 0.45 * math.exp(-max(0.0, d - moon_r) / 30))
            col = mix(col, (245, 244, 228), clamp(moon_r + 0.5 - d))
            c.set(x, y, col)
    rnd = random.Random(3)
    for _ in range(420):
        x, y = rnd.randrange(STAGE), rnd.randrange(0, 330)
        c.add(x, y, (255, 255, 255), rnd.uniform(0.15, 0.7) * (1 - y / 360))
    ranges = [(31, 0.5, 395, 190, (30, 44, 84), True), (8, 0.5, 425, 120, (10, 16, 36), False)]
    for seed, rough, base, amp, colour, snowy in ranges:
        line = ridge(seed, STAGE, rough, base, amp)
        for x in range(STAGE):
            top = line[x]
            # Slopes facing the moon (up and to the right) are lighter.
            slope = line[min(x + 6, STAGE - 1)] - line[max(x - 6, 0)]
            light = clamp(0.5 - slope / 30, 0.15, 0.85)
            snowline = 292 + 14 * math.sin(x / 23) + 8 * math.sin(x / 7.3)
            for y in range(int(top), shore):
                shade = mix(colour, (colour[0] * 0.6, colour[1] * 0.7, colour[2] * 0.8), (y - top) / 160)
                if snowy and y < snowline:
                    snow = mix((150, 170, 205), (235, 242, 255), light)
                    shade = mix(shade, snow, clamp((snowline - y) / 6))
                shade = tuple(k * (0.92 + 0.16 * light) for k in shade) if snowy else shade
                c.blend(x, y, shade, clamp(y + 1 - top))
    # The lake: the sky and mountains mirrored, darkened, with faint ripples.
    for y in range(shore, STAGE):
        depth = y - shore
        for x in range(STAGE):
            sx = int(clamp(x + 3 * math.sin(depth * 0.35 + x * 0.02), 0, STAGE - 1))
            sy = int(clamp(shore - 1 - depth, 0, shore - 1))
            r, g, b = c.get(sx, sy)
            dim = 0.62 - 0.25 * depth / (STAGE - shore)
            streak = 0.06 * (1 + math.sin(depth * 1.7 + math.sin(x * 0.05) * 2))
            c.set(x, y, (r * dim + 4, g * dim + 8 + streak * 40, b * dim + 18 + streak * 60))
    for x in range(STAGE):  # a line of light where the water meets the shore
        c.add(x, shore, (120, 160, 190), 0.35)
    frame(c)
    return c


def mandala():
    c = Canvas(STAGE, STAGE)
    cx = cy = STAGE / 2
    for y in range(STAGE):
        for x in range(STAGE):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            r = math.hypot(dx, dy)
            a = math.atan2(dy, dx)
            # Deep blue ground with a faint radial ripple.
            col = mix((10, 14, 50), (30, 8, 60), smoothstep(0, 420, r))
            col = mix(col, (40, 50, 120), 0.25 * (0.5 + 0.5 * math.cos(r * 0.25)) * smoothstep(300, 120, r))
            # Outer ring of 24 pointed petals.
            p = 205 + 70 * abs(math.cos(a * 12)) ** 0.6
            col = mix(col, mix((20, 140, 150), (120, 240, 220), smoothstep(150, p, r)), clamp(p - r) * smoothstep(150, 160, r))
            col = mix(col, (250, 220, 140), clamp(1.5 - abs(r - p)) * smoothstep(150, 160, r))
            # Middle ring of 12 round petals.
            q = 150 + 45 * abs(math.cos(a * 6))
            col = mix(col, mix((190, 30, 60), (255, 140, 80), smoothstep(80, q, r)), clamp(q - r))
            col = mix(col, (255, 230, 160), clamp(1.5 - abs(r - q)))
            # Inner star of 8 points and a gold centre.
            s = 70 + 40 * abs(math.cos(a * 4)) ** 3
            col = mix(col, mix((255, 215, 90), (200, 110, 20), r / s), clamp(s - r))
            col = mix(col, (60, 20, 70), clamp(1.2 - abs(r - s)))
            col = mix(col, (90, 20, 120), clamp(34 - r))
            col = mix(col, (255, 245, 200), clamp(16 - r))
            # Thin rings and rays of dots.
            for ring in (100, 182, 300):
                col = mix(col, (255, 230, 170), 0.8 * clamp(1.2 - abs(r - ring)))
            dots = math.hypot(r - 240, (a * 240 - round(a * 240 / (2 * math.pi * 240 / 48) ) * (2 * math.pi * 240 / 48)))
            col = mix(col, (255, 250, 220), clamp(5 - dots))
            c.set(x, y, col)
    frame(c)
    return c


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets")
    write_png(os.path.join(out, "logo.png"), LOGO_W, LOGO_H, make_logo())
    write_png(os.path.join(out, "background.png"), BG_W, BG_H, make_background())
    for name, draw in (("stage1.bmp", plasma), ("stage2.bmp", landscape), ("stage3.bmp", mandala)):
        write_bmp(os.path.join(out, name), STAGE, STAGE, fix_black(draw().rows()))


if __name__ == "__main__":
    main()
