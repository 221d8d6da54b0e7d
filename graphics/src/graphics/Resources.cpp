/*
 * Stores pictures, rich text, memory blocks and shared objects in an XML tree as base64 text, and
 * reads them back. Writing encodes into a memory stream and hands the bytes to embed; reading
 * fetches them through embedded, which keeps the decoded bytes in the store. A picture whose
 * source file exists may be left out of the XML, and loading then tries the file before the
 * embedded data. Shared objects are written in full once and afterwards by id, and the reader uses
 * the id to return the same object again.
 */
#include "graphics/Resources.h"

#include "vesk/win32/WxImageHandlers.h"

#include <sys/stat.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextxml.h>

#include "graphics/WxText.h"
#include "graphics/Xml.h"
#include "vesk/Exception.h"
#include "vesk/gui/WxJngHandler.h"
#include "vesk/gui/win32/WxFileNames.h"

namespace graphics {

namespace {

// JNG is wx bitmap type 1050, beyond wxBitmapType's own values: it is named by its MIME type here so
// that no such enum value is ever formed.
constexpr int kJngType = 1050;
const char* const kJngMime = "image/x-jng";

// Never returns, so callers need no code after it to leave the function.
[[noreturn]] void raise(const char* message) {
    throw vesk::CException(vesk::String::fromStdString(message), vesk::String::fromStdString("CException"));
}

// Directories, pipes and devices are refused, so opening the name later cannot block on a pipe or
// read from a device. A link counts as what it points to.
bool isRegularFile(const wxFileName& name) {
    struct stat st {};
    return ::stat(vesk::gui::win32::fileNameBytes(name.GetFullPath()).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether wx's rich-text reader and layout take the attribute without asserting: "#" colours must be
// six hex digits, font weights multiples of 100, sizes, styles and families within wx's values.
bool acceptableRichTextAttribute(const wxString& name, const wxString& v) {
    // Applies to attributes of whatever name. Only the six characters after the sign are tested,
    // so "#FF000080" passes and "#FFF" does not.
    if (!v.empty() && v[0] == '#') {
        if (v.length() < 7) return false;
        for (size_t i = 1; i < 7; ++i)
            if (!wxIsxdigit(v[i])) return false;
        return true;
    }
    long n = 0;
    // Also leaves the parsed number in n, which the weight test uses after it: 400 passes, while
    // 150 is in range but fails on the remainder.
    const auto within = [&](long lo, long hi) { return v.ToLong(&n) && n >= lo && n <= hi; };
    if (name == "fontweight") return within(100, 900) && n % 100 == 0;
    if (name == "fontsize" || name == "fontpointsize") return within(1, 1000);
    if (name == "fontstyle") return within(wxFONTSTYLE_NORMAL, wxFONTSTYLE_MAX - 1);
    if (name == "fontfamily") return within(wxFONTFAMILY_DEFAULT, wxFONTFAMILY_MAX - 1);
    return true;
}

// Siblings are walked in a loop and only children by recursion, so the stack grows with the depth
// of the tree and not with the length of the text.
void dropUnreadableAttributes(wxXmlNode* node) {
    for (; node; node = node->GetNext()) {
        for (wxXmlAttribute* a = node->GetAttributes(); a;) {
            // The next attribute is fetched first because deleting the current one frees it.
            wxXmlAttribute* next = a->GetNext();
            if (!acceptableRichTextAttribute(a->GetName(), a->GetValue())) node->DeleteAttribute(a->GetName());
            a = next;
        }
        dropUnreadableAttributes(node->GetChildren());
    }
}

// The caller owns the result; an image that failed to load gives null.
wxBitmap* bitmapOf(const wxImage& image) {
    if (!image.IsOk()) return nullptr;
    return new wxBitmap(image);
}

}  // namespace

// Runs before each use of the image formats here, so it must bear being called again: the BMP
// handler is added only when none is found.
void ensureImageHandlers() {
    vesk::win32::addMissingImageHandlers();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP)) wxImage::AddHandler(new wxBMPHandler);
    wxjng::registerJngHandler();
}

// While the scope lives, pictures are embedded even if their source file exists, and loading
// ignores referenced files. A store of another class is left as it is.
CBase64Resources::CEmbedScope::CEmbedScope(IResourceStore* store) : m_store(dynamic_cast<CBase64Resources*>(store)) {
    if (!m_store) return;
    m_saved = m_store->m_referenceFiles;
    m_store->m_referenceFiles = false;
}

// Puts back the value found on entry instead of plain true, so scopes can be nested.
CBase64Resources::CEmbedScope::~CEmbedScope() {
    if (m_store) m_store->m_referenceFiles = m_saved;
}

// Image handlers are registered where pictures are read and written: on the GUI thread, which a store
// made on a load thread does not run on.
CBase64Resources::CBase64Resources() : m_factory(getDefaultRichTextBufferFactory()) {}

// Returns the new element so that the caller can add to it, as storeBitmap does with the
// extension.
wxXmlNode* CBase64Resources::embed(wxXmlNode* parent, const wxString& name, const void* data, size_t length) {
    wxXmlNode* child = xml::appendElement(parent, name);
    const std::string text = encodeBase64(data, length);
    child->AddChild(new wxXmlNode(wxXML_CDATA_SECTION_NODE, wxString(), wxString::FromAscii(text.c_str())));
    return child;
}

// A missing element, blank content and broken base64 all give null. The store owns the returned
// bytes, so callers must not delete them.
const std::vector<unsigned char>* CBase64Resources::embedded(wxXmlNode* parent, const wxString& name) {
    const wxXmlNode* child = xml::findChild(parent, name);
    if (!child) return nullptr;
    wxString text = child->GetNodeContent();
    // Only trailing white space is removed, so an element holding nothing else counts as empty.
    text.Trim(true);
    if (text.empty()) return nullptr;
    const wxScopedCharBuffer ascii = text.utf8_str();
    auto bytes = std::make_unique<std::vector<unsigned char>>();
    if (!decodeBase64(ascii.data(), ascii.length(), *bytes)) return nullptr;
    return keep(std::move(bytes));
}

// Each block sits behind its own pointer, so adding more blocks does not move the bytes of earlier
// ones and pointers already handed out stay valid.
const std::vector<unsigned char>* CBase64Resources::keep(std::unique_ptr<std::vector<unsigned char>> bytes) {
    m_decoded.push_back(std::move(bytes));
    return m_decoded.back().get();
}

std::vector<unsigned char> encodeRichText(wxRichTextBuffer& buffer) {
    wxMemoryOutputStream stream;
    wxRichTextXMLHandler handler("XML", "xml");
    handler.SaveFile(&buffer, stream);
    const wxStreamBuffer* bytes = stream.GetOutputStreamBuffer();
    const auto* start = static_cast<const unsigned char*>(bytes->GetBufferStart());
    // The bytes are copied out because the stream and its buffer end with this function.
    return std::vector<unsigned char>(start, start + stream.GetLength());
}

// Gives PNG on request, otherwise JNG for a picture with mask or alpha, which JPEG cannot hold,
// and JPEG for the rest. The outputs are set only on success, so after false they still hold what
// the caller put there.
bool encodeBitmap(const wxBitmap& bitmap, bool png, std::vector<unsigned char>& out, wxString& extension) {
    ensureImageHandlers();
    if (!bitmap.IsOk()) return false;
    const wxImage image = bitmap.ConvertToImage();
    const bool jng = image.HasMask() || image.HasAlpha();
    wxMemoryOutputStream stream;
    // Silences wx's own error messages until the function returns; the result alone reports
    // failure.
    wxLogNull quiet;
    bool saved = false;
    if (!image.IsOk()) return false;
    if (png) saved = image.SaveFile(stream, wxBITMAP_TYPE_PNG);
    else if (jng) saved = image.SaveFile(stream, kJngMime);
    else saved = image.SaveFile(stream, wxBITMAP_TYPE_JPEG);
    if (!saved) return false;
    const wxStreamBuffer* bytes = stream.GetOutputStreamBuffer();
    const auto* start = static_cast<const unsigned char*>(bytes->GetBufferStart());
    out.assign(start, start + stream.GetLength());
    extension = png ? "png" : jng ? "jng" : "jpg";
    return true;
}

// The caller has to test the image with IsOk. A type outside the accepted range, such as the -1
// that bitmapTypeOfExtension gives for an unknown extension, skips loading and leaves the image
// invalid.
wxImage decodeImage(const unsigned char* data, size_t length, int type) {
    ensureImageHandlers();
    wxImage image;
    wxMemoryInputStream stream(data, length);
    wxLogNull quiet;
    // JNG is picked by MIME type because its number must not be cast to wxBitmapType; the range
    // test in the other branch keeps it and larger numbers out of the cast.
    if (type == kJngType) image.LoadFile(stream, kJngMime);
    else if (type >= 0 && type < kJngType) image.LoadFile(stream, wxBitmapType(type));
    return image;
}

// Upper and lower case are equal, and the extension comes without its dot. Any other extension
// gives -1.
int bitmapTypeOfExtension(const wxString& extension) {
    if (extension.IsSameAs("bmp", false)) return wxBITMAP_TYPE_BMP;
    if (extension.IsSameAs("jng", false)) return kJngType;
    if (extension.IsSameAs("jpg", false)) return wxBITMAP_TYPE_JPEG;
    if (extension.IsSameAs("png", false)) return wxBITMAP_TYPE_PNG;
    if (extension.IsSameAs("ico", false)) return wxBITMAP_TYPE_ICO;
    return -1;
}

void CBase64Resources::storeRichText(wxXmlNode* parent, const wxString& name, wxRichTextBuffer& buffer) {
    wxMemoryOutputStream stream;
    wxRichTextXMLHandler handler("XML", "xml");
    handler.SaveFile(&buffer, stream);
    const wxStreamBuffer* bytes = stream.GetOutputStreamBuffer();
    embed(parent, name, bytes->GetBufferStart(), stream.GetLength());
}

void CBase64Resources::storeBitmap(wxXmlNode* parent, const wxString& name, const wxBitmap& bitmap,
                                   const wxFileName& sourceFile) {
    // Nothing is written for a picture that can be read from its file again, so loading it depends
    // on the caller keeping the file name.
    if (m_referenceFiles && sourceFile.IsOk() && isRegularFile(sourceFile)) return;
    ensureImageHandlers();
    const wxImage image = bitmap.ConvertToImage();
    const bool jng = image.HasMask() || image.HasAlpha();
    wxMemoryOutputStream stream;
    wxLogNull quiet;
    // A picture that cannot be encoded leaves no element behind, since the element is only added
    // afterwards.
    if (!image.IsOk() || !(jng ? image.SaveFile(stream, kJngMime) : image.SaveFile(stream, wxBITMAP_TYPE_JPEG))) return;
    const wxStreamBuffer* bytes = stream.GetOutputStreamBuffer();
    wxXmlNode* child = embed(parent, name, bytes->GetBufferStart(), stream.GetLength());
    // loadBitmap chooses the decoder by this value, so it has to match the format written above.
    xml::writeString(child, "extension", jng ? "jng" : "jpg");
}

// The first call for an object writes its id, type and content. Another call with the same id and
// type, say id 7 in a second element, writes only the id and type. The same id with a different
// type throws, since a reader could not tell which one is meant.
void CBase64Resources::storeReusable(wxXmlNode* node, const wxString& type, IReusableResource* object) {
    if (!object) return;
    const int64_t id = object->getUniqueId();
    const auto found = m_writtenTypes.find(id);
    const wxString previous = found == m_writtenTypes.end() ? wxString() : found->second;
    if (!previous.empty() && !previous.IsSameAs(type, false)) raise("Error adding unique resource. Type not equal");
    xml::writeInt64(node, "unique", id);
    if (!type.empty()) xml::writeString(node, "type", type);
    if (previous.empty()) {
        // Recorded before the content is written, so that an object stored again under this type
        // from within its own writeXml gets a reference and not endless recursion.
        m_writtenTypes[id] = type;
        object->writeXml(node, this);
    }
}

void CBase64Resources::storeMemory(wxXmlNode* parent, const wxString& name, const wxMemoryBuffer& block) {
    embed(parent, name, block.GetData(), block.GetDataLen());
}

wxRichTextBuffer* CBase64Resources::loadRichText(wxXmlNode* parent, const wxString& name) {
    const std::vector<unsigned char>* bytes = embedded(parent, name);
    // Without a factory no buffer can be made, so the result is null just as for missing data.
    if (!bytes || !m_factory) return nullptr;
    return decodeRichText(*bytes, m_factory.get());
}

wxRichTextBuffer* decodeRichText(const std::vector<unsigned char>& bytes, ICreateRichTextBufferFactory* factory) {
    if (!factory) return nullptr;
    wxLogNull quiet;
    // Read and handed to wx's importer as a tree: wx's own load of a long text takes time quadratic in its length.
    wxXmlDocument text;
    if (!xml::loadXmlTree(reinterpret_cast<const char*>(bytes.data()), bytes.size(), 256, text)) return nullptr;
    wxXmlNode* root = text.GetRoot();
    // Text that is well-formed XML but not wx's rich text is refused before a buffer is created.
    if (!root || root->GetName() != "richtext") return nullptr;
    // Has to come before the import, which would assert on such values. Only the attribute is
    // lost; its text stays.
    dropUnreadableAttributes(root);
    wxRichTextBuffer* buffer = factory->createBuffer(nullptr);
    // Empties the buffer and its undo history, so whatever the factory put in does not mix with
    // the imported text.
    buffer->ResetAndClearCommands();
    buffer->Clear();
    wxRichTextXMLHandler handler("XML", "xml");
    // Only elements carry content here; white space between them and the version element are
    // passed over.
    for (wxXmlNode* child = root->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() != "richtext-version")
            handler.ImportXML(buffer, buffer, child);
    // The import adds paragraphs without settling their positions, so the ranges are computed anew
    // and the whole layout is marked as out of date.
    buffer->UpdateRanges();
    buffer->Invalidate(wxRICHTEXT_ALL);
    buffer->Modify(true);
    return buffer;
}

// A referenced file that is missing, no regular file or unreadable gives null: the caller falls back
// to the embedded data.
wxBitmap* CBase64Resources::loadReferencedFile(const wxFileName* fileName) {
    if (!m_referenceFiles || !fileName || !fileName->IsOk() || !isRegularFile(*fileName)) return nullptr;
    ensureImageHandlers();
    wxLogNull quiet;
    wxImage image;
    // The format is found from the file's content, so a wrong extension does no harm.
    if (!image.LoadFile(fileName->GetFullPath(), wxBITMAP_TYPE_ANY, 0)) return nullptr;
    return bitmapOf(image);
}

wxBitmap* CBase64Resources::loadBitmap(wxXmlNode* parent, const wxString& name, wxFileName* fileName) {
    // Comes before the search for the element, because storeBitmap writes none when it relies on
    // the file.
    if (wxBitmap* file = loadReferencedFile(fileName)) return file;
    const wxXmlNode* child = xml::findChild(parent, name);
    if (!child) return nullptr;
    wxString extension;
    xml::readString(child, "extension", &extension);
    // The stored extension picks the decoder. A missing or different one gives null without
    // decoding anything.
    int type;
    if (extension.IsSameAs("bmp", false)) type = wxBITMAP_TYPE_BMP;
    else if (extension.IsSameAs("jng", false)) type = kJngType;
    else if (extension.IsSameAs("jpg", false)) type = wxBITMAP_TYPE_JPEG;
    else if (extension.IsSameAs("png", false)) type = wxBITMAP_TYPE_PNG;
    else return nullptr;
    return loadEmbeddedBitmap(parent, name, type, fileName);
}

wxBitmap* CBase64Resources::loadBitmapByName(wxXmlNode* parent, const wxString& name, wxBitmapType type,
                                             wxFileName* fileName) {
    return loadEmbeddedBitmap(parent, name, int(type), fileName);
}

wxBitmap* CBase64Resources::loadEmbeddedBitmap(wxXmlNode* parent, const wxString& name, int type,
                                               wxFileName* fileName) {
    if (wxBitmap* file = loadReferencedFile(fileName)) return file;
    const std::vector<unsigned char>* bytes = embedded(parent, name);
    if (!bytes) return nullptr;
    ensureImageHandlers();
    wxImage image;
    {
        wxMemoryInputStream stream(bytes->data(), bytes->size());
        wxLogNull quiet;
        if (type == kJngType) image.LoadFile(stream, kJngMime);
        else image.LoadFile(stream, wxBitmapType(type));
    }
    // The picture now comes from the embedded data, so the name is cleared and no longer claims to
    // be its source. When there was no embedded data, the return above leaves the name alone.
    if (fileName) fileName->Clear();
    return bitmapOf(image);
}

wxMemoryBuffer* CBase64Resources::loadMemory(wxXmlNode* parent, const wxString& name) {
    const std::vector<unsigned char>* bytes = embedded(parent, name);
    if (!bytes) return nullptr;
    // The size given here only reserves space; AppendData copies the bytes and sets the length.
    // The caller owns the block, which does not depend on the store's copy.
    auto* block = new wxMemoryBuffer(bytes->size());
    block->AppendData(bytes->data(), bytes->size());
    return block;
}

wxString CBase64Resources::getType(wxXmlNode* node) {
    wxString type;
    xml::readString(node, "type", &type);
    return type;
}

// Returns the object already read under the node's id, or else reads the node into the candidate
// and returns that. Callers must go on with the returned object, since it may not be the candidate
// they passed in.
vesk::P<IReusableResource> CBase64Resources::getReusable(wxXmlNode* node, const wxString& type,
                                                         const vesk::P<IReusableResource>& candidate) {
    // Stays -1 when the node has no id. Ids of zero or less are not shared: such a node is read
    // into its candidate each time.
    int64_t id = -1;
    xml::readInt64(node, "unique", &id);
    if (id > 0) {
        const auto found = m_readTypes.find(id);
        if (found != m_readTypes.end() && !found->second.empty() && !found->second.IsSameAs(type, false))
            raise("Error get reuseable resource. Type different");
        // An id still being read would make an object contain itself.
        if (m_reading.count(id)) raise("Error get reuseable resource. Resource refers to itself");
        // An entry holding null, left by a call without a candidate, does not count, so a later
        // call that brings one still reads the node.
        const auto object = m_readObjects.find(id);
        if (object != m_readObjects.end() && object->second) return object->second;
        m_readObjects[id] = candidate;
        m_readTypes[id] = type;
    }
    if (!candidate) return candidate;
    // Objects may read further objects from inside readXml, and this limit keeps a deeply nested
    // document from using up the stack.
    if (m_depth >= kMaxNesting) raise("Error get reuseable resource. Nesting too deep");
    // Handed over before readXml, so that rich text inside the object is built by the store's
    // factory.
    if (auto* user = dynamic_cast<IRichTextFactoryUser*>(candidate.get())) user->setRichTextBufferFactory(m_factory);
    // Takes back the depth and the mark on the id even when readXml throws; otherwise the store
    // would refuse this id and lose a level of nesting for good.
    struct Guard {
        CBase64Resources& store;
        int64_t id;
        ~Guard() {
            --store.m_depth;
            if (id > 0) store.m_reading.erase(id);
        }
    } guard{*this, id};
    // Follows directly on the guard, whose destructor subtracts this one again.
    ++m_depth;
    if (id > 0) m_reading.insert(id);
    candidate->readXml(node, this);
    return candidate;
}

}  // namespace graphics
