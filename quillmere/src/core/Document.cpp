/*
 * Turns a graphic document's XML, plain or as Base64 text, into a list of elements and paints them
 * with cairo and Pango. Parsing runs through one DocumentReader, whose maps let a later tag reuse
 * an element, skin or movie picture already read under the same "unique", so reading order
 * matters. Painting goes through paintElement, which works out the element's device rectangle and
 * hands it to the painter of its kind; mirrors and action buttons lead from there into nested
 * documents. Pictures and rich text come from inline Base64 or from a ResourceArchive. Damaged
 * numbers are mostly clamped while reading, and sizes cairo or Pango cannot cope with are turned
 * away just before drawing.
 */
#include "Document.h"

#include <cairo.h>
#include <pango/pangocairo.h>
#include <tinyxml.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <strings.h>

#include "Xml.h"

namespace quillmere::core {

namespace {

// Text boxes are laid out as the editor's painter does on a bitmap: document units are millimetres
// at the drawing context's 72 pixels per inch, a point is a pixel there, then the laid-out box is
// scaled onto the target.
constexpr double kLayoutPixelsPerMm = 72.0 / 25.4;
constexpr double kFontPixelsPerPoint = 1.0;
constexpr double kDegToRad = 0.017453292519943295;
// In device pixels. It bounds both the radius and the distance of the centre from the origin, for
// circles and for ellipse shapes alike.
constexpr double kMaxCircleRadius = 1e6;
// A reflection beyond this many pixels (a damaged file) is not drawn.
constexpr double kMaxReflectionPixels = double(1 << 24);

// Channels run from 0 to 1 and are not premultiplied, as cairo_set_source_rgba expects. The
// default is opaque black, which pens, brushes and text without a colour of their own rely on.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

// Styles 101 to 104 are the dashes of setDash; a number it does not know draws solid. The width is
// in device pixels and does not grow with the target's scale, and 0 still draws a line one pixel
// wide.
struct Pen {
    Rgba colour;
    int style = 100;  // wx's solid; 106 transparent
    int width = 1;
};

// Only 106 is told apart, as no fill; other styles fill with the plain colour.
struct Brush {
    Rgba colour;
    int style = 100;
};

struct TextStyle {
    std::string face;
    // One of the two is in force: applyTextAttributes clears the other when it sets one, and
    // fontOf looks at pixels first. With both at 0 the text gets 10 points.
    double points = 0, pixels = 0;
    bool bold = false, italic = false, underline = false, strike = false;
    // Without its flag a colour is not looked at: drawParagraphs then uses black letters and no
    // background.
    bool hasColour = false, hasBackground = false;
    Rgba colour, background;
    int alignment = 0;  // wx: 1 left, 2 centre, 3 right, 4 justified
    double spaceBefore = 0, spaceAfter = 0, leftIndent = 0, leftSubIndent = 0, rightIndent = 0;  // tenths of mm
    // In tenths of a line: 10 is single spacing, 15 gives Pango a factor of 1.5.
    int lineSpacing = 10;
};

// The style is complete, not a difference: it starts as a copy of the paragraph's style and takes
// the run's own attributes on top.
struct TextRun {
    std::string text;
    TextStyle style;
};

// The paragraph's style gives indents, spacing and alignment, and the font that sets the height of
// an empty paragraph. The letters follow the style of their run.
struct Paragraph {
    TextStyle style;
    std::vector<TextRun> runs;
};

}  // namespace

// Declared ahead because a custom layer points to a Skin as its shape while a Skin holds layers.
struct Skin;

// A skin's layer as the skin editor saves it: a picture (kind 1), a text (2) or custom content (4).
struct SkinLayer {
    int kind = 1;
    // Fixed margins, in pixels of the space the layer is painted in: the button's composition for
    // pictures and custom content, layout pixels for texts.
    double marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    // Shares from 0 to 1 of the room that the fixed margins leave; contentOf adds them to the
    // margins.
    double factorLeft = 0, factorTop = 0, factorRight = 0, factorBottom = 0;
    // The part of the spare room put before the content: 0 is left or top, 0.5 the centre, 1 right
    // or bottom.
    double horzAlign = 0, vertAlign = 0;
    // Picture
    bool scalingEnabled = true, scalingProportional = false;
    // Looked at only while scaling is enabled; 1 is tile.
    int scalingMode = 0;  // resize, tile
    // The corner sizes of the nine slices in paintImage, in picture pixels.
    double scaleLeft = 0, scaleTop = 0, scaleRight = 0, scaleBottom = 0;
    // Null when the layer carries no readable picture; paintSkinButton then shows the button's own
    // one, if it has any.
    std::shared_ptr<const Picture> picture;
    // Text
    TextStyle font;
    Rgba colour{0, 0, 0, 1}, shadow{0, 0, 0, 1}, halo{1, 1, 1, 1};
    // The shadow is drawn when at least one offset is above 0, so a shadow up and to the left does
    // not show.
    double shadowX = 0, shadowY = 0;
    bool haloEnabled = false, multiline = false;
    // Custom: the outline its content is cut to (where the shape's "normal" state has alpha)
    std::shared_ptr<const Skin> shape;
};

// Layers keep the file's order, later ones over earlier ones, but paintSkinButton draws the texts
// in a second pass, so they land on top wherever they stand in the list.
struct SkinState {
    std::string name;
    std::vector<SkinLayer> layers;
};

struct Skin {
    std::vector<SkinState> states;
    // The first state of that name wins, whatever its case. The pointer leads into the states
    // vector, so it is good for as long as the skin lives.
    const SkinState* find(const std::string& name) const {
        for (const SkinState& state : states)
            if (strcasecmp(state.name.c_str(), name.c_str()) == 0) return &state;
        return nullptr;
    }
};

// One struct serves all kinds: readElement fills the fields of the element's own kind and leaves
// the rest at their defaults. Positions and sizes are in document units. One object may stand in
// several lists at once when tags share a "unique", so changing it changes it in each of those
// places.
struct DocElement {
    enum class Kind { Image, Text, Line, Circle, Rectangle, Shape, Label, StateButton, SkinButton, Mirror, Table, Other };
    Kind kind = Kind::Other;
    // The centre and size of the box before turning, with the rotation in degrees. Width and
    // height may be negative; deviceOf straightens them out.
    double cx = 0, cy = 0, w = 0, h = 0, rotation = 0;
    // mirrorX turns the element upside down and mirrorY swaps left and right, as the scales in
    // turnAbout show.
    bool mirrorX = false, mirrorY = false, coloured = true, visible = true;
    int flags = 0;
    Pen pen;
    Brush brush;
    // Above 0.0001 it takes the place of the pen's width, rounded to whole pixels at 72 per inch:
    // 1 mm is 2.83 and draws 3 pixels wide, whatever the target's scale.
    double penMm = 0;
    // Shape
    int shape = 0;  // rectangle, rounded rectangle, ellipse, free form
    // In document units; paintShape scales it by the mean of the two axis scales.
    double cornerRadius = 5;
    bool gradient = false;
    Rgba gradientStart, gradientEnd;
    std::vector<std::pair<double, double>> points;  // free-form outline in its own units
    // Image
    std::shared_ptr<const Picture> picture;
    // In pixels of the picture and, unscaled, of the target. One margin above 0 is enough to
    // switch paintImage to nine slices.
    double marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    // A movie image: -1 none; the picture on black fitted inside (0), to the height (1), or filling and cut (2)
    int movieScale = -1;
    // Text
    std::vector<Paragraph> paragraphs;
    // Line
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Label, state button
    std::string label;
    TextStyle labelStyle;
    // Skin button: its looks, and the picture its layers may show
    std::shared_ptr<const Skin> skin;
    // Mirror: what it reflects; action button: the element its custom layers show
    std::shared_ptr<GraphicDocument> nested;
    // Table: row heights, column widths (0 for a hidden column), cells row by row
    struct Cell {
        std::vector<Paragraph> paragraphs;
        // Margin in document units, taken off on all four sides of the cell.
        double margin = 0;
        int align = 0;  // top, centre, bottom
    };
    std::vector<double> rowHeights, columnWidths;
    // Holds one row for each row height and one cell for each column width. paintTable indexes it
    // by those two counts without a check, so the three must be filled together.
    std::vector<std::vector<Cell>> cells;
};

namespace {

// Finds the first direct child of that name, whatever its case. A null parent gives null, so a
// lookup can be chained onto another that may have failed.
const TiXmlElement* child(const TiXmlElement* e, const char* name) {
    if (!e) return nullptr;
    for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
        if (strcasecmp(c->Value(), name) == 0) return c;
    return nullptr;
}

// Numbers never follow the locale.
bool number(const char* text, double* out) {
    // A missing attribute arrives here as null and counts as no number.
    if (!text) return false;
    while (*text == ' ') ++text;
    const char* end = text + std::strlen(text);
    double v = 0;
    // from_chars takes the point as the decimal sign in every locale and stops at the first
    // character it cannot use, so "12px" reads as 12. A leading plus sign makes it fail.
    const auto [ptr, ec] = std::from_chars(text, end, v);
    // from_chars also accepts "inf" and "nan", which would poison the geometry later, hence the
    // finite test. On failure the output is left untouched, so a caller's preset value survives.
    if (ec != std::errc() || ptr == text || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// Within int whatever a damaged file says.
int toInt(double v) { return int(std::clamp(v, -1e9, 1e9)); }

// A missing attribute and an unreadable one both give the fallback, so a damaged number behaves as
// if it had not been written.
double num(const TiXmlElement* e, const char* name, double fallback) {
    double v = fallback;
    if (e && number(e->Attribute(name), &v)) return v;
    return fallback;
}

// The fallback stands in for a missing attribute alone. One that is there but is neither "true"
// nor "1" reads as false, even where the fallback is true.
bool boolean(const TiXmlElement* e, const char* name, bool fallback) {
    const char* v = e ? e->Attribute(name) : nullptr;
    if (!v) return fallback;
    return strcasecmp(v, "true") == 0 || std::strcmp(v, "1") == 0;
}

// Missing and empty look the same to the caller; where the difference matters, as with button
// labels, the attribute is asked for directly.
std::string text(const TiXmlElement* e, const char* name) {
    const char* v = e ? e->Attribute(name) : nullptr;
    return v ? v : "";
}

// Without the child the output keeps its earlier colour and false comes back. With it, a channel
// left out counts as 0, so a colour written without alpha is fully transparent.
bool readColour(const TiXmlElement* parent, const char* key, Rgba* out) {
    const TiXmlElement* c = child(parent, key);
    if (!c) return false;
    // The mask wraps values outside a byte instead of clamping them: 256 becomes 0 and 300 becomes
    // 44.
    auto channel = [&](const char* name) { return (toInt(num(c, name, 0)) & 255) / 255.0; };
    *out = Rgba{channel("red"), channel("green"), channel("blue"), channel("alpha")};
    return true;
}

// Without a pen child the pen keeps what it had; with one, a missing style or width falls back to
// solid and 1, while a missing colour still keeps the old one.
void readPen(const TiXmlElement* parent, Pen* pen) {
    const TiXmlElement* c = child(parent, "pen");
    if (!c) return;
    readColour(c, "color", &pen->colour);
    pen->style = toInt(num(c, "style", 100));
    // Clamped because the dash lengths and the line width are built from it.
    pen->width = std::clamp(toInt(num(c, "width", 1)), 0, 1000);
}

void readBrush(const TiXmlElement* parent, Brush* brush) {
    const TiXmlElement* c = child(parent, "brush");
    if (!c) return;
    readColour(c, "color", &brush->colour);
    brush->style = toInt(num(c, "style", 100));
}

int hexDigit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// "#rrggbb" (rich text) or "#rrggbbaa".
bool parseHexColour(const std::string& t, Rgba* out) {
    if ((t.size() != 7 && t.size() != 9) || t[0] != '#') return false;
    // Alpha is preset to opaque, so the short form without alpha needs no case of its own.
    int v[4] = {0, 0, 0, 255};
    // Steps over pairs of digits behind the '#'. For "#ff8000", i = 0 gives 255, i = 2 gives 128
    // and i = 4 gives 0; at i = 6 the string has ended and the preset alpha stays.
    for (size_t i = 0; i + 1 < t.size(); i += 2) {
        const int hi = hexDigit(t[i + 1]), lo = hexDigit(t[i + 2]);
        if (hi < 0 || lo < 0) return false;
        v[i / 2] = hi * 16 + lo;
    }
    *out = Rgba{v[0] / 255.0, v[1] / 255.0, v[2] / 255.0, v[3] / 255.0};
    // The output is written just once, after the last digit has proved good, so a bad colour
    // leaves the caller's value whole.
    return true;
}

// Lays an element's own attributes over the style it inherits; what the element does not name
// stays as it was. It is called in turn for the layout, the paragraph and the run, which is how
// the inner settings win over the outer.
void applyTextAttributes(const TiXmlElement* e, TextStyle& s) {
    for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name(), value = a->Value() ? a->Value() : "";
        double v = 0;
        // Parsed once up front. A numeric attribute that does not parse matches no branch below,
        // so the inherited value stays.
        const bool isNumber = number(value.c_str(), &v);
        // An unreadable text colour keeps the inherited one, while an unreadable background turns
        // the background off. Setting points clears pixels and the reverse: since fontOf prefers
        // pixels, an inherited pixel size would otherwise beat a run's own point size. Lengths and
        // sizes are clamped here so that layout sees sane numbers.
        if (name == "textcolor") s.hasColour = parseHexColour(value, &s.colour) || s.hasColour;
        else if (name == "bgcolor") s.hasBackground = parseHexColour(value, &s.background);
        else if (name == "fontface") s.face = value;
        else if ((name == "fontpointsize" || name == "fontsize") && isNumber && v > 0) s.points = std::min(v, 1000.0), s.pixels = 0;
        else if (name == "fontpixelsize" && isNumber && v > 0) s.pixels = std::min(v, 1000.0), s.points = 0;
        else if (name == "fontweight" && isNumber) s.bold = v >= 600 || v == 92;
        else if (name == "fontstyle" && isNumber) s.italic = v == 93 || v == 94;
        else if (name == "fontunderlined" && isNumber) s.underline = v != 0;
        else if (name == "fontstrikethrough" && isNumber) s.strike = v != 0;
        else if (name == "alignment" && isNumber) s.alignment = toInt(v);
        else if (name == "parspacingbefore" && isNumber) s.spaceBefore = std::clamp(v, 0.0, 10000.0);
        else if (name == "parspacingafter" && isNumber) s.spaceAfter = std::clamp(v, 0.0, 10000.0);
        else if (name == "leftindent" && isNumber) s.leftIndent = std::clamp(v, -10000.0, 10000.0);
        else if (name == "leftsubindent" && isNumber) s.leftSubIndent = std::clamp(v, -10000.0, 10000.0);
        else if (name == "rightindent" && isNumber) s.rightIndent = std::clamp(v, -10000.0, 10000.0);
        else if (name == "linespacing" && isNumber && v > 0) s.lineSpacing = int(std::min(v, 100.0));
    }
}

// The text of a run: wx puts quotes round a text that begins or ends with a space.
std::string runText(const TiXmlElement* e) {
    // Joins the element's direct text nodes; elements nested in the run add nothing.
    std::string t;
    for (const TiXmlNode* n = e->FirstChild(); n; n = n->NextSibling())
        if (const TiXmlText* piece = n->ToText()) t += piece->Value();
    // Takes off one pair of quotes. The length test keeps a text that is a single quote mark,
    // which is both the front and the back, as it is.
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    return t;
}

// Flattens nested layouts into one list of paragraphs in reading order. Style flows downwards:
// base, then layout, then paragraph, then run.
void readRichParagraphs(const TiXmlElement* layout, const TextStyle& base, std::vector<Paragraph>& out, int depth) {
    // Bounds the recursion for damaged input; what is nested deeper than this is left out.
    if (depth > 32) return;
    TextStyle layoutStyle = base;
    applyTextAttributes(layout, layoutStyle);
    // The editor's painter aligns by the paragraphs' own attributes only.
    layoutStyle.alignment = base.alignment;
    for (const TiXmlElement* p = layout->FirstChildElement(); p; p = p->NextSiblingElement()) {
        const std::string name = p->Value();
        if (name == "paragraphlayout") {
            // The nested layout gets this layout's merged style as its base, and its paragraphs
            // are appended before those that follow it here.
            readRichParagraphs(p, layoutStyle, out, depth + 1);
            continue;
        }
        if (name != "paragraph") continue;
        Paragraph paragraph;
        paragraph.style = layoutStyle;
        applyTextAttributes(p, paragraph.style);
        for (const TiXmlElement* r = p->FirstChildElement(); r; r = r->NextSiblingElement()) {
            TextRun run;
            run.style = paragraph.style;
            // Applied before the kind of run is known. For a kind that is not drawn the run is
            // simply dropped again by the continue below.
            applyTextAttributes(r, run.style);
            const std::string kind = r->Value();
            if (kind == "text") {
                run.text = runText(r);
            } else if (kind == "symbol") {
                double code = 0;
                const char* body = r->GetText();
                // The symbol's body is a character code in decimal. Without a readable one the run
                // is skipped, not kept as empty.
                if (!body || !number(body, &code)) continue;
                // The rich-text line break (29) and tabs; other control codes draw nothing.
                if (code == 29) run.text = "\u2028";
                else if (code == 9) run.text = "\t";
                else if (code >= 32 && code < 0x110000) {
                    char buffer[8] = {};
                    // The function returns the byte count and writes no terminator, so the text is
                    // taken by length. Code 233, for example, fills two bytes.
                    const int n = g_unichar_to_utf8(gunichar(code), buffer);
                    run.text.assign(buffer, size_t(n));
                } else continue;
            } else {
                continue;
            }
            paragraph.runs.push_back(std::move(run));
        }
        // A paragraph without runs is kept, because drawParagraphs gives it the height of one
        // line.
        out.push_back(std::move(paragraph));
    }
}

// Unreadable XML and a missing layout both give an empty list, which paintText and paintTable take
// as nothing to draw.
std::vector<Paragraph> readRichText(const std::vector<uint8_t>& bytes, const TextStyle& base) {
    std::vector<Paragraph> paragraphs;
    TiXmlDocument doc;
    const std::string textBytes(bytes.begin(), bytes.end());
    parseXmlText(doc, textBytes);
    if (doc.Error() || !doc.RootElement()) return paragraphs;
    const TiXmlElement* root = doc.RootElement();
    if (const TiXmlElement* layout = child(root, "paragraphlayout")) readRichParagraphs(layout, base, paragraphs, 0);
    return paragraphs;
}

// A resource embedded as Base64, or named as an entry of the archive.
const std::vector<uint8_t>* embeddedBytes(const TiXmlElement* parent, const char* name, std::vector<uint8_t>& store,
                                          const ResourceArchive* archive) {
    // The result is either null or the address of the caller's store, so it lasts as long as that
    // vector does and is overwritten by the next call with the same one.
    const TiXmlElement* c = child(parent, name);
    if (!c) return nullptr;
    std::string body;
    for (const TiXmlNode* n = c->FirstChild(); n; n = n->NextSibling())
        if (const TiXmlText* t = n->ToText()) body += t->Value();
    // An element with nothing but white space inside points to an archive entry through its "name"
    // attribute. With no archive, no name or an empty entry there is no resource.
    if (body.find_first_not_of(" \t\r\n") == std::string::npos) {
        const char* entry = c->Attribute("name");
        if (!archive || !entry || !archive->read(entry, store) || store.empty()) return nullptr;
        return &store;
    }
    if (!decodeBase64Text(body, store) || store.empty()) return nullptr;
    return &store;
}

std::shared_ptr<const Picture> readImage(const TiXmlElement* e, const ResourceArchive* archive) {
    // A file named by the document is read when it is there; the embedded copy otherwise.
    const std::string file = text(e, "filename");
    // A file that cannot be decoded is no error: the exception is swallowed and the embedded copy
    // gets its turn.
    if (!file.empty()) try {
            return std::make_shared<const Picture>(decodePicture(file, 1 << 30));
        } catch (const std::exception&) {
        }
    std::vector<uint8_t> bytes;
    // With neither source the picture is null, which paintImage accepts and draws nothing for.
    if (!embeddedBytes(e, "attachment-bitmap", bytes, archive)) return nullptr;
    try {
        return std::make_shared<const Picture>(decodePictureBytes(bytes.data(), bytes.size()));
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Wraps the picture's pixels without copying them, so the picture must outlive the surface, and
// the caller destroys the surface. The const_cast holds because these surfaces serve as sources
// and are not drawn on. Rows must be packed, four bytes to a pixel.
cairo_surface_t* surfaceOf(const Picture& picture) {
    return cairo_image_surface_create_for_data(const_cast<uint8_t*>(picture.pixels.data()), CAIRO_FORMAT_ARGB32,
                                               picture.width, picture.height, picture.width * 4);
}

void setSource(cairo_t* cr, const Rgba& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void setDash(cairo_t* cr, int style, double width) {
    // Dash lengths are multiples of the line width so that patterns grow with it: style 104 at
    // width 3 draws 9 on, 3 off, 3 on, 3 off. The minimum of 1 keeps the lengths above zero, since
    // cairo rejects a pattern of zeros.
    const double w = std::max(1.0, width);
    if (style == 101) {  // dot
        const double d[] = {w, w};
        cairo_set_dash(cr, d, 2, 0);
    } else if (style == 102) {  // long dash
        const double d[] = {4 * w, 2 * w};
        cairo_set_dash(cr, d, 2, 0);
    } else if (style == 103) {  // short dash
        const double d[] = {2 * w, 2 * w};
        cairo_set_dash(cr, d, 2, 0);
    } else if (style == 104) {  // dot dash
        const double d[] = {3 * w, w, w, w};
        cairo_set_dash(cr, d, 4, 0);
    } else {
        // The dash is part of cairo's state, so a solid pen has to clear the one an earlier stroke
        // may have left.
        cairo_set_dash(cr, nullptr, 0, 0);
    }
}

// Fills with the brush, then strokes the path with the pen in device pixels.
void fillAndStroke(cairo_t* cr, const Brush* brush, const Pen& pen, double penWidth, bool gradient = false,
                   const Rgba* from = nullptr, const Rgba* to = nullptr, double gx0 = 0, double gx1 = 0, double gy = 0) {
    // The gradient takes precedence over the brush, even a transparent one, and needs both
    // colours. Its two ends share the same y, so it runs straight across from gx0 to gx1.
    if (gradient) {
        cairo_pattern_t* p = cairo_pattern_create_linear(gx0, gy, gx1, gy);
        cairo_pattern_add_color_stop_rgba(p, 0, from->r, from->g, from->b, from->a);
        cairo_pattern_add_color_stop_rgba(p, 1, to->r, to->g, to->b, to->a);
        cairo_set_source(cr, p);
        // The fill must keep the path, as the stroke below uses the same one.
        cairo_fill_preserve(cr);
        // The context holds its own reference to the pattern, so this drops only the local one.
        cairo_pattern_destroy(p);
    } else if (brush && brush->style != 106) {
        setSource(cr, brush->colour);
        cairo_fill_preserve(cr);
    }
    if (pen.style != 106 && penWidth >= 0) {
        setSource(cr, pen.colour);
        // Lines are never thinner than one unit; the dash below applies the same floor.
        cairo_set_line_width(cr, std::max(1.0, penWidth));
        setDash(cr, pen.style, penWidth);
        cairo_stroke(cr);
    }
    // With a transparent pen nothing has used up the path, and it would become part of the next
    // element's shape.
    cairo_new_path(cr);
}

void roundedRectangle(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Cut to half the shorter side so that neighbouring arcs cannot overlap: a 10 by 4 box with
    // radius 5 gets radius 2.
    r = std::max(0.0, std::min({r, std::fabs(w) / 2, std::fabs(h) / 2}));
    // Starts a fresh sub-path; otherwise cairo would draw a line from the current point to the
    // first arc.
    cairo_new_sub_path(cr);
    // The corners go clockwise from the top right. The straight sides come from cairo itself,
    // which joins the end of one arc to the start of the next.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// The caller frees the description.
PangoFontDescription* fontOf(const TextStyle& s, double scale) {
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, s.face.empty() ? "Sans" : s.face.c_str());
    pango_font_description_set_weight(font, s.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font, s.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // A pixel size beats a point size, and a style with neither gets 10 points.
    const double px = s.pixels > 0 ? s.pixels : (s.points > 0 ? s.points : 10) * kFontPixelsPerPoint;
    // An absolute size bypasses the resolution of Pango's font map, so the layout does not change
    // with the system's dpi setting.
    pango_font_description_set_absolute_size(font, std::max(1.0, px * scale) * PANGO_SCALE);
    return font;
}

// A layout for the current matrix with its pixel aspect taken out. Pango lays a line out for a matrix
// that scales both axes alike: under a frame of non-square pixels its advances come out stretched by the
// pixel aspect and the letters stand apart. Laid out for square pixels and drawn with the real matrix,
// the text is the same at every frame size, squeezed with the frame.
PangoLayout* createLayout(cairo_t* cr) {
    cairo_matrix_t real;
    cairo_get_matrix(cr, &real);
    // The lengths of the matrix rows: how far one unit reaches in device x and in device y, also
    // when the matrix turns.
    const double across = std::hypot(real.xx, real.xy), down = std::hypot(real.yx, real.yy);
    // A matrix that is already square, or that has collapsed to nothing, takes the plain way; the
    // latter would otherwise divide by zero below.
    if (!(across > 0) || !(down > 0) || std::fabs(across - down) <= 1e-9 * down) return pango_cairo_create_layout(cr);
    cairo_matrix_t square = real;
    const double k = down / across;
    // The whole device-x row is scaled, so a turn stays in proportion. With 2 across and 3 down, k
    // is 1.5 and both axes come out at 3.
    square.xx *= k, square.xy *= k, square.x0 *= k;
    // Pango takes the matrix when the layout is created, so the square one is in place just for
    // that call. Calling pango_cairo_update_layout on the result later would bring the real matrix
    // back in and undo this.
    cairo_set_matrix(cr, &square);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    cairo_set_matrix(cr, &real);
    // The caller owns the layout and drops it with g_object_unref.
    return layout;
}

// Keeps the text up to the first bad byte. Pango wants valid UTF-8, so whatever reaches a layout
// from a document goes through here first.
std::string validUtf8(const std::string& text) {
    const char* end = nullptr;
    return g_utf8_validate(text.c_str(), gssize(text.size()), &end) ? text : std::string(text.c_str(), end);
}

// Lays the paragraphs out in a box of width × height layout pixels at the origin of the current
// matrix; draws them unless only measuring. A line that starts inside the box is drawn whole with its
// ink (the editor's boxes are often shorter than their line), lines starting below it are left out.
// The height they take.
double drawParagraphs(cairo_t* cr, const std::vector<Paragraph>& paragraphs, double width, double height,
                      bool draw = true) {
    cairo_save(cr);
    // One layout serves the whole list. That is why its font, text, width, indent, alignment and
    // spacing are set anew for each paragraph below, also where they equal the defaults.
    PangoLayout* layout = createLayout(cr);
    double y = 0;
    // Paragraph measures come in tenths of a millimetre; a tenth is about 0.283 layout pixels, so
    // a space of 50 is 5 mm or 14.17 pixels.
    const double tenth = kLayoutPixelsPerMm / 10;
    for (const Paragraph& p : paragraphs) {
        y += p.style.spaceBefore * tenth;
        std::string text;
        PangoAttrList* attrs = pango_attr_list_new();
        for (const TextRun& run : p.runs) {
            const std::string piece = validUtf8(run.text);
            // Attribute ranges count bytes, not letters, so they are taken from the string's size
            // before and after appending. A run "é" followed by a run "ab" gives 0 to 2 and 2 to
            // 4.
            const guint from = guint(text.size());
            text += piece;
            const guint to = guint(text.size());
            // An empty run would give attributes of no length, so it adds none.
            if (from == to) continue;
            auto add = [&](PangoAttribute* a) {
                a->start_index = from;
                a->end_index = to;
                // The list takes over the attribute, so nothing here frees it.
                pango_attr_list_insert(attrs, a);
            };
            PangoFontDescription* font = fontOf(run.style, 1.0);
            add(pango_attr_font_desc_new(font));
            // The attribute has copied the description, so it can go at once.
            pango_font_description_free(font);
            const Rgba c = run.style.hasColour ? run.style.colour : Rgba{};
            add(pango_attr_foreground_new(guint16(c.r * 65535), guint16(c.g * 65535), guint16(c.b * 65535)));
            if (run.style.underline) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            if (run.style.strike) add(pango_attr_strikethrough_new(TRUE));
            if (run.style.hasBackground)
                add(pango_attr_background_new(guint16(run.style.background.r * 65535), guint16(run.style.background.g * 65535),
                                              guint16(run.style.background.b * 65535)));
        }
        const double left = (p.style.leftIndent + p.style.leftSubIndent) * tenth;
        const double right = p.style.rightIndent * tenth;
        // Boxes beyond any page (a damaged file) are laid out a million pixels wide at most.
        const double avail = std::clamp(width - left - right, 1.0, 1e6);
        PangoFontDescription* base = fontOf(p.style, 1.0);
        // The paragraph's font covers text without attributes, above all the single space that
        // stands in for an empty paragraph further down.
        pango_layout_set_font_description(layout, base);
        pango_font_description_free(base);
        pango_layout_set_text(layout, text.c_str(), int(text.size()));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
        // Pango counts 1024 units to a pixel. The widest box of a million pixels is 1,024,000,000
        // units, which still fits an int.
        pango_layout_set_width(layout, int(avail * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_indent(layout, int(-p.style.leftSubIndent * tenth * PANGO_SCALE));
        pango_layout_set_justify(layout, p.style.alignment == 4);
        pango_layout_set_alignment(layout, p.style.alignment == 2   ? PANGO_ALIGN_CENTER
                                           : p.style.alignment == 3 ? PANGO_ALIGN_RIGHT
                                                                    : PANGO_ALIGN_LEFT);
        pango_layout_set_spacing(layout, 0);
        // The factor is switched back to 0 for single spacing, as the layout may still hold the
        // one from the paragraph before.
        if (p.style.lineSpacing != 10) pango_layout_set_line_spacing(layout, float(p.style.lineSpacing / 10.0));
        else pango_layout_set_line_spacing(layout, 0);
        int pw = 0, ph = 0;
        pango_layout_get_pixel_size(layout, &pw, &ph);
        if (text.empty()) {
            // An empty paragraph still takes a line of its font.
            pango_layout_set_text(layout, " ", 1);
            pango_layout_get_pixel_size(layout, &pw, &ph);
        } else if (draw) {
            PangoLayoutIter* line = pango_layout_get_iter(layout);
            do {
                PangoRectangle logical{};
                pango_layout_iter_get_line_extents(line, nullptr, &logical);
                // Tested by the line's top, not its bottom. In a box 10 high, a line from 0 to 15
                // is drawn whole and the next one, starting at 15, ends the loop.
                if (y + double(logical.y) / PANGO_SCALE >= height) break;
                // Lines are placed by their baseline, which Pango gives from the top of the
                // layout, hence the paragraph's y added to it.
                cairo_move_to(cr, left + double(logical.x) / PANGO_SCALE,
                              y + double(pango_layout_iter_get_baseline(line)) / PANGO_SCALE);
                pango_cairo_show_layout_line(cr, pango_layout_iter_get_line_readonly(line));
            } while (pango_layout_iter_next_line(line));
            pango_layout_iter_free(line);
        }
        y += ph + p.style.spaceAfter * tenth;
        // Stops once the text has passed the box, also when measuring. A caller that wants the
        // full height must therefore pass a height the text cannot reach, as paintTable does with
        // 1e7.
        if (y > height) break;
    }
    g_object_unref(layout);
    cairo_restore(cr);
    return y;
}

// The device rectangle of the element's unrotated box.
struct Device {
    double x, y, w, h, cx, cy;
};

// A document point p lands at p * scale + offset. With cx 50, w 20, sx 2 and ox 10, the box starts
// at 40 * 2 + 10 = 90, is 40 wide and has its centre at 110.
Device deviceOf(const DocElement& e, double sx, double sy, double ox, double oy) {
    double x = (e.cx - e.w / 2) * sx + ox, y = (e.cy - e.h / 2) * sy + oy, w = e.w * sx, h = e.h * sy;
    // A negative size or scale gives a box that runs backwards; its start is moved to the other
    // end so that painters see positive widths and heights.
    if (w < 0) x += w, w = -w;
    if (h < 0) y += h, h = -h;
    return Device{x, y, w, h, x + w / 2, y + h / 2};
}

// Turns and mirrors about the device centre as the editor's shapes and pictures do.
void turnAbout(cairo_t* cr, const DocElement& e, double cx, double cy) {
    // Moves the centre to the origin, turns, mirrors and moves back. Cairo applies the last call
    // to the points first, so the element is mirrored before it is turned.
    cairo_translate(cr, cx, cy);
    if (std::fabs(e.rotation) > 0.001) cairo_rotate(cr, e.rotation * kDegToRad);
    cairo_scale(cr, e.mirrorY ? -1 : 1, e.mirrorX ? -1 : 1);
    cairo_translate(cr, -cx, -cy);
}

std::shared_ptr<const Picture> greyOf(const Picture& p) {
    // Works on a copy, because the picture may be shared by other elements.
    auto grey = std::make_shared<Picture>(p);
    for (size_t i = 0; i < grey->pixels.size(); i += 4) {
        uint8_t* q = &grey->pixels[i];
        // The bytes lie as blue, green, red, alpha. A pure opaque red gives 0.299 * 255, rounded
        // to 76.
        const uint8_t v = uint8_t(std::lround(0.114 * q[0] + 0.587 * q[1] + 0.299 * q[2]));
        // The pixels are premultiplied, so a channel must not exceed its alpha; rounding could
        // otherwise push it over.
        q[0] = q[1] = q[2] = std::min(v, q[3]);
    }
    return grey;
}

void drawPictureRect(cairo_t* cr, cairo_surface_t* surface, double sx, double sy, double sw, double sh, double dx,
                     double dy, double dw, double dh) {
    // Slices without extent are skipped here, so callers need not check theirs, and the division
    // by sw and sh below is sound.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, dx, dy, dw, dh);
    // The clip is what ends the picture: with the pad extend, the paint call would otherwise cover
    // the whole target with its edge colours.
    cairo_clip(cr);
    cairo_translate(cr, dx, dy);
    cairo_scale(cr, dw / sw, dh / sh);
    // The context now measures in source pixels from the slice's corner, so the picture is shifted
    // back by where the slice begins in it.
    cairo_set_source_surface(cr, surface, -sx, -sy);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // Repeats the border pixels outwards, so that smoothing at the picture's rim does not mix in
    // transparency and leave a pale edge.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
}

void paintImage(cairo_t* cr, const DocElement& e, const Device& d) {
    if (!e.picture || e.picture->width <= 0 || e.picture->height <= 0) return;
    // The local pointer keeps a grey copy alive until the surface that borrows its pixels is
    // destroyed at the end.
    const std::shared_ptr<const Picture> picture = e.coloured ? e.picture : greyOf(*e.picture);
    cairo_surface_t* surface = surfaceOf(*picture);
    cairo_save(cr);
    turnAbout(cr, e, d.cx, d.cy);
    const double W = picture->width, H = picture->height;
    const double l = e.marginLeft, t = e.marginTop, r = e.marginRight, b = e.marginBottom;
    if (e.movieScale >= 0) {
        cairo_save(cr);
        cairo_rectangle(cr, d.x, d.y, d.w, d.h);
        // The path is kept for the black fill right after it, which shows wherever the picture
        // does not reach.
        cairo_clip_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_fill(cr);
        // A 400 by 300 picture in a 200 by 100 box has the factors 0.5 and 0.333. Fitted inside or
        // to the height it becomes 133 by 100; filling, it becomes 200 by 150 and the clip cuts 25
        // off the top and the bottom.
        const double f = e.movieScale == 2 ? std::max(d.w / W, d.h / H) : e.movieScale == 1 ? d.h / H : std::min(d.w / W, d.h / H);
        const double w = W * f, h = H * f;
        drawPictureRect(cr, surface, 0, 0, W, H, d.x + (d.w - w) / 2, d.y + (d.h - h) / 2, w, h);
        cairo_restore(cr);
    } else if (l <= 0 && t <= 0 && r <= 0 && b <= 0) {
        drawPictureRect(cr, surface, 0, 0, W, H, d.x, d.y, d.w, d.h);
    } else {
        // Nine slices: the corners keep their size, the edges and the middle stretch.
        const double sxs[4] = {0, l, W - r, W}, sys[4] = {0, t, H - b, H};
        const double dxs[4] = {d.x, d.x + l, d.x + d.w - r, d.x + d.w}, dys[4] = {d.y, d.y + t, d.y + d.h - b, d.y + d.h};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                drawPictureRect(cr, surface, sxs[i], sys[j], sxs[i + 1] - sxs[i], sys[j + 1] - sys[j], dxs[i], dys[j],
                                dxs[i + 1] - dxs[i], dys[j + 1] - dys[j]);
    }
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

void paintText(cairo_t* cr, const DocElement& e, const Device& d, double sx, double sy) {
    // The box is cut to whole layout pixels: 50 mm is 141.73 and lays out as 141. A box of
    // negative or vanishing size draws no text.
    const double lw = std::trunc(e.w * kLayoutPixelsPerMm), lh = std::trunc(e.h * kLayoutPixelsPerMm);
    if (lw <= 0 || lh <= 0 || e.paragraphs.empty()) return;
    const double zx = sx / kLayoutPixelsPerMm, zy = sy / kLayoutPixelsPerMm;
    // Written as a negated range test so that a NaN scale fails it too. A scale near zero would
    // give cairo a matrix it cannot invert.
    if (!(std::fabs(zx) > 1e-6 && std::fabs(zx) < 1e6 && std::fabs(zy) > 1e-6 && std::fabs(zy) < 1e6)) return;
    cairo_save(cr);
    // Differs from turnAbout: the text is turned in square layout pixels first, then mirrored and
    // scaled to the target. On a target with unequal scales, turned text is therefore squeezed
    // along with the frame.
    cairo_translate(cr, d.cx, d.cy);
    cairo_scale(cr, (e.mirrorY ? -1 : 1) * zx, (e.mirrorX ? -1 : 1) * zy);
    if (std::fabs(e.rotation) > 0.001) cairo_rotate(cr, e.rotation * kDegToRad);
    cairo_translate(cr, -lw / 2, -lh / 2);
    if (e.coloured) {
        drawParagraphs(cr, e.paragraphs, lw, lh);
    } else {
        // Not coloured: the text's coverage in grey.
        cairo_push_group(cr);
        drawParagraphs(cr, e.paragraphs, lw, lh);
        cairo_pattern_t* group = cairo_pop_group(cr);
        // The group serves as a mask, so only its alpha counts and the runs' own colours disappear
        // into one grey.
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_mask(cr, group);
        cairo_pattern_destroy(group);
    }
    cairo_restore(cr);
}

void paintShape(cairo_t* cr, const DocElement& e, const Device& d, double sx, double sy) {
    cairo_save(cr);
    turnAbout(cr, e, d.cx, d.cy);
    switch (e.shape) {
        // The corner is one circle arc even when the axes scale differently: a radius of 5 at
        // scales 3 and 5 becomes 5 * 4 = 20 pixels.
        case 1: roundedRectangle(cr, d.x, d.y, d.w, d.h, e.cornerRadius * (sx + sy) / 2); break;
        case 2:
            // As with circles: cairo takes minutes to flatten an arc of a damaged file's size.
            if (d.w > 0 && d.h > 0 && d.w / 2 < kMaxCircleRadius && d.h / 2 < kMaxCircleRadius &&
                std::fabs(d.cx) < kMaxCircleRadius && std::fabs(d.cy) < kMaxCircleRadius) {
                cairo_save(cr);
                cairo_translate(cr, d.cx, d.cy);
                cairo_scale(cr, d.w / 2, d.h / 2);
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                // The scale that makes an ellipse of the unit circle is undone before the stroke,
                // as it would stretch the pen as well. The path survives the restore.
                cairo_restore(cr);
            }
            break;
        case 3: {
            if (e.points.empty()) break;
            // The outline's own units do not matter: its bounding box is stretched onto the
            // element's box, so the lowest x lands on the left edge and the highest on the right.
            double minX = e.points[0].first, maxX = minX, minY = e.points[0].second, maxY = minY;
            for (const auto& [x, y] : e.points) minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
            // An outline without width or height would divide by zero below; it leaves no path and
            // nothing is drawn.
            if (maxX - minX < 1e-12 || maxY - minY < 1e-12) break;
            bool first = true;
            for (const auto& [x, y] : e.points) {
                const double px = d.x + (x - minX) * d.w / (maxX - minX), py = d.y + (y - minY) * d.h / (maxY - minY);
                if (first) cairo_move_to(cr, px, py);
                else cairo_line_to(cr, px, py);
                first = false;
            }
            cairo_close_path(cr);
            // Where an outline crosses itself, areas enclosed twice stay open. The restore at the
            // end brings the fill rule back.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            break;
        }
        default: cairo_rectangle(cr, d.x, d.y, d.w, d.h); break;
    }
    const double penWidth = e.penMm > 0.0001 ? std::floor(e.penMm * 72 / 25.4 + 0.5) : e.pen.width;
    // The gradient runs from the left to the right edge of the unturned box and turns with the
    // shape, since turnAbout is still in force.
    fillAndStroke(cr, &e.brush, e.pen, penWidth, e.gradient, &e.gradientStart, &e.gradientEnd, d.x, d.x + d.w, d.y);
    cairo_restore(cr);
}

void paintLabel(cairo_t* cr, const std::string& label, const TextStyle& style, const Rgba& ink, const Device& d,
                bool shrink) {
    if (label.empty()) return;
    PangoLayout* layout = createLayout(cr);
    TextStyle s = style;
    const std::string t = validUtf8(label);
    pango_layout_set_text(layout, t.c_str(), -1);
    int tw = 0, th = 0;
    // Sets the font, measures, and tries again smaller while the label does not fit. Without
    // shrinking the first pass is the last.
    for (;;) {
        PangoFontDescription* font = fontOf(s, 1.0);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        pango_layout_get_pixel_size(layout, &tw, &th);
        if (!shrink || (tw <= d.w && th <= d.h) || s.points < 5) break;
        // Drops by at least one point a pass, so the loop ends, and jumps straight down when the
        // font is far too big: 40 points in a box 10 high go to 22, then 21 and so on. It gives up
        // below 5 points, with the label drawn even if it still does not fit.
        s.points = std::min(s.points - 1, std::max(2 * d.h + 2, 5.0));
    }
    const bool fits = tw <= d.w && th <= d.h;
    // A label that fits is centred on whole pixels. One that does not starts at the box's corner,
    // so its beginning is what stays in place.
    cairo_move_to(cr, fits ? std::trunc(d.x + d.w / 2 - tw / 2.0) : d.x, fits ? std::trunc(d.y + d.h / 2 - th / 2.0) : d.y);
    setSource(cr, ink);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

// Declared ahead because an action button's custom layer, painted further up than this function's
// body, leads back into it.
void paintElement(cairo_t* cr, const DocElement& e, double sx, double sy, double ox, double oy, int depth,
                  const std::string& buttonState);

// Rows grow to hold their tallest text; columns keep their widths. Units from the table's top-left.
void paintTable(cairo_t* cr, const DocElement& e, const Device& d, double sx, double sy, double ox, double oy) {
    const double u = kLayoutPixelsPerMm;
    const double zx = (e.mirrorY ? -1 : 1) * sx / u, zy = (e.mirrorX ? -1 : 1) * sy / u;
    const auto usable = [](double v) { return std::isfinite(v) && std::fabs(v) > 1e-6 && std::fabs(v) < 1e6; };
    if (!usable(zx) || !usable(zy)) return;
    const size_t rows = e.rowHeights.size(), cols = e.columnWidths.size();
    // The rows are measured in a pass of their own before drawing, since a row's position depends
    // on the final heights of the rows above it.
    std::vector<double> heights(rows);
    cairo_save(cr);
    for (size_t r = 0; r < rows; ++r) {
        double h = e.rowHeights[r];
        for (size_t c = 0; c < cols; ++c) {
            const DocElement::Cell& cell = e.cells[r][c];
            if (e.columnWidths[c] <= 0 || cell.paragraphs.empty()) continue;
            const double w = std::trunc((e.columnWidths[c] - 2 * cell.margin) * u);
            if (w <= 0) continue;
            // Only measured. The huge height keeps drawParagraphs from stopping at the end of the
            // row, which would hide how tall the text is.
            const double th = drawParagraphs(cr, cell.paragraphs, w, 1e7, false);
            // Back from layout pixels to document units, with the margins added: a text 34 pixels
            // high is about 12 mm, so with a margin of 1 a row of 5 grows to 14.
            if (h < th / u) h = th / u + 2 * cell.margin;
        }
        // No row is lower than 4 units, whatever the file says.
        heights[r] = std::max(h, 4.0);
    }
    // The bounding box (turned) clips the table.
    const double a = e.rotation * kDegToRad, bw = d.w * std::fabs(std::cos(a)) + d.h * std::fabs(std::sin(a));
    const double bh = d.w * std::fabs(std::sin(a)) + d.h * std::fabs(std::cos(a));
    cairo_rectangle(cr, std::floor(d.cx - bw / 2), std::floor(d.cy - bh / 2), std::floor(bw) + 2, std::floor(bh) + 2);
    cairo_clip(cr);
    const double left = e.cx - e.w / 2, top = e.cy - e.h / 2;
    double y = 0;
    for (size_t r = 0; r < rows; ++r) {
        double x = 0;
        for (size_t c = 0; c < cols; ++c) {
            // A hidden column takes no room; skipping it before x moves on lets the next one close
            // up.
            if (e.columnWidths[c] <= 0) continue;
            const DocElement::Cell& cell = e.cells[r][c];
            const double m = cell.margin, iw = e.columnWidths[c] - 2 * m, ih = heights[r] - 2 * m;
            // Cells whose corner lies outside the table's box are not drawn.
            const bool inside = x + m >= 0 && x + m < e.w && y + m >= 0 && y + m < e.h;
            if (inside && !cell.paragraphs.empty() && iw > 0 && ih > 0) {
                const double W = std::trunc(iw * u), H = std::trunc(ih * u);
                // The cell's corners are put on whole pixels and the text is centred between them.
                const double cx0 = std::floor((left + x + m) * sx + ox), cy0 = std::floor((top + y + m) * sy + oy);
                const double cx1 = std::floor((left + x + m + iw) * sx + ox) + 1, cy1 = std::floor((top + y + m + ih) * sy + oy) + 1;
                cairo_save(cr);
                cairo_translate(cr, (cx0 + cx1) / 2, (cy0 + cy1) / 2);
                cairo_scale(cr, zx, zy);
                // Cells aligned to the top need no height, so the extra layout is spent on the
                // others alone.
                const double textHeight = cell.align ? drawParagraphs(cr, cell.paragraphs, W, H, false) : 0;
                if (cell.align == 1) cairo_translate(cr, 0, (H - textHeight) / 2);
                else if (cell.align == 2) cairo_translate(cr, 0, H - textHeight);
                if (std::fabs(e.rotation) >= 0.0001) cairo_rotate(cr, a);
                cairo_translate(cr, -W / 2, -H / 2);
                drawParagraphs(cr, cell.paragraphs, W, H);
                cairo_restore(cr);
            }
            x += e.columnWidths[c];
        }
        y += heights[r];
    }
    cairo_restore(cr);
}

void paintMirror(cairo_t* cr, const DocElement& e, double sx, double sy, double ox, double oy, int depth,
                 const std::string& buttonState) {
    // Without a nested document there is nothing to reflect.
    if (!e.nested || depth > 8) return;
    // The bounds of the turned box: what lies just above it, upside down and fading out downwards.
    const Device d = deviceOf(e, sx, sy, ox, oy);
    // The reflection fills the upright box around the turned element, worked out as for the
    // table's clip.
    const double a = e.rotation * kDegToRad, c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    const double bw = d.w * c + d.h * s, bh = d.w * s + d.h * c;
    // Cairo makes no picture wider or higher than 32767; a reflection is never larger than a frame.
    if (!(bw >= 1 && bh >= 1 && bw <= 32767 && bh <= 32767 && bw * bh <= kMaxReflectionPixels)) return;
    // The negated test above has let through only finite sizes within cairo's limit, so these
    // conversions cannot overflow.
    const int w = int(bw), h = int(bh);
    const double bx = d.cx - bw / 2, by = d.cy - bh / 2;
    if (!std::isfinite(bx) || !std::isfinite(by) || std::fabs(bx) > 1e6 || std::fabs(by) > 1e6) return;
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Cairo hands back a surface even when it fails, one with an error status, and that has to be
    // destroyed too.
    if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(picture);
        return;
    }
    cairo_t* inner = cairo_create(picture);
    // Flipped: the document's rows just above the box, read bottom-up.
    cairo_translate(inner, 0, h);
    cairo_scale(inner, 1, -1);
    // The offsets move the box's top edge to y = bh, and the flip turns that into row 0. What lies
    // 10 pixels above the box comes to bh - 10 and so into row 10: the further up in the document,
    // the further down in the picture.
    e.nested->paint(inner, sx, sy, ox - bx, oy - by + bh, buttonState);
    cairo_destroy(inner);
    // Needed before the pixels are touched directly, so that pending drawing has reached them;
    // cairo_surface_mark_dirty afterwards tells cairo of the change.
    cairo_surface_flush(picture);
    uint8_t* px = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    for (int y = 0; y < h; ++y) {
        // The highest alpha a row may have, out of 255. It starts at 100 in the top row and falls
        // evenly towards 0: in a picture 50 high, row 25 is limited to 50.
        const int limit = std::max(0, int(100.0 - 100.0 / h * y));
        for (int x = 0; x < w; ++x) {
            uint8_t* q = px + size_t(y) * stride + size_t(x) * 4;
            // A limit, not a factor: pixels that are already fainter than the row allows stay as
            // they are. It also keeps an alpha of 0 away from the division below.
            if (q[3] <= limit) continue;
            // The colours are premultiplied and must fall with the alpha: 200 at alpha 255 under a
            // limit of 51 becomes 40.
            for (int k = 0; k < 3; ++k) q[k] = uint8_t(q[k] * limit / q[3]);
            q[3] = uint8_t(limit);
        }
    }
    cairo_surface_mark_dirty(picture);
    cairo_save(cr);
    cairo_set_source_surface(cr, picture, std::trunc(bx), std::trunc(by));
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(picture);
}

// The layer's content rectangle within (X, Y, W, H): fixed margins plus their shares of what is left.
std::array<double, 4> contentOf(const SkinLayer& layer, double X, double Y, double W, double H) {
    // With W 100, margins of 10 on both sides and a left factor of 0.25, 80 are free: the left
    // edge moves to 10 + 20 = 30, the right margin stays 10 and the content is 60 wide. The result
    // can be negative when margins exceed the room, so callers test it.
    const double freeW = W - layer.marginLeft - layer.marginRight, freeH = H - layer.marginTop - layer.marginBottom;
    const double left = layer.marginLeft + freeW * layer.factorLeft, top = layer.marginTop + freeH * layer.factorTop;
    const double right = layer.marginRight + freeW * layer.factorRight;
    const double bottom = layer.marginBottom + freeH * layer.factorBottom;
    return {X + left, Y + top, W - left - right, H - top - bottom};
}

// A picture layer of a skin into the composition's rectangle (its pixels).
void paintSkinPicture(cairo_t* cr, const SkinLayer& layer, const Picture& picture, double X, double Y, double W, double H) {
    const auto [x, y, w, h] = contentOf(layer, X, Y, W, H);
    const double pw = picture.width, ph = picture.height;
    if (pw <= 0 || ph <= 0) return;
    // A throwaway element, so that paintImage's scaling and slicing serve skins too. Its defaults
    // mean no turn, no mirroring and full colour.
    DocElement image;
    image.kind = DocElement::Kind::Image;
    // This pointer owns nothing: it shares an empty owner and merely points at the picture, which
    // the caller keeps alive during the call.
    image.picture = std::shared_ptr<const Picture>(std::shared_ptr<const Picture>(), &picture);
    if (!layer.scalingEnabled) {
        // A picture larger than the room gives a negative rest, so it overhangs: 140 in 100 at an
        // alignment of 0.5 starts 20 to the left and ends 20 to the right.
        const double px = std::trunc((w - pw) * layer.horzAlign + x), py = std::trunc((h - ph) * layer.vertAlign + y);
        paintImage(cr, image, Device{px, py, pw, ph, px + pw / 2, py + ph / 2});
        return;
    }
    double ix = x, iy = y, iw = w, ih = h;
    if (layer.scalingProportional) {
        // The smaller factor wins, so the whole picture fits; the room left over on the other axis
        // is shared out by the alignment.
        const double f = std::min(h / ph, w / pw);
        iw = pw * f, ih = ph * f;
        ix = std::trunc((w - iw) * layer.horzAlign + x), iy = std::trunc((h - ih) * layer.vertAlign + y);
    }
    if (iw <= 0 || ih <= 0) return;
    // Tiles keep the picture's own size, begin at the top left of the rectangle and are cut at its
    // right and bottom edges.
    if (layer.scalingMode == 1) {
        cairo_surface_t* surface = surfaceOf(picture);
        cairo_save(cr);
        cairo_rectangle(cr, ix, iy, iw, ih);
        cairo_clip(cr);
        cairo_set_source_surface(cr, surface, ix, iy);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(surface);
        return;
    }
    // For a layer without scale margins these are 0 and paintImage stretches the picture as a
    // whole.
    image.marginLeft = layer.scaleLeft, image.marginTop = layer.scaleTop;
    image.marginRight = layer.scaleRight, image.marginBottom = layer.scaleBottom;
    paintImage(cr, image, Device{ix, iy, iw, ih, ix + iw / 2, iy + ih / 2});
}

// A text layer of a skin in a box of layout pixels.
void paintSkinText(cairo_t* cr, const SkinLayer& layer, const std::string& label, double W, double H) {
    if (label.empty()) return;
    const auto [x, y, w, h] = contentOf(layer, 0, 0, W, H);
    if (w <= 0 || h <= 0) return;
    PangoLayout* layout = createLayout(cr);
    const std::string t = validUtf8(label);
    pango_layout_set_text(layout, t.c_str(), -1);
    PangoFontDescription* font = fontOf(layer.font, 1.0);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    // Without a width the text stays on one line however long it is, and the clip below cuts what
    // sticks out at the sides.
    if (layer.multiline) {
        pango_layout_set_width(layout, int(std::min(w, 1e6) * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    const double px = std::trunc((w - tw) * layer.horzAlign + x), py = std::trunc((h - th) * layer.vertAlign + y);
    // Clipped at the sides of the box; above and below the letters keep their ink.
    PangoRectangle ink{};
    pango_layout_get_pixel_extents(layout, &ink, nullptr);
    // The ink rectangle counts from the layout's own top, so py brings it into the box's measure.
    // The clip then spans the box and the letters, whichever reach further.
    const double top = std::min(y, py + ink.y), bottom = std::max(y + h, py + ink.y + ink.height);
    cairo_save(cr);
    cairo_rectangle(cr, x, top, w, bottom - top);
    cairo_clip(cr);
    auto show = [&](double at, double to, const Rgba& ink) {
        cairo_move_to(cr, at, to);
        setSource(cr, ink);
        pango_cairo_show_layout(cr, layout);
    };
    // Back to front: the halo, eight copies one pixel away in the directions around the text, then
    // the shadow, then the text itself over both.
    if (layer.haloEnabled)
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j)
                if (i || j) show(px + i, py + j, layer.halo);
    if (layer.shadowX > 0 || layer.shadowY > 0) show(px + layer.shadowX, py + layer.shadowY, layer.shadow);
    show(px, py, layer.colour);
    cairo_restore(cr);
    g_object_unref(layout);
}

// The content of a custom layer in (x, y, w, h): an action button's element, its whole box landing on the
// rectangle, or a movie image's own picture.
void paintCustomContent(cairo_t* cr, const DocElement& e, double x, double y, double w, double h, int depth) {
    if (e.nested) {
        // The depth test ends action buttons nested in one another; the size tests keep the
        // divisions below from blowing up.
        if (depth > 8 || std::fabs(e.w) < 1e-9 || std::fabs(e.h) < 1e-9) return;
        // The two axes scale on their own, so the element's box fills the rectangle exactly, even
        // if that changes its proportions.
        const double zx = w / std::fabs(e.w), zy = h / std::fabs(e.h);
        // The offset brings the element's centre onto the rectangle's centre. With x 0, w 100, a
        // width of 20 and cx 50, zx is 5 and the offset 50 - 250 = -200, and 50 * 5 - 200 is 50
        // again. Inner buttons get an empty state name, which paintSkinButton reads as "normal".
        for (const auto& inner : e.nested->getElements())
            if (inner->visible) paintElement(cr, *inner, zx, zy, x + w / 2 - e.cx * zx, y + h / 2 - e.cy * zy, depth + 1, "");
    } else if (e.kind == DocElement::Kind::Image) {
        paintImage(cr, e, Device{x, y, w, h, x + w / 2, y + h / 2});
    }
}

// The shape's "normal" state into a surface of w x h: its picture layers, as the mask of a custom layer.
cairo_surface_t* shapeMask(const Skin& shape, int w, int h) {
    const SkinState* state = shape.find("normal");
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // A shape without a "normal" state gives an untouched, fully transparent mask, which hides the
    // whole content. The caller checks the status and destroys the surface either way.
    if (!state || cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) return mask;
    cairo_t* mc = cairo_create(mask);
    // Picture layers without a picture of their own are passed over here; the button's own picture
    // does not stand in as it does in paintSkinButton.
    for (const SkinLayer& layer : state->layers)
        if (layer.kind == 1 && layer.picture) paintSkinPicture(mc, layer, *layer.picture, 0, 0, w, h);
    cairo_destroy(mc);
    cairo_surface_flush(mask);
    return mask;
}

// A custom layer: its content in the layer's content rectangle; with a shape, only where the shape has
// alpha, the content's own alpha kept where it is lower.
void paintCustomLayer(cairo_t* cr, const SkinLayer& layer, const DocElement& e, double W, double H, int depth) {
    const auto [x, y, w, h] = contentOf(layer, 0, 0, W, H);
    if (!(w > 0 && h > 0)) return;
    // Without a shape the content goes straight onto the target and needs no surface between.
    if (!layer.shape) {
        paintCustomContent(cr, e, x, y, w, h, depth);
        return;
    }
    const int iw = int(std::trunc(w)), ih = int(std::trunc(h));
    if (iw <= 0 || ih <= 0 || iw > 8192 || ih > 8192) return;
    // The content is drawn apart first, since the mask must cut it alone and not what the layers
    // below have already painted.
    cairo_surface_t* content = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, iw, ih);
    if (cairo_surface_status(content) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(content);
        return;
    }
    cairo_t* cc = cairo_create(content);
    paintCustomContent(cc, e, 0, 0, w, h, depth);
    cairo_destroy(cc);
    cairo_surface_flush(content);
    cairo_surface_t* mask = shapeMask(*layer.shape, iw, ih);
    if (cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS) {
        uint8_t* c = cairo_image_surface_get_data(content);
        const uint8_t* m = cairo_image_surface_get_data(mask);
        const int cs = cairo_image_surface_get_stride(content), ms = cairo_image_surface_get_stride(mask);
        for (int row = 0; row < ih; ++row)
            for (int col = 0; col < iw; ++col) {
                uint8_t* px = c + size_t(row) * cs + size_t(col) * 4;
                // Alpha 255 under a mask of 128 drops to 128, and a colour of 200 to 200 * 128 /
                // 255 = 100. Where the mask is at least as opaque as the content, the pixel stays.
                const unsigned a = px[3], limit = m[size_t(row) * ms + size_t(col) * 4 + 3];
                if (limit >= a) continue;
                // Premultiplied: the colour falls with the alpha.
                for (int ch = 0; ch < 3; ++ch) px[ch] = uint8_t(a ? px[ch] * limit / a : 0);
                px[3] = uint8_t(limit);
            }
        cairo_surface_mark_dirty(content);
        cairo_save(cr);
        cairo_set_source_surface(cr, content, x, y);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_surface_destroy(mask);
    cairo_surface_destroy(content);
}

// As the editor's state painter: picture layers composed at 300 dpi (or the state's own size) and fitted to
// the button's pixels, then the texts laid out at the document's text resolution on top. Custom layers show
// an action button's element or a movie image's picture.
bool paintSkinButton(cairo_t* cr, const DocElement& e, const Device& d, double sx, double sy, const std::string& stateName,
                     int depth) {
    const SkinState* state = e.skin ? e.skin->find(stateName.empty() ? "normal" : stateName) : nullptr;
    // False means just this one thing, that the skin has no such state, and the caller then draws
    // its plain look. A button too small or too large to paint still returns true, so that nothing
    // is drawn in its place.
    if (!state) return false;
    // A movie image lends its picture to no layer but the custom ones.
    const Picture* own = e.kind == DocElement::Kind::SkinButton ? e.picture.get() : nullptr;
    // Rounded outwards to whole pixels, so the skin covers the pixels its box touches.
    const double x0 = std::floor(d.x), y0 = std::floor(d.y), x1 = std::ceil(d.x + d.w), y1 = std::ceil(d.y + d.h);
    if (!(x1 > x0 && y1 > y0) || x1 - x0 > 32767 || y1 - y0 > 32767) return true;
    const double perMm = 300 / 25.4;
    double W = std::fabs(e.w) * perMm, H = std::fabs(e.h) * perMm;
    // Widens the composition to what its picture layers need at least: margins plus an unstretched
    // picture, or margins plus the slices' corners. A button 10 mm wide has 118 pixels; a fixed
    // picture of 150 with margins of 5 makes it 160, and the whole is then scaled down onto the
    // button.
    for (const SkinLayer& layer : state->layers) {
        if (layer.kind != 1) continue;
        const Picture* picture = layer.picture ? layer.picture.get() : own;
        double mw = layer.marginLeft + layer.marginRight, mh = layer.marginTop + layer.marginBottom;
        if ((!layer.scalingEnabled || layer.scalingProportional) && picture) mw += picture->width, mh += picture->height;
        else if (layer.scalingEnabled && !layer.scalingProportional) mw += layer.scaleLeft + layer.scaleRight, mh += layer.scaleTop + layer.scaleBottom;
        W = std::max(W, mw), H = std::max(H, mh);
    }
    // One factor for both axes keeps the proportions: 16384 by 1000 is capped with 0.5 to 8192 by
    // 500.
    const double cap = std::min({1.0, 8192 / std::max(W, 1.0), 8192 / std::max(H, 1.0)});
    W = std::max(1.0, W * cap), H = std::max(1.0, H * cap);
    cairo_save(cr);
    cairo_translate(cr, x0, y0);
    // From here on the layers draw in composition pixels and the matrix fits them to the button.
    cairo_scale(cr, (x1 - x0) / std::trunc(W), (y1 - y0) / std::trunc(H));
    for (const SkinLayer& layer : state->layers) {
        const Picture* picture = layer.picture ? layer.picture.get() : own;
        if (layer.kind == 1 && picture) paintSkinPicture(cr, layer, *picture, 0, 0, std::trunc(W), std::trunc(H));
        if (layer.kind == 4) paintCustomLayer(cr, layer, e, std::trunc(W), std::trunc(H), depth);
    }
    cairo_restore(cr);
    // The texts use layout pixels, not the 300 dpi of the composition, so their point sizes match
    // the document's other texts. This needs a matrix of its own, set up after the first one is
    // restored.
    const double bw = std::trunc(std::fabs(e.w) * kLayoutPixelsPerMm), bh = std::trunc(std::fabs(e.h) * kLayoutPixelsPerMm);
    const double zx = sx / kLayoutPixelsPerMm, zy = sy / kLayoutPixelsPerMm;
    if (bw <= 0 || bh <= 0 || !(std::fabs(zx) > 1e-6 && std::fabs(zx) < 1e6 && std::fabs(zy) > 1e-6 && std::fabs(zy) < 1e6))
        return true;
    cairo_save(cr);
    cairo_translate(cr, d.cx, d.cy);
    cairo_scale(cr, zx, zy);
    cairo_translate(cr, -bw / 2, -bh / 2);
    for (const SkinLayer& layer : state->layers)
        if (layer.kind == 2) paintSkinText(cr, layer, e.label, bw, bh);
    cairo_restore(cr);
    return true;
}

void paintElement(cairo_t* cr, const DocElement& e, double sx, double sy, double ox, double oy, int depth,
                  const std::string& buttonState) {
    // Each kind works from this rectangle, apart from lines, which have end points of their own,
    // and mirrors, which work it out again for themselves.
    const Device d = deviceOf(e, sx, sy, ox, oy);
    switch (e.kind) {
        case DocElement::Kind::Image:
            // A movie image with a skin shows its picture through the skin's custom layers.
            if (!(e.skin && paintSkinButton(cr, e, d, sx, sy, "normal", depth))) paintImage(cr, e, d);
            break;
        case DocElement::Kind::Text: paintText(cr, e, d, sx, sy); break;
        case DocElement::Kind::Shape: paintShape(cr, e, d, sx, sy); break;
        case DocElement::Kind::Rectangle: {
            // Moved by half a pixel so that a line one pixel wide covers one row of pixels fully,
            // not two by half.
            cairo_rectangle(cr, std::floor(d.x) + 0.5, std::floor(d.y) + 0.5, std::floor(d.w), std::floor(d.h));
            fillAndStroke(cr, &e.brush, e.pen, e.pen.width);
            break;
        }
        case DocElement::Kind::Circle: {
            // Cairo takes seconds to flatten an arc of a damaged file's size; no frame shows one.
            const double radius = std::max(0.0, std::trunc(d.w / 2));
            // The negated comparisons catch NaN as well. The break comes before a path is begun,
            // so nothing is left over for the next element.
            if (!(radius < kMaxCircleRadius) || !(std::fabs(d.cx) < kMaxCircleRadius) || !(std::fabs(d.cy) < kMaxCircleRadius))
                break;
            cairo_arc(cr, std::trunc(d.cx), std::trunc(d.cy), radius, 0, 2 * M_PI);
            const double width = e.penMm > 0.0001 ? std::floor(e.penMm * 72 / 25.4 + 0.5) : e.pen.width;
            fillAndStroke(cr, &e.brush, e.pen, width);
            break;
        }
        case DocElement::Kind::Line: {
            // Whole pixels plus a half, as for rectangles, keep thin level and upright lines
            // sharp.
            cairo_move_to(cr, std::trunc(e.x1 * sx + ox) + 0.5, std::trunc(e.y1 * sy + oy) + 0.5);
            cairo_line_to(cr, std::trunc(e.x2 * sx + ox) + 0.5, std::trunc(e.y2 * sy + oy) + 0.5);
            const double width = e.penMm > 0.0001 ? std::floor(e.penMm * 72 / 25.4 + 0.5) : e.pen.width;
            fillAndStroke(cr, nullptr, e.pen, width);
            break;
        }
        case DocElement::Kind::Label: {
            // The centre is left at 0 because paintLabel works from the corner and size alone.
            const Device outer{std::floor(d.x), std::floor(d.y), std::floor(d.w) + 1, std::floor(d.h) + 1, 0, 0};
            paintLabel(cr, e.label, e.labelStyle, e.labelStyle.colour, outer, true);
            break;
        }
        case DocElement::Kind::SkinButton:
            // Without the state asked for the button looks as a plain state button does.
            if (paintSkinButton(cr, e, d, sx, sy, buttonState, depth)) break;
            [[fallthrough]];
        case DocElement::Kind::StateButton: {
            Rgba fill{200 / 255.0, 200 / 255.0, 200 / 255.0, 1}, ink{0, 0, 0, 1};
            if ((e.flags & 0x100) && (e.flags & 0x4)) fill = Rgba{0, 0, 1, 1}, ink = Rgba{1, 1, 1, 1};
            else if (e.flags & 0x100) fill = Rgba{0, 1, 0, 1}, ink = Rgba{1, 1, 1, 1};
            else if (e.flags & 0x4) fill = Rgba{1, 0, 0, 1}, ink = Rgba{1, 1, 1, 1};
            const Device outer{std::floor(d.x), std::floor(d.y), std::floor(d.w) + 1, std::floor(d.h) + 1, 0, 0};
            // Drawn in by half a pixel on each side, so that the one-pixel outline stays within
            // the outer box.
            roundedRectangle(cr, outer.x + 0.5, outer.y + 0.5, outer.w - 1, outer.h - 1, 5);
            Brush brush{fill, 100};
            Pen pen{ink, 100, 1};
            fillAndStroke(cr, &brush, pen, 1);
            TextStyle s;
            s.face = "Arial";
            s.points = 8;
            s.bold = true;
            // The plain button's label keeps its 8 points: it is centred if it fits and starts at
            // the corner if not.
            paintLabel(cr, e.label, s, ink, outer, false);
            break;
        }
        case DocElement::Kind::Mirror: paintMirror(cr, e, sx, sy, ox, oy, depth, buttonState); break;
        case DocElement::Kind::Table: paintTable(cr, e, d, sx, sy, ox, oy); break;
        case DocElement::Kind::Other: break;
    }
}

// The base style for a text element's rich text, whose own attributes are laid over it by
// readRichParagraphs.
TextStyle defaultFontOf(const TiXmlElement* e) {
    TextStyle s;
    // Set from the start, so black holds even if the colour is missing or unreadable;
    // parseHexColour then leaves it alone.
    s.hasColour = true;
    if (const TiXmlElement* f = child(e, "defaultFont")) {
        s.face = text(f, "font");
        s.italic = num(f, "fontStyle", 90) == 93 || num(f, "fontStyle", 90) == 94;
        s.bold = num(f, "fontWeight", 90) == 92;
        s.underline = boolean(f, "fontUnderlined", false);
        const double size = num(f, "fontSize", 0);
        // Without a size the points stay 0 and fontOf falls back to 10.
        if (size > 0) s.points = std::min(size, 1000.0);
        parseHexColour(text(f, "textColour"), &s.colour);
    }
    return s;
}

}  // namespace

// One reader lives for one parse. Nested documents are read through the same object, so a number
// given outside is also known inside, and the other way round for tags that come later.
struct DocumentReader {
    // The first tag with a number is read in full. A later one yields the same object, and
    // whatever else that tag says is not looked at.
    std::map<std::string, std::shared_ptr<DocElement>> shared;  // by "unique"
    std::map<std::string, std::shared_ptr<const Skin>> skins;    // by "unique"

    // Without the child the targets keep their values; with it, a side that is not given becomes
    // 0.
    static void readMargins(const TiXmlElement* m, double* l, double* t, double* r, double* b) {
        if (!m) return;
        *l = std::clamp(num(m, "left", 0), 0.0, 1e5), *t = std::clamp(num(m, "top", 0), 0.0, 1e5);
        *r = std::clamp(num(m, "right", 0), 0.0, 1e5), *b = std::clamp(num(m, "bottom", 0), 0.0, 1e5);
    }

    SkinLayer readLayer(const TiXmlElement* e, const std::string& kind) {
        SkinLayer layer;
        // The names "text" and "custom" have kinds of their own; the third name that readSkin lets
        // through, "animation", is the picture layer.
        layer.kind = kind == "text" ? 2 : kind == "custom" ? 4 : 1;
        if (const TiXmlElement* m = child(e, "content-margins")) {
            readMargins(m, &layer.marginLeft, &layer.marginTop, &layer.marginRight, &layer.marginBottom);
            layer.factorLeft = std::clamp(num(m, "left-factor", 0), 0.0, 1.0);
            layer.factorTop = std::clamp(num(m, "top-factor", 0), 0.0, 1.0);
            layer.factorRight = std::clamp(num(m, "right-factor", 0), 0.0, 1.0);
            layer.factorBottom = std::clamp(num(m, "bottom-factor", 0), 0.0, 1.0);
        }
        layer.horzAlign = std::clamp(num(e, "horzalign", 0), 0.0, 1.0);
        layer.vertAlign = std::clamp(num(e, "vertalign", 0), 0.0, 1.0);
        if (layer.kind == 1) {
            layer.scalingEnabled = boolean(e, "scaling-enabled", true);
            layer.scalingProportional = boolean(e, "scaling-proportional", false);
            layer.scalingMode = text(e, "scaling") == "tile" ? 1 : 0;
            readMargins(child(e, "scale-margins"), &layer.scaleLeft, &layer.scaleTop, &layer.scaleRight, &layer.scaleBottom);
            std::vector<uint8_t> bytes;
            // A picture that cannot be decoded leaves the pointer null, as if none had been given,
            // and the layer then shows the button's own one.
            if (embeddedBytes(e, "attachment-bitmap", bytes, archive)) try {
                    layer.picture = std::make_shared<const Picture>(decodePictureBytes(bytes.data(), bytes.size()));
                } catch (const std::exception&) {
                }
        } else if (layer.kind == 2) {
            layer.font.points = 10;
            if (const TiXmlElement* f = child(e, "font")) {
                layer.font.face = text(f, "name");
                if (num(f, "pointsize", 0) > 0) layer.font.points = std::min(num(f, "pointsize", 0), 1000.0);
                layer.font.italic = num(f, "style", 90) == 93 || num(f, "style", 90) == 94;
                layer.font.bold = num(f, "weight", 90) == 92;
                layer.font.underline = boolean(f, "underlined", false);
            }
            // Colours that are missing keep the layer's defaults: black for text and shadow, white
            // for the halo.
            readColour(e, "color", &layer.colour);
            readColour(e, "shadow-color", &layer.shadow);
            readColour(e, "halo-color", &layer.halo);
            if (const TiXmlElement* o = child(e, "shadow-rel-position"))
                layer.shadowX = std::clamp(num(o, "x", 0), -1e4, 1e4), layer.shadowY = std::clamp(num(o, "y", 0), -1e4, 1e4);
            layer.haloEnabled = boolean(e, "halo-enabled", false);
            layer.multiline = boolean(e, "multiline-enabled", false);
        } else if (const TiXmlElement* shape = child(e, "shape")) {
            // The shape is a full skin and is shared by number like the others; just its "normal"
            // state is used, by shapeMask.
            layer.shape = readSkin(shape);
        }
        return layer;
    }

    // A skin is written once per document; later buttons name it by its number.
    std::shared_ptr<const Skin> readSkin(const TiXmlElement* e) {
        const std::string unique = text(e, "unique");
        // Must come before the look for states, since a later mention may carry the number and
        // nothing else.
        if (!unique.empty() && skins.count(unique)) return skins[unique];
        const TiXmlElement* states = child(e, "states");
        if (!states) return nullptr;
        auto skin = std::make_shared<Skin>();
        for (const TiXmlElement* st = states->FirstChildElement(); st; st = st->NextSiblingElement()) {
            SkinState state;
            // The state's name may stand in an attribute or be the tag itself.
            state.name = st->Attribute("name") ? text(st, "name") : st->Value();
            if (const TiXmlElement* layers = child(st, "layers"))
                for (const TiXmlElement* l = layers->FirstChildElement(); l && state.layers.size() < 64; l = l->NextSiblingElement()) {
                    const std::string kind = l->Value();
                    if (kind == "animation" || kind == "text" || kind == "custom") state.layers.push_back(readLayer(l, kind));
                }
            skin->states.push_back(std::move(state));
        }
        // Entered once it is complete. A shape inside that names this same number does not find
        // the skin, so no skin can come to hold itself.
        if (!unique.empty()) skins[unique] = skin;
        return skin;
    }
    int depth = 0;
    // Borrowed from the caller of parse and used while reading; null when the document has no
    // archive.
    const ResourceArchive* archive = nullptr;
    std::map<std::string, std::shared_ptr<const Picture>> thumbnails;  // by the movie's "unique"

    // A movie is written once per document; later images name it by its number.
    std::shared_ptr<const Picture> movieThumbnail(const TiXmlElement* movie) {
        const std::string unique = text(movie, "unique");
        if (!unique.empty() && thumbnails.count(unique)) return thumbnails[unique];
        std::shared_ptr<const Picture> picture;
        std::vector<uint8_t> bytes;
        // The large picture is tried first. One that is missing or cannot be decoded lets the
        // small one have its turn, and once a picture is there the rest is skipped.
        for (const char* key : {"attachment-thumbnail-large", "attachment-thumbnail"}) {
            if (picture || !embeddedBytes(movie, key, bytes, archive)) continue;
            try {
                picture = std::make_shared<const Picture>(decodePictureBytes(bytes.data(), bytes.size()));
            } catch (const std::exception&) {
            }
        }
        // A failure is not remembered, so a later tag with the same number can still supply the
        // picture.
        if (!unique.empty() && picture) thumbnails[unique] = picture;
        return picture;
    }

    void read(const TiXmlElement* root, GraphicDocument& doc) {
        if (++depth > 16) return;
        if (const TiXmlElement* b = child(root, "bounding-box"))
            doc.m_boundingBox = DocRect{num(b, "x", 0), num(b, "y", 0), num(b, "width", 0), num(b, "height", 0)};
        if (const TiXmlElement* c = child(root, "content-box")) {
            doc.m_contentBox = DocRect{num(c, "x", 0), num(c, "y", 0), num(c, "width", 0), num(c, "height", 0)};
            doc.m_hasContentBox = true;
        }
        for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
            const std::string name = e->Value();
            if (name == "bounding-box" || name == "content-box" || name == "xdata") continue;
            const std::string unique = text(e, "unique");
            // Asked before reading, because a repeated tag may hold little more than its number.
            // The list gets the same object again, not a copy.
            if (!unique.empty() && shared.count(unique)) {
                doc.m_elements.push_back(shared[unique]);
                continue;
            }
            auto element = readElement(e, name);
            if (!element) continue;
            // Entered after readElement is done, so something nested in the element that names the
            // same number does not find it, and no element ends up inside itself.
            if (!unique.empty()) shared[unique] = element;
            doc.m_elements.push_back(element);
        }
        --depth;
    }

    // The fields common to all kinds come first, then those of the tag's own kind. A name it does
    // not know gives an element of kind Other, which keeps its place in the list and paints
    // nothing.
    std::shared_ptr<DocElement> readElement(const TiXmlElement* e, const std::string& name) {
        auto el = std::make_shared<DocElement>();
        if (const TiXmlElement* c = child(e, "center")) el->cx = num(c, "x", 0), el->cy = num(c, "y", 0);
        if (const TiXmlElement* s = child(e, "size")) el->w = num(s, "width", 0), el->h = num(s, "height", 0);
        el->rotation = num(e, "rotation", 0);
        el->mirrorX = boolean(e, "mirror-x", false);
        el->mirrorY = boolean(e, "mirror-y", false);
        el->coloured = boolean(e, "coloured", true);
        el->visible = boolean(e, "visible", true);
        // Pens and brushes the writers leave out are the classes' black ones.
        el->pen = Pen{};
        el->brush = Brush{};
        if (name == "image") {
            el->kind = DocElement::Kind::Image;
            el->picture = readImage(e, archive);
            if (const TiXmlElement* m = child(e, "scale-margins")) {
                // Negative margins would turn the slices of paintImage inside out, so they count
                // as 0.
                el->marginLeft = std::max(0.0, num(m, "left", 0)), el->marginTop = std::max(0.0, num(m, "top", 0));
                el->marginRight = std::max(0.0, num(m, "right", 0)), el->marginBottom = std::max(0.0, num(m, "bottom", 0));
            }
        } else if (name == "text" || name == "text-circle") {
            el->kind = DocElement::Kind::Text;
            std::vector<uint8_t> bytes;
            if (embeddedBytes(e, "attachment-richtextbuffer", bytes, archive))
                el->paragraphs = readRichText(bytes, defaultFontOf(e));
        } else if (name == "shape") {
            el->kind = DocElement::Kind::Shape;
            readPen(e, &el->pen);
            readBrush(e, &el->brush);
            if (const TiXmlElement* g = child(e, "gradient")) {
                readColour(g, "start", &el->gradientStart);
                readColour(g, "end", &el->gradientEnd);
                // The colours are read either way, but the gradient takes effect only when it is
                // marked "ok".
                el->gradient = boolean(g, "ok", false);
            }
            const std::string shape = text(e, "shape");
            // Unknown and missing names give a plain rectangle.
            el->shape = strcasecmp(shape.c_str(), "rounded-rectangle") == 0 ? 1
                        : strcasecmp(shape.c_str(), "ellipse") == 0         ? 2
                        : strcasecmp(shape.c_str(), "free-form") == 0       ? 3
                                                                            : 0;
            el->cornerRadius = num(e, "corner-radius", 5);
            el->penMm = std::clamp(num(e, "pen-width-mm", 0), 0.0, 1000.0);
            // The outline lies two levels down, as points of an inner graphic document. Only their
            // centres are used, and a point without one is skipped.
            if (const TiXmlElement* form = child(e, "free-form"))
                if (const TiXmlElement* points = child(form, "graphic-document"))
                    for (const TiXmlElement* p = points->FirstChildElement("point"); p; p = p->NextSiblingElement("point"))
                        if (const TiXmlElement* c = child(p, "center")) el->points.emplace_back(num(c, "x", 0), num(c, "y", 0));
        } else if (name == "rectangle") {
            el->kind = DocElement::Kind::Rectangle;
            readPen(e, &el->pen);
            readBrush(e, &el->brush);
        } else if (name == "circle") {
            el->kind = DocElement::Kind::Circle;
        } else if (name == "line") {
            el->kind = DocElement::Kind::Line;
            if (const TiXmlElement* s = child(e, "start")) el->x1 = num(s, "x", 0), el->y1 = num(s, "y", 0);
            if (const TiXmlElement* s = child(e, "end")) el->x2 = num(s, "x", 0), el->y2 = num(s, "y", 0);
        } else if (name == "label") {
            el->kind = DocElement::Kind::Label;
            el->label = text(e, "text");
            el->labelStyle.points = 10;
            if (const TiXmlElement* f = child(e, "font")) {
                el->labelStyle.face = text(f, "name");
                if (num(f, "pointsize", 0) > 0) el->labelStyle.points = std::min(num(f, "pointsize", 0), 1000.0);
                el->labelStyle.italic = num(f, "style", 90) == 93 || num(f, "style", 90) == 94;
                el->labelStyle.bold = num(f, "weight", 90) == 92;
                el->labelStyle.underline = boolean(f, "underlined", false);
            }
            readColour(e, "color", &el->labelStyle.colour);
        } else if (name == "state-button") {
            el->kind = DocElement::Kind::StateButton;
            el->label = e->Attribute("label") ? text(e, "label") : "StateButton";
            // A skinned button is a state button of its own type with its skin inside; a disc menu's
            // action button is one too, with the element its custom layers show (a movie's picture).
            const std::string type = text(e, "type");
            const bool action = strcasecmp(type.c_str(), "authed-state-button-action") == 0;
            if (action || strcasecmp(type.c_str(), "skin-button") == 0) {
                el->kind = DocElement::Kind::SkinButton;
                if (!e->Attribute("label")) el->label.clear();
                if (const TiXmlElement* skin = child(e, "skin")) el->skin = readSkin(skin);
                el->picture = readImage(e, archive);
                // The inner element is read only for action buttons. It becomes a nested document,
                // which paintCustomContent fits into the skin's custom layers.
                if (const TiXmlElement* inner = child(e, "element"); action && inner) {
                    el->nested = std::make_shared<GraphicDocument>();
                    read(inner, *el->nested);
                }
            }
        } else if (name == "table" || name == "table-content") {
            el->kind = DocElement::Kind::Table;
            // A table beyond any page (a damaged file) keeps its first thousand rows and columns.
            constexpr size_t kMaxParts = 1000;
            if (const TiXmlElement* rows = child(e, "rows"))
                for (const TiXmlElement* r = rows->FirstChildElement(); r && el->rowHeights.size() < kMaxParts; r = r->NextSiblingElement())
                    el->rowHeights.push_back(std::clamp(num(r, "height", 0), 0.0, 1e6));
            if (const TiXmlElement* cols = child(e, "cols"))
                for (const TiXmlElement* c = cols->FirstChildElement(); c && el->columnWidths.size() < kMaxParts; c = c->NextSiblingElement()) {
                    const char* visible = c->Attribute("visible");
                    // A column without the attribute is shown; one with anything but "true" in it
                    // is hidden.
                    const bool shown = !visible || strcasecmp(visible, "true") == 0;
                    // A hidden column stays in the list with width 0, so that the count of cells
                    // to a row still matches the file's.
                    el->columnWidths.push_back(shown ? std::clamp(num(c, "width", 0), 0.0, 1e6) : 0.0);
                }
            // Must follow both loops above, as the grid takes its size from what they collected.
            el->cells.assign(el->rowHeights.size(), std::vector<DocElement::Cell>(el->columnWidths.size()));
            size_t at = 0;
            if (const TiXmlElement* cells = child(e, "cells"))
                for (const TiXmlElement* c = cells->FirstChildElement(); c; c = c->NextSiblingElement(), ++at) {
                    const size_t cols = el->columnWidths.size();
                    // Guards the division, and drops cells beyond the last row.
                    if (cols == 0 || at / cols >= el->rowHeights.size()) break;
                    // The cells come as one flat list, row by row. With 3 columns the cell at 7
                    // goes to row 7 / 3 = 2 and column 7 % 3 = 1, both counted from 0.
                    DocElement::Cell& cell = el->cells[at / cols][at % cols];
                    std::vector<uint8_t> bytes;
                    // Cells have no default font of their own, so text without attributes comes
                    // out as black 10 point Sans.
                    if (embeddedBytes(c, "attachment-richtextbuffer", bytes, archive)) cell.paragraphs = readRichText(bytes, TextStyle{});
                    cell.margin = std::clamp(num(c, "margin", 0), 0.0, 1e6);
                    const std::string align = text(c, "vertical-align");
                    cell.align = strcasecmp(align.c_str(), "center") == 0 ? 1 : strcasecmp(align.c_str(), "bottom") == 0 ? 2 : 0;
                }
        } else if (name == "animation" && child(e, "movie")) {
            // A disc menu's movie image: the movie's thumbnail on black by its scale mode.
            el->kind = DocElement::Kind::Image;
            el->picture = movieThumbnail(child(e, "movie"));
            const std::string mode = text(e, "scale-mode");
            // A missing or unknown mode fits the picture inside. A value of 0 or more is also what
            // makes paintImage lay the black ground.
            el->movieScale = mode == "scale-fitting" ? 2 : mode == "scale-height" ? 1 : 0;
            if (const TiXmlElement* skin = child(e, "skin")) el->skin = readSkin(skin);
        } else if (name == "mirror") {
            el->kind = DocElement::Kind::Mirror;
            // Without this child nested stays null and paintMirror draws nothing.
            if (const TiXmlElement* d = child(e, "graphic-document")) {
                el->nested = std::make_shared<GraphicDocument>();
                read(d, *el->nested);
            }
        } else {
            el->kind = DocElement::Kind::Other;
        }
        return el;
    }
};

GraphicDocument::GraphicDocument() = default;
GraphicDocument::~GraphicDocument() = default;

// Text that is no XML throws, while damage further in, such as a bad picture or number, merely
// costs that part.
std::shared_ptr<const GraphicDocument> GraphicDocument::parse(const std::string& xml, const ResourceArchive* archive) {
    TiXmlDocument doc;
    parseXmlText(doc, xml);
    if (doc.Error() || !doc.RootElement()) throw std::runtime_error("the graphic document is no XML");
    auto out = std::make_shared<GraphicDocument>();
    // The reader and its maps go when this returns; the elements live on through the shared
    // pointers in the document.
    DocumentReader reader;
    reader.archive = archive;
    reader.read(doc.RootElement(), *out);
    return out;
}

std::shared_ptr<const GraphicDocument> GraphicDocument::parseBase64(const std::string& text,
                                                                    const ResourceArchive* archive) {
    std::vector<uint8_t> bytes;
    // Throws on a foreign character or a cut-off end. What decodes is then handed to parse, which
    // may throw in turn.
    if (!decodeBase64Text(text, bytes)) throw std::runtime_error("the graphic document is no Base64 text");
    return parse(std::string(bytes.begin(), bytes.end()), archive);
}

// Held behind a pointer so that the lock and the zip handle can change while a const archive is
// read.
struct ResourceArchive::Impl {
    std::mutex mutex;  // a zip handle serves one reader at a time
    zip_t* zip = nullptr;
};

std::shared_ptr<const ResourceArchive> ResourceArchive::open(const std::string& path) {
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
    // An archive that cannot be opened gives null, not an exception, and parse accepts null as
    // having no archive.
    if (!zip) return nullptr;
    std::shared_ptr<ResourceArchive> archive(new ResourceArchive);
    archive->m_impl = std::make_unique<Impl>();
    archive->m_impl->zip = zip;
    return archive;
}

ResourceArchive::~ResourceArchive() {
    // Closes the archive without writing anything back, which suits a handle opened for reading.
    if (m_impl && m_impl->zip) zip_discard(m_impl->zip);
}

bool ResourceArchive::read(const std::string& name, std::vector<uint8_t>& out) const {
    // 256 times 2 to the 20th, so 256 MiB for one entry.
    constexpr zip_uint64_t kMaxEntry = zip_uint64_t(256) << 20;
    // Cleared first, so that whichever way it fails the caller is left with an empty vector and
    // not with the entry read before.
    out.clear();
    // Held until the entry is read to its end, as opening, reading and closing it all go through
    // the one handle.
    std::lock_guard lock(m_impl->mutex);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(m_impl->zip, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > kMaxEntry) return false;
    zip_file_t* file = zip_fopen(m_impl->zip, name.c_str(), 0);
    if (!file) return false;
    // The declared size may lie: read in pieces up to the bound.
    uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        const zip_int64_t got = zip_fread(file, chunk, sizeof chunk);
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) break;
        // Tested before the piece is added, so the vector does not grow past the bound.
        if (out.size() + zip_uint64_t(got) > kMaxEntry) {
            ok = false;
            break;
        }
        out.insert(out.end(), chunk, chunk + got);
    }
    zip_fclose(file);
    // Half an entry is worth nothing to a decoder, so a failed read gives back none of it.
    if (!ok) out.clear();
    return ok;
}

// A document without a content box of its own answers with its bounding box.
DocRect GraphicDocument::getContentBox() const { return m_hasContentBox ? m_contentBox : m_boundingBox; }

void GraphicDocument::paint(cairo_t* cr, double sx, double sy, double ox, double oy, const std::string& buttonState) const {
    // In the document's order, so later elements cover earlier ones. The offsets are in device
    // pixels and are added after scaling.
    for (const auto& element : m_elements)
        if (element->visible) paintElement(cr, *element, sx, sy, ox, oy, 0, buttonState);
}

// The document point (sourceX, sourceY) lands on the picture's top left corner: with sourceX 10
// and sx 4 the offset is -40, and 10 * 4 - 40 is 0.
std::shared_ptr<const Picture> renderDocument(const GraphicDocument& document, int width, int height, double sx,
                                              double sy, double sourceX, double sourceY, const std::string& buttonState) {
    auto picture = std::make_shared<Picture>();
    picture->width = std::max(0, width), picture->height = std::max(0, height);
    // Zeros are transparent black, so what no element covers stays clear. The cast comes first so
    // that the product is worked out in size_t and not in int.
    picture->pixels.assign(size_t(picture->width) * picture->height * 4, 0);
    if (width <= 0 || height <= 0 || !std::isfinite(sx) || !std::isfinite(sy)) return picture;
    // Cairo draws straight into the picture's own pixels, so the vector must not be resized while
    // the surface lives. Four bytes to a pixel with packed rows is also what surfaceOf expects of
    // a picture.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(picture->pixels.data(), CAIRO_FORMAT_ARGB32, width,
                                                                   height, width * 4);
    cairo_t* cr = cairo_create(surface);
    document.paint(cr, sx, sy, -sourceX * sx, -sourceY * sy, buttonState);
    cairo_destroy(cr);
    // Flushed and destroyed before the picture is handed out, so that the drawing is complete and
    // nothing still points into its pixels.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return picture;
}

// White space and '=' are skipped wherever they stand, so broken lines and missing padding do no
// harm. A character foreign to the alphabet fails the whole text and empties the output.
bool decodeBase64Text(const std::string& text, std::vector<uint8_t>& out) {
    out.clear();
    out.reserve(text.size() * 3 / 4);
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else if (c == '=' || c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        else {
            out.clear();
            return false;
        }
        // Each character adds 6 bits at the low end.
        bits = bits << 6 | uint32_t(v);
        // Four characters make 24 bits, which are three bytes: "TWFu" gives "Man".
        if (++count == 4) {
            out.push_back(uint8_t(bits >> 16)), out.push_back(uint8_t(bits >> 8)), out.push_back(uint8_t(bits));
            bits = 0, count = 0;
        }
    }
    // A single character left over holds 6 bits, too few for a byte, so the text must have been
    // cut off.
    if (count == 1) {
        out.clear();
        return false;
    }
    // Two characters hold 12 bits, of which the low 4 are filler. "TQ" is 19 and 16, together
    // 1232, and 1232 >> 4 is 77, the letter M.
    if (count == 2) out.push_back(uint8_t(bits >> 4));
    // Three characters hold 18 bits with 2 of filler. "TWE" comes to 79236: shifted by 10 it gives
    // 77, and shifted by 2 its low byte is 97, so "Ma".
    if (count == 3) out.push_back(uint8_t(bits >> 10)), out.push_back(uint8_t(bits >> 2));
    return true;
}

}  // namespace quillmere::core
