"""The produce wizard ("Encoding"), as a user meets it from the main window's Produce button.

Its pages are drawn by the program (mode tiles, format and profile lists with icons), so they are reached
by place in the 635 x 527 window (checked); the main window's Produce button and the wizard's Next are
found where the program's control map says they are. Each step waits until the page's header, black on
the light band, names the page it expects."""
import glob
import os

import journey

TITLE = "Encoding"
SIZE = (635, 527)
PRODUCE_BUTTON = "DivadAvidavFooterPanel_EncodeButton"   # the main window's "Produce slideshow" button
NEXT = (571, 502)                      # Next, and Produce on the last page
NEXT_ID = 5106
HEADER = (62, 10, 380, 20)
MODES = {"Create file": (160, 160), "Burn a disc": (474, 160)}
FORMATS = {"MP4 video": (92, 210), "DVD": (48, 105), "Blu-ray": (48, 210)}   # the format list's entries
PROFILES = {"MP4 HD": (362, 210)}      # the profile list of the chosen format
TARGET = (290, 105)                    # "Target file"
DISC_CLOSE_FROM_BOTTOM_RIGHT = (55, 84)   # the disc dialog's Close button


def open_project(j, project, items):
    """Starts the program with -open project and gives its main window once the project's items are in."""
    j.start("-open", project)
    main = j.window(journey.TITLE + " - ", timeout=30)
    j.window(os.path.basename(project), timeout=15)

    j.wait("the status bar to say Itemcount: %d" % items, lambda: j.status_items(main) == items, timeout=15)
    return main


class ProduceWizard:
    def __init__(self, j, main):
        self.j = j
        j.focus(main)
        j.press(j.control(main, name=PRODUCE_BUTTON))
        try:
            self.window = j.window(TITLE, exact=True, timeout=4)
        except journey.JourneyFailure:
            # The button takes clicks only once the window has laid out its footer.
            j.focus(main)
            j.press(j.control(main, name=PRODUCE_BUTTON))
            self.window = j.window(TITLE, exact=True, timeout=10)
        size = tuple(j.size(self.window))
        j.check(size == SIZE, "the produce wizard is %dx%d, the steps expect %dx%d" % (size + SIZE))

    def click(self, place):
        self.j.focus(self.window)
        if place == NEXT:
            self.j.press(self.j.control(self.window, id=NEXT_ID))
        else:
            self.j.click(self.window, *place)

    def shot(self, label):
        return self.j.screenshot(label, self.window)

    def header(self):
        picture = self.j.crop(self.shot("page"), *HEADER, label="header")
        return " ".join(self.j.ocr(picture, threshold=25, line=True).split())

    def page(self, words, timeout=15):
        return self.j.wait("the produce wizard page %r" % words, lambda: journey.reads_as(self.header(), words), timeout)

    def next(self, words):
        """Next, and the page that follows; a click that did not land is given once more."""
        self.click(NEXT)
        try:
            self.page(words, timeout=4)
        except journey.JourneyFailure:
            self.click(NEXT)
            self.page(words)

    def target(self, path):
        self.click(TARGET)
        self.j.key("ctrl+a")
        self.j.type(path)

    def produce(self):
        self.click(NEXT)


def refused(j, title, words, what):
    """The box of that title reads as words (what says so); Return closes it."""
    box = j.window(title, exact=True, timeout=15)
    text = " ".join(j.ocr(j.screenshot("refused", box), invert=True).split())
    j.check(journey.reads_as(text, words), "%s: %r" % (what, text))
    j.key("Return", window=box)
    j.gone(title)


def best_quality(j, w):
    """The quality slider of the Filesize page pushed to its right end: a click near the end, then End."""
    slider = j.control(w.window, name="QualitySlider")
    x, y, width, height = slider.get("seen", slider["rect"])
    j.at_screen(x + width - 4, y + height // 2)
    j.key("End")
    w.shot("best-quality")


def produce_mp4_hd(j, main, movie, best=False):
    """Produce > Create file > MP4 video > MP4 HD into movie, through every page (with best, at the quality
    slider's end); gives the wizard."""
    w = ProduceWizard(j, main)
    w.page("What would you like to create")
    w.click(MODES["Create file"])
    w.page("Target format")
    w.click(FORMATS["MP4 video"])
    w.click(PROFILES["MP4 HD"])
    w.next("Filesize")
    if best:
        best_quality(j, w)
    w.next("Select file")
    w.target(movie)
    w.produce()
    return w


def produce_over_old_movie(j, main, old):
    """Writes the bytes old as Videos/holiday.mp4, then produces MP4 HD over it, answering Yes when asked to
    overwrite; gives the movie's path."""
    videos = os.path.join(j.home, "Videos")
    os.makedirs(videos, exist_ok=True)
    movie = os.path.join(videos, "holiday.mp4")
    with open(movie, "wb") as f:
        f.write(old)
    produce_mp4_hd(j, main, movie)
    question = j.window("Overwrite file", exact=True, timeout=15)
    j.key("Return", window=question)   # Yes
    j.gone("Overwrite file")
    return movie


def disc_folder_page(j, main, kind):
    """The wizard from the main window's Produce button to the folder page of a disc of that kind; a DVD
    asks for its TV system first, and the automatic choice stays."""
    w = ProduceWizard(j, main)
    w.page("What would you like to create")
    w.click(MODES["Burn a disc"])
    w.page("Target format")
    w.click(FORMATS[kind])
    w.click(NEXT)
    if j.wait("the TV system or folder page", lambda: (lambda h: journey.reads_as(h, "TV-System") and "tv" or
                                                         journey.reads_as(h, "Select folder") and "folder")(w.header()),
              timeout=15) == "tv":
        w.next("Select folder")
    return w


def produce_into_new_folder(j, w, folder):
    """From the folder page: the new folder as the target, Next, Yes when asked to make it, Produce."""
    w.target(folder)
    before = j.names()
    w.click(NEXT)
    question = j.new_window(before, timeout=10)
    j.key("Return", window=question)   # Yes, make the folder
    w.page("Disc settings")
    w.produce()

def produce_disc(j, main, kind, folder):
    """A disc of that kind made through the wizard into the new folder, the dialog closed once it says it is ready."""
    w = disc_folder_page(j, main, kind)
    w.target(folder)
    before = j.names()
    w.click(NEXT)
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
    j.click(progress, width - DISC_CLOSE_FROM_BOTTOM_RIGHT[0], height - DISC_CLOSE_FROM_BOTTOM_RIGHT[1])
    j.gone("Producing the disc")


def encoding_dialog(j):
    """The controls of the shown encoding dialog by name, or None: the window with the Abort button and the
    file's label (the status window of the pictures' preparation has an Abort button too). Looked up afresh
    each time: the dialog is shown again for its close state."""
    for window in j.control_map()["windows"]:
        controls = {c.get("name"): c for c in window["controls"]}
        if "AbortButton" in controls and "FilenameLabel" in controls:
            return controls
    return None


def wait_until_encoding(j):
    """Waits until the pictures have reached the encoder's work folder: the encoding is under way."""
    cache = os.path.join(j.home, "cache", "frameloom")

    def encoding():
        return any(os.path.getsize(p) > 0 for p in glob.glob(os.path.join(cache, "**", "video0.*"), recursive=True)
                   if os.path.isfile(p))
    j.wait("the encoding to be under way", encoding, timeout=60)


def abort_encoding(j):
    """Abort in the encoding dialog; gives the dialog's controls once it says "Creation canceled"."""
    j.press(encoding_dialog(j)["AbortButton"])

    def canceled():
        controls = encoding_dialog(j)
        return controls and controls["FilenameLabel"].get("label") == "Creation canceled" and controls
    return j.wait("the dialog to say Creation canceled", canceled, timeout=30)
