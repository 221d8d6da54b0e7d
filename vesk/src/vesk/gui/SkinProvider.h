// The look-up interface of a skin: colours, images, sizes and fonts by number. The skin engine reads
// skin folders into it; libraries below the engine (the graphic documents' skin manager) hold it too.
#pragma once

#include <cstdint>

#include "vesk/Object.h"
#include "vesk/String.h"
#include "vesk/URI.h"

namespace vesk::gui {

struct SkinImageInfo {
    P<IURI> uri;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct SkinFontInfo {
    String face;
    int32_t size = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

class IBaseSkinProvider : public virtual IBase {
public:
    // A known id the skin lacks raises std::out_of_range ("invalid map<K, T> key"); ids past the
    // tables give magenta, the empty record and 0.
    virtual uint32_t getColour(int id) = 0;
    virtual SkinImageInfo getImage(int id) = 0;
    virtual int getSize(int id) = 0;
    // Never fails: the fallback name, else the empty record.
    virtual SkinFontInfo getFont(int id) = 0;
};

}  // namespace vesk::gui
