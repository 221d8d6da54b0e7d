// The disc writing device as the produce wizard asks about it. The application's handler knows no
// drive: there is no drive engine, so production always writes a disc folder.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/arrstr.h>

#include "vesk/Object.h"

namespace med {

class IAnvilHandler : public virtual vesk::IBase {
public:
    class IAnvilListener {
    public:
        virtual ~IAnvilListener() = default;
        // May come from the handler's own thread.
        virtual void driveChanged(int drive) = 0;
    };

    virtual wxArrayString getDriveNames() = 0;
    virtual void openTray(int drive) = 0;
    virtual void setListener(IAnvilListener* listener) = 0;
    // 0 no disc, 1 unusable disc, 2 usable empty disc, 3 a session is being closed.
    virtual int getDvdStatus(int drive) = 0;
    virtual int getBlurayStatus(int drive) = 0;
    virtual bool hasSingleLayerDvd(int drive) = 0;
    virtual bool hasDualLayerDvd(int drive) = 0;
    virtual std::vector<double> getWriteSpeeds(int drive) = 0;
};

class CAnvilDummyHandler : public vesk::CObject, public virtual IAnvilHandler {
public:
    wxArrayString getDriveNames() override { return wxArrayString(); }
    void openTray(int) override {}
    void setListener(IAnvilListener*) override {}
    int getDvdStatus(int) override { return 0; }
    int getBlurayStatus(int) override { return 0; }
    bool hasSingleLayerDvd(int) override { return false; }
    bool hasDualLayerDvd(int) override { return false; }
    std::vector<double> getWriteSpeeds(int) override { return {}; }
};

}  // namespace med
