"""A user with large text (144 dpi on a 1280x1024 screen) whose sash was left high by an earlier run:
the start wizard and the main window lie wholly on the screen with their window frames, and the canvas
shows its three new-element tiles with their labels."""
import re
import subprocess

import journey
import wizard

SCREEN = (1280, 1024)


def outer(j, window):
    """The window with the window manager's frame: x, y, width, height on the screen."""
    out = subprocess.run(["xwininfo", "-frame", "-id", str(window)], capture_output=True, text=True, env=j.env,
                         timeout=10).stdout
    value = lambda key: int(re.search(key + r":\s+(-?\d+)", out).group(1))
    return value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")


def on_screen(j, window):
    x, y, w, h = outer(j, window)
    return x >= 0 and y >= 0 and x + w <= SCREEN[0] and y + h <= SCREEN[1]


def run(j):
    # GTK lays out for 144 dpi; the sash as a drag to the splitter's least (150 at 144 dpi) leaves it.
    j.env["GDK_DPI_SCALE"] = "1.5"
    j.set_settings(**{"med.lastsashposition": "dword:225"})
    j.start()
    main = j.window(journey.TITLE, timeout=30)
    w = j.window(wizard.TITLE, timeout=30)
    j.wait("the start wizard wholly on the screen with its frame", lambda: on_screen(j, w))
    j.key("Escape", window=w)
    j.gone(wizard.TITLE)
    j.wait("the main window wholly on the screen with its frame", lambda: on_screen(j, main))
    # The canvas's tiles stand at its left, above the time line's button bar.
    shot = j.screenshot("main", main)
    tiles = j.crop(shot, 0, 0, 240, j.size(main)[1] // 2, label="tiles")
    read = j.ocr(tiles, invert=True)
    for label in ("New text", "New image", "New shape"):
        j.check(journey.reads_as(read.replace("\n", " "), label) or label.lower().replace(" ", "") in
                re.sub(r"[^a-z]", "", read.lower()), "the canvas shows its tile \"%s\" (read: %r)" % (label, read))


journey.main(run)
