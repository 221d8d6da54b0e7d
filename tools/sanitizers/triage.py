#!/usr/bin/env python3
"""Sorts the sanitizer reports of test logs: a report counts as ours when the first frame of one of
its stacks (past the sanitizer's interceptors and the standard headers) lies in the source tree;
the others are the libraries' own. Prints ours in full and a count of the rest.
    triage.py SOURCE_ROOT LOG..."""
import re
import sys

root = sys.argv[1].rstrip("/") + "/"
frame = re.compile(r"^\s+#\d+ (.*)$")


def first_frames(block):
    firsts, current = [], None
    for line in block:
        m = frame.match(line)
        if not m:
            current = None
            continue
        if current is None:
            current = []
            firsts.append(current)
        text = m.group(1)
        if "libsanitizer" in text or "/usr/include/" in text or "(libtsan" in text or "(libasan" in text:
            continue
        if not current:
            current.append(text)
    return [f[0] for f in firsts if f]


ours, theirs = [], {}
for path in sys.argv[2:]:
    lines = open(path, errors="replace").read().splitlines()
    i = 0
    while i < len(lines):
        if "WARNING: ThreadSanitizer" in lines[i] or re.search(r"ERROR: (Address|Thread|Leak)Sanitizer", lines[i]) \
                or "runtime error:" in lines[i]:
            j = i + 1
            while j < len(lines) and not lines[j].startswith("SUMMARY:"):
                j += 1
            block = lines[i:j + 1]
            tops = first_frames(block)
            summary = block[-1] if block[-1].startswith("SUMMARY:") else block[0]
            # A leaked thread is ours when our code made it, wherever that stands.
            anywhere = "thread leak" in lines[i] and any(root in l for l in block)
            if "runtime error:" in lines[i] or "ERROR:" in lines[i] or anywhere or any(root in t for t in tops[:2]):
                ours.append((path, block))
            else:
                theirs[summary] = theirs.get(summary, 0) + 1
            i = j + 1
        else:
            i += 1

for path, block in ours:
    print("==== ours, in", path)
    print("\n".join(block))
print(f"{len(ours)} reports with our frames on top; {sum(theirs.values())} inside libraries:")
for summary, count in sorted(theirs.items(), key=lambda kv: -kv[1]):
    print(f"  {count:4d}  {summary}")
sys.exit(1 if ours else 0)
