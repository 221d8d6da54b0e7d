#!/usr/bin/env python3
"""Makes the speed show: 20 photos of 4000x3000 (ffmpeg's testsrc2 scenes as JPEG) and an infile
showing each for 5 s with linear pan-and-zoom and 1-s crossfades between them (119 s).

usage: make_bench_show.py FOLDER     writes FOLDER/photo_NN.jpg and FOLDER/show.xml
Photos already there are kept. Also prints the matching ffmpeg zoompan + xfade command to stdout
with --ffmpeg. --count=N makes a show of N photos instead of 20.
"""
import os
import random
import subprocess
import sys

COUNT, SHOW, FADE = 20, 5.0, 1.0


def slides():
    rnd = random.Random(2026)
    out = []
    for i in range(COUNT):
        z0, z1 = rnd.uniform(0, 0.15), rnd.uniform(0.1, 0.3)
        x0, y0, x1, y1 = (rnd.uniform(-0.3, 0.3) for _ in range(4))
        out.append((x0, y0, z0, x1, y1, z1))
    return out


def main(argv):
    global COUNT
    for arg in argv[2:]:
        if arg.startswith("--count="):
            COUNT = max(2, int(arg[len("--count="):]))
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder = argv[1]
    os.makedirs(folder, exist_ok=True)
    step = SHOW + FADE
    total = COUNT * SHOW + (COUNT - 1) * FADE
    tracks = []
    for i, (x0, y0, z0, x1, y1, z1) in enumerate(slides()):
        photo = os.path.join(folder, "photo_%02d.jpg" % i)
        if not os.path.exists(photo):
            subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                            "testsrc2=s=4000x3000:r=1:d=%d" % (i + 1), "-vf", "select=eq(n\\,%d)" % i,
                            "-frames:v", "1", "-q:v", "3", photo], check=True)
        start = max(0.0, i * step - FADE)
        end = min(total, i * step + SHOW + FADE)
        tracks.append(
            '<track start="%g" duration="%g" index="%d" enabled="1"><filter duration="%g" '
            'src="kenburns/transition_kenburns.m3danim"><uri name="first" value="file://%s"/>'
            '<string name="color" value="#000000"/>'
            '<float name="startx" value="%g"/><float name="starty" value="%g"/><float name="startz" value="%g"/>'
            '<float name="endx" value="%g"/><float name="endy" value="%g"/><float name="endz" value="%g"/>'
            '</filter></track>' % (start, end - start, -100000 + i, end - start, photo, x0, y0, z0, x1, y1, z1))
        if i > 0:
            tracks.append('<track start="%g" duration="%g" index="0" enabled="1"><filter duration="%g" '
                          'src="crossfade/transition_crossfade.m3danim"/></track>' % (start, FADE, FADE))
    with open(os.path.join(folder, "show.xml"), "w") as f:
        f.write('<infile id="bench"><videotracklist id="v" duration="%g">%s</videotracklist>'
                '<audiotracklist id="a" duration="%g"/></infile>' % (total, "".join(tracks), total))
    if "--ffmpeg" in argv:
        inputs, chains, last = [], [], None
        for i, (x0, y0, z0, x1, y1, z1) in enumerate(slides()):
            d = SHOW + FADE * ((i > 0) + (i < COUNT - 1))
            frames = int(round(d * 25))
            inputs += ["-loop", "1", "-framerate", "25", "-t", "%g" % d, "-i", os.path.join(folder, "photo_%02d.jpg" % i)]
            zoom = "1/(1-2*(%g+(%g-%g)*on/%d)/1.1)" % (z0, z1, z0, frames)
            chains.append("[%d:v]zoompan=z=%s:x=iw/2-iw/zoom/2-(%g+(%g-%g)*on/%d)*iw/2:y=ih/2-ih/zoom/2+(%g+(%g-%g)*on/%d)*ih:"
                          "d=1:s=1920x1080:fps=25[s%d]" % (i, zoom, x0, x1, x0, frames, y0, y1, y0, frames, i))
        for i in range(1, COUNT):
            a = "[s0]" if i == 1 else "[x%d]" % (i - 1)
            chains.append("%s[s%d]xfade=transition=fade:duration=%g:offset=%g[x%d]" % (a, i, FADE, i * (SHOW + FADE) - FADE, i))
        print(" ".join(["ffmpeg", "-v", "error", "-nostdin"] + ["'%s'" % x for x in inputs] +
                       ["-filter_complex", "'%s'" % ";".join(chains), "-map", "[x%d]" % (COUNT - 1), "-f", "null", "-"]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
