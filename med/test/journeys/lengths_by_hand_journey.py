"""What the user set by hand stays until he asks for a change, each step through the window and read back from the
saved project, then undone with Ctrl+Z and done again with Ctrl+Y:
- a caption reaching 0.25 s into the transition after its slide ends with the show when the slide after it is
  deleted with the Delete key and its slide becomes the last;
- songs laid by hand stop before closing credits that take no music when a slide is deleted;
- a music list longer than the show (a song listed twice and a song with no room left) comes back as it was,
  saved and opened again;
- a slide lengthened by its edge with the pointer keeps its length when the Music manager's "Adapt to music
  length" is ticked, and takes the new length, no longer marked as set by hand, with the transition settings'
  "Change all items"."""
import os
import time

import journey

MAIN = journey.TITLE


def tracks(j, path):
    """The saved picture row: (tag, duration, autoresizable) of each item."""
    return [(t.tag, round(float(t.get("duration")), 2), t.get("autoresizable")) for t in j.project(path).find("tracks")]


def length(j, path):
    return round(sum(d for _, d, _ in tracks(j, path)), 2)


def songs(j, path):
    return [(os.path.basename(m.get("filename")), round(float(m.get("fromPosition")), 2),
             round(float(m.get("fromPosition")) + float(m.get("duration")), 2)) for m in j.project(path).iter("music")]


def subtitles(j, path):
    return [(round(float(s.get("fromposition")), 2), round(float(s.get("fromposition")) + float(s.get("duration")), 2))
            for s in j.project(path).iter("subtitle")]


def listed(j, path):
    """The music list the saved project keeps: file names and repetitions."""
    settings = j.project(path).find("settings")
    files = [os.path.basename(i.get("value")) for s in settings if s.get("key") == "music.list" for i in s]
    repetitions = [s.get("value") for s in settings if s.get("key") == "music.repetitions"]
    return files, repetitions


def patched(path, *replacements):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    for old, new in replacements:
        assert old in text, old
        text = text.replace(old, new)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def run(j):
    photos = j.photos(5, scale=0.3)
    docs = os.path.join(j.home, "Documents")

    def opened(path, slides):
        j.start("-open", path)
        main = j.window(MAIN + " - ", timeout=30)
        j.wait("the time line enabled", lambda: next(
            c for c in j.window_map(main)["controls"] if c.get("name") == "MovieAddButton")["enabled"], timeout=30)
        zoomed_out(main, slides)
        return main

    def zoomed_out(main, slides):
        # The zoom button "-" at the list's lower right, until every slide is in sight.
        x, y, w, h = j.control(main, class_="CSlideshowTrackListBox")["seen"]

        def in_sight():
            listed = [i for c in j.window_map(main)["controls"] for i in c.get("items", []) if "PictureItem" in i["kind"]]
            if len(listed) >= slides:
                return True
            j.at_screen(x + w - 62, y + h - 16)
            return False
        j.wait("all %d slides in sight" % slides, in_sight, timeout=20)

    def save(main, path, label):
        j.save(main, label)
        return tracks(j, path)

    def key(main, path, keys, label):
        j.key(keys, window=main)
        return save(main, path, label)

    def delete(main, kind, n):
        j.press(j.items(main, kind, count=n + 1)[n])
        time.sleep(0.3 * journey.SCALE)
        j.key("Delete")

    # ---- a caption into the transition after its slide: four slides of 4.5 s, crossfades of 1.5 s; the
    # caption lies on the third slide from 12.5 s to 0.25 s into its transition, at 16.75 s.
    path = j.write_project(os.path.join(docs, "caption.flmprj"), photos[:4], caption=(12.5, 4.25, "Pier at noon"))
    main = opened(path, 4)
    delete(main, "PictureItem", 3)
    save(main, path, "the last slide deleted")
    j.assert_equal(length(j, path), 16.5, "three slides left")
    j.assert_equal(subtitles(j, path), [(12.5, 16.5)], "the caption ends with the show, not past it")
    key(main, path, "ctrl+z", "deletion undone")
    j.assert_equal((length(j, path), subtitles(j, path)), (22.5, [(12.5, 16.75)]), "Ctrl+Z: the slide and the caption back")
    key(main, path, "ctrl+y", "deletion redone")
    j.assert_equal((length(j, path), subtitles(j, path)), (16.5, [(12.5, 16.5)]), "Ctrl+Y: the caption ends with the show")
    j.quit(main)
    j.assert_equal(j.ended(), 0, "Ctrl+Q ends the program with 0")

    # ---- songs by hand and closing credits that take no music: five slides (28.5 s), 5 s of credits after
    # them; song A (8 s) twice from 0 s and 8 s, song B (20 s long) from 16 s to 28 s, laid by hand.
    a = j.mp3(os.path.join(j.home, "Music", "a.mp3"), seconds=8)
    b = j.mp3(os.path.join(j.home, "Music", "b.mp3"), seconds=20)
    path = j.write_project(os.path.join(docs, "music.flmprj"), photos, music=[(a, 8.0), (a, 8.0), (b, 12.0)],
                           credits=(5, ["The End", "Thanks for watching"]))
    patched(path, ('<setting key="music.crossfade" value="true"/>',
                   '<setting key="music.crossfade" value="false"/>\n'
                   '  <setting key="credits.music.musicallowedonendcredits" value="false"/>'))
    main = opened(path, 5)
    laid = [("a.mp3", 0, 8), ("a.mp3", 8, 16), ("b.mp3", 16, 28)]
    j.assert_equal(songs(j, path), laid, "the songs as written")
    delete(main, "PictureItem", 4)
    save(main, path, "the fifth slide deleted")
    j.assert_equal(length(j, path), 27.5, "four slides and the credits")
    cut = [("a.mp3", 0, 8), ("a.mp3", 8, 16), ("b.mp3", 16, 22.5)]
    j.assert_equal(songs(j, path), cut, "song B stops where the credits now begin")
    key(main, path, "ctrl+z", "deletion undone")
    j.assert_equal(songs(j, path), laid, "Ctrl+Z: song B as it was")
    key(main, path, "ctrl+y", "deletion redone")
    j.assert_equal(songs(j, path), cut, "Ctrl+Y: song B stops before the credits again")

    # ---- the list longer than the show: two slides more go, song B has no room left; the list keeps it.
    delete(main, "PictureItem", 3)
    save(main, path, "the fourth slide deleted")
    delete(main, "PictureItem", 2)
    save(main, path, "the third slide deleted")
    j.assert_equal(length(j, path), 15.5, "two slides and the credits")
    j.assert_equal(songs(j, path), [("a.mp3", 0, 8), ("a.mp3", 8, 10.5)], "only song A has room, twice")
    whole = (["a.mp3", "a.mp3", "b.mp3"], ["1"])
    j.assert_equal(listed(j, path), whole, "the list keeps A twice and B, played once")
    key(main, path, "ctrl+z", "third slide back")
    j.assert_equal(listed(j, path), whole, "Ctrl+Z: the list as it was")
    key(main, path, "ctrl+y", "third slide gone again")
    j.assert_equal(listed(j, path), whole, "Ctrl+Y: the list as it was")
    j.quit(main)
    j.assert_equal(j.ended(), 0, "Ctrl+Q ends the program with 0")
    main = opened(path, 2)
    # Saved again after a deletion and its Ctrl+Z: the list read back is the list written.
    delete(main, "PictureItem", 1)
    key(main, path, "ctrl+z", "a deletion undone after opening")
    j.assert_equal(listed(j, path), whole, "opened again: the list as it was saved")

    # ---- the second slide stretched by 3 s with the pointer, then the show adapts to the music (8 + 8 + 20 s).
    second = j.items(main, "PictureItem", count=2)[1]
    x, y, w, h = second["rect"]
    per_second = w / (second["to"] - second["from"])
    j.drag((x + w - 2, y + h // 2), (x + w - 2 + round(3 * per_second), y + h // 2))
    stretched = save(main, path, "the second slide stretched")
    hand = [t for t in stretched if t[0] == "picture"][1]
    j.check(hand[1] > 7 and hand[2] == "false", "the second slide lengthened by hand: %r" % (hand,))

    def choose(button, title, choice):
        # The dialog of the window's button, the choice clicked in it, then OK.
        j.press(j.control(main, name=button))
        dialog = j.window(title, timeout=10)
        j.press(j.control(dialog, name=choice))
        time.sleep(0.3 * journey.SCALE)
        j.screenshot(choice, dialog)
        j.press(j.control(dialog, name="OKButton"))
        j.gone(title)

    choose("MovieMusicButton", "Music manager", "CheckBoxAutoLength")
    adapted = save(main, path, "adapted to the music")
    j.assert_equal([t for t in adapted if t[0] == "picture"][1], hand, "the slide set by hand keeps its length")
    # No music plays on the closing credits: the slides and transitions before them take all of it.
    music = sum(float(j.ffprobe(f)["format"]["duration"]) for f in (a, a, b))
    slides_time = length(j, path) - 5
    j.check(abs(slides_time - music) < 0.1, "the slides last the music's %.2f s: %.2f s" % (music, slides_time))
    j.assert_equal(key(main, path, "ctrl+z", "adapting undone"), stretched, "Ctrl+Z: the show as before")
    j.assert_equal(key(main, path, "ctrl+y", "adapting redone"), adapted, "Ctrl+Y: adapted again, the slide kept")

    # "Change all items" in the transition settings: the slide set by hand takes the length of the others.
    choose("PropertiesButton", "Transition settings", "ChangeAll")
    changed = save(main, path, "all items changed")
    pictures = [t for t in changed if t[0] == "picture"]
    j.check(len({d for _, d, _ in pictures}) == 1, "every slide has the same length: %r" % (pictures,))
    j.check(all(r == "true" for _, _, r in pictures), "no slide is marked as set by hand: %r" % (pictures,))
    j.assert_equal(key(main, path, "ctrl+z", "change undone"), adapted, "Ctrl+Z: the slide set by hand is back")
    j.assert_equal(key(main, path, "ctrl+y", "change redone"), changed, "Ctrl+Y: all items changed again")
    j.quit(main)
    j.assert_equal(j.ended(), 0, "Ctrl+Q ends the program with 0")


journey.main(run)
