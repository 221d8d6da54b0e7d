"""Escape leaves a dialog without its changes, as its Cancel or Abort button does: the picture settings (with
a duration typed), the transition settings, About, a new shape's settings (whose round buttons have room
to draw), and the program's file dialog of Add as soon as it has opened. The saved project keeps what it held."""
import time

import journey

# The picture settings dialog's duration field (the dialog's size is checked first).
DURATION_FIELD = (315, 496)
PICTURE_SETTINGS_SIZE = (898, 575)


def run(j):
    photos = j.photos(3)
    path = j.write_project(j.home + "/escape.flmprj", photos, kenburns=((0, 0, 0), (0.1, 0.1, 0.2)))
    j.start("-open", path)
    main = j.window(journey.TITLE + " - ", timeout=30)
    time.sleep(1.5 * journey.SCALE)

    def escape(title, open_it, change=None):
        open_it()
        dialog = j.window(title, timeout=10)
        time.sleep(0.5 * journey.SCALE)
        if change:
            change(dialog)
        j.screenshot(title, window=dialog)
        j.key("Escape", window=dialog)
        j.gone(title)
        j.check(not j.names().get(main, "").endswith("*"), "the project unchanged after Escape in %s" % title)

    def picture_settings():
        j.press(j.items(main, "PictureItem", count=2)[1])
        time.sleep(0.3)
        j.press(j.control(main, name="EditMovieButton"))

    def new_duration(dialog):
        j.assert_equal(j.size(dialog), PICTURE_SETTINGS_SIZE, "the picture settings dialog's size")
        j.click(dialog, *DURATION_FIELD)
        j.key("End", "shift+Home")
        j.type("8")
        j.key("Tab")
        time.sleep(0.3 * journey.SCALE)

    escape("Picture settings", picture_settings, new_duration)
    escape("Transition settings", lambda: j.press(j.control(main, name="PropertiesButton")))

    def about():
        j.press(next(m for m in j.window_map(main)["menus"] if m["label"] == "?"))
        entries = j.wait("the ? menu open with its entries",
                         lambda: next(m for m in j.window_map(main)["menus"] if m["label"] == "?").get("entries"))
        place = next(n for n, e in enumerate(entries) if e["label"].startswith("About"))
        j.key(*["Down"] * (place + 1))
        time.sleep(0.2 * journey.SCALE)
        j.key("Return")

    escape("About", about)

    def new_shape():
        j.press(j.items(main, "PictureItem", count=2)[0])
        j.press(next(m for m in j.window_map(main)["menus"] if m["label"] == "Insert"))
        entries = j.wait("the Insert menu open with its entries",
                         lambda: next(m for m in j.window_map(main)["menus"] if m["label"] == "Insert").get("entries"))
        j.key(*["Down"] * (next(n for n, e in enumerate(entries) if e["label"] == "Shape") + 1))
        time.sleep(0.2 * journey.SCALE)
        j.key("Return")

    escape("Edit shape", new_shape)

    # The file dialog of Add (a window without a title) takes Escape before anything in it was clicked.
    before = j.names()
    j.press(j.control(main, name="MovieAddButton"))
    chooser = j.wait("the file dialog of Add", lambda: next((w for w in j.names() if w not in before), None), timeout=15)
    j.wait("the file dialog active", lambda: j.active() == chooser, timeout=10)
    j.key("Escape", window=chooser)
    j.wait("the file dialog gone after Escape", lambda: chooser not in j.names(), timeout=10)
    j.assert_equal(j.status_items(main), 3, "the slides after Escape in the file dialog")

    # Saved now, the project holds what it held: the duration typed before Escape is not in it.
    j.key("ctrl+s", window=main)
    time.sleep(1 * journey.SCALE)
    root = j.project(path)
    j.assert_equal([round(float(p.get("duration")), 3) for p in root.iter("picture")], [4.5] * 3,
                   "the slides' durations after Escape")
    j.quit(main)
    j.assert_equal(j.ended(), 0, "Ctrl+Q ends the program with 0")
    # The dialogs' notebooks and scroll bars lay out without complaints.
    j.quiet()


journey.main(run)
