"""The texts the desktop and the package manager show say what the program does: it makes its movies from
photos and music and takes no video clips, so none of them offers clips (a line may say that it takes none)."""
import re
import sys

NEGATIONS = ("no video clips", "nimmt es nicht")


def offers(path, text):
    found = []
    for number, line in enumerate(text.splitlines(), 1):
        if re.search(r"clip", line, re.IGNORECASE) and not any(n in line for n in NEGATIONS):
            found.append("%s:%d: %s" % (path, number, line.strip()))
    return found


def main(paths):
    found = []
    for path in paths:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if path.endswith(".cmake"):
            # The package's summary and description alone.
            text = "\n".join(m.group(0) for m in re.finditer(r'set\(CPACK_PACKAGE_DESCRIPTION\w*\s+"[^"]*"\)', text))
        found += offers(path, text)
    for line in found:
        print("offers clips:", line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
