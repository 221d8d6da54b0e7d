// Music, sound effects and recorded narration on the track list's music row, stacked in lanes where they
// overlap. All three kinds hold an entry of the music list and differ in their label and colour.
#pragma once

#include <memory>

#include <wx/bitmap.h>
#include <wx/filename.h>
#include <wx/string.h>

#include "med/project/ProjectParts.h"
#include "med/timeline/TrackListBoxItems.h"

namespace med {

class CSkinManagerBitmap;

// ITrackListBoxCachedItem is a virtual base, so a further class that also inherits it virtually
// still holds a single copy. Code that starts from that interface has to come back to the item
// with dynamic_cast, because a static_cast down from a virtual base does not compile.
class CTrackListBoxMusicItem : public CTrackListBoxCommonItem,
                               public virtual ITrackListBoxCachedItem {
public:
    CTrackListBoxMusicItem(ITrackListBoxHost* trackList, vesk::P<CMusicItem> music, IDynamicRowListBoxRow* row,
                           double from, double to);
    ~CTrackListBoxMusicItem() override;

    bool hitTest(int x, int y, const SRowDrawContext& context) override;
    int hitTestResizeEdge(int x, int y, int edgeWidth, const SRowDrawContext& context) override;
    // The music entry starts where the item starts.
    void setFrom(double from) override;
    void draw(wxDC& dc, const SRowDrawContext& context) override;
    void drawSelection(wxDC& dc, const SRowDrawContext& context) override;
    void writeXml(TiXmlElement& element) override;
    void clearCachedBitmap() override;

    vesk::P<CMusicItem> getMusic() { return m_music; }
    // Swaps the entry alone: the file, display name, lane and initial duration keep the values
    // they had for the previous entry.
    void setMusic(const vesk::P<CMusicItem>& music) { m_music = music; }
    double getInitialDuration() { return m_initialDuration; }
    int getLane() const { return m_lane; }
    // Stores the number without a repaint or a look at the neighbours, so settling overlaps is
    // left to the row's relayout.
    void setLane(int lane) { m_lane = lane; }
    void setEditing(bool on);
    bool isEditing() const { return m_editing; }
    wxFileName getFile() const { return m_file; }
    // The display name is a separate field and does not follow a new file.
    void setFile(const wxFileName& file) { m_file = file; }
    wxString getDisplayName() const { return m_displayName; }
    ITrackListBoxHost* getTrackList() const { return m_trackList; }

    wxRect laneRect(const SRowDrawContext& context);
    // Lent, not given: null while there is no strip, and dangling once m_stripBitmap is reset or
    // replaced, so do not keep it between draws.
    const wxBitmap* getStripBitmap() const { return m_stripBitmap.get(); }

protected:
    void setDisplayName(const wxString& name);
    // The strip of "subtitle.png" tinted with the palette colour.
    void setBackgroundColour(int paletteIndex);
    void drawStrip(wxDC& dc, const SRowDrawContext& context);

private:
    wxFileName m_file;
    wxString m_displayName;
    int m_backgroundColour = 34;
    vesk::P<CSkinManagerBitmap> m_background;
    vesk::P<CMusicItem> m_music;
    std::unique_ptr<wxBitmap> m_stripBitmap;
    int32_t m_lane = 0;
    bool m_editing = false;
    // A plain pointer, which keeps nothing alive. Like m_initialDuration below it has no default
    // value, so a constructor has to set both.
    ITrackListBoxHost* m_trackList;
    double m_initialDuration;
};

class CTrackListBoxMusicEffectItem : public CTrackListBoxMusicItem {
public:
    CTrackListBoxMusicEffectItem(ITrackListBoxHost* trackList, vesk::P<CMusicItem> music, IDynamicRowListBoxRow* row,
                                 double from, double to, const wxString& textId, const wxString& defaultText);

    void draw(wxDC& dc, const SRowDrawContext& context) override;
    wxString getTextId() { return m_textId; }
    wxString getDefaultText() { return m_defaultText; }

private:
    wxString m_textId;
    wxString m_defaultText;
};

class CTrackListBoxRecordingItem : public CTrackListBoxMusicItem {
public:
    CTrackListBoxRecordingItem(ITrackListBoxHost* trackList, vesk::P<CMusicItem> music, IDynamicRowListBoxRow* row,
                               double from, double to);

    void draw(wxDC& dc, const SRowDrawContext& context) override;
};

// An item's lane depends on the items it overlaps, so a change to one can move others; that is why
// lanes are worked out for the whole row.
class CTrackListBoxMusicEffectRow : public CDynamicRowListBoxRowImpl {
public:
    CTrackListBoxMusicEffectRow();

    // Lanes for every item; an item that is not a music item raises vesk::CCastError and changes nothing.
    void relayout();
    vesk::P<CTrackListBoxMusicItem> getMusicItem(int index);

    void addItem(const vesk::P<CDynamicRowListBoxRowItem>& item) override;
    // The row may hold the last reference, so a caller that still needs the item afterwards should
    // hold its own vesk::P.
    void removeItem(CDynamicRowListBoxRowItem* item) override;
    void clearItems() override;
    void removeItemAt(int index) override;
    void draw(wxDC& dc, const SRowDrawContext& context) override;
};

}  // namespace med
