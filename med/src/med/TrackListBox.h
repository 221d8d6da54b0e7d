// The timeline of the editor: the row list box with the item kinds' factories and the thumbnail resolver.
#pragma once

#include <memory>

#include "med/DynamicRowListBox.h"
#include "med/TrackListBoxVideoItemResolver.h"

namespace med {

class CTrackListBox : public CDynamicRowListBox {
public:
    // The source renders the thumbnails; the application's when none is given.
    CTrackListBox(wxWindow* parent, wxWindowID id, std::shared_ptr<IThumbnailSource> source = nullptr);
    // Stops the thumbnail worker before the window goes, so that nothing is posted to it afterwards.
    ~CTrackListBox() override;

    const vesk::P<CTrackListBoxVideoItemResolver>& getResolver() const { return m_resolver; }

    bool ProcessEvent(wxEvent& event) override;

private:
    vesk::P<CTrackListBoxVideoItemResolver> m_resolver;
};

}  // namespace med
