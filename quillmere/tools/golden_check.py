#!/usr/bin/env python3
"""Renders the reference show with quillmere-probe and compares its frames with a numpy model
written straight from the pan-and-zoom, crossfade and fade formulas.

usage: golden_check.py BUILD_DIR WORK_DIR
Exit 0 when every mark holds, 1 on a mismatch, 77 when numpy or ffmpeg is missing.

The show: 10 s; a 1600x1200 grid (light, dark lines 2 px wide every 100 px) zooming z 0 -> 0.275
over 0-6 s on #202020; a blank #3366cc at 5-10 s; a crossfade at 5-6 s; 1-s fades at both ends.
"""
import os
import struct
import subprocess
import sys
import zlib

try:
    import numpy as np
except ImportError:
    print("numpy is missing", file=sys.stderr)
    sys.exit(77)

GRID_W, GRID_H = 1600, 1200
BG = np.array([0x20, 0x20, 0x20], dtype=np.float64)
BLUE = np.array([0x33, 0x66, 0xCC], dtype=np.float64)


def grid():
    img = np.full((GRID_H, GRID_W, 3), 230, dtype=np.uint8)
    for x in range(100, GRID_W, 100):
        img[:, x:x + 2] = (0, 0, 128)
    for y in range(100, GRID_H, 100):
        img[y:y + 2, :] = (128, 0, 0)
    return img


def write_png(path, rgb):
    h, w, _ = rgb.shape
    raw = b"".join(b"\x00" + rgb[y].tobytes() for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


def read_png(path, w, h):
    out = subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         check=True, capture_output=True).stdout
    return np.frombuffer(out, dtype=np.uint8).reshape(h, w, 3).astype(np.float64)


def sample_axis(n, origin, span, size):
    s = origin + (np.arange(n) + 0.5) * span / n - 0.5
    i0 = np.floor(s).astype(np.int64)
    return i0, s - i0


def box_half(pic):
    """The picture at half its size, each texel the rounded mean of four."""
    h, w = pic.shape[0] // 2 * 2, pic.shape[1] // 2 * 2
    p = pic[:h, :w].astype(np.int64)
    total = p[0::2, 0::2] + p[0::2, 1::2] + p[1::2, 0::2] + p[1::2, 1::2]
    return ((total + 2) >> 2).astype(np.uint8)


def ken_burns(pic, w, h, par, z):
    """The frame of the zooming grid: the view W - W*2z/1.1 of the full view fills the frame, sampled
    from the box-halved level nearest one texel an output pixel. The view is given in grid texels."""
    aspect = w * par / h
    scale = 1
    while True:
        ph, pw = pic.shape[0], pic.shape[1]
        full_w = pw if pw / ph > aspect else ph * aspect
        full_h = full_w / aspect
        view_w = full_w - full_w * 2 * z / 1.1
        view_h = view_w * full_h / full_w
        if pw >= 4 and ph >= 4 and min(view_w / w, view_h / h) >= np.sqrt(2):
            pic = box_half(pic)
            scale *= 2
            continue
        break
    left = full_w / 2 - view_w / 2 - (full_w - pw) / 2
    top = full_h / 2 - view_h / 2 - (full_h - ph) / 2
    cx, fx = sample_axis(w, left, view_w, pw)
    cy, fy = sample_axis(h, top, view_h, ph)

    def texel(ix, iy):
        inside = (ix[None, :] >= 0) & (ix[None, :] < pw) & (iy[:, None] >= 0) & (iy[:, None] < ph)
        v = pic[np.clip(iy, 0, ph - 1)][:, np.clip(ix, 0, pw - 1)].astype(np.float64)
        return np.where(inside[..., None], v, BG)

    a, b = texel(cx, cy), texel(cx + 1, cy)
    c, d = texel(cx, cy + 1), texel(cx + 1, cy + 1)
    fx, fy = fx[None, :, None], fy[:, None, None]
    top_row = a + (b - a) * fx
    bottom_row = c + (d - c) * fx
    return top_row + (bottom_row - top_row) * fy, (view_w * scale, left * scale)


def reference(pic, t, w, h, par):
    kb = None
    if t < 6:
        kb, _ = ken_burns(pic, w, h, par, 0.275 * min(max(t / 6, 0), 1))
    frame = np.zeros((h, w, 3))
    if t < 5:
        frame = kb
    elif t < 6:
        p = t - 5
        frame = kb * (1 - p) + BLUE * p
    else:
        frame = np.broadcast_to(BLUE, (h, w, 3)).copy()
    if t < 1:
        frame = frame * t
    if t >= 9:
        frame = frame * (1 - (t - 9))
    return frame


def psnr(a, b):
    mse = np.mean((a - b) ** 2)
    return 99.0 if mse == 0 else 10 * np.log10(255.0 ** 2 / mse)


def infile(grid_path):
    return (
        '<infile><videotracklist id="v" duration="10">'
        '<track start="0" duration="6" index="-100000" enabled="1"><filter duration="6" '
        'src="kenburns/transition_kenburns.m3danim"><uri name="first" value="file://%s"/>'
        '<string name="color" value="#202020"/><float name="endz" value="0.275"/></filter></track>'
        '<track start="5" duration="5" index="-99999" enabled="1"><filter duration="5" '
        'src="blankfilter/filter_blank.filter"><string name="backgroundType" value="bt_singlecolor"/>'
        '<string name="color" value="#3366cc"/></filter></track>'
        '<track start="5" duration="1" index="0" enabled="1"><filter duration="1" '
        'src="crossfade/transition_crossfade.m3danim"/></track>'
        '<track start="0" duration="1" index="10000000" enabled="1"><filter duration="1" '
        'src="fadefilter/filter_fade.filter"><boolean name="fadein" value="true"/></filter></track>'
        '<track start="9" duration="1" index="10000001" enabled="1"><filter duration="1" '
        'src="fadefilter/filter_fade.filter"><boolean name="fadein" value="false"/></filter></track>'
        '</videotracklist></infile>' % grid_path)


def dark_columns(row):
    """Left edges of the grid's dark vertical lines along one row (blue clearly above red)."""
    dark = (row[:, 2] - row[:, 0]) > 40
    return [i for i in range(1, len(dark)) if dark[i] and not dark[i - 1]]


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    build, work = argv[1], argv[2]
    os.makedirs(work, exist_ok=True)
    pic = grid()
    grid_path = os.path.join(work, "grid.png")
    write_png(grid_path, pic)
    show = os.path.join(work, "show.xml")
    with open(show, "w") as f:
        f.write(infile(grid_path))
    probe = os.path.join(build, "bin", "quillmere-probe")
    failures = 0
    for w, h, par in ((1280, 720, (1, 1)), (720, 576, (64, 45))):
        parf = par[0] / par[1]
        for t in (0.0, 0.5, 2.0, 3.0, 5.5, 9.5):
            # The marks fall between frames (k * 1/25); the model is asked at the frame's own time.
            k = int(t * 25 + 0.5)
            tk = k / 25
            out = os.path.join(work, "%dx%d" % (w, h))
            os.makedirs(out, exist_ok=True)
            subprocess.run([probe, show, "--size", "%dx%d" % (w, h), "--par", "%d/%d" % par, "--first", str(k),
                            "--frames", "1", "--resources", os.path.join(build, "animations"), "--resources",
                            os.path.join(build, "filter"), "--out", out], check=True, capture_output=True)
            got = read_png(os.path.join(out, "frame_%05d.png" % k), w, h)
            want = reference(pic, tk, w, h, parf)
            value = psnr(got, want)
            ok = value >= 38
            marks = ""
            if t == 0.0:
                ok = ok and got.mean() < 2
            if t == 2.0:
                # The bands beside the picture: (view - picture) / 2 of the view, in frame pixels.
                _, (view_w, left) = ken_burns(pic, w, h, parf, 0.275 * 2 / 6)
                band = -left * w / view_w
                row = got[h // 2]
                edge = next(i for i in range(w) if np.abs(row[i] - BG).max() > 20)
                marks = " band %d px (model %.1f)" % (edge, band)
                ok = ok and abs(edge - band) <= 1
            if t == 3.0:
                # A dark line's left edge lands where the model puts it.
                _, (view_w, left) = ken_burns(pic, w, h, parf, 0.275 * 3 / 6)
                want_cols = [(x - left) * w / view_w for x in range(100, GRID_W, 100)]
                want_cols = [c for c in want_cols if 2 < c < w - 2]
                got_cols = dark_columns(got[h // 2 + 7])
                worst = max(min(abs(g - c) for g in got_cols) for c in want_cols) if got_cols else 99
                marks = " view %.3f W, line marks within %.1f px" % (view_w / (GRID_H * w * parf / h), worst)
                ok = ok and worst <= 1
            if t == 9.5:
                ok = ok and np.abs(got[h // 2, w // 2] - BLUE * (10 - tk)).max() <= 1
            print("%dx%d t=%.2f PSNR %.1f dB%s %s" % (w, h, tk, value, marks, "ok" if ok else "FAILED"))
            failures += not ok
    return 1 if failures else 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except FileNotFoundError as e:
        print("missing: %s" % e, file=sys.stderr)
        sys.exit(77)
