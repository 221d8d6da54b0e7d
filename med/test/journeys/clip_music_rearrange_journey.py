"""Rearranging a show of photos, video clips and cross-fading songs: a clip dragged to the front takes the
caption's slide along, Ctrl+Z and Ctrl+Y take the drag back and bring it again; a clip deleted leaves the
songs, placed one after the other rather than as the layout lays them, where they are, and its Ctrl+Z, its
Ctrl+Y and the project loaded again each give back those songs with their places and lengths; an edit saved
and then undone leaves the file as saved and marks the window changed. A song shortened by its edge keeps
its length when a slide is deleted and when a photo is added, while the song the shorter show cut grows
back. Two songs set to play twice in the Music dialog are two songs played twice after the project is loaded
again, after Ctrl+Z and after Ctrl+Y. Each step is read back from the saved project."""
import os
import time

import journey
import wizard

MAIN = journey.TITLE


def run(j):
    # The fourth photo stays in the folder, to be added later.
    photos = j.photos(4, scale=0.3)
    clips = [j.clip(os.path.join(j.home, "Videos", "clip%d.mp4" % n), seconds=s) for n, s in ((1, 3), (2, 2))]
    songs = [j.mp3(os.path.join(j.home, "Music", "song%d.mp3" % n), seconds=4) for n in (1, 2, 3)]
    path = j.write_project(os.path.join(j.home, "Documents", "mixed.flmprj"), photos[:3],
                           music=[(s, 4.0) for s in songs], caption=(0.0, 1.5, "Hello"), duration=1.5)
    # The clips after the photos: the pictures run 0-7.5 s, the clips 9-12 and 13.5-15.5 s.
    j.add_videos(path, zip(clips, (3, 2)))

    j.start("-open", path)
    main = j.window(path, timeout=30)

    def items(kind, count=1):
        return j.items(main, kind, count=count)

    def state():
        """The saved time line (file names), songs (name, start, length) and captions (start, length)."""
        root = j.project(path)
        line = [os.path.basename(t.get("filename")) for t in root.find("tracks") if t.tag in ("picture", "video")]
        music = [(os.path.basename(m.get("filename")), round(float(m.get("fromPosition")), 2),
                  round(float(m.get("duration")), 2)) for m in root.iter("music")]
        texts = [(round(float(s.get("fromposition")), 2), round(float(s.get("duration")), 2))
                 for s in root.iter("subtitle")]
        return line, music, texts

    def save(label):
        j.save(main, label)
        return state()

    def key(keys, label):
        j.key(keys, window=main)
        return save(label)

    opened = state()
    j.assert_equal(opened[0], ["photo01.jpg", "photo02.jpg", "photo03.jpg", "clip1.mp4", "clip2.mp4"], "the show as written")

    # The first clip dropped on the first photo goes before it; the caption stays over its slide.
    items("PictureItem", 3)
    j.drag(items("VideoClipItem")[0]["point"], items("PictureItem")[0]["point"])
    dragged = save("clip dragged")
    j.assert_equal(dragged[0], ["clip1.mp4", "photo01.jpg", "photo02.jpg", "photo03.jpg", "clip2.mp4"],
                   "the time line after the clip's drag")
    j.assert_equal(dragged[2], [(4.5, 1.5)], "the caption over its slide after the clip's drag")
    j.assert_equal(dragged[1], opened[1], "the songs after the clip's drag")
    j.assert_equal(key("ctrl+z", "clip drag undone"), opened, "the show after Ctrl+Z of the clip's drag")
    j.assert_equal(key("ctrl+y", "clip drag redone"), dragged, "the show after Ctrl+Y of the clip's drag")

    # The last clip deleted: the show ends at 12 s, where the last song ends, and the songs stay.
    j.press(items("VideoClipItem", 2)[1])
    j.key("Delete", window=main)
    deleted = save("clip deleted")
    j.assert_equal(deleted[0], ["clip1.mp4", "photo01.jpg", "photo02.jpg", "photo03.jpg"], "the time line after Delete")
    j.assert_equal(deleted[1], opened[1], "the songs after Delete")
    j.assert_equal(key("ctrl+z", "delete undone"), dragged, "the show after Ctrl+Z of the delete")
    j.assert_equal(key("ctrl+y", "delete redone"), deleted, "the show after Ctrl+Y of the delete, songs' lengths too")

    # Loaded again from its file, the project is what was saved.
    j.file_menu("Load project", main)
    j.gtk_file("Load project", path)
    j.wait("the project loaded again", lambda: next(
        c for c in j.window_map(main)["controls"] if c.get("name") == "MovieAddButton")["enabled"], timeout=15)
    items("PictureItem", 3)
    j.press(items("PictureItem")[0])
    j.key("Delete", window=main)
    j.assert_equal(key("ctrl+z", "loaded again, a slide deleted and undone"), deleted,
                   "the show loaded again from its file")
    # Ctrl+Z past the load does not bring the show from before it.
    before = os.stat(path).st_mtime_ns
    j.key("ctrl+z", window=main)
    j.key("ctrl+s", window=main)
    j.wait("Ctrl+S after Ctrl+Z past the load", lambda: not j.names().get(main, "*").endswith("*"))
    j.assert_equal(state(), deleted, "the show after Ctrl+Z past the load (saved: %s)" % (
        os.stat(path).st_mtime_ns != before))

    # Song 1 shortened by 1.4 s with its right edge, dragged by the pointer.
    song = items("MusicItem", 3)[0]
    x, y, w, h = song["rect"]
    per_second = w / (song["to"] - song["from"])
    j.drag((x + w - 2, y + h // 2), (x + w - 2 - round(1.4 * per_second), y + h // 2))
    trimmed = save("song 1 trimmed by its edge")
    first = trimmed[1][0]
    j.check(first[0] == "song1.mp3" and first[1] == 0 and 2.3 <= first[2] <= 2.9,
            "song 1 from 0 s and about 2.6 s long after its edge's drag (%r)" % (first,))
    j.assert_equal(trimmed[1][1:], deleted[1][1:], "songs 2 and 3 after song 1's trim")

    # The last slide deleted: the show ends at 9 s. Song 1 keeps its length, the songs their places; only
    # song 3 is cut at the new end.
    j.press(items("PictureItem", 3)[-1])
    j.key("Delete", window=main)
    shorter = save("the last slide deleted after the trim")
    j.assert_equal(shorter[0], ["clip1.mp4", "photo01.jpg", "photo02.jpg"], "the time line after the slide's Delete")
    j.assert_equal(shorter[1], [first, ("song2.mp3", 4.0, 4.0), ("song3.mp3", 8.0, 1.0)],
                   "the songs after the slide's Delete")
    j.assert_equal(key("ctrl+z", "slide's delete undone"), trimmed, "the show after Ctrl+Z of the slide's Delete")
    j.assert_equal(key("ctrl+y", "slide's delete redone"), shorter, "the show after Ctrl+Y of the slide's Delete")

    # A photo added after the last slide: the show ends at 12 s again and song 3 grows back; song 1 stays.
    j.press(items("PictureItem", 2)[-1])
    time.sleep(0.5 * journey.SCALE)
    windows = j.names()
    j.press(j.control(main, name="MovieAddButton"))
    wizard.choose_files(j, windows, os.path.dirname(photos[3]), row=3)
    items("PictureItem", 3)
    longer = save("a photo added after the trim")
    j.assert_equal(longer[0], ["clip1.mp4", "photo01.jpg", "photo02.jpg", "photo04.jpg"], "the time line after Add")
    j.assert_equal(longer[1], [first, ("song2.mp3", 4.0, 4.0), ("song3.mp3", 8.0, 4.0)], "the songs after Add")
    j.assert_equal(key("ctrl+z", "add undone"), shorter, "the show after Ctrl+Z of the Add")
    j.assert_equal(key("ctrl+y", "add redone"), longer, "the show after Ctrl+Y of the Add")

    # Two songs played twice: the Music dialog's repetitions set to 2 lay them out as 1, 2, 1, 2. The file
    # keeps the songs on the row; opened again (over the count still set), after Ctrl+Z and after Ctrl+Y the
    # dialog lists the two songs with 2 repetitions, and its OK lays out four songs, not eight.
    twice = j.write_project(os.path.join(j.home, "Documents", "twice.flmprj"), photos,
                            music=[(s, 4.0) for s in songs[:2]], duration=6)

    def load(label):
        j.file_menu("Load project", main)
        j.gtk_file("Load project", twice)
        j.wait(label, lambda: next(c for c in j.window_map(main)["controls"]
                                   if c.get("name") == "MovieAddButton")["enabled"], timeout=15)
        items("PictureItem", 3)

    def played(label, save=True):
        if save:
            j.save(main, label)
        return [os.path.basename(m.get("filename")) for m in j.project(twice).iter("music")]

    def music_dialog(label, loops=None):
        """The Music dialog seen (its screenshot), its repetitions set to loops when given, and OK."""
        # The main window is no new window, also when a busy machine's listing just before left it out.
        windows = set(j.names()) | {main}
        j.press(j.control(main, name="MovieMusicButton"))
        dialog = j.new_window(windows, timeout=10)
        edit = j.control(dialog, name="MusicLoopEdit")
        time.sleep(0.5 * journey.SCALE)
        j.screenshot(label, dialog)
        if loops:
            j.press(edit)
            j.key("ctrl+a", window=dialog)
            j.type(str(loops))
        j.press(j.control(dialog, name="OKButton"))
        j.wait("the Music dialog closed after " + label, lambda: dialog not in j.names())

    def delete_first_slide():
        j.press(items("PictureItem", 3)[0])
        j.key("Delete", window=main)
        time.sleep(0.5 * journey.SCALE)

    load("the project of two songs loaded")
    j.assert_equal(played("two songs loaded", save=False), ["song1.mp3", "song2.mp3"], "the songs as written")
    music_dialog("music dialog, 2 repetitions typed", loops=2)
    repeated = ["song1.mp3", "song2.mp3", "song1.mp3", "song2.mp3"]
    j.assert_equal(played("two songs twice"), repeated, "the songs played twice")
    load("the project of two songs played twice loaded again")
    music_dialog("music dialog after loading again")
    j.assert_equal(played("loaded again, the Music dialog's OK"), repeated,
                   "the songs after loading again and the Music dialog's OK")
    # A slide deleted, Ctrl+Z, Ctrl+Y, Ctrl+Z: the show before the Delete as read back; the dialog's OK
    # still lays out the list twice. So after the Delete's Ctrl+Y.
    delete_first_slide()
    for keys in ("ctrl+z", "ctrl+y", "ctrl+z"):
        j.key(keys, window=main)
        time.sleep(0.5 * journey.SCALE)
    items("PictureItem", 3)
    music_dialog("music dialog after Ctrl+Z")
    j.assert_equal(played("Ctrl+Z, the Music dialog's OK"), repeated, "the songs after Ctrl+Z and the Music dialog's OK")
    delete_first_slide()
    for keys in ("ctrl+z", "ctrl+y"):
        j.key(keys, window=main)
        time.sleep(0.5 * journey.SCALE)
    music_dialog("music dialog after Ctrl+Y")
    j.assert_equal(played("Ctrl+Y, the Music dialog's OK"), repeated, "the songs after Ctrl+Y and the Music dialog's OK")
    j.quit(main)
    j.assert_equal(j.ended(), 0, "Quit after saving ends the program with")


journey.main(run)
