#!/usr/bin/env python3
"""Writes the fuzzing seed corpus (tiny BMP, TGA and DDS files) into seeds/ beside this script."""
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")
os.makedirs(here, exist_ok=True)


def write(name, data):
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)


def bmp(w, h, bpp, compression, palette, data, header=40, masks=None):
    if header == 12:
        info = struct.pack("<IHHHH", 12, w, h, 1, bpp)
        pal = b"".join(struct.pack("<BBB", c & 255, c >> 8 & 255, c >> 16) for c in palette)
    else:
        info = struct.pack("<IiiHHIIiiII", header, w, h, 1, bpp, compression, len(data), 2835, 2835, len(palette), 0)
        if header >= 56:
            info += struct.pack("<4I", *masks)
        info += b"\0" * (header - len(info))
        if header == 40 and compression == 3:
            info += struct.pack("<3I", *masks[:3])
        pal = b"".join(struct.pack("<BBBB", c & 255, c >> 8 & 255, c >> 16, 0) for c in palette)
    off = 14 + len(info) + len(pal)
    return b"BM" + struct.pack("<IHHI", off + len(data), 0, 0, off) + info + pal + data


def rows(bpp, w, values):
    out = b""
    for row in values:
        if bpp < 8:
            bits = "".join(format(v, "0%db" % bpp) for v in row)
            bits += "0" * (-len(bits) % 8)
            line = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
        else:
            line = b"".join(v.to_bytes(bpp // 8, "little") for v in row)
        out += line + b"\0" * (-len(line) % 4)
    return out


pal = [0xFF0000, 0x00FF00, 0x0000FF, 0x123456]
idx = [[3, 3, 1], [0, 1, 2]]  # bottom row first
rgb = [[0x0000FF, 0xFFFFFF, 0], [0x123456, 0xFF0000, 0x00FF00]]
write("bmp1.bmp", bmp(3, 2, 1, 0, pal[:2], rows(1, 3, [[1, 1, 0], [0, 1, 0]])))
write("bmp4.bmp", bmp(3, 2, 4, 0, pal, rows(4, 3, idx)))
write("bmp8.bmp", bmp(3, 2, 8, 0, pal, rows(8, 3, idx)))
write("bmp8core.bmp", bmp(3, 2, 8, 0, pal, rows(8, 3, idx), header=12))
write("bmprle8.bmp", bmp(3, 2, 8, 1, pal, bytes([2, 3, 1, 1, 0, 0, 0, 3, 0, 1, 2, 0, 0, 2, 1, 0, 0, 1])))
write("bmprle4.bmp", bmp(3, 2, 4, 2, pal, bytes([2, 0x33, 1, 0x10, 0, 0, 0, 3, 0x01, 0x20, 0, 1])))
write("bmp555.bmp", bmp(3, 2, 16, 0, [], rows(16, 3, [[0x4210, 0x7FFF, 0], [0x7C00, 0x03E0, 0x001F]])))
write("bmp565.bmp", bmp(3, 2, 16, 3, [], rows(16, 3, [[0x8410, 0xFFFF, 0], [0xF800, 0x07E0, 0x001F]]), masks=[0xF800, 0x7E0, 0x1F, 0]))
write("bmp24.bmp", bmp(3, 2, 24, 0, [], rows(24, 3, rgb)))
write("bmp24topdown.bmp", bmp(3, -2, 24, 0, [], rows(24, 3, rgb[::-1])))
write("bmp32v4.bmp", bmp(3, 2, 32, 3, [], rows(32, 3, [[0x80123456, 0xFF000000, 0], [0x40FF00FF, 1, 2]]), header=108,
                         masks=[0xFF0000, 0xFF00, 0xFF, 0xFF000000]))


def tga(kind, w, h, bpp, desc, cmap, entries, entry_bits, data):
    return struct.pack("<BBBHHBHHHHBB", 0, 1 if entries else 0, kind, 0, entries, entry_bits, 0, 0, w, h, bpp, desc) + cmap + data


bgr = lambda c: struct.pack("<BBB", c & 255, c >> 8 & 255, c >> 16)
write("tga24.tga", tga(2, 3, 2, 24, 0, b"", 0, 0, b"".join(bgr(c) for r in rgb for c in r)))
write("tga32top.tga", tga(2, 2, 2, 32, 0x28, b"", 0, 0, bytes(range(16))))
write("tga16.tga", tga(2, 2, 1, 16, 1, b"", 0, 0, struct.pack("<HH", 0x7C00, 0x83E0)))
write("tgarle.tga", tga(10, 3, 2, 24, 0x20, b"", 0, 0, b"\x82" + bgr(0xFF0000) + b"\x02" + bgr(1) + bgr(2) + bgr(3)))
write("tgamap.tga", tga(1, 3, 2, 8, 0x20, b"".join(bgr(c) for c in pal), 4, 24, bytes([0, 1, 2, 3, 3, 1])))
write("tgamaprle.tga", tga(9, 3, 2, 8, 0x20, b"".join(bgr(c) for c in pal), 4, 24, bytes([0x85, 2])))
write("tgagrey.tga", tga(3, 3, 2, 8, 0x20, b"", 0, 0, bytes([0, 64, 128, 192, 255, 16])))
write("tgagreyrle.tga", tga(11, 3, 2, 16, 0x20, b"", 0, 0, bytes([0x85, 90, 200])))


def dds(w, h, flags, fourcc, bits, masks, data, mips=0, caps2=0):
    head = struct.pack("<4sIIIIIII", b"DDS ", 124, 0x1007 | (0x20000 if mips else 0), h, w, 0, 0, mips) + b"\0" * 44
    head += struct.pack("<II4sI4I", 32, flags, fourcc, bits, *masks)
    head += struct.pack("<IIII", 0x1000, caps2, 0, 0) + b"\0" * 4
    return head + data


block1 = bytes([0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0x1B, 0x1B])
write("dxt1.dds", dds(5, 3, 4, b"DXT1", 0, [0] * 4, block1 * 2))
write("dxt1alpha.dds", dds(4, 4, 4, b"DXT1", 0, [0] * 4, bytes([0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xFF, 0x00])))
write("dxt2.dds", dds(4, 4, 4, b"DXT2", 0, [0] * 4, bytes(range(0, 128, 16)) + block1))
write("dxt3.dds", dds(4, 4, 4, b"DXT3", 0, [0] * 4, bytes([0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE]) + block1))
write("dxt4.dds", dds(4, 4, 4, b"DXT4", 0, [0] * 4, bytes([200, 10, 0x88, 0xC6, 0xFA, 0x05, 0x93, 0x71]) + block1))
write("dxt5mips.dds", dds(4, 4, 4, b"DXT5", 0, [0] * 4, (bytes([10, 200, 0x88, 0xC6, 0xFA, 0x05, 0x93, 0x71]) + block1) * 3, mips=3))
write("argb.dds", dds(2, 2, 0x41, b"\0\0\0\0", 32, [0xFF0000, 0xFF00, 0xFF, 0xFF000000], bytes(range(16))))
write("rgb24.dds", dds(2, 1, 0x40, b"\0\0\0\0", 24, [0xFF0000, 0xFF00, 0xFF, 0], bytes(range(6))))
write("r565.dds", dds(3, 1, 0x40, b"\0\0\0\0", 16, [0xF800, 0x7E0, 0x1F, 0], struct.pack("<3H", 0xF800, 0x7E0, 0x8410)))
write("a8l8.dds", dds(2, 1, 0x20001, b"\0\0\0\0", 16, [0xFF, 0, 0, 0xFF00], bytes([1, 2, 3, 4])))
write("a8.dds", dds(2, 1, 0x2, b"\0\0\0\0", 8, [0, 0, 0, 0xFF], bytes([5, 250])))
write("cube.dds", dds(1, 1, 0x41, b"\0\0\0\0", 32, [0xFF0000, 0xFF00, 0xFF, 0xFF000000], bytes(24), caps2=0xFE00))
