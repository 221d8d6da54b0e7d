/*
 * Stores named, typed values as XML and reads them back. CXDatas writes one child element per
 * value, named after the entry, with the type name in a "type" attribute; the value then adds its
 * own content under "value". Reading passes that type name to createXData, which supplies a
 * default object that fills itself from the same element. Removed or empty entries stay in the map
 * as null, so the loops over it test each pointer.
 */
#include "graphics/XData.h"

#include "graphics/Xml.h"

namespace graphics {

void CIntXData::writeXml(wxXmlNode* node, IResourceOutputStore*) { xml::writeInt(node, "value", value); }

void CIntXData::readXml(wxXmlNode* node, IResourceInputStore*) { xml::readInt(node, "value", &value); }

void CRectXData::writeXml(wxXmlNode* node, IResourceOutputStore*) { xml::writeRectD(node, "value", value); }

void CRectXData::readXml(wxXmlNode* node, IResourceInputStore*) { xml::readRectD(node, "value", &value); }

void CStringXData::writeXml(wxXmlNode* node, IResourceOutputStore*) { xml::writeString(node, "value", value); }

void CStringXData::readXml(wxXmlNode* node, IResourceInputStore*) { xml::readString(node, "value", &value); }

// The names must match what getTypeName returns, or written values would be skipped on reading.
vesk::P<CXData> createXData(const wxString& typeName) {
    if (typeName == "int") return vesk::create<CIntXData>();
    if (typeName == "rect") return vesk::create<CRectXData>();
    if (typeName == "string") return vesk::create<CStringXData>();
    return nullptr;
}

void CXDatas::writeXml(wxXmlNode* node, IResourceOutputStore* store) {
    for (const auto& [name, value] : m_values) {
        if (!value) continue;
        wxXmlNode* child = xml::appendElement(node, name);
        xml::writeString(child, "type", value->getTypeName());
        value->writeXml(child, store);
    }
}

void CXDatas::readXml(wxXmlNode* node, IResourceInputStore* store) {
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        vesk::P<CXData> value = createXData(child->GetAttribute("type"));
        // An unknown type is passed over and the remaining children still load.
        if (!value) continue;
        value->readXml(child, store);
        // Stored directly, not through setValue, so an empty value read here stays an object. Of
        // two children with one name the later wins.
        m_values[child->GetName()] = value;
    }
}

vesk::P<CXData> CXDatas::getValue(const wxString& name) const {
    const auto it = m_values.find(name);
    return it == m_values.end() ? nullptr : it->second;
}

void CXDatas::setValue(const wxString& name, const vesk::P<CXData>& value) {
    m_values[name] = value && !value->isEmpty() ? value : nullptr;
}

void CXDatas::removeValue(const wxString& name) {
    const auto it = m_values.find(name);
    // The entry is nulled, not erased; getValue answers null either way.
    if (it != m_values.end()) it->second = nullptr;
}

wxArrayString CXDatas::getNames() const {
    wxArrayString names;
    for (const auto& [name, value] : m_values)
        if (value) names.Add(name);
    return names;
}

int CXDatas::getInt(const wxString& name) const {
    const vesk::P<CXData> value = getValue(name);
    const auto* number = dynamic_cast<const CIntXData*>(value.get());
    // Missing, null and non-integer entries all give 0.
    return number ? number->value : 0;
}

vesk::P<CXDatas> CXDatas::clone() const {
    vesk::P<CXDatas> copy = create();
    // Each value is cloned too, so changing one in the copy leaves the original alone.
    for (const auto& [name, value] : m_values)
        if (value) copy->setValue(name, value->clone());
    return copy;
}

bool CXDatas::isEmpty() const {
    for (const auto& entry : m_values)
        if (entry.second) return false;
    return true;
}

bool replacePlaceholder(wxString& text, const wxString& name, const wxString& value) {
    // Replace changes every occurrence and returns their number: with name COUNT and value 3,
    // "%COUNT% of %COUNT%" becomes "3 of 3".
    return text.Replace("%" + name + "%", value) > 0;
}

bool replacePlaceholder(wxString& text, const wxString& name, int value) {
    return replacePlaceholder(text, name, wxString::Format("%d", value));
}

wxString concatAndReplace(const wxString& text, const wxString& name, const wxString& value) {
    wxString copy = text;
    replacePlaceholder(copy, name, value);
    return copy;
}

}  // namespace graphics
