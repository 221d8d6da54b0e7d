// A video file on the timeline, drawn as a film strip of small frames with the file's description and
// dotted marks where cut areas were taken out.
#pragma once

#include <atomic>
#include <utility>
#include <vector>

#include "med/services/Helpers.h"
#include "med/timeline/TrackListBoxItems.h"
#include "med/media/KMFVideoManager.h"

namespace med {

class CMovieDiscHandlerMovieInfo;
class IKMFVideo;

class CTrackListBoxVideoClipItem : public CTrackListBoxVideoItem {
public:
    // Cells, text and pitch of a strip of the given size whose long text is textWidth wide.
    struct SStripLayout {
        int cell = 0;
        std::vector<int> cellX;
        int textX = 0;
        bool narrow = false;
    };
    static SStripLayout layoutStrip(int width, int height, int textWidth);

    // The source and the media information from the application's video manager and disc engine.
    CTrackListBoxVideoClipItem(ITrackListBoxHost* trackList, IDynamicRowListBoxRow* row, const wxFileName& file,
                               double from, double to);
    // For callers that have both already (and tests); a null information leaves size, length and aspect unknown.
    CTrackListBoxVideoClipItem(ITrackListBoxHost* trackList, IDynamicRowListBoxRow* row, const wxFileName& file,
                               double from, double to, vesk::P<IKMFVideo> video,
                               vesk::P<CMovieDiscHandlerMovieInfo> info);
    ~CTrackListBoxVideoClipItem() override;

    bool hitTest(int x, int y, const SRowDrawContext& context) override;
    void draw(wxDC& dc, const SRowDrawContext& context) override;
    void drawSelection(wxDC& dc, const SRowDrawContext& context) override;
    bool canAssign(CDynamicRowListBoxRowItem*) override { return false; }
    void writeXml(TiXmlElement& element) override;
    void clearThumbnails() override;
    ThumbnailKind getThumbnailKind() const override { return ThumbnailKind::Clip; }
    // Called by the worker when the clip gave no frame: its file is missing or cannot be read.
    void setMissing() override { m_unreadable = true; }
    bool isUnreadable() const { return m_unreadable.load(); }
    virtual double getStart() { return m_start; }
    virtual void setStart(double start);

    void setCuts(const Cuts& cuts);
    Cuts getCuts() const { return m_cuts; }
    double getSourceDuration() const { return m_sourceDuration; }
    // Frames per second of the clip's video; 0 when unknown.
    double getFrameRate() const { return m_frameRate; }
    vesk::P<IKMFVideo> getVideoSource() const { return m_video; }
    wxSize getFrameSize() const { return m_frameSize; }
    wxString getInfoText() const { return m_infoText; }
    wxString getInfoTextShort() const { return m_infoTextShort; }
    void markThumbnailsDirty() { m_thumbnailsDirty = true; }
    bool areThumbnailsDirty() const { return m_thumbnailsDirty; }
    // The file time of a time counted from the item's start.
    double sourceTimeOf(double itemTime) const;
    // How long the file plays from the clip's start with its cuts left out; 0 when its length is unknown.
    double playableLength() const;
    // The item-local times of the cut marks.
    std::vector<double> cutMarkTimes() const;

private:
    void construct(vesk::P<CMovieDiscHandlerMovieInfo> info);
    void buildStrip(const wxRect& rect, const SRowDrawContext& context);
    void drawUnguarded(wxDC& dc, const SRowDrawContext& context);

    double m_start = 0;
    bool m_thumbnailsDirty = true;
    vesk::P<IKMFVideo> m_video;
    wxSize m_frameSize;
    wxString m_infoText;
    wxString m_infoTextShort;
    double m_sourceDuration = 0;
    double m_frameRate = 0;
    Cuts m_cuts;
    std::atomic<bool> m_unreadable{false};
};

}  // namespace med
