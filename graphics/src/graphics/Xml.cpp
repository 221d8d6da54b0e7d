/*
 * Reads and writes the values of graphic XML. Scalars go through readString and writeString as
 * attributes; compound values add a child element named by the key and put their parts on it,
 * nesting further for the colour of a brush or the ends of a fill. The compound readers return
 * whether the child exists, not whether its parts were present or well-formed. Scalar writers
 * replace an attribute, but compound writers append a new child each time and findChild returns
 * the first match, so a key should be written once per node.
 */
#include "graphics/Xml.h"

#include <cerrno>
#include <climits>
#include <algorithm>
#include <cstdlib>

#include "graphics/Helpers.h"
#include "graphics/WxText.h"

namespace graphics::xml {

wxXmlNode* findChild(const wxXmlNode* node, const wxString& name) {
    // Accepting null lets the result of one lookup serve as the node of the next.
    if (!node) return nullptr;
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        if (child->GetName().IsSameAs(name, false)) return child;
    return nullptr;
}

wxXmlNode* appendElement(wxXmlNode* parent, const wxString& name) {
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    // The parent now owns the node and deletes it with its other children; callers only borrow the
    // pointer.
    parent->AddChild(node);
    return node;
}

wxXmlNode* appendCDataNode(wxXmlNode* parent, const wxString& name) {
    // The name becomes the node's name; its content starts empty and is left to the caller.
    auto* node = new wxXmlNode(wxXML_CDATA_SECTION_NODE, name);
    parent->AddChild(node);
    return node;
}

bool readString(const wxXmlNode* node, const wxString& name, wxString* out) {
    if (!node || !node->HasAttribute(name)) return false;
    *out = node->GetAttribute(name);
    return true;
}

// Stores what strtol could read, but returns true only if the whole text was a number: "12" gives
// 12 and true, "12px" gives 12 and false, "abc" gives 0 and false. The compound readers below
// ignore the result and use the stored value.
bool readInt(const wxXmlNode* node, const wxString& name, int* out) {
    wxString text;
    if (!readString(node, name, &text)) return false;
    const std::string s = text.utf8_string();
    // strtol reports overflow through errno and never clears it, so an earlier ERANGE would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    // A value beyond int is malformed, not wrapped.
    if (errno == ERANGE || v > INT_MAX || v < INT_MIN) {
        *out = 0;
        return false;
    }
    *out = int(v);
    return !s.empty() && end && *end == '\0';
}

bool readInt64(const wxXmlNode* node, const wxString& name, int64_t* out) {
    wxString text;
    if (!readString(node, name, &text)) return false;
    *out = vesk::String::toInt64(fromWx(text));
    return true;
}

bool readDouble(const wxXmlNode* node, const wxString& name, double* out) {
    wxString text;
    // Empty text fails before parseNumber is reached and leaves the output alone.
    if (!readString(node, name, &text) || text.empty()) return false;
    return parseNumber(text, out, -1, -1);
}

// Returns the value read, so false means either absent or not "true"; the output is untouched only
// when absent. "TRUE" counts as true, "1" does not.
bool readBool(const wxXmlNode* node, const wxString& name, bool* out) {
    wxString text;
    if (!readString(node, name, &text)) return false;
    *out = text.IsSameAs("true", false);
    return *out;
}

void writeString(wxXmlNode* node, const wxString& name, const wxString& text) {
    // AddAttribute would add a second attribute of the same name, so the old one goes first. With
    // an empty text this is a plain removal.
    if (node->HasAttribute(name)) node->DeleteAttribute(name);
    if (!text.empty()) node->AddAttribute(name, text);
}

void writeInt(wxXmlNode* node, const wxString& name, int value) { writeString(node, name, wxString::Format("%d", value)); }

void writeInt64(wxXmlNode* node, const wxString& name, int64_t value) {
    writeString(node, name, toWx(vesk::String::fromInt64(value)));
}

void writeDouble(wxXmlNode* node, const wxString& name, double value) {
    wxString text = toWx(vesk::String::fromDouble(value));
    // Whether the text holds the locale's decimal sign or a comma, the file gets a point: "2,5" is
    // stored as "2.5".
    text.Replace(getDecimalPoint(), ".");
    text.Replace(",", ".");
    writeString(node, name, text);
}

void writeBool(wxXmlNode* node, const wxString& name, bool value) { writeString(node, name, value ? "true" : "false"); }

bool readColour(const wxXmlNode* node, const wxString& key, wxColour* out) {
    const wxXmlNode* child = findChild(node, key);
    if (!child) return false;
    // Absent channels stay 0, alpha included. Only the low eight bits of each are kept below: 300
    // becomes 44 and -1 becomes 255.
    int r = 0, g = 0, b = 0, a = 0;
    readInt(child, "red", &r);
    readInt(child, "green", &g);
    readInt(child, "blue", &b);
    readInt(child, "alpha", &a);
    *out = wxColour((unsigned char)(r & 255), (unsigned char)(g & 255), (unsigned char)(b & 255),
                    (unsigned char)(a & 255));
    return true;
}

bool readColourFill(const wxXmlNode* node, const wxString& key, CColourFill* out) {
    const wxXmlNode* child = findChild(node, key);
    if (!child) return false;
    // Parts missing from the child leave the caller's fill as it was.
    readColour(child, "start", &out->colour1);
    readColour(child, "end", &out->colour2);
    readBool(child, "ok", &out->enabled);
    return true;
}

namespace {

// Style numbers wx knows; any other number read from a file becomes solid. Stipple (110) needs a
// bitmap graphic XML never carries, for brushes and pens alike: solid too.
int knownBrushStyle(int style) {
    // 111 to 116 are the hatches; a dash number that only a pen can use, such as 101, falls to
    // solid.
    return style == wxBRUSHSTYLE_SOLID || style == wxBRUSHSTYLE_TRANSPARENT || (style >= 111 && style <= 116)
               ? style
               : int(wxBRUSHSTYLE_SOLID);
}

int knownPenStyle(int style) {
    // Pens also take the dashes between 101 and 105; 107 to 110 lie between the two ranges and
    // become solid.
    return (style >= 100 && style <= 106) || (style >= 111 && style <= 116) ? style : int(wxPENSTYLE_SOLID);
}

}  // namespace

// Without "style" a brush is solid and a pen solid of width 1: what the writers store for defaults.
bool readBrush(const wxXmlNode* node, const wxString& key, wxBrush* out) {
    const wxXmlNode* child = findChild(node, key);
    if (!child) return false;
    wxColour colour;
    readColour(child, "color", &colour);
    int style = wxBRUSHSTYLE_SOLID;
    // The file can hold any integer, so the number is narrowed to a known style before the cast
    // below.
    readInt(child, "style", &style);
    *out = wxBrush(colour, wxBrushStyle(knownBrushStyle(style)));
    return true;
}

bool readPen(const wxXmlNode* node, const wxString& key, wxPen* out) {
    const wxXmlNode* child = findChild(node, key);
    if (!child) return false;
    wxColour colour;
    readColour(child, "color", &colour);
    int style = wxPENSTYLE_SOLID, width = 1;
    readInt(child, "style", &style);
    // A missing width stays 1; a negative one is raised to 0 below.
    readInt(child, "width", &width);
    *out = wxPen(colour, std::max(width, 0), wxPenStyle(knownPenStyle(style)));
    return true;
}

// Any style other than italic and slant is stored as normal.
int fontStyleToXml(wxFontStyle style) {
    return style == wxFONTSTYLE_ITALIC ? 93 : style == wxFONTSTYLE_SLANT ? 94 : 90;
}

wxFontStyle fontStyleFromXml(int value) {
    return value == 93 ? wxFONTSTYLE_ITALIC : value == 94 ? wxFONTSTYLE_SLANT : wxFONTSTYLE_NORMAL;
}

// Sorts wx's numeric weights into three bands, so a round trip can change them: 600 is stored as
// 92 and read back as 700, 500 as 90 and read back as 400, 200 as 91 and read back as 300.
int fontWeightToXml(wxFontWeight weight) {
    const int w = int(weight);
    return w >= 550 ? 92 : w <= 350 ? 91 : 90;
}

wxFontWeight fontWeightFromXml(int value) {
    return value == 92 ? wxFONTWEIGHT_BOLD : value == 91 ? wxFONTWEIGHT_LIGHT : wxFONTWEIGHT_NORMAL;
}

bool readFont(const wxXmlNode* node, const wxString& key, wxFont* out) {
    const wxXmlNode* child = findChild(node, key);
    if (!child) return false;
    wxString face;
    // The zeros match no stored style or weight number, so an absent one becomes normal.
    int size = 0, style = 0, weight = 0;
    bool underlined = false;
    readString(child, "name", &face);
    readInt(child, "pointsize", &size);
    readInt(child, "style", &style);
    readInt(child, "weight", &weight);
    readBool(child, "underlined", &underlined);
    // The setters need a valid font, so an unset one first takes wxNORMAL_FONT, whose size then
    // stands if the XML gives no usable one.
    if (!out->IsOk()) *out = *wxNORMAL_FONT;
    out->SetFaceName(face);
    // wx refuses sizes below 1; such a size keeps the font's own.
    if (size > 0) out->SetPointSize(size);
    out->SetStyle(fontStyleFromXml(style));
    out->SetWeight(fontWeightFromXml(weight));
    out->SetUnderlined(underlined);
    return true;
}

bool readPoint(const wxXmlNode* node, const wxString& key, wxPoint* out) {
    const wxXmlNode* child = findChild(node, key);
    if (!child) return false;
    // An absent coordinate keeps what the caller had in the point, which so acts as the default;
    // the rectangle and margin readers work alike.
    readInt(child, "x", &out->x);
    readInt(child, "y", &out->y);
    return true;
}

bool readPointD(const wxXmlNode* node, const wxString& key, CPointD* out) {
    const wxXmlNode* child = findChild(node, key);
    if (!child) return false;
    readDouble(child, "x", &out->x);
    readDouble(child, "y", &out->y);
    return true;
}

bool readRectD(const wxXmlNode* node, const wxString& key, CRectD* out) {
    const wxXmlNode* child = findChild(node, key);
    if (!child) return false;
    readDouble(child, "x", &out->x);
    readDouble(child, "y", &out->y);
    readDouble(child, "width", &out->width);
    readDouble(child, "height", &out->height);
    return true;
}

bool readScaleMargins(const wxXmlNode* node, const wxString& key, CScaleMargins* out) {
    const wxXmlNode* child = findChild(node, key);
    if (!child) return false;
    readDouble(child, "left", &out->left);
    readDouble(child, "top", &out->top);
    readDouble(child, "right", &out->right);
    readDouble(child, "bottom", &out->bottom);
    readDouble(child, "left-factor", &out->leftFactor);
    readDouble(child, "top-factor", &out->topFactor);
    readDouble(child, "right-factor", &out->rightFactor);
    readDouble(child, "bottom-factor", &out->bottomFactor);
    return true;
}

bool readFileName(const wxXmlNode* node, const wxString& key, wxFileName* out) {
    const wxXmlNode* child = findChild(node, key);
    if (!child) return false;
    // Either part may be absent and is then empty; wxFileName joins the two and splits off the
    // extension again.
    wxString path, name;
    readString(child, "path", &path);
    readString(child, "name", &name);
    *out = wxFileName(path, name);
    return true;
}

void writeColour(wxXmlNode* node, const wxString& key, const wxColour& colour) {
    wxXmlNode* child = appendElement(node, key);
    // An invalid colour has no channels to ask for and is written as four zeros, which read back
    // as a valid, fully transparent black.
    const bool ok = colour.IsOk();
    writeInt(child, "red", ok ? colour.Red() : 0);
    writeInt(child, "green", ok ? colour.Green() : 0);
    writeInt(child, "blue", ok ? colour.Blue() : 0);
    writeInt(child, "alpha", ok ? colour.Alpha() : 0);
}

void writeColourFill(wxXmlNode* node, const wxString& key, const CColourFill& fill) {
    wxXmlNode* child = appendElement(node, key);
    writeColour(child, "start", fill.colour1);
    writeColour(child, "end", fill.colour2);
    writeBool(child, "ok", fill.enabled);
}

void writeBrush(wxXmlNode* node, const wxString& key, const wxBrush& brush) {
    wxXmlNode* child = appendElement(node, key);
    // An invalid brush is stored as solid with those four zeros.
    writeColour(child, "color", brush.IsOk() ? brush.GetColour() : wxColour());
    writeInt(child, "style", brush.IsOk() ? int(brush.GetStyle()) : int(wxBRUSHSTYLE_SOLID));
}

void writePen(wxXmlNode* node, const wxString& key, const wxPen& pen) {
    wxXmlNode* child = appendElement(node, key);
    writeColour(child, "color", pen.IsOk() ? pen.GetColour() : wxColour());
    writeInt(child, "style", pen.IsOk() ? int(pen.GetStyle()) : int(wxPENSTYLE_SOLID));
    // The values for an invalid pen equal those readPen assumes for absent attributes.
    writeInt(child, "width", pen.IsOk() ? pen.GetWidth() : 1);
}

void writeFont(wxXmlNode* node, const wxString& key, const wxFont& font) {
    wxXmlNode* child = appendElement(node, key);
    // Same fallback as in readFont: an unset font is written with the attributes of wxNORMAL_FONT.
    const wxFont f = font.IsOk() ? font : *wxNORMAL_FONT;
    writeString(child, "name", f.GetFaceName());
    writeInt(child, "pointsize", f.GetPointSize());
    writeInt(child, "style", fontStyleToXml(f.GetStyle()));
    writeInt(child, "weight", fontWeightToXml(f.GetWeight()));
    writeBool(child, "underlined", f.GetUnderlined());
}

void writePoint(wxXmlNode* node, const wxString& key, const wxPoint& point) {
    wxXmlNode* child = appendElement(node, key);
    writeInt(child, "x", point.x);
    writeInt(child, "y", point.y);
}

void writePointD(wxXmlNode* node, const wxString& key, const CPointD& point) {
    wxXmlNode* child = appendElement(node, key);
    writeDouble(child, "x", point.x);
    writeDouble(child, "y", point.y);
}

void writeRectD(wxXmlNode* node, const wxString& key, const CRectD& rect) {
    // The attribute names must match readRectD; CRectXData stores its rectangle through this pair.
    wxXmlNode* child = appendElement(node, key);
    writeDouble(child, "x", rect.x);
    writeDouble(child, "y", rect.y);
    writeDouble(child, "width", rect.width);
    writeDouble(child, "height", rect.height);
}

void writeScaleMargins(wxXmlNode* node, const wxString& key, const CScaleMargins& m) {
    wxXmlNode* child = appendElement(node, key);
    writeDouble(child, "left", m.left);
    writeDouble(child, "top", m.top);
    writeDouble(child, "right", m.right);
    writeDouble(child, "bottom", m.bottom);
    // readScaleMargins looks up the same hyphenated names; a change on one side alone would leave
    // the caller's factors in place on reading.
    writeDouble(child, "left-factor", m.leftFactor);
    writeDouble(child, "top-factor", m.topFactor);
    writeDouble(child, "right-factor", m.rightFactor);
    writeDouble(child, "bottom-factor", m.bottomFactor);
}

void writeFileName(wxXmlNode* node, const wxString& key, const wxFileName& name) {
    wxXmlNode* child = appendElement(node, key);
    // Without the volume flag GetPath would drop a drive letter. An empty path writes no attribute
    // and reads back as empty.
    writeString(child, "path", name.GetPath(wxPATH_GET_VOLUME, wxPATH_NATIVE));
    writeString(child, "name", name.GetFullName());
}

}  // namespace graphics::xml
