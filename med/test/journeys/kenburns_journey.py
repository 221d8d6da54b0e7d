"""Ken Burns moves as a user meets them: a project whose slideshow asks for the default move ("zoom without
border") on pictures that have none; its first picture has none, its second carries a move past the zoom's
range from a file (z 0.8 to 0.9). The user opens it, clicks the first picture and produces an MP4: the first
picture moves, and the second is the nearest view there is, a close-up around the values' centre (the red
half of that picture, not the blue one a flipped view shows, nor nothing). With the first picture deleted
the canvas shows the second the same way; saved again, the project keeps the values as the file gave them."""
import os
import re
import subprocess

import journey
import produce_wizard

PRODUCES = True
# Centred a tenth of half the width left of the middle: on the red half.
PAST_RANGE = ((0.1, 0.0, 0.8), (0.1, 0.0, 0.9))


def halves(j):
    """An 800x600 photo, its left half red and its right half blue."""
    path = os.path.join(j.home, "Pictures", "halves.jpg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(["convert", "-size", "400x600", "xc:#dc1414", "-size", "400x600", "xc:#1414dc", "+append",
                    "-quality", "95", path], check=True, timeout=60)
    return path


def channels(j, picture):
    """Mean red and blue of a picture, 0 to 255."""
    out = subprocess.run(["convert", picture, "-resize", "1x1!", "-format", "%[fx:255*r] %[fx:255*b]", "info:"],
                         capture_output=True, text=True, check=True, timeout=60).stdout.split()
    return float(out[0]), float(out[1])


def canvas_box(j, main):
    """The canvas's drawing in the main window's screenshot, clear of its edges."""
    drawing = next(c for c in j.window_map(main)["controls"] if "drawing" in c)["drawing"]
    x, y, w, h = j.in_window(main, drawing)
    return x + 4, y + 4, w - 8, h - 8


def run(j):
    photo = j.photos(4)[3]
    path = j.write_project(os.path.join(j.home, "Documents", "moves.flmprj"), [photo, halves(j)], kenburns=PAST_RANGE)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    # The move belongs to the second picture (the halves); the first has none.
    move = re.search(r"\n   <kenburns>.*?</kenburns>\n  ", text, re.S).group(0)
    text = text.replace(move, "", 1)
    last = text.rindex("</picture>")
    text = text[:last] + move + text[last:]
    # The slideshow's default move, for the pictures without one.
    text = text.replace('<setting key="kenburnseffect" value="false"/>', '<setting key="kenburnseffect" value="true"/>')
    text = text.replace('value="kbet_none"', 'value="kbet_zoomnoborder"')
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    main = produce_wizard.open_project(j, path, 2)
    # The first picture, at the canvas after loading, and clicked: it gets the default move.
    first = j.items(main, "PictureItem", count=2)[0]
    j.press(first)

    movie = os.path.join(j.home, "Videos", "moves.mp4")
    produce_wizard.produce_mp4_hd(j, main, movie)
    done = j.window("Finished encoding", exact=True, timeout=90)
    info = j.ffprobe(movie)
    length = float(info["format"]["duration"])
    # Two pictures of 4.5 s and a crossfade of 1.5 s between them.
    j.check(abs(length - 10.5) < 0.5, "the movie lasts 10.5 s, not %.2f s" % length, shot=False)
    grabbed = j.frames(movie, {"first1.5": 1.5, "first3.5": 3.5, "second7.0": 7.0, "second9.0": 9.0})
    apart = j.ssim(grabbed["first1.5"], grabbed["first3.5"])
    print("default move: SSIM between 1.5 s and 3.5 s %.2f" % apart)
    j.check(apart < 0.9, "the first picture moves with the default Ken Burns move (SSIM %.2f)" % apart, shot=False)
    for label in ("second7.0", "second9.0"):
        red, blue = channels(j, grabbed[label])
        print("%s: red %.0f, blue %.0f" % (label, red, blue))
        j.check(red > 150 and blue < 80, "the frame at %s s of the out-of-range move is the red close-up "
                "(red %.0f, blue %.0f), not a flipped or empty view" % (label[6:], red, blue), shot=False)
    j.key("Escape", window=done)
    j.gone("Finished encoding")

    # Without the first picture the halves stand at 0 s: the canvas shows them as the red close-up.
    j.focus(main)
    j.press(j.items(main, "PictureItem", count=2)[0])
    j.key("Delete")
    j.wait("the status bar to say Itemcount: 1", lambda: j.status_items(main) == 1, timeout=15)
    box = canvas_box(j, main)

    def red_canvas():
        red, blue = channels(j, j.crop(j.screenshot("canvas", window=main), *box, label="canvas"))
        return red > 120 and blue < 90 and (red, blue)
    shown = j.wait("the canvas to show the red close-up of the out-of-range move", red_canvas, timeout=15)
    print("canvas: red %.0f, blue %.0f" % shown)

    # Saved again, the picture keeps the values as the file gave them.
    before = os.stat(path).st_mtime_ns
    j.key("ctrl+s", window=main)
    j.wait("the project saved again, keeping z 0.8 to 0.9",
           lambda: os.stat(path).st_mtime_ns != before and kept(j, path))
    j.kill()


def kept(j, path):
    try:
        picture = j.project(path).find("./tracks/picture")
    except Exception:
        return False
    values = {f.get("name"): float(f.get("value")) for f in picture.iter("float")}
    return abs(values.get("startz", 0) - 0.8) < 1e-6 and abs(values.get("endz", 0) - 0.9) < 1e-6 and \
        abs(values.get("startx", 0) - 0.1) < 1e-6


journey.main(run)
