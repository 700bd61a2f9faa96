#!/usr/bin/env python3
"""Draws the program's bitmaps: the two entry-button glyphs and the program icon.

Run it from anywhere; it rewrites the files beside itself (or in the folder given as the only
argument) and then reads each file back to check it. Standard library only, and the output is
the same byte for byte on every run, so the committed files can be regenerated and compared.
"""

import os
import struct
import sys
import zlib

# ---------------------------------------------------------------------------------------------
# Colours

OLIVE = (128, 128, 0)  # glyph background; the bottom-left pixel, read as "transparent"
GREEN = (0, 128, 0)
LIME = (0, 255, 0)
NAVY = (0, 0, 128)
GREY = (128, 128, 128)
SILVER = (192, 192, 192)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
RED = (255, 0, 0)
YELLOW = (255, 255, 0)

# The sixteen colours of the glyph bitmaps, in the usual 4-bit order.
PALETTE16 = [
    BLACK, (128, 0, 0), GREEN, OLIVE, NAVY, (128, 0, 128), (0, 128, 128), GREY,
    SILVER, RED, LIME, YELLOW, (0, 0, 255), (255, 0, 255), (0, 255, 255), WHITE,
]

# ---------------------------------------------------------------------------------------------
# Glyphs: 18 x 18 cells, normal image left, disabled image right.

GLYPH = 18

# Body of the check mark: a short stroke down-right into the notch, a long one up-right out of
# it, three pixels across.
CHECK = """
..................
..................
..................
..................
..................
.............###..
............###...
...........###....
..........###.....
..###....###......
...###..###.......
....######........
.....####.........
......##..........
..................
..................
..................
..................
"""


def check_body():
    rows = CHECK.strip().splitlines()
    assert len(rows) == GLYPH and all(len(r) == GLYPH for r in rows)
    return {(x, y) for y, r in enumerate(rows) for x, c in enumerate(r) if c == '#'}


def check_edges(body):
    """Splits the one-pixel ring around the body into its lit (upper-left) and shaded
    (lower-right) side. Only side neighbours count, so a diagonal edge stays one pixel wide.
    The light falls a little more from above than from the left, which settles the inside of
    the notch, where a pixel touches the body on both sides."""
    lit, shaded = set(), set()
    for y in range(GLYPH):
        for x in range(GLYPH):
            if (x, y) in body:
                continue
            sides = [(dx, dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))
                     if (x + dx, y + dy) in body]
            if sides:
                weight = sum(dx + 2 * dy for dx, dy in sides)
                assert weight != 0, (x, y)
                (lit if weight > 0 else shaded).add((x, y))
    return lit, shaded


def glyph(body_colour, lit_colour, shaded_colour):
    """36 x 18 rows of colours, top row first."""
    body = check_body()
    lit, shaded = check_edges(body)
    image = [[OLIVE] * (2 * GLYPH) for _ in range(GLYPH)]
    for (x, y) in lit:
        image[y][x] = lit_colour
    for (x, y) in shaded:
        image[y][x] = shaded_colour
    for (x, y) in body:
        image[y][x] = body_colour
    # Disabled: the mark in grey, etched by a white edge on its lower-right side.
    for (x, y) in shaded:
        image[y][GLYPH + x] = WHITE
    for (x, y) in body:
        image[y][GLYPH + x] = GREY
    return image


# ---------------------------------------------------------------------------------------------
# Program icon: 32 x 32, a dark blue square with a grey rim carrying a small network diagram.

ICON = 32
NODE = 4
# Top-left corners of the yellow nodes: four round a hub.
NODES = [(5, 5), (22, 6), (14, 14), (6, 22), (21, 21)]
LINKS = [(2, 0), (2, 1), (2, 3), (2, 4), (0, 1), (1, 4), (3, 4)]


def line(image, a, b, colour):
    (x0, y0), (x1, y1) = a, b
    dx, dy = abs(x1 - x0), -abs(y1 - y0)
    sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
    err = dx + dy
    while True:
        image[y0][x0] = colour
        if (x0, y0) == (x1, y1):
            return
        e2 = 2 * err
        if e2 >= dy:
            err += dy
            x0 += sx
        if e2 <= dx:
            err += dx
            y0 += sy


def icon():
    image = [[NAVY] * ICON for _ in range(ICON)]
    for i in range(ICON):
        for j in (0, ICON - 1):
            image[i][j] = image[j][i] = SILVER
        for j in (1, ICON - 2):
            if 0 < i < ICON - 1:
                image[i][j] = image[j][i] = GREY
    centre = [(x + NODE // 2 - 1, y + NODE // 2 - 1) for x, y in NODES]
    for a, b in LINKS:
        line(image, centre[a], centre[b], RED)
    for x, y in NODES:
        for v in range(y, y + NODE):
            for u in range(x, x + NODE):
                image[v][u] = YELLOW
    return image


# ---------------------------------------------------------------------------------------------
# Encoders

PELS_PER_METRE = 3780  # 96 dots per inch


def info_header(width, height, bits, image_size, colours):
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, image_size,
                       PELS_PER_METRE, PELS_PER_METRE, colours, 0)


def stride(width, bits):
    return (width * bits + 31) // 32 * 4


def rows_bgr(image):
    """24-bit pixel rows, bottom row first, each padded to four bytes."""
    pad = b'\0' * (stride(len(image[0]), 24) - 3 * len(image[0]))
    return b''.join(b''.join(bytes((b, g, r)) for r, g, b in row) + pad
                    for row in reversed(image))


def file_header(size, offset):
    return b'BM' + struct.pack('<IHHI', size, 0, 0, offset)


def bmp4(image):
    width, height = len(image[0]), len(image)
    row_bytes = stride(width, 4)
    pixels = b''
    for row in reversed(image):
        idx = [PALETTE16.index(c) for c in row] + [0] * (width % 2)
        packed = bytes((idx[i] << 4) | idx[i + 1] for i in range(0, len(idx), 2))
        pixels += packed.ljust(row_bytes, b'\0')
    palette = b''.join(bytes((b, g, r, 0)) for r, g, b in PALETTE16)
    offset = 14 + 40 + len(palette)
    return (file_header(offset + len(pixels), offset)
            + info_header(width, height, 4, len(pixels), 16) + palette + pixels)


def bmp24(image):
    pixels = rows_bgr(image)
    return (file_header(54 + len(pixels), 54)
            + info_header(len(image[0]), len(image), 24, len(pixels), 0) + pixels)


def png(image):
    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data
                + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b''.join(b'\0' + b''.join(bytes(c) for c in row) for row in image)
    header = struct.pack('>IIBBBBB', len(image[0]), len(image), 8, 2, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header)
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def ico(image):
    width, height = len(image[0]), len(image)
    xor = rows_bgr(image)
    mask = b'\0' * (stride(width, 1) * height)  # every pixel opaque
    # Inside an icon the bitmap header counts the colour image and the mask together.
    dib = info_header(width, 2 * height, 24, len(xor) + len(mask), 0) + xor + mask
    return (struct.pack('<HHH', 0, 1, 1)
            + struct.pack('<BBBBHHII', width, height, 0, 0, 1, 24, len(dib), 6 + 16) + dib)


# ---------------------------------------------------------------------------------------------
# Read-back check: decode what was written and compare it with the drawing.

def read_info_header(data, offset):
    size, width, height, planes, bits, compression = struct.unpack_from('<IiiHHI', data, offset)
    assert size == 40 and planes == 1 and compression == 0 and height > 0
    palette = []
    if bits == 4:
        for i in range(16):
            b, g, r, _ = data[offset + 40 + 4 * i: offset + 44 + 4 * i]
            palette.append((r, g, b))
    return width, height, bits, palette


def decode_bmp(data):
    assert data[:2] == b'BM'
    size, _, _, pixel_offset = struct.unpack_from('<IHHI', data, 2)
    assert size == len(data)
    width, height, bits, palette = read_info_header(data, 14)
    return width, height, bits, decode_rows(data, pixel_offset, width, height, bits, palette)


def decode_rows(data, offset, width, height, bits, palette):
    row_bytes = stride(width, bits)
    image = []
    for y in range(height):
        row = data[offset + y * row_bytes: offset + (y + 1) * row_bytes]
        if bits == 4:
            image.append([palette[(row[x // 2] >> (4 if x % 2 == 0 else 0)) & 15]
                          for x in range(width)])
        else:
            image.append([(row[3 * x + 2], row[3 * x + 1], row[3 * x]) for x in range(width)])
    return image[::-1]


def decode_png(data):
    assert data[:8] == b'\x89PNG\r\n\x1a\n'
    pos, idat, header = 8, b'', None
    while pos < len(data):
        (length,) = struct.unpack_from('>I', data, pos)
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack_from('>I', data, pos + 8 + length)
        assert crc == zlib.crc32(kind + body) & 0xFFFFFFFF
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    width, height, depth, colour_type = header[:4]
    assert depth == 8 and colour_type == 2
    raw = zlib.decompress(idat)
    image = []
    for y in range(height):
        row = raw[y * (3 * width + 1): (y + 1) * (3 * width + 1)]
        assert row[0] == 0
        image.append([tuple(row[1 + 3 * x: 4 + 3 * x]) for x in range(width)])
    return width, height, image


def decode_ico(data):
    reserved, kind, count = struct.unpack_from('<HHH', data, 0)
    assert (reserved, kind, count) == (0, 1, 1)
    w, h, _, _, planes, bits, size, offset = struct.unpack_from('<BBBBHHII', data, 6)
    assert planes == 1 and bits == 24 and offset + size == len(data)
    width, double_height, dib_bits, _ = read_info_header(data, offset)
    assert (width, double_height, dib_bits) == (w, 2 * h, 24)
    image = decode_rows(data, offset + 40, w, h, 24, [])
    mask = data[offset + 40 + stride(w, 24) * h:]
    assert len(mask) == stride(w, 1) * h and not any(mask)
    return w, h, image


def check(folder, drawings):
    for name, (image, bits) in drawings.items():
        data = open(os.path.join(folder, name), 'rb').read()
        if name.endswith('.bmp'):
            width, height, got_bits, pixels = decode_bmp(data)
            assert got_bits == bits, name
        elif name.endswith('.png'):
            width, height, pixels = decode_png(data)
        else:
            width, height, pixels = decode_ico(data)
        assert (width, height) == (len(image[0]), len(image)), name
        assert pixels == image, name
        print(f'{name}: {width} x {height}, {bits} bpp, {len(data)} bytes, ok')


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    enter = glyph(GREEN, LIME, NAVY)
    leave = glyph(RED, BLACK, BLACK)
    picture = icon()
    assert enter[-1][0] == OLIVE and leave[-1][0] == OLIVE
    outputs = {
        'glyph-enter.bmp': (bmp4(enter), enter, 4),
        'glyph-exit.bmp': (bmp4(leave), leave, 4),
        'appicon.bmp': (bmp24(picture), picture, 24),
        'mainicon.png': (png(picture), picture, 24),
        'mainicon.ico': (ico(picture), picture, 24),
    }
    for name, (data, _, _) in outputs.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)
    check(folder, {name: (image, bits) for name, (_, image, bits) in outputs.items()})


if __name__ == '__main__':
    main()
