"""Where the windows open, under a window manager that adds a frame: the main window moved by the user comes
back there at the next two starts, also after a Text Editor was opened and closed; the Text Editor and Picture settings, each opened twice, the add-files
dialog and the autosave question after a kill stand centred on the main window and whole on the screen;
"Select transition" has its title."""
import os
import shutil
import time

import journey

MAIN = journey.TITLE
SCREEN = (0, 0, 1280, 1024)
NEW_TEXT = 6205        # the canvas's "New text" tile, by its command


def frame(j, window):
    return j.window_map(window)["frame"]


def check_centred(j, label, window, main):
    """window's frame whole on the screen and centred on the main window's (a pixel or two off for halves)."""
    def placed():
        x, y, w, h = frame(j, window)
        mx, my, mw, mh = frame(j, main)
        inside = x >= SCREEN[0] and y >= SCREEN[1] and x + w <= SCREEN[2] and y + h <= SCREEN[3]
        centred = abs((x + w / 2) - (mx + mw / 2)) <= 2 and abs((y + h / 2) - (my + mh / 2)) <= 2
        return inside and centred
    j.wait("%s centred on the main window %r and on the screen: %r" % (label, frame(j, main), frame(j, window)),
           placed)


def run(j):
    photos = j.photos(3)
    path = os.path.join(j.home, "Documents", "places.flmprj")
    j.write_project(path, photos, duration=6.0)

    j.start("-open", path)
    main = j.window(MAIN + " - ", timeout=30)
    j.items(main, "PictureItem", count=3)
    j.x("windowmove", j.frame_of(main), 100, 120)
    j.wait("the main window moved to 100, 120", lambda: frame(j, main)[:2] == [100, 120])
    def text_editor(n):
        j.press(j.tile(main, command=NEW_TEXT))
        editor = j.window("Text Editor")
        check_centred(j, "the Text Editor, opened %d times" % n, editor, main)
        j.key("Escape", window=editor)
        j.gone("Text Editor")
        time.sleep(0.3 * journey.SCALE)

    # Each run opens and closes a window before it ends: the main window's place still comes back.
    for start in (1, 2):
        text_editor(1)
        j.key("ctrl+q", window=main)
        j.assert_equal(j.ended(), 0, "Ctrl+Q ends the program with 0")
        j.start("-open", path)
        main = j.window(MAIN + " - ", timeout=30)
        j.items(main, "PictureItem", count=3)
        j.assert_equal(frame(j, main)[:2], [100, 120], "the main window where it was, at start %d" % start)

    for n in (1, 2):
        text_editor(n)
    for n in (0, 1):
        settings = j.picture_settings(main, n)
        check_centred(j, "Picture settings of slide %d" % (n + 1), settings, main)
        j.key("Escape", window=settings)
        j.gone("Picture settings")

    # A transition chosen on the time line, then Edit: the dialog found by its title.
    j.press(j.items(main, "TransitionItem", count=2)[0])
    time.sleep(0.3 * journey.SCALE)
    j.press(j.control(main, name="EditMovieButton"))
    chooser = j.window("Select transition", timeout=10, exact=True)
    j.key("Escape", window=chooser)
    j.gone("Select transition")

    before = j.names()
    j.press(j.control(main, name="MovieAddButton"))
    dialog = j.new_window(before, timeout=10, min_width=600)
    check_centred(j, "the add-files dialog", dialog, main)
    j.press(j.control(dialog, label="Cancel"))
    j.wait("the add-files dialog closed", lambda: dialog not in j.names())

    # Killed with an autosave left behind (as a crash leaves it): the next start asks about it.
    j.kill()
    folder = os.path.join(j.data, "autosave")
    os.makedirs(folder, exist_ok=True)
    shutil.copyfile(path, os.path.join(folder, "autosave.tmp"))
    j.start()
    question = j.window("Found an autosave file", timeout=30)

    def in_the_middle():
        # The main window may still be settling when the question is mapped: it is centred again once shown.
        x, y, w, h = frame(j, question)
        whole = x >= 0 and y >= 0 and x + w <= SCREEN[2] and y + h <= SCREEN[3]
        return whole and abs(x + w / 2 - SCREEN[2] / 2) <= 150 and abs(y + h / 2 - SCREEN[3] / 2) <= 150
    j.wait("the question whole on the screen and in its middle, not in its corner", in_the_middle, timeout=10)
    j.key("Escape", window=question)
    j.gone("Found an autosave file", timeout=10)
    j.close_programs()


journey.main(run)
