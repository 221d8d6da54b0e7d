#!/usr/bin/env python3
"""Writes the program's effect descriptors and its output format catalogue into the program folder:
animations/**/transition_*.xml and filter/**/filter_*.xml beside the effect files they name (written
from the renderer's own list, quillmere/tools/make_effects.py), their icons, and
profile/mediaformats.xml.

usage: make_catalogues.py PROGRAM_FOLDER
"""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_assets  # noqa: E402


def load_effects():
    path = os.path.join(HERE, "..", "..", "quillmere", "tools", "make_effects.py")
    spec = importlib.util.spec_from_file_location("make_effects", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


# Effect id -> how its descriptor reads: special kind, use-only value, category, default duration,
# English name, parameters (kind, attributes). Ids missing here get no descriptor.
TRANSITIONS = {
    "none": (1, 0, "", "0", "No transition", []),
    "picture": (2, 0, "", "", "Picture", []),
    "kenburns": (3, 0, "", "", "Ken Burns", []),
    "crossfade": (0, 0, "Fade", "2", "Crossfade", []),
    "wipe": (0, 0, "Slide", "1.5", "Wipe", [("move", 'range="1,4" default="2"')]),
    "push": (0, 1, "Slide", "1.5", "Push", [("fivepoints", 'values="0,1,2,3,4" default="0"')]),
    "iris": (0, 0, "Shape", "2", "Iris", [("size", 'range="1,5" default="3"')]),
    "clock": (0, 0, "Shape", "2", "Clock", [("clock", 'values="0,1" default="1"')]),
    "blinds": (0, 0, "Shape", "2", "Blinds", [("count", 'range="2,6" values="8,10" default="4"')]),
    "checker": (0, 2, "Shape", "2", "Checkerboard", [("forward", 'values="0,1" default="1"')]),
    "pageturn": (0, 0, "3D", "2.5", "Page turn", [("turn", 'values="0,1,2,3" default="1"')]),
    "curtains": (0, 0, "3D", "2.5", "Curtains", [("curtains", 'values="0,1,2,3" default="0"')]),
}

FILTERS = {
    "fade": (100, "Fade in and out", [("fadein", 'values="0,1" default="1"')]),
    # The render writers name a subtitle by 101 and lay 102 over every subtitle and see-through credits.
    "subtitle": (101, "Subtitle", []),
    "merge": (102, "Merge", []),
    "authoring": (103, "Authoring", []),
    "credits": (104, "Credits", []),
    "blackframe": (105, "Black frame", []),
    "blank": (106, "Blank slide", []),
}

# Category words the transitions use; the program looks them up under med.transitions.category.WORD.
CATEGORIES = {"Fade": "Überblenden", "Slide": "Schieben", "Shape": "Formen", "3D": "3D"}

GERMAN = {
    "No transition": "Kein Übergang", "Picture": "Bild", "Ken Burns": "Ken Burns", "Crossfade": "Überblenden",
    "Wipe": "Wischen", "Push": "Schieben", "Iris": "Iris", "Clock": "Uhr", "Blinds": "Jalousie",
    "Checkerboard": "Schachbrett", "Page turn": "Umblättern", "Curtains": "Vorhang",
    "Fade in and out": "Ein- und Ausblenden", "Merge": "Zusammenfügen", "Black frame": "Schwarzbild",
    "Authoring": "Authoring", "Credits": "Abspann", "Subtitle": "Untertitel", "Blank slide": "Leere Folie",
}


def text_id(kind, effect):
    return "med.%s.%s" % (kind, effect)


def icon(seed, size):
    colour = bytes(((seed * 67) % 200 + 40, (seed * 131) % 200 + 40, (seed * 29) % 200 + 40))

    def pixel(x, y):
        return colour if (x * 4 // size + y * 4 // size) % 2 == 0 else b"\xf0\xf0\xf0"

    return make_assets.png(size, size, pixel)


def params_xml(params):
    if not params:
        return '<params hide="false"/>'
    inner = "".join('<param %s>%s</param>' % (attributes, kind) for kind, attributes in params)
    return '<params hide="false">%s</params>' % inner


def write_if_changed(path, data):
    mode = "rb" if isinstance(data, bytes) else "r"
    try:
        with open(path, mode) as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    make_assets.write(path + ".tmp", data)
    os.replace(path + ".tmp", path)


def descriptors(out, effects):
    for n, (folder, path, effect, *_module) in enumerate(effects.EFFECTS):
        directory, source = os.path.split(path)
        target = os.path.join(out, folder, directory)
        if folder == "animations" and effect in TRANSITIONS:
            special, use_only, category, duration, name, params = TRANSITIONS[effect]
            attributes = 'textid="%s" text="%s" specialuse="%d" useonly="%d"' % (
                text_id("transitions", effect), name, special, use_only)
            if category:
                attributes += ' category="%s"' % category
            if duration:
                attributes += ' defaultduration="%s"' % duration
            xml = ('<?xml version="1.0" encoding="UTF-8"?>\n<transitionfile>\n  <name %s/>\n'
                   '  <sequence src="%s"/>\n  <icon src="icon.png"/>\n  %s\n</transitionfile>\n'
                   % (attributes, source, params_xml(params)))
            write_if_changed(os.path.join(target, "transition_%s.xml" % effect), xml)
            write_if_changed(os.path.join(target, "icon.png"), icon(n, 128))
        elif folder == "filter" and effect in FILTERS:
            special, name, params = FILTERS[effect]
            body = params_xml(params)
            xml = ('<?xml version="1.0" encoding="UTF-8"?>\n<filterfile>\n  <name textid="%s" text="%s" '
                   'specialuse="%d"/>\n  <filter src="%s"/>\n  <icon src="icon.png"/>\n  %s\n</filterfile>\n'
                   % (text_id("filters", effect), name, special, source, body))
            write_if_changed(os.path.join(target, "filter_%s.xml" % effect), xml)
            write_if_changed(os.path.join(target, "icon.png"), icon(n, 32))


def ladder(widths, aspect):
    # Best entry first; the estimate reads the bits per pixel of the first and last entries.
    rows = []
    ordered = sorted(widths, reverse=True)
    for i, width in enumerate(ordered):
        height = width * 3 // 4 if aspect == "4:3" else width * 9 // 16
        height -= height % 2
        quality = 1.0 - 0.2 * i
        rows.append('<quality width="%d" height="%d" quality="%.1f"><param name="maxbpp" value="0.25"/>'
                    '<param name="minbpp" value="0.04"/><param name="minbppcalculation" value="0.06"/></quality>'
                    % (width, height, quality))
    return '<aspect type="%s">%s</aspect>' % (aspect, "".join(rows))


RATES = '<framerates><framerate num="25" den="1"/><framerate num="30000" den="1001"/></framerates>'


def video(codec, widths43, widths169, extra=""):
    return '<video type="%s">%s%s%s%s</video>' % (codec, extra, ladder(widths43, "4:3"), ladder(widths169, "16:9"), RATES)


def audio(codec, bitrate=192):
    """Bitrates in kilobits per second, best first."""
    lower = max(bitrate // 2, 64)
    return ('<audio type="%s"><quality samplerate="48000" bitrate="%d" channel="2" quality="1.0"/>'
            '<quality samplerate="48000" bitrate="%d" channel="2" quality="0.9"/></audio>' % (codec, bitrate, lower))


def max_bitrate(bits_per_second):
    """The profile's bit-rate ceiling in the estimate's own unit: kilobits of 1024 bits per second, as the
    encoder settings multiply them back."""
    return '<param name="maxbitrate" value="%d"/>' % (bits_per_second // 1024)


# H.264 files take x264's three B-frames: at the same bit rate they reach a higher SSIM.
BFRAMES = '<param name="bframes" value="3"/>'


def profile(kind, key, text, extension, videos, audios, params=""):
    return ('<profile type="%s" textid="med.profile.%s" text="%s" extension="%s" icon="profile_%s.png">%s'
            '<description textid="med.profile.%s.description" text="%s"/>%s%s</profile>'
            % (kind, key, text, extension, kind, params, key, text, videos, audios))


def media_format(kind, subtype, key, text, profiles, params=""):
    return ('<format type="%s" subtype="%s" textid="med.format.%s" text="%s" icon="format_%s.png">%s'
            '<description textid="med.format.%s.description" text="%s"/>%s</format>'
            % (kind, subtype, key, text, key, params, key, text, "".join(profiles)))


SD = [320, 640, 720]
HD = [1280, 1920]


def catalogue():
    formats = [
        media_format("avi", "fileexport", "avi", "AVI video", [
            profile("normal", "avi.normal", "AVI", "avi", video("mpeg4", SD, SD), audio("mp3"))]),
        media_format("mpeg", "fileexport", "mp4", "MP4 video", [
            profile("normal", "mp4.normal", "MP4", "mp4", video("h264", SD, SD), audio("aac"), BFRAMES),
            profile("hd", "mp4.hd", "MP4 HD", "mp4", video("h264", SD, HD), audio("aac"),
                    max_bitrate(12_000_000) + BFRAMES),
            profile("4K", "mp4.uhd", "MP4 4K", "mp4", video("h264", SD, [3840]), audio("aac"),
                    max_bitrate(40_000_000) + BFRAMES)]),
        media_format("webm", "fileexport", "webm", "WebM video", [
            profile("hd", "webm.hd", "WebM HD", "webm", video("vp9", SD, HD), audio("ogg"))]),
        media_format("wmv", "fileexport", "wmv", "Windows Media video", [
            profile("normal", "wmv.normal", "WMV", "wmv", video("vc1", SD, SD), audio("wmv3"))]),
        media_format("mpeg", "portalupload", "portal", "Video portal", [
            profile("hd", "portal.hd", "Video portal HD", "mp4", video("h264", SD, HD), audio("aac"), BFRAMES)],
                     '<param name="portaluploaderkey" value="youtube"/><param name="maxduration" value="900"/>'),
        media_format("dvd", "burn", "dvd", "DVD", [
            profile("normal", "dvd.normal", "DVD", "mpg", video("mpeg2", [720], [720]), audio("ac3", 224),
                    '<param name="vbvsize" value="1835008"/><param name="gop" value="15"/>'
                    '<param name="bframes" value="2"/>')],
                     max_bitrate(8_000_000)),
        media_format("m2ts", "burn", "bluray", "Blu-ray", [
            profile("hd", "bluray.hd", "Blu-ray", "m2ts", video("h264", [720], HD), audio("ac3", 448)),
            profile("hd", "bluray.720p", "Blu-ray 720p", "m2ts", video("mpeg2", [720], [1280]),
                    audio("ac3", 448), '<param name="resolution" value="720p"/>')],
                     max_bitrate(25_000_000)),
        media_format("mpeg", "device", "phone", "Smartphone", [
            profile("normal", "phone.normal", "Smartphone", "mp4", video("h264", [320, 640], [640, 1280]),
                    audio("aac", 128), '<param name="maxsizebytes" value="104857600"/>')]),
    ]
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<mediaformats>\n'
            '<param name="maxbitrate" value="2000000"/><param name="overheadperframe" value="0"/>\n%s\n'
            '</mediaformats>\n' % "\n".join(formats))


def keys():
    """The language keys the descriptors and the catalogue name, as key TAB English TAB German lines."""
    rows = []
    for effect, (_, _, _, _, name, _) in TRANSITIONS.items():
        rows.append((text_id("transitions", effect), name, GERMAN[name]))
    for effect, (_, name, _) in FILTERS.items():
        rows.append((text_id("filters", effect), name, GERMAN[name]))
    for word, german in CATEGORIES.items():
        rows.append(("med.transitions.category." + word, word, german))
    return rows


def main(argv):
    if len(argv) == 2 and argv[1] == "--keys":
        for row in keys():
            print("\t".join(row))
        return 0
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    out = argv[1]
    effects = load_effects()
    effects.main([argv[0], out])
    descriptors(out, effects)
    write_if_changed(os.path.join(out, "profile", "mediaformats.xml"), catalogue())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
