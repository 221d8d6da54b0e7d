#!/usr/bin/env python3
"""Makes a project of many photos for the large-project bench.

usage: make_large_project.py FOLDER [--count=2000] [--distinct=20] [--size=4000x3000] [--songs=0]
Writes FOLDER/photos/photo_NNNN.jpg (the distinct pictures are ffmpeg testsrc2 scenes; the rest are hard
links to them, so every name is a file of its own for the program but the disk holds only the distinct
ones) and FOLDER/large.flmprj, a slideshow of them with crossfades as the editor saves it. With --songs,
FOLDER/songs/song_NNNN.mp3 too (30 to 39 s of tones, one after the other on the music track, shorter
together than the pictures when there are at most a fifth as many songs as pictures).
Files already there are kept.
"""
import os
import subprocess
import sys


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder = os.path.abspath(argv[1])
    count, distinct, size, songs = 2000, 20, "4000x3000", 0
    for arg in argv[2:]:
        if arg.startswith("--count="):
            count = max(1, int(arg[len("--count="):]))
        elif arg.startswith("--distinct="):
            distinct = max(1, int(arg[len("--distinct="):]))
        elif arg.startswith("--size="):
            size = arg[len("--size="):]
        elif arg.startswith("--songs="):
            songs = max(0, int(arg[len("--songs="):]))
    photos = os.path.join(folder, "photos")
    os.makedirs(photos, exist_ok=True)
    distinct = min(distinct, count)
    for i in range(distinct):
        path = os.path.join(photos, "photo_%04d.jpg" % i)
        if not os.path.exists(path):
            subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                            "testsrc2=s=%s:r=1:d=%d" % (size, distinct), "-vf",
                            "select=eq(n\\,%d)" % i, "-frames:v", "1", "-q:v", "3", path], check=True)
    for i in range(distinct, count):
        path = os.path.join(photos, "photo_%04d.jpg" % i)
        if not os.path.exists(path):
            os.link(os.path.join(photos, "photo_%04d.jpg" % (i % distinct)), path)
    items, index = [], 0
    for i in range(count):
        if i:
            items.append('  <transition name="fade" duration="1.000000" index="%d" autoresizable="true" '
                         'manualtransition="false"/>' % index)
            index += 1
        items.append('  <picture filename="file://%s/photo_%04d.jpg" duration="5.000000" index="%d" '
                     'rotation="0.000000" autoresizable="true"/>' % (photos, i, index))
        index += 1
    music, start = [], 0.0
    if songs:
        folder_songs = os.path.join(folder, "songs")
        os.makedirs(folder_songs, exist_ok=True)
    for i in range(songs):
        seconds = 30 + i % 10
        path = os.path.join(folder_songs, "song_%04d.mp3" % i)
        if not os.path.exists(path):
            if i < 10:
                subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                "sine=frequency=%d:duration=%d" % (220 + 55 * i, seconds), "-ac", "2",
                                "-b:a", "128k", path], check=True)
            else:
                os.link(os.path.join(folder_songs, "song_%04d.mp3" % (i % 10)), path)
        music.append('  <music filename="file://%s" fromPosition="%.6f" duration="%.6f" index="%d" '
                     'volumeFactor="1.000000"/>' % (path, start, seconds, i))
        start += seconds + 0.001
    project = """<?xml version="1.0" encoding="utf-8"?>
<divadavidav slideshow="true" version="3">
 <tracks>
%s
 </tracks>
 <settings>
  <setting key="pictureduration" value="5.000000"/>
  <setting key="transitionduration" value="1.000000"/>
  <setting key="autolengthenabled" value="false"/>
  <setting key="globalfadeinout" value="true"/>
  <setting key="kenburnseffect" value="false"/>
  <setting key="kennburnseffecttype" value="kbet_none"/>
 </settings>
 <musicitems>
%s
 </musicitems>
 <subtitles/>
 <display-system norm="pal" aspect-ratio="16:9"/>
 <title default="" name="Large"/>
</divadavidav>
""" % ("\n".join(items), "\n".join(music))
    with open(os.path.join(folder, "large.flmprj"), "w") as out:
        out.write(project)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
