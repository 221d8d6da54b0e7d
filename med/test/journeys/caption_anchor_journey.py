"""A caption set over a picture stays over it while pictures are inserted and removed elsewhere: a slide
clicked and the Add button insert a picture after that slide, twice, then another slide is deleted; the saved
project is read back each time for the slides' order and the caption's time. A caption over a crossfade,
from its start, keeps its length when a photo is added after that slide, stays over the crossfade when the
slide before it is dragged past the last, after Ctrl+Z and Ctrl+Y and when another slide is deleted; one over
the closing credits stays over them."""
import os
import time

import journey
import wizard

MAIN = journey.TITLE


def run(j):
    photos = j.photos(5)
    path = os.path.join(j.home, "Documents", "anchor.flmprj")
    # Slides at 0-4.5, 6-10.5 and 12-16.5 s with crossfades between; the caption over the first.
    j.write_project(path, photos[:3], duration=4.5, caption=(0.0, 4.5, "Over one"))
    j.start("-open", path)
    main = j.window(MAIN + " - ", timeout=30)
    time.sleep(1.5 * journey.SCALE)
    folder = os.path.dirname(photos[0])

    def save(label):
        j.save(main, label)
        return j.slides_and_captions(path)

    def insert_after(n, row):
        """Slide n (from 0) clicked, then Add with the file list's row."""
        j.press(j.items(main, "PictureItem", count=n + 1)[n])
        time.sleep(0.5 * journey.SCALE)
        before = j.names()
        j.press(j.control(main, name="MovieAddButton"))
        wizard.choose_files(j, before, folder, row=row)

    names, texts = j.slides_and_captions(path)
    j.assert_equal(texts, [(0.0, 4.5)], "the caption as written")
    # The caption's Subtitle element dialog (its bar's menu, Edit) closed with OK: its sliders round to a tenth
    # and to whole seconds, but the values left alone stay as they were (the 0.75 s fade is not 0 s).
    bar = j.items(main, "SubtitleItem")[0]
    j.press(bar)
    time.sleep(0.5 * journey.SCALE)
    j.at_screen(*bar["point"], button=3)
    time.sleep(0.7 * journey.SCALE)
    j.key("Down", "Down", "Down", "Return")
    dialog = j.window("Subtitle element", timeout=10)
    j.press(j.control(dialog, name="OkButton"))
    j.gone("Subtitle element")
    j.save(main, "the Subtitle element dialog's OK")
    j.assert_equal([(s.get("duration"), s.get("fadeduration")) for s in j.project(path).iter("subtitle")],
                   [("4.500000", "0.750000")], "the caption's length and fade after the Subtitle element dialog's OK")

    insert_after(0, 3)
    names, texts = save("first insertion")
    j.assert_equal(names, ["photo01.jpg", "photo04.jpg", "photo02.jpg", "photo03.jpg"],
                   "the picture inserted after the clicked first slide")
    j.assert_equal(texts, [(0.0, 4.5)], "the caption still over the first slide after the insertion")

    insert_after(2, 4)
    names, texts = save("second insertion")
    j.assert_equal(names, ["photo01.jpg", "photo04.jpg", "photo02.jpg", "photo05.jpg", "photo03.jpg"],
                   "the picture inserted after the clicked third slide")
    j.assert_equal(texts, [(0.0, 4.5)], "the caption still over the first slide after the second insertion")

    # Another slide deleted: the caption stays.
    j.press(j.items(main, "PictureItem", count=2)[1])
    time.sleep(0.3)
    j.key("Delete")
    names, texts = save("deletion")
    j.assert_equal(names, ["photo01.jpg", "photo02.jpg", "photo05.jpg", "photo03.jpg"], "the slides after Delete")
    j.assert_equal(texts, [(0.0, 4.5)], "the caption still over the first slide after the deletion")

    # Another project loaded: the caption starts where the first slide ends, over the crossfade after it; a
    # second one lies over the closing credits (16.5 to 19.5 s).
    other = os.path.join(j.home, "Documents", "crossfade.flmprj")
    j.write_project(other, photos[:3], duration=4.5, caption=(4.5, 1.5, "Over the fade"), credits=(3.0, ["The End"]))
    with open(other, encoding="utf-8") as f:
        text = f.read()
    first = text[text.index("  <subtitle "):text.index("</subtitle>") + len("</subtitle>")]
    second = first.replace('fromposition="4.500000"', 'fromposition="17.500000"')
    with open(other, "w", encoding="utf-8") as f:
        f.write(text.replace(first, first + "\n" + second))
    j.file_menu("Load project")
    j.gtk_file("Load project", other)
    main = j.window(other, timeout=30)

    def check(label, expected_names, expected_texts):
        j.save(main, label)
        names, texts = j.slides_and_captions(other)
        j.assert_equal(names, expected_names, "the slides after " + label)
        j.assert_equal(texts, expected_texts, "the captions after " + label)

    # A photo added after the first slide: the caption keeps its length over the crossfade, not stretched
    # over the new photo; Ctrl+Z takes the photo back.
    insert_after(0, 3)
    check("a photo added after the first slide", ["photo01.jpg", "photo04.jpg", "photo02.jpg", "photo03.jpg"],
          [(4.5, 1.5), (23.5, 1.5)])
    j.key("ctrl+z", window=main)
    check("Ctrl+Z of the addition", ["photo01.jpg", "photo02.jpg", "photo03.jpg"], [(4.5, 1.5), (17.5, 1.5)])
    slides = j.items(main, "PictureItem", count=3)
    last = slides[-1]
    # Past the last slide's right end: the first slide becomes the last and takes its crossfade along.
    j.drag(slides[0]["point"], (last["rect"][0] + last["rect"][2] + 40, last["point"][1]))
    moved = ["photo02.jpg", "photo03.jpg", "photo01.jpg"]

    # The crossfade now lies from 10.5 s, before the moved slide; the credits stay from 16.5 s.
    check("the first slide dragged past the last", moved, [(10.5, 1.5), (17.5, 1.5)])
    j.key("ctrl+z", window=main)
    check("Ctrl+Z of the drag", ["photo01.jpg", "photo02.jpg", "photo03.jpg"], [(4.5, 1.5), (17.5, 1.5)])
    j.key("ctrl+y", window=main)
    check("Ctrl+Y of the drag", moved, [(10.5, 1.5), (17.5, 1.5)])
    # The first slide deleted with its crossfade: the one under the caption comes 6 s earlier, the credits too.
    j.press(j.items(main, "PictureItem", count=3)[0])
    time.sleep(0.3)
    j.key("Delete")
    check("the first slide deleted", ["photo03.jpg", "photo01.jpg"], [(4.5, 1.5), (11.5, 1.5)])

    j.key("ctrl+q", window=main)
    j.assert_equal(j.ended(), 0, "Ctrl+Q ends the program with 0")


journey.main(run)
