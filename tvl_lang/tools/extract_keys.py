#!/usr/bin/env python3
"""Collects the program's text keys with their English defaults from the given text documents and
the sources, and writes the key table that the language packs are built from.

Keys are dotted names ("med.CTrackListBox.hint.snapstartpoint") written beside their English default
in one of the usual forms: "KEY" / "Default", "KEY": "Default", "KEY" ("Default"), key "KEY",
default "Default", "Default" (key "KEY"), table cells "KEY" | "Default", and lists of keys with a
list of defaults in the next cell. Names that are no text keys (resources, ports, factories) are
listed in not-keys.txt beside the table. Translations already in the table are kept for keys
whose English default stayed the same.

usage: extract_keys.py TABLE.tsv DOCUMENT_OR_FOLDER... [--code FOLDER...]
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import langpack  # noqa: E402

KEY = r"(?:[a-z][A-Za-z0-9_]*(?:\.[A-Za-z0-9_\-]+){2,}|id:[^\"]+)"
Q = r'"((?:[^"\\]|\\.)*)"'
KQ = '"(' + KEY + ')"'

AFTER = [
    re.compile(KQ + r"\)?,? \(?(?:and |with )?(?:the )?(?:English )?default(?: text)?:? " + Q),
    re.compile(KQ + r",? \(?(?:and |with )?(?:the )?English(?: text| default)?:? " + Q),
    re.compile(KQ + r",? text \(?(?:default )?" + Q),
    re.compile(KQ + r" / " + Q),
    re.compile(KQ + r": " + Q),
    re.compile(KQ + r" \(" + Q + r"\)"),
    re.compile(KQ + r", " + Q),
    re.compile(KQ + r" \| " + Q),
]
BEFORE = [
    re.compile(Q + r",? \((?:key |the key |English default of key )?" + KQ),
    re.compile(Q + r",? (?:with |under )?(?:the )?key " + KQ),
    re.compile(Q + r" \| " + KQ),
]
LIST_CELLS = re.compile(r"\| (?P<keys>(?:" + KQ + r", )+" + KQ + r") \| (?P<defaults>(?:" + Q + r", )+" + Q + r") \|")


def unescape_doc(text):
    return re.sub(r'\\(["\\nrt])', lambda m: {"n": "\n", "r": "\r", "t": "\t"}.get(m.group(1), m.group(1)), text)


def is_listed(key, names):
    return key in names or any(name.endswith("*") and key.startswith(name[:-1]) for name in names)


def looks_like_default(text):
    if not text or re.fullmatch(KEY, text):
        return False
    if re.fullmatch(r"[\w./-]+\.(png|jpg|xml|anm|ico|gif|xrc|dll|exe)", text):
        return False
    if re.fullmatch(r"\w+", text) and "_" in text:
        return False  # help and resource ids such as "med_CCreditsWizard_CSelectTypePage"
    if re.fullmatch(r"[a-z0-9_]+(\.[a-z0-9_]+)*", text) and not re.fullmatch(r"[a-z]+", text):
        return False  # ids such as "targetburner.description"
    return True


def extract(texts, not_keys):
    found = {}  # key -> (priority, default)
    conflicts = {}

    def offer(key, default, priority):
        default = unescape_doc(default)
        if is_listed(key, not_keys) or not looks_like_default(default):
            return
        if key not in found or priority < found[key][0]:
            found[key] = (priority, default)
        elif priority == found[key][0] and default != found[key][1]:
            conflicts.setdefault(key, {found[key][1]}).add(default)

    for text in texts:
        text = text.replace("\n", " ")
        for match in LIST_CELLS.finditer(text):
            keys = re.findall(KQ, match.group("keys"))
            defaults = re.findall(Q, match.group("defaults"))
            if len(keys) == len(defaults):
                for key, default in zip(keys, defaults):
                    offer(key, default, 0)
        for priority, pattern in enumerate(AFTER, start=1):
            for match in pattern.finditer(text):
                offer(match.group(1), match.group(2), priority)
        for priority, pattern in enumerate(BEFORE, start=len(AFTER) + 1):
            for match in pattern.finditer(text):
                offer(match.group(2), match.group(1), priority)
        # A wx text is its own default.
        for match in re.finditer(KQ, text):
            key = match.group(1)
            if key.startswith("id:") and key not in found:
                found[key] = (len(AFTER) + len(BEFORE) + 1, key[3:])
    return {key: default for key, (_, default) in found.items()}, conflicts


def read_sources(paths):
    texts = []
    for path in paths:
        if os.path.isdir(path):
            for root, _, names in os.walk(path):
                for name in sorted(names):
                    if name.endswith((".md", ".cpp", ".h")):
                        with open(os.path.join(root, name), encoding="utf-8") as f:
                            texts.append(f.read())
        else:
            with open(path, encoding="utf-8") as f:
                texts.append(f.read())
    return texts


def main():
    args = sys.argv[1:]
    code = args[args.index("--code") + 1:] if "--code" in args else []
    if "--code" in args:
        args = args[:args.index("--code")]
    table_path, sources = args[0], args[1:]
    folder = os.path.dirname(os.path.abspath(table_path))
    not_keys = set()
    not_keys_path = os.path.join(folder, "not-keys.txt")
    if os.path.exists(not_keys_path):
        with open(not_keys_path, encoding="utf-8") as f:
            not_keys = {line.strip() for line in f if line.strip() and not line.startswith("#")}
    keys, conflicts = extract(read_sources(sources), not_keys)
    prefixes = langpack.read_packs(os.path.join(folder, "packs.tsv"))
    for path, key, default in langpack.code_keys(code, prefixes):
        if default is not None and not is_listed(key, not_keys):
            keys.setdefault(key, default)
    # Keys whose default the documents describe without quoting it.
    # wx's own texts that the program's windows show, asked with "id:" and the wx text, and the texts
    # of the dialog layouts, which wx asks the same way.
    extra_german = {}
    for extra in ("extra-keys.tsv", "wx-texts.tsv", "layout-texts.tsv"):
        extra_path = os.path.join(folder, extra)
        if os.path.exists(extra_path):
            for row in langpack.read_table(extra_path):
                keys.setdefault(row.key, row.english)
                if row.german:
                    extra_german[row.key] = row.german
    for key, defaults in sorted(conflicts.items()):
        print("extract_keys: %s has several defaults: %s" % (key, " | ".join(sorted(defaults))), file=sys.stderr)
    old = {}
    if os.path.exists(table_path):
        old = {row.key: row for row in langpack.read_table(table_path)}
    rows = []
    for key in sorted(keys):
        row = langpack.Row(key, keys[key], "")
        previous = old.get(key)
        if previous and previous.english == row.english and previous.german:
            row = previous
        elif key in extra_german and extra_german[key]:
            row = row._replace(german=extra_german[key])
        rows.append(row)
    langpack.write_table(table_path, rows)
    print("extract_keys: %d keys" % len(rows), file=sys.stderr)


if __name__ == "__main__":
    main()
