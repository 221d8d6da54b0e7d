"""Files the start wizard cannot take are named, never dropped in silence: a clip's path typed into the
picture dialog, and a picture name that does not exist, each get a box naming the file (the clip's box says
which picture formats a slideshow takes and that it takes no clips); a broken picture
among two photos is named when the wizard has finished, and stands on the time line as a dummy beside the two."""
import os
import time

import journey
import wizard

MAIN = journey.TITLE


def type_into_dialog(j, w, path):
    """The picture dialog opened from the wizard, the path typed into "File name" and Ok."""
    before = j.names()
    w.click(wizard.ADD_PICTURES)
    dialog = j.new_window(before, timeout=10, min_width=600)
    x, y, width, height = j.geometry(dialog)
    j.focus(dialog)
    j.click(dialog, wizard.FILE_NAME[0], height - (575 - wizard.FILE_NAME[1]))
    j.key("ctrl+a")
    j.type(path)
    time.sleep(0.3 * journey.SCALE)
    j.click(dialog, width - wizard.OK_FROM_RIGHT, height - (575 - 500))
    j.wait("the file dialog to close", lambda: dialog not in j.names(), timeout=10)


def box_naming(j, title, name, says=()):
    """The message box titled title names the file name and says the words of says; Return closes it."""
    box = j.window(title, timeout=15)
    # OCR may misread the dot: the name's stem is enough.
    stem = name.split(".")[0].lower()
    read = lambda: j.ocr(j.screenshot("box", box), invert=True).lower().replace(" ", "")
    j.wait("the box %r naming %s" % (title, name), lambda: stem in read(), timeout=10)
    for words in says:
        j.wait("the box %r saying %r" % (title, words), lambda: words.lower().replace(" ", "") in read(), timeout=10)
    j.key("Return", window=box)
    j.gone(title)


def run(j):
    photos = j.photos(2)
    clip = j.clip(seconds=2)
    broken = os.path.join(os.path.dirname(photos[0]), "broken.jpg")
    with open(broken, "w") as f:
        f.write("not a picture")
    j.start()
    main = j.window(MAIN, timeout=30)
    w = wizard.Wizard(j, j.window(wizard.TITLE, timeout=30))
    time.sleep(2.5 * journey.SCALE)
    w.simple_project("No Theme")
    w.next("Add files")

    type_into_dialog(j, w, clip)
    box_naming(j, "Files not added", "clip.mp4", says=("these formats", "JPEG", "TIFF", "no video clips"))
    type_into_dialog(j, w, os.path.join(os.path.dirname(photos[0]), "gone.jpg"))
    box_naming(j, "Error while opening", "gone.jpg")

    # The folder's three pictures: the broken one is found out while the time line is made.
    before = j.names()
    w.click(wizard.ADD_PICTURES)
    wizard.choose_files(j, before, os.path.dirname(photos[0]))
    time.sleep(1 * journey.SCALE)
    w.next("Preview")
    w.finish()
    j.gone(wizard.TITLE, timeout=20)
    main = j.window(MAIN + " - ", timeout=20)
    # The broken one stands in the show as a dummy, as a missing picture does, and the box names it.
    box_naming(j, "Missing images", "broken.jpg")
    j.wait("the status bar to say Itemcount: 3", lambda: j.status_items(main) == 3, timeout=15)
    j.assert_equal(len(j.items(main, "PictureItem", count=1)), 2, "the two photos on the time line beside the dummy")
    # The show is not kept: the program goes without the Quit question, which other journeys walk.
    j.kill()


journey.main(run)
