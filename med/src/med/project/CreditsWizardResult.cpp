/*
 * Holds the settings and pages of one credits set and turns them into an XML element and back.
 * writeXml puts the settings into attributes and the pages under "documents", and readXml takes
 * the same attributes in turn and raises a CError where a required one is absent. m_background
 * decides which further attributes count: the picture address for 0, the colour for 0 to 2. The
 * background setters keep the file and the address text that could not be read in step, since
 * writeXml chooses between these two.
 */
#include "med/project/CreditsWizardResult.h"

#include <cmath>

#include "graphics/Resources.h"
#include "wxutil/EditorError.h"
#include "med/project/ProjectXml.h"
#include "vesk/Exception.h"

namespace med {

using namespace projectxml;

namespace {

// Marked noreturn because it always throws, so readXml goes on after a failed check without a
// return of its own.
[[noreturn]] void fail(const char* text) { throw CError(CError::kXmlError, text); }

// A missing attribute reads as the default; a present one as it stands, even when empty.
wxString attribute(const wxXmlNode* element, const char* name, const wxString& missing = wxString()) {
    wxString value;
    return element->GetAttribute(name, &value) ? value : missing;
}

// Anything but a finite number of 0 or more gives the default length.
double durationOfText(wxString text) {
    // A decimal comma is taken as a point, so "2,5" gives 2.5. "-1" parses but is below 0 and
    // gives 30.
    text.Replace(",", ".");
    try {
        const double value = parseDecimal(text);
        return std::isfinite(value) && value >= 0 ? value : 30.0;
    } catch (const vesk::CParseError&) {
        return 30.0;
    }
}

}  // namespace

// The base is built afresh instead of being copied from the other object. A new field must be
// added to this list by hand, or the copy silently keeps its default.
CCreditsWizardResult::CCreditsWizardResult(const CCreditsWizardResult& other)
    : vesk::CObject(),
      m_type(other.m_type),
      m_direction(other.m_direction),
      m_background(other.m_background),
      m_imageFile(other.m_imageFile),
      m_unreadImageUri(other.m_unreadImageUri),
      m_colour(other.m_colour),
      m_duration(other.m_duration),
      m_bFadeInOut(other.m_bFadeInOut),
      m_position(other.m_position) {
    for (const auto& document : other.m_documents) m_documents.push_back(document->clone());
}

// The kept address text is dropped, or writeXml would store the old address whenever the new file
// has an empty path.
void CCreditsWizardResult::setImageBackground(const wxFileName& file) {
    m_background = 0;
    m_imageFile = file;
    m_unreadImageUri.clear();
}

// The picture file stays in memory but is not written, since "imageuri" belongs to background 0.
void CCreditsWizardResult::setColourBackground(const wxColour& colour) {
    m_background = 1;
    m_colour = colour;
}

void CCreditsWizardResult::setGradientBackground(const wxColour& colour, const wxFileName& file) {
    m_background = 2;
    m_colour = colour;
    m_imageFile = file;
    m_unreadImageUri.clear();
}

void CCreditsWizardResult::writeXml(wxXmlNode* element) const {
    static const char* const backgrounds[4] = {"bt_image", "bt_singlecolor", "bt_gradient", "bt_transparent"};
    static const char* const positions[3] = {"cp_begin", "cp_end", "cp_timestamp"};
    setAttribute(element, "type", m_type == 1 ? "ct_fading" : "ct_scrolling");
    // Numbers outside 0 to 2 share the last entry, so 3 and a stray 7 both give "bt_transparent"
    // and the index stays inside the table.
    setAttribute(element, "background", backgrounds[m_background >= 0 && m_background < 3 ? m_background : 3]);
    setAttribute(element, "direction", m_direction == 1 ? "cd_topToBottom" : "cd_bottomToTop");
    setAttribute(element, "position", positions[m_position == 1 || m_position == 2 ? m_position : 0]);
    setAttribute(element, "duration", decimalText(m_duration));
    setAttribute(element, "fadeinout", booleanText(m_bFadeInOut));
    // A picture address that gave no file on reading goes out unchanged. An empty "imageuri" would
    // make readXml fail for the whole credits set.
    if (m_background == 0)
        setAttribute(element, "imageuri",
                     m_imageFile.GetFullPath().empty() && !m_unreadImageUri.empty() ? m_unreadImageUri
                                                                                     : fileUriText(m_imageFile));
    if (m_background >= 0 && m_background <= 2) setAttribute(element, "color", htmlColourText(m_colour));
    // Appended even when there are no pages, because readXml raises an error without this element.
    wxXmlNode* documents = appendElement(element, "documents");
    for (const auto& document : m_documents) {
        wxXmlNode* node = appendElement(documents, "document");
        // Each page gets a store of its own, here and in readXml, so no page depends on the
        // resources of another.
        auto store = vesk::create<graphics::CBase64Resources>();
        document->writeXml(node, store.get());
    }
}

void CCreditsWizardResult::readXml(const wxXmlNode* element) {
    const wxString type = attribute(element, "type");
    if (type.empty()) fail("CCreditsWizardResult: no type was set for credits page");
    // Text other than "ct_fading" counts as scrolling; only a missing or empty type is an error.
    m_type = type == "ct_fading" ? 1 : 0;

    // A missing attribute becomes "0.0" and so a duration of 0, while a negative one becomes 30.
    m_duration = durationOfText(attribute(element, "duration", "0.0"));
    m_bFadeInOut = attribute(element, "fadeinout", "false") == "true";

    const wxString position = attribute(element, "position");
    if (position.empty()) fail("CCreditsWizardResult: no position for credits page");
    m_position = position == "cp_end" ? 1 : position == "cp_timestamp" ? 2 : 0;

    const wxString background = attribute(element, "background");
    if (background.empty()) fail("CCreditsWizardResult: no backgroundtype was set for credits page");
    // An unknown name falls through to 3, transparent, which needs neither a picture nor a colour
    // below.
    m_background = background == "bt_image" ? 0 : background == "bt_singlecolor" ? 1 : background == "bt_gradient" ? 2 : 3;

    // Without the attribute the pages run top to bottom, although a new object starts with bottom
    // to top. An unknown name gives bottom to top.
    const wxString direction = attribute(element, "direction", "cd_topToBottom");
    if (direction.empty()) fail("CCreditsWizardResult: no direction was set for credits page");
    m_direction = direction == "cd_topToBottom" ? 1 : 0;

    if (m_background == 0) {
        const wxString uri = attribute(element, "imageuri");
        if (uri.empty()) fail("CCreditsWizardResult: no imageuri was set for imagetype");
        m_imageFile = fileOfUriText(uri);
        m_unreadImageUri = m_imageFile.GetFullPath().empty() ? uri : wxString();
    }
    // The value is 0 to 3 here, so the upper bound is enough. A transparent background leaves the
    // colour held before.
    if (m_background <= 2) {
        // An unreadable colour would be written back as an empty one.
        const wxColour colour = colourFromText(attribute(element, "color", "#000000"));
        m_colour = colour.IsOk() ? colour : *wxBLACK;
    }

    const wxXmlNode* documents = firstChildElement(element, "documents");
    if (!documents) fail("CCreditsWizardResult: do documents node found");
    for (wxXmlNode* child = documents->GetChildren(); child; child = child->GetNext()) {
        // Text nodes, such as the white space between elements, and elements of other names are
        // passed over.
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "document") continue;
        auto document = vesk::create<graphics::CGraphicDocument>();
        auto store = vesk::create<graphics::CBase64Resources>();
        document->readXml(child, store.get());
        // Added after its reading has succeeded, so a page that raises an error is not in the
        // list, while the pages before it stay.
        m_documents.push_back(document);
    }
}

vesk::P<CCreditsWizardResult> createCreditsWizardResult() { return vesk::create<CCreditsWizardResult>(); }

vesk::P<CCreditsWizardResult> copyCreditsWizardResult(const CCreditsWizardResult& source) {
    return vesk::create<CCreditsWizardResult>(source);
}

}  // namespace med
