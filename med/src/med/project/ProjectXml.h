// The value forms of the project file: decimals "%f" and integers "%d" whatever the locale, booleans,
// colours, file URIs, and the element helpers its writer and reader share.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <wx/colour.h>
#include <wx/filename.h>
#include <wx/string.h>
#include <wx/xml/xml.h>

namespace med::projectxml {

wxString decimalText(double value);
wxString integerText(int value);
inline wxString booleanText(bool value) { return value ? wxS("true") : wxS("false"); }
// "#RRGGBB"; empty for a colour that is not set.
wxString htmlColourText(const wxColour& colour);
// The colour database's name when it has one, else "rgb(r, g, b)"; empty for a colour that is not set.
wxString cssColourText(const wxColour& colour);
// Any text the toolkit's colour parser takes; a colour that is not set for any other.
wxColour colourFromText(const wxString& text);
wxString fileUriText(const wxFileName& file);
wxFileName fileOfUriText(const wxString& uriText);

// An autosave names the project file whose work it holds, as a file URI in the root's "projectfile" (readers
// ignore attributes they do not know). The text as the writer made it, with that attribute added.
wxString withProjectFileNamed(const wxString& xml, const wxFileName& project);
// The project file the text's root names that way; an empty name when it names none.
wxFileName projectFileNamedIn(const wxString& xml);

// Replaces an attribute of that name.
void setAttribute(wxXmlNode* node, const wxString& name, const wxString& value);
// The same for an ASCII name, made without the locale's conversion.
void setAttribute(wxXmlNode* node, const char* name, const wxString& value);
// Appends a new element as the last child.
wxXmlNode* appendElement(wxXmlNode* parent, const wxString& name);
// The first child element of exactly that name, or null.
wxXmlNode* firstChildElement(const wxXmlNode* parent, const wxString& name);

// Where an attribute stands, for a message: "Line 12, duration="abc"".
wxString attributePlace(const wxXmlNode* node, const wxString& name, const wxString& value);
// A present decimal that is not a finite number raises the foundation's parse error, whose text names the
// line, the attribute and its value.
double readDecimal(const wxXmlNode* node, const wxString& name, double defaultValue);
// Optional sign and the leading digits; no digits read as 0, a run beyond 32 bits as the largest value.
int parseInteger(const wxString& text);
int readInteger(const wxXmlNode* node, const wxString& name, int defaultValue);
// "true" in any letter case.
bool readBoolean(const wxXmlNode* node, const wxString& name, bool defaultValue);
wxString readText(const wxXmlNode* node, const wxString& name, const wxString& defaultValue = wxString());
// The same for an ASCII name, which is compared as it stands: reading a large project made a wide
// string of every attribute name it looked up.
wxXmlNode* firstChildElement(const wxXmlNode* parent, const char* name);
double readDecimal(const wxXmlNode* node, const char* name, double defaultValue);
int readInteger(const wxXmlNode* node, const char* name, int defaultValue);
bool readBoolean(const wxXmlNode* node, const char* name, bool defaultValue);
wxString readText(const wxXmlNode* node, const char* name, const wxString& defaultValue = wxString());
// The decimal of a whole text; raises the parse error as readDecimal.
double parseDecimal(const wxString& text);

// Drops from every attribute and text of the tree the characters XML 1.0 cannot hold.
void dropUnwritableCharacters(wxXmlNode* node);

// The bytes wxXmlDocument::Save (UTF-8 file encoding, this indent step) writes for the document, made
// in one pass: wx converts every name, value and space through the character set one piece at a time.
// As there, a piece holding a character UTF-8 cannot carry ends the writing and the result is false.
bool xmlDocumentBytes(const wxXmlDocument& document, int indentStep, std::string& bytes);
// The tree's longest chain of nested elements is at most maxDepth and the text is well-formed.
// reason, when given, receives the parser's words for a refusal.
bool isWellFormedWithinDepth(const char* data, size_t size, int maxDepth, std::string* reason = nullptr);
// The root element of the text as wxXmlDocument::Load gives it, in time linear in the text's length; false, with
// reason as above, when the text is not well-formed or nests deeper.
bool loadXmlDocument(const char* data, size_t size, int maxDepth, wxXmlDocument& document,
                     std::string* reason = nullptr);

// The parts of a project's tree by name, below its root: "tracks/picture", "tracks/picture/@rotation", a
// setting by its key ("settings/setting[@key='pictureduration']"). Those of a file that its text as the
// program writes it back lacks are what a save would lose.
std::set<wxString> partNames(const wxXmlNode* root);
// The names of the first that the second lacks, in order.
std::vector<wxString> partsMissingFrom(const std::set<wxString>& read, const std::set<wxString>& written);

// The largest project file the program reads.
constexpr uint64_t kMaxProjectBytes = uint64_t(64) << 20;

// The text of a project file's bytes, read as its byte-order mark or its declaration's encoding says
// (UTF-8 when neither does; UTF-16, ISO-8859-1, ISO-8859-15, Windows-1252 and ASCII besides). Text
// decoded from another encoding than UTF-8 loses its declaration, which no longer tells its encoding.
// False, with the reason in the user's words, when the bytes are not of that encoding or the encoding
// is none the program reads.
bool decodeProjectBytes(const std::string& bytes, wxString& text, wxString& reason);

}  // namespace med::projectxml
