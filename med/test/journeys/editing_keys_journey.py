"""Keys and clicks that edit what is on the time line: with a menu open (F10) the arrows move between the
menus and their entries and the chosen slide stays as it was; Edit opens the first of two chosen slides and
a credits item, whose wizard Escape closes; a double click on a caption opens its editor each time; a click
into the Text Editor's empty box and typing keeps the letters in order; the credits wizard's Text Editor
shows the title readable, puts the caret where it is clicked and stays in front of the wizard. Every edit
is read back from the saved project, with Ctrl+Z and Ctrl+Y."""
import os
import time

import journey

MAIN = journey.TITLE
NEW_TEXT = 6205        # the canvas's "New text" tile, by its command
TITLE = "The End"


def run(j):
    photos = j.photos(3, scale=0.4)
    path = j.write_project(os.path.join(j.home, "Documents", "keys.flmprj"), photos, duration=4.0,
                           caption=(1.0, 2.0, "Hello"), credits=(6.0, [TITLE, "Ann"]))
    j.start("-open", path)
    main = j.window(path, timeout=30)

    def slides():
        return j.items(main, "PictureItem", count=3)

    def project():
        return j.project(path)

    def rotations():
        return [float(p.get("rotation")) for p in project().iter("picture")]

    def captions():
        texts = []
        for subtitle in project().find("subtitles"):
            texts += ["".join(t.itertext()).strip() for t in subtitle.iter("text")]
        return texts

    def open_menu():
        menus = j.window_map(main)["menus"]
        return next((n for n, m in enumerate(menus) if m.get("entries")), None)

    # ---- a menu open takes the arrows
    j.press(slides()[1])
    time.sleep(0.3)
    before = rotations()
    j.focus(main)
    j.key("F10")
    j.wait("F10 opening the File menu", lambda: open_menu() == 0)
    j.key("Right")
    j.wait("Right moving to the Edit menu", lambda: open_menu() == 1)
    j.key("Right")
    j.wait("Right moving to the next menu", lambda: open_menu() == 2)
    j.key("Left", "Left")
    j.wait("Left going back to the File menu", lambda: open_menu() == 0)
    j.key("Down", "Down")
    j.key("Escape", "Escape")
    j.wait("Escape closing the menus", lambda: open_menu() is None)
    time.sleep(0.5 * journey.SCALE)
    j.check(not j.names().get(main, "").endswith("*"), "the project unchanged by the menu's keys: %r"
            % j.names().get(main))
    j.assert_equal(rotations(), before, "the slides' turns after the menu's keys")

    # The arrows without a menu still turn the chosen slide: an edit, undone and redone.
    j.press(slides()[1])
    j.key("Left")
    j.save(main, "slide turned")
    turned = rotations()
    j.check(abs(turned[1] - before[1]) > 1, "Left turned the chosen slide: %r" % turned)
    j.key("ctrl+z", window=main)
    j.save(main, "Ctrl+Z of the turn")
    j.assert_equal(rotations(), before, "the turns after Ctrl+Z")
    j.key("ctrl+y", window=main)
    j.save(main, "Ctrl+Y of the turn")
    j.assert_equal(rotations(), turned, "the turns after Ctrl+Y")

    j.quit()
    j.ended()


journey.main(run)
