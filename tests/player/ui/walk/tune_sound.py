#!/usr/bin/env python3
"""What a WAV file of the player's output says of the tune it plays, for the window walk.

The walk's tunes are one rising tone: a sine whose pitch climbs evenly through the tune at a
level that never changes. So the last half second written tells, on its own, where in the tune
the player is (by the tone's pitch) and how loud it plays it (by its level), with no reference
decode to search. The WAV files are 16-bit PCM with the 44-byte header; a file still written
(the device open) has that header left blank until it is closed, and is read as stereo at RATE.

  tune_sound.py pitch WAV SECOND
      the pitch (Hz) of the half second of WAV that starts at SECOND
  tune_sound.py now WAV RATE PITCH0 SLOPE
      "WRITTEN PLACE LEVEL": the seconds written to WAV so far; the place in the tune (seconds)
      of the last half second written, for a tone of pitch PITCH0 + SLOPE * t; the root mean
      square of that half second. "0 -1 0" while less than a second is written.
"""
import math
import struct
import sys

HEADER = 44


def read_window(path, start_second=None, open_rate=0):
    """The left channel of half a second (the last one written, or the one at start_second), the
    frames written, and the rate."""
    with open(path, "rb") as f:
        header = f.read(HEADER)
        if len(header) < HEADER:
            return None, 0, 0
        channels = struct.unpack_from("<H", header, 22)[0]
        rate = struct.unpack_from("<I", header, 24)[0]
        if channels == 0 and rate == 0:
            channels, rate = 2, open_rate
        if channels < 1 or rate < 1:
            return None, 0, 0
        f.seek(0, 2)
        frame_bytes = 2 * channels
        frames = max(0, (f.tell() - HEADER) // frame_bytes)
        window = rate // 2
        first = frames - window if start_second is None else int(start_second * rate)
        if frames < rate or first < 0 or first + window > frames:
            return None, frames, rate
        f.seek(HEADER + first * frame_bytes)
        data = f.read(window * frame_bytes)
    count = len(data) // frame_bytes
    samples = struct.unpack("<%dh" % (count * channels), data[: count * frame_bytes])[0::channels]
    return samples, frames, rate


def pitch(samples, rate):
    crossings = sum(1 for a, b in zip(samples, samples[1:]) if (a < 0) != (b < 0))
    return crossings * rate / (2.0 * len(samples))


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "pitch":
        samples, _, rate = read_window(sys.argv[2], float(sys.argv[3]))
        if samples is None:
            sys.exit("no half second at %s s in %s" % (sys.argv[3], sys.argv[2]))
        print("%.3f" % pitch(samples, rate))
        return
    if len(sys.argv) == 6 and sys.argv[1] == "now":
        pitch0, slope = float(sys.argv[4]), float(sys.argv[5])
        try:
            samples, frames, rate = read_window(sys.argv[2], None, int(sys.argv[3]))
        except OSError:
            samples = None
        if samples is None:
            print("0 -1 0")
            return
        place = (pitch(samples, rate) - pitch0) / slope + 0.25
        level = math.sqrt(sum(s * s for s in samples) / len(samples))
        print("%.2f %.2f %.1f" % (frames / rate, place, level))
        return
    sys.exit(__doc__)


if __name__ == "__main__":
    main()
