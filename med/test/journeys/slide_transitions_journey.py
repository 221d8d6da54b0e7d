"""Every slide keeps its own transition while the show is rearranged: in a project whose slides each have a
transition of their own kind and length, a slide dragged to the front takes its transition along, the last
slide moved to number 2 takes the one its move leaves at the end, and Ctrl+Z puts each back; a blank slide
from the time line's context menu on the second slide and one from the Add blank item button with the first
chosen each come after their slide with a transition of their own; deleting a blank takes its transition
with it, and Ctrl+Z brings both back. Every step is read back from the saved project."""
import os
import re
import time

import journey

KINDS = ["checker", "curtains", "wipe", "iris"]


def run(j):
    photos = j.photos(5, scale=0.4)
    path = j.write_project(os.path.join(j.home, "Documents", "transitions.flmprj"), photos, duration=3.0)
    # Each gap its own transition, of a length of its own that no layout gives.
    with open(path) as f:
        text = f.read()
    kinds = iter(enumerate(KINDS))

    def own(match):
        n, kind = next(kinds)
        return ('<transition name="med.transitions.%s" duration="%.6f" index="%s" autoresizable="false" '
                'manualtransition="true"/>' % (kind, 1.0 + 0.1 * n, match.group(1)))
    text = re.sub(r'<transition name="med.transitions.crossfade" duration="1.500000" index="(\d+)" '
                  r'autoresizable="true" manualtransition="true"/>', own, text)
    with open(path, "w") as f:
        f.write(text)
    j.start("-open", path)
    main = j.window(path, timeout=30)

    def show():
        """The saved time line: P1.. for the photos, B for a blank, each transition by its kind and length."""
        out = []
        for item in j.project(path).find("tracks"):
            if item.tag == "picture":
                out.append("P%d" % int(os.path.basename(item.get("filename"))[5:7]))
            elif item.tag == "emptyitem":
                out.append("B")
            elif item.tag == "transition":
                kind = item.get("name").split(".")[-1]
                out.append("%s %.1f" % (kind, float(item.get("duration"))) if kind in KINDS else "new")
        return out

    def blank_dialog():
        dialog = j.window("Blank item", timeout=10)
        j.press(j.control(dialog, label="OK"))
        j.gone("Blank item", timeout=10)

    def slides(count):
        return j.items(main, "PictureItem", count=count)

    opened = ["P1", "checker 1.0", "P2", "curtains 1.1", "P3", "wipe 1.2", "P4", "iris 1.3", "P5"]
    j.assert_equal(show(), opened, "the time line as opened")

    def saved_then_undone(what, expected):
        """The edit just made, saved and read back; then Ctrl+Z, saved, gives the show as opened."""
        j.save(main, what)
        j.assert_equal(show(), expected, "the time line after " + what)
        j.key("ctrl+z", window=main)
        j.save(main, "Ctrl+Z of " + what)
        j.assert_equal(show(), opened, "the time line after Ctrl+Z of " + what)

    def context_menu(item, *keys):
        """The item chosen, its context menu opened and an entry picked by its keys."""
        j.press(item)
        j.at_screen(*item["point"], button=3)
        time.sleep(0.5 * journey.SCALE)
        j.key(*keys)

    # The fourth slide dropped on the first goes before it with its transition; Ctrl+Z puts both back.
    shown = slides(4)
    j.drag(shown[3]["point"], shown[0]["point"])
    saved_then_undone("the fourth slide dragged to the front",
                      ["P4", "iris 1.3", "P1", "checker 1.0", "P2", "curtains 1.1", "P3", "wipe 1.2", "P5"])

    # The last slide moved to number 2 by the context menu's Move (Add, Add blank item, Move, ...) takes the
    # transition its move leaves at the end; Ctrl+Z puts it back.
    context_menu(slides(5)[4], "Down", "Down", "Down", "Return")
    move = j.window("Move", exact=True, timeout=10)
    j.key("2", "Return", window=move)
    j.gone("Move", timeout=10)
    saved_then_undone("the last slide moved to number 2",
                      ["P1", "checker 1.0", "P5", "iris 1.3", "P2", "curtains 1.1", "P3", "wipe 1.2", "P4"])

    # The context menu of the second slide: Add, Add blank item, ...
    context_menu(slides(2)[1], "Down", "Down", "Return")
    blank_dialog()
    j.save(main, "a blank from the context menu")
    after_second = ["P1", "checker 1.0", "P2", "curtains 1.1", "B", "new", "P3", "wipe 1.2", "P4", "iris 1.3", "P5"]
    j.assert_equal(show(), after_second, "the time line after a blank put after the second slide")

    # The button puts one after the chosen slide.
    j.press(slides(1)[0])
    j.press(j.control(main, name="EmptyItemButton"))
    blank_dialog()
    j.save(main, "a blank from the button")
    both = ["P1", "checker 1.0", "B", "new", "P2", "curtains 1.1", "B", "new", "P3", "wipe 1.2", "P4", "iris 1.3",
            "P5"]
    j.assert_equal(show(), both, "the time line after a blank put after the first slide")

    # The first blank deleted takes its transition; Ctrl+Z brings both back.
    j.press(j.items(main, "BlankItem", count=1)[0])
    j.key("Delete", window=main)
    j.save(main, "a blank deleted")
    j.assert_equal(show(), after_second, "the time line after the first blank was deleted")
    j.key("ctrl+z", window=main)
    j.save(main, "Ctrl+Z of the delete")
    j.assert_equal(show(), both, "the time line after Ctrl+Z of the delete")

    j.quit(main)
    j.assert_equal(j.ended(timeout=30), 0, "Quit after saving ends the program with")


journey.main(run)
