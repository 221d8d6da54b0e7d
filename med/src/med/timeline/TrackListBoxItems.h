// The item kinds of the track list: the common base with the slide number, the blank slide, and the base of
// items that show a media file with thumbnails from the track list's resolver.
#pragma once

#include <functional>

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <wx/bitmap.h>
#include <wx/filename.h>

#include "med/controls/TimelineItems.h"

namespace med {

class ITrackListBoxHost;
class CTrackListBoxItemResolverCommandEvent;
class ITrackListBoxThumbnailRequests;

class CTrackListBoxCommonItem : public CDynamicRowListBoxRowItem {
public:
    CTrackListBoxCommonItem(IDynamicRowListBoxRow* row, double from, double to);

    int hitTestResizeEdge(int x, int y, int edgeWidth, const SRowDrawContext& context) override;
    void writeXml(TiXmlElement& element) override;
    virtual void clearCachedBitmap() {}

    bool isAutoResizable() const { return m_autoResizable; }
    void setAutoResizable(bool on) { m_autoResizable = on; }
    int getNumber() const { return m_number; }
    void setNumber(int number) { m_number = number; }

    // Size × size squares at the ends that can be dragged, only on the hovered item.
    void drawResizeHandles(wxDC& dc, const wxRect& rect, int size, const SRowDrawContext& context);

protected:
    // Drawing errors (a skin file missing, a page that cannot be read) are logged once per item; the
    // item then draws nothing rather than ending the paint.
    void reportDrawError(const wxString& text);
    // Runs one drawing; whatever it throws is reported as above and goes no further.
    void drawGuarded(const std::function<void()>& drawing);
    // The slide number over the lower right part of the rectangle.
    void drawNumber(wxDC& dc, const wxRect& rect);
    // The selection look of the picture row's kinds.
    void drawPictureRowSelection(wxDC& dc, const SRowDrawContext& context);

private:
    bool m_autoResizable = true;
    int32_t m_number = 0;
    bool m_drawErrorLogged = false;
};

class CTrackListBoxBlankItem : public CTrackListBoxCommonItem {
public:
    CTrackListBoxBlankItem(ITrackListBoxHost* trackList, IDynamicRowListBoxRow* row, vesk::P<CEmptyItemData> data,
                           double from, double to);
    ~CTrackListBoxBlankItem() override;

    void draw(wxDC& dc, const SRowDrawContext& context) override;
    void drawSelection(wxDC& dc, const SRowDrawContext& context) override;
    bool canAssign(CDynamicRowListBoxRowItem*) override { return false; }
    void writeXml(TiXmlElement& element) override;
    void clearCachedBitmap() override;

    vesk::P<CEmptyItemData> getItemData() const { return m_itemData; }
    void setItemData(vesk::P<CEmptyItemData> data);
    // How often the slide was rendered at full width.
    int backgroundRenderCount() const { return m_backgroundRenders; }

private:
    void drawUnguarded(wxDC& dc, const SRowDrawContext& context);

    vesk::P<CEmptyItemData> m_itemData;
    std::unique_ptr<wxBitmap> m_stripBitmap;
    std::unique_ptr<wxBitmap> m_backgroundBitmap;
    int m_backgroundRenders = 0;
};

// Items that keep a prepared drawing the track list drops when its zoom changes.
class ITrackListBoxCachedItem : public virtual vesk::IBase {
public:
    virtual void clearCachedBitmap() = 0;
};

class CTrackListBoxVideoItem : public CTrackListBoxCommonItem, public virtual ITrackListBoxCachedItem {
public:
    // What the thumbnail worker renders for an item.
    enum class ThumbnailKind { None, Picture, Clip };

    CTrackListBoxVideoItem(ITrackListBoxHost* trackList, IDynamicRowListBoxRow* row, const wxFileName& file,
                           double from, double to);
    ~CTrackListBoxVideoItem() override;

    void drawSelection(wxDC& dc, const SRowDrawContext& context) override;
    void writeXml(TiXmlElement& element) override;
    void clearCachedBitmap() override;
    virtual void clearThumbnails();
    virtual void setThumbnails(CTrackListBoxItemResolverCommandEvent& event);

    // The worker's view of the item: only these are read off the GUI thread.
    virtual ThumbnailKind getThumbnailKind() const { return ThumbnailKind::None; }
    wxFileName getFileName() const { return m_fileName; }
    double getRotation() const { return m_rotation; }
    void setRotation(double rotation) { m_rotation = rotation; }
    // Called by the worker when the picture's file cannot be read; kinds that care override it.
    virtual void setMissing() {}

    // Owned by the item; null when no thumbnail is within 0.1 s.
    wxBitmap* findThumbnail(double time);
    size_t getThumbnailCount() const { return m_thumbnails.size(); }
    ITrackListBoxHost* getTrackList() const { return m_trackList; }
    const vesk::P<ITrackListBoxThumbnailRequests>& getResolver() const { return m_resolver; }

protected:
    std::unique_ptr<wxBitmap> m_stripBitmap;

private:
    wxFileName m_fileName;
    std::atomic<double> m_rotation{0};
    std::vector<std::pair<double, std::unique_ptr<wxBitmap>>> m_thumbnails;
    vesk::P<ITrackListBoxThumbnailRequests> m_resolver;
    ITrackListBoxHost* m_trackList;
};

}  // namespace med
