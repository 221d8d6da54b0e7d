// Placement, flags, tags and change listeners of everything placed on a graphic canvas.
#pragma once

#include <wx/dc.h>
#include <wx/string.h>

#include <map>
#include <vector>

#include "graphics/Geometry.h"
#include "vesk/Object.h"
#include "vesk/String.h"

namespace graphics {

class CGraphicBase;

class IGraphicListener : public vesk::CObject {
public:
    virtual void onGraphicChanged(CGraphicBase* changed) = 0;
};

// Handed by value to every paint; owns nothing.
class CPaintContext {
public:
    wxDC* dc = nullptr;
    CMatrixD matrix;
    CRectD targetRect;
    CRectD updateRect;
    CRectD thirdRect;
    bool flag = false;
    int paintMode = 0;
    void* userData = nullptr;
    int unitMode = 0;
    double scale = 1.0;
    int counter = 0;
    void* extra = nullptr;
    // 1 while painting into an offscreen bitmap.
    int offscreen = 0;
    // Milliseconds until the painter wants the next paint (0: none); painting only lowers it.
    mutable int updateHint = 0;
    // The effect graphics context of the target, when the painter made one.
    vesk::P<vesk::IBase> effectContext;

    CPaintContext(wxDC* target, void* user) : dc(target), userData(user) {}
    void lowerUpdateHint(int ms) const {
        if (ms > 0 && (updateHint <= 0 || ms < updateHint)) updateHint = ms;
    }
    // A copy with only the DC and the user data replaced.
    CPaintContext forDC(wxDC* target, void* user) const {
        CPaintContext c = *this;
        c.dc = target;
        c.userData = user;
        return c;
    }
};

class CGraphicBase : public vesk::CObject {
public:
    static constexpr double kDegToRad = 0.017453292519943295;
    // Whole degrees within one turn, for right-angle tests: a rotation read from XML may be any
    // finite number, which int() alone cannot hold.
    static int wholeDegrees(double degrees) {
        return std::isfinite(degrees) ? int(std::fmod(std::trunc(degrees), 360.0)) : 0;
    }

    CGraphicBase() = default;

    virtual wxString getName() const { return m_name; }
    virtual wxString getDisplayName() const { return m_name; }
    virtual CPointD getPosition() const;
    virtual void setPosition(double x, double y);
    virtual CPointD getCenter() const { return m_center; }
    virtual void setCenter(double x, double y);
    virtual CPointD getSize() const { return m_size; }
    virtual void setSize(double width, double height);
    virtual void setBoundingSize(double width, double height);
    virtual CPointD getBoundingSize() const;
    virtual void setRotation(double degrees);
    virtual double getRotation() const { return m_rotation; }
    virtual void setFlag(int index, bool value);
    virtual bool getFlag(int index) const;
    virtual CRectD getBoundingRect() const { return CRectD::fromCenter(getCenter(), getBoundingSize()); }
    virtual CNinePointFrame getBoundingFrame() const;
    virtual CNinePointFrame getRotatedFrame() const;
    virtual void paint(const CPaintContext& context) {}
    virtual void setFlags(int flags) { m_styleFlags = flags; }
    virtual int getFlags() const { return m_styleFlags; }
    virtual bool isStyleBit02Set() const { return (m_styleFlags & 0x02) != 0; }
    virtual void setStyleBit02(bool on) { setStyleBit(0x02, on); }
    virtual int getCursor() const { return -1; }
    virtual bool isEmpty() const { return false; }
    virtual void transform(const CMatrixD& matrix);
    virtual wxString getHint() const { return wxString(); }

    void setName(const wxString& name) { m_name = name; }
    bool isVisible() const { return m_flags[2]; }
    void setVisible(bool visible);
    bool isRotated() const;

    void setStyleBit04(bool on) { setStyleBit(0x04, on); }
    void setStyleBit10(bool on) { setStyleBit(0x10, on); }
    void setStyleBit20(bool on) { setStyleBit(0x20, on); }
    void setStyleBit100(bool on) { setStyleBit(0x100, on); }
    bool isStyleBit04Set() const { return (m_styleFlags & 0x04) != 0; }
    bool isStyleBit08Set() const { return (m_styleFlags & 0x08) != 0; }
    bool isStyleBit10Set() const { return (m_styleFlags & 0x10) != 0; }
    bool isStyleBit20Set() const { return (m_styleFlags & 0x20) != 0; }
    void addStyleFlags(int mask) { setFlags(getFlags() | mask); }
    void removeStyleFlags(int mask) { setFlags(getFlags() & ~mask); }

    void addTag(const wxString& tag) { m_tags[tag] = true; }
    void removeTag(const wxString& tag) { m_tags[tag] = false; }
    // A tag not present is inserted as false.
    bool hasTag(const wxString& tag) { return m_tags[tag]; }
    std::vector<wxString> getTags() const;
    wxString getTagsText() const;

    void addListener(IGraphicListener* listener) { m_listeners.push_back(listener); }
    void removeListener(IGraphicListener* listener);
    bool hasListener(IGraphicListener* listener) const;
    void notifyListeners();

protected:
    void setStyleBit(int bit, bool on) { setFlags(on ? (getFlags() | bit) : (getFlags() & ~bit)); }
    // Common XML reading stores values as read and tells nobody.
    void storeRotation(double degrees) { m_rotation = degrees; }
    void storeCenter(const CPointD& c) { m_center = c; }
    void storeSize(const CPointD& s) { m_size = s; }
    void clearTags() { m_tags.clear(); }

private:
    struct TagLess {
        bool operator()(const wxString& a, const wxString& b) const { return a.compare(b) < 0; }
    };

    std::vector<IGraphicListener*> m_listeners;
    CPointD m_center;
    CPointD m_size;
    wxString m_name;
    double m_rotation = 0;
    int m_styleFlags = 1;
    bool m_flags[3] = {false, false, true};
    std::map<wxString, bool, TagLess> m_tags;
};

}  // namespace graphics
