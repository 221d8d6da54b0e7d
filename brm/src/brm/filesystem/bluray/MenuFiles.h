// What index.bdmv and MovieObject.bdmv hold: a disc with menu pages starts the Java menu as title 1;
// a disc without pages plays every clip in order.
#pragma once

#include <vector>

#include "brm/structs/Index.h"

namespace brm::filesystem::bluray {

struct MenuClip {
    vesk::String name;        // five digits; the playlist number
    bool background = false;  // a menu's moving background, never played by "play all"
};

vesk::P<structs::IndexBdmv> createIndexBdmv(bool hasPages, uint32_t clipCount);
vesk::P<structs::MovieObjectBdmv> createMovieObjectBdmv(bool hasPages, const std::vector<MenuClip>& clips);

}  // namespace brm::filesystem::bluray
