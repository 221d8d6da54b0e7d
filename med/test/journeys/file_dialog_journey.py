"""The program's own file dialog as a newcomer meets it: it opens on Desktop, where the path bar has
nothing to show, yet takes a typed folder; a song in the list shows a file icon and its type; and a
folder chosen in the main window is searched for its pictures instead of being refused as one file.
The pictures' odd names (blanks, umlauts, '#', '%', '?', a Latin-1 byte that is not UTF-8), one a folder
further down and one a link, come back from the saved project byte for byte, and the project opens again
with all of them found. The one that is not UTF-8, chosen in the list, shows in "File name" with U+FFFD and
is added from there as the file it is."""
import os
import time
import urllib.parse

import journey
import wizard

MAIN = journey.TITLE
PATH_BAR = (720, 17)        # beside the path bar's items, from the dialog's left
NAME_COLUMN = (260, 79)     # the file list's Name column: left edge and first row's top
ROW_HEIGHT = wizard.ROW_HEIGHT


def list_rows(j, dialog, label, rows=3):
    """The file list's first rows as a picture (name, date and type columns)."""
    return j.crop(j.screenshot(label, dialog), NAME_COLUMN[0], NAME_COLUMN[1], 530, ROW_HEIGHT * rows, label=label)


def run(j):
    folder = os.path.join(j.material, "holiday")
    album = os.path.join(folder, "album Ferien #1 (100%)")
    os.makedirs(album)
    j.mp3(os.path.join(folder, "music.mp3"), seconds=20)
    # An empty folder beside them with a Latin-1 byte in its name: the dialog's tree and list show it.
    os.makedirs(os.path.join(folder, os.fsdecode(b"Caf\xe9 Ordner")))
    pictures = []
    photos = j.photos(6, folder=album)
    # The last name holds a byte that is not UTF-8, as names copied from an older machine do (Latin-1 "\xe9").
    for made, name in zip(photos, ["M\u00f6we am Strand.jpg", "100% Sonne #2.jpg", "Stra\u00dfe?&\u00d6lbaum.jpg",
                                   os.fsdecode(b"Caf\xe9 am Hafen.jpg")]):
        pictures.append(os.path.join(album, name))
        os.rename(made, pictures[-1])
    # One picture a folder further down, and a link to one kept outside the folder: the search finds
    # both, the link under its own name.
    deeper = os.path.join(album, "Tag 2")
    os.makedirs(deeper)
    pictures.append(os.path.join(deeper, "Leuchtturm.jpg"))
    os.rename(photos[4], pictures[-1])
    elsewhere = os.path.join(j.material, "elsewhere")
    os.makedirs(elsewhere)
    os.rename(photos[5], os.path.join(elsewhere, "D\u00fcne.jpg"))
    pictures.append(os.path.join(album, "link to D\u00fcne.jpg"))
    os.symlink(os.path.join(elsewhere, "D\u00fcne.jpg"), pictures[-1])
    j.start()
    main = j.window(MAIN, timeout=30)
    w = wizard.Wizard(j, j.window(wizard.TITLE, timeout=30))
    w.page("What would you like to do")
    w.click(wizard.CANCEL)
    j.gone(wizard.TITLE, timeout=10)

    # A click on the empty time line asks for files: the dialog opens on Desktop, which has no path to
    # show in the bar, and still takes a typed folder.
    x, y, width, height = j.geometry(main)
    before = j.names()
    j.focus(main)
    j.click(main, width // 2, height - 110)
    dialog = j.new_window(before, timeout=10)
    bar = j.crop(j.screenshot("opened", dialog), 40, 8, 600, 18, label="bar")
    # Under load the dialog has sometimes gone on to the user's Pictures folder by now; the box then
    # holds that path, and the typed one replaces it. The empty Desktop bar is the panel test's case.
    on_desktop = j.luma(bar)[1] < 8
    j.focus(dialog)
    j.click(dialog, *PATH_BAR)
    time.sleep(0.4 * journey.SCALE)
    if not on_desktop:
        j.key("ctrl+a")
    j.type(folder)
    j.key("Return")

    def listed():
        text = j.ocr(list_rows(j, dialog, "rows"))
        return "music.mp3" in text and "MP3" in text and text
    text = j.wait("the typed folder listed: the folder album, then music.mp3 with its type MP3", listed, timeout=10)
    j.check("album" in text, "the folder album is listed first (read: %r)" % text)
    # The song's icon is no folder icon: the two rows' icons differ.
    shot = j.screenshot("icons", dialog)
    icon = lambda row: j.crop(shot, NAME_COLUMN[0] + 2, NAME_COLUMN[1] + ROW_HEIGHT * row + 2, 20, ROW_HEIGHT - 4,
                              label="icon%d" % row)
    folder_icon, song_icon = icon(0), icon(2)
    j.check(j.luma(folder_icon)[1] > 10 and j.luma(song_icon)[1] > 10, "both rows show an icon")
    similarity = j.ssim(folder_icon, song_icon)
    j.check(similarity < 0.8, "the song shows a file icon, not the folder's (SSIM %.2f)" % similarity)

    # Into the folder whose name is not UTF-8: the tree and the path bar show it too; then back up.
    j.click(dialog, NAME_COLUMN[0] + 60, NAME_COLUMN[1] + ROW_HEIGHT + ROW_HEIGHT // 2, double=True)
    bar_width = j.geometry(dialog)[2] - 80
    j.wait("the path bar to show the folder Caf\ufffd Ordner",
           lambda: "Caf" in j.ocr(j.crop(j.screenshot("odd", dialog), 40, 8, bar_width, 18, label="bar", scale=2)))
    j.click(dialog, NAME_COLUMN[0] + 60, NAME_COLUMN[1] + ROW_HEIGHT // 2)
    j.key("BackSpace")
    j.wait("Backspace in the list to go up to the typed folder", listed, timeout=10)

    # The folder is chosen as it is: its pictures are added, the song beside it is not.
    j.click(dialog, NAME_COLUMN[0] + 60, NAME_COLUMN[1] + ROW_HEIGHT // 2)
    time.sleep(0.5 * journey.SCALE)
    dx, dy, dwidth, dheight = j.geometry(dialog)
    j.click(dialog, dwidth - wizard.OK_FROM_RIGHT, dheight - (575 - 500))
    order = j.window("File order", timeout=15)
    j.key("Return", window=order)
    j.gone("File order", timeout=10)
    main = j.window(MAIN + " - ", timeout=20)

    j.wait("the status bar to say Itemcount: %d" % len(pictures), lambda: j.status_items(main) == len(pictures),
           timeout=20)
    # Every control that showed a name (the tree, the path bar, the adding window's second line) got it with
    # U+FFFD for the byte: the raw byte reaches GTK as invalid UTF-8, which Pango complains of.
    raw = j.error_lines("Invalid UTF-8")
    j.check(not raw, "no control was handed a name's raw byte (the error stream has):\n" + "\n".join(raw[:10]),
            shot=False)

    # Saved, the project names each picture by a file URI that leads back to it.
    saved = os.path.join(j.home, "Documents", "odd names.flmprj")
    j.file_menu("Save project as...", main)
    j.gtk_file("Save project", saved)
    j.window(saved, timeout=20)
    files = [urllib.parse.unquote_to_bytes(urllib.parse.urlsplit(p.get("filename")).path)
             for p in j.project(saved).find("tracks") if p.tag == "picture"]
    j.assert_equal(sorted(files), sorted(os.fsencode(p) for p in pictures), "the saved project's pictures")
    # The file order the dialog offers first: by name, numbers before letters, capitals first, the
    # folder playing no part.
    j.assert_equal([os.path.basename(f) for f in files],
                   [os.fsencode(n) for n in ("100% Sonne #2.jpg", os.fsdecode(b"Caf\xe9 am Hafen.jpg"), "Leuchtturm.jpg",
                                             "M\u00f6we am Strand.jpg", "Stra\u00dfe?&\u00d6lbaum.jpg",
                                             "link to D\u00fcne.jpg")], "the pictures' order")
    j.quit()
    j.assert_equal(j.ended(), 0, "Quit after saving ends the program with")

    # Opened again, the project has all of them.
    j.start("-open", saved)
    main = j.window(saved, timeout=30)
    j.wait("the reopened project's status bar to say Itemcount: %d" % len(pictures),
           lambda: j.status_items(main) == len(pictures), timeout=20)
    j.check(not any("Missing images" in name for name in j.names()),
            "every picture is found again, none is a dummy (%r)" % j.names())

    # The photo whose name is not UTF-8, chosen in the list, goes to "File name" with U+FFFD for its byte. A
    # click into the box (then OK no longer takes the list's choice but the box's text) and OK add that file.
    before = j.names()
    j.press(j.control(main, name="MovieAddButton"))
    dialog = j.new_window(before, timeout=10, min_width=600)
    dwidth, dheight = j.size(dialog)
    # Where the rows and the name box are, as the dialog lays them out this time.
    origin = j.window_map(dialog)["origin"]
    rows_at = j.control(dialog, class_="wxListMainWindow")["rect"]
    box_at = j.control(dialog, class_="wxTextCtrl")["rect"]
    name_box = (box_at[0] - origin[0] + 40, box_at[1] - origin[1] + box_at[3] // 2)
    j.focus(dialog)
    j.click(dialog, *name_box)
    j.key("ctrl+a")
    j.type(album + "/")
    j.key("Return")
    row_top = lambda row: rows_at[1] - origin[1] + ROW_HEIGHT * row
    row_text = lambda shot, row: j.ocr(j.crop(shot, rows_at[0] - origin[0], row_top(row), 200, ROW_HEIGHT,
                                              label="row%d" % row), line=True)

    def cafe_row():
        shot = j.screenshot("album", dialog)
        return next((row for row in range(8) if "Hafen" in row_text(shot, row)), None)
    row = j.wait("the album listed with the photo Caf\ufffd am Hafen.jpg", cafe_row, timeout=15)
    j.click(dialog, rows_at[0] - origin[0] + 60, row_top(row) + ROW_HEIGHT // 2)
    box = lambda: j.ocr(j.crop(j.screenshot("name box", dialog), box_at[0] - origin[0] + 4, box_at[1] - origin[1],
                               400, box_at[3], label="box"), line=True)
    text = j.wait("the photo's name in the File name box", lambda: "Hafen" in box() and box(), timeout=10)
    j.check("Caf\u00e9" not in text, "the box shows no Latin-1 letter for the byte (read: %r)" % text)
    j.click(dialog, *name_box)
    time.sleep(0.3 * journey.SCALE)
    j.click(dialog, dwidth - wizard.OK_FROM_RIGHT, dheight - (575 - 500))
    j.wait("the status bar to say Itemcount: %d" % (len(pictures) + 1),
           lambda: j.status_items(main) == len(pictures) + 1, timeout=20)
    j.check(not any("Error while opening" in name for name in j.names()), "the photo opened (%r)" % j.names())
    j.save(main, "the photo added")
    files = [urllib.parse.unquote_to_bytes(urllib.parse.urlsplit(p.get("filename")).path)
             for p in j.project(saved).find("tracks") if p.tag == "picture"]
    j.assert_equal(files.count(os.fsencode(pictures[3])), 2, "the saved project's pictures named %r" % pictures[3])
    raw = j.error_lines("Invalid UTF-8")
    j.check(not raw, "no control was handed a name's raw byte (the error stream has):\n" + "\n".join(raw[:10]),
            shot=False)
    j.quit(main)
    j.assert_equal(j.ended(), 0, "Quit ends the program with")


journey.main(run)
