#!/usr/bin/env python3
"""Makes the game's media files: six bitmaps, two sound effects and a song.

Deterministic: the same script writes the same files. Runs only when asked
(tools/make-assets/make-assets.sh); the committed files in assets/ are what the game reads.
Needs sox (IMA ADPCM) and lame (MP3).
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

MAGENTA = (255, 0, 255)
RATE = 22050


# ---------------------------------------------------------------- pictures
class Picture:
    def __init__(self, w, h, fill=MAGENTA):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x]

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            row = self.px[y]
            for x in range(max(0, x0), min(self.w, x1)):
                row[x] = c

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def shade(self, x0, y0, x1, y1, f):
        """Applies f(colour, x, y) to the opaque pixels of a rectangle."""
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                c = self.px[y][x]
                if c != MAGENTA:
                    self.px[y][x] = f(c, x, y)

    def paste(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                self.set(ox + x, oy + y, other.px[y][x])

    def save_bmp(self, path):
        row_bytes = (self.w * 3 + 3) & ~3
        size = 54 + row_bytes * self.h
        out = bytearray(b"BM" + struct.pack("<IHHI", size, 0, 0, 54))
        out += struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, row_bytes * self.h,
                           2835, 2835, 0, 0)
        for y in range(self.h - 1, -1, -1):
            row = bytearray()
            for (r, g, b) in self.px[y]:
                row += bytes((b, g, r))
            row += b"\0" * (row_bytes - len(row))
            out += row
        with open(path, "wb") as f:
            f.write(out)


def clamp(v):
    return max(0, min(255, int(v)))


def scale(c, k):
    return tuple(clamp(v * k) for v in c)


def mix(a, b, t):
    return tuple(clamp(a[i] + (b[i] - a[i]) * t) for i in range(3))


def tank(w, h, body, dark, turret, rng, damage=0):
    """A top-down tank facing up: treads left and right, hull, turret and barrel."""
    p = Picture(w, h)
    tread = max(3, w // 5)
    tread_col = (58, 58, 54)
    p.rect(0, 0, tread, h, tread_col)
    p.rect(w - tread, 0, w, h, tread_col)
    step = max(3, h // 12)
    for y in range(0, h, step):  # tread plates
        p.rect(0, y, tread, y + max(1, step // 3), (34, 34, 32))
        p.rect(w - tread, y, w, y + max(1, step // 3), (34, 34, 32))
    p.rect(1, 0, 2, h, (90, 90, 84))
    p.rect(w - 2, 0, w - 1, h, (90, 90, 84))
    hull_top, hull_bottom = h // 7, h - h // 14
    p.rect(tread - 1, hull_top, w - tread + 1, hull_bottom, body)
    # bevel: lighter top-left edges, darker bottom-right
    edge = max(1, w // 40)
    p.rect(tread - 1, hull_top, w - tread + 1, hull_top + edge, scale(body, 1.35))
    p.rect(tread - 1, hull_bottom - edge, w - tread + 1, hull_bottom, scale(body, 0.6))
    p.rect(w // 2 - w // 10, hull_bottom - 3 * edge, w // 2 + w // 10, hull_bottom - edge, dark)
    cx, cy = w / 2, h * 0.56
    r = min(w, h) * 0.27
    p.disc(cx, cy, r + edge, dark)
    p.disc(cx, cy, r, turret)
    p.disc(cx - r * 0.25, cy - r * 0.25, r * 0.45, scale(turret, 1.25))
    bw = max(2, w // 18)
    p.rect(int(cx - bw / 2), 0, int(cx + bw / 2) + 1, int(cy - r * 0.5), dark)
    p.rect(int(cx - bw / 2) + 1, 0, int(cx + bw / 2), int(cy - r * 0.5), scale(turret, 0.9))
    p.rect(int(cx - bw), 0, int(cx + bw) + 1, max(2, h // 20), dark)  # muzzle
    p.disc(cx, cy, max(1.5, r * 0.18), dark)  # hatch
    # damage: scorch marks and holes, more of them with each level
    for _ in range(damage * 7):
        x, y = rng.randrange(tread, w - tread), rng.randrange(hull_top, hull_bottom)
        rr = rng.uniform(1.0, max(1.5, w / 14))
        for yy in range(int(y - rr), int(y + rr) + 1):
            for xx in range(int(x - rr), int(x + rr) + 1):
                if 0 <= xx < w and 0 <= yy < h and p.get(xx, yy) != MAGENTA:
                    d = math.hypot(xx - x, yy - y) / rr
                    if d <= 1:
                        p.set(xx, yy, mix(p.get(xx, yy), (20, 16, 12), 0.9 * (1 - d * 0.6)))
    if damage >= 2:
        for _ in range(4):  # glowing cracks
            x, y = rng.randrange(tread, w - tread), rng.randrange(hull_top, hull_bottom)
            for i in range(max(3, w // 8)):
                p.set(x + i // 2, y + (i % 3) - 1, (255, 140 + (i * 13) % 100, 30))
    return p


def noise_texture(p, base, rng, amount):
    p.shade(0, 0, p.w, p.h, lambda c, x, y: scale(c, 1 + rng.uniform(-amount, amount)))


def wall(w, h, rng):
    """Riveted steel plates with hazard stripes."""
    p = Picture(w, h, (96, 100, 108))
    long_side = max(w, h)
    for i in range(long_side):
        for j in range(min(w, h)):
            x, y = (i, j) if w > h else (j, i)
            stripe = ((i + j) // 6) % 2 == 0
            c = (200, 160, 30) if stripe and 2 <= j < min(w, h) - 2 else (96, 100, 108)
            if j == 0 or j == min(w, h) - 1:
                c = (48, 50, 56)
            if i % 40 == 0:
                c = (40, 40, 44)  # plate seam
            p.set(x, y, c)
    noise_texture(p, None, rng, 0.12)
    # The game places each wall 3 px off the top or left edge, or on the last row or column,
    # so only the line at depth 3 (top, left) or 0 (bottom, right) is on screen. Everything
    # else is magenta, the game's colour key, so every side shows the same 1 px line and the heads-up
    # text beside the top and left walls stays uncovered.
    for i in range(long_side):
        for j in range(min(w, h)):
            x, y = (i, j) if w > h else (j, i)
            if j == 0:
                src = (i, 3) if w > h else (3, i)
                p.set(x, y, p.get(*src))
            elif j != 3:
                p.set(x, y, MAGENTA)
    return p


def shot(size):
    p = Picture(size, size)
    c = size / 2
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - c, y + 0.5 - c) / c
            if d <= 1:
                p.set(x, y, mix((255, 255, 230), (255, 90, 0), d ** 1.5))
    return p


def strip(frames):
    w, h = frames[0].w, frames[0].h
    p = Picture(w * len(frames), h)
    for i, f in enumerate(frames):
        p.paste(f, i * w, 0)
    return p


# ---------------------------------------------------------------- sounds
def write_wav(path, samples, channels=1):
    data = b"".join(struct.pack("<h", max(-32768, min(32767, int(s)))) for s in samples)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, channels, RATE, RATE * 2 * channels,
                                      2 * channels, 16))
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def lazer():
    n = int(RATE * 0.28)
    out, phase = [], 0.0
    for i in range(n):
        t = i / n
        f = 2200 * (1 - t) ** 2 + 180
        phase += 2 * math.pi * f / RATE
        tone = 1.0 if math.sin(phase) >= 0 else -1.0
        tone = 0.6 * tone + 0.4 * math.sin(phase * 2.01)
        env = min(1.0, i / 60) * (1 - t) ** 1.4
        out.append(tone * env * 14000)
    return out


def crash(rng):
    n = int(RATE * 0.6)
    out, low, lp = [], 0.0, 0.0
    for i in range(n):
        t = i / n
        white = rng.uniform(-1, 1)
        lp += 0.25 * (white - lp)
        low += 2 * math.pi * (70 - 40 * t) / RATE
        metal = math.sin(i * 2 * math.pi * 523 / RATE) * math.sin(i * 2 * math.pi * 811 / RATE)
        env = min(1.0, i / 30) * math.exp(-5.5 * t)
        s = (0.55 * lp + 0.35 * math.sin(low) + 0.25 * metal * math.exp(-12 * t)) * env
        out.append(s * 26000)
    return out


# ---------------------------------------------------------------- song
NOTE = {n: i for i, n in enumerate(["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"])}


def freq(name, octave):
    return 440.0 * 2 ** ((NOTE[name] + 12 * (octave + 1) - 69) / 12)


def song(rng):
    bpm, bars = 128, 20
    beat = 60.0 / bpm
    total = int(RATE * beat * 4 * bars) + RATE
    left = [0.0] * total
    right = [0.0] * total

    def add(start, dur, f, amp, kind, pan=0.0, decay=3.0):
        s0, n = int(start * RATE), int(dur * RATE)
        phase = 0.0
        gl, gr = amp * (1 - pan) / 2, amp * (1 + pan) / 2
        for i in range(n):
            if s0 + i >= total:
                break
            phase += f / RATE
            ph = phase % 1.0
            if kind == "square":
                v = 0.7 if ph < 0.5 else -0.7
            elif kind == "saw":
                v = 2 * ph - 1
            else:  # triangle
                v = 4 * abs(ph - 0.5) - 1
            t = i / RATE
            env = min(1.0, i / 80) * math.exp(-decay * t) * min(1.0, (n - i) / 200)
            left[s0 + i] += v * env * gl
            right[s0 + i] += v * env * gr

    def drum(start, kind):
        s0 = int(start * RATE)
        n = int(RATE * (0.25 if kind == "kick" else 0.12 if kind == "snare" else 0.04))
        phase = 0.0
        for i in range(n):
            if s0 + i >= total:
                break
            t = i / RATE
            if kind == "kick":
                phase += (50 + 120 * math.exp(-30 * t)) / RATE
                v = math.sin(2 * math.pi * phase) * math.exp(-9 * t) * 0.9
            elif kind == "snare":
                v = (rng.uniform(-1, 1) * 0.6 + 0.3 * math.sin(2 * math.pi * 190 * t)) * math.exp(-25 * t)
            else:
                v = rng.uniform(-1, 1) * 0.25 * math.exp(-90 * t)
            left[s0 + i] += v * 0.8
            right[s0 + i] += v * 0.8

    # A minor, a driving arcade loop: i - VI - III - VII
    chords = [("A", ["A", "C", "E"]), ("F", ["F", "A", "C"]), ("C", ["C", "E", "G"]), ("G", ["G", "B", "D"])]
    scale_notes = ["A", "C", "D", "E", "G"]
    motif = [0, 2, 3, 2, 4, 3, 2, 0]  # a hook that returns every other bar
    for bar in range(bars):
        root, chord = chords[bar % 4]
        t0 = bar * 4 * beat
        for e in range(8):  # bass: eighth notes, octave jumps
            add(t0 + e * beat / 2, beat / 2 * 0.9, freq(root, 2 if e % 2 == 0 else 3), 0.32, "saw", -0.2, 4)
        for q in range(4):  # chord stabs on the off-beats
            for k, n in enumerate(chord):
                add(t0 + q * beat + beat / 2, beat * 0.3, freq(n, 4), 0.07, "square", 0.4 - 0.2 * k, 8)
        if bar >= 2:  # melody enters after the intro
            for e in range(8):
                if bar % 2 == 0:
                    idx = motif[e]
                else:
                    idx = (motif[e] + rng.choice([0, 1, 2, -1])) % len(scale_notes)
                if rng.random() < 0.15 and e % 2 == 1:
                    continue  # rests keep it breathing
                octave = 5 if idx < 3 else 4
                n = scale_notes[idx]
                if e == 0:
                    n = root if root in scale_notes else chord[1]
                add(t0 + e * beat / 2, beat / 2 * 0.95, freq(n, octave), 0.2, "triangle", 0.15, 2.5)
                add(t0 + e * beat / 2, beat / 2 * 0.95, freq(n, octave) * 1.003, 0.06, "square", -0.3, 5)
        for q in range(4):
            drum(t0 + q * beat, "kick" if q % 2 == 0 else "snare")
            drum(t0 + q * beat + beat / 2, "hat")
            drum(t0 + q * beat, "hat")
        if bar % 4 == 3:
            drum(t0 + 3.5 * beat, "kick")
    peak = max(max(abs(v) for v in left), max(abs(v) for v in right))
    g = 30000 / peak
    return [v * g for pair in zip(left, right) for v in pair]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets")
    os.makedirs(out, exist_ok=True)
    rng = random.Random(2026)

    tank(312, 146, (78, 124, 58), (38, 58, 30), (98, 146, 70), rng).save_bmp(os.path.join(out, "tank.bmp"))
    shot(16).save_bmp(os.path.join(out, "shot.bmp"))
    shy = [tank(48, 48, (168, 58, 48), (80, 26, 22), (196, 84, 64), random.Random(10 + d), d) for d in range(3)]
    strip(shy).save_bmp(os.path.join(out, "enemy.bmp"))
    stalk = [tank(48, 48, (92, 70, 150), (40, 30, 78), (124, 100, 186), random.Random(20 + d), d) for d in range(3)]
    strip(stalk).save_bmp(os.path.join(out, "enemy3.bmp"))
    wall(640, 8, rng).save_bmp(os.path.join(out, "topbottom.bmp"))
    wall(8, 480, rng).save_bmp(os.path.join(out, "walls.bmp"))

    write_wav(os.path.join(out, "lazer.wav"), lazer())
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "crash.wav")
        write_wav(raw, crash(rng))
        # Stored as IMA ADPCM so the game's loading runs the conversion path.
        subprocess.run(["sox", raw, "-e", "ima-adpcm", os.path.join(out, "Crash.wav")], check=True)
        music = os.path.join(tmp, "song.wav")
        write_wav(music, song(rng), channels=2)
        subprocess.run(["lame", "--quiet", "-m", "j", "-b", "80", "--resample", "22.05", music,
                        os.path.join(out, "song.mp3")], check=True)


if __name__ == "__main__":
    main()
