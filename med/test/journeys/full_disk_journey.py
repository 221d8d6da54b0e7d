"""A full disk loses nothing: Ctrl+S onto a full Documents folder says so, naming the file, and keeps the
old project whole and the work marked unsaved; once space is freed the next Ctrl+S saves. The one-minute
autosave on a full disk leaves no broken file, and settings written at Quit onto a full disk leave the old
settings file whole."""
import os
import shutil
import subprocess

import journey

MAIN = journey.TITLE


def fill(folder):
    """Fills the file system of folder up to its last block; gives the filler's path."""
    filler = os.path.join(folder, ".filler")
    stat = os.statvfs(folder)
    subprocess.run(["fallocate", "-l", str(stat.f_bavail * stat.f_frsize), filler], check=False)
    fd = os.open(filler, os.O_WRONLY | os.O_APPEND | os.O_CREAT)
    try:
        while os.write(fd, b"\0" * 512):
            pass
    except OSError:
        pass
    finally:
        os.close(fd)
    return filler


def run(j):
    disk = os.path.join(j.home, "disk")
    os.makedirs(disk)
    if os.geteuid() != 0:
        journey.skip("mounting a small file system needs root")
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=3m", "tmpfs", disk],
                             stderr=subprocess.PIPE, text=True)
    if mounted.returncode != 0:
        journey.skip("mounting a small file system is not allowed here: " + mounted.stderr.strip())
    try:
        # The documents and the settings live on the small disk.
        for name in ("Documents", "config", "data"):
            shutil.move(os.path.join(j.home, name), os.path.join(disk, name))
            os.symlink(os.path.join(disk, name), os.path.join(j.home, name))
        full_disk(j, os.path.join(j.home, "Documents"))
    finally:
        j.close_programs()
        subprocess.run(["umount", "-l", disk], check=False)


def refused(j, label, path):
    """The error box of a save that found the disk full: it names the file and the reason; closed with Return."""
    box = j.window("Error", exact=True, timeout=15)
    said = " ".join(j.ocr(j.screenshot(label, box)).split())
    j.check(journey.reads_as(said, "The project could not be saved to"), "the box says the save failed: %r" % said)
    j.check(os.path.basename(path).split(".")[0] in said, "the box names %s: %r" % (path, said))
    j.check(journey.reads_as(said[said.rfind(":"):], ": No space left on device"),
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
    filler = fill(documents)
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
    j.wait("the autosave to find the disk full", lambda: "No space left on device" in j.log_text(), timeout=75)
    j.assert_equal(autosaves(j), [], "the data folder after the failed autosave holds")
    j.check(j.status_items(main) == 2, "the time line still holds the 2 pictures")

    # Space freed: the next Ctrl+S saves the work.
    os.unlink(filler)
    j.save(main, "after freeing space")
    j.assert_equal(len(list(j.project(project).iter("picture"))), 2, "pictures in the saved project")

    # Full again at Quit: the settings the program writes then leave the settings file whole.
    settings = open(j.hive, "rb").read()
    fill(documents)
    j.quit(main)
    j.assert_equal(j.ended(), 0, "Quit on a full disk ends with")
    now = open(j.hive, "rb").read()
    j.check(now == settings or j.settings().get("med.autosaveinterval") == "dword:1",
            "the settings file is whole after Quit on a full disk: %r" % now[:200], shot=False)
    j.assert_equal(j.settings().get("med.autosaveinterval"), "dword:1", "the autosave interval kept")


journey.main(run)
