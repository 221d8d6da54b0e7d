"""Music that the show's end cut follows the show when it grows: a 60-s song under three slides (cut at their
16.5 s) plays on when the last slide is stretched by its edge with the pointer and when 10 s of closing credits
come from the credits wizard, up to the new end (read back from the saved project). In the movie that
"frameloom -produce" makes of it, ffmpeg's silencedetect finds no silence over the credits."""
import os
import re
import subprocess
import time

import journey

PRODUCES = True
MAIN = journey.TITLE
# The credits wizard (1200 x 850), as the credits journey reaches it: the first type (scrolling), the "Colour"
# background and the duration field.
TYPE, COLOUR, DURATION = (202, 111), (18, 122), (89, 768)
CREDITS = 10


def show_and_music(j, path):
    """The saved show's length, its closing credits (start, length) and its songs as (start, end)."""
    root = j.project(path)
    items = [t for t in root.find("tracks") if t.tag in ("picture", "transition", "credits")]
    length = round(sum(float(t.get("duration")) for t in items), 2)
    closing = [float(t.get("duration")) for t in items if t.tag == "credits" and t.get("position") == "cp_end"]
    songs = [(round(float(m.get("fromPosition")), 2), round(float(m.get("fromPosition")) + float(m.get("duration")), 2))
             for m in root.iter("music")]
    return length, closing, songs


def run(j):
    photos = j.photos(3)
    song = j.mp3(seconds=60)
    path = os.path.join(j.home, "Documents", "music.flmprj")
    # Three slides of 4.5 s with crossfades of 1.5 s: 16.5 s, the song laid under them and cut there.
    j.write_project(path, photos, music=(song, 16.5), duration=4.5)
    j.start("-open", path)
    main = j.window(MAIN + " - ", timeout=30)
    time.sleep(1.5 * journey.SCALE)

    # The last slide made 3 s longer by its right edge.
    last = j.items(main, "PictureItem", count=3)[2]
    x, y, w, h = last["rect"]
    per_second = w / (last["to"] - last["from"])
    j.drag((x + w - 2, y + h // 2), (x + w - 2 + round(3 * per_second), y + h // 2))
    j.save(main, "the last slide stretched")
    length, _, songs = show_and_music(j, path)
    j.check(length > 18.5, "the show grew with its last slide: %.2f s" % length)
    j.check(songs == [(0, length)], "the song plays to the show's new end (%.2f s): %r" % (length, songs))

    # Closing credits of 10 s: after the movie, scrolling, on a colour.
    j.press(j.control(main, name="CreditsButton"))
    wizard = j.window("Create credit pages", timeout=10)
    nxt = j.control(wizard, id=5106)
    j.press(j.control(wizard, name="EndToggleBtn"))
    time.sleep(0.5)
    j.press(nxt)
    time.sleep(1 * journey.SCALE)
    j.click(wizard, *TYPE)
    time.sleep(0.5)
    j.press(nxt)
    time.sleep(1 * journey.SCALE)
    j.click(wizard, *COLOUR)
    time.sleep(0.5)
    j.press(nxt)
    j.wait("the editor page", lambda: j.control(wizard, class_="CEditor"))
    j.click(wizard, *DURATION)
    j.key("ctrl+a")
    j.type(str(CREDITS))
    time.sleep(0.3)
    j.press(j.control(wizard, id=5106))  # Create
    j.gone("Create credit pages")
    j.save(main, "closing credits added")
    grown, closing, songs = show_and_music(j, path)
    j.check(closing == [CREDITS], "closing credits of %d s: %r" % (CREDITS, closing))
    j.check(abs(grown - length - CREDITS) < 0.05, "the show grew by the credits: %.2f s -> %.2f s" % (length, grown))
    j.check(songs == [(0, grown)], "the song plays on over the credits to the end (%.2f s): %r" % (grown, songs))
    j.key("ctrl+q", window=main)
    j.assert_equal(j.ended(), 0, "Ctrl+Q ends the program with 0")

    movie = j.produce(os.path.join(j.home, "Videos", "music.mp4"), path)
    duration = float(j.ffprobe(movie)["format"]["duration"])
    j.check(abs(duration - grown) < 0.5, "the movie lasts the show: %.2f s" % duration, shot=False)
    # The credits, but for the music's fade-out over the last seconds.
    start, span = grown - CREDITS, CREDITS - 2.5
    r = subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-ss", "%.2f" % start, "-t", "%.2f" % span, "-i", movie,
                        "-vn", "-af", "silencedetect=noise=-40dB:d=0.5", "-f", "null", "-"], capture_output=True,
                       text=True, timeout=120)
    silences = re.findall(r"silence_start: (-?[0-9.]+)", r.stderr)
    print("silence over the credits (%.2f s for %.2f s): %r" % (start, span, silences))
    j.check(not silences, "the credits are not silent: silence from %r s into them" % silences, shot=False)
    mean, peak = j.volume(j.sound(movie, "credits", "-ss", "%.2f" % start, "-t", "%.2f" % span))
    j.check(mean > -30, "the music is heard over the credits: mean %.1f dB, peak %.1f dB" % (mean, peak), shot=False)


journey.main(run)
