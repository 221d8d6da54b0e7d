// The system clipboard of graphic documents: a copy offers a bitmap, a text and the document itself
// (a zip archive of its XML and resources under "tervalon.graphics.graphic-document"); pastes read
// each of them back. And the document whose painted shape masks another.
#pragma once

#include <wx/dataobj.h>

#include <memory>

#include "graphics/GraphicContainer.h"

namespace graphics {

class CDataObjectGraphicDocument : public wxCustomDataObject {
public:
    static const char* const kFormatName;
    static wxDataFormat format();
    CDataObjectGraphicDocument() : wxCustomDataObject(format()) {}
};

void writeGraphicDocumentData(CDataObjectGraphicDocument& data, CGraphicContainer& document);
// False when the archive has no "graphic-document.xml"; broken XML leaves the document empty.
bool readGraphicDocumentData(const CDataObjectGraphicDocument& data, CGraphicContainer& document);
bool readGraphicDocumentBytes(const void* bytes, size_t length, CGraphicContainer& document);

class CClipboard : public vesk::CObject {
public:
    static vesk::P<CClipboard> getInstance();

    bool copyDocument(CGraphicContainer& document);
    bool canPasteBitmap();
    bool canPasteText();
    bool canPasteDocument();
    wxBitmap pasteBitmap();
    wxString pasteText();
    // Null when the clipboard holds no document.
    vesk::P<CGraphicDocument> pasteDocument();
};

class CGraphicDocumentMask : public CGraphicContainer {
public:
    // Belongs to the mask; black is transparent.
    wxBitmap* getMask(const CPaintContext& context);
    // The mask's coverage of the last getMask (white where the document paints).
    const wxImage& getCoverage() const { return m_coverage; }
    void onGraphicChanged(CGraphicBase* element) override;

private:
    std::unique_ptr<wxBitmap> m_mask;
    wxImage m_coverage;
    CRectD m_rect;
};

}  // namespace graphics
