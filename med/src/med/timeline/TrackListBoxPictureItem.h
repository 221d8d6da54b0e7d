// Photos on the picture row, and the stand-in for a photo whose file the project names but that is gone.
#pragma once

#include <atomic>

#include <wx/datetime.h>
#include <wx/event.h>

#include "med/services/ExtraParams.h"
#include "med/timeline/NumberLabel.h"
#include "med/timeline/TrackListBoxItems.h"

namespace med {

class CTrackListBoxPictureItem : public CTrackListBoxVideoItem {
public:
    CTrackListBoxPictureItem(ITrackListBoxHost* trackList, IDynamicRowListBoxRow* row, const wxFileName& file,
                             double from, double to, bool inserted);
    ~CTrackListBoxPictureItem() override;

    void draw(wxDC& dc, const SRowDrawContext& context) override;
    void drawSelection(wxDC& dc, const SRowDrawContext& context) override;
    bool canAssign(CDynamicRowListBoxRowItem* other) override;
    void assign(CDynamicRowListBoxRowItem* other) override;
    void writeXml(TiXmlElement& element) override;
    void setThumbnails(CTrackListBoxItemResolverCommandEvent& event) override;
    ThumbnailKind getThumbnailKind() const override { return ThumbnailKind::Picture; }
    // From the worker thread: flags the picture and posts the notice to the track list.
    void setMissing() override;

    void requestThumbnail();
    // The thumbnail is asked for when the item is first drawn: a project of thousands of photos decodes only
    // those on screen.
    void requestThumbnailWhenShown() { m_thumbnailWanted = true; }
    // Asks now for a thumbnail still waiting to be shown; false when none was waiting.
    bool requestWaitingThumbnail();
    bool isMissing() const { return m_missing.load(); }
    // A photo read from a project stays in its place as a dummy when its file turns out unreadable; one just
    // added leaves the time line.
    bool isFromProject() const { return m_fromProject; }
    void setFromProject(bool fromProject) { m_fromProject = fromProject; }
    bool isInserted() const { return m_inserted; }
    void setInserted(bool inserted) { m_inserted = inserted; }
    double getAspectRatio() const { return m_aspectRatio; }
    wxDateTime getImageDate() const { return m_imageDate; }
    wxColour getAverageColour() const { return m_averageColour; }
    wxSize getThumbnailSize() const { return m_thumbnailSize; }
    vesk::P<IExtraParams> getKenBurnsParams() const { return m_kenBurns; }
    void setKenBurnsParams(vesk::P<IExtraParams> params) { m_kenBurns = std::move(params); }
    vesk::P<IExtraParams> getCropParams() const { return m_crop; }
    void setCropParams(vesk::P<IExtraParams> params) { m_crop = std::move(params); }

private:
    void drawUnguarded(wxDC& dc, const SRowDrawContext& context);

    double m_aspectRatio;
    std::atomic<bool> m_missing{false};
    bool m_inserted;
    bool m_fromProject = false;
    wxDateTime m_imageDate;
    wxColour m_averageColour = *wxBLACK;
    wxSize m_thumbnailSize;
    vesk::P<IExtraParams> m_kenBurns;
    vesk::P<IExtraParams> m_crop;
    ITrackListBoxHost* m_trackList;
    CNumberLabel m_numberLabel;
    bool m_thumbnailWanted = false;
};

class CTrackListBoxPictureMissingItem : public CTrackListBoxPictureItem {
public:
    // Shows the skin's placeholder picture in place of the lost file.
    CTrackListBoxPictureMissingItem(ITrackListBoxHost* trackList, IDynamicRowListBoxRow* row, const wxFileName& file,
                                    double from, double to, bool inserted);

    wxFileName getMissingFile() const { return m_missingFile; }

private:
    wxFileName m_missingFile;
};

// The notice that a picture's file could not be read; it holds its own reference to the picture, so the
// picture lives until the track list has handled it.
class CPictureMissingEvent : public wxCommandEvent {
public:
    explicit CPictureMissingEvent(vesk::P<CTrackListBoxPictureItem> picture);
    vesk::P<CTrackListBoxPictureItem> getPicture() const { return m_picture; }
    wxEvent* Clone() const override { return new CPictureMissingEvent(*this); }

private:
    vesk::P<CTrackListBoxPictureItem> m_picture;
};

// A picture at progress t (0 to 1) of its Ken Burns movement in the working frame (2000 wide, the
// project's aspect): the prepared picture comes from the skin manager's cache, loaded once per file,
// rotation, width, aspect and crop. An empty frame when the picture does not load.
wxBitmap* renderPictureFrame(CTrackListBoxPictureItem* item, double t, bool withBackground, bool useItemColour,
                             bool withShadow, const wxColour& colour, bool solidBackground);

}  // namespace med
