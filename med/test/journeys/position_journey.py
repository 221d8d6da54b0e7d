"""Finding one's place in a show: a click on the time ruler puts the position there and the canvas shows that
slide, a drag along the ruler scrubs, a click on a slide shows it; a "New text" then lands at that position.
Space plays from the position, a second Space pauses there and a third goes on; Stop leaves the position where
the playback was. The saved project is read back for the texts' start times."""
import os
import time

import journey

MAIN = journey.TITLE
NEW_TEXT = 6205        # the canvas's "New text" tile, by its command


def time_line(j, main):
    """The time line's rows and a function from a time to the screen x of the ruler."""
    pictures = j.items(main, "PictureItem", count=3)
    first, last = pictures[0], pictures[-1]
    # The items' rectangles give the scale (their edges are found in 2-pixel steps).
    scale = (last["rect"][0] + last["rect"][2] - first["rect"][0]) / (last["to"] - first["from"])
    ruler = next(r for r in j.rows(main) if "TimelineRow" in r["kind"])
    x0 = first["rect"][0] - first["from"] * scale
    return pictures, ruler, lambda t: int(round(x0 + t * scale)), ruler["rect"][1] + ruler["rect"][3] // 2


def starts(j, path):
    """The start times of the texts of the saved project, in order."""
    return sorted(round(float(s.get("fromposition")), 2) for s in j.project(path).iter("subtitle"))


def run(j):
    photos = j.photos(8)
    path = os.path.join(j.home, "Documents", "position.flmprj")
    # Slides at 0-4.5, 6-10.5, 12-16.5 s and so on up to 46.5 s, with crossfades between: played from 6.5 s,
    # the show lasts long enough for a busy machine to see it play, pause and go on before it ends.
    j.write_project(path, photos, duration=4.5)
    j.start("-open", path)
    main = j.window(MAIN + " - ", timeout=30)
    time.sleep(1.5 * journey.SCALE)
    pictures, ruler, x_of, ruler_y = time_line(j, main)

    def save(label):
        j.save(main, label)
        return starts(j, path)

    def new_text(text):
        j.press(j.tile(main, command=NEW_TEXT))
        editor = j.window("Text Editor")
        j.focus(editor)
        j.type(text)
        time.sleep(0.3)
        width, height = j.size(editor)
        j.click(editor, width - 143, height - 23)
        j.gone("Text Editor")

    def canvas_shot(label):
        canvas = next(c for c in j.window_map(main)["controls"] if "tiles" in c)
        return j.crop(j.screenshot(label, main), *j.in_window(main, canvas["seen"]), label=label)

    first_shot = canvas_shot("canvas-slide1")

    # A click on the ruler over the third slide: the canvas shows it, the new text starts there.
    j.at_screen(x_of(13.0), ruler_y)
    time.sleep(0.5 * journey.SCALE)
    third_shot = canvas_shot("canvas-ruler-click")
    j.check(j.ssim(first_shot, third_shot) < 0.9, "the canvas shows another slide after the click on the ruler")
    new_text("Third")
    got = save("text at the ruler click")
    j.check(len(got) == 1 and abs(got[0] - 13.0) < 0.4, "the text starts where the ruler was clicked (13 s): %r" % got)

    # A drag along the ruler from 2 s to 7.5 s: the position follows the pointer and stays where it is let go.
    j.x("mousemove", x_of(2.0), ruler_y, check=True)
    time.sleep(0.2)
    j.x("mousedown", 1, check=True)
    for t in (3.0, 4.0, 5.0, 6.0, 7.0, 7.5):
        j.x("mousemove", x_of(t), ruler_y, check=True)
        time.sleep(0.1)
    j.x("mouseup", 1, check=True)
    time.sleep(0.5 * journey.SCALE)
    new_text("Second")
    got = save("text after the drag")
    j.check(len(got) == 2 and abs(got[0] - 7.5) < 0.4, "the text starts where the drag ended (7.5 s): %r" % got)

    # A click on the first slide shows it: the next text starts within it.
    j.press(pictures[0])
    time.sleep(0.5 * journey.SCALE)
    j.check(j.ssim(first_shot, canvas_shot("canvas-slide-click")) > 0.9, "the canvas shows the clicked first slide")
    new_text("First")
    got = save("text after the slide click")
    j.check(len(got) == 3 and 0 <= got[0] < 4.5, "the text starts within the clicked first slide: %r" % got)

    # Space plays from the position, a second Space pauses: the shown time stands still; a third goes on.
    j.at_screen(x_of(6.5), ruler_y)
    time.sleep(0.5 * journey.SCALE)
    j.key("space", window=main)
    preview = lambda: next((c for c in j.window_map(main)["controls"] if c["class"].endswith("PreviewPanel")), None)
    j.wait("the preview in place of the canvas", preview, timeout=15)
    box = j.in_window(main, preview()["seen"])

    def moving():
        before = j.crop(j.screenshot("playing", main), *box, label="playing")
        time.sleep(0.5)
        return j.ssim(before, j.crop(j.screenshot("playing", main), *box, label="playing")) < 0.98
    # A loaded machine takes a while to start the player: the pause is asked of a running one.
    j.wait("the preview playing", moving, timeout=20)
    j.key("space", window=main)
    time.sleep(1.0 * journey.SCALE)
    paused = [j.crop(j.screenshot("paused-%d" % n, main), *box, label="paused-%d" % n) for n in (1, 2)
              if not time.sleep(0.8 if n == 2 else 0)]
    j.check(j.ssim(*paused) > 0.98, "the second Space pauses: the preview stands still")
    j.check(preview() is not None, "the paused preview stays shown")
    j.key("space", window=main)
    time.sleep(1.5)
    # Stop (the play button released): the position stays where the playback was, after 6.5 s.
    j.press(j.control(main, name="PlayPauseButton"))
    j.wait("the canvas back in place of the preview", lambda: preview() is None, timeout=15)
    time.sleep(0.5 * journey.SCALE)
    before = got
    new_text("Played")
    got = save("text after playing")
    played = [t for t in got if t not in before]
    j.check(len(played) == 1 and 6.9 < played[0] < 46.5,
            "after Stop the text starts where the playback stopped (after 6.5 s): %r" % got)

    j.key("ctrl+q", window=main)
    j.assert_equal(j.ended(), 0, "Ctrl+Q ends the program with 0")


journey.main(run)
