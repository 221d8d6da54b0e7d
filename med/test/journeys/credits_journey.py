"""Credits whose texts are longer than their templates' boxes: the opened project's canvas shows its first photo;
the credits wizard makes scrolling credits on black, a "Title" template on top gets a long title typed into the
text editor, a "Cast list" is added at the bottom. Every box grows with its text (no overflow line, no word broken
inside), the texts never overlap in the editor, in the saved project or in the produced movie, whose frames show
the title's long word whole."""
import base64
import html
import os
import re
import subprocess
import time

import journey
import produce_wizard

PRODUCES = True
# One word as wide as the title template's box at its 32 points, and enough words for a second line.
TITLE = "Sommerferien am Meer mit Oma und Opa"
LONG_WORD = "Sommerferien"
# The credits wizard (1200 x 850): the first position (before the movie), the first type (scrolling), the
# "Colour" background (black unless chosen), the duration field, and the editor's template buttons by command.
POSITION, TYPE, COLOUR = (119, 111), (202, 111), (18, 122)
DURATION = (89, 768)
ADD_ON_TOP, ADD_ON_BOTTOM = 6587, 6588
# Entries of the template menu: "Title" first, "Cast list" third.
MENU_ROWS = {"Title": 1, "Cast list": 3}


def mean_colour(picture, crop=None):
    args = ["convert", picture] + (["-crop", "%dx%d+%d+%d" % crop, "+repage"] if crop else [])
    out = subprocess.run(args + ["-resize", "1x1!", "-format", "%[fx:255*r] %[fx:255*g] %[fx:255*b]", "info:"],
                         capture_output=True, text=True, check=True, timeout=60).stdout.split()
    return [float(v) for v in out]


def red_pixels(picture, box):
    """Pixels of box in the overflow line's red."""
    x, y, w, h = box
    raw = subprocess.run(["convert", picture, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-depth", "8", "rgb:-"],
                         capture_output=True, check=True, timeout=30).stdout
    return sum(1 for i in range(0, len(raw) - 2, 3) if raw[i] > 200 and raw[i + 1] < 50 and raw[i + 2] < 50)


def bright_rows(picture, view):
    """The bands of rows holding white letters in the middle of the view (clear of its buttons), as (top, bottom)
    in the picture; the page frame's lines are thinner than any letter."""
    x, y, w, h = view[0] + view[2] // 3, view[1] + 40, view[2] // 3, view[3] - 80
    raw = subprocess.run(["convert", picture, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-colorspace", "Gray",
                          "-depth", "8", "gray:-"], capture_output=True, check=True, timeout=30).stdout
    lit = [any(v > 230 for v in raw[r * w:(r + 1) * w]) for r in range(h)]
    bands, start = [], None
    for r, on in enumerate(lit + [False]):
        if on and start is None:
            start = r
        elif not on and start is not None:
            if r - start > 4:
                bands.append((y + start, y + r))
            start = None
    return bands


def credits_texts(root):
    """(text, left, top, width, height) of each text element of the saved credits, in page units (the file
    gives each element's centre)."""
    texts = []
    for element in root.iter():
        data = element.find("attachment-richtextbuffer")
        if data is None:
            continue
        raw = (data.text or "").strip()
        rich = base64.b64decode(raw + "=" * (-len(raw) % 4)).decode("utf-8", "replace")
        runs = [html.unescape(r) for r in re.findall(r"<text[^>]*>([^<]*)</text>", rich)]
        text = "".join(r[1:-1] if len(r) > 1 and r[0] == r[-1] == '"' else r for r in runs)
        values = {}
        for child in element.iter():
            for key in ("x", "y", "width", "height"):
                if key in child.attrib and key not in values:
                    values[key] = float(child.get(key))
        cx, cy, w, h = (values.get(k, 0.0) for k in ("x", "y", "width", "height"))
        texts.append((text, cx - w / 2, cy - h / 2, w, h))
    return texts


def run(j):
    photos = j.photos(2)
    path = j.write_project(os.path.join(j.home, "Documents", "credits.flmprj"), photos,
                           kenburns=((0, 0, 0), (0, 0, 0)))
    main = produce_wizard.open_project(j, path, 2)

    # The canvas shows the first photo itself: its colours in the middle of the drawing, not black or another's.
    drawing = next(c for c in j.window_map(main)["controls"] if "drawing" in c)["drawing"]
    x, y, w, h = j.in_window(main, drawing)
    middle = (x + w * 3 // 8, y + h // 4, w // 4, h // 2)
    first, second = mean_colour(photos[0]), mean_colour(photos[1])

    def shows_first():
        seen = mean_colour(j.screenshot("canvas", main), middle)
        near = max(abs(a - b) for a, b in zip(seen, first))
        return near < 25 and near < max(abs(a - b) for a, b in zip(seen, second)) and seen
    seen = j.wait("the canvas to show the first photo's colours %r" % [round(v) for v in first], shows_first)
    print("canvas %r, first photo %r" % ([round(v) for v in seen], [round(v) for v in first]))

    # The credits wizard: before the movie, scrolling, on a colour.
    j.press(j.control(main, name="CreditsButton"))
    wizard = j.window("Create credit pages", timeout=10)
    nxt = j.control(wizard, id=5106)
    for choice in (POSITION, TYPE):
        j.click(wizard, *choice)
        time.sleep(0.5)
        j.press(nxt)
        time.sleep(1 * journey.SCALE)
    j.click(wizard, *COLOUR)
    time.sleep(0.5)
    j.press(nxt)
    editor = j.control(wizard, class_="CEditor")
    view = j.in_window(wizard, editor["drawing"])
    j.wait("the editor page", lambda: j.tile(wizard, command=ADD_ON_TOP))
    j.click(wizard, *DURATION)
    j.key("ctrl+a")
    j.type("12")

    def add(command, name):
        j.press(j.tile(wizard, command=command))
        time.sleep(0.7 * journey.SCALE)
        j.key(*(["Down"] * MENU_ROWS[name]), "Return")
        time.sleep(1 * journey.SCALE)

    # A title, then the long title typed over its text.
    add(ADD_ON_TOP, "Title")
    bands = j.wait("the title's text on the page", lambda: bright_rows(j.screenshot("title", wizard), view))
    top, bottom = bands[0]
    origin = j.window_map(wizard)["origin"]
    j.at_screen(origin[0] + view[0] + view[2] // 2, origin[1] + (top + bottom) // 2, double=True)
    text_editor = j.window("Text Editor", timeout=10)
    j.focus(text_editor)
    j.key("ctrl+a")
    j.type(TITLE)
    time.sleep(0.3)
    tw, th = j.size(text_editor)
    j.click(text_editor, tw - 143, th - 23)
    j.gone("Text Editor")
    time.sleep(1 * journey.SCALE)

    # A cast list below it.
    add(ADD_ON_BOTTOM, "Cast list")
    shot = j.screenshot("page", wizard)
    j.assert_equal(red_pixels(shot, view), 0, "overflow lines on the credits page (a box shorter than its text)")
    lines = bright_rows(shot, view)
    print("lines of text seen on the page: %r" % lines)

    j.press(j.control(wizard, id=5106))  # Create
    j.gone("Create credit pages")
    try:
        # Credits longer than the pictures they lie over are shortened, and the program says so.
        j.key("Return", window=j.window("Credits duration changed", timeout=3))
        j.gone("Credits duration changed")
    except journey.JourneyFailure:
        pass
    j.save(main, "credits")

    texts = credits_texts(j.project(path))
    print("saved texts: %r" % texts)
    j.check(any(t[0] == TITLE for t in texts), "the title saved as typed: %r" % [t[0] for t in texts], shot=False)
    boxes = [t for t in texts if t[0].strip()]
    for n, a in enumerate(boxes):
        for b in boxes[n + 1:]:
            # A hundredth of a unit is the file's rounding.
            apart = (a[1] + a[3] <= b[1] + 0.01 or b[1] + b[3] <= a[1] + 0.01 or a[2] + a[4] <= b[2] + 0.01
                     or b[2] + b[4] <= a[2] + 0.01)
            j.check(apart, "the saved boxes of %r and %r do not overlap" % (a[0], b[0]), shot=False)
    title = next(t for t in texts if t[0] == TITLE)
    j.check(title[4] > 2 * 11, "the title's box grew to its two lines of 32 points: %.1f high" % title[4], shot=False)

    # The movie: the credits scroll through the first 12 s; the title's long word shows whole.
    movie = os.path.join(j.home, "Videos", "credits.mp4")
    produce_wizard.produce_mp4_hd(j, main, movie)
    done = j.window("Finished encoding", exact=True, timeout=90)
    grabbed = j.frames(movie, {"t%d" % s: s for s in (2, 4, 6, 8)})
    read = {}
    for label, frame in grabbed.items():
        read[label] = " ".join(j.ocr(frame, invert=True, threshold=50).split())
    print("read in the frames: %r" % read)
    j.check(any(LONG_WORD.lower() in t.lower() for t in read.values()),
            "a frame shows %r whole: %r" % (LONG_WORD, read), shot=False)
    j.check(not any(re.search(r"sommerfer\w*-", t.lower()) for t in read.values()),
            "no frame breaks %r inside: %r" % (LONG_WORD, read), shot=False)
    j.key("Escape", window=done)
    j.gone("Finished encoding")
    j.kill()


journey.main(run)
