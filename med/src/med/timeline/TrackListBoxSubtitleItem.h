// Subtitles and picture captions on the track list's subtitle row, stacked in lanes where they overlap.
#pragma once

#include <memory>

#include <wx/bitmap.h>
#include <wx/string.h>

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "med/timeline/TrackListBoxItems.h"

namespace med {

class CSkinManagerBitmap;

class CTrackListBoxSubtitleItem : public CTrackListBoxCommonItem,
                                  public virtual ITrackListBoxCachedItem {
public:
    // Special use 2: a picture caption, neither drawn nor given a lane.
    static constexpr int kCaption = 2;

    CTrackListBoxSubtitleItem(ITrackListBoxHost* trackList, IDynamicRowListBoxRow* row,
                              vesk::P<graphics::CGraphicDocument> document, double from, double to, bool placement);
    ~CTrackListBoxSubtitleItem() override;

    bool hitTest(int x, int y, const SRowDrawContext& context) override;
    int hitTestResizeEdge(int x, int y, int edgeWidth, const SRowDrawContext& context) override;
    void draw(wxDC& dc, const SRowDrawContext& context) override;
    void drawSelection(wxDC& dc, const SRowDrawContext& context) override;
    void writeXml(TiXmlElement& element) override;
    void clearCachedBitmap() override;

    vesk::P<graphics::CGraphicDocument> getDocument() { return m_document; }
    void addElement(const vesk::P<graphics::CGraphicElement>& element);
    bool removeElement(const vesk::P<graphics::CGraphicElement>& element);
    int getElementCount() const;
    // Linked elements name this item as their owner until they are unlinked or the item ends.
    void linkElement(const vesk::P<graphics::CGraphicElement>& element);
    void unlinkElement(const vesk::P<graphics::CGraphicElement>& element);
    static vesk::P<CTrackListBoxSubtitleItem> ownerOf(const graphics::CGraphicElement* element);
    void setHighlighted(bool on) { setEditing(on); }
    // The label and text from the document's first text element; a first text element of another
    // class raises vesk::CCastError.
    void updateText();
    wxString getText() const { return m_text; }

    double getFadeDuration() { return m_fadeDuration; }
    void setFadeDuration(double seconds) { m_fadeDuration = seconds; }
    int getSpecialUse() { return m_specialUse; }
    void setSpecialUse(int use) { m_specialUse = use; }
    int getLane() const { return m_lane; }
    void setLane(int lane) { m_lane = lane; }
    void setEditing(bool on);
    bool isEditing() const { return m_editing; }
    bool getPlacement() { return m_placement; }
    void setPlacement(bool on) { m_placement = on; }

    // The strip's place in window pixels.
    wxRect laneRect(const SRowDrawContext& context);
    const wxBitmap* getStripBitmap() const { return m_stripBitmap.get(); }

private:
    void drawUnguarded(wxDC& dc, const SRowDrawContext& context);

    vesk::P<graphics::CGraphicDocument> m_document;
    vesk::P<CSkinManagerBitmap> m_normalBackground;
    vesk::P<CSkinManagerBitmap> m_specialBackground;
    std::unique_ptr<wxBitmap> m_stripBitmap;
    int32_t m_specialUse = 0;
    bool m_editing = false;
    bool m_placement;
    double m_fadeDuration = -1.0;
    int32_t m_lane = 0;
    wxString m_text;
    // The elements' back reference: it forgets the item when the item ends.
    class COwnerToken;
    vesk::P<COwnerToken> m_ownerToken;
};

class CTrackListBoxSubtitleRow : public CDynamicRowListBoxRowImpl {
public:
    CTrackListBoxSubtitleRow();

    // Lanes for every subtitle; an item of another kind raises vesk::CCastError and changes nothing.
    void relayout();
    vesk::P<CTrackListBoxSubtitleItem> getSubtitle(int index);

    void addItem(const vesk::P<CDynamicRowListBoxRowItem>& item) override;
    void removeItem(CDynamicRowListBoxRowItem* item) override;
    void clearItems() override;
    void removeItemAt(int index) override;
    void draw(wxDC& dc, const SRowDrawContext& context) override;
};

}  // namespace med
