// The graphic document model (graphics): documents of elements (text, image, shape, table, buttons),
// their painting, resource stores, animations and the editor's dialogs. A document is a
// CGraphicContainer.
//
// Graphic documents: an ordered list of elements that paints, searches, renders into transparent
// bitmaps and reads and writes itself as XML through a resource store.
#pragma once

#include <wx/bitmap.h>

#include <vector>

#include "graphics/GraphicElement.h"
#include "graphics/XData.h"

namespace graphics {

class CGraphicDocument;

class CGraphicContainer : public IGraphicListener {
public:
    using ElementList = std::vector<vesk::P<CGraphicElement>>;

    CGraphicContainer();
    ~CGraphicContainer() override;
    CGraphicContainer(const CGraphicContainer&) = delete;
    CGraphicContainer& operator=(const CGraphicContainer&) = delete;

    void onGraphicChanged(CGraphicBase* element) override { m_boxValid = false; }
    virtual void beginUpdate() { ++m_updates; }
    virtual void endUpdate();
    virtual void recomputeBoundingBox();
    virtual void clear();
    virtual void paint(const CPaintContext& context);

    void addElement(const vesk::P<CGraphicElement>& element);
    void addElements(const CGraphicContainer& source);
    void addElementsFromList(const ElementList& list);
    bool removeElement(const vesk::P<CGraphicElement>& element);
    bool removeElementsWithTag(const wxString& tag);
    bool removeElementsWithStyleBit02();
    void replaceElement(const vesk::P<CGraphicElement>& old, const vesk::P<CGraphicElement>& replacement);
    void replaceElementEverywhere(const vesk::P<CGraphicElement>& old, const vesk::P<CGraphicElement>& replacement);
    void moveElementTo(const vesk::P<CGraphicElement>& element, int index);
    vesk::P<CGraphicElement> getElement(int i) const;
    int getCount() const { return int(m_elements.size()); }
    bool isEmpty() const { return m_elements.empty(); }
    int indexOf(const vesk::P<CGraphicElement>& element) const;
    vesk::P<CGraphicElement> findByTag(const wxString& tag) const;
    bool hasElementWithTag(const wxString& tag) const { return bool(findByTag(tag)); }
    std::vector<wxString> getAllTags() const;
    void addTagToAll(const wxString& tag);
    void setAllVisible(bool visible);

    CRectD getBoundingBox();
    CRectD getContentBox();
    bool hasContentBox() const { return m_hasContentBox; }
    void setContentBox(const CRectD& box) {
        m_contentBox = box;
        m_hasContentBox = true;
    }
    void transform(const CMatrixD& matrix);
    // A content box of zero width or height fits nothing.
    void fitInto(const CRectD& rect);
    vesk::P<CGraphicElement> elementAt(double x, double y, const CPaintContext& context, int mask) const;
    ElementList elementsInRect(double x, double y, double width, double height, int mask) const;

    vesk::P<CGraphicDocument> clone() const;
    void assign(const CGraphicContainer& source);
    void copyElementsFrom(const CGraphicContainer& source);
    // Hands the document to the process-wide graphics clipboard; false when it cannot be opened.
    bool copyToClipboard();

    void paintIntersecting(const CPaintContext& context, const CRectD& rect);
    // Only where the mask document paints; masks of another class are made into document masks.
    void paintMasked(const CPaintContext& context, const vesk::P<CGraphicContainer>& mask);

    // New bitmaps the caller owns, with alpha from a second, mask-mode pass. Off the GUI thread the
    // rendering runs on it through the main-thread runner.
    static wxBitmap* renderDocumentsToBitmap(double width, double height, const CRectD& source, int count,
                                             const vesk::P<CGraphicContainer>* documents,
                                             const vesk::P<CGraphicContainer>* masks, bool centre,
                                             const CPointD& offset, int unitMode);
    static wxBitmap* renderDocumentToBitmap(double width, double height, const CRectD& source,
                                            const vesk::P<CGraphicContainer>& document,
                                            const vesk::P<CGraphicContainer>& mask, bool centre,
                                            const CPointD& offset, int unitMode);
    static wxBitmap* renderDocument(double width, double height, const vesk::P<CGraphicContainer>& document,
                                    const vesk::P<CGraphicContainer>& mask, bool centre, const CPointD& offset,
                                    int unitMode);

    // Off the GUI thread both run on it through the main-thread runner.
    void writeXml(wxXmlNode* node, IResourceOutputStore* store);
    void readXml(wxXmlNode* node, IResourceInputStore* store);

    vesk::P<CXDatas> getXDatas() const { return m_xdatas; }
    const wxString& getText() const { return m_text; }
    void setText(const wxString& text) { m_text = text; }
    int getUpdateCount() const { return m_updates; }

private:
    void writeXmlHere(wxXmlNode* node, IResourceOutputStore* store);
    void readXmlHere(wxXmlNode* node, IResourceInputStore* store);
    void releaseElements();
    void removeAt(size_t index);

    ElementList m_elements;
    int m_updates = 0;
    bool m_boxValid = false;
    CRectD m_box;
    bool m_hasContentBox = false;
    CRectD m_contentBox;
    wxString m_text;
    vesk::P<CXDatas> m_xdatas;
};

class CGraphicDocument : public CGraphicContainer {};

}  // namespace graphics
