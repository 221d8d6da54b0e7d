"""Produce a DVD folder and a Blu-ray folder through the produce wizard, each with the default menu: lsdvd
reads the DVD's title, bd_info finds the Blu-ray's top menu and its BD-J title, and each menu's picture
shows the disc's title and the button's label."""
import os
import re
import subprocess

import journey
import produce_wizard

PRODUCES = True
CLOSE_FROM_BOTTOM_RIGHT = (55, 84)   # the disc dialog's Close button


def produce_disc(j, main, kind, folder):
    w = produce_wizard.ProduceWizard(j, main)
    w.page("What would you like to create")
    w.click(produce_wizard.MODES["Burn a disc"])
    w.page("Target format")
    w.click(produce_wizard.FORMATS[kind])
    w.click(produce_wizard.NEXT)
    # A DVD asks for its TV system first; the automatic choice stays.
    if j.wait("the TV system or folder page", lambda: (lambda h: journey.reads_as(h, "TV-System") and "tv" or
                                                         journey.reads_as(h, "Select folder") and "folder")(w.header()),
              timeout=15) == "tv":
        w.next("Select folder")
    w.target(folder)
    before = j.names()
    w.click(produce_wizard.NEXT)
    question = j.new_window(before, timeout=10)
    j.check("Directory does not exist" in j.names().get(question, ""), "the wizard asks to make the new folder")
    j.key("Return", window=question)   # Yes
    w.page("Disc settings")
    w.produce()
    progress = j.window("Producing the disc", exact=True, timeout=15)

    def ready():
        x, y, width, height = j.geometry(progress)
        text = j.ocr(j.crop(j.screenshot("progress", progress), width // 2, 10, width // 2, 40, label="state"), line=True)
        return text if ("ready" in text or "could not" in text) else None
    text = j.wait("the disc folder to be ready", ready, timeout=90)
    j.check("ready" in text, "the disc dialog says %r" % text)
    x, y, width, height = j.geometry(progress)
    j.focus(progress)
    j.click(progress, width - CLOSE_FROM_BOTTOM_RIGHT[0], height - CLOSE_FROM_BOTTOM_RIGHT[1])
    j.gone("Producing the disc")


def menu_reads(j, movie, label, size):
    """The menu's first picture: the disc's title and the Play button's label, read by OCR."""
    picture = os.path.join(j.evidence, "%s-%s.png" % (j.name, label))
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", movie, "-frames:v", "1", "-vf", "scale=%dx%d" % size,
                    picture], check=True, timeout=60)
    # Light letters: the title on black as it is; the button's label on its face also inverted, the right
    # half alone (where the theme puts its button) so that the picture button does not drown it.
    text = ""
    for label_, cut in (("whole", []), ("inverted", ["-negate"]),
                        ("right", ["-gravity", "east", "-crop", "50%x100%+0+0", "+repage", "-negate"])):
        prepared = picture[:-4] + "-%s.png" % label_
        subprocess.run(["convert", picture, *cut, "-colorspace", "Gray", "-resize", "%d%%" % (300 if size[0] < 1000 else 100),
                        prepared], check=True, timeout=60)
        text += " " + subprocess.run(["tesseract", prepared, "-", "--psm", "11"], capture_output=True, text=True,
                                     timeout=60).stdout
    words = " ".join(text.split())
    j.check(journey.reads_as(words, "MySlideshow") or "MySlideshow" in words.replace(" ", ""),
            "the %s shows the disc's title (read %r)" % (label, words), shot=False)
    j.check(re.search(r"\bPlay\b", words), "the %s shows the Play button's label (read %r)" % (label, words), shot=False)


def run(j):
    photos = j.photos(3)
    song = j.mp3(seconds=30)
    project = j.write_project(os.path.join(j.home, "Documents", "holiday.flmprj"), photos, music=(song, 30.0))
    main = produce_wizard.open_project(j, project, 3)

    dvd = os.path.join(j.home, "Videos", "dvd")
    produce_disc(j, main, "DVD", dvd)
    listing = subprocess.run(["lsdvd", dvd], capture_output=True, text=True, timeout=60).stdout
    j.check("Title: 01" in listing, "lsdvd finds the DVD's title: %s" % listing, shot=False)
    menu_reads(j, os.path.join(dvd, "VIDEO_TS", "VTS_01_0.VOB"), "dvdmenu", (720, 576))

    bluray = os.path.join(j.home, "Videos", "bluray")
    produce_disc(j, main, "Blu-ray", bluray)
    info = subprocess.run(["bd_info", bluray], capture_output=True, text=True, timeout=60)
    info = info.stdout + info.stderr
    j.check(re.search(r"Top menu supported\s*: yes", info), "bd_info finds the top menu: %s" % info, shot=False)
    j.check(re.search(r"BD-J titles\s*: 1", info), "bd_info finds a BD-J title: %s" % info, shot=False)
    streams = sorted(os.listdir(os.path.join(bluray, "BDMV", "STREAM")))
    j.check(streams, "the Blu-ray holds streams", shot=False)
    # The menu page's stream: the one whose first picture names the disc.
    failures = []
    for name in streams:
        try:
            menu_reads(j, os.path.join(bluray, "BDMV", "STREAM", name), "bdmenu-" + name.split(".")[0], (1920, 1080))
            break
        except journey.JourneyFailure as e:
            failures.append(str(e).split("\n")[0])
    else:
        j.fail_now("no Blu-ray stream shows the menu: %s" % failures, shot=False)
    j.kill()


journey.main(run)
