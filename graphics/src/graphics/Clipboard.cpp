/*
 * Moves graphic documents through the system clipboard and builds a bitmap mask from a document's
 * painted shape. Copying packs the document into a zip archive in memory and offers it beside a
 * plain bitmap or text when the document is a single such element. Pasting fetches the bytes and
 * rebuilds a document from them, checking the XML's nesting before it is parsed. Clipboard access
 * runs inside a session object that opens on construction and closes on destruction. The mask is
 * cached until its pixel rectangle or its content changes.
 */
#include "graphics/Clipboard.h"

#include <wx/clipbrd.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "graphics/EffectDC.h"
#include "graphics/ImageElement.h"
#include "graphics/TextElement.h"
#include "graphics/ZipResources.h"

namespace graphics {

namespace {

const char* const kDocumentEntry = "graphic-document.xml";
// Deeper XML than any document holds is treated as broken: wx's XML tree frees itself recursively.
constexpr int kMaxXmlDepth = 256;

// A rough scan of the bytes without parsing: opening tags add one, closing tags take one away, and
// declarations and comments starting with <? or <! are passed over. For <a><b/><c></c></a> the
// depth peaks at 2.
bool xmlDepthWithin(const std::vector<unsigned char>& text, int limit) {
    int depth = 0;
    const size_t n = text.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        if (text[i] != '<') continue;
        const unsigned char next = text[i + 1];
        if (next == '/') --depth;
        else if (next != '?' && next != '!') {
            size_t j = i + 1;
            while (j < n && text[j] != '>') ++j;
            // A self-closing tag holds no children and has no closing tag to balance it.
            if (j < n && text[j - 1] == '/') continue;
            if (++depth > limit) return false;
        }
    }
    return true;
}

// Sessions must not nest, because wx refuses to open a clipboard that is already open. The paste
// methods therefore call IsSupported themselves instead of going through the canPaste methods.
struct ClipboardSession {
    // Bitmaps travel as PNG.
    ClipboardSession() : open((ensureImageHandlers(), wxTheClipboard->Open())) {}
    ~ClipboardSession() {
        if (open) wxTheClipboard->Close();
    }
    bool open;
};

}  // namespace

const char* const CDataObjectGraphicDocument::kFormatName = "tervalon.graphics.graphic-document";

wxDataFormat CDataObjectGraphicDocument::format() {
    static const wxDataFormat f(kFormatName);
    return f;
}

void writeGraphicDocumentData(CDataObjectGraphicDocument& data, CGraphicContainer& document) {
    wxMemoryOutputStream memory;
    {
        // The inner block finishes and destroys the zip stream before the memory is read; the
        // archive's directory is written only on closing.
        wxZipOutputStream zip(memory, -1, wxConvLocal);
        auto store = vesk::create<CZipResources>(zip);
        store->setLossless(true);
        wxXmlDocument xml;
        auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "project");
        xml.SetRoot(root);
        // Runs before the XML entry is opened: the store writes to the same zip stream, which can
        // hold one open entry at a time.
        document.writeXml(root, store.get());
        zip.PutNextEntry(kDocumentEntry, wxDateTime::Now());
        xml.Save(zip, 1);
        zip.CloseEntry();
        zip.Close();
    }
    const wxStreamBuffer* bytes = memory.GetOutputStreamBuffer();
    // SetData makes its own copy, so the memory stream may go afterwards.
    data.SetData(size_t(memory.GetLength()), bytes->GetBufferStart());
}

// True means that the document entry was found, not that it could be read: text that is missing,
// nested too deeply or malformed also returns true and leaves the document as it was passed in.
bool readGraphicDocumentBytes(const void* bytes, size_t length, CGraphicContainer& document) {
    wxLogNull quiet;
    wxMemoryInputStream memory(bytes, length);
    wxZipInputStream zip(memory, wxConvLocal);
    auto store = vesk::create<CZipCatalogue>(zip);
    if (!store->openEntry(kDocumentEntry)) return false;
    const std::vector<unsigned char>* text = store->readEntry(kDocumentEntry);
    if (!text || !xmlDepthWithin(*text, kMaxXmlDepth)) return true;
    wxXmlDocument xml;
    wxMemoryInputStream in(text->data(), text->size());
    if (!xml.Load(in, "UTF-8") || !xml.GetRoot()) return true;
    document.beginUpdate();
    // endUpdate has to match beginUpdate even when reading throws; the exception then goes on to
    // the caller.
    try {
        document.readXml(xml.GetRoot(), store.get());
    } catch (...) {
        document.endUpdate();
        throw;
    }
    document.endUpdate();
    return true;
}

bool readGraphicDocumentData(const CDataObjectGraphicDocument& data, CGraphicContainer& document) {
    return readGraphicDocumentBytes(data.GetData(), data.GetSize(), document);
}

vesk::P<CClipboard> CClipboard::getInstance() {
    static const vesk::P<CClipboard> instance = vesk::create<CClipboard>();
    return instance;
}

// The result tells whether the clipboard could be opened. Raw pointers are right here: the
// composite owns the objects added to it, and the clipboard takes over the composite.
bool CClipboard::copyDocument(CGraphicContainer& document) {
    ClipboardSession session;
    if (!session.open) return false;
    wxTheClipboard->Clear();
    auto* composite = new wxDataObjectComposite;
    // Other programs cannot read the private format, so a lone image or text is offered in a
    // common format too. Several elements travel as a document alone.
    if (document.getCount() == 1) {
        const auto element = document.getElement(0);
        if (element->getType() == GT_IMAGE) {
            const auto* image = dynamic_cast<const CGraphicImage*>(element.get());
            if (image && image->getBitmap() && image->getBitmap()->IsOk())
                composite->Add(new wxBitmapDataObject(*image->getBitmap()));
        } else if (element->getType() == GT_TEXT) {
            const auto* text = dynamic_cast<const CGraphicText*>(element.get());
            if (text && text->getRichTextBuffer()) composite->Add(new wxTextDataObject(text->getRichTextBuffer()->GetText()));
        }
    }
    auto* data = new CDataObjectGraphicDocument;
    writeGraphicDocumentData(*data, document);
    composite->Add(data);
    wxTheClipboard->SetData(composite);
    // Hands the data to a clipboard manager when one runs; else it lives as long as the program.
    wxTheClipboard->Flush();
    return true;
}

bool CClipboard::canPasteBitmap() {
    ClipboardSession session;
    return session.open && wxTheClipboard->IsSupported(wxDF_BITMAP);
}

bool CClipboard::canPasteText() {
    ClipboardSession session;
    return session.open && (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT));
}

bool CClipboard::canPasteDocument() {
    ClipboardSession session;
    return session.open && wxTheClipboard->IsSupported(CDataObjectGraphicDocument::format());
}

wxBitmap CClipboard::pasteBitmap() {
    ClipboardSession session;
    if (!session.open || !wxTheClipboard->IsSupported(wxDF_BITMAP)) return wxNullBitmap;
    wxBitmapDataObject data;
    if (!wxTheClipboard->GetData(data)) return wxNullBitmap;
    return data.GetBitmap();
}

// An empty string stands for a failure as well as for empty text.
wxString CClipboard::pasteText() {
    ClipboardSession session;
    if (!session.open) return wxString();
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data)) return wxString();
    return data.GetText();
}

vesk::P<CGraphicDocument> CClipboard::pasteDocument() {
    ClipboardSession session;
    if (!session.open || !wxTheClipboard->IsSupported(CDataObjectGraphicDocument::format())) return nullptr;
    CDataObjectGraphicDocument data;
    if (!wxTheClipboard->GetData(data)) return nullptr;
    auto document = vesk::create<CGraphicDocument>();
    // Null here means an archive without the document entry; damaged XML gives an empty document
    // instead.
    if (!readGraphicDocumentData(data, *document)) return nullptr;
    return document;
}

// ---- the document mask

wxBitmap* CGraphicDocumentMask::getMask(const CPaintContext& context) {
    // The mask is built in device pixels, so zooming or moving the document changes the rectangle
    // and forces a repaint.
    const wxRect r = CMatrixD::transformRect(context.matrix, getBoundingBox()).toOuterPixels();
    const CRectD rect = CRectD::fromWxRect(r);
    if (m_mask && m_mask->GetWidth() == r.width && m_mask->GetHeight() == r.height && m_rect.equalsWithin(rect, 0.1))
        return m_mask.get();
    // Cleared before the size checks, so a null result leaves no mask or coverage from an earlier
    // call.
    m_mask.reset();
    m_coverage = wxImage();
    m_rect = rect;
    // Both limits matter: 20000 x 20000 passes the side limit but exceeds 2^27 pixels, while 16384
    // x 8192 just fits.
    if (r.width <= 0 || r.height <= 0 || r.width > 32768 || r.height > 32768 ||
        int64_t(r.width) * r.height > (int64_t(1) << 27))
        return nullptr;
    // GTK 3 draws into no 1-bit bitmap: a black-and-white one, black transparent.
    wxImage cover(r.width, r.height);
    {
        // The context writes its drawing into the image when it is destroyed, so this block must
        // end before cover is used.
        CEffectDC dc(wxGraphicsContext::Create(cover));
        dc.setMaskMode(true);
        paint(context.forDC(&dc, context.userData));
    }
    m_coverage = cover;
    auto result = std::make_unique<wxBitmap>(r.width, r.height, 24);
    // Pixels that are exactly black become transparent; grey edge pixels count as covered. The
    // bitmap owns the mask.
    result->SetMask(new wxMask(wxBitmap(cover, 24), *wxBLACK));
    m_mask = std::move(result);
    return m_mask.get();
}

void CGraphicDocumentMask::onGraphicChanged(CGraphicBase* element) {
    CGraphicContainer::onGraphicChanged(element);
    // A change may leave the pixel rectangle as it was, and getMask would then return the old
    // shape. The coverage stays until the next getMask.
    m_mask.reset();
}

}  // namespace graphics
