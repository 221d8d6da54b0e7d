"""Open a project with photos that are there but cannot be read: a text under a picture's name and a
link to a FIFO (whose open would wait for a writer for ever). The program names both, keeps them as
dummies in their places, plays the show through them and stops, saves them under their own names, and
ends without asking, as the open changed nothing. A song that is no music stays in the project, named, too."""
import os
import subprocess

import journey


def run(j):
    photos = j.photos(2)
    pictures = os.path.join(j.home, "Pictures")
    text = os.path.join(pictures, "notes.jpg")
    with open(text, "w") as f:
        f.write("this is a shopping list, no picture\n")
    fifo = os.path.join(pictures, "pipe")
    os.mkfifo(fifo)
    link = os.path.join(pictures, "pipe.jpg")
    os.symlink(fifo, link)
    song = os.path.join(j.home, "Music", "shopping.mp3")
    os.makedirs(os.path.dirname(song), exist_ok=True)
    with open(song, "w") as f:
        f.write("eggs, milk, bread\n" * 40)
    documents = os.path.join(j.home, "Documents")
    path = j.write_project(os.path.join(documents, "odd.flmprj"), [photos[0], text, link, photos[1]], duration=2.0,
                           music=(song, 5.0))

    j.start("-open", path)
    box = j.window("Missing images", timeout=30)
    said = j.ocr(j.screenshot("named", window=box))
    # OCR may lose a dot: the names' stems are enough.
    j.check("notes" in said and "could not be read" in said,
            "the message names the text under a picture's name as unreadable: %r" % said)
    j.check("Pictures/pipe" in said, "the message names the link to the FIFO: %r" % said)
    j.key("Return", window=box)
    j.gone("Missing images")
    box = j.window("Missing music", timeout=30)
    said = j.ocr(j.screenshot("song named", window=box))
    j.check("shopping" in said and "could not be read" in said, "the message names the song that is no music: %r" % said)
    j.key("Return", window=box)
    j.gone("Missing music")
    main = j.window(path)
    j.check(not any(path + "*" in name or name.endswith("*") for name in j.names()),
            "the title marks no change: the open changed nothing (%r)" % j.names())

    # Space plays through the dummies: the time line's cursor moves on; Space again stops.
    rows = j.rows(main)
    ruler_at = next(n for n, r in enumerate(rows) if "TimelineRow" in r["kind"])
    x, y, w, h = j.in_window(main, rows[ruler_at]["rect"])
    ruler = lambda label: j.crop(j.screenshot(label, main), x, y, w - 30, h, label=label)
    still = ruler("ruler-before")
    j.press({"rect": rows[ruler_at + 1]["rect"]})
    j.key("space")

    def moved():
        changed = subprocess.run(["compare", "-metric", "AE", "-fuzz", "10%", still, ruler("ruler-playing"), "null:"],
                                 capture_output=True, text=True).stderr
        return float((changed.split() or ["0"])[0]) > 40

    j.wait("the time line's cursor to move on while playing", moved, timeout=30)
    j.key("space")

    saved = os.path.join(documents, "saved.flmprj")
    j.file_menu("Save project as...")
    j.gtk_file("Save project", saved)
    # The save asks whether the dummies keep their photos' paths: Yes.
    j.key("Return", window=j.window("Missing images", timeout=15))
    j.window(saved)
    names = [p.get("filename") for p in j.project(saved).find("tracks").iter("picture")]
    j.assert_equal(names, ["file://" + p for p in (photos[0], text, link, photos[1])],
                   "the saved project keeps every photo in its place")
    songs = [m.get("filename") for m in j.project(saved).find("musicitems").iter("music")]
    j.assert_equal(songs, ["file://" + song], "the saved project keeps the song that is no music")

    # Nothing changed since the save: Quit ends without a question, the window does not freeze.
    j.quit(main)
    j.assert_equal(j.ended(timeout=30), 0, "Quit ends the program with")


journey.main(run)
