// What the credits element's fuzz target runs on one input; the credits test replays the golden files
// through the same body.
#pragma once

#include <cstdint>
#include <cstdlib>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "wxutil/EditorError.h"
#include "med/project/CreditsWizardResult.h"
#include "vesk/Exception.h"

namespace med::fuzz {

// Any element reads or raises one of the program's errors; what reads writes an element that reads again
// with the same values.
inline void readCreditsOne(const uint8_t* data, size_t size) {
    wxLogNull quiet;
    wxXmlDocument document;
    wxMemoryInputStream in(data, size);
    if (!document.Load(in) || !document.GetRoot()) return;
    auto result = createCreditsWizardResult();
    try {
        result->readXml(document.GetRoot());
    } catch (const med::CError&) {
        return;
    } catch (const vesk::CException&) {
        return;
    }
    auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, "credits");
    wxXmlDocument written;
    written.SetRoot(element);
    result->writeXml(element);
    auto again = createCreditsWizardResult();
    try {
        again->readXml(element);
    } catch (...) {
        std::abort();
    }
    if (again->getType() != result->getType() || again->getBackground() != result->getBackground() ||
        again->getDirection() != result->getDirection() || again->getPosition() != result->getPosition() ||
        again->getFadeInOut() != result->getFadeInOut() || again->getDocumentCount() != result->getDocumentCount() ||
        !(again->getDuration() >= 0))
        std::abort();
}

}  // namespace med::fuzz
