// Turns a menu bitmap into the one a menu shows (hosts may tint or frame them).
#pragma once

#include <wx/bitmap.h>

#include "vesk/Object.h"

namespace graphics {

class IMenuBarIconModifier : public virtual vesk::IBase {
public:
    virtual wxBitmap modify(const wxBitmap& bitmap) = 0;
};

class CNoModifingMenuBarIconModifier : public vesk::CObject, public virtual IMenuBarIconModifier {
public:
    wxBitmap modify(const wxBitmap& bitmap) override { return bitmap; }
};

}  // namespace graphics
