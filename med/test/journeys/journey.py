"""A scripted user of the real program.

A journey is a file ``<name>_journey.py`` in this folder; the build registers each one as the test
``med.journey.<name>`` (label ``journey``). It drives ``build/bin/frameloom`` the way a person does:
through its windows, with key presses, typing and clicks, on an X display of its own with a window
manager and a private home. Then it checks what the program showed and wrote with outside tools.

How to write one::

    import journey

    def run(j):
        photos = j.photos(12)                      # material is made by the journey itself
        app = j.start()                            # the program, in the private home
        wizard = j.window("New project")           # waits (bounded) for a window by title
        j.key("Escape", window=wizard)
        j.gone("New project")
        main = j.window(journey.TITLE)
        ...
        j.check(j.luma(shot)[1] > 10, "the preview shows a picture, not a flat colour")
        j.assert_equal(j.quit(), 0, "Quit ends the program with 0")

    journey.main(run)

Rules:
- Every wait is bounded: ``j.wait(what, predicate)`` polls for 5 s (times ``JOURNEY_TIME_SCALE``, which
  a loaded machine raises) and fails naming ``what``, with a screenshot, the names of the open windows,
  the program's error output and its log. Never ``sleep`` for a result; sleep only to let a key land.
- Windows are found by title (``window``), by stacking order (``stacking``, ``on_top``) or, for dialogs
  without a title, as "the new window" (``new_window`` with the windows seen before).
- Skinned windows expose no text to X: read messages and status texts from a screenshot with ``ocr``,
  and judge pictures with ``luma`` (mean, spread) and ``ssim``.
- Check the result a user would see (the file written, the picture shown, the sound heard), never only
  that no error box came up.
- A journey that produces movies or discs sets ``PRODUCES = True`` at module level: those run one at a
  time (resource lock ``journey_production``).
- Keep a journey under about 80 s.
- What the machine does not allow (mounting a small disk without root) is ``journey.skip(reason)``, never a
  failure; the test counts as skipped.

Running one by hand: ``python3 <name>_journey.py build/bin/frameloom``. JOURNEY_KEEP_HOME=1 keeps the
private home (in $JOURNEY_HOMES, default the temporary folder); the screenshots of a failed run stay in
$JOURNEY_EVIDENCE (default /tmp/journey-evidence).
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

import xml.etree.ElementTree as ET

# One OpenMP thread for tesseract and convert: their workers spin against each other on a busy machine
# (minutes for one line of text).
os.environ.setdefault("OMP_THREAD_LIMIT", "1")

TITLE = "Tervalon Frameloom 2017"
SCALE = float(os.environ.get("JOURNEY_TIME_SCALE", "1") or 1)
SETTINGS_KEY = ("Software", "Tervalon", "Tervalon__32__Frameloom__32__2017")  # blanks escaped as the store does
XDG_FOLDERS = {"DESKTOP": "Desktop", "DOCUMENTS": "Documents", "DOWNLOAD": "Downloads", "MUSIC": "Music",
               "PICTURES": "Pictures", "VIDEOS": "Videos", "TEMPLATES": "Templates", "PUBLICSHARE": "Public"}


class JourneyFailure(AssertionError):
    pass


def reads_as(read, expected):
    """Whether text read by OCR begins with (or holds) expected, allowing a letter or two misread."""
    import difflib
    simple = lambda text: re.sub(r"[^a-z0-9:]", "", text.lower())
    got, want = simple(read), simple(expected)
    if want in got:
        return True
    return difflib.SequenceMatcher(None, want, got[:len(want)]).ratio() >= 0.8


class Journey:
    def __init__(self, program, name):
        self.program = program
        self.name = name
        self.home = tempfile.mkdtemp(prefix="journey-%s-" % name, dir=os.environ.get("JOURNEY_HOMES") or None)
        # Screenshots of this run, kept when it fails.
        base = os.environ.get("JOURNEY_EVIDENCE") or os.path.join(tempfile.gettempdir(), "journey-evidence")
        self.evidence = os.path.join(base, os.path.basename(self.home))
        os.makedirs(self.evidence, exist_ok=True)
        self.passed = False
        self.processes = []
        self.mounts = []
        self.process = None
        self.server = None
        self.wm = None
        self.shots = 0
        self.started = time.time()
        self._make_home()
        self._start_display()

    # ---- the place: display, window manager, home -------------------------------------------------
    def _make_home(self):
        h = self.home
        for sub in ("config", "cache", "data", "run", "material"):
            os.makedirs(os.path.join(h, sub), mode=0o700, exist_ok=True)
        lines = []
        for key, folder in XDG_FOLDERS.items():
            os.makedirs(os.path.join(h, folder), exist_ok=True)
            lines.append('XDG_%s_DIR="$HOME/%s"' % (key, folder))
        with open(os.path.join(h, "config", "user-dirs.dirs"), "w") as f:
            f.write("\n".join(lines) + "\n")
        self.material = os.path.join(h, "material")
        self.temp = os.path.join(h, "cache", "frameloom", "tmp", "tvl_tmp")
        self.log = os.path.join(self.temp, "med.log")
        self.hive = os.path.join(h, "config", "Tervalon", "HKEY_CURRENT_USER.xml")
        self.data = os.path.join(h, "data", "Tervalon Frameloom 2017")
        self.env = dict(os.environ, HOME=h, XDG_CONFIG_HOME=h + "/config", XDG_CACHE_HOME=h + "/cache",
                        XDG_DATA_HOME=h + "/data", XDG_RUNTIME_DIR=h + "/run", GDK_BACKEND="x11",
                        LC_ALL=os.environ.get("LC_ALL", "C.UTF-8"), NO_AT_BRIDGE="1",
                        FRAMELOOM_CONTROL_MAP=os.path.join(h, "control-map.json"))
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)

    def _start_display(self):
        # A display of its own: keys and clicks of other tests never reach this program.
        read, write = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                                        "-nolisten", "tcp"], pass_fds=(write,),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            raise JourneyFailure("Xvfb gave no display")
        self.display = ":" + number
        self.env["DISPLAY"] = self.display
        start_wm = lambda: subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL)
        self.wm = start_wm()
        # A busy machine may hold a key down long enough for the server to repeat it: no repeats.
        if shutil.which("xset"):
            subprocess.run(["xset", "r", "off"], env=self.env, capture_output=True, timeout=20)

        # The window manager owns the root once it has set its supporting-check window. On a loaded machine
        # it may take long to come up, or end before it did (a display still settling): then it starts again.
        def managed():
            if self.wm.poll() is not None:
                self.wm = start_wm()
            return "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self._xprop_root("_NET_SUPPORTING_WM_CHECK")
        self.wait("the window manager", managed, timeout=30)

    def close_programs(self):
        """Ends the program's runs still going (before a file system they use goes away)."""
        for p in self.processes:
            if p.poll() is None:
                p.kill()
                p.wait()

    def close(self):
        self.close_programs()
        for folder in reversed(self.mounts):
            subprocess.run(["umount", "-l", folder], check=False)
        for p in (self.wm, self.server):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    p.kill()
        if os.environ.get("JOURNEY_KEEP_HOME"):
            print("home kept:", self.home)
        else:
            shutil.rmtree(self.home, ignore_errors=True)
        if self.passed:
            shutil.rmtree(self.evidence, ignore_errors=True)

    # ---- a small disk ------------------------------------------------------------------------------
    def small_disk(self, *names):
        """Moves the home's folders names onto a file system of 3 MB of their own (skips the journey where
        mounting is not allowed); close unmounts it."""
        disk = os.path.join(self.home, "disk")
        os.makedirs(disk, exist_ok=True)
        if os.geteuid() != 0:
            skip("mounting a small file system needs root")
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=3m", "tmpfs", disk],
                                 stderr=subprocess.PIPE, text=True)
        if mounted.returncode != 0:
            skip("mounting a small file system is not allowed here: " + mounted.stderr.strip())
        self.mounts.append(disk)
        for name in names:
            shutil.move(os.path.join(self.home, name), os.path.join(disk, name))
            os.symlink(os.path.join(disk, name), os.path.join(self.home, name))
        return disk

    @staticmethod
    def fill(folder):
        """Fills the file system of folder up to its last byte; gives the filler's path."""
        filler = os.path.join(folder, ".filler")
        stat = os.statvfs(folder)
        subprocess.run(["fallocate", "-l", str(stat.f_bavail * stat.f_frsize), filler], check=False)
        fd = os.open(filler, os.O_WRONLY | os.O_APPEND | os.O_CREAT)
        try:
            while os.write(fd, b"\0" * 512):
                pass
        except OSError:
            pass
        finally:
            os.close(fd)
        return filler

    # ---- settings in the stored file ---------------------------------------------------------------
    def settings(self):
        """The program's stored settings, name -> typed text ("dword:30", "sz:white")."""
        if not os.path.exists(self.hive):
            return {}
        node = ET.parse(self.hive).getroot()
        for name in SETTINGS_KEY:
            node = next((c for c in node if c.tag.lower() == name.lower()), None)
            if node is None:
                return {}
        return dict(node.attrib)

    def set_settings(self, **values):
        """Changes stored settings while the program is not running: set_settings(**{"med.autosaveinterval": "dword:1"})."""
        os.makedirs(os.path.dirname(self.hive), mode=0o700, exist_ok=True)
        if os.path.exists(self.hive):
            tree = ET.parse(self.hive)
        else:
            tree = ET.ElementTree(ET.Element("valuestore"))
        node = tree.getroot()
        for name in SETTINGS_KEY:
            child = next((c for c in node if c.tag.lower() == name.lower()), None)
            node = child if child is not None else ET.SubElement(node, name)
        for name, value in values.items():
            node.set(name, value)
        tree.write(self.hive, encoding="utf-8", xml_declaration=False)
        os.chmod(self.hive, 0o600)

    # ---- the program --------------------------------------------------------------------------------
    def start(self, *args):
        errors = open(os.path.join(self.home, "stderr-%d.txt" % len(self.processes)), "w")
        self.process = subprocess.Popen([self.program, *args], env=self.env, cwd=self.home,
                                        stdout=subprocess.DEVNULL, stderr=errors)
        errors.close()
        self.processes.append(self.process)
        return self.process

    def produce(self, movie, project, timeout=240):
        """The movie that "frameloom -produce movie -open project" makes, without a window; fails unless the
        program ends with 0."""
        os.makedirs(os.path.dirname(movie), exist_ok=True)
        self.start("-produce", movie, "-open", project)
        self.assert_equal(self.ended(timeout=timeout), 0, "frameloom -produce makes %s" % os.path.basename(movie))
        return movie

    def kill(self):
        self.process.send_signal(signal.SIGKILL)
        self.process.wait()

    def ended(self, timeout=10):
        """Waits for the program to end and gives its exit code."""
        try:
            return self.process.wait(timeout=timeout * SCALE)
        except subprocess.TimeoutExpired:
            self.fail("the program to end")

    def file_menu(self, entry, window=None):
        """An entry of the File menu, by keyboard: F10 opens the menu, Down goes to the entry as the open menu
        lists it (English names), Return picks it."""
        self.menu(0, entry, window)

    # The English entries of the main window's menus, for the German ones the open menu shows.
    MENU_ENTRIES = {"New": ("New", "Neu"), "Load project": ("Load project", "Projekt laden"),
                    "Save project": ("Save project", "Projekt speichern"),
                    "Save project as...": ("Save project as...", "Projekt speichern unter..."),
                    "Quit": ("Quit", "Beenden")}

    def menu(self, title, entry, window=None):
        """An entry of the main window's menu title (its place in the bar, 0 the first) by keyboard: F10 and
        Right open it, Down reaches the entry where the program says the open menu has it."""
        window = window or self.window(TITLE)
        self.focus(window)
        self.key("F10", *["Right"] * title)
        names = self.MENU_ENTRIES.get(entry, (entry,))

        def listed():
            menus = self.window_map(window)["menus"]
            opened = menus[title].get("entries") if title < len(menus) else None
            return opened and [e for e in opened if e["enabled"]]
        entries = self.wait("the menu %d open with its entries" % title, listed)
        place = next((n for n, e in enumerate(entries) if any(e["label"].split("\t")[0] == name for name in names)),
                     None)
        if place is None:
            self.fail_now("the open menu has no entry %r: %r" % (entry, [e["label"] for e in entries]))
        # Down from the bar selects the first entry.
        self.key(*["Down"] * (place + 1))
        time.sleep(0.2 * SCALE)
        self.key("Return")

    def save(self, window, label=""):
        """Ctrl+S once the window marks its project changed ("*" ending its title); waits for the mark to go."""
        self.wait("the window marking the project changed (%s)" % label, lambda: self.names().get(window, "").endswith("*"))
        self.key("ctrl+s", window=window)
        self.wait("the saved project without '*' (%s)" % label, lambda: not self.names().get(window, "*").endswith("*"))

    def quit(self, window=None):
        """Quit by its key, Ctrl+Q: the File menu's Quit command, whatever the menu's layout."""
        window = window or self.window(TITLE)
        self.key("ctrl+q", window=window)

    def gtk_file(self, title, path):
        """The GTK file dialog titled title: the path typed (Ctrl+L opens the location in an open dialog)
        and Return."""
        dialog = self.window(title, timeout=10)
        self.focus(dialog)
        self.key("ctrl+l")
        self.key("ctrl+a")
        # A path in the home is typed from "~": GTK completes what is typed, and completing inside the
        # crowded /tmp of a busy machine takes the keys that follow.
        if path.startswith(self.home + "/"):
            path = "~" + path[len(self.home):]
        self.type(path)
        time.sleep(0.3 * SCALE)
        self.key("Return")
        self.wait("the %r dialog to close" % title, lambda: dialog not in self.names(), timeout=10)

    # ---- X: windows, keys, clicks -------------------------------------------------------------------
    def x(self, *args, check=False):
        r = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=20, env=self.env)
        if check and r.returncode:
            raise JourneyFailure("xdotool %s: %s" % (" ".join(map(str, args)), r.stderr.strip()))
        return r.stdout

    def _xprop_root(self, name):
        return subprocess.run(["xprop", "-root", name], capture_output=True, text=True, timeout=10,
                              env=self.env).stdout

    def names(self):
        """The program's visible windows now: id -> title."""
        if not self.process:
            return {}
        found = self.x("search", "--all", "--onlyvisible", "--pid", self.process.pid, "--name", "").split()
        return {w: self.x("getwindowname", w).strip() for w in found}

    def window(self, part, timeout=None, exact=False):
        """Waits for a visible window of the program whose title holds part (or equals it) and gives its id."""
        found = []

        def seen():
            found[:] = [w for w, n in self.names().items() if (n == part if exact else part in n)]
            return found
        self.wait("a window titled %r" % part, seen, timeout)
        return found[0]

    def gone(self, part, timeout=None):
        self.wait("no window titled %r" % part, lambda: not any(part in n for n in self.names().values()), timeout)

    def new_window(self, before, timeout=None, size=None, min_width=0):
        """Waits for a visible window that was not among before (ids), e.g. a dialog without a title; size or
        min_width tell it from a tooltip that comes and goes."""
        found, earlier = [], set()

        def seen():
            # Seen in two rounds running: a window that flashes up and goes (a tooltip, a status frame
            # closing) is not the one.
            now = [w for w in self.names() if w not in before and (not size or self.size(w) == size)
                   and self.size(w)[0] >= min_width]
            found[:] = [w for w in now if w in earlier]
            earlier.clear()
            earlier.update(now)
            return found
        self.wait("a new window", seen, timeout)
        return found[-1]

    def stacking(self):
        """Top-level client windows, bottom first, as the window manager stacks them."""
        text = self._xprop_root("_NET_CLIENT_LIST_STACKING")
        return [int(v, 16) for v in re.findall(r"0x[0-9a-f]+", text)]

    def frame_of(self, window):
        """The client window that the window manager stacks for an X window of the program."""
        stacked = self.stacking()
        w = int(window)
        while w and w not in stacked:
            r = subprocess.run(["xwininfo", "-children", "-id", str(w)], capture_output=True, text=True,
                               timeout=10, env=self.env).stdout
            m = re.search(r"Parent window id: (0x[0-9a-f]+)", r)
            w = int(m.group(1), 16) if m else 0
            if m and "(the root window)" in r.split("Parent window id:")[1].split("\n")[0]:
                break
        return w if w in stacked else int(window)

    def on_top(self, upper, lower):
        order = self.stacking()
        a, b = self.frame_of(upper), self.frame_of(lower)
        return a in order and b in order and order.index(a) > order.index(b)

    def active(self):
        return self.x("getactivewindow").strip()

    def focus(self, window):
        self.x("windowactivate", "--sync", window)
        self.x("windowfocus", "--sync", window)

    def key(self, *keys, window=None, delay=60):
        """Key presses ("ctrl+s", "Return", "Escape") to the focused window (or to window, focused first)."""
        if window:
            self.focus(window)
        for k in keys:
            self.x("key", "--delay", delay, k)
            time.sleep(0.05 * SCALE)

    def type(self, text, delay=40):
        self.x("type", "--delay", delay, text)

    # The two presses of a double click come this close: GTK counts them by the time between them on the
    # server, which a busy machine stretches while the tool sleeps between its clicks.
    DOUBLE_CLICK_GAP = 30

    def click(self, window, x, y, button=1, double=False):
        """A click at (x, y) inside window."""
        self.x("mousemove", "--window", window, x, y, check=True)
        time.sleep(0.1)
        self.x("click", "--repeat", 2 if double else 1, "--delay", self.DOUBLE_CLICK_GAP, button)

    def geometry(self, window):
        out = self.x("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values.get("X", 0)), int(values.get("Y", 0)), int(values.get("WIDTH", 0)), int(values.get("HEIGHT", 0))

    def size(self, window):
        return self.geometry(window)[2:]

    # ---- where the program's controls are ----------------------------------------------------------
    def control_map(self):
        """What the program's shown windows hold now, as the program itself says (it writes its control map
        when it gets SIGUSR1): {"windows": [{"title", "xid", "origin", "client", "frame", "menus", "controls"}]}.
        A control has "class", "name", "id", "label", "tip", "access" (its accessible name), "enabled", "rect"
        and "seen" (the part in sight) in screen pixels, "parent" (the index of the control it lies in); the
        canvas has its "tiles" (command, label, rect), the time line its "rows" and "items" (row, index, kind,
        from, to, rect, and a "point" a click there hits)."""
        path = self.env["FRAMELOOM_CONTROL_MAP"]

        def answered():
            with open(path) as f:
                return json.load(f)
        try:
            os.unlink(path)
        except FileNotFoundError:
            pass
        self.process.send_signal(signal.SIGUSR1)
        return self.wait("the program's map of its controls", answered)

    def window_map(self, window):
        """The control map's entry of window (an X window id)."""
        found = [w for w in self.control_map()["windows"] if w["xid"] == int(window)]
        if not found:
            self.fail_now("the program's control map has no window %s" % window)
        return found[0]

    @staticmethod
    def _matches(entry, wanted):
        return all(entry.get(k) == v or (k == "label" and entry.get("access") == v) for k, v in wanted.items())

    def control(self, window, **wanted):
        """The first control of window in sight whose fields equal wanted (name="MovieAddButton", id=5106,
        label="Next >", class_="wxButton"; a label is also found as the accessible name); waits for it."""
        wanted = {("class" if k == "class_" else k): v for k, v in wanted.items()}

        def seen():
            return next((c for c in self.window_map(window)["controls"]
                         if self._matches(c, wanted) and c["seen"][2] > 0 and c["seen"][3] > 0), None)
        return self.wait("a control %r in sight in window %s" % (wanted, window), seen)

    def tile(self, window, **wanted):
        """A tile or button the canvas draws (command=6205, label="New text"), with its "rect"; waits for it."""
        def found():
            for c in self.window_map(window)["controls"]:
                for t in c.get("tiles", []):
                    if self._matches(t, wanted):
                        return t
        return self.wait("a canvas tile %r in window %s" % (wanted, window), found)

    def picture_settings(self, main, n=0):
        """Picture settings of the n-th slide (0 the first), opened by its button with the slide chosen."""
        self.press(self.items(main, "PictureItem", count=n + 1)[n])
        # The button is enabled for a chosen slide once the window has seen the click.
        self.press(self.control(main, name="EditMovieButton", enabled=True))
        return self.window("Picture settings", timeout=10)

    def items(self, window, kind=None, count=1):
        """The time line's items (kind: a part of the item's class, "PictureItem"), in time order; waits until
        there are count of them."""
        def found():
            listed = [dict(i, window=window) for c in self.window_map(window)["controls"] for i in c.get("items", [])
                      if not kind or kind in i["kind"]]
            return len(listed) >= count and sorted(listed, key=lambda i: (i["row"], i["from"]))
        return self.wait("%d items %s on the time line of window %s" % (count, kind or "", window), found)

    def rows(self, window):
        """The time line's rows from top to bottom: kind (the row's class) and rect."""
        return [r for c in self.window_map(window)["controls"] for r in c.get("rows", [])]

    def at_screen(self, x, y, button=1, double=False):
        """A click at (x, y) of the screen."""
        self.x("mousemove", int(x), int(y), check=True)
        time.sleep(0.1)
        self.x("click", "--repeat", 2 if double else 1, "--delay", self.DOUBLE_CLICK_GAP, button)

    def drag(self, start, end, steps=10, held=None):
        """A drag with the left button from screen point start to end: pressed, moved in steps as a hand
        moves it, released. held, when given, is done with the button still down at end (a key typed)."""
        self.x("mousemove", int(start[0]), int(start[1]), check=True)
        time.sleep(0.1)
        self.x("mousedown", 1)
        for n in range(1, steps + 1):
            self.x("mousemove", int(start[0] + (end[0] - start[0]) * n / steps),
                   int(start[1] + (end[1] - start[1]) * n / steps))
            time.sleep(0.03)
        time.sleep(0.1 * SCALE)
        if held:
            held()
        self.x("mouseup", 1)
        time.sleep(0.1)

    @staticmethod
    def middle(rect):
        x, y, w, h = rect
        return x + w // 2, y + h // 2

    def press(self, control, double=False):
        """A click in the middle of the part of a control (or tile, or item) in sight."""
        if "point" in control:
            self.at_screen(*control["point"], double=double)
        else:
            self.at_screen(*self.middle(control.get("seen", control["rect"])), double=double)
        if "chosen" in control and "window" in control and not double:
            # A time-line item: the keys that follow act on it once the list has taken the click.
            def chosen():
                return any(i.get("chosen") for c in self.window_map(control["window"])["controls"]
                           for i in c.get("items", []) if (i["row"], i["index"]) == (control["row"], control["index"]))
            self.wait("the %s at %.2f s chosen after a click on it" % (control["kind"], control["from"]), chosen,
                      timeout=10)

    def in_window(self, window, rect):
        """A screen rectangle (x, y, w, h) in the coordinates of window's own screenshot."""
        ox, oy = self.window_map(window)["origin"][:2]
        return rect[0] - ox, rect[1] - oy, rect[2], rect[3]

    # ---- waits and failures -------------------------------------------------------------------------
    def wait(self, what, predicate, timeout=None):
        """Polls predicate until it gives a true value (which is returned), at most timeout (5 s) times the
        scale; fails naming what."""
        deadline = time.time() + (timeout or 5) * SCALE
        while True:
            try:
                value = predicate()
            except (OSError, ET.ParseError, ValueError):
                value = None
            if value:
                return value
            if self.process and self.process.poll() is not None and self.process.returncode < 0:
                self.fail("%s (the program died by signal %d)" % (what, -self.process.returncode))
            if time.time() > deadline:
                self.fail(what)
            time.sleep(0.15)

    def fail(self, what):
        shot = None
        try:
            if self.server and self.server.poll() is None:
                shot = self.screenshot("failure")
        except Exception:
            pass
        raise JourneyFailure("waited in vain for %s\nscreenshot: %s\nwindows: %r\n%s" % (
            what, shot, list(self.names().values()) if self.server and self.server.poll() is None else [],
            self.report()))

    def check(self, condition, what, shot=True):
        if not condition:
            self.fail_now(what, shot)

    def assert_equal(self, actual, expected, what):
        if actual != expected:
            self.fail_now("%s: %r, expected %r" % (what, actual, expected))

    def fail_now(self, what, shot=True):
        picture = self.screenshot("failure") if shot and self.server and self.server.poll() is None else None
        raise JourneyFailure("%s\nscreenshot: %s\nwindows: %r\n%s" % (what, picture, list(self.names().values()),
                                                                    self.report()))

    def error_lines(self, *marks):
        """The lines of the program's error streams (every start so far) that hold one of marks."""
        lines = []
        for name in sorted(os.listdir(self.home)):
            if name.startswith("stderr-"):
                with open(os.path.join(self.home, name), errors="replace") as f:
                    lines += [l.strip() for l in f if any(m in l for m in marks)]
        return lines

    def quiet(self):
        """Fails when the program's error stream has GTK's complaints: each one is a widget given a size or a
        state it cannot take."""
        lines = self.error_lines("Gtk-CRITICAL", "Gtk-WARNING")
        self.check(not lines, "no Gtk-CRITICAL or Gtk-WARNING on the error stream:\n" + "\n".join(lines[:20]),
                   shot=False)

    def report(self):
        text = ""
        for name in sorted(os.listdir(self.home)):
            if name.startswith("stderr-"):
                with open(os.path.join(self.home, name), errors="replace") as f:
                    lines = [l for l in f if "ALSA" not in l and "Jack" not in l and "jack" not in l]
                text += "--- %s\n%s" % (name, "".join(lines[-40:]))
        if os.path.exists(self.log):
            with open(self.log, errors="replace") as f:
                text += "--- med.log\n" + "".join(f.readlines()[-40:])
        return text

    # ---- what the screen shows ----------------------------------------------------------------------
    def screenshot(self, label, window=None):
        self.shots += 1
        path = os.path.join(self.evidence, "%s-%02d-%s.png" % (self.name, self.shots, label))
        subprocess.run(["import", "-window", str(window) if window else "root", path], env=self.env,
                       capture_output=True, timeout=30)
        return path

    def crop(self, picture, x, y, w, h, label="crop", scale=1):
        path = picture[:-4] + "-%s.png" % label
        args = ["convert", picture, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage"]
        if scale != 1:
            args += ["-resize", "%d%%" % (scale * 100)]
        subprocess.run(args + [path], check=True, timeout=30)
        return path

    def ocr(self, picture, invert=False, threshold=None, line=False):
        """The text tesseract reads in picture (grey, scaled up 3 times; optionally inverted for light on dark,
        and cut at threshold percent of brightness to drop a patterned background; line: one line of text)."""
        prepared = picture[:-4] + "-ocr.png"
        args = ["convert", picture, "-colorspace", "Gray"]
        if invert:
            args.append("-negate")
        if threshold:
            args += ["-threshold", "%d%%" % threshold]
        args += ["-resize", "300%"]
        subprocess.run(args + [prepared], check=True, timeout=30)
        r = subprocess.run(["tesseract", prepared, "-", "--psm", "7" if line else "6"], capture_output=True, text=True,
                           timeout=60)
        return r.stdout

    def status_items(self, window):
        """The item count the main window's status bar shows ("Itemcount: N"), read by OCR; None when unread.
        The skin's sans font makes the "I" read as "l" at times."""
        x, y, width, height = self.geometry(window)
        bar = self.crop(self.screenshot("status", window), 250, height - 22, 500, 22, label="bar")
        found = re.search(r"[Il1|]temcount:\s*(\d+)", self.ocr(bar))
        return int(found.group(1)) if found else None

    def luma(self, picture):
        """Mean and spread of the picture's brightness, 0..255."""
        out = subprocess.run(["convert", picture, "-colorspace", "Gray", "-format", "%[fx:mean*255] %[fx:standard_deviation*255]",
                              "info:"], capture_output=True, text=True, timeout=30, check=True).stdout.split()
        return float(out[0]), float(out[1])

    def ssim(self, a, b):
        """SSIM of two pictures of one size (ffmpeg's ssim filter), 1 for equal."""
        r = subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-i", a, "-i", b, "-lavfi", "ssim", "-f", "null", "-"],
                           capture_output=True, text=True, timeout=60)
        m = re.search(r"All:([0-9.]+)", r.stderr)
        if not m:
            raise JourneyFailure("ffmpeg ssim gave nothing: " + r.stderr[-400:])
        return float(m.group(1))

    # ---- what the program wrote ---------------------------------------------------------------------
    def ffprobe(self, path):
        r = subprocess.run(["ffprobe", "-v", "error", "-print_format", "json", "-show_format", "-show_streams", path],
                           capture_output=True, text=True, timeout=60)
        if r.returncode:
            self.fail_now("ffprobe cannot read %s: %s" % (path, r.stderr), shot=False)
        return json.loads(r.stdout)

    def volume(self, path):
        """Mean and maximum volume in dB (ffmpeg's volumedetect)."""
        r = subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-i", path, "-af", "volumedetect", "-vn", "-f", "null",
                            "-"], capture_output=True, text=True, timeout=120)
        mean = re.search(r"mean_volume: (-?[0-9.inf]+) dB", r.stderr)
        peak = re.search(r"max_volume: (-?[0-9.inf]+) dB", r.stderr)
        return (float(mean.group(1)) if mean else float("-inf"), float(peak.group(1)) if peak else float("-inf"))

    def sound(self, movie, label, *seek):
        """The movie's sound as a WAV among the run's evidence; seek are ffmpeg's input options ("-ss", "1",
        "-t", "1" for the second second, "-sseof", "-1" for the last)."""
        path = os.path.join(self.evidence, "%s-%s.wav" % (self.name, label))
        subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", *seek, "-i", movie, "-vn", path], check=True,
                       timeout=60)
        return path

    def frame(self, movie, seconds, label):
        path = os.path.join(self.evidence, "%s-frame-%s.png" % (self.name, label))
        subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-ss", str(seconds), "-i", movie, "-frames:v", "1",
                        path], check=True, timeout=60)
        return path

    def frames(self, movie, times):
        """Frames of movie at several times in one run of ffmpeg: times maps a label to seconds; gives label -> path."""
        args, paths = ["ffmpeg", "-nostdin", "-v", "error", "-y"], {}
        for label, seconds in times.items():
            args += ["-ss", str(seconds), "-i", movie]
        for n, label in enumerate(times):
            paths[label] = os.path.join(self.evidence, "%s-frame-%s.png" % (self.name, label))
            args += ["-map", "%d:v" % n, "-frames:v", "1", paths[label]]
        subprocess.run(args, check=True, timeout=120)
        return paths

    def project(self, path):
        """The saved project read back as XML."""
        return ET.parse(path).getroot()

    def slides_and_captions(self, path):
        """The saved slides (file names in order) and captions (start, length), rounded to 10 ms."""
        root = self.project(path)
        names = [os.path.basename(p.get("filename")) for p in root.find("tracks") if p.tag == "picture"]
        texts = [(round(float(s.get("fromposition")), 2), round(float(s.get("duration")), 2))
                 for s in root.iter("subtitle")]
        return names, texts

    def log_text(self):
        if not os.path.exists(self.log):
            return ""
        with open(self.log, errors="replace") as f:
            return f.read()

    # ---- material -----------------------------------------------------------------------------------
    def photos(self, count=12, folder=None, scale=1.0):
        """count photos of holiday size, each plainly different: photo 02 portrait, photo 05 carries EXIF
        orientation 6 (stored lying, shown upright), photo 08 a PNG with alpha. Returns their paths. scale
        shrinks them (and what is drawn on them) where a journey needs many and not their detail."""
        folder = folder or os.path.join(self.home, "Pictures", "holiday")
        os.makedirs(folder, exist_ok=True)
        paths = []
        hues = ["red", "orange", "gold", "green", "teal", "blue", "navy", "purple", "magenta", "brown", "olive", "gray"]
        s = lambda *values: tuple(int(v * scale) for v in values)
        for i in range(count):
            size = "%dx%d" % (s(480, 640) if i == 1 else s(800, 600))
            name = os.path.join(folder, "photo%02d.%s" % (i + 1, "png" if i == 7 else "jpg"))
            # Seeded plasma: structured like a photo, different in every picture, the same in every run.
            args = ["convert", "-seed", str(i + 1), "-size", size, "plasma:%s-white" % hues[i % len(hues)],
                    "-fill", "black", "-draw", "rectangle %d,%d %d,%d" % s(40, 40, 120 + 25 * i, 200),
                    "-pointsize", str(s(96)[0]), "-draw", "text %d,%d 'P%d'" % (s(60, 400) + (i + 1,))]
            if i == 4:
                # Stored lying on its side with orientation 6: turned right it shows upright (a tall picture).
                args = ["convert", "-size", "%dx%d" % s(600, 800), "gradient:%s-white" % hues[i], "-fill", "black",
                        "-draw", "rectangle 0,0 %d,%d" % s(600, 160), "-rotate", "-90"]
            if i == 7:
                args += ["-alpha", "set", "-channel", "A", "-evaluate", "set", "60%", "+channel"]
            subprocess.run(args + ["-quality", "90", name], check=True, timeout=60)
            if i == 4:
                subprocess.run(["exiftool", "-q", "-overwrite_original", "-n", "-Orientation=6", name], check=True,
                               timeout=60)
            paths.append(name)
        return paths

    def mp3(self, path=None, seconds=60):
        path = path or os.path.join(self.home, "Music", "holiday.mp3")
        subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "sine=frequency=440:duration=%d" % seconds, "-ac", "2", "-ar", "44100", "-c:a", "libmp3lame",
                        "-b:a", "128k", path], check=True, timeout=120)
        return path

    def clip(self, path=None, seconds=10):
        path = path or os.path.join(self.home, "Videos", "clip.mp4")
        subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc=size=640x360:rate=25:duration=%d" % seconds, "-f", "lavfi", "-i",
                        "sine=frequency=660:duration=%d" % seconds, "-c:v", "libx264", "-preset", "ultrafast",
                        "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path], check=True, timeout=120)
        return path

    def write_project(self, path, photos, music=None, caption=None, duration=4.5, kenburns=None, credits=None,
                      caption_colour="#FFFFFF"):
        """A project as the program saves it: the photos with crossfades and a Ken Burns move on the first,
        the music under them, and caption (start, length, text) as a subtitle, laid out as the editor lays out a
        text in its 160 x 90 caption area (the program places a caption's element there whatever area the file
        names). kenburns ((x, y, z), (x, y, z)) is the first picture's move in the program's terms: z = 0 shows the
        whole picture, z = 0.275 half its width, x moves the view left by x/2 of the width, y down by y of the
        height; the default is a fixed move past the zoom's range (z = 1.0 to 1.5), kept for the round trips
        that only compare values. music is (file, seconds) or a list of them, one after the other. credits
        (seconds, [line, ...]) adds closing credits as the credits wizard writes
        a fading page of the "Title page" kind: the first line large and bold, the others smaller, white on black."""
        from xml.sax.saxutils import quoteattr
        if kenburns is None:
            kenburns = ((0.1, 0.2, 1.0), (0.4, 0.5, 1.5))
        items, index = [], 0
        for n, photo in enumerate(photos):
            if n:
                items.append('  <transition name="med.transitions.crossfade" duration="1.500000" index="%d" autoresizable="true" '
                             'manualtransition="true"/>' % index)
                index += 1
            move = ""
            if n == 0:
                names = ("startx", "starty", "startz", "endx", "endy", "endz")
                values = "".join('\n    <float name="%s" value="%.6f"/>' % kv for kv in zip(names, kenburns[0] + kenburns[1]))
                move = "\n   <kenburns>" + values + "\n   </kenburns>\n  "
            items.append('  <picture filename=%s duration="%.6f" index="%d" rotation="0.000000" autoresizable="true">%s'
                         '</picture>' % (quoteattr("file://" + photo), duration, index, move))
            index += 1
        subtitles = ""
        if caption:
            start, length, text = caption
            # Where the editor puts a new text: a box in the caption area, the text bold and centred.
            element = text_element(80, 70, 100, 16, [(text, caption_colour, 28, True, False)], "8756581770152358584")
            subtitles = ('\n  <subtitle fromposition="%.6f" duration="%.6f" fadeduration="0.750000" specialuse="0" order="0">\n'
                         '   <documentdata version="1">\n    <bounding-box x="30" y="62" width="100" height="16"/>\n'
                         '    <content-box x="0" y="0" width="160" height="90"/>\n%s\n   </documentdata>\n  </subtitle>'
                         % (start, length, element))
        if credits:
            seconds, lines = credits
            # A page of the credits wizard: 100 units wide at the 16:9 aspect, lines below each other.
            texts, top = [], 15.0
            for n, line in enumerate(lines):
                size, height = (32, 11.25) if n == 0 else (18, 5.625)
                look = ("#FFFFFF", size, True, False) if n == 0 else ("#DDDDDD", size, False, True)
                texts.append(text_element(50, top + height / 2, 90, height, [(line,) + look], str(8839666344503974 + n)))
                top += height + 2
            items.append('  <credits index="%d" noMusic="false" type="ct_fading" background="bt_singlecolor" '
                         'direction="cd_bottomToTop" position="cp_end" duration="%.6f" fadeinout="true" color="#000000">\n'
                         '   <documents>\n    <document version="1">\n     <bounding-box x="5" y="15" width="90" height="%g"/>\n'
                         '     <content-box x="0" y="0" width="100" height="56.25"/>\n%s\n    </document>\n   </documents>\n'
                         '  </credits>' % (index, seconds, top - 15, "\n".join(texts)))
            index += 1
        musics, start = "", 0.0
        for song, seconds in ([music] if isinstance(music, tuple) else music or []):
            musics += ('\n  <music filename=%s fromPosition="%.6f" duration="%.6f" index="%d" volumeFactor="1.000000"/>'
                       % (quoteattr("file://" + song), start, seconds, index))
            start += seconds
            index += 1
        text = ('<?xml version="1.0" encoding="utf-8"?>\n<divadavidav slideshow="true" version="3">\n <tracks>\n%s\n'
                ' </tracks>\n <settings>\n  <setting key="pictureduration" value="%.6f"/>\n'
                '  <setting key="transitionduration" value="1.500000"/>\n'
                '  <setting key="autolengthenabled" value="false"/>\n'
                '  <setting key="music.fadeInOut" value="true"/>\n  <setting key="music.crossfade" value="true"/>\n'
                '  <setting key="globalfadeinout" value="true"/>\n  <setting key="kenburnseffect" value="false"/>\n'
                '  <setting key="kennburnseffecttype" value="kbet_none"/>\n  <setting key="transition" value="med.transitions.crossfade"/>\n'
                ' </settings>\n <effects>\n  <setting showTextEffect="false" date="false" filename="false" '
                'dimensions="false" textPosition="tp_bottomRight" textColour="black" font="Sans 12" fontFamily="74" '
                'fontStyle="90" fontWeight="90" fontUnderlined="false" pointSize="12"/>\n </effects>\n'
                ' <defaultSubtitleFont textColour="white" font="Liberation Sans" fontStyle="90" fontWeight="92" '
                'fontUnderlined="false" fontSize="28"/>\n'
                ' <musicitems>%s\n </musicitems>\n <subtitles>%s\n </subtitles>\n'
                ' <display-system norm="pal" aspect-ratio="16:9"/>\n <title default="" name="Summer Holiday"/>\n'
                '</divadavidav>\n'
                % ("\n".join(items), duration, musics, subtitles))
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def add_videos(self, path, videos):
        """The clips (file, seconds used from its start) put after the slides of the project at path."""
        nodes = "".join('  <video filename="file://%s" index="%d" starttime="0.000000" duration="%.6f"/>\n'
                        % (clip, 20 + n, seconds) for n, (clip, seconds) in enumerate(videos))
        with open(path, encoding="utf-8") as f:
            text = f.read()
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(" </tracks>", nodes + " </tracks>", 1))

    def empty(self, path):
        open(path, "wb").close()
        return path


def rich_text(paragraphs):
    """wx's rich text of paragraphs (text, colour, point size, bold, italic), as the program stores a text."""
    from xml.sax.saxutils import escape
    body = ""
    for text, colour, size, bold, italic in paragraphs:
        look = ('textcolor="%s" fontpointsize="%d" fontfamily="74" fontstyle="%d" fontweight="%d" fontunderlined="0" '
                'fontface="Sans"' % (colour, size, 93 if italic else 90, 700 if bold else 400))
        body += ('    <paragraph %s alignment="2">\n      <text %s>%s</text>\n    </paragraph>\n'
                 % (look, look, escape(text)))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<richtext version="1.0.0.0" xmlns="http://www.wxwidgets.org">\n'
            '  <paragraphlayout textcolor="#000000" fontpointsize="10" fontstyle="90" fontweight="400" fontunderlined="0" '
            'fontface="Sans" leftindent="0" leftsubindent="0" rightindent="0" parspacingafter="0" parspacingbefore="0" '
            'linespacing="0" bulletstyle="0" bulletnumber="0" parstyle="Normal" tabs="">\n%s  </paragraphlayout>\n'
            '</richtext>\n' % body)


def plain_texts(node):
    """The plain texts of the rich texts stored under node (a saved project's subtitles, a credits page), one
    a text."""
    import base64
    import html
    texts = []
    for data in node.iter("attachment-richtextbuffer"):
        raw = (data.text or "").strip()
        rich = base64.b64decode(raw + "=" * (-len(raw) % 4)).decode("utf-8", "replace")
        # wx writes a run with blanks at its ends in quotes.
        runs = [html.unescape(run) for run in re.findall(r"<text[^>]*>([^<]*)</text>", rich)]
        texts.append("".join(r[1:-1] if len(r) > 1 and r[0] == r[-1] == '"' else r for r in runs))
    return texts


def text_element(cx, cy, width, height, paragraphs, unique):
    """A document's text element centred at (cx, cy) of the given size holding paragraphs (see rich_text)."""
    import base64
    data = base64.b64encode(rich_text(paragraphs).encode()).decode()
    return ('     <text unique="%s" type="text" coloured="true" rotation="0" visible="true">\n'
            '      <center x="%g" y="%g"/>\n      <size width="%g" height="%g"/>\n'
            '      <defaultFont font="Sans" fontStyle="90" fontWeight="90" fontUnderlined="false" fontSize="10" '
            'textColour="black"/>\n      <attachment-richtextbuffer>\n       <![CDATA[%s]]>\n'
            '      </attachment-richtextbuffer>\n     </text>' % (unique, cx, cy, width, height, data))


class JourneySkipped(Exception):
    pass


SKIPPED = 77  # the journeys' tests take this exit code as a skip


def skip(reason):
    """Ends a journey that cannot run on this machine as skipped, saying why."""
    raise JourneySkipped(reason)


def main(run):
    """Runs a journey function with a Journey; the process ends 0 when it passes."""
    program = sys.argv[1]
    name = os.path.basename(sys.modules["__main__"].__file__).replace("_journey.py", "")
    missing = [t for t in ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "convert", "import", "ffmpeg", "ffprobe",
                           "exiftool", "tesseract") if not shutil.which(t)]
    if missing:
        print("journey needs", ", ".join(missing))
        sys.exit(1)
    j = Journey(program, name)
    try:
        run(j)
        j.passed = True
    except JourneySkipped as e:
        print("journey %s skipped: %s" % (name, e))
        sys.exit(SKIPPED)
    except JourneyFailure as e:
        print("JOURNEY %s FAILED after %.0f s: %s" % (name, time.time() - j.started, e))
        sys.exit(1)
    except Exception:
        traceback.print_exc()
        print(j.report())
        sys.exit(1)
    finally:
        j.close()
    print("journey %s passed in %.0f s" % (name, time.time() - j.started))
