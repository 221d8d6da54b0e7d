"""Editing a slideshow: a caption typed into the text editor with the keys a person uses inside a text and
drawn as the editor showed it, undo and redo of the caption, a slide deleted while the durations follow the
music, Edit > Undo of the delete, a slide's duration in Picture settings (undone and redone), a Ken Burns
move, a transition chosen in its dialog, credits made by the credits wizard, the project read back,
Help > Contents, and Ctrl+Q."""
import base64
import html
import os
import re
import time

import journey

MAIN = journey.TITLE
CAPTION = "Summer 26"
NEW_TEXT = 6205        # the canvas's "New text" tile, by its command
# Picture settings (898 x 575): the duration field, the Ken Burns page, its first template ("zoom in").
DURATION_FIELD = (315, 496)
KEN_BURNS_PAGE = (64, 243)
FIRST_TEMPLATE = (715, 331)
# Transition settings: "Random transitions", "Crossfade" in the list, the duration slider at 1 s.
RANDOM_BOX = (21, 396)
CROSSFADE = (46, 273)
ONE_SECOND = (238, 121)
# The credits wizard (1200 x 850): the first position (before the movie), the first type, the
# "Add template on top" button and the "Title" entry of its menu.
FIRST_CHOICE = {"position": (119, 111), "type": (202, 111)}
ADD_ON_TOP = (611, 78)
TITLE_ENTRY = (586, 100)


def project_file(j, photos, song, seconds):
    """A saved project of three photos filling the song (automatic length on)."""
    from xml.sax.saxutils import quoteattr
    path = os.path.join(j.home, "Documents", "edit.flmprj")
    pictures = "\n".join('  <picture filename=%s duration="%.6f" index="%d" rotation="0.000000" autoresizable="true"/>'
                         % (quoteattr("file://" + p), seconds / len(photos), n) for n, p in enumerate(photos))
    with open(path, "w", encoding="utf-8") as f:
        f.write('''<?xml version="1.0" encoding="utf-8"?>
<divadavidav slideshow="true" version="3">
 <tracks>
%s
 </tracks>
 <settings>
  <setting key="pictureduration" value="%.6f"/>
  <setting key="transitionduration" value="0.000000"/>
  <setting key="autolengthenabled" value="true"/>
  <setting key="transitionproportion" value="0.000000"/>
  <setting key="background.enabled" value="true"/>
  <setting key="background.castshadows" value="true"/>
  <setting key="background.automaticcolor" value="true"/>
  <setting key="background.usestaticbackground" value="false"/>
  <setting key="credits.music.musicallowedonstartcredits" value="true"/>
  <setting key="credits.music.musicallowedonendcredits" value="true"/>
  <setting key="music.fadeInOut" value="true"/>
  <setting key="music.crossfade" value="false"/>
  <setting key="globalfadeinout" value="true"/>
  <setting key="kenburnseffect" value="false"/>
  <setting key="kennburnseffecttype" value="kbet_none"/>
 </settings>
 <effects>
  <setting showTextEffect="false" date="false" filename="false" dimensions="false" textPosition="tp_bottomRight" textColour="black" font="Sans 12" fontFamily="74" fontStyle="90" fontWeight="90" fontUnderlined="false" pointSize="12"/>
 </effects>
 <defaultSubtitleFont textColour="rgb(255, 255, 255)" font="Liberation Sans" fontStyle="90" fontWeight="92" fontUnderlined="false" fontSize="28"/>
 <display-system norm="pal" aspect-ratio="16:9"/>
 <title default="" name="Holiday"/>
 <musicitems>
  <music filename=%s fromPosition="0.000000" duration="%.6f" index="%d" volumeFactor="1.000000"/>
 </musicitems>
 <subtitles>
 </subtitles>
</divadavidav>
''' % (pictures, seconds / len(photos), quoteattr("file://" + song), seconds, len(photos)))
    return path


def captions(root):
    """The plain texts of the saved project's subtitles."""
    return journey.plain_texts(root.find("subtitles"))


def rich_texts(node):
    """The plain texts of the rich-text buffers under node."""
    texts = []
    for data in node.iter("attachment-richtextbuffer"):
        raw = (data.text or "").strip()
        rich = base64.b64decode(raw + "=" * (-len(raw) % 4)).decode("utf-8", "replace")
        texts.append("".join(html.unescape(run) for run in re.findall(r"<text[^>]*>([^<]*)</text>", rich)))
    return texts


def changed_pixels(before, after, box):
    """Pixels of box that grew much darker and much brighter from picture before to after."""
    import subprocess
    x, y, w, h = box

    def grey(picture):
        return subprocess.run(["convert", picture, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-colorspace",
                               "Gray", "-depth", "8", "gray:-"], capture_output=True, check=True, timeout=30).stdout
    a, b = grey(before), grey(after)
    return sum(1 for p, q in zip(a, b) if p - q > 80), sum(1 for p, q in zip(a, b) if q - p > 80)


def state(j, path):
    """Pictures (durations), music lengths and captions of the project as saved."""
    root = j.project(path)
    pictures = [float(p.get("duration")) for p in root.iter("picture")]
    music = [float(m.get("duration")) for m in root.iter("music")]
    return pictures, music, captions(root)


def menu_title(j, main, label):
    """The main window's menu bar entry shown as label."""
    return next(m for m in j.window_map(main)["menus"] if m["label"] == label)


def canvas_box(j, main):
    """The canvas's picture in the main window's screenshot: the canvas right of its tiles, clear of its edges."""
    canvas = next(c for c in j.window_map(main)["controls"] if "tiles" in c)
    x, y, w, h = canvas["seen"]
    left = max(t["rect"][0] + t["rect"][2] for t in canvas["tiles"]) + 20
    return j.in_window(main, (left, y + 5, x + w - left - 110, h - 10))


def slide(j, main, n):
    """The n-th slide on the time line (0 the first)."""
    return j.items(main, "PictureItem", count=n + 1)[n]


def run(j):
    photos = j.photos(3)
    song = j.mp3(seconds=17)
    path = project_file(j, photos, song, 17.0)
    j.start("-open", path)
    main = j.window(MAIN + " - ", timeout=30)
    time.sleep(1.5 * journey.SCALE)

    def save(label):
        # Each step is an edit: the window marks it before the save goes out.
        j.save(main, label)
        return state(j, path)

    # The caption, typed with the keys a person uses inside a text: none of them reaches the time line.
    canvas = canvas_box(j, main)
    plain = j.screenshot("canvas-before-caption", main)
    j.press(j.tile(main, command=NEW_TEXT))
    editor = j.window("Text Editor")
    j.focus(editor)
    # One line of text (the editor wraps longer ones, and Home and End keep to a line).
    j.type("ummer  26!")
    j.key("Home")
    j.type("S")
    j.key("End", "BackSpace")
    j.key("Left", "Left", "Left", "Delete")
    time.sleep(0.3)
    j.screenshot("caption-typed", editor)
    width, height = j.size(editor)
    j.click(editor, width - 143, height - 23)
    j.gone("Text Editor")
    # Drawn as the editor showed it, in the project's white caption font: bright letters over the photo,
    # no dark block or small black print.
    time.sleep(0.5 * journey.SCALE)
    darker, brighter = changed_pixels(plain, j.screenshot("canvas-caption", main), canvas)
    j.check(brighter > 1500 and darker < 600, "the caption drawn in white over the photo: %d pixels brighter, "
            "%d darker" % (brighter, darker))
    pictures, music, texts = save("caption")
    j.assert_equal(texts, [CAPTION], "the caption as typed")
    j.assert_equal(len(pictures), 3, "the slides while the caption was typed")

    # Ctrl+Z takes the caption away, Ctrl+Y brings it back.
    x, y, w, h = j.window_map(main)["origin"]
    j.at_screen(x + canvas[0] + canvas[2] // 2, y + canvas[1] + canvas[3] // 2)
    j.key("ctrl+z")
    time.sleep(1 * journey.SCALE)
    j.assert_equal(save("caption undone")[2], [], "the captions after Ctrl+Z")
    j.key("ctrl+y", window=main)
    time.sleep(1 * journey.SCALE)
    j.assert_equal(save("caption redone")[2], [CAPTION], "the captions after Ctrl+Y")

    def edit_menu(entry):
        j.press(menu_title(j, main, "Edit"))
        time.sleep(0.5)
        j.key(*(["Down"] * {"Undo": 1, "Redo": 2}[entry]), "Return")
        time.sleep(1 * journey.SCALE)

    # A clicked slide deleted: with automatic length two slides fill the song, which stays whole.
    j.press(slide(j, main, 1))
    j.key("Delete")
    time.sleep(1 * journey.SCALE)
    pictures, music, texts = save("slide deleted")
    j.assert_equal(len(pictures), 2, "the slides after Delete")
    j.check(abs(sum(pictures) - 17) < 0.05, "two slides fill the 17 s of music: %r" % pictures)
    j.check(abs(sum(music) - 17) < 0.05, "the music still lasts 17 s: %r" % music)

    # Edit > Undo: three slides and the caption are back.
    edit_menu("Undo")
    pictures, music, texts = save("delete undone")
    j.assert_equal(len(pictures), 3, "the slides after Edit > Undo")
    j.assert_equal(texts, [CAPTION], "the caption after Edit > Undo")

    def picture_settings(n):
        j.press(slide(j, main, n))
        time.sleep(0.3)
        j.press(j.control(main, name="EditMovieButton"))
        return j.window("Picture settings", timeout=10)

    def ok(dialog, title, right=142, bottom=26):
        width, height = j.size(dialog)
        j.click(dialog, width - right, height - bottom)
        j.gone(title)

    # Picture settings: the second slide shows 8 s instead of 5.67; Edit > Undo and Redo take it back and again.
    dialog = picture_settings(1)
    j.click(dialog, *DURATION_FIELD)
    j.key("End", "shift+Home")
    j.type("8")
    j.key("Tab")
    ok(dialog, "Picture settings")
    j.assert_equal(round(save("duration")[0][1], 3), 8.0, "the second slide's duration after Picture settings")
    edit_menu("Undo")
    j.assert_equal(round(save("duration undone")[0][1], 3), 5.667, "the second slide's duration after Edit > Undo")
    edit_menu("Redo")
    j.assert_equal(round(save("duration redone")[0][1], 3), 8.0, "the second slide's duration after Edit > Redo")

    # Ken Burns: the first slide zooms in (a template chosen on the dialog's Ken Burns page).
    dialog = picture_settings(0)
    # The pointer left the slide for the button: the slide's name box beside it went too.
    time.sleep(0.3)
    time_line = j.in_window(main, j.control(main, class_="CSlideshowTrackListBox")["seen"])
    names = j.ocr(j.crop(j.screenshot("time-line", main), *time_line, label="time-line"))
    j.check("photo" not in names.lower(), "no name box left on the time line: %r" % names)
    j.click(dialog, *KEN_BURNS_PAGE)
    time.sleep(0.5 * journey.SCALE)
    j.click(dialog, *FIRST_TEMPLATE, double=True)
    time.sleep(0.5 * journey.SCALE)
    j.screenshot("ken-burns", dialog)
    ok(dialog, "Picture settings")
    save("Ken Burns")

    # A transition chosen in its dialog: crossfades of 1 s between the slides.
    j.press(j.control(main, name="PropertiesButton"))
    dialog = j.window("Transition settings", timeout=10)
    j.click(dialog, *RANDOM_BOX)
    j.click(dialog, *CROSSFADE)
    j.click(dialog, *ONE_SECOND)
    time.sleep(0.3)
    j.screenshot("transition", dialog)
    ok(dialog, "Transition settings")
    save("transition")

    # Credits from the credits wizard: scrolling credits before the movie with a title on them.
    j.press(j.control(main, name="CreditsButton"))
    wizard = j.window("Create credit pages", timeout=10)
    width, height = j.size(wizard)
    for page in ("position", "type"):
        j.click(wizard, *FIRST_CHOICE[page])
        time.sleep(0.5)
        j.click(wizard, width - 63, height - 25)
        time.sleep(1 * journey.SCALE)
    j.click(wizard, width - 63, height - 25)  # the background stays transparent
    time.sleep(1.5 * journey.SCALE)
    j.click(wizard, *ADD_ON_TOP)
    time.sleep(0.7 * journey.SCALE)
    j.click(wizard, *TITLE_ENTRY)
    time.sleep(1 * journey.SCALE)
    j.screenshot("credits-page", wizard)
    j.click(wizard, width - 63, height - 25)  # Create
    j.gone("Create credit pages")
    # Over the movie the credits last at most as long as the pictures: the program says so.
    j.key("Return", window=j.window("Credits duration changed"))
    j.gone("Credits duration changed")
    save("credits")

    # The project read back: each value set through the windows above.
    root = j.project(path)
    tracks = list(root.find("tracks"))
    pictures = [t for t in tracks if t.tag == "picture"]
    # Transition settings showed the slides' 5.667 s as "5.6" and OK wrote what it showed; the slide set by
    # hand kept its 8 s.
    j.assert_equal([round(float(p.get("duration")), 3) for p in pictures], [5.6, 8.0, 5.6],
                   "the slides' durations read back")
    floats = {f.get("name"): float(f.get("value")) for f in pictures[0].iter("float")} if pictures[0].find(
        "kenburns") is not None else {}
    start = [floats.get(k) for k in ("startx", "starty", "startz")]
    end = [floats.get(k) for k in ("endx", "endy", "endz")]
    j.check(None not in start + end and all(abs(v) <= 1 for v in start + end) and start != end,
            "the first slide's Ken Burns move read back as a start and an end rectangle: %r" % floats)
    transitions = [t for t in tracks if t.tag == "transition"]
    j.assert_equal([(t.get("name"), round(float(t.get("duration")), 1)) for t in transitions],
                   [("med.transitions.crossfade", 1.0)] * 2, "the transitions read back")
    settings = {s.get("key"): s.get("value") for s in root.iter("setting") if s.get("key")}
    j.assert_equal(settings.get("transition"), "med.transitions.crossfade", "the project's transition")
    credits = [t for t in tracks if t.tag == "credits"]
    j.assert_equal([(c.get("type"), c.get("position")) for c in credits], [("ct_scrolling", "cp_begin")],
                   "the credits read back")
    j.check(float(credits[0].get("duration")) > 0 and any("Movie title" in t for t in rich_texts(credits[0])),
            "the credits hold the title page's text: %r" % rich_texts(credits[0]))
    j.assert_equal(captions(root), [CAPTION], "the caption read back")

    # Help > Contents opens the help book.
    before = j.names()
    j.press(menu_title(j, main, "?"))
    time.sleep(0.5)
    j.key("Down", "Return")
    helpwin = j.new_window(before, timeout=10)
    j.wait("the help window showing the book's first page",
           lambda: journey.reads_as(j.ocr(j.screenshot("help", helpwin)), "Welcome to Frameloom"), timeout=10)

    j.key("ctrl+q", window=main)
    j.assert_equal(j.ended(), 0, "Ctrl+Q ends the program with 0")


journey.main(run)
