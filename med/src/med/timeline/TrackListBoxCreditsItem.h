// Credits on the timeline: one item on the picture row drawn like a slide with the credits' background, and
// its partner on the credits row drawn like a subtitle with the first line of the first page. The two move
// and resize together; the picture-row item owns the credits.
#pragma once

#include <memory>

#include <wx/bitmap.h>

#include "med/timeline/TrackListBoxItems.h"
#include "med/project/CreditsWizardResult.h"

namespace med {

class CSkinManagerBitmap;
class CTrackListBoxCreditsItem;

class CTrackListBoxSubtitleCreditsItem : public CTrackListBoxCommonItem {
public:
    // The track list is not kept.
    CTrackListBoxSubtitleCreditsItem(ITrackListBoxHost* trackList, IDynamicRowListBoxRow* row, double from, double to);
    ~CTrackListBoxSubtitleCreditsItem() override;

    CTrackListBoxCreditsItem* getLinkedCredits() const { return m_linkedCredits; }
    void setLinkedCredits(CTrackListBoxCreditsItem* credits) { m_linkedCredits = credits; }
    // The partner's credits; null without a partner.
    vesk::P<CCreditsWizardResult> getCreditsResult() const;

    void setFrom(double x) override;
    void setTo(double x) override;
    int hitTestResizeEdge(int x, int y, int edgeWidth, const SRowDrawContext& context) override;
    void draw(wxDC& dc, const SRowDrawContext& context) override;
    void drawSelection(wxDC& dc, const SRowDrawContext& context) override;
    bool canAssign(CDynamicRowListBoxRowItem*) override { return false; }
    void writeXml(TiXmlElement& element) override;
    void clearCachedBitmap() override {}

    // The first line of the first text of the partner's first page; empty without one. A first text element
    // that is no text raises vesk::CCastError.
    wxString getCreditsText() const;

private:
    wxRect stripRect(const SRowDrawContext& context);
    void drawUnguarded(wxDC& dc, const SRowDrawContext& context);

    CTrackListBoxCreditsItem* m_linkedCredits = nullptr;
    vesk::P<CSkinManagerBitmap> m_background;
};

class CTrackListBoxCreditsItem : public CTrackListBoxCommonItem, public virtual ITrackListBoxCachedItem {
public:
    CTrackListBoxCreditsItem(ITrackListBoxHost* trackList, IDynamicRowListBoxRow* row,
                             vesk::P<CTrackListBoxSubtitleCreditsItem> subtitleTwin,
                             vesk::P<CCreditsWizardResult> creditsResult, double from, double to);
    ~CTrackListBoxCreditsItem() override;

    vesk::P<CCreditsWizardResult> getCreditsResult() const { return m_creditsResult; }
    // An edit of the credits in place: the item keeps its time and its twin and draws the new pages.
    void setCreditsResult(vesk::P<CCreditsWizardResult> creditsResult);
    vesk::P<CTrackListBoxSubtitleCreditsItem> getSubtitleTwin() const { return m_subtitleTwin; }
    void setRemoving() { m_removing = true; }
    bool isRemoving() const { return m_removing; }

    void setFrom(double x) override;
    void setTo(double x) override;
    void onRemoved() override;
    void draw(wxDC& dc, const SRowDrawContext& context) override;
    void drawSelection(wxDC& dc, const SRowDrawContext& context) override;
    bool canAssign(CDynamicRowListBoxRowItem*) override { return false; }
    void writeXml(TiXmlElement& element) override;
    void clearCachedBitmap() override;

    // How often the background was rendered at full width.
    int backgroundRenderCount() const { return m_backgroundRenders; }

private:
    bool isTransparent() const;
    // What the user may do with the item follows from the credits' place and background.
    void applyCreditsKind();
    void drawUnguarded(wxDC& dc, const SRowDrawContext& context);

    vesk::P<CCreditsWizardResult> m_creditsResult;
    vesk::P<CTrackListBoxSubtitleCreditsItem> m_subtitleTwin;
    bool m_removing = false;
    std::unique_ptr<wxBitmap> m_stripBitmap;
    std::unique_ptr<wxBitmap> m_backgroundBitmap;
    ITrackListBoxHost* m_trackList;
    int m_backgroundRenders = 0;
};

}  // namespace med
