"""Produce an MP4 "HD" of two 16-bit LZW TIFFs as ImageMagick writes them, one with an alpha channel, opened in
the program: no box comes up for the tags libtiff does not know (they are logged once at most), the canvas shows
the first picture, and the movie shows each picture as bright as it is, not black; `frameloom -produce` makes
the same movie from the saved project, and of a project with a PNG that passes its header's check but does not
decode it says so on its error stream, as the window says so in a box, and leaves it out."""
import os
import shutil
import subprocess

import journey
import produce_wizard

PRODUCES = True
SLIDE = 4.5   # each picture's time, a crossfade of 1.5 s between them


def tiff(j, name, *alpha):
    path = os.path.join(j.home, "Pictures", name)
    subprocess.run(["convert", "-size", "1600x1200", "plasma:", *alpha, "-depth", "16", "-compress", "lzw", path],
                   check=True, timeout=120)
    return path


def mean_luma(picture):
    return float(subprocess.run(["convert", picture, "-colorspace", "Gray", "-format", "%[fx:255*mean]", "info:"],
                                capture_output=True, text=True, timeout=60, check=True).stdout)


def slides_bright(j, movie, pictures, label):
    """The middle of each slide: its mean luma within a third of the picture's own, fitted into the frame."""
    grabbed = j.frames(movie, {"%s-%d" % (label, n): 1.5 + n * (SLIDE - 1.5) + 0.5 for n in range(len(pictures))})
    for n, picture in enumerate(pictures):
        # 1600x1200 in 1920x1080: 1440 wide in the middle.
        frame = j.crop(grabbed["%s-%d" % (label, n)], 240, 0, 1440, 1080, label="%s-slide-%d" % (label, n))
        shown, own = mean_luma(frame), mean_luma(picture)
        print("%s: slide %d luma %.0f, the picture's %.0f" % (label, n + 1, shown, own))
        j.check(own > 40 and abs(shown - own) < own / 3, "the %s movie shows %s as bright as it is (luma %.0f, the "
                "picture's %.0f)" % (label, os.path.basename(picture), shown, own), shot=False)


def run(j):
    pictures = [tiff(j, "plasma.tif"), tiff(j, "plasma-alpha.tif", "-alpha", "set")]
    project = j.write_project(os.path.join(j.home, "Documents", "tiff.flmprj"), pictures, duration=SLIDE,
                              kenburns=((0, 0, 0), (0, 0, 0)))
    main = produce_wizard.open_project(j, project, 2)
    drawing = next(c for c in j.window_map(main)["controls"] if "drawing" in c)["drawing"]
    canvas = j.crop(j.screenshot("opened", window=main), *j.in_window(main, drawing), label="canvas")
    j.wait("the canvas to show the first TIFF", lambda: j.luma(
        j.crop(j.screenshot("canvas", window=main), *j.in_window(main, drawing), label="canvas"))[1] > 20, timeout=30)
    boxes = [t for t in j.names().values() if "error" in t.lower() or "warning" in t.lower()]
    j.check(not boxes, "no box comes up for the TIFFs' tags: %r" % boxes)

    movie = os.path.join(j.home, "Videos", "tiff.mp4")
    produce_wizard.produce_mp4_hd(j, main, movie)
    done = j.window("Finished encoding", exact=True, timeout=120)
    boxes = [t for t in j.names().values() if "error" in t.lower() or "warning" in t.lower()]
    j.check(not boxes, "no box came up while the movie was made: %r" % boxes)
    slides_bright(j, movie, pictures, "window")
    # libtiff's notes on the tags it does not know: each once at most, in the log and on the error stream (the
    # encoder's worker shares it).
    with open(j.log, errors="replace") as f:
        logged = [l.split("] ", 1)[-1].strip() for l in f if "unknown tag" in l.lower()]
    printed = j.error_lines("unknown tag", "Unknown field")
    for where, lines in (("log", logged), ("error stream", printed)):
        j.check(len(lines) == len(set(lines)), "each unknown tag is in the %s once at most: %r" % (where, lines[:8]),
                shot=False)
    j.key("Escape", window=done)
    j.gone("Finished encoding")
    j.quit(main)
    j.ended(timeout=30)

    # The command line reads the pictures as the window does.
    line = os.path.join(j.home, "Videos", "tiff-line.mp4")
    run = subprocess.run([j.program, "-produce", line, "-open", project], env=j.env, cwd=j.home,
                         capture_output=True, text=True, timeout=300 * journey.SCALE)
    j.assert_equal(run.returncode, 0, "frameloom -produce of the TIFFs' project ends with (%s)" % run.stderr[-400:])
    slides_bright(j, line, pictures, "command-line")

    damaged = os.path.join(j.home, "Pictures", "harbour.png")
    shutil.copyfile(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "pictures", "damaged.png"),
                    damaged)
    odd = j.write_project(os.path.join(j.home, "Documents", "odd.flmprj"), [pictures[0], damaged], duration=SLIDE,
                          kenburns=((0, 0, 0), (0, 0, 0)))
    oddly = os.path.join(j.home, "Videos", "odd.mp4")
    run = subprocess.run([j.program, "-produce", oddly, "-open", odd], env=j.env, cwd=j.home, capture_output=True,
                         text=True, timeout=300 * journey.SCALE)
    print("-produce of the damaged PNG's project said: %r" % run.stderr[-600:])
    j.assert_equal(run.returncode, 0, "frameloom -produce of a project with a damaged PNG ends with")
    j.check("harbour.png" in run.stderr and "could not be read" in run.stderr,
            "frameloom -produce names the PNG that does not decode: %r" % run.stderr[-600:], shot=False)
    j.check(os.path.getsize(oddly) > 0, "the movie is made without the damaged PNG", shot=False)


journey.main(run)
