// Nodes of the infile movie description. A node never names its own element: the parent creates the
// element, lets the child write into it and appends it; on reading it hands the element to a new child.
#pragma once

#include "vesk/Object.h"
#include "vesk/String.h"

class TiXmlElement;
class TiXmlNode;

namespace moviedisc::infilexml {

class IInfileXmlNode : public virtual vesk::IBase {
public:
    virtual void readXml(const TiXmlElement* element) = 0;
    virtual void writeXml(TiXmlNode* node) = 0;
};

// What a track shows or plays.
class CTrackItem : public vesk::CObject, public virtual IInfileXmlNode {
public:
    virtual vesk::String getElementName() const = 0;
    virtual void setId(const vesk::String& id);
    virtual vesk::String getId() const;

    // "id" in UTF-8; an empty one is the null String.
    void readId(const TiXmlElement* element);
    void writeId(TiXmlElement* element) const;

protected:
    vesk::String m_id;
};

// A typed, named parameter of a filter or an effect.
class CFilterParam : public vesk::CObject, public virtual IInfileXmlNode {
public:
    virtual vesk::String getElementName() const = 0;
    void setName(const vesk::String& name) { m_name = name; }
    vesk::String getName() const { return m_name; }

protected:
    // "name" in the code page, always written.
    void readName(const TiXmlElement* element);
    void writeName(TiXmlElement* element) const;

    vesk::String m_name;
};

// A new track item for the element name; vesk::CError "unknown track item type" for any other name.
vesk::P<CTrackItem> createTrackItem(const vesk::String& elementName);
// A new parameter for the element name; vesk::CError "unknown filter param type" for any other name.
vesk::P<CFilterParam> createFilterParam(const vesk::String& elementName);

// The node written into a new element named rootName, printed with one tab per level and "\n" line
// breaks, without declaration, as code-page text.
vesk::String toXmlText(IInfileXmlNode* node, const vesk::String& rootName);

}  // namespace moviedisc::infilexml
