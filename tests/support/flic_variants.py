#!/usr/bin/env python3
"""Writes FLIC files of the hi-colour and 12-byte-header kinds, independently of flicgen.

Usage: flic_variants.py OUTDIR [--sizes WxH,...] [--variants dta15,dta16,dta24,flx,fli12]

Each file is a short animation that passes through every chunk its kind has: full pictures
by pixel runs, byte runs and plain rows, line deltas with skips, repeats and long line gaps,
BLACK, and chunks the player must step over (palette chunks in hi-colour files, DELTA_FLI).
The pictures hold thousands of colours, so a reader that drops bits shows it. Prints the
names written, one a line.
"""

import argparse
import os
import struct

VARIANTS = ("dta15", "dta16", "dta24", "flx", "fli12")
SIZES = ((320, 200), (317, 203), (64, 48))


class Picture:
    """width x height pixels as (r, g, b), 8 bits each, top line first."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    def line(self, y):
        return self.pixels[y * self.width:(y + 1) * self.width]


def scene(width, height, t, seed=7):
    pixels = []
    state = seed * 2654435761 + t * 97
    for y in range(height):
        for x in range(width):
            r = (x * 255 // max(1, width - 1) + t * 9) & 0xFF
            g = (y * 255 // max(1, height - 1)) & 0xFF
            b = ((x ^ y) * 3 + t * 17) & 0xFF
            pixels.append((r, g, b))
    # A few flat boxes (runs) and a little noise (literals) on top.
    for k in range(3):
        bx = (t * 7 + k * width // 3) % max(1, width - 8)
        by = (k * height // 4 + t * 3) % max(1, height - 8)
        colour = ((k * 80 + t * 5) & 0xFF, (200 - k * 60) & 0xFF, (k * 40) & 0xFF)
        for y in range(by, min(height, by + max(4, height // 5))):
            for x in range(bx, min(width, bx + max(4, width // 6))):
                pixels[y * width + x] = colour
    for i in range(0, len(pixels), 13):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        if state & 1:
            pixels[i] = ((state >> 3) & 0xFF, (state >> 11) & 0xFF, (state >> 19) & 0xFF)
    return Picture(width, height, pixels)


def small_change(picture, t):
    """The picture with two small areas changed far apart (a band gap) and one line left alone."""
    pixels = list(picture.pixels)
    w, h = picture.width, picture.height
    for y in range(1, min(h, 4)):
        for x in range(2, min(w, 40)):
            pixels[y * w + x] = ((x * 5 + t) & 0xFF, 0x40, (y * 60) & 0xFF)
    for y in range(max(0, h - 5), h - 1):
        for x in range(w // 2, w):
            pixels[y * w + x] = (0x10, (x + t) & 0xFF, 0x90) if x % 9 else (0xFF, 0xFF, 0xFF)
    return Picture(w, h, pixels)


# Pixels as the file stores them.
def encode_pixel(kind, rgb):
    r, g, b = rgb
    if kind == 15:
        return struct.pack("<H", (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3))
    if kind == 16:
        return struct.pack("<H", (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3))
    return bytes((b, g, r))


def quantise(kind, picture):
    """The picture as the file can hold it: each pixel reduced to the file's bits."""
    return Picture(picture.width, picture.height, [encode_pixel(kind, p) for p in picture.pixels])


def chunk(kind, body, pad=True):
    if pad and len(body) % 2:
        body += b"\0"
    return struct.pack("<IH", 6 + len(body), kind) + body


def frame(chunks, frame_type=0xF1FA, delay=0):
    data = b"".join(chunks)
    return struct.pack("<IHHH6x", 16 + len(data), frame_type, len(chunks), delay) + data


def run_packets(units):
    """Runs of units (bytes or pixel byte strings): (count, [unit]) repeats, (-n, units) literals."""
    packets, i, n = [], 0, len(units)
    while i < n:
        j = i
        while j < n and j - i < 127 and units[j] == units[i]:
            j += 1
        if j - i >= 2:
            packets.append((j - i, [units[i]]))
            i = j
            continue
        j = i
        while j < n and j - i < 128 and not (j + 1 < n and units[j] == units[j + 1]):
            j += 1
        j = max(j, i + 1)
        packets.append((-(j - i), units[i:j]))
        i = j
    return packets


def brun_body(lines):
    """Run coding of lines of units, as DTA_BRUN (pixel units) and BYTE_RUN (byte units) share."""
    out = bytearray()
    for units in lines:
        packets = run_packets(units)
        out.append(len(packets) & 0xFF)
        for count, data in packets:
            out += struct.pack("<b", count)
            out += b"".join(data) if isinstance(data[0], bytes) else bytes(data)
    return bytes(out)


def pixel_lines(q):
    return [q.line(y) for y in range(q.height)]


def byte_lines(q):
    return [list(b"".join(q.line(y))) for y in range(q.height)]


def copy_body(q):
    out = bytearray()
    pad = q.pixels[0] if q.width % 2 else None
    for y in range(q.height):
        out += b"".join(q.line(y))
        if pad is not None:
            out += b"\0" * len(pad)
    return bytes(out)


def lc_body(before, after):
    """Line deltas of pixels: skip words for unchanged lines, packets of a skip byte and a count."""
    out, lines, pending_skip = bytearray(), 0, 0
    w = after.width
    for y in range(after.height):
        old, new = before.line(y), after.line(y)
        if old == new:
            pending_skip += 1
            continue
        if pending_skip:
            out += struct.pack("<h", -pending_skip)
            pending_skip = 0
        packets, x, written = [], 0, 0  # written: the column after the last packet
        while x < w:
            if old[x] == new[x]:
                x += 1
                continue
            while x - written > 255:  # a long gap: one unchanged pixel written again
                at = written + 255
                packets.append((255, ("copy", [new[at]])))
                written = at + 1
            end = x
            while end < w and old[end] != new[end] and end - x < 127:
                end += 1
            span = new[x:end]
            if len(span) >= 3 and all(p == span[0] for p in span):
                packets.append((x - written, ("repeat", span[0], len(span))))
            else:
                packets.append((x - written, ("copy", span)))
            written = x = end
        out += struct.pack("<h", len(packets))
        for skip, what in packets:
            out.append(skip)
            if what[0] == "repeat":
                out += struct.pack("<b", -what[2]) + what[1]
            else:
                out += struct.pack("<b", len(what[1])) + b"".join(what[1])
        lines += 1
    return struct.pack("<H", lines) + bytes(out)


def palette_body(colours, six_bit):
    body = bytearray(struct.pack("<HBB", 1, 0, 0))  # one packet of 256 entries
    for r, g, b in colours:
        body += bytes((r >> 2, g >> 2, b >> 2)) if six_bit else bytes((r, g, b))
    return bytes(body)


def header128(magic, frames, width, height, depth, speed, size, oframe1, oframe2):
    h = bytearray(128)
    struct.pack_into("<IHHHHHHI", h, 0, size, magic, frames, width, height, depth, 3, speed)
    struct.pack_into("<HH", h, 38, 1, 1)
    struct.pack_into("<II", h, 80, oframe1, oframe2)
    return h


def hicolour_file(variant, width, height):
    kind = {"dta15": 15, "dta16": 16, "dta24": 24, "flx": 15}[variant]
    dta = variant != "flx"
    brun, copy, lc = (25, 26, 27) if dta else (15, 16, 7)
    pictures = [scene(width, height, t) for t in range(4)]
    pictures.insert(2, small_change(pictures[1], 1))
    q = [quantise(kind, p) for p in pictures]
    first = q[0]
    gray = [(i, i, i) for i in range(256)]
    frames = [
        frame([chunk(4, palette_body(gray, False)), chunk(brun, brun_body(pixel_lines(q[0])))]),
        frame([chunk(copy, copy_body(q[1]))], delay=40),
        frame([chunk(lc, lc_body(q[1], q[2])), chunk(12, b"\0\0\0\0")]),
        frame([chunk(15, brun_body(byte_lines(q[3])))]),
        frame([chunk(13, b"")]),
        frame([chunk(lc, lc_body(quantise(kind, Picture(width, height, [(0, 0, 0)] * (width * height))), q[4]))]),
        frame([chunk(lc, lc_body(q[4], first))]),  # the ring frame: back to frame 0
    ]
    if not dta:  # FLX files keep to the chunk types of 8-bit FLC
        frames[0] = frame([chunk(15, brun_body(byte_lines(q[0])))])
    depth = 16 if variant == "flx" else kind
    magic = 0xAF12 if variant == "flx" else 0xAF44
    body = b"".join(frames)
    header = header128(magic, len(frames) - 1, width, height, depth, 50, 128 + len(body), 128, 128 + len(frames[0]))
    return bytes(header) + body


def fli12_file(width, height):
    """12-byte header, 8-bit pixels, COLOR_256 with 6-bit components, frame types F1FA and F5FA."""
    colours = [((i * 4) & 0xFC, (255 - i) & 0xFC, (i * 7) & 0xFC) for i in range(256)]
    indices = [[(x * 3 + y * 5 + t * 11) & 0xFF for y in range(height) for x in range(width)] for t in range(3)]

    def byte_run(ix):
        return brun_body([ix[y * width:(y + 1) * width] for y in range(height)])

    def fli_delta(before, after):
        lines = [y for y in range(height) if before[y * width:(y + 1) * width] != after[y * width:(y + 1) * width]]
        if not lines:
            return struct.pack("<HH", 0, 0)
        first, last = lines[0], lines[-1]
        out = bytearray(struct.pack("<HH", first, last - first + 1))
        for y in range(first, last + 1):
            old, new = before[y * width:(y + 1) * width], after[y * width:(y + 1) * width]
            packets, x, written = [], 0, 0
            while x < width:
                if old[x] == new[x]:
                    x += 1
                    continue
                while x - written > 255:
                    packets.append((255, [new[written + 255]]))
                    written += 256
                end = x
                while end < width and old[end] != new[end] and end - x < 127:
                    end += 1
                packets.append((x - written, new[x:end]))
                written = x = end
            out.append(len(packets))
            for skip, data in packets:
                out += bytes((skip,)) + struct.pack("<b", len(data)) + bytes(data)
        return bytes(out)

    changed = list(indices[1])
    for y in range(2, min(height, 9)):
        for x in range(1, min(width, 30)):
            changed[y * width + x] = (x * y) & 0xFF
    frames = [
        frame([chunk(4, palette_body(colours, True)), chunk(15, byte_run(indices[0]))]),
        # ffmpeg takes 8-bit FLI_COPY rows as padded to 4 bytes, the format as not padded at all:
        # the two agree on widths that are a multiple of 4.
        frame([chunk(16, bytes(indices[1]), pad=False) if width % 4 == 0 else chunk(15, byte_run(indices[1]))],
              frame_type=0xF5FA),
        frame([chunk(12, fli_delta(indices[1], changed))]),
        frame([chunk(13, b"")], frame_type=0xF5FA),
        frame([chunk(15, byte_run(indices[2]))]),
        frame([chunk(12, fli_delta(indices[2], indices[0]))]),  # back to frame 0
    ]
    body = b"".join(frames)
    return struct.pack("<IHHHH", 12 + len(body), 0xAF11, len(frames) - 1, width, height) + body


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("outdir")
    parser.add_argument("--sizes", default=",".join(f"{w}x{h}" for w, h in SIZES))
    parser.add_argument("--variants", default=",".join(VARIANTS))
    args = parser.parse_args()
    os.makedirs(args.outdir, exist_ok=True)
    for size in args.sizes.split(","):
        width, height = (int(v) for v in size.split("x"))
        for variant in args.variants.split(","):
            data = fli12_file(width, height) if variant == "fli12" else hicolour_file(variant, width, height)
            name = os.path.join(args.outdir, f"{variant}-{width}x{height}.{'fli' if variant == 'fli12' else 'flc'}")
            with open(name, "wb") as f:
                f.write(data)
            print(name)


if __name__ == "__main__":
    main()
