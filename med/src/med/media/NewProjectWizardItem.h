// A picture of the new-project wizard: a file (or an empty slot), its caption, rotation, narration, the
// start time the slideshow gave it and the thumbnail its resolver made.
#pragma once

#include <memory>

#include <wx/bitmap.h>
#include <wx/filename.h>
#include <wx/string.h>

#include "med/media/NewProjectWizardThumbnails.h"
#include "med/project/ProjectParts.h"
#include "vesk/Object.h"

namespace med {

class CNewProjectWizardItem : public vesk::CObject {
public:
    CNewProjectWizardItem(const vesk::P<INewProjectWizardItemResolver>& resolver, const wxFileName& file,
                          bool placeholder);
    CNewProjectWizardItem(const CNewProjectWizardItem& other);
    ~CNewProjectWizardItem() override;
    vesk::P<CNewProjectWizardItem> clone() const;

    wxFileName getFile() const { return m_file; }
    void setFile(const wxFileName& file) { m_file = file; }
    wxString getCaption() const { return m_caption; }
    void setCaption(const wxString& caption) { m_caption = caption; }
    int getNumber() const { return m_number; }
    void setNumber(int number) { m_number = number; }
    double getRotation() const { return m_rotation; }
    void setRotation(double rotation) { m_rotation = rotation; }
    int getQuarterTurns() const { return m_quarterTurns; }
    void setQuarterTurns(int turns) { m_quarterTurns = ((turns % 4) + 4) % 4; }
    vesk::P<CMusicItem> getNarration() const { return m_narration; }
    void setNarration(const vesk::P<CMusicItem>& narration) { m_narration = narration; }
    double getStartTime() const { return m_startTime; }
    void setStartTime(double seconds) { m_startTime = seconds; }
    bool isPlaceholder() const { return m_placeholder; }
    void setPlaceholder(bool placeholder) { m_placeholder = placeholder; }
    // Null until the first thumbnail arrived.
    const wxBitmap* getThumbnail() const { return m_thumbnail.get(); }
    bool isThumbnailFailed() const { return m_thumbnailFailed; }

    // A thread that cannot be started is logged here; the item then simply has no thumbnail.
    void requestThumbnail();
    // GUI thread only: the bitmap is made from the event's image here.
    void takeThumbnail(const CNewProjectWizardItemResolverCommandEvent& event);
    void markThumbnailFailed() { m_thumbnailFailed = true; }

private:
    wxFileName m_file;
    int m_number = 0;
    vesk::P<CMusicItem> m_narration;
    wxString m_caption;
    std::unique_ptr<wxBitmap> m_thumbnail;
    double m_rotation = 0;
    bool m_thumbnailFailed = false;
    double m_startTime = 0;
    bool m_placeholder = false;
    int m_quarterTurns = 0;
    vesk::P<INewProjectWizardItemResolver> m_resolver;
};

}  // namespace med
