// The time ruler on top of the timeline: a skin background, a base line, ticks for whole seconds and
// minute:second labels that thin out as the timeline is zoomed out.
#pragma once

#include <memory>

#include <wx/bitmap.h>

#include "med/controls/TimelineItems.h"

namespace med {

class ITrackListBoxHost;

class CTrackListBoxTimelineRow : public vesk::CObject, public virtual IDynamicRowListBoxRow {
public:
    explicit CTrackListBoxTimelineRow(ITrackListBoxHost* trackList);

    void setDuration(double duration) { m_duration = duration; }
    double getDuration() const { return m_duration; }

    int getItemCount() override { return 0; }
    vesk::P<CDynamicRowListBoxRowItem> getItem(int) override { return nullptr; }
    void removeItemAt(int) override {}
    CDynamicRowListBox* getListBox() override;
    void setListBox(CDynamicRowListBox*) override {}
    int getHeight() override;
    double getEndTime() override { return m_duration; }
    void getLineRange(double lineFrom, double lineTo, double& from, double& to) override {
        from = lineFrom;
        to = lineTo;
    }
    void draw(wxDC& dc, const SRowDrawContext& context) override;
    vesk::P<CDynamicRowListBoxRowItem> hitTest(const SRowDrawContext&, int, int, int&, int&, int&) override {
        return nullptr;
    }
    void detachItems() override {}

    // How often the background was scaled to a new width.
    int backgroundBuilds() const { return m_backgroundBuilds; }

private:
    double m_duration = 0;
    ITrackListBoxHost* m_trackList;
    std::unique_ptr<wxBitmap> m_background;
    int m_backgroundBuilds = 0;
};

}  // namespace med
