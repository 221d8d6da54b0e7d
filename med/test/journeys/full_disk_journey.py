"""A full disk loses nothing: Ctrl+S onto a full Documents folder says so, naming the file, and keeps the
old project whole and the work marked unsaved; once space is freed the next Ctrl+S saves. The one-minute
autosave on a full disk leaves no broken file and is said in the status bar, and settings written at Quit onto a full disk leave the old
settings file whole."""
import os

import journey

MAIN = journey.TITLE


def run(j):
    # The documents, the settings and the autosaves live on the small disk.
    j.small_disk("Documents", "config", "data")
    full_disk(j, os.path.join(j.home, "Documents"))


def refused(j, label, path):
    """The error box of a save that found the disk full: it names the file and the reason; closed with Return."""
    box = j.window("Error", exact=True, timeout=15)
    said = " ".join(j.ocr(j.screenshot(label, box)).split())
    j.check(journey.reads_as(said, "The project could not be saved to"), "the box says the save failed: %r" % said)
    j.check(os.path.basename(path).split(".")[0] in said, "the box names %s: %r" % (path, said))
    j.check(journey.reads_as(said[said.rfind(":"):], ": There is no space left on the disk."),
            "the box says the disk is full: %r" % said)
    j.key("Return", window=box)
    j.gone("Error")


def autosaves(j):
    found = []
    for folder, _, files in os.walk(j.data):
        found += [os.path.join(folder, f) for f in files]
    return found


def full_disk(j, documents):
    photos = j.photos(3)
    project = j.write_project(os.path.join(documents, "three.flmprj"), photos)
    old = open(project, "rb").read()
    # The shortest autosave interval the settings offer: a minute.
    j.set_settings(**{"med.autosaveinterval": "dword:1"})
    filler = j.fill(documents)
    j.start("-open", project)
    main = j.window(project, timeout=30)
    j.press(j.items(main, "PictureItem", count=3)[0])
    j.key("Delete")
    j.wait("the caption to mark the project changed", lambda: j.names().get(main, "").endswith("*"))

    # Ctrl+S onto the full disk: refused with the reason, the old file whole, the work still marked unsaved.
    j.key("ctrl+s", window=main)
    refused(j, "save-full", project)
    j.check(open(project, "rb").read() == old, "the old project is there byte for byte after Ctrl+S", shot=False)
    j.check(j.names().get(main, "").endswith("*"), "the window still marks the project changed")
    # Save as... to a new file: refused likewise, and neither the file nor a half-written sibling is left.
    other = os.path.join(documents, "other.flmprj")
    j.file_menu("Save project as...")
    j.gtk_file("Save project", other)
    refused(j, "save-as-full", other)
    j.assert_equal(sorted(os.listdir(documents)), [".filler", "three.flmprj"], "the full folder holds")
    j.check(j.names().get(main, "").endswith("three.flmprj)*"), "the window still names the old file, changed")

    # The minute's autosave onto the full disk fails in the log and leaves no broken autosave behind.
    j.wait("the autosave to find the disk full", lambda: "no space left on the disk" in j.log_text(), timeout=75)
    j.assert_equal(autosaves(j), [], "the data folder after the failed autosave holds")
    j.check(j.status_items(main) == 2, "the time line still holds the 2 pictures")
    # The user is told, in the status bar's first field, that the work is not kept.
    def note():
        x, y, width, height = j.geometry(main)
        return j.ocr(j.crop(j.screenshot("status-note", main), 0, height - 22, 250, 22, label="note")).lower()
    j.wait("the status bar to say the autosave failed", lambda: "autosave failed" in note(), timeout=15)

    # Space freed: the next Ctrl+S saves the work.
    os.unlink(filler)
    j.save(main, "after freeing space")
    j.assert_equal(len(list(j.project(project).iter("picture"))), 2, "pictures in the saved project")

    # Full again at Quit: the settings the program writes then leave the settings file whole.
    settings = open(j.hive, "rb").read()
    j.fill(documents)
    j.quit(main)
    j.assert_equal(j.ended(), 0, "Quit on a full disk ends with")
    now = open(j.hive, "rb").read()
    j.check(now == settings or j.settings().get("med.autosaveinterval") == "dword:1",
            "the settings file is whole after Quit on a full disk: %r" % now[:200], shot=False)
    j.assert_equal(j.settings().get("med.autosaveinterval"), "dword:1", "the autosave interval kept")


journey.main(run)
