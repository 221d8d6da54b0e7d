#!/usr/bin/env python3
"""Every text the program's data files name by key (credits templates, formats and profiles, Ken Burns
templates, music effects, transitions, filters: a "textid" with its English "text") is in the language
packs of both languages, with the same English; a key no pack holds shows English in German.

usage: data_texts_check.py PROGRAM_FOLDER
"""
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tvl_lang", "tools"))
import langpack  # noqa: E402


def data_texts(program):
    """(file, key, English) of every element of the data files that names its text by key."""
    for root, _, names in os.walk(program):
        for name in sorted(names):
            if not name.endswith(".xml"):
                continue
            path = os.path.join(root, name)
            try:
                tree = ET.parse(path)
            except ET.ParseError:
                continue
            for element in tree.iter():
                key, english = element.get("textid"), element.get("text")
                if key and english:
                    yield os.path.relpath(path, program), key, english


def pack_texts(lang, tag):
    texts = {}
    for name in sorted(os.listdir(lang)):
        if name.endswith("-%s.tvllang" % tag):
            for line in langpack.dump(os.path.join(lang, name)):
                if not line.startswith("#"):
                    key, reference, text = [langpack.unescape(cell) for cell in line.split("\t")]
                    texts[key] = (reference, text)
    return texts


def main():
    program = sys.argv[1]
    found = list(data_texts(program))
    assert len(found) > 50, "only %d keyed texts in the data files of %s" % (len(found), program)
    faults = []
    for tag in ("en-US", "de-DE"):
        texts = pack_texts(os.path.join(program, "lang"), tag)
        for path, key, english in found:
            if key not in texts:
                faults.append("%s: %s (%r) has no %s text" % (path, key, english, tag))
            elif texts[key][0] != english:
                faults.append("%s: %s is %r here and %r in the %s pack" % (path, key, english, texts[key][0], tag))
    assert not faults, "\n".join(sorted(set(faults)))
    print("data_texts_check: %d texts ok" % len(found))


if __name__ == "__main__":
    main()
