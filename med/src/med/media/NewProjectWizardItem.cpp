/*
 * Holds one picture's data for the wizard and passes its thumbnail requests to the resolver. The
 * finished thumbnail returns as an event, which takeThumbnail turns into a bitmap. An item without
 * a resolver still works but asks for nothing.
 */
#include "med/media/NewProjectWizardItem.h"

#include "med/services/ServiceContext.h"
#include "wxutil/EditorError.h"

namespace med {

CNewProjectWizardItem::CNewProjectWizardItem(const vesk::P<INewProjectWizardItemResolver>& resolver,
                                             const wxFileName& file, bool placeholder)
    : m_file(file), m_placeholder(placeholder), m_resolver(resolver) {}

// The bitmap is cut out anew over its full size, so the copy owns its own one. The narration and
// the resolver are shared with the original, and a copy is not queued until it requests a
// thumbnail itself.
CNewProjectWizardItem::CNewProjectWizardItem(const CNewProjectWizardItem& other)
    : vesk::CObject(other), m_file(other.m_file), m_number(other.m_number), m_narration(other.m_narration),
      m_caption(other.m_caption),
      m_thumbnail(other.m_thumbnail ? std::make_unique<wxBitmap>(other.m_thumbnail->GetSubBitmap(
                                          wxRect(other.m_thumbnail->GetSize())))
                                    : nullptr),
      m_rotation(other.m_rotation), m_thumbnailFailed(other.m_thumbnailFailed), m_startTime(other.m_startTime),
      m_placeholder(other.m_placeholder), m_quarterTurns(other.m_quarterTurns), m_resolver(other.m_resolver) {}

// The resolver's index is keyed by this address, so the entry has to go before the address becomes
// invalid.
CNewProjectWizardItem::~CNewProjectWizardItem() {
    if (m_resolver) m_resolver->unregister(this);
}

vesk::P<CNewProjectWizardItem> CNewProjectWizardItem::clone() const {
    return vesk::adopt(new CNewProjectWizardItem(*this));
}

void CNewProjectWizardItem::requestThumbnail() {
    if (!m_resolver) return;
    try {
        m_resolver->request(this);
    } catch (const CError& error) {
        const wxString text = wxString::FromUTF8(error.getString() ? error.getString() : "");
        if (const auto context = findServiceContext()) context->logError(text);
        else fprintf(stderr, "%s\n", static_cast<const char*>(text.utf8_str()));
    }
}

void CNewProjectWizardItem::takeThumbnail(const CNewProjectWizardItemResolverCommandEvent& event) {
    // A failed event from the resolver still carries a blank image, so the item gets both the flag
    // and a bitmap.
    if (event.isFailed()) m_thumbnailFailed = true;
    if (event.getImage().IsOk()) m_thumbnail = std::make_unique<wxBitmap>(event.getImage());
}

}  // namespace med
