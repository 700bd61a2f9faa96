#!/usr/bin/env python3
"""Scales the program icon up for the desktop's icon theme.

The icon is drawn at 32 x 32 (resources/images/mainicon.png); desktops ask for bigger sizes in
menus and launchers, and a blurred upscale of pixel art looks worse than square pixels. So each
size here is a whole multiple of 32, scaled nearest-neighbour. Standard library only; the output
is the same byte for byte on every run. Rewrites packaging/icons/qirnwosk-<size>.png.
"""

import os
import struct
import sys
import zlib

SIZES = (64, 128, 256)
HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, '..', 'resources', 'images', 'mainicon.png')
TARGET = os.path.join(HERE, 'icons')


def chunks(data):
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        sys.exit('not a PNG file')
    offset = 8
    while offset < len(data):
        length, kind = struct.unpack('>I4s', data[offset:offset + 8])
        yield kind, data[offset + 8:offset + 8 + length]
        offset += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode(data):
    """Rows of pixel bytes of an 8-bit RGB or RGBA, non-interlaced PNG, and the bytes per pixel."""
    idat = b''
    for kind, body in chunks(data):
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            if depth != 8 or colour not in (2, 6) or interlace:
                sys.exit('only 8-bit RGB or RGBA, non-interlaced')
            bpp = 3 if colour == 2 else 4
        elif kind == b'IDAT':
            idat += body
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, previous, offset = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[offset], bytearray(raw[offset + 1:offset + 1 + stride])
        offset += 1 + stride
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            line[i] = (line[i] + (0, left, up, (left + up) // 2, paeth(left, up, corner))[kind]) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, bpp, rows


def encode(width, height, bpp, rows):
    def chunk(kind, body):
        return (struct.pack('>I', len(body)) + kind + body
                + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff))
    colour = 2 if bpp == 3 else 6
    header = struct.pack('>IIBBBBB', width, height, 8, colour, 0, 0, 0)
    raw = b''.join(b'\x00' + row for row in rows)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header)
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def scaled(width, height, bpp, rows, factor):
    out = []
    for row in rows:
        pixels = [row[i:i + bpp] for i in range(0, len(row), bpp)]
        wide = b''.join(pixel * factor for pixel in pixels)
        out.extend([wide] * factor)
    return width * factor, height * factor, bpp, out


def main():
    with open(SOURCE, 'rb') as f:
        width, height, bpp, rows = decode(f.read())
    if width != 32 or height != 32:
        sys.exit('the icon is expected at 32 x 32, found %d x %d' % (width, height))
    os.makedirs(TARGET, exist_ok=True)
    for size in SIZES:
        image = scaled(width, height, bpp, rows, size // width)
        path = os.path.join(TARGET, 'qirnwosk-%d.png' % size)
        with open(path, 'wb') as f:
            f.write(encode(*image))
        # Read back: every pixel of the big image is its source pixel.
        with open(path, 'rb') as f:
            w, h, _, big = decode(f.read())
        factor = size // width
        assert (w, h) == (size, size)
        assert all(big[y][x * bpp:(x + 1) * bpp] == rows[y // factor][(x // factor) * bpp:(x // factor + 1) * bpp]
                   for y in range(h) for x in range(w))
        print(path)


if __name__ == '__main__':
    main()
