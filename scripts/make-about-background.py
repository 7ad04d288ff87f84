#!/usr/bin/env python3
"""Draws the About panel's background, resources/Lobpress/Resources/AboutBackground.png.

Our own artwork, made from nothing but arithmetic: a deep blue to teal gradient
with a fanned stack of soft, translucent sheets of paper on the right, the side
the panel's texts leave free. Run it again after changing a number below; the
output is deterministic.
"""
import math
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 480, 280
SUPERSAMPLE = 3  # sub-pixels per axis for the sheets' edges

TOP_LEFT = (22, 44, 84)      # deep blue
BOTTOM_RIGHT = (18, 112, 128)  # teal

# Sheets: centre x, centre y, width, height, angle in degrees, opacity, tint.
SHEETS = [
    (372, 150, 128, 166, -16, 0.16, (255, 255, 255)),
    (382, 146, 128, 166, -6, 0.22, (255, 255, 255)),
    (392, 142, 128, 166, 5, 0.34, (255, 255, 255)),
]
SHADOW_OFFSET = (6, 8)
SHADOW_OPACITY = 0.18
LINE_SPACING = 14   # the faint text lines on the front sheet
LINE_OPACITY = 0.22


def lerp(a, b, t):
    return a + (b - a) * t


def inside(px, py, sheet, dx=0.0, dy=0.0):
    cx, cy, w, h, angle, _, _ = sheet
    a = math.radians(angle)
    x, y = px - cx - dx, py - cy - dy
    u = x * math.cos(a) + y * math.sin(a)
    v = -x * math.sin(a) + y * math.cos(a)
    return abs(u) <= w / 2 and abs(v) <= h / 2, u, v


def coverage(px, py, sheet, dx=0.0, dy=0.0):
    hits = 0
    for sy in range(SUPERSAMPLE):
        for sx in range(SUPERSAMPLE):
            ok, _, _ = inside(px + (sx + 0.5) / SUPERSAMPLE, py + (sy + 0.5) / SUPERSAMPLE, sheet, dx, dy)
            hits += ok
    return hits / (SUPERSAMPLE * SUPERSAMPLE)


def blend(base, colour, alpha):
    return tuple(lerp(b, c, alpha) for b, c in zip(base, colour))


def pixel(x, y):
    t = (x / WIDTH * 0.6 + y / HEIGHT * 0.4)
    rgb = tuple(lerp(a, b, t) for a, b in zip(TOP_LEFT, BOTTOM_RIGHT))
    # A soft light from the upper left.
    glow = max(0.0, 1.0 - math.hypot(x - 90, y - 40) / 320.0) * 0.12
    rgb = blend(rgb, (255, 255, 255), glow)
    for index, sheet in enumerate(SHEETS):
        cx, cy, w, h = sheet[:4]
        if abs(x - cx) > w + 20 or abs(y - cy) > h + 20:
            continue
        shade = coverage(x, y, sheet, *SHADOW_OFFSET)
        if shade:
            rgb = blend(rgb, (0, 0, 0), shade * SHADOW_OPACITY)
        cover = coverage(x, y, sheet)
        if cover:
            alpha = sheet[5]
            front = index == len(SHEETS) - 1
            if front:
                _, u, v = inside(x + 0.5, y + 0.5, sheet)
                row = (v + sheet[3] / 2 - 26) / LINE_SPACING
                on_line = 0 <= row < 8 and (row % 1) < 0.16 and -sheet[2] / 2 + 16 < u < sheet[2] / 2 - 16 - (
                    30 if int(row) % 3 == 2 else 0)
                if on_line:
                    alpha = alpha + LINE_OPACITY * (1 - alpha)
                    rgb = blend(rgb, (30, 70, 110), cover * LINE_OPACITY)
            rgb = blend(rgb, sheet[6], cover * alpha)
    return tuple(max(0, min(255, int(round(c)))) for c in rgb)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "resources", "Lobpress", "Resources", "AboutBackground.png")
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            row.extend(pixel(x, y))
        rows.append(row)
    with open(out, "wb") as f:
        f.write(png(WIDTH, HEIGHT, rows))


if __name__ == "__main__":
    main()
