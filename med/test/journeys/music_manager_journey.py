"""The music manager on a show whose second slide was lengthened by hand: the song clicked is the only one
chosen, whatever row the manager chose on opening or a move left chosen. Moved down with OK it plays second,
removed with OK it is the only one gone, and each Ctrl+Z gives back the songs as they were; Cancel after a
removal and a switched option changes nothing. The slides keep their durations throughout. Each step is read
back from the saved project."""
import os
import time

import journey

MAIN = journey.TITLE
ROW = 23  # the height of the manager's rows


def run(j):
    photos = j.photos(3, scale=0.3)
    songs = [j.mp3(os.path.join(j.home, "Music", "song%d.mp3" % n), seconds=6) for n in (1, 2, 3)]
    path = j.write_project(os.path.join(j.home, "Documents", "music.flmprj"), photos,
                           music=[(s, 6.0) for s in songs], duration=4.5)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace('duration="4.500000" index="2" rotation="0.000000" autoresizable="true"',
                             'duration="9.000000" index="2" rotation="0.000000" autoresizable="false"'))
    j.start("-open", path)
    main = j.window(MAIN + " - ", timeout=30)
    j.items(main, "PictureItem", count=3)
    time.sleep(1.0 * journey.SCALE)

    def shown():
        root = j.project(path)
        slides = [(t.tag, round(float(t.get("duration")), 2)) for t in root.find("tracks")]
        return slides, [os.path.basename(m.get("filename")) for m in root.find("musicitems")]

    def save(label):
        j.wait("the window marking the project changed (%s)" % label, lambda: j.names().get(main, "").endswith("*"))
        j.key("ctrl+s", window=main)
        j.wait("the saved project without '*' (%s)" % label, lambda: not j.names().get(main, "*").endswith("*"))
        return shown()

    slides, order = shown()
    j.assert_equal(order, ["song1.mp3", "song2.mp3", "song3.mp3"], "the songs written")

    def manager(row, button, close, *options):
        j.press(j.control(main, name="MovieMusicButton"))
        dialog = j.window("Music manager", timeout=10)
        time.sleep(0.5 * journey.SCALE)
        x, y, w, h = j.control(dialog, class_="wxListMainWindow")["seen"]
        j.at_screen(x + 100, y + ROW // 2 + ROW * row)
        time.sleep(0.3 * journey.SCALE)
        j.press(j.control(dialog, name=button))
        for name in options:
            j.press(j.control(dialog, name=name))
        time.sleep(0.3 * journey.SCALE)
        j.screenshot(button + "-" + close, dialog)
        j.press(j.control(dialog, name=close))
        # Removing a song asks whether to lay the songs out again.
        if close == "OKButton" and button == "RemoveMusicButton":
            question = j.window("Changes detected", timeout=10)
            j.press(j.control(question, label="Yes"))
            j.gone("Changes detected")
        j.gone("Music manager")
        time.sleep(0.5 * journey.SCALE)

    def undo(label):
        j.key("ctrl+z", window=main)
        return save(label)

    manager(0, "MoveDownMusicButton", "OKButton")
    j.assert_equal(save("song moved"), (slides, ["song2.mp3", "song1.mp3", "song3.mp3"]),
                   "the clicked first song moved down one place, the slides as they were")
    j.assert_equal(undo("move undone"), (slides, order), "Ctrl+Z puts the first song back")
    manager(1, "RemoveMusicButton", "OKButton")
    j.assert_equal(save("song removed"), (slides, ["song1.mp3", "song3.mp3"]),
                   "only the clicked second song removed, the slides as they were")
    j.assert_equal(undo("removal undone"), (slides, order), "Ctrl+Z brings the second song back")
    manager(0, "RemoveMusicButton", "CancelButton", "Crossfade")
    j.check(not j.names().get(main, "").endswith("*"), "the project unchanged after Cancel")
    j.assert_equal(shown(), (slides, order), "the saved project as before Cancel")
    j.key("ctrl+q", window=main)
    j.assert_equal(j.ended(), 0, "Ctrl+Q ends the program with 0")


journey.main(run)
