"""Credits saved before their boxes grew with their texts: a closing page whose one text box, a line high, holds
four lines. Opened in the program and edited on the time line, the saved project keeps the box as it was through
Ctrl+Z and Ctrl+Y; the movie "frameloom -produce" makes of it shows every line of the page (tesseract reads them
in a frame of the credits)."""
import os
import re
import time

import journey

PRODUCES = True
MAIN = journey.TITLE
LINES = ["Camera Anna Berg", "Sound Jonas Berg", "Light Ida Hahn", "Edit Ole Lund"]
# Two slides of 4.5 s and a crossfade of 1.5 s, then 6 s of credits.
SHOW, CREDITS = 10.5, 6


def credits_boxes(j, path):
    """The (width, height) of every text box of the saved credits pages."""
    root = j.project(path)
    return [(float(s.get("width")), float(s.get("height"))) for c in root.iter("credits") for t in c.iter("text")
            for s in t.iter("size")]


def run(j):
    photos = j.photos(3, scale=0.3)
    path = j.write_project(os.path.join(j.home, "Documents", "credits.flmprj"), photos, credits=(CREDITS, ["The End"]))
    # The page's text as an older version saved it: four lines of 18 points in a box one line high.
    element = journey.text_element(50, 30, 90, 5.625, [(line, "#FFFFFF", 18, False, False) for line in LINES],
                                   "8839666344503974")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"(<document version=\"1\">.*?<content-box[^>]*/>\n).*?(\n    </document>)",
                  lambda m: m.group(1) + element + m.group(2), text, count=1, flags=re.S)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    boxes = credits_boxes(j, path)
    j.assert_equal(boxes, [(90, 5.625)], "the fixture's one box, a line high")

    # In the window: the third slide deleted with the Delete key, undone and redone; the box stays as saved.
    j.start("-open", path)
    main = j.window(MAIN + " - ", timeout=30)
    j.wait("the time line enabled", lambda: next(
        c for c in j.window_map(main)["controls"] if c.get("name") == "MovieAddButton")["enabled"], timeout=30)
    slides = j.items(main, "PictureItem", count=3)
    j.press(slides[2])
    time.sleep(0.3 * journey.SCALE)
    j.key("Delete")
    j.save(main, "the third slide deleted")
    j.assert_equal(credits_boxes(j, path), boxes, "the credits' box as saved")
    for keys, label in (("ctrl+z", "deletion undone"), ("ctrl+y", "deletion redone")):
        j.key(keys, window=main)
        j.save(main, label)
        j.assert_equal(credits_boxes(j, path), boxes, "%s: the credits' box as saved" % label)
    j.quit(main)
    j.assert_equal(j.ended(), 0, "Ctrl+Q ends the program with 0")

    movie = j.produce(os.path.join(j.home, "Videos", "credits.mp4"), path)
    duration = float(j.ffprobe(movie)["format"]["duration"])
    j.check(abs(duration - SHOW - CREDITS) < 0.5, "the movie lasts the show and its credits: %.2f s" % duration,
            shot=False)
    # Midway through the credits, past their fade-in.
    page = j.frame(movie, SHOW + CREDITS / 2, "credits")
    read = " ".join(j.ocr(page, invert=True).split())
    print("credits: read %r" % read)
    for line in LINES:
        j.check(any(journey.reads_as(read[i:], line) for i in range(max(1, len(read)))),
                "the credits' line %r shown in the movie: read %r" % (line, read), shot=False)


journey.main(run)
