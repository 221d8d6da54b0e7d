"""Save, quit, start again and open the project by the File menu and by -open: every picture,
transition, time, Ken Burns move, caption, music item and setting comes back exactly. Saved as one of its
own photos, with GTK's "Replace" answered, the program refuses, names the photo and asks again."""
import os
import subprocess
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


def save_as_and_quit(j, path, what):
    """File > Save project as... to path (the caption then names it), then Quit, which ends with 0."""
    j.file_menu("Save project as...")
    j.gtk_file("Save project", path)
    j.window(path)
    j.quit()
    j.assert_equal(j.ended(), 0, "Quit after %s ends with" % what)


def run(j):
    photos = j.photos(12)
    # Songs of their own lengths, one after the other: each must come back with its own file's length.
    lengths = (9, 12, 7)
    songs = [j.mp3(os.path.join(j.home, "Music", "song%d.mp3" % n), seconds=s) for n, s in enumerate(lengths)]
    documents = os.path.join(j.home, "Documents")
    start = j.write_project(os.path.join(documents, "holiday.flmprj"), photos,
                            [(song, float(s)) for song, s in zip(songs, lengths)], CAPTION + ("Summer Holiday",))
    first, second = os.path.join(documents, "first.flmprj"), os.path.join(documents, "second.flmprj")

    j.start("-open", start)
    j.window(start, timeout=30)
    # Saved as one of its own photos, "Replace" answered: the program refuses, names it, and asks again.
    photo = open(photos[1], "rb").read()
    j.file_menu("Save project as...")
    dialog = j.window("Save project", timeout=10)
    before = set(j.names())
    j.focus(dialog)
    j.key("ctrl+l")
    j.key("ctrl+a")
    j.type("~" + photos[1][len(j.home):])
    j.key("Return")
    # GTK's own question, "A file named … already exists. Do you want to replace it?"
    j.new_window(before)
    j.key("alt+r")
    refusal = j.window("File belongs to the project", exact=True, timeout=15)
    text = " ".join(j.ocr(j.screenshot("refused", refusal), invert=True).split())
    j.check(journey.reads_as(text, "is a picture of the project"), "the refusal names the photo: %r" % text)
    j.key("Return", window=refusal)
    j.gone("File belongs to the project")
    with open(photos[1], "rb") as f:
        j.check(f.read() == photo, "the photo is there byte for byte")
    j.gtk_file("Save project", first)
    j.window(first)
    j.quit()
    j.assert_equal(j.ended(), 0, "Quit after saving ends with")
    saved = summary(j, first)
    music = [dict(attributes) for _, attributes in saved["music"]]
    j.assert_equal([os.path.basename(m["filename"]) for m in music], ["song0.mp3", "song1.mp3", "song2.mp3"],
                   "the songs saved in their order")
    for m, song in zip(music, songs):
        probed = float(subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0",
                                       song], capture_output=True, text=True, check=True).stdout)
        j.check(abs(float(m["duration"]) - probed) < 0.2,
                "%s keeps its own length: %s saved, %.3f s in the file" % (song, m["duration"], probed), shot=False)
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
    save_as_and_quit(j, second, "the second save")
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
