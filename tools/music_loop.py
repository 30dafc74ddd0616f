#!/usr/bin/env python3
"""Helpers of tools/make_music.sh, on 16-bit PCM WAV files.

  music_loop.py SCORE.abc RENDER.wav OUT.wav   cut a render to the score's loop, its tail folded onto its start
  music_loop.py --gain G IN.wav OUT.wav        scale by G, with a soft ceiling at -1.5 dBFS
  music_loop.py --info IN.wav                  length and peak
"""
import array
import math
import re
import sys
import wave

CEILING = 10 ** (-1.5 / 20)


def read(path):
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 2, "16-bit PCM only"
        data = array.array("h", w.readframes(w.getnframes()))
        return w.getframerate(), w.getnchannels(), data


def write(path, rate, channels, data):
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data.tobytes())


def loop_seconds(score):
    text = open(score, encoding="utf-8").read()
    tempo = int(re.search(r"^Q:\s*1/4\s*=\s*(\d+)", text, re.M).group(1))
    meter = re.search(r"^M:\s*(\d+)/4", text, re.M)
    beats = int(meter.group(1)) if meter else 4
    # Bars of the first voice: every voice of a score has the same length.
    voice = re.split(r"^V:", text, flags=re.M)[1]
    music = "\n".join(l for l in voice.splitlines()[1:] if l and not l.startswith(("%", "V:")))
    bars = music.count("|")
    return bars * beats * 60.0 / tempo


def fold(score, render, out):
    rate, channels, data = read(render)
    n = round(loop_seconds(score) * rate) * channels
    if len(data) < n:
        data.extend([0] * (n - len(data)))
    looped = array.array("h", data[:n])
    tail = data[n:]
    for i, s in enumerate(tail[:n]):
        looped[i] = max(-32768, min(32767, looped[i] + s))
    write(out, rate, channels, looped)


def gain(g, src, out):
    rate, channels, data = read(src)
    top = CEILING * 32767
    knee = 0.7 * top
    res = array.array("h", bytes(len(data) * 2))
    for i, s in enumerate(data):
        x = s * g
        a = abs(x)
        if a > knee:  # above the knee, peaks are bent smoothly toward the ceiling
            a = knee + (top - knee) * math.tanh((a - knee) / (top - knee))
            x = math.copysign(a, x)
        res[i] = int(x)
    write(out, rate, channels, res)


def info(src):
    rate, channels, data = read(src)
    peak = max(abs(s) for s in data) / 32768
    return f"{len(data) / channels / rate:.2f} s, {channels} channels at {rate} Hz, peak {20 * math.log10(max(peak, 1e-9)):.2f} dBFS"


if __name__ == "__main__":
    a = sys.argv[1:]
    if a[0] == "--gain":
        gain(float(a[1]), a[2], a[3])
    elif a[0] == "--info":
        print(info(a[1]))
    else:
        fold(a[0], a[1], a[2])
