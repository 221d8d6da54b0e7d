"""The time line after the mouse wheel, its name box and a caption over several slides. Zoomed in all the way
the ruler names the first seconds; six wheel steps down and eight up leave the rows in their order under the
ruler, and zoomed out all the way every row shows under a ruler of its full height. The name box of the slide
under the pointer goes when the pointer moves onto the zoom buttons and when it leaves the list. A caption
from 1 s into the first slide to 1 s into the third keeps its start and its 15 s when a photo is added after
the first slide, after Ctrl+Z and Ctrl+Y; the saved project is read back each time."""
import os
import time

import journey
import wizard

MAIN = journey.TITLE


def run(j):
    photos = j.photos(7)
    song = j.mp3(seconds=40)
    path = os.path.join(j.home, "Documents", "wheel.flmprj")
    # Six slides of 6 s with crossfades of 1.5 s: at 0, 7.5, 15, ... s; the caption from 1 s to 16 s.
    j.write_project(path, photos[:6], music=(song, 40.0), caption=(1.0, 15.0, "Over three"), duration=6.0)
    j.start("-open", path)
    main = j.window(MAIN + " - ", timeout=30)
    j.items(main, "PictureItem", count=3)
    tracks = j.control(main, class_="CSlideshowTrackListBox")
    x, y, w, h = tracks["seen"]
    zoom_out, zoom_in = (x + w - 62, y + h - 16), (x + w - 30, y + h - 16)
    ruler_height = next(r for r in j.rows(main) if "TimelineRow" in r["kind"])["rect"][3]

    def rows_in_order(label):
        """The rows from the list's top down, the ruler first at its full height, none above it (waited for:
        the view glides to its place)."""
        def ordered():
            rows = j.rows(main)
            tops = [r["rect"][1] for r in rows]
            good = ("TimelineRow" in rows[0]["kind"] and rows[0]["rect"][1] == y and
                    rows[0]["rect"][3] == ruler_height and tops == sorted(tops))
            return good and rows
        return j.wait("%s: the ruler at the list's top (%d), %d px high, the rows in their order under it" % (
            label, y, ruler_height), ordered)

    for _ in range(16):
        j.at_screen(*zoom_in)
        time.sleep(0.15)
    # Two seconds across: the ruler names 00:01.
    def ruler_text():
        shot = j.screenshot("zoomed-in", main)
        band = j.in_window(main, (x, y, w // 2 + 60, ruler_height))
        return j.ocr(j.crop(shot, *band, label="ruler"), invert=True, threshold=70, line=True)
    j.wait("the ruler to name 00:01 zoomed in all the way", lambda: "00:01" in ruler_text().replace(" ", ""))
    rows_in_order("zoomed in")

    j.x("mousemove", x + w // 2, y + h // 2, check=True)
    for _ in range(6):
        j.x("click", 5, check=True)
        time.sleep(0.1)
    rows_in_order("six wheel steps down")
    j.screenshot("six-down", main)
    for _ in range(8):
        j.x("click", 4, check=True)
        time.sleep(0.1)
    rows_in_order("eight wheel steps up")
    j.screenshot("eight-up", main)

    for _ in range(16):
        j.at_screen(*zoom_out)
        time.sleep(0.15)
    j.wait("all six slides in view zoomed out",
           lambda: all(p["rect"][0] + p["rect"][2] <= x + w for p in j.items(main, "PictureItem", count=6)))
    j.screenshot("zoomed-out", main)
    rows = rows_in_order("zoomed out")
    kinds = [r["kind"] for r in rows]
    for kind in ("TimelineRow", "SubtitleRow", "MusicEffectRow"):
        j.check(any(kind in k for k in kinds), "zoomed out, the %s shows: %r" % (kind, kinds))
    j.check(all(r["rect"][1] + r["rect"][3] <= y + h for r in rows),
            "zoomed out, every row within the list: %r" % [(r["kind"], r["rect"]) for r in rows])

    # The name box: where it stands beside the pointer over the first slide, with and without it.
    first = j.items(main, "PictureItem", count=6)[0]
    px, py = first["point"]
    box = j.in_window(main, (px + 10, py + 15, 110, 30))
    j.x("mousemove", x + w // 2, y - 60, check=True)
    time.sleep(0.5 * journey.SCALE)
    plain = j.crop(j.screenshot("no-box", main), *box, label="no-box")
    j.x("mousemove", px - 2, py, check=True)
    time.sleep(0.1)
    j.x("mousemove", px, py, check=True)
    j.wait("the name box beside the pointer over the first slide",
           lambda: j.ssim(plain, j.crop(j.screenshot("box", main), *box, label="box")) < 0.9)
    for label, point in (("the zoom buttons", zoom_out), ("outside the list", (x + w // 2, y - 60))):
        j.x("mousemove", px, py, check=True)
        j.wait("the name box back over the first slide",
               lambda: j.ssim(plain, j.crop(j.screenshot("box", main), *box, label="box")) < 0.9)
        j.x("mousemove", *point, check=True)
        j.wait("the name box gone with the pointer on " + label,
               lambda: j.ssim(plain, j.crop(j.screenshot("gone", main), *box, label="gone")) > 0.97)

    names, texts = j.slides_and_captions(path)
    j.assert_equal(texts, [(1.0, 15.0)], "the caption as written")
    # The first slide clicked, then Add with the file list's seventh row (photo07).
    j.press(j.items(main, "PictureItem", count=6)[0])
    time.sleep(0.5 * journey.SCALE)
    before = j.names()
    j.press(j.control(main, name="MovieAddButton"))
    wizard.choose_files(j, before, os.path.dirname(photos[0]), row=6)
    j.wait("the seventh slide", lambda: len(j.items(main, "PictureItem", count=7)) == 7)
    added = ["photo01.jpg", "photo07.jpg", "photo02.jpg", "photo03.jpg", "photo04.jpg", "photo05.jpg", "photo06.jpg"]
    for label, keys, expected in (("the photo added", None, added), ("Ctrl+Z", "ctrl+z", added[:1] + added[2:]),
                                  ("Ctrl+Y", "ctrl+y", added)):
        if keys:
            j.key(keys, window=main)
        j.save(main, label)
        names, texts = j.slides_and_captions(path)
        j.assert_equal(names, expected, "the slides after " + label)
        j.assert_equal(texts, [(1.0, 15.0)], "the caption's start and length after " + label)

    j.key("ctrl+q", window=main)
    j.assert_equal(j.ended(), 0, "Ctrl+Q ends the program with 0")


journey.main(run)
