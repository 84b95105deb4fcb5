#!/usr/bin/env python3
"""FLI files with their own sound whose every sample and frame can be told apart, and the
reading of a recording of their sound.

  sound_markers.py write OUT.fli [--frames N] [--rate R] [--seed K]
      Frame n is one flat colour of its own (palette index n); before it stands an audio
      chunk of one frame period of noise (unsigned 8-bit mono, never 0x80, the level of
      silence), so that any 12 samples in a row name their place in the track. Prints
      track_samples: and samples_per_frame:.
  sound_markers.py track OUT.u8 FILE.fli
      The audio chunks' samples in file order, as the oracle: read here, not by the player.
  sound_markers.py segments REC.u8 TRACK.u8
      Walks a recording (unsigned 8-bit mono at the track's rate) and prints what it holds:
      runs of the track (its place, looping, counted unwrapped) and runs of silence, then
      track_runs:, jumps:, first_sample:, samples_heard:. A jump is a run that does not start
      where the one before ended: a gap or a repeat.
"""

import argparse
import random
import struct
import sys

SILENCE = 0x80
KEY = 12


def palette_colour(i):
    """6-bit colour of palette index i: (r, g) alone tell the 256 indices apart."""
    return (i % 64, (i // 64) * 21, (i * 37) % 64)


def chunk(kind, body):
    return struct.pack("<IH", 6 + len(body), kind) + body


def colour_64():
    body = struct.pack("<HBB", 1, 0, 0)  # one packet: skip 0, 256 colours
    for i in range(256):
        body += bytes(palette_colour(i))
    return chunk(11, body)


def flat_brun(width, height, index):
    line = bytearray([0])  # packet count, unused
    left = width
    while left:
        n = min(127, left)
        line += bytes([n, index])
        left -= n
    return chunk(15, bytes(line) * height)


def frame(chunks):
    body = b"".join(chunks)
    return struct.pack("<IHH8x", 16 + len(body), 0xF1FA, len(chunks)) + body


def audio_chunk(samples, rate):
    return struct.pack("<IH", len(samples), 0xAAAA) + struct.pack("<5H", 0, rate, 0, 0, 0) + samples


def write(args):
    rng = random.Random(args.seed)
    per_frame = args.rate // 10
    width, height = 320, 200
    body = b""
    for n in range(args.frames):
        noise = bytes(rng.choice([v for v in range(16, 241) if v != SILENCE]) for _ in range(per_frame))
        body += audio_chunk(noise, args.rate)
        chunks = ([colour_64()] if n == 0 else []) + [flat_brun(width, height, n % 256)]
        body += frame(chunks)
    body += frame([flat_brun(width, height, 0)])  # the ring frame: back to frame 0's picture
    # Speed 5/70 s, which these files get wrong: the period is one audio chunk's length.
    header = struct.pack("<IHHHHHHH", 128 + len(body), 0xAF11, args.frames, width, height, 8, 3, 5)
    header += bytes(128 - len(header))
    with open(args.out, "wb") as f:
        f.write(header + body)
    print(f"track_samples: {per_frame * args.frames}")
    print(f"samples_per_frame: {per_frame}")


def track(args):
    data = open(args.fli, "rb").read()
    pos, out = 128, bytearray()
    while pos + 6 <= len(data):
        size, kind = struct.unpack_from("<IH", data, pos)
        if kind == 0xAAAA:
            out += data[pos + 16:pos + 16 + size]
            pos += 16 + size
        else:
            pos += size
    open(args.out, "wb").write(out)


def segments(rec, trk):
    """[(kind, rec_start, length, unwrapped track start or None)]"""
    where = {}
    for i in range(len(trk)):
        key = bytes(trk[(i + k) % len(trk)] for k in range(KEY))
        where.setdefault(key, i)
    runs, i, pos = [], 0, None
    while i < len(rec):
        if rec[i] == SILENCE:
            j = i
            while j < len(rec) and rec[j] == SILENCE:
                j += 1
            runs.append(["silence", i, j - i, None])
            i, pos = j, None
            continue
        if pos is not None and rec[i] == trk[pos % len(trk)]:
            runs[-1][2] += 1
            pos += 1
            i += 1
            continue
        found = where.get(bytes(rec[i:i + KEY]))
        if found is None:
            runs.append(["unknown", i, 1, None])
            i, pos = i + 1, None
            continue
        # Unwrapped: the pass that follows on from the run before, when there was one.
        last = next((r for r in reversed(runs) if r[0] == "track"), None)
        start = found
        if last is not None:
            end = last[3] + last[2]
            start = found + (end // len(trk)) * len(trk)
            if start < end - len(trk) // 2:
                start += len(trk)
        runs.append(["track", i, 0, start])
        pos = start
    return [tuple(r) for r in runs]


def report(args):
    rec = open(args.rec, "rb").read()
    trk = open(args.trk, "rb").read()
    runs = segments(rec, trk)
    jumps, end = 0, None
    tracks = [r for r in runs if r[0] == "track"]
    for kind, at, length, start in runs:
        print(f"{kind} at {at} length {length}" + (f" track {start}" if start is not None else ""))
    for r in tracks:
        if end is not None and r[3] != end:
            jumps += 1
        end = r[3] + r[2]
    print(f"track_runs: {len(tracks)}")
    print(f"jumps: {jumps}")
    print(f"unknown: {sum(r[2] for r in runs if r[0] == 'unknown')}")
    print(f"first_sample: {tracks[0][3] if tracks else -1}")
    print(f"samples_heard: {sum(r[2] for r in tracks)}")


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    w = sub.add_parser("write")
    w.add_argument("out")
    w.add_argument("--frames", type=int, default=150)
    w.add_argument("--rate", type=int, default=22050)
    w.add_argument("--seed", type=int, default=1)
    t = sub.add_parser("track")
    t.add_argument("out")
    t.add_argument("fli")
    s = sub.add_parser("segments")
    s.add_argument("rec")
    s.add_argument("trk")
    args = parser.parse_args()
    if args.command == "write":
        if not 1 <= args.frames <= 256:
            sys.exit("frames must be 1 ... 256: one palette index each")
        write(args)
    elif args.command == "track":
        track(args)
    else:
        report(args)


if __name__ == "__main__":
    main()
