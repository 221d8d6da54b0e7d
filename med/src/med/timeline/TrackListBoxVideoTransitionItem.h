// A transition between two slides of the picture row: its effect's icon and its duration.
#pragma once

#include <memory>
#include <mutex>

#include "med/services/PluginItem.h"
#include "med/timeline/TrackListBoxItems.h"

namespace med {

// Caches its drawn look in a bitmap, which whoever changes the item's size or duration has to drop
// through clearCachedBitmap.
class CTrackListBoxVideoTransitionItem : public CTrackListBoxCommonItem, public virtual ITrackListBoxCachedItem {
public:
    CTrackListBoxVideoTransitionItem(ITrackListBoxHost* trackList, IDynamicRowListBoxRow* row, double from, double to);
    ~CTrackListBoxVideoTransitionItem() override;

    void draw(wxDC& dc, const SRowDrawContext& context) override;
    void drawSelection(wxDC& dc, const SRowDrawContext& context) override;
    bool canAssign(CDynamicRowListBoxRowItem* other) override;
    void assign(CDynamicRowListBoxRowItem* other) override;
    void writeXml(TiXmlElement& element) override;
    void clearCachedBitmap() override;

    vesk::P<CPluginItem> getPlugin() const { return m_plugin; }
    // Also drops the cached bitmap; a null effect is allowed and draws as an empty, transparent
    // item.
    void setPlugin(vesk::P<CPluginItem> plugin);
    bool isManual() const { return m_manual; }
    void setManual(bool manual) { m_manual = manual; }

private:
    void drawUnguarded(wxDC& dc, const SRowDrawContext& context);

    vesk::P<CPluginItem> m_plugin;
    // Taken over by assign together with the effect and the length.
    bool m_manual = false;
    // Held while the bitmap is built, drawn or cleared through clearCachedBitmap.
    std::mutex m_lock;
    // Null means that the next visible draw builds it.
    std::unique_ptr<wxBitmap> m_previewBitmap;
};

}  // namespace med
