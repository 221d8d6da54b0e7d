// The "image" element: a bitmap stretched or nine-sliced into the element's box, grey when not
// coloured, with drawn variants cached per paint target.
#pragma once

#include <wx/bitmap.h>
#include <wx/filename.h>
#include <wx/graphics.h>

#include <map>
#include <memory>
#include <utility>

#include "graphics/GraphicElement.h"
#include "graphics/Placeholder.h"

namespace graphics {

// Owned values by (paint target, flag).
template <class T, class Flag>
class TResourceBuffer : public vesk::CObject {
public:
    using Key = std::pair<void*, Flag>;
    std::unique_ptr<T>& operator[](const Key& key) { return m_slots[key]; }
    void clear() { m_slots.clear(); }
    size_t size() const { return m_slots.size(); }

private:
    std::map<Key, std::unique_ptr<T>> m_slots;
};

class CGraphicImage : public CGraphicElement {
public:
    CGraphicImage();
    CGraphicImage(const wxBitmap& bitmap, const CRectD& rect);

    void setBitmap(const wxBitmap& bitmap);
    const wxBitmap* getBitmap() const { return m_bitmap.get(); }
    wxFileName getFileName() const { return m_fileName; }
    void setFileName(const wxFileName& name) { m_fileName = name; }
    CScaleMargins getScaleMargins() const { return m_margins; }
    void setScaleMargins(const CScaleMargins& margins);
    bool isNoScale() const { return m_noScale; }
    void setNoScale(bool on) { m_noScale = on; }
    void fitSizeToBitmap();
    size_t getCachedVariantCount() const { return m_variants->size(); }

    void setRotation(double degrees) override;
    void setFlag(int index, bool value) override;
    void setColoured(bool on) override;
    bool isEmpty() const override { return !m_bitmap; }
    int getType() const override { return GT_IMAGE; }
    wxString getHint() const override;
    void clear() override;
    void assignFrom(const CGraphicElement& other) override;
    vesk::P<CGraphicElement> clone() const override;
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;
    void paint(const CPaintContext& context) override;

private:
    void dropVariants();
    const wxBitmap& variant(const CPaintContext& context, int width, int height);
    void drawRotated(const CPaintContext& context, const wxBitmap& bitmap, const CRectD& centre, const CRectD& target);
    bool drawScaled(wxGraphicsContext* gc, int pass, const wxGraphicsBitmap& drawn, const CRectD& target);

    std::unique_ptr<wxBitmap> m_bitmap;
    wxFileName m_fileName;
    CScaleMargins m_margins;
    bool m_noScale = false;
    vesk::P<TResourceBuffer<wxBitmap, bool>> m_variants;
    // What drawRotated last drew, converted for the context once: the bitmap (kept, so a new one is
    // never taken for it) and its pictures for the colour and the mask pass.
    wxBitmap m_drawnOf;
    wxGraphicsBitmap m_drawn[2];
    // The pictures scaled to the device size they were last drawn at, when that lies on whole pixels.
    struct CScaledPicture {
        wxGraphicsBitmap bitmap;
        wxSize size;
        int quality = -1;
    };
    CScaledPicture m_scaled[2];
};

}  // namespace graphics
