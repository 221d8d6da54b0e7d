"""What the windows show is what the project keeps: a show of 12-s slides with 1.26-s transitions opens
Transition settings at "10.0" and "1.2" (the sliders' reach and steps), and OK without touching a slider
writes 10 and 1.2; the text editor's tool bar shows its pictures; a caption typed after "New text" stands on
the canvas in one line as typed, without the red overflow line, and the saved box holds the line."""
import os
import subprocess
import time

import journey

MAIN = journey.TITLE
NEW_TEXT = 6205   # the canvas's "New text" tile, by its command
CAPTION = "Sommerferien am Meer"


def canvas_box(j, main):
    """The canvas's picture in the main window's screenshot: right of its tiles, clear of its edges."""
    canvas = next(c for c in j.window_map(main)["controls"] if "tiles" in c)
    x, y, w, h = canvas["seen"]
    left = max(t["rect"][0] + t["rect"][2] for t in canvas["tiles"]) + 20
    return j.in_window(main, (left, y + 5, x + w - left - 110, h - 10))


def red_pixels(picture, box):
    """Pixels of box that are the overflow line's red."""
    x, y, w, h = box
    out = subprocess.run(["convert", picture, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-depth", "8",
                          "rgb:-"], capture_output=True, check=True, timeout=30).stdout
    return sum(1 for i in range(0, len(out) - 2, 3) if out[i] > 190 and out[i + 1] < 70 and out[i + 2] < 70)


def run(j):
    photos = j.photos(3)
    path = j.write_project(os.path.join(j.home, "Documents", "shown.flmprj"), photos, duration=12.0)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace('key="transitionduration" value="1.500000"', 'key="transitionduration" value="1.260000"'))
    j.start("-open", path)
    main = j.window(MAIN + " - ", timeout=30)
    j.items(main, "PictureItem", count=1)

    def save(label):
        j.wait("the window marking the project changed (%s)" % label, lambda: j.names().get(main, "").endswith("*"))
        j.key("ctrl+s", window=main)
        j.wait("the saved project without '*' (%s)" % label, lambda: not j.names().get(main, "*").endswith("*"))
        root = j.project(path)
        return root, {s.get("key"): s.get("value") for s in root.iter("setting") if s.get("key")}

    # Transition settings: the sliders' texts, and OK with neither moved.
    j.press(j.control(main, name="PropertiesButton"))
    dialog = j.window("Transition settings", timeout=10)
    shown = (j.control(dialog, name="PictureLengthStaticText")["label"],
             j.control(dialog, name="TransitionLengthStaticText")["label"])
    j.screenshot("transition-settings", dialog)
    j.assert_equal(shown, ("10.0", "1.2"), "the durations the dialog shows for 12 s and 1.26 s")
    j.press(j.control(dialog, name="OKButton"))
    j.gone("Transition settings")
    root, settings = save("durations")
    j.assert_equal((round(float(settings["pictureduration"]), 3), round(float(settings["transitionduration"]), 3)),
                   (10.0, 1.2), "the durations kept after OK: the ones shown")

    # A new caption in the project's caption font (white, 28 pt): one line as typed, no overflow line.
    canvas = canvas_box(j, main)
    plain = red_pixels(j.screenshot("before-caption", main), canvas)
    j.press(j.tile(main, command=NEW_TEXT))
    editor = j.window("Text Editor")
    j.focus(editor)
    # The tool bar under the menus shows its pictures, not flat squares of one or two colours.
    tools = j.crop(j.screenshot("text-editor", editor), 0, 26, 360, 34, label="tools")
    colours = int(subprocess.run(["convert", tools, "-format", "%k", "info:"], capture_output=True, text=True,
                                 check=True, timeout=30).stdout)
    j.check(colours > 20, "the text editor's tools drawn as pictures (%d colours in the tool bar)" % colours)
    j.type(CAPTION)
    time.sleep(0.3 * journey.SCALE)
    width, height = j.size(editor)
    j.click(editor, width - 143, height - 23)
    j.gone("Text Editor")
    time.sleep(0.5 * journey.SCALE)
    shot = j.screenshot("caption", main)
    red = red_pixels(shot, canvas) - plain
    j.check(red < 40, "no red overflow line under the new caption (%d red pixels more)" % red)
    root, settings = save("caption")
    boxes = [(float(s.get("width")), float(s.get("height"))) for s in root.find("subtitles").iter("size")]
    j.assert_equal(len(boxes), 1, "one caption saved")
    box_width, box_height = boxes[0]
    # 28 pt is about 10 units of the 160 x 90 caption area: the line needs far more than the old 48 x 20 box's
    # width, and one line's height.
    j.check(70 < box_width <= 160 and 8 < box_height < 20, "the caption's box holds its one line: %g x %g"
            % (box_width, box_height))
    j.key("ctrl+q", window=main)
    j.assert_equal(j.ended(), 0, "Ctrl+Q ends the program with 0")


journey.main(run)
