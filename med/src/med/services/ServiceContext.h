// What the services the application context is made of ask of it: its skin folders, the video norm and
// aspect, the random numbers, the local-copies mark and the log. They know only this, not the context,
// which implements it.
#pragma once

#include <cstdint>

#include <wx/filename.h>
#include <wx/string.h>

#include "vesk/Object.h"
#include "vesk/Random.h"

namespace med {

class IServiceContext : public virtual vesk::IBase {
public:
    virtual const wxFileName& getSkinDir() const = 0;
    virtual const wxFileName& getBaseSkinDir() const = 0;
    // 1 PAL, 2 NTSC.
    virtual int32_t getTvNorm() const = 0;
    virtual int32_t getAspectMode() const = 0;
    virtual const vesk::P<vesk::CMersenneTwisterRandomNumberGenerator>& getRandomGenerator() const = 0;
    // A file was copied from outside the file system.
    virtual void setLocalCopiesMade(bool made) = 0;
    virtual void log(const wxString& text, bool split = false) = 0;
    virtual void logError(const wxString& text) = 0;
};

// The application context, made on the first call; raises what its making raised.
vesk::P<IServiceContext> serviceContext();
// The same, or null when it cannot be made here (no program folder): nothing is logged then.
vesk::P<IServiceContext> findServiceContext();

}  // namespace med
