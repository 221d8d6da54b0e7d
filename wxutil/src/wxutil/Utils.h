// The wx utilities (wxutil): the application base, localised wx strings, drawing and number helpers
// that the wx areas share.
//
// Helpers the whole wx side shares: XML attributes with defaults, DPI scaling, number and duration
// texts, wildcards, splitting, URIs, unpadded Base64, cleaned file paths and window icons.
#pragma once

#include <vector>

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/gdicmn.h>
#include <wx/stream.h>
#include <wx/string.h>
#include <wx/xml/xml.h>

#include "vesk/Icon.h"
#include "vesk/Object.h"
#include "vesk/URI.h"

class wxTopLevelWindow;
class wxWindow;

namespace wxutil {

wxString getXmlProperty(const wxXmlNode* node, const wxString& name, const wxString& defaultValue);
bool getXmlBoolProperty(const wxXmlNode* node, const wxString& name, bool defaultValue);
// Leading digits count as atoi reads them; a number out of the int range saturates.
int getXmlIntProperty(const wxXmlNode* node, const wxString& name, int defaultValue);
// A malformed value raises the foundation's parse error.
double getXmlDoubleProperty(const wxXmlNode* node, const wxString& name, double defaultValue);
void setXmlProperty(wxXmlNode* node, const wxString& name, const wxString& value);
void setXmlBoolProperty(wxXmlNode* node, const wxString& name, bool value);
void setXmlIntProperty(wxXmlNode* node, const wxString& name, int value);
wxXmlNode* findXmlChild(const wxXmlNode* node, const wxString& name);
// Appends to the vector; an empty name takes every child element.
void findXmlChildren(const wxXmlNode* node, const wxString& name, std::vector<wxXmlNode*>& children);
wxXmlNode* appendXmlChild(wxXmlNode* parent, wxXmlNode* child);

// pixels × DPI / 96, truncated.
int scaleByDPI(int pixels);
wxString makeWildcard(const wxArrayString& extensions);
// "%f" with a point as the decimal separator, whatever the locale.
wxString doubleToString(double value);
wxString decimalSeparator();
wxString intToString(int value);
double stringToDouble(const wxString& text, double defaultValue);
long stringToLong(const wxString& text, long defaultValue);
// mm:ss, or hh:mm:ss from one hour on.
wxString formatDuration(int seconds);
void splitString(const wxString& text, wxArrayString& out, const wxString& delimiters);
// A list of terminated wide texts ended by an empty one; null gives an empty array.
void splitMultiString(const wchar_t* list, wxArrayString& out);
wxString pathToURI(const wxString& path);
void encodeBase64(wxInputStream& in, wxString& out);
// True only when the path needed no change.
bool sanitizeFilePath(const wxString& path, wxFileName& out);
vesk::P<vesk::IIcon> createIcon(const vesk::IURI& uri, int width, int height);
void setWindowIconFromModule(wxTopLevelWindow* window);
// Puts a top-level window centred on the window its reference lies in (the reference's own top-level
// window, not the reference's place inside it), or on the display when that is not shown, and whole on the
// display's work area (made smaller when it is larger). The move is made even where wx believes the window
// stands already: a window shown before may have been placed by the window manager since.
void placeCentredOn(wxWindow* window, wxWindow* reference);
// A shown top-level window's place with the window manager's frame, as the display has it (wx's own idea of
// it may leave out the frame); the window's rectangle as wx has it otherwise.
wxRect frameRectOf(wxWindow* window);

}  // namespace wxutil
