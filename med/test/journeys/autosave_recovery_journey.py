"""A recovered autosave is never lost: after a crash with the project's folder moved, the song that is gone
stays in the recovered project and a message names it, and the project saves with it. An autosave that
cannot be restored at all is kept for the next start instead of going to the trash: photos added after it and
the program's next autosave leave it byte for byte, and the next start offers it again. A recovered narration
stays through a delete and its Ctrl+Z, and saves with the project."""
import os
import shutil
import urllib.parse

import journey
import wizard

MAIN = journey.TITLE


def autosave_path(j):
    return os.path.join(j.data, "autosave", "autosave.tmp")


def run(j):
    photos = j.photos(3)
    trip = os.path.join(j.home, "Music", "trip")
    os.makedirs(trip)
    song = j.mp3(os.path.join(trip, "song.mp3"), seconds=12)
    project = j.write_project(os.path.join(j.home, "Documents", "trip.flmprj"), photos, music=(song, 12.0))
    # What a crash leaves: the autosave, which holds a project file's text; then the song's folder moves.
    os.makedirs(os.path.dirname(autosave_path(j)), exist_ok=True)
    shutil.copyfile(project, autosave_path(j))
    os.rename(trip, trip + "-moved")

    j.start()
    question = j.window("Found an autosave file", timeout=30)
    j.key("Return", window=question)
    j.gone("Found an autosave file", timeout=10)
    box = j.window("Missing music", timeout=30)
    j.wait("the message to name the song",
           lambda: "song.mp3" in j.ocr(j.screenshot("missing song", box)).replace("\n", " "), timeout=15)
    j.key("Return", window=box)
    j.gone("Missing music")
    main = j.window(MAIN + " - ", timeout=20)
    j.wait("the status bar to say Itemcount: 3", lambda: j.status_items(main) == 3, timeout=15)

    saved = os.path.join(j.home, "Documents", "recovered.flmprj")
    j.file_menu("Save project as...", main)
    j.gtk_file("Save project", saved)
    j.window(saved, timeout=20)
    songs = [urllib.parse.unquote(m.get("filename")) for m in j.project(saved).iter("music")]
    j.assert_equal(songs, ["file://" + song], "the missing song saved with the recovered project")
    j.assert_equal(len(list(j.project(saved).iter("picture"))), 3, "pictures saved")
    j.quit()
    j.assert_equal(j.ended(), 0, "Quit ends the program with")

    # An autosave that cannot be restored stays where it is, for the next start, whatever is done after it.
    crashed = b"<divadavidav slideshow=\"true\" version=\"3\"><tracks><picture"
    os.makedirs(os.path.dirname(autosave_path(j)), exist_ok=True)
    with open(autosave_path(j), "wb") as f:
        f.write(crashed)
    # The shortest interval the settings offer: a minute.
    j.set_settings(**{"med.autosaveinterval": "dword:1"})

    def restore_fails():
        j.start()
        question = j.window("Found an autosave file", timeout=30)
        j.key("Return", window=question)
        j.gone("Found an autosave file", timeout=10)
        box = j.window("Error", timeout=30)
        j.key("Return", window=box)
        j.gone("Error")
        return j.window(MAIN, timeout=20)

    main = restore_fails()
    # Photos added to the empty project, and the program's own autosave at its next minute.
    before = j.names()
    j.press(j.control(main, name="MovieAddButton"))
    wizard.choose_files(j, before, os.path.dirname(photos[0]))
    order = j.window("File order", timeout=15)
    j.key("Return", window=order)
    j.gone("File order", timeout=10)
    j.wait("the status bar to say Itemcount: 3 after the add", lambda: j.status_items(main) == 3, timeout=30)
    later = os.path.join(os.path.dirname(autosave_path(j)), "autosave.next.tmp")

    def pictures_in(path):
        try:
            return len(list(j.project(path).iter("picture")))
        except Exception:
            return 0
    j.wait("the next autosave to hold the 3 photos", lambda: pictures_in(later) == 3, timeout=80)
    with open(autosave_path(j), "rb") as f:
        j.assert_equal(f.read(), crashed, "the kept autosave after the next autosave")
    j.quit(main)
    box = j.window("Close window?", timeout=10)
    j.key("Return", window=box)
    j.assert_equal(j.ended(), 0, "Quit ends the program with")
    with open(autosave_path(j), "rb") as f:
        j.assert_equal(f.read(), crashed, "the kept autosave after the end")

    # The next start offers it again.
    main = restore_fails()
    j.quit(main)
    j.assert_equal(j.ended(), 0, "Quit ends the program with")
    j.check(os.path.exists(autosave_path(j)), "the autosave that could not be restored is still there", shot=False)

    # A recovered autosave with a narration, which lies beside the autosave: a slide deleted and Ctrl+Z give
    # back the whole show, the narration too, not an empty one.
    os.rename(trip + "-moved", trip)
    takes = os.path.join(os.path.dirname(autosave_path(j)), "autosave")
    os.makedirs(takes, exist_ok=True)
    j.mp3(os.path.join(takes, "narration.mp3"), seconds=3)
    with open(project, encoding="utf-8") as f:
        text = f.read()
    with open(autosave_path(j), "w", encoding="utf-8") as f:
        f.write(text.replace(" <musicitems>", ' <musicitems>\n  <recording filename="narration.mp3" fromposition="1.000000" '
                             'duration="3.000000" index="9" volumeFactor="1.000000" autoresizable="true"/>', 1))
    j.start()
    question = j.window("Found an autosave file", timeout=30)
    j.key("Return", window=question)
    j.gone("Found an autosave file", timeout=10)
    main = j.window(MAIN + " - ", timeout=20)
    j.wait("the status bar to say Itemcount: 3", lambda: j.status_items(main) == 3, timeout=15)
    j.press(j.items(main, "PictureItem", count=3)[1])
    j.key("Delete", window=main)
    j.wait("the status bar to say Itemcount: 2 after Delete", lambda: j.status_items(main) == 2, timeout=15)
    j.key("ctrl+z", window=main)
    j.wait("the status bar to say Itemcount: 3 after Ctrl+Z", lambda: j.status_items(main) == 3, timeout=15)
    j.check(list(j.names()) == [main], "no message after Ctrl+Z: %r" % list(j.names().values()))
    j.assert_equal(len(j.items(main, "RecordingItem")), 1, "narrations on the time line after Ctrl+Z")
    saved = os.path.join(j.home, "Documents", "narrated.flmprj")
    j.file_menu("Save project as...", main)
    j.gtk_file("Save project", saved)
    j.window(saved, timeout=20)
    root = j.project(saved)
    j.assert_equal([r.get("filename") for r in root.iter("recording")], ["narration.mp3"], "the narration saved")
    j.assert_equal(len(list(root.iter("picture"))), 3, "pictures saved after Ctrl+Z")
    j.check(os.path.isfile(os.path.join(j.home, "Documents", "narrated", "narration.mp3")),
            "the narration's file beside the saved project", shot=False)
    j.quit()
    j.assert_equal(j.ended(), 0, "Quit ends the program with")


journey.main(run)
