// The subtitle and music kinds as the track list uses them: what the track list reads and sets on them.
#pragma once

#include <wx/filename.h>
#include <wx/string.h>

#include "graphics/GraphicContainer.h"
#include "med/ProjectParts.h"
#include "med/TimelineItems.h"
#include "vesk/Object.h"

namespace med {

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

}  // namespace standin
}  // namespace med
