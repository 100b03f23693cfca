#!/usr/bin/env python3
"""Makes the lamp images and the notice chime in data/.

    python3 tools/make_assets.py [output folder, default: data/ beside tools/]

lampN.png is the lit lamp of machine type N, nasiN.png the same lamp dark.
Both are 100 x 100 RGBA with transparent corners, so at the default lamp
position (270, 360) they stay inside the 640 x 480 screen, below the graph
and right of the history column. The lit image is drawn over the dark one, so
both share the same outline and rim; only the glass and the glow differ.

oto.wav is a short two-note chime (0.6 s, 44100 Hz, 16-bit stereo PCM).

Standard library only; the output is the same on every run.
"""

import math
import os
import struct
import sys
import wave
import zlib

SIZE = 100
SUPERSAMPLE = 4
RIM = 4.0           # metal rim width in pixels
GLOW_SIGMA = 5.5    # the glow is the lamp's outline blurred by this much
GLOW_STRENGTH = 2.4
BORDER_FADE = 8.0   # the glow reaches zero before the image edge


# [SECTION] signed distances, negative inside, in pixels, y down

def sd_circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def sd_heart(x, y, cx, cy, scale):
    # Unit heart with its tip at the origin and lobes upward; screen y points down.
    px = abs(x - cx) / scale
    py = (cy - y) / scale + 0.55
    if py + px > 1.0:
        d = math.hypot(px - 0.25, py - 0.75) - math.sqrt(2.0) / 4.0
    else:
        m = 0.5 * max(px + py, 0.0)
        d = math.sqrt(min(px * px + (py - 1.0) ** 2, (px - m) ** 2 + (py - m) ** 2))
        d *= 1.0 if px - py > 0 else -1.0
    return d * scale


def sd_star(x, y, cx, cy, r, inner, rounding):
    # Five points, one straight up.
    k1x, k1y = 0.809016994375, -0.587785252292
    k2x, k2y = -k1x, k1y
    px, py = abs(x - cx), cy - y
    dot = max(k1x * px + k1y * py, 0.0)
    px, py = px - 2 * dot * k1x, py - 2 * dot * k1y
    dot = max(k2x * px + k2y * py, 0.0)
    px, py = px - 2 * dot * k2x, py - 2 * dot * k2y
    px = abs(px)
    py -= r
    bax, bay = inner * -k1y, inner * k1x - 1.0
    h = max(0.0, min(r, (px * bax + py * bay) / (bax * bax + bay * bay)))
    d = math.hypot(px - bax * h, py - bay * h)
    d *= 1.0 if py * bax - px * bay > 0 else -1.0
    return d - rounding


# [SECTION] the four lamps

def lerp(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


class Lamp:
    """One design: outline, glass colours by position, highlights."""

    def __init__(self, distance, colour_at, glow, highlights):
        self.distance = distance      # (x, y) -> signed distance
        self.colour_at = colour_at    # (x, y) -> (edge colour, core colour) of the lit glass
        self.glow = glow
        self.highlights = highlights  # (cx, cy, rx, ry) ellipses of reflected light


def single_colour(edge, core):
    return lambda x, y: (edge, core)


def twin_colour(x, y):
    # Left glass warm, right glass cool, mixed over the narrow overlap.
    t = max(0.0, min(1.0, (x - 44.0) / 12.0))
    edge = lerp((255, 70, 150), (60, 150, 255), t)
    core = lerp((255, 225, 240), (220, 240, 255), t)
    return edge, core


LAMPS = {
    1: Lamp(lambda x, y: sd_circle(x, y, 50, 50, 36),
            single_colour((255, 40, 20), (255, 240, 200)), (255, 70, 30),
            [(38, 36, 13, 8)]),
    2: Lamp(lambda x, y: sd_heart(x, y, 50, 48, 60),
            single_colour((255, 30, 170), (255, 225, 245)), (255, 60, 190),
            [(33, 34, 9, 6), (64, 33, 6, 4)]),
    3: Lamp(lambda x, y: min(sd_circle(x, y, 32, 50, 19), sd_circle(x, y, 68, 50, 19)),
            twin_colour, (200, 120, 255),
            [(26, 42, 7, 4), (62, 42, 7, 4)]),
    4: Lamp(lambda x, y: sd_star(x, y, 50, 54, 37, 0.5, 3.0),
            single_colour((255, 170, 0), (255, 250, 215)), (255, 190, 40),
            [(43, 40, 6, 4)]),
}


def deepest(lamp):
    """How far the centre of the glass lies from the rim, for the lit gradient."""
    best = 1.0
    for y in range(0, SIZE, 2):
        for x in range(0, SIZE, 2):
            best = max(best, -lamp.distance(x + 0.5, y + 0.5) - RIM)
    return best


def highlight(lamp, x, y):
    level = 0.0
    for cx, cy, rx, ry in lamp.highlights:
        e = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
        level = max(level, max(0.0, 1.0 - e) ** 1.5)
    return level


def sample(lamp, lit, depth, x, y):
    """Colour (0..1 floats) and alpha of one subsample."""
    d = lamp.distance(x, y)
    if d > 0:
        return (0.0, 0.0, 0.0), 0.0
    if d > -RIM:
        # Brushed metal, lighter on the upper side, a dark seam against the glass.
        shade = 0.62 + 0.3 * (50 - y) / 50
        if d < -RIM + 1.0:
            shade *= 0.55
        return (shade, shade, shade * 1.04), 1.0
    edge, core = lamp.colour_at(x, y)
    inside = min(1.0, (-d - RIM) / depth)
    if lit:
        glass = lerp(edge, core, inside ** 0.8)
        shine = 0.55
    else:
        # Unlit glass: the same tint, deep and dull, darker towards the bottom.
        dim = 0.2 + 0.08 * inside - 0.06 * (y - 50) / 50
        glass = tuple(c * dim for c in edge)
        shine = 0.3
    colour = [c / 255 for c in glass]
    h = highlight(lamp, x, y) * shine
    colour = [c + (1.0 - c) * h for c in colour]
    return tuple(colour), 1.0


def blur(mask):
    """Separable Gaussian blur of a SIZE x SIZE list of rows."""
    reach = int(3 * GLOW_SIGMA)
    kernel = [math.exp(-(i * i) / (2 * GLOW_SIGMA ** 2)) for i in range(-reach, reach + 1)]
    total = sum(kernel)
    kernel = [k / total for k in kernel]

    def one_way(rows):
        out = []
        for row in rows:
            out.append([sum(kernel[k + reach] * row[i + k] for k in range(-reach, reach + 1)
                            if 0 <= i + k < SIZE) for i in range(SIZE)])
        return out

    across = one_way(mask)
    down = one_way([list(col) for col in zip(*across)])
    return [list(row) for row in zip(*down)]


def render(lamp, lit):
    depth = deepest(lamp)
    n = SUPERSAMPLE * SUPERSAMPLE
    # Premultiplied colour and coverage of the glass and rim per pixel.
    pixels = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            r = g = b = a = 0.0
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    x = px + (sx + 0.5) / SUPERSAMPLE
                    y = py + (sy + 0.5) / SUPERSAMPLE
                    (cr, cg, cb), ca = sample(lamp, lit, depth, x, y)
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            row.append((r / n, g / n, b / n, a / n))
        pixels.append(row)

    glow = blur([[p[3] for p in row] for row in pixels]) if lit else None
    glow_colour = tuple(c / 255 for c in lamp.glow)
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            r, g, b, a = pixels[py][px]
            if glow:
                edge = min(px + 0.5, py + 0.5, SIZE - px - 0.5, SIZE - py - 0.5)
                fade = max(0.0, min(1.0, edge / BORDER_FADE))
                fade = fade * fade * (3 - 2 * fade)
                ga = min(1.0, GLOW_STRENGTH * glow[py][px]) * 0.85 * fade
                # The lamp over its own glow.
                r, g, b = (c + gc * ga * (1 - a) for c, gc in zip((r, g, b), glow_colour))
                a = a + ga * (1 - a)
            if a <= 0.0005:
                row += bytes(4)
                continue
            row += bytes([min(255, round(255 * v / a)) for v in (r, g, b)])
            row.append(min(255, round(255 * a)))
        rows.append(bytes(row))
    return rows


# [SECTION] file writers

def write_png(path, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", len(rows[0]) // 4, len(rows), 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", header))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def write_chime(path):
    rate = 44100
    length = 0.6
    # (start s, pitch Hz, pan -1 left .. 1 right): a rising pair of bell strikes.
    notes = [(0.0, 987.77, -0.25), (0.13, 1479.98, 0.25)]
    # Bell partials: (ratio, level, decay time s).
    partials = [(1.0, 1.0, 0.22), (2.0, 0.3, 0.1), (3.0, 0.12, 0.05), (4.2, 0.05, 0.03)]
    frames = int(rate * length)
    left = [0.0] * frames
    right = [0.0] * frames
    for start, pitch, pan in notes:
        first = int(start * rate)
        for i in range(first, frames):
            t = (i - first) / rate
            attack = min(1.0, t / 0.004)
            v = 0.0
            for ratio, level, decay in partials:
                v += level * math.exp(-t / decay) * math.sin(2 * math.pi * pitch * ratio * t)
            v *= attack
            left[i] += v * (1 - pan) / 2
            right[i] += v * (1 + pan) / 2
    # The tail fades to silence so the last sample does not click.
    tail = int(0.05 * rate)
    for i in range(frames - tail, frames):
        k = (frames - i) / tail
        left[i] *= k
        right[i] *= k
    peak = max(max(abs(v) for v in left), max(abs(v) for v in right))
    gain = 0.7 * 32767 / peak
    data = bytearray()
    for l, r in zip(left, right):
        data += struct.pack("<hh", round(l * gain), round(r * gain))
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(data))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data")
    os.makedirs(out, exist_ok=True)
    for number, lamp in LAMPS.items():
        write_png(os.path.join(out, "lamp%d.png" % number), render(lamp, True))
        write_png(os.path.join(out, "nasi%d.png" % number), render(lamp, False))
    write_chime(os.path.join(out, "oto.wav"))


if __name__ == "__main__":
    main()
