// The value store kept in an XML file: values are attributes, sub-stores child elements.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vesk/ValueStore.h"

class TiXmlDocument;
class TiXmlElement;

namespace vesk {

// Every change rewrites the whole file at once (atomically); no locks, one thread per store tree.
class CXmlValueStore : public CObject, public virtual IValueStore {
public:
    CXmlValueStore(const IURI& uri, int accessMode);
    CXmlValueStore(const P<CXmlValueStore>& parent, TiXmlDocument* document, TiXmlElement* element, int accessMode);
    ~CXmlValueStore() override;

    void load(const P<IInStream>& in) override;
    void store(const P<IOutStream>& out) override;
    int getAccessMode() override;
    void setString(const String& name, const String& value) override;
    void setInt(const String& name, int value) override;
    void setInt64(const String& name, long long value) override;
    void setBool(const String& name, bool value) override;
    void setDouble(const String& name, double value) override;
    void storeBinary(const String& name, const IMemoryBlock* block) override;
    void storeBinary(const String& name, const void* data, int32_t count) override;
    String getString(const String& name, const String& defaultValue, bool* found = nullptr) override;
    int getInt(const String& name, int defaultValue, bool* found = nullptr) override;
    long long getInt64(const String& name, long long defaultValue, bool* found = nullptr) override;
    bool getBool(const String& name, bool defaultValue, bool* found = nullptr) override;
    double getDouble(const String& name, double defaultValue, bool* found = nullptr) override;
    P<IMemoryBlock> loadBinary(const String& name, const P<IMemoryBlock>& defaultBlock,
                               const P<IMemoryManager>& memory) override;
    P<IValueStore> getSubStore(const String& name, int mode) override;
    bool hasValue(const String& name) override;
    bool hasSubStore(const String& name) override;
    P<IEnum> getValueNames() override;
    P<IEnum> getSubStoreNames() override;
    void removeValue(const String& name) override;
    void removeSubStore(const String& name) override;
    void flush() override;
    void reload() override;
    void assignTo(IValueStore* target) override;

    // Makes any name a valid XML name, reversibly: "__L__" before a leading digit or minus sign, "__32__"
    // for a space, "__x<hex code>__" for every other character XML names forbid and for the first "_" of
    // "__".
    static String escapeName(const String& name);
    // Reads exactly what escapeName writes; "__L__" is dropped anywhere, as older files may hold it.
    static String unescapeName(const String& name);

    // The bytes the store writes to its file: byte-order mark and document.
    std::string printFile();

private:
    CXmlValueStore* root();
    void checkValid() const;
    void markDirty();
    void setText(const String& name, const String& text);
    TiXmlElement* findChild(const std::string& escapedName) const;
    // Sub-stores over a removed element, or over any element after a reload, stop working instead of
    // pointing into freed nodes.
    void invalidateSubStores(const TiXmlElement* removed);
    void ensureRootElement();

    std::unique_ptr<TiXmlDocument> m_ownDocument;
    std::vector<CXmlValueStore*> m_liveSubStores;
    TiXmlDocument* m_document = nullptr;
    TiXmlElement* m_element = nullptr;
    P<CXmlValueStore> m_parent;
    P<IURI> m_uri;
    bool m_dirty = false;
    int m_accessMode;
};

}  // namespace vesk
