// Values of graphic XML: scalars as attributes, compound values as child elements named by their key.
#pragma once

#include <wx/brush.h>
#include <wx/filename.h>
#include <wx/font.h>
#include <wx/pen.h>
#include <wx/xml/xml.h>

#include <cstdint>

#include "graphics/Geometry.h"

namespace graphics::xml {

// Why a text did not load as a tree: the parser's line and error code, or a nesting beyond the bound.
struct SXmlLoadFailure {
    long line = 0;
    int code = 0;
    bool tooDeep = false;
};

// The root element of the text as wxXmlDocument::Load gives it (elements with their attributes in order
// and their line, text without the nodes of white space alone, CDATA sections, comments, processing
// instructions), in time linear in the text's length: wx adds every piece of a text to the node's whole
// content so far. False when the text is not well-formed or nests deeper than maxDepth.
bool loadXmlTree(const char* data, size_t size, int maxDepth, wxXmlDocument& document,
                 SXmlLoadFailure* failure = nullptr);

// The first child of any kind whose name equals the name ignoring case.
wxXmlNode* findChild(const wxXmlNode* node, const wxString& name);
wxXmlNode* appendElement(wxXmlNode* parent, const wxString& name);
wxXmlNode* appendCDataNode(wxXmlNode* parent, const wxString& name);

// Readers leave the output unchanged and answer false when the value is absent.
bool readString(const wxXmlNode* node, const wxString& name, wxString* out);
bool readInt(const wxXmlNode* node, const wxString& name, int* out);
// Raises the foundation's parse error on a malformed text.
bool readInt64(const wxXmlNode* node, const wxString& name, int64_t* out);
bool readDouble(const wxXmlNode* node, const wxString& name, double* out);
bool readBool(const wxXmlNode* node, const wxString& name, bool* out);
// An empty text leaves the attribute absent.
void writeString(wxXmlNode* node, const wxString& name, const wxString& text);
void writeInt(wxXmlNode* node, const wxString& name, int value);
void writeInt64(wxXmlNode* node, const wxString& name, int64_t value);
// "%g" with "." whatever the locale.
void writeDouble(wxXmlNode* node, const wxString& name, double value);
void writeBool(wxXmlNode* node, const wxString& name, bool value);

bool readColour(const wxXmlNode* node, const wxString& key, wxColour* out);
bool readColourFill(const wxXmlNode* node, const wxString& key, CColourFill* out);
bool readBrush(const wxXmlNode* node, const wxString& key, wxBrush* out);
bool readPen(const wxXmlNode* node, const wxString& key, wxPen* out);
bool readFont(const wxXmlNode* node, const wxString& key, wxFont* out);
bool readPoint(const wxXmlNode* node, const wxString& key, wxPoint* out);
bool readPointD(const wxXmlNode* node, const wxString& key, CPointD* out);
bool readRectD(const wxXmlNode* node, const wxString& key, CRectD* out);
bool readScaleMargins(const wxXmlNode* node, const wxString& key, CScaleMargins* out);
bool readFileName(const wxXmlNode* node, const wxString& key, wxFileName* out);
void writeColour(wxXmlNode* node, const wxString& key, const wxColour& colour);
void writeColourFill(wxXmlNode* node, const wxString& key, const CColourFill& fill);
void writeBrush(wxXmlNode* node, const wxString& key, const wxBrush& brush);
void writePen(wxXmlNode* node, const wxString& key, const wxPen& pen);
void writeFont(wxXmlNode* node, const wxString& key, const wxFont& font);
void writePoint(wxXmlNode* node, const wxString& key, const wxPoint& point);
void writePointD(wxXmlNode* node, const wxString& key, const CPointD& point);
void writeRectD(wxXmlNode* node, const wxString& key, const CRectD& rect);
void writeScaleMargins(wxXmlNode* node, const wxString& key, const CScaleMargins& margins);
void writeFileName(wxXmlNode* node, const wxString& key, const wxFileName& name);

// Graphic XML keeps the old font numbers: styles 90 normal, 93 italic, 94 slant; weights 90 normal,
// 91 light, 92 bold.
int fontStyleToXml(wxFontStyle style);
wxFontStyle fontStyleFromXml(int value);
int fontWeightToXml(wxFontWeight weight);
wxFontWeight fontWeightFromXml(int value);

}  // namespace graphics::xml
