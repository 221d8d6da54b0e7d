"""The time line at every zoom of a show of 3:40 with music under it: zoomed in all the way it is still drawn
(no drawing failure), zoomed out all the way it shows the whole show, where a click on the ruler at 3:00 and a
"New text" put a text at 3:00 of the saved project."""
import glob
import os
import time

import journey

MAIN = journey.TITLE
NEW_TEXT = 6205        # the canvas's "New text" tile, by its command


def failures(j):
    """How many drawing failures the program reported so far."""
    return sum(open(path, errors="replace").read().count("drawing failure")
               for path in glob.glob(os.path.join(j.home, "stderr-*.txt")))


def run(j):
    photos = j.photos(4)
    song = j.mp3(seconds=217)
    path = os.path.join(j.home, "Documents", "zoom.flmprj")
    # Four slides of 54 s with crossfades: 220.5 s, the music 217 s under them.
    j.write_project(path, photos, music=(song, 217.0), duration=54.0)
    j.start("-open", path)
    main = j.window(MAIN + " - ", timeout=30)
    time.sleep(1.5 * journey.SCALE)
    tracks = j.control(main, class_="CSlideshowTrackListBox")
    x, y, w, h = tracks["seen"]
    # The two zoom buttons at the list's lower right: "-" (zoom out) left of "+" (zoom in).
    zoom_out, zoom_in = (x + w - 62, y + h - 16), (x + w - 30, y + h - 16)
    box = j.in_window(main, (x, y, w - 20, h - 20))

    for _ in range(16):
        j.at_screen(*zoom_in)
        time.sleep(0.15)
    time.sleep(1.0 * journey.SCALE)
    shot = j.crop(j.screenshot("zoomed-in", main), *box, label="zoomed-in")
    j.assert_equal(failures(j), 0, "drawing failures zoomed in all the way")
    j.check(j.luma(shot)[1] > 20, "the time line drawn zoomed in all the way (spread %.1f)" % j.luma(shot)[1])
    # Scrolled along the show at that zoom (the wheel over the list), still drawn.
    j.x("mousemove", x + w // 2, y + h // 2, check=True)
    for _ in range(12):
        j.x("click", 5, check=True)
        time.sleep(0.1)
    time.sleep(0.5 * journey.SCALE)
    j.assert_equal(failures(j), 0, "drawing failures scrolled zoomed in")

    for _ in range(16):
        j.at_screen(*zoom_out)
        time.sleep(0.15)
    time.sleep(1.0 * journey.SCALE)
    pictures = j.items(main, "PictureItem", count=4)
    last = pictures[-1]
    j.check(last["rect"][0] + last["rect"][2] <= x + w, "the whole show in view zoomed out all the way: %r" % [
        (p["from"], p["to"], p["rect"]) for p in pictures])
    first = pictures[0]
    scale = (last["rect"][0] + last["rect"][2] - first["rect"][0]) / (last["to"] - first["from"])
    ruler = next(r for r in j.rows(main) if "TimelineRow" in r["kind"])
    j.at_screen(int(first["rect"][0] + 180.0 * scale), ruler["rect"][1] + ruler["rect"][3] // 2)
    time.sleep(0.5 * journey.SCALE)
    j.press(j.tile(main, command=NEW_TEXT))
    editor = j.window("Text Editor")
    j.focus(editor)
    j.type("Three")
    time.sleep(0.3)
    width, height = j.size(editor)
    j.click(editor, width - 143, height - 23)
    j.gone("Text Editor")
    j.save(main, "text at 3:00")
    starts = [float(s.get("fromposition")) for s in j.project(path).iter("subtitle")]
    j.check(len(starts) == 1 and abs(starts[0] - 180.0) < 3.0, "the text starts at 3:00 of the show: %r" % starts)
    j.assert_equal(failures(j), 0, "drawing failures at the end")

    j.key("ctrl+q", window=main)
    j.assert_equal(j.ended(), 0, "Ctrl+Q ends the program with 0")


journey.main(run)
