// Named values a document carries for others (disc menus), and the "%NAME%" placeholder helpers.
#pragma once

#include <wx/arrstr.h>

#include <map>

#include "graphics/Geometry.h"
#include "graphics/Resources.h"

namespace graphics {

// One typed value that writes itself to an element, reads itself back, copies itself and reports
// whether it counts as empty. CXDatas relies on isEmpty to decide whether setValue keeps the
// object.
class CXData : public vesk::CObject {
public:
    virtual void writeXml(wxXmlNode* node, IResourceOutputStore* store) = 0;
    virtual void readXml(wxXmlNode* node, IResourceInputStore* store) = 0;
    // Written as the "type" attribute; createXData must know the same name to read the value back.
    virtual wxString getTypeName() const = 0;
    virtual vesk::P<CXData> clone() const = 0;
    virtual bool isEmpty() const = 0;
};

class CIntXData : public CXData {
public:
    // createXData uses the default and lets readXml fill it, so an absent number leaves 0.
    explicit CIntXData(int value = 0) : value(value) {}
    void writeXml(wxXmlNode* node, IResourceOutputStore*) override;
    void readXml(wxXmlNode* node, IResourceInputStore*) override;
    wxString getTypeName() const override { return "int"; }
    vesk::P<CXData> clone() const override { return vesk::create<CIntXData>(value); }
    // An integer is never empty, so a stored 0 is kept and listed, though getInt gives 0 for a
    // missing entry as well.
    bool isEmpty() const override { return false; }
    int value;
};

class CRectXData : public CXData {
public:
    explicit CRectXData(const CRectD& value = CRectD()) : value(value) {}
    // The rectangle becomes a child element named "value", where the integer and the string use an
    // attribute.
    void writeXml(wxXmlNode* node, IResourceOutputStore*) override;
    void readXml(wxXmlNode* node, IResourceInputStore*) override;
    wxString getTypeName() const override { return "rect"; }
    vesk::P<CXData> clone() const override { return vesk::create<CRectXData>(value); }
    bool isEmpty() const override { return value.x == 0 || value.y == 0 || value.width == 0 || value.height == 0; }
    CRectD value;
};

class CStringXData : public CXData {
public:
    explicit CStringXData(const wxString& value = wxString()) : value(value) {}
    void writeXml(wxXmlNode* node, IResourceOutputStore*) override;
    void readXml(wxXmlNode* node, IResourceInputStore*) override;
    wxString getTypeName() const override { return "string"; }
    vesk::P<CXData> clone() const override { return vesk::create<CStringXData>(value); }
    // Setting an empty string therefore leaves a null entry, which is neither listed nor written.
    bool isEmpty() const override { return value.empty(); }
    wxString value;
};

// Null for a type name other than "int", "rect" or "string".
vesk::P<CXData> createXData(const wxString& typeName);

// Map of names to values in which a null pointer means no value. Lookups hand out the stored
// object, not a copy, so a change to it shows in the map; clone gives independent values.
class CXDatas : public vesk::CObject {
public:
    static vesk::P<CXDatas> create() { return vesk::create<CXDatas>(); }

    virtual void writeXml(wxXmlNode* node, IResourceOutputStore* store);
    virtual void readXml(wxXmlNode* node, IResourceInputStore* store);

    vesk::P<CXData> getValue(const wxString& name) const;
    // A value that reports empty leaves the entry null.
    void setValue(const wxString& name, const vesk::P<CXData>& value);
    void removeValue(const wxString& name);
    wxArrayString getNames() const;
    int getInt(const wxString& name) const;
    // Replaces whatever type of value the name held before.
    void setInt(const wxString& name, int value) { setValue(name, vesk::create<CIntXData>(value)); }
    void setString(const wxString& name, const wxString& text) { setValue(name, vesk::create<CStringXData>(text)); }
    vesk::P<CXDatas> clone() const;
    bool isEmpty() const;

private:
    // Case-sensitive; it also fixes the order of getNames and of the written elements.
    struct NameLess {
        bool operator()(const wxString& a, const wxString& b) const { return a.compare(b) < 0; }
    };
    std::map<wxString, vesk::P<CXData>, NameLess> m_values;
};

bool replacePlaceholder(wxString& text, const wxString& name, const wxString& value);
bool replacePlaceholder(wxString& text, const wxString& name, int value);
wxString concatAndReplace(const wxString& text, const wxString& name, const wxString& value);
// Builds a new string from the wide characters, ending at the first null character, instead of
// copying the wxString object.
inline wxString copyString(const wxString& text) { return wxString(text.wc_str()); }

}  // namespace graphics
