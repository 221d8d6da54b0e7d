"""Work is never lost to a killed program: the autosave holds the last edit (and leaves the keys with the time
line, where Delete still deletes), each item once; the next start offers it naming the project, the recovered
project is that project again, unsaved (its name in the title with "*"), Quit asks before anything is given
up, and Ctrl+S asks where, offering the project's own file."""
import os
import time

import journey

MAIN = journey.TITLE


def autosave_of(j):
    for folder, _, files in os.walk(j.data):
        if "autosave.tmp" in files:
            return os.path.join(folder, "autosave.tmp")
    return None


def pictures_in(j, path):
    try:
        return len(list(j.project(path).iter("picture")))
    except Exception:
        return -1


def captions_in(j, path):
    return len(list(j.project(path).find("subtitles").iter("subtitle")))


def run(j):
    photos = j.photos(3)
    project = j.write_project(os.path.join(j.home, "Documents", "three.flmprj"), photos,
                              caption=(5.0, 3.0, "Pier at noon"))
    # The shortest interval the settings offer: a minute.
    j.set_settings(**{"med.autosaveinterval": "dword:1"})
    j.start("-open", project)
    main = j.window(project, timeout=30)
    # The first picture on the time line, where the program says a click finds it, then Delete.
    j.press(j.items(main, "PictureItem", count=3)[0])
    time.sleep(0.3 * journey.SCALE)
    j.key("Delete")
    j.wait("the caption to mark the project changed", lambda: j.names().get(main, "").endswith("*"))
    # The program's own autosave, at its next minute.
    # The next slide chosen before the autosave comes: the keys are still the time line's after it.
    j.press(j.items(main, "PictureItem", count=2)[0])
    j.wait("the autosave to hold the 2 pictures left",
           lambda: autosave_of(j) and pictures_in(j, autosave_of(j)) == 2, timeout=75)
    j.assert_equal(captions_in(j, autosave_of(j)), 1, "captions in the autosave")
    j.key("Delete")
    j.wait("the status bar to say Itemcount: 1 after Delete past the autosave", lambda: j.status_items(main) == 1,
           timeout=10)
    # Killed before the next autosave: the one the program wrote holds the 2 pictures.
    j.kill()

    j.start()
    question = j.window("Found an autosave file", timeout=30)
    # The whole question, not a sliver: the window manager's frame must not take the message's room.
    j.wait("the question to show its whole message and name the project",
           lambda: all(w in j.ocr(j.screenshot("question", question)).replace("\n", " ")
                       for w in ("load this file", "Documents", "three")), timeout=15)
    j.key("Return", window=question)
    j.gone("Found an autosave file", timeout=10)
    # Recovered work is that project's, saved nowhere yet: the title names the file and marks it.
    main = j.window(MAIN + " - ", timeout=20)
    j.wait("the recovered project named and marked unsaved",
           lambda: j.names().get(main, "").endswith("(%s)*" % project))
    j.wait("the status bar to say Itemcount: 2", lambda: j.status_items(main) == 2, timeout=15)

    # Quit asks; Escape closes the question and keeps the program and the autosave.
    j.quit(main)
    box = j.window("Close window?", timeout=10)
    j.key("Escape", window=box)
    j.gone("Close window?")
    time.sleep(1)
    j.check(j.process.poll() is None, "the program still runs after Escape")
    j.check(autosave_of(j) is not None, "the autosave is still there after Escape", shot=False)
    # Ctrl+S asks where, offering the project's own file in its folder: Return, and GTK's "Replace".
    j.key("ctrl+s", window=main)
    dialog = j.window("Save project", timeout=15)
    j.wait("the save dialog to offer the project's own name",
           lambda: "three.flmprj" in j.ocr(j.screenshot("save", dialog)), timeout=15)
    before = set(j.names())
    j.focus(dialog)
    j.key("Return")
    # GTK's own question, "A file named … already exists. Do you want to replace it?"
    j.new_window(before)
    j.key("alt+r")
    j.gone("Save project", timeout=15)
    j.wait("the saved project without '*'", lambda: j.names().get(main, "").endswith("(%s)" % project))
    # The recovered slides, the caption once.
    j.assert_equal(pictures_in(j, project), 2, "pictures in the saved project")
    j.assert_equal(captions_in(j, project), 1, "captions in the saved project")
    j.quit(main)
    j.assert_equal(j.ended(), 0, "Quit after the save ends the program with")


journey.main(run)
