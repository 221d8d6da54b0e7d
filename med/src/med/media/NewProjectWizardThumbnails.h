// What a picture of the new-project wizard and the resolver that makes its thumbnails pass each other: the
// item's requests, which the resolver implements, and the finished thumbnail as an event. The item knows
// only this, not the resolver.
#pragma once

#include <wx/datetime.h>
#include <wx/event.h>
#include <wx/image.h>

#include "vesk/Object.h"

namespace med {

class CNewProjectWizardItem;

constexpr int kWizardThumbnailEventId = 6281;

class INewProjectWizardItemResolver : public virtual vesk::IBase {
public:
    // Raises med::CError kind 2 when no worker can be started.
    virtual void request(CNewProjectWizardItem* item) = 0;
    virtual void unregister(CNewProjectWizardItem* item) = 0;
};

class CNewProjectWizardItemResolverCommandEvent : public wxCommandEvent {
public:
    CNewProjectWizardItemResolverCommandEvent(const vesk::P<CNewProjectWizardItem>& item, const wxImage& image,
                                              const wxDateTime& date, bool failed = false);
    // Out of line, as getItem: the item is only named here.
    ~CNewProjectWizardItemResolverCommandEvent() override;
    const wxImage& getImage() const { return m_image; }
    // The picture could not be read; the image is the blank square.
    bool isFailed() const { return m_failed; }
    wxDateTime getDate() const { return m_date; }
    vesk::P<CNewProjectWizardItem> getItem() const;
    wxEvent* Clone() const override;

private:
    wxImage m_image;
    wxDateTime m_date;
    vesk::P<CNewProjectWizardItem> m_item;
    bool m_failed;
};

}  // namespace med
