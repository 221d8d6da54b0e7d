"""Produce a DVD folder and a Blu-ray folder through the produce wizard, each with the default menu: lsdvd reads
the DVD's title and its chapters (one for each photo), bd_info finds the Blu-ray's top menu and its BD-J title,
and each menu's picture shows the disc's title and the button's label. The 720x576 DVD shows its texts (the
menu's title, a caption) as wide, in proportion, as the Blu-ray does, and the menus' picture buttons keep the
4:3 photo's shape; "Pan from left to right", chosen in Picture settings for the 4:3 first photo, moves over the
photo and never over black sides. The Blu-ray's movie is 1920x1080 at 24 frames a second, as long as the show,
the DVD's 25; the certificate folder holds the shipped disc root certificate and its backup."""
import filecmp
import os
import re
import subprocess
import time

import journey
import produce_wizard

PRODUCES = True
# Picture settings (898 x 575): the Ken Burns page and its template "Pan from left to right" (the templates
# stand two in a row: zoom in, zoom out, then the pans).
KEN_BURNS_PAGE = (64, 243)
PAN_RIGHT_TEMPLATE = (737, 393)
CAPTION = (0.5, 3.0, "Ferien am Meer")
SHOW = 3 * 4.5 + 2 * 1.5    # three photos of 4.5 s, two crossfades of 1.5 s


def menu_reads(j, movie, label, size):
    """The menu's first picture: the disc's title and the Play button's label, read by OCR."""
    picture = os.path.join(j.evidence, "%s-%s.png" % (j.name, label))
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", movie, "-frames:v", "1", "-vf", "scale=%dx%d" % size,
                    picture], check=True, timeout=60)
    # Light letters: the title on black as it is; the button's label on its face also inverted, the right
    # half alone (where the theme puts its button) so that the picture button does not drown it.
    text = ""
    for label_, cut in (("whole", []), ("inverted", ["-negate"]),
                        ("right", ["-gravity", "east", "-crop", "50%x100%+0+0", "+repage", "-negate"])):
        prepared = picture[:-4] + "-%s.png" % label_
        subprocess.run(["convert", picture, *cut, "-colorspace", "Gray", "-resize", "%d%%" % (300 if size[0] < 1000 else 100),
                        prepared], check=True, timeout=60)
        text += " " + subprocess.run(["tesseract", prepared, "-", "--psm", "11"], capture_output=True, text=True,
                                     timeout=60).stdout
    words = " ".join(text.split())
    j.check(journey.reads_as(words, "MySlideshow") or "MySlideshow" in words.replace(" ", ""),
            "the %s shows the disc's title (read %r)" % (label, words), shot=False)
    j.check(re.search(r"\bPlay\b", words), "the %s shows the Play button's label (read %r)" % (label, words), shot=False)


def grab(j, movie, seconds, label):
    """The movie's picture at seconds at 1024x576, its 16:9 display shape whatever its frame size."""
    picture = os.path.join(j.evidence, "%s-%s.png" % (j.name, label))
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-ss", "%.2f" % seconds, "-i", movie, "-frames:v", "1",
                    "-vf", "scale=1024x576", picture], check=True, timeout=60)
    return picture


def ink(picture, crop, *select):
    """Width and height of what the ImageMagick options select (made white, the rest black) inside crop."""
    out = subprocess.run(["convert", picture, "-crop", crop, "+repage", *select, "-format", "%@", "info:"],
                         capture_output=True, text=True, timeout=60, check=True).stdout
    m = re.match(r"(\d+)x(\d+)", out)
    return (int(m.group(1)), int(m.group(2))) if m else (0, 0)


def title_width(picture):
    return ink(picture, "1024x100+0+0", "-colorspace", "Gray", "-threshold", "50%")[0]


def caption_width(picture):
    # The green letters alone.
    return ink(picture, "1024x200+0+376", "-fuzz", "30%", "-fill", "black", "+opaque", "#00FF00", "-fill", "white",
               "-opaque", "#00FF00")[0]


def button_shape(picture):
    """The picture button's photo in the menu's left half, below the title: its width over its height."""
    w, h = ink(picture, "660x476+0+100", "-colorspace", "Gray", "-threshold", "25%", "-morphology", "Open", "Square:3")
    return w / h if h else 0


def luma(picture, crop):
    """Mean luma (0..255) inside crop."""
    out = subprocess.run(["convert", picture, "-crop", crop, "+repage", "-colorspace", "Gray", "-format", "%[fx:255*mean]",
                          "info:"], capture_output=True, text=True, timeout=60, check=True).stdout
    return float(out)


def choose_pan(j, main):
    """Picture settings of the first slide: the Ken Burns page's "Pan from left to right", then OK."""
    dialog = j.picture_settings(main)
    j.click(dialog, *KEN_BURNS_PAGE)
    time.sleep(0.5 * journey.SCALE)
    j.click(dialog, *PAN_RIGHT_TEMPLATE, double=True)
    time.sleep(0.5 * journey.SCALE)
    j.screenshot("pan", dialog)
    width, height = j.size(dialog)
    j.click(dialog, width - 142, height - 26)
    j.gone("Picture settings")


def run(j):
    photos = j.photos(3)
    song = j.mp3(seconds=30)
    # Green letters: found in a frame by their colour.
    project = j.write_project(os.path.join(j.home, "Documents", "holiday.flmprj"), photos, music=(song, 30.0),
                              caption=CAPTION, kenburns=((0, 0, 0), (0, 0, 0)), caption_colour="#00FF00")
    main = produce_wizard.open_project(j, project, 3)
    choose_pan(j, main)

    dvd = os.path.join(j.home, "Videos", "dvd")
    produce_wizard.produce_disc(j, main, "DVD", dvd)
    listing = subprocess.run(["lsdvd", "-c", dvd], capture_output=True, text=True, timeout=60).stdout
    j.check("Title: 01" in listing, "lsdvd finds the DVD's title: %s" % listing, shot=False)
    # A chapter at each of the three photos.
    j.check(re.search(r"Title: 01,.*Chapters: 03\b", listing), "lsdvd finds a chapter for each photo: %s" % listing,
            shot=False)
    menu_reads(j, os.path.join(dvd, "VIDEO_TS", "VTS_01_0.VOB"), "dvdmenu", (720, 576))
    dvd_movie = os.path.join(dvd, "VIDEO_TS", "VTS_01_1.VOB")
    video = [s for s in j.ffprobe(dvd_movie)["streams"] if s["codec_type"] == "video"]
    j.assert_equal((video[0]["width"], video[0]["height"], video[0]["r_frame_rate"]), (720, 576, "25/1"),
                   "the DVD movie's picture")
    # The pan of the 4:3 photo in the 16:9 frame: near its start the left edge, near its end the right edge
    # shows the photo as bright as the middle does (the show fades in), not the black beside the photo.
    for seconds, side, edge in ((0.5, "left", "20x576+0+0"), (4.2, "right", "20x576+1004+0")):
        frame = grab(j, dvd_movie, seconds, "pan-%s" % side)
        outer, middle = luma(frame, edge), luma(frame, "20x576+502+0")
        print("pan at %.1f s: %s edge luma %.0f, middle %.0f" % (seconds, side, outer, middle))
        j.check(outer > 0.35 * middle and middle > 20, "at %.1f s the pan shows the photo at the %s edge, not "
                "black (luma %.0f, the middle's %.0f)" % (seconds, side, outer, middle), shot=False)

    bluray = os.path.join(j.home, "Videos", "bluray")
    produce_wizard.produce_disc(j, main, "Blu-ray", bluray)
    # bd_info starts Java: its temporary files stay in the private home, none in /tmp.
    java_tmp = os.path.join(j.home, ".cache", "java")
    os.makedirs(java_tmp, exist_ok=True)
    java_env = dict(os.environ, JAVA_TOOL_OPTIONS="-XX:-UsePerfData -Djava.io.tmpdir=" + java_tmp)
    info = subprocess.run(["bd_info", bluray], capture_output=True, text=True, timeout=60, env=java_env)
    info = info.stdout + info.stderr
    j.check(re.search(r"Top menu supported\s*: yes", info), "bd_info finds the top menu: %s" % info, shot=False)
    j.check(re.search(r"BD-J titles\s*: 1", info), "bd_info finds a BD-J title: %s" % info, shot=False)
    j.check(re.search(r"BD-J handled\s*: yes", info), "bd_info handles the BD-J title: %s" % info, shot=False)
    shipped = os.path.join(os.path.dirname(os.path.abspath(j.program)), "bdj", "app.discroot.crt")
    for path in ("CERTIFICATE/app.discroot.crt", "CERTIFICATE/BACKUP/app.discroot.crt"):
        written = os.path.join(bluray, path)
        j.check(os.path.isfile(written) and filecmp.cmp(written, shipped, shallow=False),
                "the Blu-ray's %s is the shipped certificate" % path, shot=False)
    streams = sorted(os.listdir(os.path.join(bluray, "BDMV", "STREAM")))
    j.check(streams, "the Blu-ray holds streams", shot=False)
    # The movie: the stream as long as the show; the menu page's: the one whose first picture names the disc.
    failures, menu, movie = [], None, None
    for name in streams:
        path = os.path.join(bluray, "BDMV", "STREAM", name)
        probe = j.ffprobe(path)
        if abs(float(probe["format"]["duration"]) - SHOW) < 0.3:
            movie = (path, probe)
        elif not menu:
            try:
                menu_reads(j, path, "bdmenu-" + name.split(".")[0], (1920, 1080))
                menu = path
            except journey.JourneyFailure as e:
                failures.append(str(e).split("\n")[0])
    if not menu:
        j.fail_now("no Blu-ray stream shows the menu: %s" % failures, shot=False)
    if not movie:
        j.fail_now("no Blu-ray stream lasts the show's %.1f s" % SHOW, shot=False)
    video = [s for s in movie[1]["streams"] if s["codec_type"] == "video"]
    j.assert_equal((video[0]["width"], video[0]["height"], video[0]["r_frame_rate"]), (1920, 1080, "24/1"),
                   "the Blu-ray movie's picture")

    # The same texts at 720x576 as at 1920x1080, in proportion: the menu's title and the caption.
    dvd_menu = grab(j, os.path.join(dvd, "VIDEO_TS", "VTS_01_0.VOB"), 0, "dvd-menu")
    bd_menu = grab(j, menu, 0, "bd-menu")
    titles = (title_width(dvd_menu), title_width(bd_menu))
    captions = (caption_width(grab(j, dvd_movie, 2.0, "dvd-caption")),
                caption_width(grab(j, movie[0], 2.0, "bd-caption")))
    print("title widths DVD %d, Blu-ray %d; caption widths DVD %d, Blu-ray %d" % (titles + captions))
    for what, (small, large) in (("menu's title", titles), ("caption", captions)):
        j.check(large > 50 and abs(small / large - 1) < 0.06, "the DVD's %s is as wide as the Blu-ray's "
                "(%d against %d of 1024)" % (what, small, large), shot=False)
    # The picture buttons show the 4:3 photo in its shape.
    for label, picture in (("DVD", dvd_menu), ("Blu-ray", bd_menu)):
        shape = button_shape(picture)
        print("%s menu button %.2f wide for its height" % (label, shape))
        j.check(abs(shape - 4 / 3) < 0.1, "the %s menu's picture button keeps the photo's 4:3 (%.2f)" % (label, shape),
                shot=False)
    j.kill()


journey.main(run)
