#!/usr/bin/env python3
"""Hi-colour and 12-byte-header files from an independent writer, exported by zoetrix-tool and
compared with ffmpeg's decode of the same file, frame for frame, within one level per channel.
At 640 wide the export must be the nearest-neighbour enlargement of ffmpeg's frames by the
player's placement rule (animation column x starts at display column trunc(x * scale), the
last column reaches the edge). Exits 77 (skipped) without ffmpeg.

Usage: ffmpeg_compare.py ZOETRIX_TOOL [WORKDIR]
"""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
WRITER = os.path.join(HERE, "..", "support", "flic_variants.py")

EXPECTED_INFO = {
    "dta15": ("DTA", "rgb555", "15"),
    "dta16": ("DTA", "rgb565", "16"),
    "dta24": ("DTA", "bgr24", "24"),
    "flx": ("FLC", "rgb555", "15"),
    "fli12": ("FLI12", "indexed", "8"),
}


def keys(text):
    return dict(line.split(": ", 1) for line in text.splitlines() if ": " in line)


def export_rgb(tool, path, out, width=None):
    args = [tool, "export", path, "--out", out, "--format", "rgb"]
    if width:
        args += ["--width", str(width)]
    done = subprocess.run(args, capture_output=True, text=True, check=True)
    k = keys(done.stdout)
    with open(os.path.join(out, "frames.rgb"), "rb") as f:
        return int(k["width"]), int(k["height"]), int(k["frames"]), f.read()


def ffmpeg_frames(path, width, height):
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-fps_mode", "passthrough", "-f", "rawvideo",
                          "-pix_fmt", "rgb24", "-"], capture_output=True, check=True).stdout
    size = width * height * 3
    return [raw[i:i + size] for i in range(0, len(raw) - size + 1, size)]


def worst(a, b):
    if a == b:
        return 0
    return max(map(abs, map(int.__sub__, a, b)))


def enlarge(frame, width, height, out_width):
    """The frame at out_width by the placement rule."""
    scale = out_width / width
    out_height = int(height * scale)

    def sources(count, size):
        starts = [int(scale * i) for i in range(count)]
        src, i = [], 0
        for p in range(size):
            while i + 1 < count and starts[i + 1] <= p:
                i += 1
            src.append(i)
        return src

    cols, rows = sources(width, out_width), sources(height, out_height)
    pixels = [frame[3 * i:3 * i + 3] for i in range(width * height)]
    lines = [b"".join(pixels[y * width + x] for x in cols) for y in range(height)]
    return b"".join(lines[y] for y in rows), out_height


def main():
    if shutil.which("ffmpeg") is None:
        print("ffmpeg is not installed: skipped")
        return 77
    tool = sys.argv[1]
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="zoetrix-ffmpeg-")
    files = subprocess.run([sys.executable, WRITER, work], capture_output=True, text=True,
                           check=True).stdout.split()
    failures = []
    for path in files:
        name = os.path.basename(path)
        variant = name.split("-")[0]
        info = keys(subprocess.run([tool, "info", path], capture_output=True, text=True, check=True).stdout)
        got = (info.get("variant"), info.get("pixels"), info.get("depth"))
        if got != EXPECTED_INFO[variant]:
            failures.append(f"{name}: info says {got}, not {EXPECTED_INFO[variant]}")
        out = os.path.join(work, name + ".own")
        os.makedirs(out, exist_ok=True)
        width, height, count, ours = export_rgb(tool, path, out)
        theirs = ffmpeg_frames(path, width, height)
        size = width * height * 3
        if count != len(theirs) or len(ours) != count * size:
            failures.append(f"{name}: {count} frames exported, ffmpeg decodes {len(theirs)}")
            continue
        for k, frame in enumerate(theirs):
            w = worst(ours[k * size:(k + 1) * size], frame)
            if w > 1:
                failures.append(f"{name}: frame {k} differs from ffmpeg's by up to {w} levels")
        out = os.path.join(work, name + ".640")
        os.makedirs(out, exist_ok=True)
        big_w, big_h, count, ours = export_rgb(tool, path, out, 640)
        big_size = big_w * big_h * 3
        for k, frame in enumerate(theirs):
            expected, expected_h = enlarge(frame, width, height, 640)
            if (big_w, big_h) != (640, expected_h):
                failures.append(f"{name}: at 640 wide {big_w} x {big_h}, not 640 x {expected_h}")
                break
            w = worst(ours[k * big_size:(k + 1) * big_size], expected)
            if w > 1:
                failures.append(f"{name}: frame {k} at 640 wide differs by up to {w} levels")
        print(f"{name}: {len(theirs)} frames as ffmpeg decodes them, also at 640 wide")
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
