"""Failures said in the user's words: a project file broken by hand names its line and what is wrong there;
a production whose encoder fails names the movie that could not be written above the encoder's own report,
and the old movie stays as it was; a Blu-ray folder whose encoder's slave dies names the disc folder."""
import glob
import os
import signal

import journey
import produce_wizard

PRODUCES = True


def children(parent, name):
    """The processes of that name the process parent started (their first argument is its id)."""
    found = []
    for cmdline in glob.glob("/proc/[0-9]*/cmdline"):
        try:
            with open(cmdline, "rb") as f:
                args = f.read().split(b"\0")
        except OSError:
            continue
        if len(args) > 1 and os.path.basename(args[0]) == name and args[1] == str(parent).encode():
            found.append(int(cmdline.split("/")[2]))
    return found


def picture_writer(j):
    """The program's encoder slave's slave that writes the picture stream ("video0.264")."""
    for encoder in children(j.process.pid, b"mge_slv_kmf2"):
        for writer in children(encoder, b"kmf2_slave"):
            for fd in glob.glob("/proc/%d/fd/*" % writer):
                try:
                    if os.path.basename(os.readlink(fd)) == "video0.264":
                        return writer
                except OSError:
                    pass
    return None


def encoder_slave(j):
    """A slave of the program's encoder slave, once the encoder has started one."""
    for encoder in children(j.process.pid, b"mge_slv_kmf2"):
        slaves = children(encoder, b"kmf2_slave")
        if slaves:
            return slaves[0]
    return None


def box_text(j, title, label):
    box = j.window(title, exact=True, timeout=30)
    return box, " ".join(j.ocr(j.screenshot(label, window=box)).split())


def failure_box(j, label, happened, written):
    """The error box of a failed production: what happened to which file it wrote, the encoder's own report
    below; closed with Return."""
    box, said = box_text(j, "Error", label)
    j.check(journey.reads_as(said, happened), "the box says what happened: %r" % said)
    j.check(written in said and journey.reads_as(said[said.find("could"):], "could not be written"),
            "the box names %s: %r" % (written, said))
    # Which end notices first varies with the machine's load: the killed slave's death, or the encoder
    # slave ("mge_slv") finding its pipe closed.
    j.check(journey.reads_as(said[said.find("What"):], "What the encoder reported") and
            ("slave" in said or "_slv" in said),
            "the encoder's own report is below: %r" % said)
    j.key("Return", window=box)
    j.gone("Error")


def run(j):
    photos = j.photos(3)
    documents = os.path.join(j.home, "Documents")
    broken = os.path.join(documents, "broken.flmprj")
    os.makedirs(documents, exist_ok=True)
    with open(broken, "w") as f:
        f.write('<?xml version="1.0"?>\n<divadavidav slideshow="true" version="3">\n<tracks>\n</divadavidav>\n')
    j.start("-open", broken)
    box, said = box_text(j, "Error", "broken project")
    # OCR may misread the dot: the name's stem is enough.
    j.check("Documents/broken" in said, "the box names the file: %r" % said)
    j.check(journey.reads_as(said[said.find("Line"):], "Line 4: an element is closed that was not opened here"),
            "the box names the line and what is wrong there: %r" % said)
    j.key("Return", window=box)
    j.gone("Error")
    j.kill()

    song = j.mp3(seconds=30)
    project = j.write_project(os.path.join(documents, "holiday.flmprj"), photos, music=(song, 30.0), duration=20)
    main = produce_wizard.open_project(j, project, 3)
    old = b"the holiday movie made last year\n"
    movie = produce_wizard.produce_over_old_movie(j, main, old)
    writer = j.wait("the encoder to write the pictures", lambda: picture_writer(j), timeout=60)
    os.kill(writer, signal.SIGKILL)
    failure_box(j, "encoder failed", "The video could not be created: the file", "Videos/holiday")
    with open(movie, "rb") as f:
        j.check(f.read() == old, "the old movie is there byte for byte", shot=False)

    bluray = os.path.join(j.home, "Videos", "bluray")
    w = produce_wizard.disc_folder_page(j, main, "Blu-ray")
    produce_wizard.produce_into_new_folder(j, w, bluray)
    slave = j.wait("the disc's encoder to start its slaves", lambda: encoder_slave(j), timeout=60)
    os.kill(slave, signal.SIGKILL)
    failure_box(j, "disc encoder failed", "The disc could not be created: the disc folder", "Videos/bluray")
    j.kill()


journey.main(run)
