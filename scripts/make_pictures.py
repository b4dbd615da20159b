#!/usr/bin/env python3
"""Draws Orvalet's logo (110 x 125, 8 bits per pixel, 256-colour palette) and its window icon
(32 x 32, 16 colours) and writes them as Windows BMP files into app/.

The logo is a globe with a speech bubble: a language travelling into a program. Its background is
the colour of the lower-left pixel, which the window draws transparent.
"""
import math
import struct
import sys
from pathlib import Path


def bmp_bytes(width, height, bits, palette, rows):
    """rows: list of lists of palette indices, top row first."""
    stride = ((width * bits + 31) // 32) * 4
    data = bytearray()
    for row in reversed(rows):  # BMP rows go bottom-up
        line = bytearray()
        if bits == 8:
            line.extend(row)
        else:  # 4 bits
            for i in range(0, width, 2):
                hi = row[i]
                lo = row[i + 1] if i + 1 < width else 0
                line.append((hi << 4) | lo)
        line.extend(b"\0" * (stride - len(line)))
        data.extend(line)
    colors = len(palette)
    pal = bytearray()
    for r, g, b in palette:
        pal.extend((b, g, r, 0))
    offset = 14 + 40 + len(pal)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(data), 2835, 2835, colors, 0)
    return header + info + pal + data


def logo():
    w, h = 110, 125
    # Palette: 0 transparent key, then named colours, then a ramp of blues for the globe.
    palette = [(255, 0, 255)] * 256
    named = {
        "key": 0, "white": 1, "black": 2, "gold": 3, "gold_dark": 4, "line": 5, "bubble": 6, "bubble_edge": 7,
    }
    palette[1] = (255, 255, 255)
    palette[2] = (0, 0, 0)
    palette[3] = (232, 184, 48)
    palette[4] = (150, 110, 20)
    palette[5] = (200, 225, 255)
    palette[6] = (250, 250, 240)
    palette[7] = (60, 60, 60)
    ramp0 = 16
    for i in range(64):
        t = i / 63
        palette[ramp0 + i] = (int(20 + 60 * t), int(60 + 110 * t), int(120 + 120 * t))
    rows = [[named["key"]] * w for _ in range(h)]

    cx, cy, r = 55, 70, 44
    lx, ly = -0.5, -0.6  # light from the upper left
    for y in range(h):
        for x in range(w):
            dx, dy = (x + 0.5 - cx) / r, (y + 0.5 - cy) / r
            d2 = dx * dx + dy * dy
            if d2 <= 1.0:
                dz = math.sqrt(1 - d2)
                shade = max(0.0, -(dx * lx + dy * ly) * 0.6 + dz * 0.7)
                idx = ramp0 + min(63, int(shade * 63))
                # meridians and parallels
                lon = math.atan2(dx, dz)
                lat = math.asin(max(-1.0, min(1.0, dy)))
                on_grid = (abs((lon / (math.pi / 6)) - round(lon / (math.pi / 6))) < 0.06 * (1 / max(dz, 0.2))) or \
                          (abs((lat / (math.pi / 8)) - round(lat / (math.pi / 8))) < 0.07)
                rows[y][x] = named["line"] if on_grid else idx
                if 0.93 < d2 <= 1.0:
                    rows[y][x] = named["black"]
    # A speech bubble at the upper right with three lines of "text".
    bx0, by0, bx1, by1 = 50, 4, 106, 38
    for y in range(by0, by1):
        for x in range(bx0, bx1):
            inside = True
            for (ccx, ccy) in ((bx0 + 6, by0 + 6), (bx1 - 7, by0 + 6), (bx0 + 6, by1 - 7), (bx1 - 7, by1 - 7)):
                if (x < bx0 + 6 or x > bx1 - 7) and (y < by0 + 6 or y > by1 - 7):
                    if (x - ccx) ** 2 + (y - ccy) ** 2 > 36:
                        inside = False
            if inside:
                edge = x in (bx0, bx1 - 1) or y in (by0, by1 - 1)
                rows[y][x] = named["bubble_edge"] if edge else named["bubble"]
    # the bubble's tail towards the globe
    for i in range(10):
        for x in range(62 - i // 2, 70 - i):
            if 0 <= by1 + i < h:
                rows[by1 + i][x] = named["bubble"]
        rows[by1 + i][62 - i // 2] = named["bubble_edge"]
        rows[by1 + i][70 - i] = named["bubble_edge"]
    for k, length in enumerate((40, 32, 36)):
        y = by0 + 9 + k * 8
        for x in range(bx0 + 8, bx0 + 8 + length):
            rows[y][x] = named["gold_dark"] if k == 0 else named["black"]
            rows[y + 1][x] = named["gold"] if k == 0 else named["black"]
    # A gold ring around the globe's foot: the stand.
    for y in range(114, 122):
        for x in range(30, 80):
            if abs(x - 55) <= 25 - (y - 114):
                rows[y][x] = named["gold"] if y < 118 else named["gold_dark"]
    return bmp_bytes(w, h, 8, palette, rows)


def icon():
    w, h = 32, 32
    # The 16 classic colours.
    palette = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
               (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
               (255, 0, 255), (0, 255, 255), (255, 255, 255)]
    rows = [[8] * w for _ in range(h)]  # grey, the window colour
    cx, cy, r = 15.5, 17.5, 12.5
    for y in range(h):
        for x in range(w):
            dx, dy = x - cx, y - cy
            d = math.hypot(dx, dy)
            if d <= r:
                rows[y][x] = 12 if (dx + dy) > 3 else 14
                if abs(dx) < 0.8 or abs(dy) < 0.8 or abs(d - r * 0.6) < 0.7:
                    rows[y][x] = 15
            if r < d <= r + 1.2:
                rows[y][x] = 0
    for y in range(2, 10):
        for x in range(18, 31):
            rows[y][x] = 15 if 2 < y < 9 and 18 < x < 30 else 0
    for x in range(21, 28):
        rows[5][x] = 11
    return bmp_bytes(w, h, 4, palette, rows)


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "app"
    (out / "Logo.bmp").write_bytes(logo())
    (out / "Icon.bmp").write_bytes(icon())


if __name__ == "__main__":
    main()
