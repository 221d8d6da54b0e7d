// The foundation's XML tree: nodes with attributes, loaded and saved through TinyXML.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "vesk/Array.h"
#include "vesk/Object.h"
#include "vesk/SmallPool.h"
#include "vesk/Stream.h"
#include "vesk/String.h"
#include "vesk/URI.h"

class TiXmlDocument;
class TiXmlNode;

namespace vesk {

namespace detail {
struct XmlSource;
}  // namespace detail

class CXmlProperty : public CObject {
public:
    VESK_POOLED_ALLOCATION
    CXmlProperty(const String& name, const String& value);

    virtual String getName();
    virtual String getValue();
    // A property always has a value; the default is not used.
    virtual String getValue(const String& defaultValue);
    // Decimal; the default when the text is no number.
    virtual int32_t getInt(int32_t defaultValue);
    virtual int64_t getInt64(int64_t defaultValue);
    virtual double getDouble(double defaultValue);
    // A decimal number is true above 0; else "true" or "false" in any letter case; else the default.
    virtual bool getBool(bool defaultValue);
    virtual void setValue(const String& value);
    virtual void setValue(const char16_t* value);
    // "%d"
    virtual void setInt(int32_t value);
    // "%f", independent of the locale.
    virtual void setDouble(double value);
    // "1" or "0".
    virtual void setBool(bool value);
    virtual P<CXmlProperty> clone();

private:
    // The printer reads the texts where they lie.
    friend class CXmlDocument;

    String m_name;
    String m_value;
};

class CXmlNode : public CObject {
public:
    VESK_POOLED_ALLOCATION
    enum Kind : int32_t {
        kDocument = 0,
        kElement = 1,
        kComment = 2,
        kUnknown = 3,
        kText = 4,
        kCData = 5,
        kDeclaration = 6
    };

    CXmlNode(int32_t kind, const String& value, int32_t column = -1, int32_t line = -1);
    // Children lose their parent pointer, so it never points at a dead node.
    ~CXmlNode() override;
    CXmlNode(const CXmlNode&) = delete;
    CXmlNode& operator=(const CXmlNode&) = delete;

    // A new reference to the parent, or null.
    virtual P<CXmlNode> getParent();
    virtual String getValue();
    // The value of comments, texts and CDATA sections; empty for the other kinds.
    virtual String getText();
    virtual void setText(const String& text);
    virtual String getChildText();
    // Appends an empty text child first when there is none.
    virtual CXmlNode* setChildText(const String& text);
    virtual int32_t getColumn();
    virtual int32_t getLine();
    virtual P<CXmlNode> getFirstChildNamed(const String& name);
    // Children whose value equals name ignoring case; a null name selects every child.
    virtual P<IEnum> getChildren(const String& name = String());
    virtual P<CXmlNode> getFirstChild();
    virtual P<CXmlNode> createChild(int32_t kind, const String& value);
    // Takes the node out of its former parent and makes this node its parent. Raises CInvalidArgError for
    // this node itself or one of its ancestors.
    virtual P<CXmlNode> appendChild(const P<CXmlNode>& node);
    // False when the node is no child of this one.
    virtual bool removeChild(CXmlNode* node);
    virtual P<IEnum> getProperties();
    virtual String getProperty(const String& name, const String& defaultValue);
    virtual int32_t getPropertyInt(const String& name, int32_t defaultValue);
    virtual int64_t getPropertyInt64(const String& name, int64_t defaultValue);
    virtual double getPropertyDouble(const String& name, double defaultValue);
    virtual bool getPropertyBool(const String& name, bool defaultValue);
    virtual CXmlNode* setProperty(const String& name, const String& value);
    virtual CXmlNode* setPropertyInt(const String& name, int32_t value);
    virtual CXmlNode* setPropertyDouble(const String& name, double value);
    virtual CXmlNode* setPropertyBool(const String& name, bool value);
    virtual void removeProperty(const String& name);
    // Kind, value and cloned children; no properties, no parent (the copy belongs to no tree yet).
    virtual P<CXmlNode> clone();

    int32_t getKind() const { return m_kind; }
    int32_t getChildCount() const {
        fillIfUnread();
        return m_children ? m_children->getCount() : 0;
    }
    // Borrowed.
    CXmlNode* getChildAt(int32_t index) const;

protected:
    friend class CXmlDocument;

    CXmlProperty* findProperty(const String& name) const;
    CXmlProperty* findOrCreateProperty(const String& name);

    CXmlNode* m_parent = nullptr;
    // Made when the first child or property comes: most nodes have neither.
    IArray& childList() const;
    IArray& propertyList() const;
    int32_t propertyCount() const {
        fillIfUnread();
        return m_properties ? m_properties->getCount() : 0;
    }
    // A read element's properties and children are made when first asked for.
    void fillIfUnread() const {
        if (m_source.load(std::memory_order_acquire)) fillFromSource();
    }
    void fillFromSource() const;

    mutable P<IArray> m_children;
    mutable P<IArray> m_properties;
    int32_t m_kind;
    String m_value;
    int32_t m_column;
    int32_t m_line;
    // Set while the properties and children are still only in the text read: from the start tag at
    // this byte offset on.
    mutable std::atomic<detail::XmlSource*> m_source{nullptr};
    uint32_t m_offset = 0;
};

namespace detail {
struct TinyXmlParseResult {
    bool ok = true;
    // 1-based; 0 when unknown.
    int32_t row = 0;
    std::string description;
};

// What the direct reader found: the first element and the leading declaration's fields.
struct FastXmlResult {
    bool declared = false;
    std::string version;
    std::string encoding;
    P<CXmlNode> root;
};
// The tree of the plain forms of XML, read without TinyXML; false for anything else and for every
// error, which the TinyXML parse then reports.
bool readXmlDirectly(const std::string& utf8, bool condenseWhiteSpace, FastXmlResult& out);
// The same through TinyXML, which also tells the errors.
TinyXmlParseResult readXmlThroughTinyXml(const std::string& utf8, bool condenseWhiteSpace, FastXmlResult& out);
}  // namespace detail

class CXmlDocument : public CXmlNode {
public:
    // Elements nested deeper than this make a parse error instead of exhausting the stack.
    static constexpr int32_t kMaxDepth = 256;

    class CXmlPrinter;

    CXmlDocument(const String& encoding, const String& version);
    ~CXmlDocument() override;

    // Replaces root, encoding and version; on any error the document stays as it was.
    virtual void load(const P<IInStream>& stream);
    virtual void load(const IURI& uri);
    virtual void save(const P<IOutStream>& stream);
    // A "file" URI is replaced as a whole: a crash during the save leaves the old file.
    virtual void save(const IURI& uri);
    virtual String getEncoding();
    virtual String getVersion();
    virtual P<CXmlNode> getRootElement();
    virtual void setRootElement(const P<CXmlNode>& root);

    // The printed form save writes; printThroughTinyXml makes the same text through TinyXML's tree.
    std::string printDirectly();
    std::string printThroughTinyXml();

private:
    class CFastReader;
    class CNodePrinter;

    // The printed text after prefix.
    std::string print(std::string prefix);

    static P<CXmlNode> buildNode(const TiXmlNode& source, CXmlNode* parent);
    // Takes the text; gives it back when it returns false.
    static bool readDirectly(std::string& utf8, bool condenseWhiteSpace, detail::FastXmlResult& out);
    static void fillElement(CXmlNode* node);
    friend class CXmlNode;
    static detail::TinyXmlParseResult readThroughTinyXml(const std::string& utf8, bool condenseWhiteSpace,
                                                         detail::FastXmlResult& out);
    friend bool detail::readXmlDirectly(const std::string&, bool, detail::FastXmlResult&);
    friend detail::TinyXmlParseResult detail::readXmlThroughTinyXml(const std::string&, bool,
                                                                    detail::FastXmlResult&);

    P<CXmlNode> m_root;
    String m_indent;
    String m_encoding;
    String m_version;
    // The length of the last print, the room made for the next.
    size_t m_printedSize = 0;
};

namespace detail {

// Parses UTF-8 text into doc under the process-wide TinyXML lock, with the white-space setting for this
// parse only. Nesting deeper than CXmlDocument::kMaxDepth is reported as an error.
TinyXmlParseResult parseTinyXml(TiXmlDocument& doc, const std::string& utf8, bool condenseWhiteSpace);

// The printed form: one tab per level, "\n" line breaks. ownEscaping keeps tabs and line feeds of an
// element's only text as they are. Raises CError for an element or attribute name that no XML reader
// would accept.
std::string printTinyXml(const TiXmlNode& node, bool ownEscaping);

// Nothing but white space and a byte-order mark.
bool isBlankXmlText(const std::string& utf8);

// Text and attribute escaping; "&" is always escaped.
void escapeXmlText(std::string_view utf8, bool keepLineBreaks, std::string& out);

// Whether text is a name TinyXML and other XML readers accept.
bool isValidXmlName(std::string_view utf8);

}  // namespace detail

}  // namespace vesk
