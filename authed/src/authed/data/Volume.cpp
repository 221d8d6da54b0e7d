/*
 * Models the data volume as a tree of folders and files, each with a name and an origin path.
 * Reading and copying both build new items and hand them to addChild, which sets list entry and
 * parent together. Both recurse with a depth count that starts at 0 and raise beyond kMaxDepth,
 * which bounds the use of the stack.
 */
#include "authed/data/Volume.h"

#include "graphics/Xml.h"
#include "vesk/Exception.h"
#include "wxutil/EditorTexts.h"

namespace authed::data {

namespace xml = graphics::xml;

void CVolumeItem::writeXml(wxXmlNode* node, graphics::IResourceOutputStore*) {
    xml::writeString(node, "name", m_name);
    // An item without a valid origin gets no element, and readXml then leaves its origin as it
    // was.
    if (m_origin.IsOk()) xml::writeString(node, "origin", m_origin.GetFullPath(wxPATH_NATIVE));
}

void CVolumeItem::readXml(wxXmlNode* node, graphics::IResourceInputStore*) {
    xml::readString(node, "name", &m_name);
    wxString origin;
    if (xml::readString(node, "origin", &origin) && !origin.empty()) {
        // AssignDir takes the whole path as directories. With Assign, the last part of
        // "/data/Music" would become a file name instead of a folder.
        if (isFolder()) {
            m_origin.Clear();
            m_origin.AssignDir(origin);
        } else {
            m_origin.Assign(origin);
        }
    }
}

void CVolumeItem::assignFrom(CVolumeItem* other) {
    m_name = other->m_name;
    m_origin = other->m_origin;
}

CVolumeFolder::CVolumeFolder(const wxString& name, const wxFileName& origin) {
    m_name = name;
    m_origin = origin;
}

void CVolumeFolder::writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) {
    CVolumeItem::writeXml(node, store);
    for (const vesk::P<CVolumeItem>& child : m_children) {
        // The element name records the kind of item; readChildren chooses the class to create from
        // it.
        wxXmlNode* element = xml::appendElement(node, child->isFolder() ? "folder" : "file");
        child->writeXml(element, store);
    }
}

void CVolumeFolder::readXml(wxXmlNode* node, graphics::IResourceInputStore* store) { readChildren(node, store, 0); }

// Children are added to those already held, so reading into a filled folder extends it. A folder
// at depth kMaxDepth is still read, one below it raises.
void CVolumeFolder::readChildren(wxXmlNode* node, graphics::IResourceInputStore* store, int depth) {
    if (depth > kMaxDepth) throw vesk::CError(vesk::String("volume folders are nested too deeply"));
    CVolumeItem::readXml(node, store);
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        vesk::P<CVolumeItem> item;
        if (child->GetName().IsSameAs("folder", false)) {
            vesk::P<CVolumeFolder> folder = vesk::create<CVolumeFolder>();
            // Calls readChildren rather than readXml, which would start the depth count again at
            // 0.
            folder->readChildren(child, store, depth + 1);
            item = folder;
        } else if (child->GetName().IsSameAs("file", false)) {
            item = vesk::create<CVolumeFile>();
            item->readXml(child, store);
        } else {
            continue;
        }
        addChild(item);
    }
}

// Takes the other folder's name and origin and appends deep copies of its children to those
// already here. An item that is not a folder raises a cast error.
void CVolumeFolder::assignFrom(CVolumeItem* other) {
    CVolumeFolder* folder = vesk::dynamicCast<CVolumeFolder>(static_cast<vesk::IBase*>(other));
    if (!folder) throw vesk::CCastError(other, typeid(CVolumeFolder));
    assignChildren(folder, 0);
}

void CVolumeFolder::assignChildren(CVolumeFolder* other, int depth) {
    if (depth > kMaxDepth) throw vesk::CError(vesk::String("volume folders are nested too deeply"));
    CVolumeItem::assignFrom(other);
    // A folder copied into itself must not walk the copies it appends.
    std::vector<vesk::P<CVolumeItem>> children = other->m_children;
    for (const vesk::P<CVolumeItem>& child : children) {
        // The copy has the same kind as the child, so when it is a folder the cast of the child
        // succeeds too. Subfolders go straight to assignChildren to carry the depth on.
        vesk::P<CVolumeItem> copy = createVolumeItemLike(child.get());
        if (CVolumeFolder* sub = vesk::dynamicCast<CVolumeFolder>(copy))
            sub->assignChildren(vesk::dynamicCast<CVolumeFolder>(child), depth + 1);
        else
            copy->assignFrom(child.get());
        addChild(copy);
    }
}

// Keeps both directions of the link in step; the item must not be null.
void CVolumeFolder::addChild(const vesk::P<CVolumeItem>& item) {
    m_children.push_back(item);
    item->setParent(this);
}

void CVolumeFolder::removeChild(CVolumeItem* item) {
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].get() != item) continue;
        // Done before the erase, which may drop the last reference to the item.
        item->setParent(nullptr);
        m_children.erase(m_children.begin() + std::ptrdiff_t(i));
    }
}

void CVolumeFile::writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) {
    CVolumeItem::writeXml(node, store);
    xml::writeInt64(node, "size", m_size);
}

void CVolumeFile::readXml(wxXmlNode* node, graphics::IResourceInputStore* store) {
    CVolumeItem::readXml(node, store);
    xml::readInt64(node, "size", &m_size);
}

void CVolumeFile::assignFrom(CVolumeItem* other) {
    CVolumeItem::assignFrom(other);
    // The size exists only in files, so a folder as the source raises here.
    CVolumeFile* file = vesk::dynamicCast<CVolumeFile>(static_cast<vesk::IBase*>(other));
    if (!file) throw vesk::CCastError(other, typeid(CVolumeFile));
    m_size = file->m_size;
}

// The root folder has no origin, only a localized name.
CVolume::CVolume() { m_name = med::localizeWx("aed.CVolume.Root", "Root"); }

// Makes an empty item of the same kind; the caller copies the contents.
vesk::P<CVolumeItem> createVolumeItemLike(const CVolumeItem* item) {
    if (item->isFolder()) return vesk::create<CVolumeFolder>();
    return vesk::create<CVolumeFile>();
}

}  // namespace authed::data
