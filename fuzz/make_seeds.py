#!/usr/bin/env python3
"""Writes the seed corpus of the bitmap reader's fuzz target: one tiny file for each header
variant, depth and compression the reader accepts, laid out as the Windows GDI and OS/2
documentation describe. Run it from anywhere; it rewrites fuzz/corpus/bmp_reader."""

import pathlib
import struct

OUT = pathlib.Path(__file__).resolve().parent / "corpus" / "bmp_reader"

BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS, BI_JPEG, BI_PNG, BI_ALPHABITFIELDS = 0, 1, 2, 3, 4, 5, 6
# In an OS/2 2.x header (IBM's BITMAPINFOHEADER2) 3 and 4 mean Huffman 1D and RLE24.
BCA_HUFFMAN1D, BCA_RLE24 = 3, 4
PROFILE_EMBEDDED = 0x4D424544


def pack_rows(rows, bits, top_down=False):
    """Rows of raw values from the top, packed and padded to 4 bytes, stored bottom-up."""
    out = b""
    for row in (rows if top_down else list(reversed(rows))):
        if bits < 8:
            acc = bytearray((len(row) * bits + 7) // 8)
            for x, value in enumerate(row):
                bit = x * bits
                acc[bit // 8] |= value << (8 - bits - bit % 8)
            data = bytes(acc)
        else:
            data = b"".join(value.to_bytes(bits // 8, "little") for value in row)
        out += data + b"\0" * (-len(data) % 4)
    return out


def bmp(header_size, width, height, bits, compression=BI_RGB, palette=(), masks=(),
        pixels=b"", colors_used=0, profile=b""):
    """A file laid out as the GDI and OS/2 documentation describe; a profile follows the pixels
    and is named in a V5 header as embedded."""
    if header_size == 12:
        info = struct.pack("<IHHHH", 12, width, height, 1, bits)
    elif header_size == 16:
        info = struct.pack("<IiiHH", 16, width, height, 1, bits)
    else:
        info = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits, compression,
                           len(pixels), 2835, 2835, colors_used, 0)
        if header_size not in (40, 64):
            info += b"".join(struct.pack("<I", m) for m in masks)[: header_size - 40]
        info = info.ljust(header_size, b"\0")
    extra = b"".join(struct.pack("<I", m) for m in masks) if header_size == 40 else b""
    entry = 3 if header_size == 12 else 4
    table = b"".join(bytes((b, g, r, 0)[:entry]) for (r, g, b) in palette)
    offset = 14 + len(info) + len(extra) + len(table)
    if profile:
        info = (info[:56] + struct.pack("<I", PROFILE_EMBEDDED) + info[60:112] +
                struct.pack("<II", offset + len(pixels) - 14, len(profile)) + info[120:])
    head = b"BM" + struct.pack("<IHHI", offset + len(pixels) + len(profile), 0, 0, offset)
    return head + info + extra + table + pixels + profile


def palette(count):
    return [(i * 37 % 256, 255 - i * 11 % 256, i * 5 % 256) for i in range(count)]


def seeds():
    rows8 = [[0, 1, 2], [3, 2, 1]]
    for size in (12, 16, 40, 52, 56, 64, 108, 124):
        yield f"pal8-header{size}.bmp", bmp(size, 3, 2, 8, palette=palette(4),
                                             pixels=pack_rows(rows8, 8))
    yield "pal1-w9.bmp", bmp(40, 9, 2, 1, palette=palette(2),
                             pixels=pack_rows([[x % 2 for x in range(9)]] * 2, 1))
    yield "pal2-w5.bmp", bmp(40, 5, 2, 2, palette=palette(4),
                             pixels=pack_rows([[0, 1, 2, 3, 0], [3, 2, 1, 0, 3]], 2))
    yield "pal4-short-table.bmp", bmp(40, 5, 2, 4, palette=palette(3), colors_used=3,
                                      pixels=pack_rows([[0, 1, 2, 9, 15], [1, 2, 3, 4, 5]], 4))
    yield "pal8-topdown.bmp", bmp(40, 3, -2, 8, palette=palette(4), pixels=pack_rows(rows8, 8,
                                                                                      True))
    yield "rgb24-core.bmp", bmp(12, 3, 2, 24, pixels=pack_rows([[0xff0000, 0xff00, 0xff]] * 2,
                                                               24))
    yield "rgb24-w5.bmp", bmp(40, 5, 2, 24, pixels=pack_rows([[0x123456] * 5] * 2, 24))
    yield "rgb16-555.bmp", bmp(40, 3, 2, 16, pixels=pack_rows([[0x7fff, 0x1234, 0]] * 2, 16))
    yield "rgb16-565.bmp", bmp(40, 3, 2, 16, BI_BITFIELDS, masks=(0xf800, 0x7e0, 0x1f),
                               pixels=pack_rows([[0xffff, 0x1234, 0]] * 2, 16))
    yield "rgb16-4444-alpha.bmp", bmp(40, 3, 2, 16, BI_ALPHABITFIELDS,
                                      masks=(0xf00, 0xf0, 0xf, 0xf000),
                                      pixels=pack_rows([[0xffff, 0x1234, 0]] * 2, 16))
    yield "rgb16-565-v4.bmp", bmp(108, 3, 2, 16, BI_BITFIELDS, masks=(0xf800, 0x7e0, 0x1f),
                                  pixels=pack_rows([[0xffff, 0x1234, 0]] * 2, 16))
    yield "rgb32.bmp", bmp(40, 3, 2, 32, pixels=pack_rows([[0xffffff, 0x123456, 0]] * 2, 32))
    yield "rgb32-reordered.bmp", bmp(40, 3, 2, 32, BI_BITFIELDS,
                                     masks=(0xff000000, 0xff0, 0xff0000),
                                     pixels=pack_rows([[0xffffffff, 0x12345678, 0]] * 2, 32))
    yield "rgb32-101010-v5-topdown.bmp", bmp(124, 3, -2, 32, BI_BITFIELDS,
                                             masks=(0x3ff00000, 0xffc00, 0x3ff),
                                             pixels=pack_rows([[0x3fffffff, 0x12345678, 0]] * 2,
                                                              32, True))
    yield "rle8.bmp", bmp(40, 6, 4, 8, BI_RLE8, palette=palette(8),
                          pixels=bytes([3, 1, 0, 3, 2, 3, 4, 0, 0, 0, 0, 2, 1, 1, 6, 5,
                                        0, 0, 9, 7, 0, 1]))
    yield "rle8-early-end.bmp", bmp(40, 4, 3, 8, BI_RLE8, palette=palette(4),
                                    pixels=bytes([2, 3, 0, 1]))
    yield "rle4.bmp", bmp(40, 6, 4, 4, BI_RLE4, palette=palette(16),
                          pixels=bytes([5, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0,
                                        0, 2, 1, 1, 2, 0xab, 0, 0, 7, 0xcd, 0, 1]))
    yield "os2-64-rle4.bmp", bmp(64, 4, 2, 4, BI_RLE4, palette=palette(4),
                                 pixels=bytes([4, 0x12, 0, 0, 4, 0x30, 0, 1]))
    argb = (0xff0000, 0xff00, 0xff, 0xff000000)
    yield "rgba32-v5.bmp", bmp(124, 9, 2, 32, BI_BITFIELDS, masks=argb,
                               pixels=pack_rows([[0x80ff8040, 0, 0xffffffff, 0x01020304] * 2
                                                 + [0x7f123456]] * 2, 32))
    yield "rgba32-v5-zero-alpha.bmp", bmp(124, 3, 2, 32, BI_BITFIELDS, masks=argb,
                                          pixels=pack_rows([[0x123456, 0xffffff, 0]] * 2, 32))
    yield "rgba32-v5-rgb-alpha-mask.bmp", bmp(124, 3, 2, 32, masks=(0, 0, 0, 0xff000000),
                                              pixels=pack_rows([[0x80123456, 0, 0]] * 2, 32))
    yield "rgba32-1010102-abf.bmp", bmp(40, 3, 2, 32, BI_ALPHABITFIELDS,
                                        masks=(0x3ff00000, 0xffc00, 0x3ff, 0xc0000000),
                                        pixels=pack_rows([[0x80123456, 0xffffffff, 0]] * 2, 32))
    yield "rgba16-1924-v5.bmp", bmp(124, 3, 2, 16, BI_BITFIELDS, masks=(0x800, 0x1ff, 0x600, 0xf000),
                                    pixels=pack_rows([[0x8123, 0xffff, 0]] * 2, 16))
    wide = b"".join(struct.pack("<hhhh", *p) for p in
                    [(0, 4096, 8192, 8192), (-5, 9000, 100, 4096), (8192, 0, 1, 0)] * 2)
    yield "rgba64-v5.bmp", bmp(124, 3, 2, 64, pixels=wide)
    yield "rgba64-info.bmp", bmp(40, 3, 2, 64, pixels=wide)
    yield "os2-rle24.bmp", bmp(64, 5, 3, 24, BCA_RLE24,
                               pixels=bytes([3, 1, 2, 3, 0, 3, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,
                                             0, 0, 0, 2, 1, 1, 2, 40, 50, 60, 0, 1]))
    # Rows from the bottom: EOL, white 3 black 2; EOL, white 0 black 5; white 5 (T.4 codes).
    huffman = "000000000001" "1000" "11" "000000000001" "00110101" "0011" "1100"
    huffman += "0" * (-len(huffman) % 8)
    yield "os2-huffman1d.bmp", bmp(64, 5, 3, 1, BCA_HUFFMAN1D, palette=palette(2),
                                   pixels=int(huffman, 2).to_bytes(len(huffman) // 8, "big"))
    yield "png-v5.bmp", bmp(124, 3, 2, 0, BI_PNG, pixels=b"\x89PNG\r\n\x1a\n" + bytes(24))
    yield "jpeg-info.bmp", bmp(40, 3, 2, 0, BI_JPEG, pixels=b"\xff\xd8\xff\xe0" + bytes(20))
    yield "rgb24-v5-profile.bmp", bmp(124, 3, 2, 24, pixels=pack_rows([[0x123456] * 3] * 2, 24),
                                      profile=bytes(range(200)))


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for old in OUT.iterdir():
        old.unlink()
    for name, data in seeds():
        (OUT / name).write_bytes(data)


if __name__ == "__main__":
    main()
