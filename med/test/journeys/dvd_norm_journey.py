"""Produce a DVD folder through the produce wizard for a PAL project while the user's locale is en_US (whose
country would choose NTSC): the TV-System page shows the chosen "automatic" tile highlighted and lets the user
go Back; with "automatic" kept the project's own norm decides, so lsdvd reads a PAL title of 720x576 at 25
frames a second, with a chapter at each of the four slides."""
import os
import re
import subprocess

import journey
import produce_wizard

PRODUCES = True
TILES = {"automatic": (80, 261), "PAL": (305, 261), "NTSC": (508, 261)}   # the middles of the TV-System tiles
CHOSEN = "#3D85E0"   # the chosen tile's frame
BACK = (487, 502)


def framed(j, w, name, label):
    """The share of the tile's picture (140 x 140 around its middle) in the chosen frame's blue."""
    x, y = TILES[name]
    picture = j.crop(w.shot(label), x - 70, y - 70, 140, 140, label="%s-%s" % (label, name))
    return float(subprocess.run(["convert", picture, "-fuzz", "12%", "-fill", "black", "+opaque", CHOSEN, "-fill",
                                 "white", "-opaque", CHOSEN, "-colorspace", "Gray", "-format", "%[fx:mean]", "info:"],
                                capture_output=True, text=True, timeout=60, check=True).stdout)


def run(j):
    # A US user: the country's telephone code 1 would make the disc NTSC.
    j.env["LC_ALL"] = "en_US.UTF-8"
    photos = j.photos(4)
    project = j.write_project(os.path.join(j.home, "Documents", "holiday.flmprj"), photos, duration=4.5,
                              kenburns=((0, 0, 0), (0, 0, 0)))
    main = produce_wizard.open_project(j, project, 4)

    w = produce_wizard.ProduceWizard(j, main)
    w.page("What would you like to create")
    w.click(produce_wizard.MODES["Burn a disc"])
    w.page("Target format")
    w.click(produce_wizard.FORMATS["DVD"])
    w.next("TV-System")
    # The chosen tile stands out in its frame, the others have none; the page can be left backwards.
    shares = {name: framed(j, w, name, "tv") for name in TILES}
    print("blue frame shares: %r" % shares)
    j.check(shares["automatic"] > 0.05 and shares["PAL"] < 0.01 and shares["NTSC"] < 0.01,
            "the chosen tile, automatic, is framed, the others not (%r)" % shares)
    back = j.control(w.window, id=5107)
    j.check(back["enabled"], "Back is enabled on the TV-System page: %r" % back)
    w.click(BACK)
    w.page("Target format")
    w.next("TV-System")

    folder = os.path.join(j.home, "Videos", "dvd")
    w.next("Select folder")
    produce_wizard.produce_into_new_folder(j, w, folder)
    progress = j.window("Producing the disc", exact=True, timeout=15)

    def ready():
        label = next((c.get("label", "") for c in j.window_map(progress)["controls"] if c.get("name") == "MessageLabel"), "")
        return label if ("ready" in label or "could not" in label or "aborted" in label) else None
    text = j.wait("the disc folder to be ready", ready, timeout=150)
    j.check("ready" in text, "the disc dialog says %r" % text)

    listing = subprocess.run(["lsdvd", "-x", folder], capture_output=True, text=True, timeout=60).stdout
    title = listing[listing.find("Title: 01"):]
    j.check(re.search(r"Format: PAL", title) and re.search(r"Width: 720, Height: 576", title),
            "lsdvd reads a PAL title of 720x576: %s" % title[:400], shot=False)
    j.check(re.search(r"FPS: 25\.00", title), "the title runs at 25 frames a second: %s" % title[:400], shot=False)
    chapters = re.findall(r"Chapter: (\d+), Length: (\d+):(\d+):(\d+\.\d+)", listing)
    print("chapters: %r" % chapters)
    j.assert_equal(len(chapters), 4, "the DVD's chapters, one at each slide")
    j.kill()


journey.main(run)
