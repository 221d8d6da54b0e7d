"""The Classic theme over a show whose slides are rearranged by hand, made into a movie: chosen on the Theme page
it lies over all the slides, and still does, from the new first slide's start to the end, after the last slide
is dragged to the front (read back from the saved project). The movie that "frameloom -produce" makes of the
project shows the theme's dark band, but not its prompts "Click here to edit title" and "Click here to edit
subtitle", which the user never filled in: the frames are read with tesseract."""
import os
import re
import subprocess
import time

import journey

PRODUCES = True
MAIN = journey.TITLE


def show_and_theme(j, path):
    """The saved show: its slides' pictures in order, its length, and the theme's layers as (start, end)."""
    root = j.project(path)
    items = [t for t in root.find("tracks") if t.tag in ("picture", "transition")]
    pictures = [os.path.basename(t.get("filename")) for t in items if t.tag == "picture"]
    length = round(sum(float(t.get("duration")) for t in items), 2)
    layers = [(round(float(s.get("fromposition")), 2), round(float(s.get("fromposition")) + float(s.get("duration")), 2))
              for s in root.iter("subtitle") if s.get("specialuse") == "1"]
    return pictures, length, layers


def grey_mean(picture, box):
    x, y, w, h = box
    out = subprocess.run(["convert", picture, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-colorspace", "Gray",
                          "-format", "%[fx:mean*255]", "info:"], capture_output=True, text=True, check=True,
                         timeout=60).stdout
    return float(out)


def run(j):
    photos = j.photos(3)
    path = os.path.join(j.home, "Documents", "classic.flmprj")
    # Three slides of 4.5 s with crossfades of 1.5 s between them: 16.5 s, all of them in view.
    j.write_project(path, photos, duration=4.5)
    j.start("-open", path)
    main = j.window(MAIN + " - ", timeout=30)
    time.sleep(1.5 * journey.SCALE)

    # The Theme page's first tile is "Classic": a dark band with the title's and the subtitle's prompts.
    themes = j.control(main, class_="CThemeList")
    x, y = themes["seen"][:2]
    j.at_screen(x + 60, y + 45, double=True)
    j.save(main, "Classic applied")
    pictures, length, layers = show_and_theme(j, path)
    j.check(len(layers) == 1 and layers[0] == (0, length), "Classic lies over the show (0 to %.2f s): %r" %
            (length, layers))
    shot = j.screenshot("canvas-classic", main)
    j.check("click" in j.ocr(shot, invert=True).lower(), "the canvas shows the theme's prompts to fill in")

    # The last slide dragged to the front: the theme goes on lying over all the slides.
    slides = j.items(main, "PictureItem", count=3)
    j.drag(slides[2]["point"], slides[0]["point"])
    j.save(main, "the last slide dragged to the front")
    moved, after, layers = show_and_theme(j, path)
    j.assert_equal(moved, [pictures[2]] + pictures[:2], "the slides after the drag")
    j.check(len(layers) == 1 and layers[0] == (0, after),
            "the theme lies over the new first slide and all the others (0 to %.2f s): %r" % (after, layers))
    j.key("ctrl+q", window=main)
    j.assert_equal(j.ended(), 0, "Ctrl+Q ends the program with 0")

    movie = j.produce(os.path.join(j.home, "Videos", "classic.mp4"), path)
    stream = next(s for s in j.ffprobe(movie)["streams"] if s["codec_type"] == "video")
    width, height = int(stream["width"]), int(stream["height"])
    # The band covers the middle two fifths of the picture; the photos above it are lighter.
    band = (0, int(height * 0.32), width, int(height * 0.36))
    above = (0, int(height * 0.05), width, int(height * 0.2))
    grabbed = j.frames(movie, {"t%d" % s: s for s in (1, 6, 11, 15)})
    for label, frame in grabbed.items():
        in_band = j.crop(frame, *band, label="band")
        read = " ".join(j.ocr(in_band, invert=True).split())
        print("%s: band %.0f, above %.0f, read %r" % (label, grey_mean(frame, band), grey_mean(frame, above), read))
        j.check(not re.search(r"cl[il1]ck|here to|to ed[il1]t", read, re.I),
                "the frame at %s shows none of the theme's prompts: %r" % (label, read), shot=False)
        j.check(grey_mean(frame, band) < grey_mean(frame, above) - 20,
                "the frame at %s shows the theme's dark band" % label, shot=False)


journey.main(run)
