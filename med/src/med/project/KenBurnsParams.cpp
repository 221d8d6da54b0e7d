/*
 * Passes a pan-and-zoom movement to a disc filter as six numbers, x, y and z for the start and for
 * the end. CKenBurnsParams holds fixed numbers and also stores them as "float" elements, while
 * CKenBurnsRandomParams keeps only amplitudes and draws a movement when it is asked. Both end in
 * addSix, so the filter sees the same parameter names either way.
 */
#include "med/project/KenBurnsParams.h"

#include <algorithm>

#include <wx/xml/xml.h>

#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "wxutil/Utils.h"

namespace med {

namespace {

// The order is shared: the value lists in writeXml, readXml and both addToFilter methods must
// follow it, or numbers end up under the wrong name.
const char* const kValueNames[6] = {"startx", "starty", "startz", "endx", "endy", "endz"};

void addSix(moviedisc::infilexml::CFilter* filter, const double (&values)[6]) {
    for (int i = 0; i < 6; ++i) filter->addFloatParameter(fromWx(kValueNames[i]), values[i]);
}

}  // namespace

void appendFloatElement(wxXmlNode* parent, const wxString& name, double value) {
    // The parent owns the node once it is appended and deletes it with its other children.
    auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, "float");
    element->AddAttribute("name", name);
    element->AddAttribute("value", wxutil::doubleToString(value));
    wxutil::appendXmlChild(parent, element);
}

void CKenBurnsParams::writeXml(wxXmlNode* parent) const {
    const double values[6] = {m_startX, m_startY, m_startZ, m_endX, m_endY, m_endZ};
    for (int i = 0; i < 6; ++i) appendFloatElement(parent, kValueNames[i], values[i]);
}

void CKenBurnsParams::readXml(const wxXmlNode* node) {
    double* targets[6] = {&m_startX, &m_startY, &m_startZ, &m_endX, &m_endY, &m_endZ};
    // Cleared first, so a name missing from the element reads as 0 and not as the value held
    // before.
    for (double* target : targets) *target = 0;
    std::vector<wxXmlNode*> floats;
    wxutil::findXmlChildren(node, "float", floats);
    for (const wxXmlNode* element : floats) {
        const wxString name = element->GetAttribute("name");
        // Unknown names match nothing, and of two elements with the same name the later one wins.
        for (int i = 0; i < 6; ++i)
            if (name == kValueNames[i]) *targets[i] = wxutil::getXmlDoubleProperty(element, "value", 0);
    }
    m_type = kbet_custom;
}

void CKenBurnsParams::addToFilter(moviedisc::infilexml::CFilter* filter) {
    addSix(filter, {m_startX, m_startY, m_startZ, m_endX, m_endY, m_endZ});
}

CKenBurnsRandomParams::CKenBurnsRandomParams() : CKenBurnsRandomParams(nullptr) {}

// An empty function is allowed and means the application's generator; next() tests for it on each
// call.
CKenBurnsRandomParams::CKenBurnsRandomParams(std::function<uint32_t()> numbers)
    : m_amplitudeX(0.05f), m_amplitudeY(0.05f), m_amplitudeZ(0.075f), m_numbers(std::move(numbers)) {}

uint32_t CKenBurnsRandomParams::next() {
    if (m_numbers) return m_numbers();
    return vesk::getGlobal<CDivadAvidavApp>()->getRandomGenerator()->nextUInt32();
}

void CKenBurnsRandomParams::getRandomValues(double& startX, double& startY, double& startZ, double& endX,
                                            double& endY, double& endZ) {
    startX = startY = startZ = endX = endY = endZ = 0;
    // The shift is twice the amplitude, at most 0.5: 0.05 gives about 0.1 for x and y, 0.075 about
    // 0.15 for z.
    const double ax = float(std::min(2 * m_amplitudeX, 0.5));
    const double ay = float(std::min(2 * m_amplitudeY, 0.5));
    const double az = float(std::min(2 * m_amplitudeZ, 0.5));
    // Dividing by 2 to the power of 32 keeps r below 1, even for the largest 32-bit number.
    const double r = double(next()) / 4294967296.0;
    // Seventeen equally wide bands: a draw of 2147483648 gives r = 0.5, 17 * r = 8.5 and row 8,
    // which starts at about (0.1, -0.1, 0.15) and ends at zero.
    const int row = std::min(int(17 * r), 16);
    // Rows 1 to 8 zoom out from one of eight places, 9 to 16 zoom in to one; row 0 pans to the centre.
    static const signed char kPlaces[8][2] = {{0, 1}, {1, 1}, {-1, 0}, {0, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    static const signed char kInPlaces[8][2] = {{1, -1}, {0, -1}, {-1, -1}, {1, 0}, {0, 0}, {-1, 0}, {1, 1}, {-1, 1}};
    if (row == 0) {
        startX = -ax, startY = ay, endZ = az;
    } else if (row <= 8) {
        startX = kPlaces[row - 1][0] * ax, startY = kPlaces[row - 1][1] * ay, startZ = az;
    } else {
        endX = kInPlaces[row - 9][0] * ax, endY = kInPlaces[row - 9][1] * ay, endZ = az;
    }
}

void CKenBurnsRandomParams::addToFilter(moviedisc::infilexml::CFilter* filter) {
    // Nothing is kept, so two calls on the same object normally hand over different movements.
    double v[6];
    getRandomValues(v[0], v[1], v[2], v[3], v[4], v[5]);
    addSix(filter, {v[0], v[1], v[2], v[3], v[4], v[5]});
}

}  // namespace med
