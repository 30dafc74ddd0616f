#!/usr/bin/env python3
"""Synthesises the engine's own small sound clips into content/sounds/.

Everything is made from sine waves, noise and envelopes, so no recording
from anywhere else is needed. Deterministic: the noise is seeded.
Run: python3 tools/make_sounds.py [output-dir]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def write(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32000)) for s in samples))


def envelope(t, attack, decay):
    return min(1.0, t / attack) * math.exp(-t / decay) if attack > 0 else math.exp(-t / decay)


def click():
    n = int(RATE * 0.05)
    return [0.6 * math.sin(2 * math.pi * 1800 * i / RATE) * envelope(i / RATE, 0.001, 0.008) for i in range(n)]


def shot(rng):
    n = int(RATE * 0.18)
    out = []
    low = 0.0
    for i in range(n):
        t = i / RATE
        noise = rng.uniform(-1, 1)
        low += (noise - low) * 0.25  # a one-pole low-pass: a thump, not a hiss
        freq = 220 * math.exp(-t * 18) + 60
        body = math.sin(2 * math.pi * freq * t)
        out.append((0.7 * low + 0.5 * body) * envelope(t, 0.002, 0.045))
    return out


def pickup():
    n = int(RATE * 0.22)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        freq = 880 if t < 0.07 else 1320  # two rising notes
        phase += 2 * math.pi * freq / RATE
        out.append(0.45 * (math.sin(phase) + 0.3 * math.sin(2 * phase)) * envelope(t % 0.07 if t < 0.07 else t - 0.07, 0.003, 0.06))
    return out


def loop():
    # Two bars of a soft arpeggio, seamless when repeated.
    notes = [220.0, 277.18, 329.63, 440.0, 329.63, 277.18, 246.94, 329.63]
    step = int(RATE * 0.25)
    out = []
    for k, f in enumerate(notes):
        for i in range(step):
            t = i / RATE
            out.append(0.25 * math.sin(2 * math.pi * f * (k * step + i) / RATE) * envelope(t, 0.01, 0.18))
    return out


def splat(rng, pitch, length):
    # An enemy struck: a wet noise burst over a falling growl.
    n = int(RATE * length)
    out = []
    low = 0.0
    phase = 0.0
    for i in range(n):
        t = i / RATE
        noise = rng.uniform(-1, 1)
        low += (noise - low) * 0.35
        freq = pitch * math.exp(-t * 6) + pitch * 0.4
        phase += 2 * math.pi * freq / RATE
        growl = math.sin(phase) * (0.6 + 0.4 * math.sin(2 * math.pi * 31 * t))
        out.append((0.55 * low * envelope(t, 0.001, 0.05) + 0.45 * growl * envelope(t, 0.004, length / 3)))
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    dest = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "content", "sounds")
    os.makedirs(dest, exist_ok=True)
    rng = random.Random(7)
    for name, samples in (("click", click()), ("shot", shot(rng)), ("pickup", pickup()), ("demo_loop", loop()),
                          ("zombie_hit", splat(rng, 180, 0.28)), ("monster_hit", splat(rng, 95, 0.36))):
        write(os.path.join(dest, name + ".wav"), samples)
        print(f"{name}.wav: {len(samples) / RATE:.2f} s")


if __name__ == "__main__":
    main()
