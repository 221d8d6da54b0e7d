"""The Settings menu by its key, in English and in German: Alt+S opens it, Return picks its first entry and
the settings dialog comes up under its own title; closing it through the window manager (Alt+F4) ends it, so
does Escape when it is opened again, and Ctrl+Q ends the program."""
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


journey.main(run)
