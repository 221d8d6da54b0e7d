#!/usr/bin/env python3
"""Writes the effect files the shipped descriptors name: each a small XML naming a built-in effect.

usage: make_effects.py OUTPUT_FOLDER
    writes OUTPUT_FOLDER/filter/... and OUTPUT_FOLDER/animations/...
"""
import os
import sys

# (folder under the output, path, built-in effect id[, plug-in module of an "mfilter" effect])
EFFECTS = [
    ("filter", "mergefilter/filter_merge.filter", "merge"),
    ("filter", "blackframefilter/filter_blackframe.filter", "blackframe"),
    ("filter", "authoringfilter/filter_authoring.filter", "authoring"),
    ("filter", "subtitlefilter/filter_subtitle.filter", "subtitle"),
    ("filter", "creditsfilter/filter_credits.filter", "credits"),
    ("filter", "subtitlefilefilter/filter_subtitlefilefilter.filter", "subtitlefile"),
    ("filter", "fadefilter/filter_fade.filter", "fade"),
    ("filter", "blankfilter/filter_blank.filter", "blank"),
    ("filter", "noopfilter/filter_noop.filter", "noop"),
    ("animations", "curtains/transition_curtains.m3danim", "curtains"),
    ("animations", "picture/transition_picture.m3danim", "picture"),
    ("animations", "kenburns/transition_kenburns.m3danim", "kenburns"),
    ("animations", "none/transition_none.m3danim", "none"),
    ("animations", "crossfade/transition_crossfade.m3danim", "crossfade"),
    ("animations", "wipe/transition_wipe.m3danim", "wipe"),
    ("animations", "push/transition_push.m3danim", "push"),
    ("animations", "iris/transition_iris.m3danim", "iris"),
    ("animations", "clock/transition_clock.m3danim", "clock"),
    ("animations", "blinds/transition_blinds.m3danim", "blinds"),
    ("animations", "checker/transition_checker.m3danim", "checker"),
    ("animations", "pageturn/transition_pageturn.m3danim", "pageturn"),
    # A plug-in transition: the wipe of the vandrel library.
    ("animations", "vandrel/transition_vandrel.m3danim", "mfilter", "vandrel"),
]


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    out = argv[1]
    for folder, path, effect, *module in EFFECTS:
        target = os.path.join(out, folder, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        extra = ' module="%s"' % module[0] if module else ""
        text = '<?xml version="1.0" encoding="UTF-8"?>\n<effect id="%s"%s/>\n' % (effect, extra)
        # Rewritten only when it differs, so the build does not see fresh files every time.
        try:
            with open(target, encoding="utf-8") as f:
                if f.read() == text:
                    continue
        except FileNotFoundError:
            pass
        with open(target + ".tmp", "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(target + ".tmp", target)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
