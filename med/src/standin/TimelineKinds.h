// The item kinds of the credits, subtitle and music rows as the track list uses them: what the track list
// reads and sets on them. The subtitle and music kinds implement theirs; until the credits kinds are built
// the track list asks a maker for new ones.
#pragma once

#include <memory>

#include <wx/filename.h>
#include <wx/string.h>

#include "graphics/GraphicContainer.h"
#include "med/ProjectParts.h"
#include "med/TimelineItems.h"
#include "vesk/Object.h"

namespace med {

class CTrackListBox;

namespace standin {

class ISubtitleKind : public virtual vesk::IBase {
public:
    virtual int getSpecialUse() = 0;
    virtual void setSpecialUse(int use) = 0;
    virtual bool getPlacement() = 0;
    virtual void setPlacement(bool on) = 0;
    virtual vesk::P<graphics::CGraphicDocument> getDocument() = 0;
    virtual double getFadeDuration() = 0;
    virtual void setFadeDuration(double seconds) = 0;
    virtual void setEditing(bool on) = 0;
};

class IMusicKind : public virtual vesk::IBase {
public:
    enum class Kind { Music, Effect, Recording };
    virtual Kind getMusicKind() = 0;
    virtual vesk::P<CMusicItem> getMusic() = 0;
    // The length the item was made with: a left edge opens no further.
    virtual double getInitialDuration() = 0;
    virtual wxFileName getFileName() = 0;
    virtual void setFileName(const wxFileName& file) = 0;
    virtual wxString getTextId() = 0;
    virtual wxString getDefaultText() = 0;
    virtual void setEditing(bool on) = 0;
};

class ICreditsKind : public virtual vesk::IBase {
public:
    virtual vesk::P<CCreditsWizardResult> getCreditsResult() = 0;
    virtual void setRemoving(bool on) = 0;
};

class ISubtitleCreditsKind : public virtual vesk::IBase {
public:
    virtual vesk::P<CCreditsWizardResult> getCreditsResult() = 0;
    // The partner on the picture row; null when none.
    virtual CDynamicRowListBoxRowItem* getLinkedCredits() = 0;
    virtual void setLinkedCredits(CDynamicRowListBoxRowItem* credits) = 0;
};

// Makes the credits kinds; the items it returns derive from CTrackListBoxCommonItem.
class IKindMaker {
public:
    virtual ~IKindMaker() = default;
    virtual vesk::P<CDynamicRowListBoxRowItem> makeSubtitleCredits(CTrackListBox* list, IDynamicRowListBoxRow* row,
                                                                   double from, double to) = 0;
    virtual vesk::P<CDynamicRowListBoxRowItem> makeCredits(CTrackListBox* list, IDynamicRowListBoxRow* row,
                                                           const vesk::P<CCreditsWizardResult>& pages, double from,
                                                           double to, CDynamicRowListBoxRowItem* partner) = 0;
};

}  // namespace standin
}  // namespace med
