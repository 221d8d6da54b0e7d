// A picture's pan-and-zoom movement from a start frame to an end frame, and the random movement that
// is drawn afresh on every request.
#pragma once

#include <cstdint>
#include <functional>

#include <wx/string.h>

#include "med/services/ExtraParams.h"
#include "vesk/Object.h"

class wxXmlNode;

namespace med {

enum KenBurnsEffectType : int32_t {
    kbet_none = 0,
    kbet_zoomnoborder = 1,
    kbet_zoomsomeborder = 2,
    kbet_random = 3,
    kbet_custom = 4,
};

// Appends <float name=… value=…/> with the value in "%f" and a decimal point.
void appendFloatElement(wxXmlNode* parent, const wxString& name, double value);

class CKenBurnsParams : public vesk::CObject, public virtual IExtraParams {
public:
    CKenBurnsParams() : m_type(kbet_custom) {}
    explicit CKenBurnsParams(int kind) : m_type(KenBurnsEffectType(kind)) {}

    int getType() const { return m_type; }
    double getStartX() const { return m_startX; }
    double getStartY() const { return m_startY; }
    double getStartZ() const { return m_startZ; }
    double getEndX() const { return m_endX; }
    double getEndY() const { return m_endY; }
    double getEndZ() const { return m_endZ; }
    void setStart(double x, double y, double z) { m_startX = x, m_startY = y, m_startZ = z; }
    void setEnd(double x, double y, double z) { m_endX = x, m_endY = y, m_endZ = z; }

    // Six "float" children appended to the parent.
    virtual void writeXml(wxXmlNode* parent) const;
    // The kind becomes custom. A value that is not a number raises the foundation's parse error and
    // leaves the kind as it was.
    virtual void readXml(const wxXmlNode* node);
    void addToFilter(moviedisc::infilexml::CFilter* filter) override;

private:
    double m_startX = 0, m_startY = 0, m_startZ = 0;
    double m_endX = 0, m_endY = 0, m_endZ = 0;
    KenBurnsEffectType m_type;
};

class CKenBurnsRandomParams : public vesk::CObject, public virtual IExtraParams {
public:
    // Numbers come from the application's generator unless a source is given.
    CKenBurnsRandomParams();
    explicit CKenBurnsRandomParams(std::function<uint32_t()> numbers);

    void getRandomValues(double& startX, double& startY, double& startZ, double& endX, double& endY,
                         double& endZ);
    void addToFilter(moviedisc::infilexml::CFilter* filter) override;

private:
    uint32_t next();

    double m_amplitudeX, m_amplitudeY, m_amplitudeZ;
    std::function<uint32_t()> m_numbers;
};

}  // namespace med
