/*
 * Stores the visible part of a picture as four "float" elements and reads it back with a check.
 * readXml collects the values by name, rejects or trims them as a group and sets the clip once at
 * the end, so a half-read clip is never held.
 */
#include <algorithm>
#include <cmath>

#include "med/project/ProjectParts.h"
#include "vesk/LogManager.h"
#include "wxutil/Utils.h"

namespace med {

namespace {

const char* const kClipNames[4] = {"clipX", "clipY", "clipWidth", "clipHeight"};

}  // namespace

void CPictureCropParams::writeXml(wxXmlNode* parent) const {
    if (!parent) return;
    const double values[4] = {m_x, m_y, m_w, m_h};
    for (int i = 0; i < 4; ++i) {
        auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, "float");
        node->AddAttribute("name", kClipNames[i]);
        node->AddAttribute("value", wxutil::doubleToString(values[i]));
        wxutil::appendXmlChild(parent, node);
    }
}

void CPictureCropParams::readXml(const wxXmlNode* parent) {
    // A value that is missing stays 0. A missing width or height therefore leaves no area and
    // leads to the whole picture, as does a null parent.
    double values[4] = {0, 0, 0, 0};
    for (const wxXmlNode* node = parent ? parent->GetChildren() : nullptr; node; node = node->GetNext()) {
        if (node->GetType() != wxXML_ELEMENT_NODE || node->GetName() != "float") continue;
        const wxString name = node->GetAttribute("name");
        for (int i = 0; i < 4; ++i)
            if (name == kClipNames[i]) {
                // Text that is no number counts as one that is not finite.
                double value = 0;
                // ToCDouble expects a decimal point whatever the user's locale. NAN carries a
                // failed conversion to the finite test below.
                values[i] = node->GetAttribute("value").ToCDouble(&value) ? value : NAN;
            }
    }
    bool sound = true;
    for (double v : values) sound = sound && std::isfinite(v) && v >= 0 && v <= 1;
    // Cut at the right and bottom edges; what is left must have an area.
    if (sound) values[2] = std::min(values[2], 1 - values[0]), values[3] = std::min(values[3], 1 - values[1]);
    // With x = 0.75 and width 0.5 the width has been cut to 0.25. With x = 1 nothing is left, and
    // the clip is rejected.
    sound = sound && values[2] > 0 && values[3] > 0;
    if (!sound) {
        // The warning is an extra: an exception from logging is swallowed so that the clip below
        // is still set.
        try {
            if (const auto& log = vesk::getGlobal<vesk::ILogManager>())
                log->warning(vesk::String("med"),
                             vesk::String::fromStdString(
                                 wxString::Format("unusable picture clip %g %g %g %g: the whole picture is shown",
                                                  values[0], values[1], values[2], values[3])
                                     .utf8_string()));
        } catch (...) {
        }
        setClip(0, 0, 1, 1);
        return;
    }
    setClip(values[0], values[1], values[2], values[3]);
}

}  // namespace med
