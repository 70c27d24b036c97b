#!/usr/bin/env python3
"""Draws the application icon of ゾルヴァン, the character 血 on an opaque white square, and
writes it as

  resources/icons/vrell.ico                       five images: 48x48 256 colours, 32x32 256,
                                                  16 and 2 colours (all with a one-pixel dark
                                                  frame), 16x16 16 colours (no frame)
  resources/icons/vrell-256.png                   256x256
  resources/icons/hicolor/<N>x<N>/apps/vrell.png  N = 16, 32, 48, 64, 128, 256

Plain Python 3 without third-party modules: the ICO and PNG bytes are written here with struct
and zlib. The output is deterministic; the generated files are kept in the repository, so the
build never runs this script. Run it again after changing a drawing:

  python3 scripts/make-icons.py
"""

import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ICONS = os.path.join(ROOT, "resources", "icons")

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
RED = (255, 0, 0)
FRAME = (32, 32, 0)  # very dark olive: the frame of the 256-colour images

# --- Hand-drawn pixel art -------------------------------------------------------------------
# '#' is a stroke pixel, '.' background. Each grid is the glyph on its own square; the frame of
# the framed images is added around the edge afterwards.

GLYPH_16 = """
................
.........#......
........#.......
........#.......
.......#........
..############..
..#...#..#...#..
..#...#..#...#..
..#...#..#...#..
..#...#..#...#..
..#...#..#...#..
..#...#..#...#..
..#...#..#...#..
..#...#..#...#..
.##############.
................
"""

GLYPH_32 = """
................................
................................
................................
................................
.................#..............
.................#..............
................#...............
................#...............
...............#................
..............#.................
.............#..................
......####################......
......#.....#......#.....#......
......#.....#......#.....#......
......#.....#......#.....#......
......#.....#......#.....#......
......#.....#......#.....#......
......#.....#......#.....#......
......#.....#......#.....#......
......#.....#......#.....#......
......#.....#......#.....#......
......#.....#......#.....#......
......#.....#......#.....#......
......#.....#......#.....#......
......#.....#......#.....#......
......#.....#......#.....#......
...##########################...
................................
................................
................................
................................
................................
"""


def grid(text):
    rows = [r for r in text.strip().splitlines()]
    n = len(rows)
    assert all(len(r) == n for r in rows), "a glyph grid must be square"
    return [[c == "#" for c in r] for r in rows]


# The 48x48 glyph, strokes two (horizontal) and three (vertical) pixels wide, as rectangles
# [x0, x1) x [y0, y1) in pixels, plus the slanted stroke as one run of pixels per row.
RECTS_48 = [
    (9, 39, 16, 18),  # top of the dish
    (9, 12, 16, 38),  # its four legs
    (18, 21, 16, 38),
    (27, 30, 16, 38),
    (36, 39, 16, 38),
    (5, 43, 38, 40),  # the long bottom stroke
]
SLANT_48 = {  # row: (first x, last x)
    7: (26, 28),
    8: (26, 28),
    9: (25, 27),
    10: (25, 27),
    11: (24, 26),
    12: (23, 25),
    13: (22, 25),
    14: (20, 24),
    15: (18, 22),
}


def glyph_48():
    g = [[False] * 48 for _ in range(48)]
    for x0, x1, y0, y1 in RECTS_48:
        for y in range(y0, y1):
            for x in range(x0, x1):
                g[y][x] = True
    for y, (x0, x1) in SLANT_48.items():
        for x in range(x0, x1 + 1):
            g[y][x] = True
    return g


# --- Larger sizes: the 48x48 drawing scaled, legs and strokes snapped to whole pixels, the slant
# drawn as a smooth, anti-aliased curve --------------------------------------------------------

# Centre line of the slant in 48-pixel units (quadratic Bezier) and its width.
SLANT_CURVE = ((27.5, 7.0), (25.5, 13.0), (18.5, 16.0))
SLANT_WIDTH = 3.2


def _bezier_points(n=32):
    (ax, ay), (bx, by), (cx, cy) = SLANT_CURVE
    pts = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        pts.append((u * u * ax + 2 * u * t * bx + t * t * cx, u * u * ay + 2 * u * t * by + t * t * cy))
    return pts


def _dist2_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy
    t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / ll))
    qx, qy = ax + t * dx - px, ay + t * dy - py
    return qx * qx + qy * qy


def render_large(size):
    """Returns rows of RGB tuples: the glyph at `size` pixels with a dark frame."""
    s = size / 48.0
    cover = [[0.0] * size for _ in range(size)]
    for x0, x1, y0, y1 in RECTS_48:
        for y in range(round(y0 * s), round(y1 * s)):
            for x in range(round(x0 * s), round(x1 * s)):
                cover[y][x] = 1.0
    # Slant: 4x4 samples per pixel inside its bounding box.
    pts = [(x * s, y * s) for x, y in _bezier_points()]
    segs = list(zip(pts, pts[1:]))
    r2 = (SLANT_WIDTH * s / 2) ** 2
    pad = SLANT_WIDTH * s
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    n = 4
    for y in range(max(0, int(min(ys) - pad)), min(size, int(max(ys) + pad) + 1)):
        for x in range(max(0, int(min(xs) - pad)), min(size, int(max(xs) + pad) + 1)):
            hits = 0
            for j in range(n):
                for i in range(n):
                    px, py = x + (i + 0.5) / n, y + (j + 0.5) / n
                    if any(_dist2_to_segment(px, py, *a, *b) <= r2 for a, b in segs):
                        hits += 1
            cover[y][x] = max(cover[y][x], hits / (n * n))
    frame = max(1, round(s))
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            if min(x, y, size - 1 - x, size - 1 - y) < frame:
                row.append(FRAME)
            else:
                c = cover[y][x]
                row.append(tuple(round(w + (r - w) * c) for w, r in zip(WHITE, RED)))
        rows.append(row)
    return rows


# --- Colouring --------------------------------------------------------------------------------


def paint(glyph, stroke, frame_colour):
    """Rows of RGB tuples: white square, strokes in `stroke`, optional one-pixel frame."""
    n = len(glyph)
    rows = []
    for y in range(n):
        row = []
        for x in range(n):
            if frame_colour is not None and (x in (0, n - 1) or y in (0, n - 1)):
                row.append(frame_colour)
            else:
                row.append(stroke if glyph[y][x] else WHITE)
        rows.append(row)
    return rows


# --- ICO ------------------------------------------------------------------------------------

# The 16 colours of the classic Windows palette.
PALETTE_16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]  # fmt: skip
PALETTE_2 = [BLACK, WHITE]
PALETTE_256 = PALETTE_16 + [FRAME] + [BLACK] * (256 - 17)


def dib(rows, bpp, palette):
    """A BITMAPINFOHEADER image as an ICO entry holds it: palette, XOR bitmap, AND mask."""
    n = len(rows)
    assert len(palette) == 1 << bpp
    index = {}
    for i, c in enumerate(palette):
        index.setdefault(c, i)
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, bpp, 0, 0, 0, 0, 0, 0)
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    xor_stride = ((n * bpp + 31) // 32) * 4
    and_stride = ((n + 31) // 32) * 4
    xor = bytearray()
    for row in reversed(rows):  # bottom-up
        bits = 0
        nbits = 0
        line = bytearray()
        for c in row:
            bits = (bits << bpp) | index[c]
            nbits += bpp
            if nbits == 8:
                line.append(bits)
                bits = nbits = 0
        assert nbits == 0
        xor += line + bytes(xor_stride - len(line))
    mask = bytes(and_stride * n)  # every pixel opaque
    return header + pal + bytes(xor) + mask


def ico(images):
    """images: list of (rows, bpp, palette)."""
    count = len(images)
    head = struct.pack("<HHH", 0, 1, count)
    offset = 6 + 16 * count
    entries = b""
    data = b""
    for rows, bpp, palette in images:
        n = len(rows)
        body = dib(rows, bpp, palette)
        colours = (1 << bpp) if bpp < 8 else 0
        entries += struct.pack("<BBBBHHII", n % 256, n % 256, colours, 0, 1, bpp, len(body), offset)
        data += body
        offset += len(body)
    return head + entries + data


# --- PNG ------------------------------------------------------------------------------------


def png(rows):
    """An 8-bit RGB PNG (the icon is opaque)."""
    h = len(rows)
    w = len(rows[0])

    def chunk(kind, payload):
        return (
            struct.pack(">I", len(payload))
            + kind
            + payload
            + struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF)
        )

    raw = b"".join(b"\0" + bytes(v for c in row for v in c) for row in rows)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
        + chunk(b"IDAT", zlib.compress(raw, 9))
        + chunk(b"IEND", b"")
    )


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    print(f"{os.path.relpath(path, ROOT)}: {len(data)} bytes")


def main():
    g16, g32, g48 = grid(GLYPH_16), grid(GLYPH_32), glyph_48()
    img16 = paint(g16, RED, None)
    img32_256 = paint(g32, RED, FRAME)
    img32_16 = paint(g32, RED, BLACK)
    img32_2 = paint(g32, BLACK, BLACK)
    img48 = paint(g48, RED, FRAME)
    write(
        os.path.join(ICONS, "vrell.ico"),
        ico(
            [
                (img48, 8, PALETTE_256),
                (img32_256, 8, PALETTE_256),
                (img32_16, 4, PALETTE_16),
                (img32_2, 1, PALETTE_2),
                (img16, 4, PALETTE_16),
            ]
        ),
    )
    large = {size: render_large(size) for size in (64, 128, 256)}
    for size, rows in [(16, img16), (32, img32_256), (48, img48)] + sorted(large.items()):
        write(os.path.join(ICONS, "hicolor", f"{size}x{size}", "apps", "vrell.png"), png(rows))
    write(os.path.join(ICONS, "vrell-256.png"), png(large[256]))


if __name__ == "__main__":
    main()
