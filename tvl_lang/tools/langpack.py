#!/usr/bin/env python3
"""Writes and reads the program's language packs (".tvllang" chunk containers, "URESFILE").

The readable source is a folder with
  keys.tsv       key, English text, German text (tab-separated; \\t, \\n, \\r and \\\\ escaped)
  packs.tsv      key prefix and the pack its keys go to; keys of no listed prefix go to "common"
  not-keys.txt   dotted names of the code that are no text keys (a trailing "*" for a beginning)
  languages.tsv  tag, the language's own name, the country's own name, author, comment, column
                 of keys.tsv that holds its texts (1 English, 2 German)

usage:
  langpack.py build SOURCE_FOLDER OUTPUT_FOLDER [--code FOLDER...]
      writes <pack>-<tag>.tvllang for every pack and language; fails when a key has no text in a
      language, appears twice, when a text shows one of the code's made-up names instead of the
      product's name, or when a key of the sources in the given code folders is missing from the
      table or has another English default there
  langpack.py dump FILE.tvllang
      prints the header and the entries as key, reference text and text, one per line
"""
import collections
import os
import re
import struct
import sys

Row = collections.namedtuple("Row", "key english german")

FILE_ID = b"URESFILE"
VERSION = 1
APPLICATION = "Frameloom"

# The code's made-up names of the program, its parts and its project type: keys, files and classes
# keep them, but a user only ever reads the product's name.
CODE_NAMES = re.compile(r"divad\s*avidav|revav\s*aravir|rozuv\s*ozazavizaz|zezovivuz\s*uvuver|my\s*tervalon",
                        re.IGNORECASE)


def code_names_in(text):
    return [match.group(0) for match in CODE_NAMES.finditer(text)]


# ---- the readable source

def unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            out.append({"t": "\t", "n": "\n", "r": "\r", "\\": "\\"}.get(text[i + 1], "\\" + text[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def escape(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, start=1):
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                yield number, [unescape(cell) for cell in line.split("\t")]


def read_table(path):
    rows = []
    for number, cells in read_lines(path):
        if len(cells) < 2 or len(cells) > 3:
            sys.exit("%s:%d: key, English and German text expected" % (path, number))
        rows.append(Row(cells[0], cells[1], cells[2] if len(cells) == 3 else ""))
    return rows


def write_table(path, rows):
    with open(path, "w", encoding="utf-8") as f:
        f.write("# key\tEnglish\tGerman\n")
        for row in rows:
            f.write("\t".join(escape(cell) for cell in row) + "\n")


def read_packs(path):
    return [(cells[0], cells[1]) for _, cells in read_lines(path)]


def read_languages(path):
    return [dict(tag=c[0], language=c[1], country=c[2], author=c[3], comment=c[4], column=int(c[5]))
            for _, c in read_lines(path)]


def pack_of(key, prefixes):
    for prefix, pack in prefixes:
        if key.startswith(prefix):
            return pack
    return "common"


# ---- the container

def counted(text):
    if text is None:
        return struct.pack("<i", 0)
    units = text.encode("utf-16-le")
    return struct.pack("<i", len(units) // 2 + 1) + units + b"\0\0"


def chunk(chunk_id, data):
    return chunk_id.encode("ascii") + struct.pack("<q", len(data)) + data


def language_chunk(language):
    return chunk("lang", counted(language["tag"]) + counted(language["language"]) + counted(language["country"]))


def pack_file(pack, language, entries):
    """entries: (key, reference text, text) in file order."""
    table = struct.pack("<i", len(entries))
    for key, reference, text in entries:
        table += struct.pack("<I", 0) + counted(key) + counted(text) + counted(reference) + counted(None)
    body = (language_chunk(language)
            + chunk("apid", counted(APPLICATION) + counted(pack))
            + chunk("cmnt", counted(language["comment"]))
            + chunk("xdid", struct.pack("<i", 1) + counted("TVL_LANG_AUTHOR") + counted(language["author"]))
            + chunk("vers", struct.pack("<i", VERSION))
            + chunk("STMP", language_chunk(language) + chunk("data", table)))
    return FILE_ID + struct.pack("<q", len(body)) + body


class Reader:
    def __init__(self, data, path):
        self.data, self.path = data, path

    def fail(self, what):
        sys.exit("%s: %s" % (self.path, what))

    def chunks(self, start, end):
        at = start
        while at + 12 <= end:
            chunk_id = self.data[at:at + 4].decode("latin-1")
            (size,) = struct.unpack_from("<q", self.data, at + 4)
            if size < 0 or at + 12 + size > end:
                self.fail("chunk %r runs past its range" % chunk_id)
            yield chunk_id, at + 12, at + 12 + size
            at += 12 + size

    def string(self, at, end):
        if at + 4 > end:
            self.fail("short string")
        (count,) = struct.unpack_from("<i", self.data, at)
        at += 4
        if count == 0:
            return None, at
        if count < 0 or at + 2 * count > end:
            self.fail("bad string count")
        return self.data[at:at + 2 * (count - 1)].decode("utf-16-le"), at + 2 * count


def dump(path):
    with open(path, "rb") as f:
        data = f.read()
    reader = Reader(data, path)
    if data[:8] != FILE_ID:
        reader.fail("not a language file")
    (body,) = struct.unpack_from("<q", data, 8)
    lines = []
    for chunk_id, start, end in reader.chunks(16, 16 + body):
        if chunk_id in ("lang", "apid", "cmnt"):
            texts, at = [], start
            while at < end:
                text, at = reader.string(at, end)
                texts.append(text)
            lines.append("#%s\t%s" % (chunk_id, "\t".join(escape(t or "") for t in texts)))
        elif chunk_id == "xdid":
            (pairs,) = struct.unpack_from("<i", data, start)
            at = start + 4
            for _ in range(pairs):
                key, at = reader.string(at, end)
                value, at = reader.string(at, end)
                lines.append("#xdid\t%s\t%s" % (escape(key or ""), escape(value or "")))
        elif chunk_id == "vers":
            lines.append("#vers\t%d" % struct.unpack_from("<i", data, start))
        elif chunk_id == "STMP":
            for child, child_start, child_end in reader.chunks(start, end):
                if child != "data":
                    continue
                (count,) = struct.unpack_from("<i", data, child_start)
                at = child_start + 4
                for _ in range(count):
                    at += 4
                    key, at = reader.string(at, child_end)
                    text, at = reader.string(at, child_end)
                    reference, at = reader.string(at, child_end)
                    _, at = reader.string(at, child_end)
                    lines.append("\t".join(escape(t or "") for t in (key, reference, text)))
    return lines


# ---- keys of the code

KEY_LITERAL = re.compile(r'u?"([a-z][A-Za-z0-9_]*(?:\.[A-Za-z0-9_\-]+){2,})"')
# A key handed to a lookup as it stands is a text key whatever its shape ("CMovieDiscPreviewDlg.MoreThemes").
LOOKUP_KEY = re.compile(r'\blocali[sz]e\w*\(\s*(?:vesk::String\(|String\()?u?"([A-Za-z][A-Za-z0-9_]*(?:\.[A-Za-z0-9_\-]+)+)"')
DEFAULT_AFTER = re.compile(r'\)?\s*,\s*(?:vesk::String\(|String\(|wxT\()?((?:\s*u?"(?:[^"\\]|\\.)*")+)')
LITERAL_PART = re.compile(r'"((?:[^"\\]|\\.)*)"')


def c_unescape(text):
    return re.sub(r'\\(["\\nrt])', lambda m: {"n": "\n", "r": "\r", "t": "\t"}.get(m.group(1), m.group(1)), text)


def code_keys(folders, prefixes):
    """(path, key, default or None) of every key-shaped literal with a pack prefix in the sources."""
    found = []
    for folder in folders:
        for root, _, names in os.walk(folder):
            for name in sorted(names):
                if not name.endswith((".cpp", ".h")) or name.endswith("_test.cpp"):
                    continue
                path = os.path.join(root, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                matches = [m for m in KEY_LITERAL.finditer(text)
                           if any(m.group(1).startswith(prefix) for prefix, _ in prefixes)]
                seen = {m.start(1) for m in matches}
                matches += [m for m in LOOKUP_KEY.finditer(text) if m.start(1) not in seen]
                for match in matches:
                    key = match.group(1)
                    after = DEFAULT_AFTER.match(text, match.end())
                    default = None
                    if after:
                        default = c_unescape("".join(LITERAL_PART.findall(after.group(1))))
                    if default is not None and KEY_LITERAL.fullmatch('"%s"' % default):
                        default = None
                    found.append((path, key, default))
    return found


def read_names(path):
    if not os.path.exists(path):
        return set()
    with open(path, encoding="utf-8") as f:
        return {line.strip() for line in f if line.strip() and not line.startswith("#")}


def is_listed(key, names):
    return key in names or any(name.endswith("*") and key.startswith(name[:-1]) for name in names)


# ---- build

def build(source, output, code_folders):
    rows = read_table(os.path.join(source, "keys.tsv"))
    prefixes = read_packs(os.path.join(source, "packs.tsv"))
    languages = read_languages(os.path.join(source, "languages.tsv"))
    errors = []
    seen = {}
    for row in rows:
        if row.key in seen:
            errors.append("%s has two English defaults: %r and %r" % (row.key, seen[row.key], row.english))
        seen[row.key] = row.english
        for text in (row.english, row.german):
            for name in code_names_in(text):
                errors.append("%s shows %r where the product's name %r belongs" % (row.key, name, APPLICATION))
    not_keys = read_names(os.path.join(source, "not-keys.txt"))
    for path, key, default in code_keys(code_folders, prefixes):
        if is_listed(key, not_keys):
            continue
        if key not in seen:
            errors.append("%s: the key %s is missing from the language packs" % (path, key))
        elif default is not None and seen[key] != default:
            errors.append("%s: the key %s has the default %r here and %r in the packs" % (path, key, default, seen[key]))
    packs = sorted({pack for _, pack in prefixes} | {"common"})
    os.makedirs(output, exist_ok=True)
    for language in languages:
        for pack in packs:
            entries = []
            for row in sorted(rows, key=lambda r: r.key):
                if pack_of(row.key, prefixes) != pack:
                    continue
                text = row[language["column"]]
                if not text:
                    errors.append("%s has no %s text" % (row.key, language["tag"]))
                entries.append((row.key, row.english, text))
            data = pack_file(pack, language, entries)
            path = os.path.join(output, "%s-%s.tvllang" % (pack, language["tag"]))
            if not os.path.exists(path) or open(path, "rb").read() != data:
                with open(path, "wb") as f:
                    f.write(data)
    if errors:
        for error in errors[:50]:
            print("langpack: " + error, file=sys.stderr)
        sys.exit("langpack: %d errors" % len(errors))


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "build":
        code = sys.argv[sys.argv.index("--code") + 1:] if "--code" in sys.argv else []
        build(sys.argv[2], sys.argv[3], code)
    elif len(sys.argv) == 3 and sys.argv[1] == "dump":
        sys.stdout.write("".join(line + "\n" for line in dump(sys.argv[2])))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
