"""Open a project with photos that are there but cannot be read: a text under a picture's name, a PNG and a
JPEG cut short, a PNG whose data is damaged, a link to a FIFO (whose open would wait for a writer for ever), and
a PBM and a Sun raster whose headers crashed the picture library (formats the program does not take). The
program names each, keeps them as dummies in their places, plays the show through them and stops, saves them
under their own names, and ends without asking, as the open changed nothing. A song that is no music stays in the project, named, too."""
import os
import shutil
import struct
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
    # A photo copied off a card that was pulled too early: its start is a PNG's, its end is missing.
    cut = os.path.join(pictures, "sunset.png")
    shutil.copyfile(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "pictures",
                                 "cut_short.png"), cut)
    # The same with a JPEG: its decoder would make grey of what is missing, a picture in part.
    beach = os.path.join(pictures, "beach.jpg")
    with open(photos[1], "rb") as f:
        whole = f.read()
    with open(beach, "wb") as f:
        f.write(whole[:len(whole) // 2])
    # Whole in length, its picture data damaged: only its decoding fails.
    damaged = os.path.join(pictures, "harbour.png")
    shutil.copyfile(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "pictures",
                                 "damaged.png"), damaged)
    # A PBM claiming a width of 4,294,967,295 under a JPEG's name, and a 1 x 1 Sun raster with a colour map.
    pbm = os.path.join(pictures, "scan.jpg")
    with open(pbm, "wb") as f:
        f.write(b"P4\n4294967295 1\n".ljust(24, b"0"))
    raster = os.path.join(pictures, "old.ras")
    with open(raster, "wb") as f:
        f.write(struct.pack(">8I", 0x59A66A95, 1, 1, 24, 0, 1, 1, 768) + bytes((i * 37) & 255 for i in range(2051)))
    song = os.path.join(j.home, "Music", "shopping.mp3")
    os.makedirs(os.path.dirname(song), exist_ok=True)
    with open(song, "w") as f:
        f.write("eggs, milk, bread\n" * 40)
    documents = os.path.join(j.home, "Documents")
    path = j.write_project(os.path.join(documents, "odd.flmprj"),
                           [photos[0], text, cut, beach, damaged, link, pbm, raster, photos[1]], duration=2.0,
                           music=(song, 5.0))

    j.start("-open", path)
    # The open names what it could not read; the damaged PNG is named once its thumbnail fails, in a box of
    # its own that may come before the open's boxes are answered.
    said = {"Missing images": "", "Missing music": ""}
    for n in range(3):
        box, title = j.wait("a message naming files", lambda: next(
            ((w, t) for w, t in j.names().items() if t in said), None), timeout=30)
        said[title] += j.ocr(j.screenshot("named-%d" % n, window=box)) + "\n"
        j.key("Return", window=box)
        j.wait("the message answered", lambda: box not in j.names(), timeout=10)
    pictures_said, music_said = said["Missing images"], said["Missing music"]
    # OCR may lose a dot: the names' stems are enough.
    j.check("notes" in pictures_said and "could not be read" in pictures_said,
            "the messages name the text under a picture's name as unreadable: %r" % pictures_said)
    j.check("Pictures/pipe" in pictures_said, "the messages name the link to the FIFO: %r" % pictures_said)
    j.check("sunset" in pictures_said, "the messages name the PNG cut short: %r" % pictures_said)
    j.check("beach" in pictures_said, "the messages name the JPEG cut short: %r" % pictures_said)
    j.check("harbour" in pictures_said, "the messages name the damaged PNG: %r" % pictures_said)
    j.check("scan" in pictures_said and "old" in pictures_said,
            "the messages name the PBM and the Sun raster: %r" % pictures_said)
    j.check("shopping" in music_said and "could not be read" in music_said,
            "the message names the song that is no music: %r" % music_said)
    main = j.window(path)
    j.assert_equal(j.status_items(main), 9, "the slides after the open, the unreadable ones among them")
    j.check(not any(name.endswith("*") for name in j.names().values()),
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
    j.assert_equal(names, ["file://" + p for p in (photos[0], text, cut, beach, damaged, link, pbm, raster,
                                                   photos[1])],
                   "the saved project keeps every photo in its place")
    songs = [m.get("filename") for m in j.project(saved).find("musicitems").iter("music")]
    j.assert_equal(songs, ["file://" + song], "the saved project keeps the song that is no music")

    # Nothing changed since the save: Quit ends without a question, the window does not freeze.
    j.quit(main)
    j.assert_equal(j.ended(timeout=30), 0, "Quit ends the program with")


journey.main(run)
