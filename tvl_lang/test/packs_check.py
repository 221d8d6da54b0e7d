#!/usr/bin/env python3
"""The shipped packs dump back to their source, and the pack build refuses a key of the code that is
missing or has another default, a key with two English defaults and a text that shows one of the
code's made-up names; the help book's shown texts name the product the same way.

usage: packs_check.py SOURCE_FOLDER BUILT_LANG_FOLDER HELP_FOLDER
"""
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import langpack  # noqa: E402

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "langpack.py")


def check_round_trip(source, built):
    rows = langpack.read_table(os.path.join(source, "keys.tsv"))
    prefixes = langpack.read_packs(os.path.join(source, "packs.tsv"))
    languages = langpack.read_languages(os.path.join(source, "languages.tsv"))
    packs = sorted({pack for _, pack in prefixes} | {"common"})
    assert len(packs) == 7, packs
    total = 0
    for language in languages:
        for pack in packs:
            lines = langpack.dump(os.path.join(built, "%s-%s.tvllang" % (pack, language["tag"])))
            expected = ["#lang\t%s\t%s\t%s" % (language["tag"], language["language"], language["country"]),
                        "#apid\t%s\t%s" % (langpack.APPLICATION, pack),
                        "#cmnt\t" + language["comment"],
                        "#xdid\tTVL_LANG_AUTHOR\t" + language["author"],
                        "#vers\t%d" % langpack.VERSION]
            entries = sorted(r for r in rows if langpack.pack_of(r.key, prefixes) == pack)
            assert entries, pack
            expected += ["\t".join(langpack.escape(t) for t in (r.key, r.english, r[language["column"]]))
                         for r in entries]
            assert lines == expected, "%s-%s differs from its source" % (pack, language["tag"])
            total += len(entries)
    assert total == 2 * len(rows)


def build_fails(source, code_text, table_extra=""):
    with tempfile.TemporaryDirectory() as work:
        packs = os.path.join(work, "packs")
        shutil.copytree(source, packs)
        if table_extra:
            with open(os.path.join(packs, "keys.tsv"), "a", encoding="utf-8") as f:
                f.write(table_extra)
        code = os.path.join(work, "code")
        os.makedirs(code)
        with open(os.path.join(code, "a.cpp"), "w", encoding="utf-8") as f:
            f.write(code_text)
        result = subprocess.run([sys.executable, TOOL, "build", packs, os.path.join(work, "out"), "--code", code],
                                capture_output=True, text=True)
        return result.returncode != 0, result.stderr


def help_texts(folder):
    """(file, text) of what the help viewer shows: page texts, topic names and the book's title."""
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            text = f.read()
        if name.endswith(".htm"):
            yield name, html.unescape(re.sub(r"<[^>]*>", " ", text))
        elif name.endswith((".hhc", ".hhk")):
            yield from ((name, value) for value in re.findall(r'<param name="Name" value="([^"]*)"', text))
        elif name.endswith(".hhp"):
            yield from ((name, value) for value in re.findall(r"^Title=(.*)$", text, re.MULTILINE))


def check_help(folder):
    shown = [(name, found) for name, text in help_texts(folder) for found in langpack.code_names_in(text)]
    assert not shown, "the help book shows made-up names: %s" % shown


def main():
    source, built, help_folder = sys.argv[1], sys.argv[2], sys.argv[3]
    check_round_trip(source, built)
    check_help(help_folder)
    ok, _ = build_fails(source, 'auto t = localize(String(u"med.CTrackListBox.hint.snapstartpoint"), '
                                'String(u"Snap to the starttime of an item"));')
    assert not ok, "a known key with its default must build"
    failed, errors = build_fails(source, 'auto t = localize(String(u"med.CNoSuch.key"), String(u"x"));')
    assert failed and "med.CNoSuch.key is missing" in errors, errors
    # A key handed to a lookup counts whatever its shape: one dot, a capital first letter, no pack prefix.
    for key in ("CNoSuchDialog.Title", "vesk.noSuchText", "aedCNoSuch.Text"):
        failed, errors = build_fails(source, 'auto t = localizeWx("%s", "x");' % key)
        assert failed and "%s is missing" % key in errors, (key, errors)
    failed, errors = build_fails(source, 'auto t = localizeWx("CMovieDiscPreviewDlg.MoreThemes", "Download more");')
    assert failed and "has the default 'Download more' here" in errors, errors
    ok, _ = build_fails(source, 'auto t = localizeWx("CMovieDiscPreviewDlg.MoreThemes", "Download More Themes...");')
    assert not ok, "a known key of any shape with its default must build"
    failed, errors = build_fails(source, 'localize("med.CTrackListBox.hint.snapstartpoint", "Snap " "elsewhere");')
    assert failed and "has the default 'Snap elsewhere' here" in errors, errors
    failed, errors = build_fails(source, "", "med.CTrackListBox.hint.snapstartpoint\tOther\tAnders\n")
    assert failed and "two English defaults" in errors, errors
    for text in ("DivadAvidav Help\tHilfe", "Help\tZezovivuzUvuver-Hilfe", "Open &MyTervalon\tÖffnen"):
        failed, errors = build_fails(source, "", "med.CNoSuch.title\t%s\n" % text)
        assert failed and "med.CNoSuch.title shows" in errors and "'Frameloom' belongs" in errors, (text, errors)
    print("packs_check: ok")


if __name__ == "__main__":
    main()
