"""The new-project wizard and the program's own file dialog, as a user meets them.

The wizard draws its pages itself (dark skinned tiles expose no text to X): its Next, Back and Cancel are
found where the program's control map says they are, the page's tiles by their place in the 640 x 606
window (checked), and every step checks that the page it expects is shown (its header, read by OCR on the
light band, or its pixels)."""
import time

import journey

TITLE = "New project"
SIZE = (640, 606)
NEXT = (577, 583)          # Next, and Finish on the last page
BACK = (472, 583)
CANCEL = (367, 583)
SIMPLE_PROJECT = (215, 165)
THEMES = {"No Theme": (74, 225), "Classic": (212, 225), "Corner logos": (352, 225), "Lower third": (491, 225)}
ADD_MUSIC = (424, 84)
TRANSITIONS = (115, 432)
TRANSITION_BOX = (10, 412, 210, 40)
# Entries of the transition list below "Random", in the order shown.
TRANSITION_ORDER = ["Random", "Random from: Shape", "Random from: Fade", "Random from: 3D", "Random from: Slide",
                    "Blinds", "Checkerboard", "Clock", "Credits", "Crossfade"]
MUSIC_LIST = (15, 96, 385, 250)
ADD_PICTURES = (593, 128)
PICTURE_CELLS = [(80 + 144 * (n % 3), 155 + 115 * (n // 3)) for n in range(6)]
HEADER = (62, 10, 360, 20)   # the page's title line
FILE_NAME = (400, 504)      # the program's file dialog: "File name" and Ok, from its right edge
OK_FROM_RIGHT = 48
LIST_ROW = (300, 77)        # the file list's first row
ROW_HEIGHT = 23
# The wizard's own buttons by their command ids.
BUTTON_IDS = {NEXT: 5106, BACK: 5107, CANCEL: 5101}


class Wizard:
    def __init__(self, j, window):
        self.j = j
        self.window = window
        size = j.size(window)
        j.check(tuple(size) == SIZE, "the wizard is %dx%d, the steps expect %dx%d" % (size + SIZE))

    def click(self, place):
        self.j.focus(self.window)
        if place in BUTTON_IDS:
            self.j.press(self.j.control(self.window, id=BUTTON_IDS[place]))
        else:
            self.j.click(self.window, *place)

    def shot(self, label):
        return self.j.screenshot(label, self.window)

    def header(self):
        """The page's title and line under it, read from the header band."""
        picture = self.j.crop(self.shot("page"), *HEADER, label="header")
        # Light letters on the skin's dark band: inverted, only the darkest pixels are text.
        return " ".join(self.j.ocr(picture, invert=True, threshold=25, line=True).split())

    def page(self, words, timeout=15):
        """Waits until the header names words (the page's title); reading takes a while on a loaded machine."""
        return self.j.wait("the wizard page %r" % words, lambda: journey.reads_as(self.header(), words), timeout)

    def next(self, words):
        self.click(NEXT)
        self.page(words)

    def finish(self):
        self.click(NEXT)

    def simple_project(self, theme):
        """From the first page to the settings page of a simple project with the theme (a THEMES name)."""
        self.page("What would you like to do")
        self.click(SIMPLE_PROJECT)
        self.page("Select theme")
        self.click(THEMES[theme])
        self.next("Select slideshow mode")
        self.next("Settings")

    def choose_transition(self, name):
        """Opens the transition list and walks to name by keyboard; the box then shows it. Where the list
        opens with its highlight depends on the toolkit: what the box shows after a walk sets the next."""
        def box():
            # Light letters on the skin's grey face.
            return self.j.ocr(self.j.crop(self.shot("transition"), *TRANSITION_BOX, label="box"), invert=True,
                              threshold=40).lower()

        def walk(steps):
            before = self.j.names()
            self.click(TRANSITIONS)
            # The keys go to the list once it is open.
            self.j.new_window(before, timeout=10)
            for _ in range(abs(steps)):
                self.j.key("Down" if steps > 0 else "Up")
            self.j.key("Return")
            self.j.wait("the transition list closed", lambda: set(self.j.names()) <= set(before), timeout=10)

        walk(TRANSITION_ORDER.index(name))
        for _ in range(2):
            text = box()
            if name.lower() in text:
                return
            # The entry shown, the longest name that matches first ("Random from: Fade" before "Random").
            shown = [t for t in sorted(TRANSITION_ORDER, key=len, reverse=True) if t.lower() in text]
            if not shown:
                break
            walk(TRANSITION_ORDER.index(name) - TRANSITION_ORDER.index(shown[0]))
        self.j.wait("the transition box to show %r" % name, lambda: name.lower() in box())


def choose_files(j, before, folder, row=None, file_type=None):
    """The program's own file dialog (a window without a title): the folder typed into "File name" and
    opened with Enter, then the file list's row (counted from 0, in the shown order) or, without one, every
    file (Ctrl+A) taken with Ok. A typed file name is not taken: the list is used as a user does.
    file_type chooses the n-th entry of "Files of type" first (0 is the one shown)."""
    dialog = j.new_window(before, timeout=10, min_width=600)
    x, y, width, height = j.geometry(dialog)
    j.focus(dialog)
    if file_type:
        j.click(dialog, FILE_NAME[0], height - 23)
        j.key("alt+Down")
        time.sleep(0.5 * journey.SCALE)
        for _ in range(file_type):
            j.key("Down")
        j.key("Return")
    j.click(dialog, FILE_NAME[0], height - (575 - FILE_NAME[1]))
    j.key("ctrl+a")
    j.type(folder.rstrip("/") + "/")
    j.key("Return")
    time.sleep(1.0 * journey.SCALE)
    if row is None:
        j.click(dialog, LIST_ROW[0], LIST_ROW[1])
        j.key("ctrl+a")
    else:
        j.click(dialog, LIST_ROW[0], LIST_ROW[1] + ROW_HEIGHT * row)
    time.sleep(0.5 * journey.SCALE)
    j.click(dialog, width - OK_FROM_RIGHT, height - (575 - 500))
    j.wait("the file dialog to close", lambda: dialog not in j.names(), timeout=10)
