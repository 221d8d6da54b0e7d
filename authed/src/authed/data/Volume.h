// The data part of a disc: a tree of folders and files, each naming where its content comes from.
#pragma once

#include <wx/filename.h>
#include <wx/string.h>
#include <wx/xml/xml.h>

#include <vector>

#include "graphics/Resources.h"
#include "vesk/Object.h"

namespace authed::data {

class CVolumeFolder;

class CVolumeItem : public vesk::CObject {
public:
    // How deep a read volume may nest.
    static constexpr int kMaxDepth = 64;

    virtual void writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store);
    virtual void readXml(wxXmlNode* node, graphics::IResourceInputStore* store);
    virtual bool isFolder() const = 0;
    virtual void assignFrom(CVolumeItem* other);

    const wxString& getName() const { return m_name; }
    void setName(const wxString& name) { m_name = name; }
    const wxFileName& getOrigin() const { return m_origin; }
    void setOrigin(const wxFileName& origin) { m_origin = origin; }
    // The folder holds its children; the back pointer owns nothing.
    CVolumeFolder* getParent() const { return m_parent; }
    void setParent(CVolumeFolder* parent) { m_parent = parent; }

protected:
    wxString m_name;
    wxFileName m_origin;
    CVolumeFolder* m_parent = nullptr;
};

class CVolumeFolder : public CVolumeItem {
public:
    CVolumeFolder() = default;
    CVolumeFolder(const wxString& name, const wxFileName& origin);

    void writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, graphics::IResourceInputStore* store) override;
    bool isFolder() const override { return true; }
    void assignFrom(CVolumeItem* other) override;
    virtual void clear() { clearChildren(); }
    virtual void clearChildren() { m_children.clear(); }
    virtual void addChild(const vesk::P<CVolumeItem>& item);
    virtual void removeChild(CVolumeItem* item);

    int getChildCount() const { return int(m_children.size()); }
    vesk::P<CVolumeItem> getChild(int index) const { return m_children[size_t(index)]; }

private:
    void readChildren(wxXmlNode* node, graphics::IResourceInputStore* store, int depth);
    void assignChildren(CVolumeFolder* other, int depth);

    std::vector<vesk::P<CVolumeItem>> m_children;
};

class CVolumeFile : public CVolumeItem {
public:
    CVolumeFile() = default;

    void writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, graphics::IResourceInputStore* store) override;
    bool isFolder() const override { return false; }
    void assignFrom(CVolumeItem* other) override;

    int64_t getSize() const { return m_size; }
    void setSize(int64_t size) { m_size = size; }

private:
    int64_t m_size = 0;
};

// The root of a project's data part, named "Root" in English.
class CVolume : public CVolumeFolder {
public:
    CVolume();
};

// An empty folder for a folder, else an empty file.
vesk::P<CVolumeItem> createVolumeItemLike(const CVolumeItem* item);

}  // namespace authed::data
