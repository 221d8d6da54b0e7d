#!/usr/bin/env python3
"""Writes the shipped sound effects into the "musiceffects" folder of the program folder given as the
first argument: one descriptor per sound (name with text id, sound file, category) and the two short
sounds themselves, made here as plain PCM WAV files."""
import math
import os
import struct
import sys
import wave
from xml.sax.saxutils import quoteattr

RATE = 44100

# (descriptor, text id, English name, sound file, category or None, seconds, tone in Hz)
EFFECTS = [
    ("clapperboard.xml", "med.musiceffects.clapperboard", "Clapperboard", "clapperboard.wav", "memct_film", 0.5, 1200.0),
    ("chime.xml", "med.musiceffects.chime", "Chime", "chime.wav", None, 1.25, 660.0),
]


def write_sound(path, seconds, tone):
    frames = int(RATE * seconds)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        samples = bytearray()
        for n in range(frames):
            # A tone that dies away, so the sound ends without a click.
            level = math.exp(-4.0 * n / frames) * 0.6
            samples += struct.pack("<h", int(32767 * level * math.sin(2 * math.pi * tone * n / RATE)))
        out.writeframes(bytes(samples))


def write_descriptor(path, textid, text, sound, category):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<musiceffect>",
             "  <name textid=%s text=%s/>" % (quoteattr(textid), quoteattr(text)),
             "  <file src=%s/>" % quoteattr(sound)]
    if category:
        lines.append("  <category type=%s/>" % quoteattr(category))
    lines.append("</musiceffect>")
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


def main():
    folder = os.path.join(sys.argv[1], "musiceffects")
    os.makedirs(folder, exist_ok=True)
    for descriptor, textid, text, sound, category, seconds, tone in EFFECTS:
        write_sound(os.path.join(folder, sound), seconds, tone)
        write_descriptor(os.path.join(folder, descriptor), textid, text, sound, category)


if __name__ == "__main__":
    main()
