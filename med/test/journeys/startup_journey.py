"""A plain start as a newcomer makes it: the main window and the new-project wizard come up, the wizard
is closed and the program quits; all the while GTK has nothing to warn about on the error output (a
warning there means a window was laid out at a size its controls cannot take)."""
import os
import re

import journey
import wizard

MAIN = journey.TITLE
TOOLKIT_FAULT = re.compile(r"\b(Gtk|Gdk|GLib|GLib-GObject|Pango)-(WARNING|CRITICAL)\b")
# A known fault of wx 3.2 itself: until the window manager tells the frame's extents, wx holds the main
# window realised at a 2x1 allocation; when GTK lays the window out in that time (a race with the window
# manager), the box above the menu bar has less than the menu bar's width. Nothing of ours is laid out there.
WX_UNFRAMED = "gtk_distribute_natural_allocation: assertion 'extra_space >= 0' failed"


def toolkit_faults(j):
    with open(os.path.join(j.home, "stderr-0.txt"), errors="replace") as f:
        lines = f.read().splitlines()
    return [line for line in lines if TOOLKIT_FAULT.search(line) and WX_UNFRAMED not in line]


def run(j):
    j.start()
    j.window(MAIN, timeout=30)
    w = wizard.Wizard(j, j.window(wizard.TITLE, timeout=30))
    w.page("What would you like to do")
    j.check(not toolkit_faults(j), "no toolkit warning while the windows come up: %s" % toolkit_faults(j)[:4])
    w.click(wizard.CANCEL)
    j.gone(wizard.TITLE, timeout=10)
    # The empty project is open once the title names it.
    main = j.window(MAIN + " - ", timeout=20)
    j.key("ctrl+q", window=main)
    j.assert_equal(j.ended(), 0, "Ctrl+Q ends the program with 0")
    faults = toolkit_faults(j)
    j.check(not faults, "%d toolkit warning(s) on the error output from start to end, first: %s" % (
        len(faults), faults[:4]), shot=False)


journey.main(run)
