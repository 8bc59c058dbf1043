#!/usr/bin/env python3
"""Draws the wizard's artwork: the 500x350 background (an 8-bit palette
device-independent bitmap, deflated) and the application icon (16, 24, 32 and 48 pixels). Deterministic, standard
library only. Run from anywhere: writes into resources/."""
import math
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources")
W, H = 500, 350

# A 5x7 pixel font, just the letters the title needs.
FONT = {
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "V": ["10001", "10001", "10001", "10001", "01010", "01010", "00100"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    ":": ["00000", "00100", "00100", "00000", "00100", "00100", "00000"],
    " ": ["00000"] * 7,
}


def lerp(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def smooth(e0, e1, x):
    t = min(1.0, max(0.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def ridge(x, seed, base, amp):
    y = base
    for k, (f, p) in enumerate([(0.011, 0.3), (0.027, 1.7), (0.061, 4.1), (0.13, 2.2)]):
        y += amp / (k + 1) ** 1.3 * math.sin(x * f * (1 + seed * 0.13) + p + seed)
    return y


# Where the labels and check boxes lie (left, top, right, bottom), with a
# margin for the smoothing of the picture at higher resolutions.
CONTROLS = [(240, 16, 500, 60), (264, 88, 450, 216)]


def behind_controls(x, y):
    return any(x0 <= x < x1 and y0 <= y < y1 for x0, y0, x1, y1 in CONTROLS)


def castle(x, y):
    """True where the fortress on the near ridge stands."""
    towers = [(58, 78, 168), (86, 104, 150), (112, 126, 120), (134, 152, 146), (160, 176, 172)]
    for x0, x1, top in towers:
        if x0 <= x < x1 and y >= top:
            if y < top + 6:  # crenellations
                return (x - x0) % 6 < 3
            return True
        # a pointed roof on the tallest tower
    if 112 <= x < 126:
        mid = 119
        if y >= 120 - (7 - abs(x - mid)) * 5 and y < 120:
            return True
    return 50 <= x < 186 and y >= 182


def scene():
    rnd = random.Random(7)
    stars = {(rnd.randrange(W), rnd.randrange(250)): rnd.random() for _ in range(420)}
    px = []
    for y in range(H):
        row = []
        for x in range(W):
            t = y / 250.0
            sky = lerp((10, 6, 34), (60, 18, 70), min(1, t * 1.4))
            sky = lerp(sky, (214, 92, 40), smooth(0.55, 1.0, t))
            # the setting sun behind the fortress
            d = math.hypot(x - 118, y - 176)
            glow = math.exp(-d / 60.0) * 0.9
            sky = lerp(sky, (255, 190, 110), min(1, glow))
            if d < 46:
                sky = lerp((255, 214, 150), (250, 160, 80), d / 46)
            s = stars.get((x, y))
            if s is not None and y < 200:
                sky = lerp(sky, (255, 250, 235), 0.35 + 0.65 * s * (1 - t))
            far = ridge(x, 1.0, 232, 26)
            near = ridge(x, 2.5, 268, 20)
            if y > far:
                sky = lerp((52, 22, 60), (28, 12, 36), smooth(far, far + 60, y))
            if y > near or castle(x, y):
                sky = (8, 4, 12)
                # windows lit in the fortress
                if castle(x, y) and (x % 14 in (5, 6)) and (y % 22 in range(8, 12)) and 150 < y < 262:
                    sky = (255, 170, 60)
            # the right part is black, the black the labels and check boxes
            # are drawn on, so no edge shows around them
            dark = 1.0 - smooth(175, 245, x)
            c = tuple(v * dark for v in sky)
            if s is not None and x > 250 and s > 0.75 and not behind_controls(x, y):
                c = lerp(c, (120, 120, 150), (s - 0.75) * 2)
            row.append(c)
        px.append(row)
    draw_text(px, "QUELLFRONT:", 22, 292, 2, (170, 150, 200))
    draw_text(px, "OSTVANE", 20, 310, 4, (246, 196, 92), shadow=(60, 20, 10))
    return px


def draw_text(px, text, x0, y0, scale, colour, shadow=None):
    for layer, (dx, col) in enumerate(([(2, shadow)] if shadow else []) + [(0, colour)]):
        x = x0 + dx
        for ch in text:
            glyph = FONT[ch]
            for gy, line in enumerate(glyph):
                for gx, bit in enumerate(line):
                    if bit == "1":
                        for sy in range(scale):
                            for sx in range(scale):
                                xx, yy = x + gx * scale + sx, y0 + dx + gy * scale + sy
                                if 0 <= xx < W and 0 <= yy < H:
                                    shade = 1 - 0.35 * (gy * scale + sy) / (7 * scale) if layer == (1 if shadow else 0) else 1
                                    px[yy][xx] = tuple(v * shade for v in col)
            x += 6 * scale


def quantise(px):
    counts = {}
    keyed = []
    for row in px:
        krow = []
        for c in row:
            k = tuple(min(31, int(v) >> 3) for v in c)
            counts[k] = counts.get(k, 0) + 1
            krow.append(k)
        keyed.append(krow)
    palette = [k for k, _ in sorted(counts.items(), key=lambda kv: -kv[1])[:256]]
    # Level 0 is true black, the black of the controls drawn over the picture.
    palette_rgb = [tuple(v * 8 + 4 if v else 0 for v in k) for k in palette]
    cache = {}

    def nearest(k):
        if k not in cache:
            r, g, b = (v * 8 + 4 if v else 0 for v in k)
            cache[k] = min(range(len(palette_rgb)), key=lambda i: (palette_rgb[i][0] - r) ** 2 + (palette_rgb[i][1] - g) ** 2 + (palette_rgb[i][2] - b) ** 2)
        return cache[k]

    return palette_rgb, [[nearest(k) for k in row] for row in keyed]


def write_packed_dib(path, palette, indices):
    # Header, palette and bottom-up rows (500 wide: no row padding) as one raw
    # deflate stream; the program inflates it. A third of a run-length bitmap.
    import zlib
    pixels = b"".join(bytes(row) for row in reversed(indices))
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    pal += b"\0" * (1024 - len(pal))
    header = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    packer = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
    with open(path, "wb") as f:
        f.write(packer.compress(header + pal + pixels) + packer.flush())


def icon_pixel(u, v):
    """The icon: the sun and the fortress tower in a dark disc. u, v in 0..1."""
    d = math.hypot(u - 0.5, v - 0.5)
    if d > 0.48:
        return None
    col = lerp((18, 10, 48), (220, 96, 40), smooth(0.15, 0.85, v))
    sd = math.hypot(u - 0.5, v - 0.58)
    if sd < 0.22:
        col = lerp((255, 220, 150), (250, 150, 70), sd / 0.22)
    tower = (0.40 <= u < 0.60 and v > 0.42) or (0.28 <= u < 0.72 and v > 0.70)
    if 0.40 <= u < 0.60 and 0.36 <= v < 0.42 and int((u - 0.40) / 0.05) % 2 == 0:
        tower = True
    if tower:
        col = (10, 5, 14)
        if 0.47 <= u < 0.53 and 0.50 <= v < 0.58:
            col = (255, 170, 60)
    if d > 0.45:
        col = (246, 196, 92)
    return col


def icon_image(size):
    n = 4
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            acc, hits = [0.0, 0.0, 0.0], 0
            for sy in range(n):
                for sx in range(n):
                    c = icon_pixel((x + (sx + 0.5) / n) / size, (y + (sy + 0.5) / n) / size)
                    if c:
                        hits += 1
                        for i in range(3):
                            acc[i] += c[i]
            a = hits / (n * n)
            row.append((tuple(int(v / hits) if hits else 0 for v in acc), int(a * 255)))
        rows.append(row)
    return rows


def png_rgba(rows):
    """A PNG of the rows ((r, g, b), alpha), as Windows reads icon images
    since Vista: a quarter of the size of the uncompressed bitmap."""
    import zlib
    size = len(rows)
    raw = b"".join(b"\0" + b"".join(struct.pack("BBBB", c[0], c[1], c[2], a) for c, a in row) for row in rows)
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_ico(path, sizes):
    images = [(size, png_rgba(icon_image(size))) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(d for _, d in images))


def write_png_preview(path, palette, indices):
    import zlib
    raw = b"".join(b"\0" + b"".join(bytes(palette[i]) for i in row) for row in indices)
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    import sys
    palette, indices = quantise(scene())
    write_packed_dib(os.path.join(OUT, "artwork.dib.deflate"), palette, indices)
    write_ico(os.path.join(OUT, "ostvane.ico"), [16, 24, 32, 48])
    if len(sys.argv) > 1:
        write_png_preview(sys.argv[1], palette, indices)
