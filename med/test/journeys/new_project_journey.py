"""A newcomer's first slideshow in the new-project wizard: the Classic theme, an MP3, crossfades and
12 photos (one portrait, one stored lying with EXIF orientation 6, one PNG with alpha); then the time
line holds them, the saved project keeps the song's analysed volume factor, and the preview plays."""
import os
import subprocess
import time

import journey
import wizard

MAIN = journey.TITLE
ALL_FILES = 3           # "All files (*.*)" below "All supported files", "Image files" and "Audio files"


def run(j):
    photos = j.photos(12)
    song = j.mp3(seconds=60)
    clip = j.clip(seconds=10)
    j.start()
    main = j.window(MAIN, timeout=30)
    w = wizard.Wizard(j, j.window(wizard.TITLE, timeout=30))
    # The wizard opens over the main window and has the keys, also once the main window has come up.
    time.sleep(2.5 * journey.SCALE)
    j.wait("the wizard active and above the main window",
           lambda: j.active() == w.window and j.on_top(w.window, main))
    w.simple_project("Classic")

    # The song through the program's own file dialog: it is listed with its length.
    before = j.names()
    w.click(wizard.ADD_MUSIC)
    wizard.choose_files(j, before, os.path.dirname(song), row=0)
    j.wait("the song listed with its length 01:00", lambda: "01:00" in j.ocr(
        j.crop(w.shot("music"), *wizard.MUSIC_LIST, label="list"), invert=True, threshold=30), timeout=15)
    w.choose_transition("Crossfade")
    w.next("Add files")

    before = j.names()
    w.click(wizard.ADD_PICTURES)
    wizard.choose_files(j, before, os.path.dirname(photos[0]))

    def thumbnails():
        shot = w.shot("pictures")
        cells = [j.crop(shot, x - 57, y - 43, 114, 86, label="cell%d" % n) for n, (x, y) in enumerate(wizard.PICTURE_CELLS)]
        return all(j.luma(cell)[1] > 20 for cell in cells) and shot
    shot = j.wait("six thumbnails with pictures in them", thumbnails, timeout=20)
    # Photo 5 is stored lying; shown upright its black band is on top and it is taller than wide. Its
    # turned thumbnail may replace a first one a moment later.
    x, y = wizard.PICTURE_CELLS[4]

    def upright():
        now = w.shot("pictures")
        top, bottom = j.crop(now, x - 20, y - 38, 40, 8, label="top"), j.crop(now, x - 20, y + 25, 40, 8, label="bottom")
        return j.luma(top)[0] < 60 and j.luma(bottom)[0] > 120
    j.wait("photo 5 shown upright (its band on top)", upright, timeout=10)
    w.next("Preview")
    w.finish()
    j.gone(wizard.TITLE, timeout=20)
    main = j.window(MAIN + " - ", timeout=20)

    def status():
        return j.status_items(main) == 12
    j.wait("the status bar to say Itemcount: 12", status, timeout=15)
    # The pictures' row of the time line, as the program lays it out (without the scroll bar at its right).
    pictures = j.items(main, "PictureItem", count=1)
    row = next(r for r in j.rows(main) if r["row"] == pictures[0]["row"])
    x, y, w, h = j.in_window(main, row["rect"])
    timeline = j.crop(j.screenshot("timeline", main), x, y, w - 30, h, label="row")
    j.check(j.luma(timeline)[1] > 30, "the time line shows the pictures' thumbnails")

    # Saved, the song keeps the factor its analysis gave it, evening the quiet tone out: not the -1 of a
    # factor never asked for, nor an unchanged 1.
    saved = os.path.join(j.home, "Documents", "first.flmprj")
    j.file_menu("Save project as...", main)
    j.gtk_file("Save project", saved)
    main = j.window(saved, timeout=20)
    factors = [float(m.get("volumeFactor")) for m in j.project(saved).iter("music")]
    print("the song's volume factor: %r" % factors)
    j.check(len(factors) == 1 and 1 < factors[0] <= 2, "the saved song's volume factor is its analysis': %r" % factors,
            shot=False)

    # A clip picked under "All files" is of a kind the slideshow does not take: named at once, not lost.
    before = j.names()
    j.press(j.control(main, name="MovieAddButton"))
    wizard.choose_files(j, before, os.path.dirname(clip), row=0, file_type=ALL_FILES)
    box = j.window("Error while opening", timeout=15)
    j.check("clip.mp4" in j.ocr(j.screenshot("refused", box)), "the box names clip.mp4")
    j.key("Return", window=box)
    j.gone("Error while opening")
    j.wait("the status bar still to say Itemcount: 12", status, timeout=15)

    # Space plays: the picture changes and the time line moves on under the cursor. A click on the time
    # line's free band below its ruler gives it the keys.
    rows = j.rows(main)
    ruler_at = next(n for n, r in enumerate(rows) if "TimelineRow" in r["kind"])
    j.press({"rect": rows[ruler_at + 1]["rect"]})
    j.key("space")
    time.sleep(1)
    first = j.screenshot("playing", main)
    # Five seconds on, another picture is shown (each lasts 3.5 s and a crossfade).
    time.sleep(5)
    later = j.screenshot("playing-later", main)
    # The canvas's panel above the time line, and the ruler without the scroll bar.
    preview = j.in_window(main, j.control(main, name="VideoPanel")["seen"])
    x, y, w, h = j.in_window(main, rows[ruler_at]["rect"])
    ruler = (x, y, w - 30, h)
    similarity = j.ssim(j.crop(first, *preview, label="p"), j.crop(later, *preview, label="p"))
    j.check(similarity < 0.9, "the preview's picture changes while playing (SSIM %.2f)" % similarity)
    # The plain ruler changes only where the thin cursor was and is: count the pixels that changed.
    moved = subprocess.run(["compare", "-metric", "AE", "-fuzz", "10%", j.crop(first, *ruler, label="r"),
                            j.crop(later, *ruler, label="r"), "null:"], capture_output=True, text=True).stderr
    j.check(float(moved.split()[0] or 0) > 40, "the time line's position moves on while playing (%s pixels changed)" % moved)
    j.key("space")

    # Every adding run marks the project changed, even one that added nothing: Quit asks, Yes ends.
    j.quit(main)
    j.key("Return", window=j.window("Close window?", timeout=10))
    j.assert_equal(j.ended(), 0, "Quit ends the program with")
    # The first show under the window manager lays the side panel out without complaints.
    j.quiet()


journey.main(run)
