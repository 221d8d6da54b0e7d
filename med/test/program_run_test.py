#!/usr/bin/env python3
"""The program as a user starts it, headless: one instance per user, Quit ends with 0 and writes the
settings, med.log rotates, a killed instance does not block the next start, and a fault writes the
crash log that the next start asks about. Runs in an Xvfb display of its own."""
import difflib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

PROGRAM = sys.argv.pop(1)
TITLE = "Tervalon Frameloom 2017"
PROJECT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "projects", "background-auto.flmprj")


def xdotool(*args):
    env = dict(os.environ, DISPLAY=ProgramTest.display)
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=10, env=env)


class ProgramTest(unittest.TestCase):
    # A display of its own: other tests' clicks and keys on the shared one would reach the program.
    @classmethod
    def setUpClass(cls):
        cls.server = None
        if not shutil.which("Xvfb") or not shutil.which("xdotool"):
            return
        # The display is used once a client is served on it; on a busy machine a server can still go, or
        # not answer, after naming its number: then another.
        for attempt in range(3):
            read, write = os.pipe()
            cls.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                                           "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL)
            os.close(write)
            with os.fdopen(read) as f:
                cls.display = ":" + f.readline().strip()
            deadline = time.time() + 30
            while cls.server.poll() is None and time.time() < deadline:
                if cls.display != ":" and xdotool("getdisplaygeometry").returncode == 0:
                    return
                time.sleep(0.2)
            cls.server.kill()
            cls.server.wait()
        raise RuntimeError("no Xvfb display of its own answered")

    @classmethod
    def tearDownClass(cls):
        if cls.server:
            cls.server.terminate()
            cls.server.wait()

    def setUp(self):
        if not self.server:
            self.skipTest("Xvfb or xdotool is not installed")
        self.home = tempfile.mkdtemp(prefix="frameloom-run-")
        os.makedirs(os.path.join(self.home, "run"), mode=0o700)
        self.env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=self.home + "/config",
                        XDG_CACHE_HOME=self.home + "/cache", XDG_DATA_HOME=self.home + "/data",
                        XDG_RUNTIME_DIR=self.home + "/run", DISPLAY=self.display, LC_ALL=os.environ.get("LC_ALL", "C"))
        self.temp = os.path.join(self.home, "cache", "frameloom", "tmp", "tvl_tmp")
        self.hive = os.path.join(self.home, "config", "Tervalon", "HKEY_CURRENT_USER.xml")
        self.processes = []
        self.files = []

    def tearDown(self):
        for p in self.processes:
            if p.poll() is None:
                p.kill()
                p.wait()
        for f in self.files:
            f.close()
        shutil.rmtree(self.home, ignore_errors=True)

    def start(self, *args):
        errors = open(os.path.join(self.home, "stderr-%d.txt" % len(self.processes)), "w")
        self.files.append(errors)
        p = subprocess.Popen([PROGRAM, *args], env=self.env, stdout=subprocess.DEVNULL, stderr=errors)
        self.processes.append(p)
        return p

    def window_of(self, process, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = xdotool("search", "--all", "--onlyvisible", "--pid", str(process.pid), "--name", TITLE).stdout.split()
            if found:
                return found[0]
            if process.poll() is not None:
                self.fail("the program ended with %d before its window showed:\n%s" % (process.poll(), self.report()))
            time.sleep(0.2)
        self.fail("no window")

    def report(self):
        text = ""
        for name in sorted(os.listdir(self.home)):
            if name.startswith("stderr-"):
                with open(os.path.join(self.home, name)) as f:
                    text += "".join(line for line in f if "ALSA" not in line and "Jack" not in line)
        log = os.path.join(self.temp, "med.log")
        if os.path.exists(log):
            with open(log) as f:
                text += "".join(line for line in f if "ERROR" in line or "rror" in line)
        return text

    def wizard_title(self):
        return "Neues Projekt" if self.env["LC_ALL"].startswith("de") else "New project"

    def close_wizard(self, process, timeout=60):
        # The new-project wizard opens over the window at start: Escape closes it, and the project stays empty.
        # Under load the program can be slow to take the key, and the wizard's X window may not be the one first
        # seen: each round presses Escape in every window of the wizard shown now, until none is left.
        # A wizard window can be out of sight for a moment (mapped again by its modal run), so it counts as gone
        # only when no round in two seconds sees it.
        self.window_named(process, self.wizard_title(), timeout)
        deadline = time.time() + timeout
        unseen = 0
        while time.time() < deadline:
            wizards = [w for w, name in self.names_of(process).items() if name == self.wizard_title()]
            if not wizards:
                unseen += 1
                if unseen >= 4:
                    break
                time.sleep(0.5)
                continue
            unseen = 0
            for wizard in wizards:
                xdotool("windowfocus", "--sync", wizard)
                xdotool("key", "--window", wizard, "Escape")
            time.sleep(0.5)
        self.assertNotIn(self.wizard_title(), self.names_of(process).values())

    def quit(self, process, wizard=True):
        # File > Quit from the keyboard (F10 opens the first menu): its last entry. Other tests' windows share the
        # display: focus ours and try again while it still runs.
        if wizard:
            self.close_wizard(process)
        window = self.window_of(process)
        time.sleep(0.5)
        for _ in range(5):
            xdotool("windowraise", window)
            xdotool("windowfocus", "--sync", window)
            xdotool("key", "--window", window, "F10")
            time.sleep(0.5)
            xdotool("key", "Up")
            time.sleep(0.2)
            xdotool("key", "Return")
            try:
                return process.wait(timeout=4)
            except subprocess.TimeoutExpired:
                xdotool("key", "Escape")
        return process.wait(timeout=10)

    def settings(self):
        root = ET.parse(self.hive).getroot()
        for element in root.iter():
            if element.tag.lower().endswith("frameloom_x0020_2017") or "med.language" in element.attrib or any(
                    k.startswith("med.") for k in element.attrib):
                return element.attrib
        self.fail("no settings key in the hive")

    def test_quit_writes_the_settings_and_a_second_start_leaves_at_once(self):
        first = self.start()
        self.window_of(first)
        log = os.path.join(self.temp, "med.log")
        second = self.start()
        self.assertEqual(second.wait(timeout=10), 0)
        self.assertFalse(os.path.exists(self.hive), "the second start wrote settings")
        # The first instance goes on logging; a second log manager would start its own report.
        with open(log) as f:
            self.assertEqual(f.read().count("Main executable info"), 1)
        self.assertFalse(os.path.exists(os.path.join(self.temp, "med.1.log")))
        self.assertEqual(self.quit(first), 0)
        values = self.settings()
        names = [n for n in values if n.startswith("med.")]
        self.assertEqual(len(names), 37 + 16)
        self.assertEqual(names[0], "med.globalpictureduration")
        self.assertEqual(names[36], "med.lastrandomplugins")
        self.assertEqual(names[37:], ["med.customcolor%d" % i for i in range(16)])
        self.assertEqual(values["med.globalpictureduration"], "dword:30")
        self.assertEqual(values["med.customcolor0"], "sz:white")
        self.assertFalse(os.path.exists(os.path.join(self.temp, "med_crashlog.log")))
        for folder in (self.temp, os.path.dirname(self.temp)):
            self.assertEqual(os.stat(folder).st_mode & 0o777, 0o700)

    def visible(self, process, title, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if xdotool("search", "--all", "--onlyvisible", "--pid", str(process.pid), "--name", title).stdout.split():
                return True
            self.assertIsNone(process.poll(), "the program ended")
            time.sleep(0.2)
        return False

    def splash_of(self, process):
        # The start picture is 480 x 260 and borderless: the one visible window of that size.
        for w in xdotool("search", "--all", "--onlyvisible", "--pid", str(process.pid), "--name", "").stdout.split():
            if "Geometry: 480x260" in xdotool("getwindowgeometry", w).stdout:
                return w
        return None

    def test_the_splash_shows_until_the_window_does(self):
        p = self.start()
        deadline, splash = time.time() + 20, None
        while not splash and time.time() < deadline and p.poll() is None:
            splash = self.splash_of(p)
            time.sleep(0.05)
        self.assertTrue(splash, "no splash:\n" + self.report())
        window = self.window_of(p)
        # The window is never smaller than 1050 (scaled by the DPI, within the screen's 1280) by 720.
        if shutil.which("xprop"):
            hints = subprocess.run(["xprop", "-id", window, "WM_NORMAL_HINTS"], capture_output=True, text=True,
                                   timeout=10, env=dict(os.environ, DISPLAY=self.display)).stdout
            match = re.search(r"program specified minimum size: (\d+) by (\d+)", hints)
            self.assertTrue(match, hints)
            self.assertEqual(int(match.group(2)), 720)
            self.assertTrue(1050 <= int(match.group(1)) <= 1280, hints)
        deadline = time.time() + 10
        while self.splash_of(p) and time.time() < deadline:
            time.sleep(0.1)
        self.assertIsNone(self.splash_of(p), "the splash stayed")
        self.assertEqual(self.quit(p), 0)
        # The graphics survey went into the log, line by line, when the display has an adapter.
        with open(os.path.join(self.temp, "med.log")) as f:
            log = f.read()
        if "<graphicinfo" in log:
            self.assertIn("<adapter", log)

    def brightness(self, window, x, y, w, h):
        """The mean brightness, 0..255, of a part of a window as the screen shows it."""
        shot = os.path.join(self.home, "shot.png")
        subprocess.run(["import", "-window", window, shot], env=dict(os.environ, DISPLAY=self.display),
                       capture_output=True, timeout=30)
        out = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-colorspace", "Gray",
                              "-format", "%[fx:mean*255]", "info:"], capture_output=True, text=True, timeout=30).stdout
        return float(out or "nan")

    def test_the_program_starts_in_its_skin_and_draws_every_button(self):
        skin = os.path.join(os.path.dirname(PROGRAM), "skins", "common", "baseskin", "skin.xml")
        self.assertTrue(os.path.isfile(skin), "the build puts the base skin beside the program")
        p = self.start()
        wizard = self.window_named(p, self.wizard_title())
        # The skin's dark form background (a light one is GTK's own), left of the wizard's tiles.
        deadline, seen = time.time() + 5, None
        while time.time() < deadline:
            seen = self.brightness(wizard, 2, 300, 8, 20)
            if seen < 100:
                break
            time.sleep(0.2)
        self.assertLess(seen, 100, "the wizard is drawn in the skin's colours")
        self.assertEqual(self.quit(p), 0)
        with open(os.path.join(self.temp, "med.log")) as f:
            failures = [line for line in f if "skin:" in line and "failed" in line]
        self.assertEqual(failures, [], "every skinned button found its pictures")

    def program_tree(self, without):
        """A copy of the program in a tree like the built one (links to its files), without the file or folder at
        the relative path without."""
        built = os.path.dirname(PROGRAM)
        tree = os.path.join(self.home, "tree")

        def mirror(source, target, left, top):
            os.makedirs(target)
            head, _, rest = left.partition("/")
            for name in os.listdir(source):
                if name == head and rest:
                    mirror(os.path.join(source, name), os.path.join(target, name), rest, False)
                elif name != head and not (top and (name == os.path.basename(PROGRAM) or
                                                    name.startswith(("bench_", "med_", "brm_")))):
                    os.symlink(os.path.join(source, name), os.path.join(target, name))
        mirror(built, tree, without, True)
        program = os.path.join(tree, "frameloom")
        shutil.copy(PROGRAM, program)
        return program

    def test_a_missing_program_folder_is_explained_not_a_crash(self):
        english = "Please restart the program and try again."
        german = "Bitte starten Sie das Programm neu und versuchen Sie es noch einmal."
        # Beside its libraries but without its data folders, it has no language packs and speaks English; without
        # only one of its folders, the language the start would have spoken.
        bare = os.path.join(self.home, "bare", "frameloom")
        os.makedirs(os.path.dirname(bare))
        shutil.copy(PROGRAM, bare)
        for program, title in ((bare, english), (self.program_tree("themes"), german if self.german() else english)):
            with self.subTest(program=program):
                p = subprocess.Popen([program], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                self.processes.append(p)
                self.assertTrue(self.visible(p, title))
                self.assertFalse(os.path.exists(self.hive))
                # The box holds the one instance a user may run.
                p.kill()
                p.wait()

    def test_a_killed_instance_does_not_block_the_next_and_the_log_rotates(self):
        first = self.start()
        self.window_of(first)
        first.kill()
        first.wait()
        with open(os.path.join(self.temp, "med.log")) as f:
            first_log = f.read()
        third = self.start()
        self.window_of(third)
        with open(os.path.join(self.temp, "med.1.log")) as f:
            self.assertEqual(f.read(), first_log)
        self.assertEqual(self.quit(third), 0)

    def test_a_fault_writes_the_crash_log_and_dies_by_its_signal(self):
        first = self.start()
        self.window_of(first)
        first.send_signal(signal.SIGSEGV)
        self.assertEqual(first.wait(timeout=10), -signal.SIGSEGV)
        with open(os.path.join(self.temp, "med_crashlog.log")) as f:
            report = f.read()
        self.assertTrue(report.startswith("Tervalon Frameloom 2017 1.0.0\n"))
        self.assertIn("Fatal Exception at 0x", report)
        # Sent, not raised by a fault: the report names the signal and who sent it.
        self.assertIn("The signal SIGSEGV was sent to the program by process %d.\n\n"
                      "The exception is noncontinuable." % os.getpid(), report)
        self.assertIn("Module Addresses:", report)
        self.assertIn("Stack Dump:", report)
        self.assertEqual(os.stat(os.path.join(self.temp, "med_crashlog.log")).st_mode & 0o777, 0o600)
        # The next start asks whether to send a report.
        second = self.start()
        deadline = time.time() + 20
        while time.time() < deadline:
            # The question speaks the user's language.
            title = "Es ist ein Fehler aufgetreten" if self.env["LC_ALL"].startswith("de") else "An error occurred"
            if xdotool("search", "--all", "--onlyvisible", "--pid", str(second.pid), "--name", title).stdout.split():
                break
            time.sleep(0.2)
        else:
            self.fail("no error-report question")
        self.assertTrue(os.path.exists(os.path.join(self.temp, "med_crashlog.log")))


    def names_of(self, process):
        found = xdotool("search", "--all", "--onlyvisible", "--pid", str(process.pid), "--name", ".").stdout.split()
        return {w: xdotool("getwindowname", w).stdout.strip() for w in found}

    def window_named(self, process, part, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            for window, name in self.names_of(process).items():
                if part in name:
                    return window
            if process.poll() is not None:
                self.fail("the program ended with %d:\n%s" % (process.poll(), self.report()))
            time.sleep(0.2)
        self.fail("no window named like %r among %r" % (part, list(self.names_of(process).values())))

    def test_the_window_comes_back_with_its_size_and_place(self):
        self.assertEqual(self.quit(self.start()), 0)
        tree = ET.parse(self.hive)
        for element in tree.getroot().iter():
            if "med.lastwindowsize.x" in element.attrib:
                element.set("med.lastwindowsize.x", "dword:1100")
                element.set("med.lastwindowsize.y", "dword:760")
                element.set("med.lastwindowposition.x", "dword:200")
                element.set("med.lastwindowposition.y", "dword:100")
        tree.write(self.hive)
        p = self.start()
        window = self.window_of(p)
        deadline = time.time() + 10
        while time.time() < deadline:
            geometry = xdotool("getwindowgeometry", window).stdout
            if "200,100" in geometry and "1100x760" in geometry:
                break
            time.sleep(0.2)
        self.assertIn("Position: 200,100", geometry)
        self.assertIn("Geometry: 1100x760", geometry)
        self.assertEqual(self.quit(p), 0)

    def german(self):
        return self.env["LC_ALL"].startswith("de")

    def project_caption(self):
        return TITLE + (" - Frameloom-Projekt" if self.german() else " - Frameloom project")

    def test_open_opens_the_named_project_once_the_loop_runs(self):
        demo = os.path.join(self.home, "demo.flmprj")
        shutil.copy(PROJECT, demo)
        p = self.start("-open", demo)
        self.window_named(p, self.project_caption() + " (%s)" % demo)
        self.assertEqual(self.quit(p, wizard=False), 0)

    def test_a_missing_open_file_runs_the_wizard(self):
        p = self.start("-open", os.path.join(self.home, "missing.flmprj"))
        self.close_wizard(p)
        self.window_named(p, self.project_caption())
        self.assertEqual(self.quit(p, wizard=False), 0)

    def test_an_autosave_left_by_a_killed_run_is_offered(self):
        first = self.start()
        self.window_of(first)
        first.kill()
        first.wait()
        folders = [os.path.join(d, "autosave") for d, subs, _ in os.walk(self.home + "/data") if "autosave" in subs]
        self.assertEqual(len(folders), 1)
        shutil.copy(PROJECT, os.path.join(folders[0], "autosave.tmp"))
        second = self.start()
        german = self.german()
        caption = "Automatische Sicherung gefunden" if german else "Found an autosave file"
        question = self.window_named(second, caption)
        # Yes opens it: the window shows the project without a file name.
        xdotool("windowfocus", "--sync", question)
        # The box gives Yes the focus.
        xdotool("key", "--window", question, "Return")
        deadline = time.time() + 10
        while time.time() < deadline and caption in self.names_of(second).values():
            time.sleep(0.2)
        self.assertNotIn(caption, self.names_of(second).values())
        # The autosave is no project file: the caption names none, and marks the recovered work unsaved.
        self.window_named(second, self.project_caption())
        self.assertIn(self.project_caption() + "*", self.names_of(second).values())
        self.assertTrue(os.path.exists(os.path.join(folders[0], "autosave.tmp")))

    def test_without_its_layout_the_program_says_so_and_ends_with_0(self):
        program = self.program_tree("skins/default/med.xrc")
        errors = open(os.path.join(self.home, "stderr-tree.txt"), "w")
        self.files.append(errors)
        p = subprocess.Popen([program], env=self.env, stdout=subprocess.DEVNULL, stderr=errors)
        self.processes.append(p)
        self.close_the_box(p, 0, lambda: self.assertFalse(any(TITLE in n for n in self.names_of(p).values()),
                                                          "the main window showed"))
        with open(os.path.join(self.temp, "med.log")) as f:
            self.assertNotIn("create frame", f.read())

    def close_the_box(self, p, code, check=lambda: None):
        # GTK's message box carries no process id: it is the only visible window on this display.
        deadline = time.time() + 20
        boxes = []
        while time.time() < deadline and not boxes:
            self.assertIsNone(p.poll(), "the program ended before it said why")
            check()
            boxes = xdotool("search", "--all", "--onlyvisible", "--name", "").stdout.split()
            time.sleep(0.2)
        self.assertTrue(boxes, "no message box")
        for _ in range(5):
            for box in boxes:
                xdotool("windowfocus", "--sync", box)
                xdotool("key", "--window", box, "Return")
            try:
                self.assertEqual(p.wait(timeout=4), code)
                return
            except subprocess.TimeoutExpired:
                boxes = xdotool("search", "--all", "--onlyvisible", "--name", "").stdout.split()
        self.fail("the box did not close")

    def test_a_production_from_the_command_line_tells_an_unusable_folder_on_its_terminal_only(self):
        # Before, a box waited for a click that no script gives.
        os.makedirs(os.path.join(self.home, "cache", "frameloom"))
        private = os.path.join(self.home, "cache", "frameloom", "tmp")
        open(private, "w").close()
        description = os.path.join(self.home, "show.xml")
        p = self.start("-produce", os.path.join(self.home, "show.mp4"), "-description", description)
        try:
            code = p.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.fail("the production waits: %r" % list(self.names_of(p).values()))
        self.assertEqual(code, 1)
        self.assertIn("Cannot use the private folder '%s': not a folder" % private, self.stderr_of(0))
        self.assertFalse(os.path.exists(os.path.join(self.home, "show.mp4")))

    def test_a_production_from_the_command_line_starts_its_slaves_while_it_starts_itself(self):
        # The encoder slave starts before the program has read what to produce, and the two slaves it starts
        # ahead (the pictures' format and the sound's) are the ones that write the movie: no third or fourth.
        if not shutil.which("strace") or not shutil.which("ffprobe"):
            self.skipTest("strace or ffprobe is not installed")
        photo = os.path.join(self.home, "photo.jpg")
        subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "testsrc2=s=800x600:d=1",
                        "-frames:v", "1", photo], check=True, timeout=60)
        description = os.path.join(self.home, "show.xml")
        with open(description, "w") as f:
            f.write('<infile id="show"><videotracklist id="v" duration="1"><track start="0" duration="1" '
                    'index="-100000" enabled="1"><filter duration="1" src="kenburns/transition_kenburns.m3danim">'
                    '<uri name="first" value="file://%s"/><string name="color" value="#000000"/>'
                    '<float name="endz" value="0.2"/></filter></track></videotracklist></infile>' % photo)
        movie = os.path.join(self.home, "show.mp4")
        trace = os.path.join(self.home, "trace.txt")
        errors = open(os.path.join(self.home, "stderr-0.txt"), "w")
        self.files.append(errors)
        p = subprocess.Popen(["strace", "-f", "-qq", "-e", "trace=execve,openat", "-o", trace, PROGRAM, "-produce",
                              movie, "-description", description], env=self.env, stdout=subprocess.DEVNULL,
                             stderr=errors)
        self.processes.append(p)
        self.assertEqual(p.wait(timeout=300), 0, self.report())
        with open(trace) as f:
            lines = f.read().splitlines()
        program = lines[0].split()[0]

        def first(pattern, pid=None):
            for i, line in enumerate(lines):
                if re.search(pattern, line) and (pid is None or line.split()[0] == pid):
                    return i
            self.fail("no %s in the trace:\n%s" % (pattern, "\n".join(lines[:40])))

        read = first(r'openat\(.*"%s"' % re.escape(description), program)
        self.assertLess(first(r'execve\("[^"]*/mge_slv_kmf2"'), read)
        slaves = [line for line in lines if re.search(r'execve\("[^"]*/kmf2_slave"', line)]
        self.assertEqual(len(slaves), 2, "\n".join(slaves))
        shown = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                                "stream=codec_type,nb_read_frames", "-count_frames", "-of", "csv=p=0", movie],
                               capture_output=True, text=True, timeout=60)
        self.assertEqual(shown.stdout.split(), ["video,25"], shown.stderr)

    def box_says(self, box, words, timeout=20):
        """Whether the box's text, read from the screen, holds words (a letter misread allowed); it may take a
        moment to be drawn."""
        simple = lambda text: re.sub(r"[^a-z]", "", text.lower().replace("ö", "o"))
        shot = os.path.join(self.home, "box.png")
        deadline = time.time() + timeout
        while time.time() < deadline:
            subprocess.run(["import", "-window", box, shot], env=dict(os.environ, DISPLAY=self.display),
                           capture_output=True, timeout=30)
            subprocess.run(["convert", shot, "-colorspace", "Gray", "-resize", "300%", shot], capture_output=True,
                           timeout=30)
            read = simple(subprocess.run(["tesseract", shot, "-", "--psm", "6"], capture_output=True, text=True,
                                         timeout=60, env=dict(os.environ, OMP_THREAD_LIMIT="1")).stdout)
            want = simple(words)
            if want in read or any(difflib.SequenceMatcher(None, want, read[i:i + len(want)]).ratio() >= 0.9
                                   for i in range(max(len(read) - len(want), 0) + 1)):
                return True
            time.sleep(0.5)
        return False

    def stderr_of(self, index):
        with open(os.path.join(self.home, "stderr-%d.txt" % index)) as f:
            return f.read()

    def test_a_second_start_with_a_file_says_the_file_was_not_opened(self):
        first = self.start()
        self.window_of(first)
        second = self.start("-open", PROJECT)
        self.assertEqual(second.wait(timeout=10), 1)
        self.assertIn("an instance is already running; %s was not opened" % PROJECT, self.stderr_of(1))
        self.assertEqual(self.quit(first), 0)

    def test_without_a_display_or_with_a_foreign_runtime_folder_the_start_says_why(self):
        env = dict(self.env)
        del env["DISPLAY"]
        run = subprocess.run([PROGRAM], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                             timeout=20)
        self.assertEqual(run.returncode, 1)
        self.assertIn("frameloom: cannot open the display", run.stderr)
        if os.geteuid() != 0:
            return
        # The runtime folder taken by another user: said on stderr and in a box, and the start ends with 1.
        taken = os.path.join(self.home, "run", "frameloom")
        os.makedirs(taken, mode=0o700, exist_ok=True)
        os.chown(taken, 65534, 65534)
        p = self.start()
        # The box says what is wrong, not to restart, in the language the start would have spoken.
        if self.german():
            self.refused_in_a_box(p, "owned by another user", "Das Programm kann nicht starten",
                                  "gehört einem anderen Benutzer")
        else:
            self.refused_in_a_box(p, "owned by another user", "The program cannot start", "belongs to another user")

    def refused_in_a_box(self, p, said, title, words):
        """The start p says said on its error output and shows a box titled title that says words (read from the
        screen where tesseract is installed); Return closes it and the start ends with 1."""
        index = self.processes.index(p)
        deadline = time.time() + 20
        while time.time() < deadline and said not in self.stderr_of(index):
            self.assertIsNone(p.poll(), "the program ended before it said why:\n" + self.report())
            time.sleep(0.2)
        self.assertIn(said, self.stderr_of(index))
        deadline = time.time() + 20
        titled = []
        while time.time() < deadline and not titled:
            titled = xdotool("search", "--all", "--onlyvisible", "--name", title).stdout.split()
            time.sleep(0.2)
        self.assertTrue(titled, "no box titled \"%s\"" % title)
        if shutil.which("tesseract"):
            self.assertTrue(self.box_says(titled[0], words), "the box does not say %r" % words)
        self.close_the_box(p, 1)

    def test_a_temporary_folder_the_program_cannot_use_is_named_in_a_box(self):
        # Its log, crash log and productions go there: before, such a start ended with 0 and said nothing.
        private = os.path.join(self.home, "cache", "frameloom", "tmp")
        own = os.path.join(private, "tvl_tmp")
        os.makedirs(os.path.dirname(private))

        def file_at(path):
            os.makedirs(os.path.dirname(path), mode=0o700, exist_ok=True)
            open(path, "w").close()

        def foreign_at(path):
            os.makedirs(path, mode=0o700)
            os.chown(path, 65534, 65534)
        cases = [(private, file_at, "not a folder"), (own, file_at, "not a folder")]
        if os.geteuid() == 0:
            cases += [(private, foreign_at, "owned by another user"), (own, foreign_at, "owned by another user")]
        # The box speaks the language the start would have spoken: the settings' choice, else the system's.
        english, german = "The program cannot start", "Das Programm kann nicht starten"
        system = german if self.german() else english
        languages = [(None, system), ("en-us", english), ("de-de", german)]
        # What the box says of the folder, in that language.
        told = {(english, "not a folder"): "is not a folder", (german, "not a folder"): "ist kein Ordner",
                (english, "owned by another user"): "belongs to another user",
                (german, "owned by another user"): "gehört einem anderen Benutzer"}
        for (folder, make, why), (language, title) in [(c, l) for c in cases for l in languages]:
            with self.subTest(folder=folder, why=why, language=language):
                if os.path.isdir(private):
                    shutil.rmtree(private)
                elif os.path.exists(private):
                    os.remove(private)
                if os.path.exists(self.hive):
                    os.remove(self.hive)
                if language:
                    os.makedirs(os.path.dirname(self.hive), mode=0o700, exist_ok=True)
                    with open(self.hive, "w") as f:
                        f.write('<valuestore><Software><Tervalon><Tervalon__32__Frameloom__32__2017 '
                                'med.language="sz:%s"/></Tervalon></Software></valuestore>' % language)
                make(folder)
                p = self.start()
                try:
                    self.refused_in_a_box(p, "Cannot use the private folder '%s': %s" % (folder, why), title,
                                          told[title, why])
                finally:
                    # A box left open holds the one instance a user may run: the next case would not start.
                    if p.poll() is None:
                        p.kill()
                        p.wait()

if __name__ == "__main__":
    unittest.main()
