"""The Settings menu by its key, in English and in German: Alt+S opens it, Return picks its first entry and
the settings dialog comes up under its own title; closing it through the window manager (Alt+F4) ends it, so
does Escape when it is opened again, and Ctrl+Q ends the program. A broken settings file is kept aside under a
dated name, the program says so once, starts with its defaults and writes its settings again."""
import glob
import os
import shutil
import time

import journey

RUNS = (("en-us", "New project", "Settings"), ("de-de", "Neues Projekt", "Einstellungen"))


def open_settings(j, main, title):
    """Alt+S opens the Settings menu, Return its first entry: the settings dialog."""
    j.focus(main)
    time.sleep(0.5 * journey.SCALE)
    j.key("alt+s")
    time.sleep(0.5 * journey.SCALE)
    j.key("Return")
    return j.window(title, timeout=10, exact=True)


def run(j):
    for language, wizard_title, settings_title in RUNS:
        j.set_settings(**{"med.language": "sz:" + language})
        j.start()
        main = j.window(journey.TITLE, timeout=30)
        wizard = j.window(wizard_title, timeout=30)
        # The start wizard has the keys first.
        time.sleep(1.5 * journey.SCALE)
        j.key("Escape", window=wizard)
        j.gone(wizard_title)
        dialog = open_settings(j, main, settings_title)
        j.screenshot("settings " + language, window=dialog)
        j.key("alt+F4", window=dialog)
        j.gone(settings_title)
        dialog = open_settings(j, main, settings_title)
        # Escape is the dialog's Cancel.
        time.sleep(0.5 * journey.SCALE)
        j.key("Escape", window=dialog)
        j.gone(settings_title)
        j.key("ctrl+q", window=main)
        j.assert_equal(j.ended(), 0, "Ctrl+Q ends the program with 0 (%s)" % language)
    # The start under the window manager and the settings dialog's notebook lay out without complaints.
    j.quiet()

    broken_settings(j)
    settings_folder_a_file(j)


def start_to_main(j):
    """From the start to the main window: the start wizard is closed."""
    wizard = j.window("New project", timeout=30)
    time.sleep(1.5 * journey.SCALE)
    j.key("Escape", window=wizard)
    j.gone("New project")
    return j.window(journey.TITLE, timeout=30)


def broken_settings(j):
    garbage = b"\xef\xbb\xbf<valuestore>\x00\x00\x00<Software med.language=\"sz:de"
    with open(j.hive, "wb") as f:
        f.write(garbage)
    j.start()
    box = j.window("Settings", timeout=30, exact=True)
    j.wait("the message to say the settings could not be read",
           lambda: "could not be read" in j.ocr(j.screenshot("broken settings", box)).replace("\n", " "), timeout=15)
    j.key("Return", window=box)
    j.gone("Settings")
    main = start_to_main(j)
    j.key("ctrl+q", window=main)
    j.assert_equal(j.ended(), 0, "Ctrl+Q ends the program with 0 after broken settings")
    kept = glob.glob(j.hive + ".broken-*")
    j.assert_equal(len(kept), 1, "one dated copy of the broken settings file")
    with open(kept[0], "rb") as f:
        j.check(f.read() == garbage, "the broken file is kept byte for byte", shot=False)
    j.check("med.autosaveinterval" in j.settings(), "the settings are written again at the end", shot=False)

    # Said once: the next start reads its own settings without a word.
    j.start()
    main = start_to_main(j)
    j.check("Settings" not in j.names().values(), "no second notice", shot=False)
    j.key("ctrl+q", window=main)
    j.assert_equal(j.ended(), 0, "Ctrl+Q ends the program with 0")
    j.assert_equal(len(glob.glob(j.hive + ".broken-*")), 1, "still one dated copy")


def settings_folder_a_file(j):
    """A file where the settings folder belongs: kept aside as a broken settings file is, said once, and the
    settings are written again."""
    folder = os.path.dirname(j.hive)
    shutil.rmtree(folder)
    with open(folder, "wb") as f:
        f.write(b"not a folder\n")
    j.start()
    box = j.window("Settings", timeout=30, exact=True)
    j.wait("the message to say the settings could not be read (folder a file)",
           lambda: "could not be read" in j.ocr(j.screenshot("settings folder a file", box)).replace("\n", " "),
           timeout=15)
    j.key("Return", window=box)
    j.gone("Settings")
    main = start_to_main(j)
    j.key("ctrl+q", window=main)
    j.assert_equal(j.ended(), 0, "Ctrl+Q ends the program with 0 after the settings folder was a file")
    kept = glob.glob(folder + ".broken-*")
    j.assert_equal(len(kept), 1, "one dated copy of the file that stood for the settings folder")
    with open(kept[0], "rb") as f:
        j.check(f.read() == b"not a folder\n", "the file is kept byte for byte", shot=False)
    j.check(os.path.isdir(folder) and "med.autosaveinterval" in j.settings(),
            "the settings are written again at the end", shot=False)


journey.main(run)
