"""Pictures of the Adwaita icon theme (adwaita-icon-theme; CC-BY-SA-3.0 or LGPL-3, see
/usr/share/doc/adwaita-icon-theme/copyright) rendered by librsvg into Cairo, for the skin scripts.

Its symbolic icons are one-colour SVGs: `icon(name, size, colour)` gives the named icon recoloured and
rendered at size x size as rows of (r, g, b, a) (straight alpha), ready to lay over a picture with
`over`. Only the standard library is used: librsvg and Cairo are reached through ctypes.
"""
import ctypes
import ctypes.util
import os
import re

THEME = os.environ.get("FRAMELOOM_ICON_THEME", "/usr/share/icons/Adwaita")
_FOLDERS = ("actions", "apps", "categories", "devices", "emblems", "mimetypes", "places", "status", "ui", "legacy")
_SYMBOLIC_FILLS = re.compile(r"#(2e3436|2e3434|474747|222222|bebebe)\b", re.IGNORECASE)


class IconThemeMissing(RuntimeError):
    pass


class _RsvgRectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_double), ("y", ctypes.c_double), ("width", ctypes.c_double),
                ("height", ctypes.c_double)]


_libs = None


def _load():
    global _libs
    if _libs:
        return _libs
    names = [ctypes.util.find_library("rsvg-2") or "librsvg-2.so.2", ctypes.util.find_library("cairo") or "libcairo.so.2"]
    try:
        rsvg, cairo = (ctypes.CDLL(n) for n in names)
    except OSError as e:
        raise IconThemeMissing("librsvg and Cairo are needed to draw the skin: %s" % e)
    rsvg.rsvg_handle_new_from_data.restype = ctypes.c_void_p
    rsvg.rsvg_handle_new_from_data.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.POINTER(ctypes.c_void_p)]
    rsvg.rsvg_handle_render_document.restype = ctypes.c_int
    rsvg.rsvg_handle_render_document.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.POINTER(_RsvgRectangle),
                                                 ctypes.POINTER(ctypes.c_void_p)]
    cairo.cairo_image_surface_create.restype = ctypes.c_void_p
    cairo.cairo_image_surface_create.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_int]
    cairo.cairo_create.restype = ctypes.c_void_p
    cairo.cairo_create.argtypes = [ctypes.c_void_p]
    cairo.cairo_image_surface_get_data.restype = ctypes.POINTER(ctypes.c_ubyte)
    cairo.cairo_image_surface_get_data.argtypes = [ctypes.c_void_p]
    cairo.cairo_image_surface_get_stride.restype = ctypes.c_int
    cairo.cairo_image_surface_get_stride.argtypes = [ctypes.c_void_p]
    for name in ("cairo_surface_flush", "cairo_surface_destroy"):
        getattr(cairo, name).argtypes = [ctypes.c_void_p]
    cairo.cairo_destroy.argtypes = [ctypes.c_void_p]
    gobject = ctypes.CDLL(ctypes.util.find_library("gobject-2.0") or "libgobject-2.0.so.0")
    gobject.g_object_unref.argtypes = [ctypes.c_void_p]
    _libs = (rsvg, cairo, gobject)
    return _libs


def path_of(name):
    """The scalable SVG of an icon name ("list-add" finds list-add-symbolic.svg)."""
    for scale in ("scalable", "scalable-up-to-32"):
        for folder in _FOLDERS:
            for file in (name + "-symbolic.svg", name + ".svg"):
                path = os.path.join(THEME, scale, folder, file)
                if os.path.isfile(path):
                    return path
    raise IconThemeMissing("the icon theme %s has no icon %r (install adwaita-icon-theme)" % (THEME, name))


def render_svg(text, width, height):
    """SVG text rendered to fit width x height: rows of (r, g, b, a)."""
    rsvg, cairo, gobject = _load()
    data = text.encode("utf-8")
    error = ctypes.c_void_p()
    handle = rsvg.rsvg_handle_new_from_data(data, len(data), ctypes.byref(error))
    if not handle:
        raise IconThemeMissing("librsvg could not read an SVG")
    surface = cairo.cairo_image_surface_create(0, width, height)  # CAIRO_FORMAT_ARGB32
    context = cairo.cairo_create(surface)
    viewport = _RsvgRectangle(0, 0, width, height)
    ok = rsvg.rsvg_handle_render_document(handle, context, ctypes.byref(viewport), ctypes.byref(error))
    cairo.cairo_surface_flush(surface)
    stride = cairo.cairo_image_surface_get_stride(surface)
    raw = ctypes.string_at(cairo.cairo_image_surface_get_data(surface), stride * height)
    cairo.cairo_destroy(context)
    cairo.cairo_surface_destroy(surface)
    gobject.g_object_unref(handle)
    if not ok:
        raise IconThemeMissing("librsvg could not render an SVG")
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            b, g, r, a = raw[y * stride + 4 * x:y * stride + 4 * x + 4]  # premultiplied, native order
            if a:
                r, g, b = (min(255, c * 255 // a) for c in (r, g, b))
            row.append((r, g, b, a))
        rows.append(row)
    return rows


def recoloured(text, colour):
    """A symbolic icon's SVG text with its one colour replaced."""
    return _SYMBOLIC_FILLS.sub(colour, text)


def icon(name, size, colour="#F0F0F0", height=None):
    """The theme's icon `name` in one colour, size x size (or size x height) pixels."""
    with open(path_of(name), encoding="utf-8") as f:
        text = f.read()
    return render_svg(recoloured(text, colour), size, height or size)


def over(base, picture, left, top, opacity=1.0):
    """Lays picture (rows of RGBA) over base (rows of RGBA, changed in place) at left, top."""
    for y, row in enumerate(picture):
        by = top + y
        if not 0 <= by < len(base):
            continue
        for x, (r, g, b, a) in enumerate(row):
            bx = left + x
            if not 0 <= bx < len(base[by]) or not a:
                continue
            a = a * opacity / 255.0
            br, bg, bb, ba = base[by][bx]
            out_a = a + ba / 255.0 * (1 - a)
            if out_a <= 0:
                continue
            mix = lambda c, d: int(round((c * a + d * ba / 255.0 * (1 - a)) / out_a))
            base[by][bx] = (mix(r, br), mix(g, bg), mix(b, bb), int(round(out_a * 255)))
    return base
