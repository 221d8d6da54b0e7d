// The disc builders (brm): the DVD builder over the disc engine and the Blu-ray builder with its
// BDMV structures (brm/structs) and BD-J menu. A disc under construction is an IDisc.
//
// A disc as its builder assembles it, and the writer of its navigation files.
#pragma once

#include "brm/filesystem/DiscCreator.h"

namespace brm::filesystem {

class IDisc : public virtual vesk::IBase {
public:
    virtual void addVideofile(const vesk::P<IVideofile>& clip) = 0;
    virtual int32_t getVideofileCount() = 0;
    virtual vesk::P<IVideofile> getVideofile(int32_t index) = 0;
};

class IMenu : public virtual IOutputWriter {};

}  // namespace brm::filesystem
