"""Drags on the time line: a project loaded twice over itself, then a slide dragged, moves that slide once and
nothing else; every drag (a slide, a caption's bar) marks the project changed, Ctrl+Z takes it back and
Ctrl+Y brings it again; a slide turned with the arrow key is such an edit too; Ctrl+Z while a slide is held
in a drag leaves no slide twice; Escape typed during a drag or a resize ends it with nothing changed; after a
drag Quit asks before the work is lost. Each step is read back from the saved project."""
import os
import time

import journey

CAPTION = "Hello"


def run(j):
    photos = j.photos(6)
    path = j.write_project(os.path.join(j.home, "Documents", "drag.flmprj"), photos, caption=(0.0, 3.0, CAPTION),
                           duration=1.5)
    j.start("-open", path)
    main = j.window(path, timeout=30)

    def slides():
        return j.items(main, "PictureItem", count=6)

    def order():
        """The slides of the saved project by the number their photo shows."""
        return ["P%d" % int(os.path.basename(p.get("filename"))[5:7]) for p in j.project(path).iter("picture")]

    def caption_start():
        return float(next(j.project(path).iter("subtitle")).get("fromposition"))

    def save(label):
        before = os.stat(path).st_mtime_ns
        j.key("ctrl+s", window=main)
        j.wait("the project saved (%s)" % label, lambda: os.stat(path).st_mtime_ns != before and
               not j.names().get(main, "*").endswith("*"), timeout=10)

    def marked(label):
        j.wait("the title marking the project changed after %s" % label, lambda: j.names().get(main, "").endswith("*"))

    # A slide chosen, then the open project loaded over itself twice: the next drag moves one slide once.
    j.press(slides()[2])
    for n in range(2):
        j.file_menu("Load project")
        j.gtk_file("Load project", path)
        # The window is disabled while it loads.
        j.wait("the project loaded again (%d)" % (n + 1), lambda: next(
            c for c in j.window_map(main)["controls"] if c.get("name") == "MovieAddButton")["enabled"], timeout=15)
    # Dropped on a slide, the dragged slide goes before it.
    j.drag(slides()[1]["point"], slides()[4]["point"])
    save("a drag after two loads")
    j.assert_equal(order(), ["P1", "P3", "P4", "P2", "P5", "P6"], "the slides after one drag")
    j.wait("the status bar to say Itemcount: 6", lambda: j.status_items(main) == 6, timeout=10)

    # A drag is an edit: the title says so, Ctrl+Z takes it back, Ctrl+Y brings it again (not throws it away).
    j.drag(slides()[0]["point"], slides()[2]["point"])
    marked("dragging a slide")
    save("slide dragged")
    dragged = ["P3", "P1", "P4", "P2", "P5", "P6"]
    j.assert_equal(order(), dragged, "the slides after the second drag")
    j.key("ctrl+z", window=main)
    marked("Ctrl+Z")
    save("drag undone")
    j.assert_equal(order(), ["P1", "P3", "P4", "P2", "P5", "P6"], "the slides after Ctrl+Z")
    j.key("ctrl+y", window=main)
    marked("Ctrl+Y")
    save("drag redone")
    j.assert_equal(order(), dragged, "the slides after Ctrl+Y")

    # The caption's bar dragged along: it starts later, and Ctrl+Z puts it back.
    start = caption_start()
    bar = j.items(main, "SubtitleItem")[0]
    j.drag(bar["point"], (bar["point"][0] + 250, bar["point"][1]))
    marked("dragging the caption")
    save("caption dragged")
    moved = caption_start()
    j.check(moved > start + 2, "the caption starts later after its drag: %.3f s, was %.3f s" % (moved, start))
    j.assert_equal(order(), dragged, "the slides after the caption's drag")
    j.key("ctrl+z", window=main)
    marked("Ctrl+Z of the caption's drag")
    save("caption drag undone")
    j.assert_equal(caption_start(), start, "the caption's start after Ctrl+Z")

    # The Left arrow turns the chosen slide a quarter to the left: an edit as well, marked, undone and redone.
    def turns():
        return [round(float(p.get("rotation")), 3) for p in j.project(path).iter("picture")]
    j.press(slides()[1])
    j.key("Left", window=main)
    marked("turning a slide")
    save("slide turned")
    turned = [0, 1.571, 0, 0, 0, 0]
    j.assert_equal(turns(), turned, "the slides' turns after the Left arrow")
    j.key("ctrl+z", window=main)
    marked("Ctrl+Z of the turn")
    save("turn undone")
    j.assert_equal(turns(), [0] * 6, "the slides' turns after Ctrl+Z")
    j.key("ctrl+y", window=main)
    marked("Ctrl+Y of the turn")
    save("turn redone")
    j.assert_equal(turns(), turned, "the slides' turns after Ctrl+Y")

    # Ctrl+Z while a slide is still held in a drag takes the turn back; letting go then drops nothing: the
    # slide held is not put into the show read back, a second time.
    j.drag(slides()[0]["point"], slides()[4]["point"],
           held=lambda: (j.key("ctrl+z", window=main), time.sleep(1.0 * journey.SCALE)))
    save("Ctrl+Z during a drag")
    j.assert_equal(order(), dragged, "the slides after Ctrl+Z during a drag and letting go")
    j.assert_equal(turns(), [0] * 6, "the slides' turns after Ctrl+Z during a drag")

    # Escape typed while a slide is held in a drag, and while a slide's right edge is pulled, ends it with
    # nothing changed: let go after moving on, nothing is dropped or stretched and no undo step is made. Saved
    # then, the project is the one saved before, and Ctrl+Y still brings back the turn undone before.
    def saved():
        root = j.project(path)
        return ([(t.tag, os.path.basename(t.get("filename") or ""), t.get("duration")) for t in root.find("tracks")],
                [(s.get("fromposition"), s.get("duration")) for s in root.iter("subtitle")])
    kept = saved()
    shown = slides()
    x, y, w, h = shown[1]["rect"]
    edge = (x + w - 3, y + h // 2)
    for start, end in ((shown[0]["point"], shown[4]["point"]), (edge, (edge[0] + 150, edge[1]))):
        j.drag(start, end, held=lambda: (j.key("Escape"), j.x("mousemove", end[0] + 40, end[1])))
    save("drag and resize ended by Escape")
    j.assert_equal(saved(), kept, "the project after a drag and a resize ended by Escape")
    j.key("ctrl+y", window=main)
    marked("Ctrl+Y after the Escapes")
    save("turn redone after the Escapes")
    j.assert_equal(turns(), turned, "the slides' turns after Ctrl+Y past the Escapes")

    # An unsaved drag is not lost without a question: Quit asks, Yes ends.
    j.drag(slides()[0]["point"], slides()[4]["point"])
    marked("the last drag")
    j.quit(main)
    j.key("Return", window=j.window("Close window?", timeout=10))
    j.assert_equal(j.ended(), 0, "Quit ends the program with")
    j.assert_equal(order(), dragged, "the file keeps what was saved")


journey.main(run)
