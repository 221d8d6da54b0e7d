"""Names that are not UTF-8 are kept as bytes end to end. The program's own folders (its data and its temporary
folder) lie below a folder whose name holds a Latin-1 byte, and so do the photos and the project: the program
starts, the title shows the byte as U+FFFD, and a DVD folder made through the produce wizard (its menu and its
authoring in that temporary folder) is read by lsdvd, a chapter for each photo, the menu's stream beside the
movie's; the saved project still names the photos by their own bytes."""
import os
import re
import subprocess
import urllib.parse

import journey
import produce_wizard

PRODUCES = True
LATIN1 = os.fsdecode(b"Eigene Dat\xe9n")   # "Eigene Datén" in Latin-1


def run(j):
    # The program's own folders below the Latin-1 name.
    own = os.path.join(j.home, LATIN1)
    j.env["XDG_DATA_HOME"] = os.path.join(own, "data")
    j.env["XDG_CACHE_HOME"] = os.path.join(own, "cache")
    j.data = os.path.join(own, "data", "Tervalon Frameloom 2017")
    j.temp = os.path.join(own, "cache", "frameloom", "tmp", "tvl_tmp")
    j.log = os.path.join(j.temp, "med.log")

    made = j.photos(3)
    album = os.path.join(own, "Fotos")
    os.makedirs(album)
    photos = []
    for n, photo in enumerate(made):
        photos.append(os.path.join(album, os.fsdecode(b"Str\xe4nd %d.jpg" % (n + 1))))
        os.rename(photo, photos[-1])
    # The project as the program writes such names: each byte of a name a %XX escape of its file URI.
    project = os.path.join(own, os.fsdecode(b"Ferien \xe0 la mer.flmprj"))
    j.write_project(os.path.join(j.home, "draft.flmprj"), made)
    with open(os.path.join(j.home, "draft.flmprj"), encoding="utf-8") as f:
        text = f.read()
    for old, new in zip(made, photos):
        text = text.replace('"file://%s"' % old, '"file://%s"' % urllib.parse.quote(os.fsencode(new)))
    with open(project, "wb") as f:
        f.write(text.encode("utf-8"))

    j.start("-open", project)
    # The title names the project, each byte that is not UTF-8 a U+FFFD.
    main = j.window(project.encode("utf-8", "surrogateescape").decode("utf-8", "replace"), timeout=30)
    j.wait("the status bar to say Itemcount: 3", lambda: j.status_items(main) == 3, timeout=15)
    j.check(os.path.isfile(j.log), "the program's log in its own temporary folder", shot=False)

    dvd = os.path.join(j.home, "Videos", "dvd")
    produce_wizard.produce_disc(j, main, "DVD", dvd)
    listing = subprocess.run(["lsdvd", "-c", dvd], capture_output=True, text=True, timeout=60).stdout
    j.check(re.search(r"Title: 01,.*Chapters: 03\b", listing), "lsdvd finds the title, a chapter for each photo: %s"
            % listing, shot=False)
    menu = os.path.join(dvd, "VIDEO_TS", "VTS_01_0.VOB")
    j.check(os.path.isfile(menu) and any(s["codec_type"] == "video" for s in j.ffprobe(menu)["streams"]),
            "the DVD's menu stream", shot=False)

    # Saved again, the photos keep their own names' bytes.
    saved = os.path.join(j.home, "Documents", "again.flmprj")
    j.file_menu("Save project as...", main)
    j.gtk_file("Save project", saved)
    j.window(saved, timeout=20)
    names = [urllib.parse.unquote_to_bytes(p.get("filename")[len("file://"):]) for p in j.project(saved).iter("picture")]
    j.assert_equal(names, [os.fsencode(p) for p in photos], "the photos' names in the saved project")
    j.quit()
    j.assert_equal(j.ended(), 0, "Quit ends the program with")


journey.main(run)
