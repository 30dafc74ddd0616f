#!/usr/bin/env python3
"""Synthesises the engine's own small sound clips into content/sounds/.

Everything is made from sine waves, noise and envelopes, so no recording
from anywhere else is needed. Deterministic: the noise is seeded. The
music is not made here: it is scored in content/music/src/ and rendered by
tools/make_music.sh.
Run: python3 tools/make_sounds.py [output-dir]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 44100
# The filters below were voiced at 22,050 Hz; pole() keeps their cut-off at any rate.
VOICED_AT = 22050


def pole(a):
    """A one-pole filter's coefficient voiced at VOICED_AT, for RATE."""
    return 1.0 - (1.0 - a) ** (VOICED_AT / RATE)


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
        low += (noise - low) * pole(0.25)  # a one-pole low-pass: a thump, not a hiss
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
        low += (noise - low) * pole(0.35)
        freq = pitch * math.exp(-t * 6) + pitch * 0.4
        phase += 2 * math.pi * freq / RATE
        growl = math.sin(phase) * (0.6 + 0.4 * math.sin(2 * math.pi * 31 * t))
        out.append((0.55 * low * envelope(t, 0.001, 0.05) + 0.45 * growl * envelope(t, 0.004, length / 3)))
    return out


def gun_volley(rng):
    # The M45-7A's six-round volley: a hard crack, a quick rattle of the
    # following rounds, and a short metallic ring.
    n = int(RATE * 0.34)
    out = []
    low = 0.0
    for i in range(n):
        t = i / RATE
        noise = rng.uniform(-1, 1)
        low += (noise - low) * pole(0.5)
        crack = 0.0
        for k in range(6):
            dt = t - k * 0.022
            if dt >= 0:
                crack += (0.9 if k == 0 else 0.45) * envelope(dt, 0.0005, 0.012)
        ring = 0.18 * math.sin(2 * math.pi * 1450 * t) * envelope(t, 0.002, 0.07)
        thump = 0.4 * math.sin(2 * math.pi * (140 * math.exp(-t * 14) + 50) * t) * envelope(t, 0.002, 0.06)
        out.append(low * crack + ring + thump)
    return out


def fire_burst(rng, roar, length):
    # A fire weapon bursting on the ground: a soft thump, then a roar of
    # low noise that flickers as the flames catch. `roar` is the filter
    # opening (higher is hissier: the gas bottle).
    n = int(RATE * length)
    out = []
    low = 0.0
    for i in range(n):
        t = i / RATE
        low += (rng.uniform(-1, 1) - low) * pole(roar)
        flicker = 0.7 + 0.3 * math.sin(2 * math.pi * 13 * t) * math.sin(2 * math.pi * 5.5 * t)
        thump = 0.5 * math.sin(2 * math.pi * (110 * math.exp(-t * 10) + 40) * t) * envelope(t, 0.002, 0.08)
        out.append(thump + 1.4 * low * flicker * envelope(t, 0.03, length / 3))
    return out


def swoosh(rng):
    # The map carousel's swipe: a short band of noise sweeping up, airy, soft.
    n = int(RATE * 0.2)
    out = []
    low = band = 0.0
    for i in range(n):
        t = i / RATE
        noise = rng.uniform(-1, 1)
        cut = 0.05 + 0.5 * (t / 0.2)  # the filter opens as the card flies by
        low += (noise - low) * pole(cut)
        band += (low - band) * pole(0.3)
        out.append(8.0 * (low - band) * envelope(t, 0.04, 0.06))
    return out


def rocket_blast(rng):
    # A drone rocket going off: a short low boom with a crackle on top, kept
    # quiet and brief since salvos set off ten of them in a row.
    n = int(RATE * 0.32)
    out = []
    low = 0.0
    for i in range(n):
        t = i / RATE
        low += (rng.uniform(-1, 1) - low) * pole(0.18)
        boom = 0.6 * math.sin(2 * math.pi * (90 * math.exp(-t * 9) + 38) * t) * envelope(t, 0.003, 0.09)
        crackle = 0.9 * low * envelope(t, 0.002, 0.05)
        out.append(boom + crackle)
    return out


def hurt(rng):
    # The soldier hit: a dull thud with a short falling grunt.
    n = int(RATE * 0.22)
    out = []
    low = 0.0
    phase = 0.0
    for i in range(n):
        t = i / RATE
        low += (rng.uniform(-1, 1) - low) * pole(0.15)
        freq = 150 * math.exp(-t * 5) + 70
        phase += 2 * math.pi * freq / RATE
        out.append(0.9 * low * envelope(t, 0.001, 0.03) + 0.55 * math.sin(phase) * envelope(t, 0.005, 0.07))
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
    # Sounds with a noise source of their own, so adding one never changes the others.
    for name, samples in (("gun_volley", gun_volley(random.Random(45))), ("swoosh", swoosh(random.Random(61))),
                          ("fire_burst", fire_burst(random.Random(83), 0.12, 0.5)),
                          ("gas_burst", fire_burst(random.Random(89), 0.35, 0.45)),
                          ("rocket_blast", rocket_blast(random.Random(97))),
                          ("hurt", hurt(random.Random(103))),):
        write(os.path.join(dest, name + ".wav"), samples)
        print(f"{name}.wav: {len(samples) / RATE:.2f} s")


if __name__ == "__main__":
    main()
