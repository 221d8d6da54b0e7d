// Resource stores: bitmaps, rich texts, byte blocks and shared objects carried beside graphic XML.
#pragma once

#include <wx/bitmap.h>
#include <wx/buffer.h>
#include <wx/filename.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/xml/xml.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "vesk/Object.h"

namespace graphics {

class IResourceOutputStore;
class IResourceInputStore;

// Makes the rich-text buffers of text elements and gives their default attributes.
class ICreateRichTextBufferFactory : public virtual vesk::IBase {
public:
    // A new buffer the caller owns: a copy of the source, or empty.
    virtual wxRichTextBuffer* createBuffer(const wxRichTextBuffer* source) = 0;
    virtual wxRichTextAttr getBasicStyle() = 0;
    virtual bool canStoreBasicStyle() = 0;
    virtual void storeBasicStyle(const wxRichTextAttr& style) = 0;
};

// The process-wide default factory (the graphics skin manager).
vesk::P<ICreateRichTextBufferFactory> getDefaultRichTextBufferFactory();

// Objects that take the factory of the store that reads them (text elements).
class IRichTextFactoryUser {
public:
    virtual ~IRichTextFactoryUser() = default;
    virtual void setRichTextBufferFactory(const vesk::P<ICreateRichTextBufferFactory>& factory) = 0;
};

class IReusableResource : public virtual vesk::IBase {
public:
    virtual void writeXml(wxXmlNode* node, IResourceOutputStore* store) = 0;
    virtual void readXml(wxXmlNode* node, IResourceInputStore* store) = 0;
    virtual int64_t getUniqueId() const = 0;
};

class IResourceStore : public virtual vesk::IBase {};

class IResourceOutputStore : public virtual IResourceStore {
public:
    virtual void storeRichText(wxXmlNode* parent, const wxString& name, wxRichTextBuffer& buffer) = 0;
    virtual void storeBitmap(wxXmlNode* parent, const wxString& name, const wxBitmap& bitmap,
                             const wxFileName& sourceFile) = 0;
    // Writes "unique" and "type" and, the first time the id is met, the whole object.
    virtual void storeReusable(wxXmlNode* node, const wxString& type, IReusableResource* object) = 0;
    virtual void storeMemory(wxXmlNode* parent, const wxString& name, const wxMemoryBuffer& block) = 0;
    virtual void setLossless(bool on) = 0;
    virtual bool isLossless() = 0;
};

class IResourceInputStore : public virtual IResourceStore {
public:
    // New objects the caller owns, or null.
    virtual wxRichTextBuffer* loadRichText(wxXmlNode* parent, const wxString& name) = 0;
    virtual wxBitmap* loadBitmap(wxXmlNode* parent, const wxString& name, wxFileName* fileName) = 0;
    virtual wxBitmap* loadBitmapByName(wxXmlNode* parent, const wxString& name, wxBitmapType type,
                                       wxFileName* fileName) = 0;
    virtual wxMemoryBuffer* loadMemory(wxXmlNode* parent, const wxString& name) = 0;
    virtual wxString getType(wxXmlNode* node) = 0;
    // The object to use: the candidate after it read the node, or the one already read for its id.
    virtual vesk::P<IReusableResource> getReusable(wxXmlNode* node, const wxString& type,
                                                   const vesk::P<IReusableResource>& candidate) = 0;
};

// Unpadded standard Base64.
std::string encodeBase64(const void* data, size_t length);
// White space and trailing "=" are skipped; any other character outside the alphabet, or a lone last
// character, fails (false, out emptied).
bool decodeBase64(const char* text, size_t length, std::vector<unsigned char>& out);

// Everything inside the XML: each resource a child element holding its bytes as Base64 in CDATA.
class CBase64Resources : public vesk::CObject, public virtual IResourceOutputStore, public virtual IResourceInputStore {
public:
    // How deep objects read through getReusable may nest.
    static constexpr int kMaxNesting = 64;

    CBase64Resources();

    void setReferenceExistingFiles(bool on) { m_referenceFiles = on; }
    bool isReferenceExistingFiles() const { return m_referenceFiles; }
    // Switches the option off for one scope (pictures that must be embedded); any store may be given.
    class CEmbedScope {
    public:
        explicit CEmbedScope(IResourceStore* store);
        ~CEmbedScope();

    private:
        CBase64Resources* m_store;
        bool m_saved = false;
    };
    void setRichTextBufferFactory(const vesk::P<ICreateRichTextBufferFactory>& factory) { m_factory = factory; }

    void storeRichText(wxXmlNode* parent, const wxString& name, wxRichTextBuffer& buffer) override;
    void storeBitmap(wxXmlNode* parent, const wxString& name, const wxBitmap& bitmap,
                     const wxFileName& sourceFile) override;
    void storeReusable(wxXmlNode* node, const wxString& type, IReusableResource* object) override;
    void storeMemory(wxXmlNode* parent, const wxString& name, const wxMemoryBuffer& block) override;
    void setLossless(bool) override {}
    bool isLossless() override { return false; }

    wxRichTextBuffer* loadRichText(wxXmlNode* parent, const wxString& name) override;
    wxBitmap* loadBitmap(wxXmlNode* parent, const wxString& name, wxFileName* fileName) override;
    wxBitmap* loadBitmapByName(wxXmlNode* parent, const wxString& name, wxBitmapType type,
                               wxFileName* fileName) override;
    wxMemoryBuffer* loadMemory(wxXmlNode* parent, const wxString& name) override;
    wxString getType(wxXmlNode* node) override;
    vesk::P<IReusableResource> getReusable(wxXmlNode* node, const wxString& type,
                                           const vesk::P<IReusableResource>& candidate) override;

protected:
    // The bytes of the named resource of the parent, or null.
    virtual const std::vector<unsigned char>* embedded(wxXmlNode* parent, const wxString& name);
    wxBitmap* loadEmbeddedBitmap(wxXmlNode* parent, const wxString& name, int type, wxFileName* fileName);
    void clearWrittenReusables() { m_writtenTypes.clear(); }
    // Keeps decoded bytes as long as the store.
    const std::vector<unsigned char>* keep(std::unique_ptr<std::vector<unsigned char>> bytes);

private:
    wxXmlNode* embed(wxXmlNode* parent, const wxString& name, const void* data, size_t length);
    wxBitmap* loadReferencedFile(const wxFileName* fileName);

    bool m_referenceFiles = false;
    vesk::P<ICreateRichTextBufferFactory> m_factory;
    std::map<int64_t, wxString> m_writtenTypes;
    std::map<int64_t, wxString> m_readTypes;
    std::map<int64_t, vesk::P<IReusableResource>> m_readObjects;
    std::set<int64_t> m_reading;
    int m_depth = 0;
    std::vector<std::unique_ptr<std::vector<unsigned char>>> m_decoded;
};

// JPEG, PNG and JNG handlers for wx images; GUI thread.
void ensureImageHandlers();

// The encoded form of a bitmap as the stores write it ("png", "jng" with a mask or alpha, else "jpg");
// false when it cannot be encoded.
bool encodeBitmap(const wxBitmap& bitmap, bool png, std::vector<unsigned char>& out, wxString& extension);
// A wx image of encoded bytes of a bitmap type (1050 JNG); invalid when they do not decode.
wxImage decodeImage(const unsigned char* data, size_t length, int type);
// wx bitmap type of an extension ("bmp", "jng", "jpg", "png", "ico"), -1 for others.
int bitmapTypeOfExtension(const wxString& extension);
// The largest text of a document (its rich text's XML) that a project may hold: laying out a longer one
// would hold the window for minutes.
constexpr size_t kMaxRichTextBytes = size_t(1) << 20;
// The rich text of a store's XML bytes, made by the factory; null when unreadable.
wxRichTextBuffer* decodeRichText(const std::vector<unsigned char>& bytes, ICreateRichTextBufferFactory* factory);
std::vector<unsigned char> encodeRichText(wxRichTextBuffer& buffer);

}  // namespace graphics
