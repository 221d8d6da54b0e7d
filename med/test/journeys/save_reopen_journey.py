"""Save, quit, start again and open the project by the File menu and by -open: every picture,
transition, time, Ken Burns move, caption, music item and setting comes back exactly."""
import os
import xml.etree.ElementTree as ET

import journey
import wizard

CAPTION = (10.459668, 15.0)


def summary(j, path):
    """What the user made, as the saved project says it: the time line's items with their times and
    moves, the music, the captions' times and the settings."""
    root = j.project(path)
    items = []
    for item in root.find("tracks"):
        attributes = dict(item.attrib)
        if item.tag == "transition" and attributes.get("manualtransition") == "false":
            attributes.pop("name", None)  # chosen at random again at every layout
        moves = [(f.get("name"), f.get("value")) for f in item.iter("float")]
        items.append((item.tag, sorted(attributes.items()), moves))
    music = [(m.tag, sorted(m.attrib.items())) for m in root.find("musicitems")]
    captions = [(s.get("fromposition"), s.get("duration"), s.get("fadeduration")) for s in root.iter("subtitle")]
    settings = [(s.get("key"), s.get("value")) for s in root.find("settings")]
    return {"items": items, "music": music, "captions": captions, "settings": settings}


def same(j, first, second, what):
    a, b = summary(j, first), summary(j, second)
    for part in a:
        j.check(a[part] == b[part], "%s: the %s differ\n%r\n%r" % (what, part, a[part], b[part]), shot=False)


def run(j):
    photos = j.photos(12)
    song = j.mp3(seconds=60)
    documents = os.path.join(j.home, "Documents")
    start = j.write_project(os.path.join(documents, "holiday.flmprj"), photos, (song, 60.0),
                            CAPTION + ("Summer Holiday",))
    first, second = os.path.join(documents, "first.flmprj"), os.path.join(documents, "second.flmprj")

    j.start("-open", start)
    j.window(start, timeout=30)
    j.file_menu("Save project as...")
    j.gtk_file("Save project", first)
    j.window(first)
    j.quit()
    j.assert_equal(j.ended(), 0, "Quit after saving ends with")
    saved = summary(j, first)
    j.assert_equal(len([i for i in saved["items"] if i[0] == "picture"]), 12, "pictures saved")
    j.assert_equal(saved["captions"], [("%.6f" % CAPTION[0], "%.6f" % CAPTION[1], "0.750000")], "the caption saved")
    j.check(saved["items"][0][2] == [("startx", "0.100000"), ("starty", "0.200000"), ("startz", "1.000000"),
                                     ("endx", "0.400000"), ("endy", "0.500000"), ("endz", "1.500000")],
            "the first picture keeps its Ken Burns move: %r" % (saved["items"][0][2],), shot=False)

    # Started again: the wizard is closed, the project opened by the File menu and saved as a second file.
    j.start()
    j.window(wizard.TITLE, timeout=30)
    j.key("Escape", window=j.window(wizard.TITLE))
    j.gone(wizard.TITLE, timeout=10)
    j.file_menu("Load project")
    j.gtk_file("Load project", first)
    j.window(first, timeout=15)
    j.file_menu("Save project as...")
    j.gtk_file("Save project", second)
    j.window(second)
    j.quit()
    j.assert_equal(j.ended(), 0, "Quit after the second save ends with")
    same(j, first, second, "opened by the menu and saved again")

    # Opened with -open and saved over itself.
    before = os.stat(second).st_mtime_ns
    j.start("-open", second)
    j.window(second, timeout=30)
    j.file_menu("Save project")
    j.wait("the project saved over itself", lambda: os.stat(second).st_mtime_ns != before, timeout=10)
    j.quit()
    j.assert_equal(j.ended(), 0, "Quit after saving over the file ends with")
    same(j, first, second, "opened with -open and saved over itself")


journey.main(run)
