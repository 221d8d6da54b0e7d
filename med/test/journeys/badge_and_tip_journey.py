"""Two small pictures over buttons, as a user sees them on the screen: the new-project wizard's "+" button shows how
many pictures a fixed-length show still wants as a whole disc with the number on it, inside the button and clear of
its "+"; in Picture settings the Ken Burns template under the pointer is named in a tip as wide as its name, not
an empty strip over the tile."""
import os
import subprocess
import time

import journey
import produce_wizard
import wizard

FIXED_LENGTH = (529, 165)
# Picture settings: the Ken Burns page and its first template ("Zoom in").
KEN_BURNS_PAGE = (64, 243)
FIRST_TEMPLATE = (715, 331)


def pixels(picture, box):
    """(x, y, r, g, b) of box in picture, x and y in the picture."""
    x, y, w, h = box
    raw = subprocess.run(["convert", picture, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-depth", "8", "rgb:-"],
                         capture_output=True, check=True, timeout=30).stdout
    return [(x + i % w, y + i // w, raw[3 * i], raw[3 * i + 1], raw[3 * i + 2]) for i in range(len(raw) // 3)]


def run(j):
    photos = j.photos(2)
    # The wizard: a fixed-length show asks for pictures; the "+" button counts the missing ones.
    j.start()
    j.window(journey.TITLE, timeout=30)
    w = wizard.Wizard(j, j.window(wizard.TITLE, timeout=30))
    w.page("What would you like to do")
    w.click(wizard.SIMPLE_PROJECT)
    w.page("Select theme")
    w.click(wizard.THEMES["No Theme"])
    w.next("Select slideshow mode")
    w.click(FIXED_LENGTH)
    w.next("Settings")
    w.next("Add files")
    add = j.in_window(w.window, j.control(w.window, name="AddElement")["seen"])
    x, y, width, height = add
    # The badge lies right of the button's "+": its white disc, and the blue number on it.
    corner = (x + width * 2 // 3, y, width - width * 2 // 3, height)

    def badge():
        seen = pixels(w.shot("add-button"), corner)
        disc = [(px, py) for px, py, r, g, b in seen if min(r, g, b) > 235]
        number = [(px, py) for px, py, r, g, b in seen if b > 180 and r < 90 and 110 < g < 200]
        return disc and number and (disc, number)
    disc, number = j.wait("the badge on the \"+\" button", badge)
    xs, ys = [p[0] for p in disc], [p[1] for p in disc]
    box = (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)
    print("add button %r, badge disc %r, %d pixels of its number" % (add, box, len(number)))
    j.check(box[0] + box[2] < x + width and box[1] + box[3] < y + height,
            "the badge %r lies inside the button %r, not cut at its edges" % (box, add))
    j.check(abs(box[2] - box[3]) <= 2 and box[2] >= 12, "the badge is a whole disc: %r" % (box,))
    j.check(all(box[0] <= px < box[0] + box[2] and box[1] <= py < box[1] + box[3] for px, py in number),
            "the number stands on the disc")
    j.kill()

    # Picture settings: the pointer on a Ken Burns template names it in a tip.
    path = j.write_project(os.path.join(j.home, "Documents", "tip.flmprj"), photos, kenburns=((0, 0, 0), (0, 0, 0)))
    main = produce_wizard.open_project(j, path, 2)
    dialog = j.picture_settings(main)
    j.click(dialog, *KEN_BURNS_PAGE)
    j.control(dialog, class_="CKenBurnsEffectList")  # the page's templates in sight
    j.click(dialog, *FIRST_TEMPLATE)
    origin = j.window_map(dialog)["origin"]
    pointer = (origin[0] + FIRST_TEMPLATE[0], origin[1] + FIRST_TEMPLATE[1])
    j.at_screen(pointer[0] + 2, pointer[1] + 1)

    def tip():
        # The tip is a window of its own above the dialog: the whole screen shows it.
        shot = j.screenshot("tip")
        area = j.crop(shot, pointer[0] + 8, pointer[1] - 24, 160, 26, label="tip", scale=2)
        return journey.reads_as(j.ocr(area, invert=True, line=True), "Zoom in")
    j.wait("a tip naming \"Zoom in\" beside the pointer", tip)
    j.kill()


journey.main(run)
