"""The time line's context menu edits the show as any other edit does: Copy on a 2-s slide and Paste onto a
4-s one gives it the 2 s, Move puts the last slide first by the number typed straight into its dialog, and
the slide that made room keeps its own length, and the caption on the moved slide goes along with it. Each
marks the project changed, Ctrl+Z takes it back and Ctrl+Y brings it again; every step is read back from
the saved project. Loading a project over unsaved changes asks first, and No keeps them."""
import os
import time

import journey


def run(j):
    photos = j.photos(4, scale=0.4)
    # A caption half a second into the last slide (which starts at 2 + 1.5 + 4 + 1.5 + 4 + 1.5 s).
    path = j.write_project(os.path.join(j.home, "Documents", "menu.flmprj"), photos, duration=4.0,
                           caption=(15.0, 2.0, "Hello"))
    # The first slide has a length of its own (not the show's): the one a move must not change.
    with open(path) as f:
        text = f.read()
    own = 'duration="2.000000" index="0" rotation="0.000000" autoresizable="false"'
    with open(path, "w") as f:
        f.write(text.replace('duration="4.000000" index="0" rotation="0.000000" autoresizable="true"', own, 1))
    j.start("-open", path)
    main = j.window(path, timeout=30)

    def slides():
        return j.items(main, "PictureItem", count=4)

    def show():
        """The saved slides by the number their photo shows, with their lengths."""
        return [("P%d" % int(os.path.basename(p.get("filename"))[5:7]), float(p.get("duration")))
                for p in j.project(path).iter("picture")]


    def caption():
        """The slide the saved caption lies on, the caption's start on it and its length."""
        project = j.project(path)
        subtitle = next(project.iter("subtitle"))
        start, at = float(subtitle.get("fromposition")), 0.0
        for item in project.find("tracks"):
            length = float(item.get("duration"))
            if item.tag == "picture" and at - 0.001 <= start < at + length:
                slide = "P%d" % int(os.path.basename(item.get("filename"))[5:7])
                return slide, round(start - at, 3), round(float(subtitle.get("duration")), 3)
            at += length
        return None, start, float(subtitle.get("duration"))

    def menu(slide, downs):
        """The context menu of a slide, its entry downs steps down picked with Return."""
        j.press(slide)
        j.at_screen(*slide["point"], button=3)
        time.sleep(0.5 * journey.SCALE)
        j.key(*(["Down"] * downs), "Return")

    def undo_and_redo(label, before, after):
        j.key("ctrl+z", window=main)
        j.save(main, "Ctrl+Z of " + label)
        j.assert_equal(show(), before, "the slides after Ctrl+Z of " + label)
        j.assert_equal(caption(), on_last, "the caption after Ctrl+Z of " + label)
        j.key("ctrl+y", window=main)
        j.save(main, "Ctrl+Y of " + label)
        j.assert_equal(show(), after, "the slides after Ctrl+Y of " + label)
        j.assert_equal(caption(), on_last, "the caption after Ctrl+Y of " + label)

    first = [("P1", 2.0), ("P2", 4.0), ("P3", 4.0), ("P4", 4.0)]
    j.assert_equal(show(), first, "the slides as opened")
    on_last = ("P4", 0.5, 2.0)

    # The menu of a slide: Add, Add blank item, Move, Edit, Copy, Delete; with something copied Paste follows Copy.
    menu(slides()[0], 5)
    menu(slides()[2], 6)
    j.save(main, "Paste")
    pasted = [("P1", 2.0), ("P2", 4.0), ("P3", 2.0), ("P4", 4.0)]
    j.assert_equal(show(), pasted, "the slides after pasting the first onto the third")
    j.assert_equal(caption(), on_last, "the caption after the paste")
    undo_and_redo("the paste", first, pasted)

    menu(slides()[3], 3)
    move = j.window("Move", exact=True, timeout=10)
    # The number field has the focus: the number is typed at once.
    j.key("1", "Return", window=move)
    j.gone("Move", timeout=10)
    j.save(main, "Move")
    moved = [("P4", 4.0), ("P1", 2.0), ("P2", 4.0), ("P3", 2.0)]
    j.assert_equal(show(), moved, "the slides after moving the last to number 1")
    j.assert_equal(caption(), on_last, "the caption after its slide's move")
    undo_and_redo("the move", pasted, moved)

    # An unsaved delete, then File > Load project: the program asks before the changes go, and No keeps them.
    j.press(slides()[1])
    j.key("Delete", window=main)
    j.wait("the title marking the project changed after the delete", lambda: j.names().get(main, "").endswith("*"))
    j.file_menu("Load project")
    j.gtk_file("Load project", path)
    asked = j.window("Unsaved changes", timeout=10)
    j.press(j.control(asked, label="No"))
    j.gone("Unsaved changes", timeout=10)
    j.check(j.names().get(main, "").endswith("*"), "the changed project still in the window after No")
    j.assert_equal(j.status_items(main), 3, "the slides in the window after No")

    j.quit(main)
    j.key("Return", window=j.window("Close window?", timeout=10))
    j.assert_equal(j.ended(timeout=30), 0, "Quit ends the program with")
    j.assert_equal(show(), moved, "the file keeps what was saved")


journey.main(run)
