"""Keys and clicks that edit what is on the time line: with a menu open (F10) the arrows move between the
menus and their entries and the chosen slide stays as it was; Edit opens the first of two chosen slides and
a credits item, whose wizard Escape closes; a double click on a caption opens its editor each time; a click
into the Text Editor's empty box and typing keeps the letters in order; the credits wizard's Text Editor
shows the title readable, puts the caret where it is clicked and stays in front of the wizard. Every edit
is read back from the saved project, with Ctrl+Z and Ctrl+Y."""
import os
import time

import journey

MAIN = journey.TITLE
NEW_TEXT = 6205        # the canvas's "New text" tile, by its command
TITLE = "The End"


def run(j):
    photos = j.photos(3, scale=0.4)
    path = j.write_project(os.path.join(j.home, "Documents", "keys.flmprj"), photos, duration=4.0,
                           caption=(1.0, 2.0, "Hello"), credits=(6.0, [TITLE, "Ann"]))
    j.start("-open", path)
    main = j.window(path, timeout=30)

    def slides():
        return j.items(main, "PictureItem", count=3)

    def project():
        return j.project(path)

    def rotations():
        return [float(p.get("rotation")) for p in project().iter("picture")]

    def captions():
        return journey.plain_texts(project().find("subtitles"))

    def credits_lines():
        return [t for t in journey.plain_texts(next(project().iter("credits"))) if t.strip()]

    def ok(editor):
        width, height = j.size(editor)
        j.click(editor, width - 143, height - 23)
        j.gone("Text Editor")

    def undo_and_redo(label, read, before, after):
        """Ctrl+Z of the edit, then Ctrl+Y, each read back from the saved project."""
        j.key("ctrl+z", window=main)
        j.save(main, "Ctrl+Z of " + label)
        j.assert_equal(read(), before, "after Ctrl+Z of " + label)
        j.key("ctrl+y", window=main)
        j.save(main, "Ctrl+Y of " + label)
        j.assert_equal(read(), after, "after Ctrl+Y of " + label)

    def open_menu():
        menus = j.window_map(main)["menus"]
        return next((n for n, m in enumerate(menus) if m.get("entries")), None)

    # ---- a menu open takes the arrows
    j.press(slides()[1])
    time.sleep(0.3)
    before = rotations()
    j.focus(main)
    j.key("F10")
    j.wait("F10 opening the File menu", lambda: open_menu() == 0)
    j.key("Right")
    j.wait("Right moving to the Edit menu", lambda: open_menu() == 1)
    j.key("Right")
    j.wait("Right moving to the next menu", lambda: open_menu() == 2)
    j.key("Left", "Left")
    j.wait("Left going back to the File menu", lambda: open_menu() == 0)
    def lit():
        menus = j.window_map(main)["menus"]
        entries = menus[0].get("entries") or []
        return next((e["label"].split("\t")[0] for e in entries if e.get("selected")), None)
    j.key("Down")
    j.wait("Down lighting the first entry", lambda: lit() == "New")
    j.key("Down")
    j.wait("Down moving to the next entry", lambda: lit() == "Load project")
    j.key("Escape", "Escape")
    j.wait("Escape closing the menus", lambda: open_menu() is None)
    time.sleep(0.5 * journey.SCALE)
    j.check(not j.names().get(main, "").endswith("*"), "the project unchanged by the menu's keys: %r"
            % j.names().get(main))
    j.assert_equal(rotations(), before, "the slides' turns after the menu's keys")

    # The arrows without a menu still turn the chosen slide: an edit, undone and redone.
    j.press(slides()[1])
    j.key("Left")
    j.save(main, "slide turned")
    turned = rotations()
    j.check(abs(turned[1] - before[1]) > 1, "Left turned the chosen slide: %r" % turned)
    undo_and_redo("the turn", rotations, before, turned)

    # ---- Edit on what is chosen: the first of two slides, then the credits
    def edit_enabled():
        return j.control(main, name="EditMovieButton").get("enabled")

    j.press(slides()[0])
    time.sleep(0.3)
    x, y = slides()[2]["point"]
    j.x("mousemove", x, y)
    j.x("keydown", "ctrl")
    j.x("click", 1)
    j.x("keyup", "ctrl")
    j.wait("Edit offered for two chosen slides", edit_enabled)
    j.press(j.control(main, name="EditMovieButton"))
    settings = j.window("Picture settings", timeout=10)
    j.key("Escape", window=settings)
    j.gone("Picture settings")

    credits = j.items(main, "CreditsItem")[0]
    j.press(credits)
    j.wait("Edit offered for the credits", edit_enabled)
    j.press(j.control(main, name="EditMovieButton"))
    wizard = j.window("Create credit pages", timeout=10)
    time.sleep(1 * journey.SCALE)
    j.key("Escape", window=wizard)
    j.gone("Create credit pages")
    j.check(not j.names().get(main, "").endswith("*"), "the project unchanged by Edit and Escape")
    warnings = j.error_lines("Warning", "WARNING", "CRITICAL", "Debug")
    j.check(not warnings, "nothing on the error stream:\n" + "\n".join(warnings[:20]), shot=False)

    # ---- a double click on the caption opens its editor, each time
    caption_item = next(i for i in j.items(main, "Subtitle") if i["kind"] == "CTrackListBoxSubtitleItem")
    j.press(caption_item)
    time.sleep(0.5 * journey.SCALE)
    x, y, w, h = next(c for c in j.window_map(main)["controls"] if "tiles" in c)["drawing"]
    for n in range(2):
        j.at_screen(x + w // 2, y + h * 70 // 90, double=True)
        editor = j.window("Text Editor", timeout=10)
        j.key("Escape", window=editor)
        j.gone("Text Editor")
        time.sleep(0.3 * journey.SCALE)

    # ---- a click into the empty box of a new text, then typing: the letters in the order typed
    j.press(j.tile(main, command=NEW_TEXT))
    editor = j.window("Text Editor", timeout=10)
    box = j.control(editor, class_="CRichTextCtrl")
    bx, by, bw, bh = box["seen"]
    j.at_screen(bx + bw // 2, by + bh // 2)
    time.sleep(0.3)
    j.type("Pier at noon")
    time.sleep(0.3)
    ok(editor)
    j.save(main, "new caption")
    j.assert_equal(sorted(captions()), ["Hello", "Pier at noon"], "the captions after the new one")
    undo_and_redo("the new caption", lambda: sorted(captions()), ["Hello"], ["Hello", "Pier at noon"])

    # ---- the credits wizard's Text Editor: the title readable, the caret where clicked, in front
    j.press(j.items(main, "CreditsItem")[0])
    time.sleep(0.3)
    j.press(j.control(main, name="EditMovieButton"))
    wizard = j.window("Create credit pages", timeout=10)
    page = j.control(wizard, class_="CEditor")
    px, py, pw, ph = page["drawing"]
    # The title's box: centred, 20.6 units down the 56.25 of the page.
    j.at_screen(px + pw // 2, py + ph * 20.6 / 56.25, double=True)
    editor = j.window("Text Editor", timeout=10)
    box = j.control(editor, class_="CRichTextCtrl")
    bx, by, bw, bh = box["seen"]
    shot = j.crop(j.screenshot("credits-text-editor", editor), *j.in_window(editor, box["seen"]), label="title box")
    mean, spread = j.luma(shot)
    j.check(spread > 20, "the title readable in the Text Editor: luma %.0f, spread %.1f" % (mean, spread))
    # A click on the wizard leaves the editor in front of it.
    wx_, wy_, ww, wh = j.window_map(wizard)["client"]
    j.at_screen(wx_ + ww // 2, wy_ + 20)
    time.sleep(0.5 * journey.SCALE)
    j.check(j.on_top(editor, wizard), "the Text Editor in front of the wizard after a click on the wizard")
    # Right of the title's line: the caret at its end.
    j.at_screen(bx + bw - 8, by + 14)
    time.sleep(0.3)
    j.type(" 2026")
    time.sleep(0.3)
    ok(editor)
    j.press(j.control(wizard, id=5106))
    j.gone("Create credit pages")
    j.save(main, "credits title")
    j.assert_equal(credits_lines(), [TITLE + " 2026", "Ann"], "the credits after the title was typed on")
    undo_and_redo("the credits title", credits_lines, [TITLE, "Ann"], [TITLE + " 2026", "Ann"])

    j.quit()
    j.ended()


journey.main(run)
