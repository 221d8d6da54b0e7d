#!/usr/bin/env python3
"""Draws the program's desktop icons into the folder given as the only argument, laid out as the
hicolor theme wants them: hicolor/scalable/{apps,mimetypes}/*.svg and hicolor/NxN/.../*.png.

The program icon is a film frame holding a small landscape (sky, sun, hill); the project file's icon
is a page with that frame on it. Both are described once, as shapes on a 0..1 square, and written
as SVG and rasterised with 4 x 4 samples a pixel, so the PNGs and the SVG show the same picture."""
import os
import struct
import sys
import zlib

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
APP = "frameloom"
MIME = "application-x-frameloom-project"

FILM = (40, 44, 52)
HOLE = (235, 235, 235)
SKY_TOP = (255, 176, 64)
SKY_BOTTOM = (255, 224, 150)
SUN = (255, 250, 225)
HILL = (70, 150, 70)
PAGE = (250, 250, 250)
PAGE_EDGE = (150, 150, 150)
FOLD = (215, 215, 215)


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def frame_shapes(x0, y0, x1, y1):
    """The film frame inside the box (x0, y0)-(x1, y1): (inside, colour) pairs, painted in order."""
    w, h = x1 - x0, y1 - y0
    shapes = [(rounded(x0, y0, x1, y1, 0.08 * w), FILM, "film")]
    px0, py0, px1, py1 = x0 + 0.2 * w, y0 + 0.12 * h, x1 - 0.2 * w, y1 - 0.12 * h

    def sky(x, y):
        return px0 <= x <= px1 and py0 <= y <= py1

    def sky_colour(x, y):
        t = (y - py0) / (py1 - py0)
        return tuple(a + (b - a) * t for a, b in zip(SKY_TOP, SKY_BOTTOM))
    shapes.append((sky, sky_colour, "sky"))
    shapes.append((lambda x, y: sky(x, y) and circle(px0 + 0.68 * (px1 - px0), py0 + 0.3 * (py1 - py0),
                                                     0.13 * (px1 - px0))(x, y), SUN, "sun"))
    hill = circle(px0 + 0.3 * (px1 - px0), py1 + 0.55 * (py1 - py0), 0.85 * (py1 - py0))
    shapes.append((lambda x, y: sky(x, y) and hill(x, y), HILL, "hill"))
    holes = []
    for side in (x0 + 0.05 * w, x1 - 0.15 * w):
        for i in range(5):
            hy = y0 + 0.1 * h + i * 0.17 * h
            holes.append((side, hy, side + 0.1 * w, hy + 0.1 * h))
    for hx0, hy0, hx1, hy1 in holes:
        shapes.append((rounded(hx0, hy0, hx1, hy1, 0.02 * w), HOLE, "hole"))
    return shapes


def app_shapes():
    return frame_shapes(0.06, 0.1, 0.94, 0.9)


def mime_shapes():
    page = [(0.16, 0.04), (0.66, 0.04), (0.84, 0.22), (0.84, 0.96), (0.16, 0.96)]

    def in_polygon(points):
        def inside(x, y):
            odd = False
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                    odd = not odd
            return odd
        return inside
    outline = [(x + dx, y + dy) for (x, y), (dx, dy) in
               zip(page, [(-0.02, -0.02), (0.01, -0.02), (0.02, -0.01), (0.02, 0.02), (-0.02, 0.02)])]
    shapes = [(in_polygon(outline), PAGE_EDGE, "edge"), (in_polygon(page), PAGE, "page"),
              (in_polygon([(0.66, 0.04), (0.84, 0.22), (0.66, 0.22)]), FOLD, "fold")]
    return shapes + frame_shapes(0.24, 0.36, 0.76, 0.8)


def top_shape(shapes, x, y):
    """The index of the last shape that holds (x, y), or -1."""
    for i in range(len(shapes) - 1, -1, -1):
        if shapes[i][0](x, y):
            return i
    return -1


def rasterise(shapes, size):
    samples = 4
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            # A pixel whose corners and centre lie in one shape is that shape's; others are sampled.
            probes = {top_shape(shapes, (px + dx) / size, (py + dy) / size)
                      for dx, dy in ((0, 0), (1, 0), (0, 1), (1, 1), (0.5, 0.5))}
            points = [(px + 0.5, py + 0.5)] if len(probes) == 1 else \
                [(px + (sx + 0.5) / samples, py + (sy + 0.5) / samples) for sy in range(samples) for sx in range(samples)]
            acc = [0.0, 0.0, 0.0]
            covered = 0
            for x, y in points:
                i = top_shape(shapes, x / size, y / size)
                if i < 0:
                    continue
                paint = shapes[i][1]
                colour = paint(x / size, y / size) if callable(paint) else paint
                acc = [a + c for a, c in zip(acc, colour)]
                covered += 1
            if covered:
                row.append(tuple(int(round(a / covered)) for a in acc) + (int(round(255 * covered / len(points))),))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def hexcolour(c):
    return "#%02x%02x%02x" % c


def frame_svg(x0, y0, x1, y1):
    w, h = x1 - x0, y1 - y0
    px0, py0, px1, py1 = x0 + 0.2 * w, y0 + 0.12 * h, x1 - 0.2 * w, y1 - 0.12 * h
    pw, ph = px1 - px0, py1 - py0
    k = 256
    out = [f'<rect x="{x0*k:.2f}" y="{y0*k:.2f}" width="{w*k:.2f}" height="{h*k:.2f}" rx="{0.08*w*k:.2f}" '
           f'fill="{hexcolour(FILM)}"/>']
    clip = f"clip{int(x0*1000)}"
    out.append(f'<clipPath id="{clip}"><rect x="{px0*k:.2f}" y="{py0*k:.2f}" width="{pw*k:.2f}" '
               f'height="{ph*k:.2f}"/></clipPath>')
    grad = f"sky{int(x0*1000)}"
    out.append(f'<linearGradient id="{grad}" x1="0" y1="0" x2="0" y2="1">'
               f'<stop offset="0" stop-color="{hexcolour(SKY_TOP)}"/>'
               f'<stop offset="1" stop-color="{hexcolour(SKY_BOTTOM)}"/></linearGradient>')
    out.append(f'<g clip-path="url(#{clip})">')
    out.append(f'<rect x="{px0*k:.2f}" y="{py0*k:.2f}" width="{pw*k:.2f}" height="{ph*k:.2f}" fill="url(#{grad})"/>')
    out.append(f'<circle cx="{(px0+0.68*pw)*k:.2f}" cy="{(py0+0.3*ph)*k:.2f}" r="{0.13*pw*k:.2f}" '
               f'fill="{hexcolour(SUN)}"/>')
    out.append(f'<circle cx="{(px0+0.3*pw)*k:.2f}" cy="{(py1+0.55*ph)*k:.2f}" r="{0.85*ph*k:.2f}" '
               f'fill="{hexcolour(HILL)}"/>')
    out.append('</g>')
    for side in (x0 + 0.05 * w, x1 - 0.15 * w):
        for i in range(5):
            hy = y0 + 0.1 * h + i * 0.17 * h
            out.append(f'<rect x="{side*k:.2f}" y="{hy*k:.2f}" width="{0.1*w*k:.2f}" height="{0.1*h*k:.2f}" '
                       f'rx="{0.02*w*k:.2f}" fill="{hexcolour(HOLE)}"/>')
    return out


def svg(body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">\n' +
            "\n".join(body) + "\n</svg>\n")


def app_svg():
    return svg(frame_svg(0.06, 0.1, 0.94, 0.9))


def mime_svg():
    k = 256
    pts = lambda ps: " ".join(f"{x*k:.2f},{y*k:.2f}" for x, y in ps)
    body = [f'<polygon points="{pts([(0.14, 0.02), (0.67, 0.02), (0.86, 0.21), (0.86, 0.98), (0.14, 0.98)])}" '
            f'fill="{hexcolour(PAGE_EDGE)}"/>',
            f'<polygon points="{pts([(0.16, 0.04), (0.66, 0.04), (0.84, 0.22), (0.84, 0.96), (0.16, 0.96)])}" '
            f'fill="{hexcolour(PAGE)}"/>',
            f'<polygon points="{pts([(0.66, 0.04), (0.84, 0.22), (0.66, 0.22)])}" fill="{hexcolour(FOLD)}"/>']
    return svg(body + frame_svg(0.24, 0.36, 0.76, 0.8))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def main():
    root = os.path.join(sys.argv[1], "hicolor")
    write(os.path.join(root, "scalable", "apps", APP + ".svg"), app_svg().encode())
    write(os.path.join(root, "scalable", "mimetypes", MIME + ".svg"), mime_svg().encode())
    for size in SIZES:
        folder = os.path.join(root, f"{size}x{size}")
        write(os.path.join(folder, "apps", APP + ".png"), png(size, rasterise(app_shapes(), size)))
        write(os.path.join(folder, "mimetypes", MIME + ".png"), png(size, rasterise(mime_shapes(), size)))


if __name__ == "__main__":
    main()
