// One set of credits: scrolling or fading pages, where they stand in the movie, their background,
// duration and page documents; kept by the timeline's credits item and stored in the project file.
#pragma once

#include <vector>

#include <wx/colour.h>
#include <wx/filename.h>
#include <wx/xml/xml.h>

#include "graphics/GraphicContainer.h"
#include "vesk/Object.h"

namespace med {

class CCreditsWizardResult : public vesk::CObject {
public:
    CCreditsWizardResult() = default;
    // The pages are copied element by element, so the copy shares no page with its source.
    CCreditsWizardResult(const CCreditsWizardResult& other);
    CCreditsWizardResult& operator=(const CCreditsWizardResult&) = delete;

    // 0 scrolling, 1 fading.
    int getType() const { return m_type; }
    void setType(int type) { m_type = type; }
    // 0 beginning, 1 end, 2 a time stamp.
    int getPosition() const { return m_position; }
    void setPosition(int position) { m_position = position; }
    bool getFadeInOut() const { return m_bFadeInOut; }
    void setFadeInOut(bool on) { m_bFadeInOut = on; }
    // Seconds.
    double getDuration() const { return m_duration; }
    void setDuration(double duration) { m_duration = duration; }

    // 0 picture, 1 single colour, 2 gradient, 3 transparent.
    int getBackground() const { return m_background; }
    void setImageBackground(const wxFileName& file);
    void setColourBackground(const wxColour& colour);
    void setGradientBackground(const wxColour& colour, const wxFileName& file);
    void setTransparentBackground() { m_background = 3; }

    // 0 bottom to top, 1 top to bottom.
    int getDirection() const { return m_direction; }
    void setBottomToTop() { m_direction = 0; }
    void setTopToBottom() { m_direction = 1; }

    wxColour getColor() const { return m_colour; }
    wxFileName getImageUri() const { return m_imageFile; }

    int getDocumentCount() const { return int(m_documents.size()); }
    // The page itself, shared; std::out_of_range outside 0 .. count - 1.
    vesk::P<graphics::CGraphicDocument> getDocument(int index) const { return m_documents.at(size_t(index)); }
    void addDocument(const vesk::P<graphics::CGraphicDocument>& document) { m_documents.push_back(document); }
    void clearDocuments() { m_documents.clear(); }

    // The attributes and a last child "documents" with one "document" per page, pictures embedded.
    void writeXml(wxXmlNode* element) const;
    // Raises med::CError (XML error) for a missing "type", "position", "background", an empty
    // "direction", a picture background without "imageuri" and a missing "documents"; what was read
    // before keeps its new value. Pages are appended to the ones already held.
    void readXml(const wxXmlNode* element);

private:
    int m_type = 0;
    int m_direction = 0;
    int m_background = 3;
    wxFileName m_imageFile;
    // An "imageuri" that names no file, written back as it was read: the element must stay readable.
    wxString m_unreadImageUri;
    wxColour m_colour = *wxBLACK;
    double m_duration = 30.0;
    bool m_bFadeInOut = true;
    int m_position = 0;
    std::vector<vesk::P<graphics::CGraphicDocument>> m_documents;
};

vesk::P<CCreditsWizardResult> createCreditsWizardResult();
vesk::P<CCreditsWizardResult> copyCreditsWizardResult(const CCreditsWizardResult& source);

}  // namespace med
