"""Editing a slideshow: a caption typed into the text editor with the keys a person uses inside a text,
undo and redo of the caption, a slide deleted while the durations follow the music, Edit > Undo of the
delete, Help > Contents, and Ctrl+Q."""
import base64
import html
import os
import re
import time

import journey

MAIN = journey.TITLE
CAPTION = "Summer 26"
SLIDE_Y = 462          # the picture row, in the main window
NEW_TEXT = (48, 120)   # the canvas's "New text" button
EDIT_MENU = (59, 12)
HELP_MENU = (392, 12)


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
    texts = []
    for data in root.iter("attachment-richtextbuffer"):
        raw = (data.text or "").strip()
        rich = base64.b64decode(raw + "=" * (-len(raw) % 4)).decode("utf-8", "replace")
        # wx writes a run with blanks at its ends in quotes.
        runs = [html.unescape(run) for run in re.findall(r"<text[^>]*>([^<]*)</text>", rich)]
        texts.append("".join(r[1:-1] if len(r) > 1 and r[0] == r[-1] == '"' else r for r in runs))
    return texts


def state(j, path):
    """Pictures (durations), music lengths and captions of the project as saved."""
    root = j.project(path)
    pictures = [float(p.get("duration")) for p in root.iter("picture")]
    music = [float(m.get("duration")) for m in root.iter("music")]
    return pictures, music, captions(root)


def run(j):
    photos = j.photos(3)
    song = j.mp3(seconds=17)
    path = project_file(j, photos, song, 17.0)
    j.start("-open", path)
    main = j.window(MAIN + " - ", timeout=30)
    time.sleep(1.5 * journey.SCALE)

    def save(label):
        j.key("ctrl+s", window=main)
        j.wait("the saved project without '*' (%s)" % label, lambda: not j.names().get(main, "*").endswith("*"))
        return state(j, path)

    # The caption, typed with the keys a person uses inside a text: none of them reaches the time line.
    j.click(main, *NEW_TEXT)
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
    pictures, music, texts = save("caption")
    j.assert_equal(texts, [CAPTION], "the caption as typed")
    j.assert_equal(len(pictures), 3, "the slides while the caption was typed")

    # Ctrl+Z takes the caption away, Ctrl+Y brings it back.
    j.click(main, 300, 300)
    j.key("ctrl+z")
    time.sleep(1 * journey.SCALE)
    j.assert_equal(save("caption undone")[2], [], "the captions after Ctrl+Z")
    j.key("ctrl+y", window=main)
    time.sleep(1 * journey.SCALE)
    j.assert_equal(save("caption redone")[2], [CAPTION], "the captions after Ctrl+Y")

    # A clicked slide deleted: with automatic length two slides fill the song, which stays whole.
    j.click(main, 490, SLIDE_Y)
    j.key("Delete")
    time.sleep(1 * journey.SCALE)
    pictures, music, texts = save("slide deleted")
    j.assert_equal(len(pictures), 2, "the slides after Delete")
    j.check(abs(sum(pictures) - 17) < 0.05, "two slides fill the 17 s of music: %r" % pictures)
    j.check(abs(sum(music) - 17) < 0.05, "the music still lasts 17 s: %r" % music)

    # Edit > Undo: three slides and the caption are back.
    j.click(main, *EDIT_MENU)
    time.sleep(0.5)
    j.key("Down", "Return")
    time.sleep(1 * journey.SCALE)
    pictures, music, texts = save("delete undone")
    j.assert_equal(len(pictures), 3, "the slides after Edit > Undo")
    j.assert_equal(texts, [CAPTION], "the caption after Edit > Undo")

    # Help > Contents opens the help book.
    before = j.names()
    j.click(main, *HELP_MENU)
    time.sleep(0.5)
    j.key("Down", "Return")
    helpwin = j.new_window(before, timeout=10)
    j.wait("the help window showing the book's first page",
           lambda: journey.reads_as(j.ocr(j.screenshot("help", helpwin)), "Welcome to Frameloom"), timeout=10)

    j.key("ctrl+q", window=main)
    j.assert_equal(j.ended(), 0, "Ctrl+Q ends the program with 0")


journey.main(run)
