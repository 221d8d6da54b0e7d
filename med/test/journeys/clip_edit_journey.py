"""A clip and slides edited by hand on the time line: the clip's right edge dragged by the pointer makes it
longer, but not past the pictures its file holds; Ctrl+C on a slide and Ctrl+V on another gives that one the
first one's length; the Edit menu's Cut takes a slide away and its Paste gives its length to another. While a
slide is chosen the Edit menu offers Cut, Copy and Delete. Each step is one that Ctrl+Z takes back and Ctrl+Y
brings again, read back from the saved project each time."""
import os
import time

import journey

MAIN = journey.TITLE


def run(j):
    photos = j.photos(3, scale=0.3)
    clip = j.clip(os.path.join(j.home, "Videos", "walk.mp4"), seconds=6)
    path = j.write_project(os.path.join(j.home, "Documents", "edited.flmprj"), photos, duration=2)
    # The clip after the photos, 3 of its 6 s used.
    j.add_videos(path, [(clip, 3)])

    j.start("-open", path)
    main = j.window(path, timeout=30)

    def items(kind, count=1):
        return j.items(main, kind, count=count)

    def state():
        """The saved time line: (file name, length) of each slide and clip."""
        return [(os.path.basename(t.get("filename")), round(float(t.get("duration")), 1))
                for t in j.project(path).find("tracks") if t.tag in ("picture", "video")]

    def save(label):
        j.save(main, label)
        return state()

    def undone_and_redone(before, after, label):
        j.key("ctrl+z", window=main)
        j.assert_equal(save(label + " undone"), before, "the show after Ctrl+Z of " + label)
        j.key("ctrl+y", window=main)
        j.assert_equal(save(label + " redone"), after, "the show after Ctrl+Y of " + label)

    def stretch(item, seconds):
        """The item's right edge dragged by the pointer, seconds later."""
        x, y, w, h = item["rect"]
        per_second = w / (item["to"] - item["from"])
        j.press(item)
        time.sleep(0.3 * journey.SCALE)
        j.drag((x + w - 3, y + h // 2), (x + w - 3 + round(seconds * per_second), y + h // 2))

    def edit_menu(entry=None):
        """The Edit menu opened by a click on its title: its entries (label: enabled) as it shows them; entry,
        when given, is then clicked, else the menu is closed again."""
        j.press(j.window_map(main)["menus"][1])
        entries = j.wait("the Edit menu open", lambda: (j.window_map(main)["menus"][1].get("entries") or None))
        shown = {e["label"].split("\t")[0]: e for e in entries}
        j.screenshot("edit menu " + (entry or "seen"))
        if entry is None:
            j.key("Escape")
            j.wait("the Edit menu closed", lambda: not j.window_map(main)["menus"][1].get("entries"))
        elif not shown.get(entry, {}).get("enabled"):
            j.fail_now("Edit > %s is not offered: %r" % (entry, sorted(shown)))
        else:
            j.press(shown[entry])
        return {label: e["enabled"] for label, e in shown.items()}

    opened = state()
    j.assert_equal(opened, [("photo01.jpg", 2.0), ("photo02.jpg", 2.0), ("photo03.jpg", 2.0), ("walk.mp4", 3.0)],
                   "the show as written")

    # The clip's right edge, 2 s on: the clip plays 5 s of its file.
    stretch(items("VideoClipItem")[0], 2)
    longer = save("clip made longer")
    j.assert_equal(longer[:3], opened[:3], "the slides after the clip's edge was dragged")
    j.check(4.6 <= longer[3][1] <= 5.4, "the clip about 5 s long after its edge was dragged 2 s on (%r)" % (longer[3],))
    undone_and_redone(opened, longer, "the clip's edge")
    # 3 s further the file has no pictures left: the clip ends with its file, at 6 s.
    stretch(items("VideoClipItem")[0], 3)
    j.screenshot("clip as long as its file", main)
    whole = save("clip made longer than its file")
    j.assert_equal(whole[3], ("walk.mp4", 6.0), "the clip dragged past its file's end")
    undone_and_redone(longer, whole, "the clip's edge past its file")

    # The first photo made longer by its edge, then its length copied onto the third with Ctrl+C, Ctrl+V.
    stretch(items("PictureItem", 3)[0], 1.5)
    first = save("the first photo made longer")
    j.check(3.2 <= first[0][1] <= 3.8, "the first photo about 3.5 s long (%r)" % (first[0],))
    j.press(items("PictureItem", 3)[0])
    time.sleep(0.3 * journey.SCALE)
    j.key("ctrl+c", window=main)
    j.press(items("PictureItem", 3)[2])
    time.sleep(0.3 * journey.SCALE)
    j.key("ctrl+v", window=main)
    pasted = save("Ctrl+V on the third photo")
    j.assert_equal(pasted, [first[0], first[1], ("photo03.jpg", first[0][1]), first[3]],
                   "the show after Ctrl+C on the first photo and Ctrl+V on the third")
    undone_and_redone(first, pasted, "Ctrl+V")

    # The second photo chosen: the Edit menu offers Cut, Copy and Delete; its Cut takes the photo away.
    j.press(items("PictureItem", 3)[1])
    time.sleep(0.3 * journey.SCALE)
    offered = edit_menu()
    for entry in ("Cut", "Copy", "Delete"):
        j.check(offered.get(entry), "Edit > %s enabled while a slide is chosen (%r)" % (entry, offered))
    edit_menu("Cut")
    cut = save("Edit > Cut on the second photo")
    j.assert_equal(cut, [pasted[0], pasted[2], pasted[3]], "the show after Edit > Cut on the second photo")
    undone_and_redone(pasted, cut, "Edit > Cut")
    # Edit > Paste on the first photo: it takes the cut photo's 2 s.
    j.press(items("PictureItem", 2)[0])
    time.sleep(0.3 * journey.SCALE)
    edit_menu("Paste")
    taken = save("Edit > Paste on the first photo")
    j.assert_equal(taken, [("photo01.jpg", 2.0), cut[1], cut[2]], "the show after Edit > Paste on the first photo")
    undone_and_redone(cut, taken, "Edit > Paste")

    j.quit(main)
    j.assert_equal(j.ended(), 0, "Quit after saving ends the program with")


journey.main(run)
