"""Twenty edits and twenty undos from an empty start: the start wizard closed, 20 photos added through the
main window's Add, then slides dragged to new places, deleted with the Delete key and the Delete button
and inserted through the time line's context menu, each step read back from the saved project; then
Ctrl+Z twenty times in a row gives back the show as it was added, equal to its first save."""
import os
import shutil
import time

import journey
import wizard

MAIN = journey.TITLE
# The steps: ("drag", i, k) drops the i-th slide in sight on the k-th, ("key", i) deletes the i-th with the
# Delete key, ("button", i) with the Delete button, ("insert", i) adds the next extra photo after the i-th.
STEPS = [("drag", 0, 2), ("key", 1), ("drag", 2, 0), ("button", 0), ("insert", 0),
         ("drag", 2, 1), ("key", 0), ("drag", 0, 2), ("button", 2), ("drag", 2, 0),
         ("key", 1), ("insert", 1), ("drag", 1, 0), ("button", 1), ("drag", 0, 2),
         ("key", 2), ("drag", 2, 1), ("button", 0), ("drag", 2, 0), ("key", 1)]


def apply(model, step, extra):
    """What a step does to the show's slides: a slide dropped on another goes before it."""
    model = list(model)
    if step[0] == "drag":
        target = model[step[2]]
        dragged = model.pop(step[1])
        model.insert(model.index(target), dragged)
    elif step[0] in ("key", "button"):
        del model[step[1]]
    else:
        model.insert(step[1] + 1, extra)
    return model


def run(j):
    # Small photos: the journey is about the time line, not about loading big pictures.
    photos = j.photos(20, scale=0.4)
    extra = j.photos(2, folder=os.path.join(j.home, "Pictures", "more"), scale=0.4)
    path = os.path.join(j.home, "Documents", "twenty.flmprj")
    first = os.path.join(j.home, "Documents", "first.flmprj")

    j.start()
    j.key("Escape", window=j.window(wizard.TITLE, timeout=30))
    j.gone(wizard.TITLE, timeout=10)
    main = j.window(MAIN)

    def slides():
        return j.items(main, "PictureItem", count=3)

    def names(where):
        """The saved slides: P1..P20 for the photos added first, Q1, Q2 for the extra ones."""
        return [("Q" if "/more/" in p.get("filename") else "P") + str(int(os.path.basename(p.get("filename"))[5:7]))
                for p in j.project(where).iter("picture")]

    def settled(count):
        """After an insert the file dialog is gone before the adding is done, and a Ctrl+S in the adding is
        saved in its midst, after which the adding marks the show changed again: the key waits until the status
        bar counts the new slide (the adding has loaded it), the adding's status window (400 x 280) has gone
        (a slide's tooltip is no such window) and the main window has the focus again."""
        j.wait("the status bar to say Itemcount: %d" % count, lambda: j.status_items(main) == count, timeout=20)
        j.wait("the adding's status window gone, the main window active and focused", lambda: not [
            w for w in j.names() if w != main and j.size(w)[0] >= 300] and j.active() == main and
            j.x("getwindowfocus").strip() == main, timeout=10)

    def save(label):
        before = os.stat(path).st_mtime_ns
        j.key("ctrl+s", window=main)
        j.wait("the project saved (%s)" % label, lambda: os.stat(path).st_mtime_ns != before and
               not j.names().get(main, "*").endswith("*"), timeout=10)

    def add_files(button_or_menu, folder):
        before = j.names()
        button_or_menu()
        wizard.choose_files(j, before, folder)
        order = j.window("File order", timeout=15)
        j.key("Return", window=order)
        j.gone("File order", timeout=10)

    # The show from an empty start: the 20 photos through Add, saved once; a copy of that save is the reference.
    add_files(lambda: j.press(j.control(main, name="MovieAddButton")), os.path.dirname(photos[0]))
    j.wait("the status bar to say Itemcount: 20", lambda: j.status_items(main) == 20, timeout=20)
    j.file_menu("Save project as...", main)
    j.gtk_file("Save project", path)
    main = j.window(path, timeout=20)
    shutil.copyfile(path, first)
    model = ["P%d" % n for n in range(1, 21)]
    j.assert_equal(names(path), model, "the slides as added")

    extras = iter(["Q1", "Q2"])
    for n, step in enumerate(STEPS, 1):
        shown = slides()
        if step[0] == "drag":
            j.drag(shown[step[1]]["point"], shown[step[2]]["point"])
        elif step[0] == "key":
            j.press(shown[step[1]])
            j.key("Delete")
        elif step[0] == "button":
            j.press(shown[step[1]])
            # Enabled once the window has seen the slide chosen: a click before that is lost.
            j.press(j.control(main, name="MovieDeleteButton", enabled=True))
        else:
            # The context menu's Add (its first entry) opens the file dialog for the time under the pointer.
            def menu():
                j.at_screen(*shown[step[1]]["point"], button=3)
                time.sleep(0.5 * journey.SCALE)
                j.key("Down", "Return")
            before = j.names()
            menu()
            wizard.choose_files(j, before, os.path.dirname(extra[0]), row=int(next(extras)[1]) - 1)
        model = apply(model, step, "Q1" if step == ("insert", 0) else "Q2")
        if step[0] == "insert":
            settled(len(model))
        if step[0] == "insert" or n % 4 == 0:
            save("step %d, %r" % (n, step))
            j.assert_equal(names(path), model, "the slides after step %d %r" % (n, step))

    # Twenty times Ctrl+Z in a row: the show as it was added, equal to its first save.
    # Typed in one go: the keys queue up and each one is an undo step.
    j.focus(main)
    j.x("key", "--delay", 100, *["ctrl+z"] * 20, check=True)
    # A Ctrl+Z typed while a state is read back waits behind it (a busy machine reads slowly): every one
    # is an undo. Ctrl+S once the show of twenty is back and the window enabled.
    j.wait("the status bar to say Itemcount: 20 after the undos", lambda: j.status_items(main) == 20, timeout=60)
    j.wait("the window enabled after the undos", lambda: next(
        c for c in j.window_map(main)["controls"] if c.get("name") == "MovieAddButton")["enabled"], timeout=30)
    save("twenty undos")
    j.assert_equal(names(path), ["P%d" % n for n in range(1, 21)], "the slides after twenty undos")
    summary = lambda where: [(t.tag, sorted((k, v) for k, v in t.attrib.items() if not (
        t.tag == "transition" and k == "name"))) for t in j.project(where).find("tracks")]
    j.assert_equal(summary(path), summary(first), "the time line after twenty undos against its first save")
    j.quit(main)
    j.assert_equal(j.ended(), 0, "Quit after saving ends the program with")


journey.main(run)
