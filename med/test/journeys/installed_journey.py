"""The program as a package installs it: the build installed into a private root (cmake --install with DESTDIR),
the desktop's files there valid and the project type known, nothing of the tests or benches among the files,
and the installed program, started the way the desktop entry starts it for a project a file manager opens,
shows that project while using nothing of the build folder."""
import os
import re
import shlex
import shutil
import subprocess

import journey

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def run(j):
    build = os.path.dirname(os.path.dirname(os.path.realpath(j.program)))
    root = os.path.join(j.home, "root")
    done = subprocess.run(["cmake", "--install", build, "--prefix", "/usr"], env=dict(os.environ, DESTDIR=root),
                          capture_output=True, text=True, timeout=300)
    j.check(done.returncode == 0, "cmake --install into a DESTDIR: %s" % done.stderr[-800:], shot=False)
    usr = os.path.join(root, "usr")
    program = os.path.join(usr, "bin", "frameloom")
    j.check(os.path.islink(program) and os.readlink(program) == "../lib/frameloom/frameloom",
            "<prefix>/bin/frameloom leads to the program's folder", shot=False)

    # What the desktop reads, checked by its own validators.
    share = os.path.join(usr, "share")
    entry = os.path.join(share, "applications", "com.tervalon.Frameloom.desktop")
    metainfo = os.path.join(share, "metainfo", "com.tervalon.Frameloom.metainfo.xml")
    for command in (["desktop-file-validate", entry], ["appstreamcli", "validate", "--no-net", metainfo]):
        if shutil.which(command[0]):
            checked = subprocess.run(command, capture_output=True, text=True, timeout=60)
            j.check(checked.returncode == 0, "%s: %s%s" % (" ".join(command[:2]), checked.stdout, checked.stderr),
                    shot=False)
    mime = os.path.join(j.home, "mime")
    shutil.copytree(os.path.join(share, "mime"), mime)
    if shutil.which("update-mime-database"):
        subprocess.run(["update-mime-database", mime], check=True, capture_output=True, timeout=60)
        with open(os.path.join(mime, "globs2")) as globs:
            j.check(any(line.strip().endswith("application/x-frameloom-project:*.flmprj") for line in globs),
                    "the MIME database knows *.flmprj as a Frameloom project", shot=False)
    for size in SIZES:
        for kind, name in (("apps", "frameloom"), ("mimetypes", "application-x-frameloom-project")):
            icon = os.path.join(share, "icons", "hicolor", "%dx%d" % (size, size), kind, name + ".png")
            j.check(os.path.isfile(icon), "the icon %s at %d px" % (name, size), shot=False)

    # Only the program's own files: no test program, test module, fuzz target or bench.
    strays = [os.path.relpath(os.path.join(d, f), root) for d, _, files in os.walk(root) for f in files
              if re.search(r"(_test|_fuzz|_replay|^bench_|_helper_|_fake_|_probe|_make_)", f)]
    j.check(not strays, "nothing of the tests or benches installed: %s" % strays[:8], shot=False)

    # A file manager starts the entry's Exec line with the chosen files in place of %F.
    with open(entry) as f:
        exec_line = next(line.split("=", 1)[1].strip() for line in f if line.startswith("Exec="))
    photos = j.photos(3)
    project = j.write_project(os.path.join(j.home, "Documents", "lake holiday.flmprj"), photos)
    argv = [project if arg == "%F" else arg for arg in shlex.split(exec_line)]
    j.assert_equal(argv[0], "frameloom", "the entry starts frameloom from the PATH")
    j.program = shutil.which("frameloom", path=os.path.join(usr, "bin"))
    j.start(*argv[1:])
    main = j.window("(%s)" % project, timeout=30)
    j.items(main, "PictureItem", count=3)
    j.screenshot("installed program with the project", window=main)
    with open("/proc/%d/maps" % j.process.pid) as maps:
        from_build = sorted({line.split()[-1] for line in maps if build + "/" in line})
    j.check(not from_build, "the installed program maps nothing of the build folder: %s" % from_build[:5])
    j.quit(main)
    j.assert_equal(j.ended(), 0, "Quit ends the installed program with 0")


journey.main(run)
