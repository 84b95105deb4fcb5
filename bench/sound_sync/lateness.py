#!/usr/bin/env python3
"""lateness.py REC.u8 REC.log PIXELS.log TRACK.u8 FRAMES: when each frame's picture appeared
against when its sound started, from the monitor's recording and the watched pixel.

Sample j of the recording was rendered at off + j / rate, off the smallest of t - bytes / rate
over the recorder's reads; the recording's runs of the track (sound_markers.py) give each track
sample's place in it. Frame f of pass p starts at track sample (p x FRAMES + f) x samples a
frame; its picture is the first time the pixel shows palette index f. Prints the runs found and
frames:, late_median_ms:, late_p90_ms:, late_max_ms:, within_60ms:, worst: (ms, pass, frame)."""

import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))
import sound_markers  # noqa: E402

RATE = 22050


def main():
    rec_path, log_path, pix_path, track_path, frames = sys.argv[1:6]
    frames = int(frames)
    rec = open(rec_path, "rb").read()
    track = open(track_path, "rb").read()
    per_frame = len(track) // frames
    runs = sound_markers.segments(rec, track)
    tracks = [r for r in runs if r[0] == "track"]
    offs = [int(t) / 1e9 - int(n) / RATE for n, t in (line.split() for line in open(log_path))]
    off = min(offs)
    for kind, at, length, start in runs:
        print(f"{kind} at {at} length {length}" + (f" track {start}" if start is not None else ""))

    def heard(u):
        for _, at, length, start in tracks:
            if start <= u < start + length:
                return off + (at + u - start) / RATE
        return None

    palette = [sound_markers.palette_colour(i) for i in range(256)]

    def frame_of(rgb):
        r, g, b = (rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255
        return min(range(frames), key=lambda i: sum((c * 255 / 63 - v) ** 2 for c, v in zip(palette[i], (r, g, b))))

    late, seen, passes, before = [], set(), 0, -1
    for line in open(pix_path):
        t, rgb = line.split()
        f = frame_of(int(rgb, 16))
        if f < before:
            passes += 1
        before = f
        start = heard((passes * frames + f) * per_frame)
        if start is None or (passes, f) in seen:
            continue
        seen.add((passes, f))
        late.append(((int(t) / 1e9 - start) * 1000, passes, f))
    if not late:
        sys.exit("no frame seen against its sound")
    ms = sorted(x[0] for x in late)
    print(f"frames: {len(ms)}")
    print(f"late_median_ms: {statistics.median(ms):.1f}")
    print(f"late_p90_ms: {ms[max(0, int(0.9 * len(ms)) - 1)]:.1f}")
    print(f"late_max_ms: {ms[-1]:.1f}")
    print(f"within_60ms: {sum(1 for x in ms if abs(x) <= 60) / len(ms):.3f}")
    print("worst:", [(round(x[0], 1), x[1], x[2]) for x in sorted(late, reverse=True)[:3]])


if __name__ == "__main__":
    main()
