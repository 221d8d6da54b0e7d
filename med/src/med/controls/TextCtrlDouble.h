// The decimal field that dialog layouts name by class: the skinned numeric field under a class of its own.
#pragma once

#include "wxutil/NumericTextCtrl.h"

namespace med {

class CTextCtrlDouble : public common::components::wx::CNumericTextCtrl {
public:
    CTextCtrlDouble() = default;

private:
    wxDECLARE_DYNAMIC_CLASS(CTextCtrlDouble);
};

// Layouts may name the class only once this was called (a static library drops an unreferenced class).
void registerTextCtrlDouble();

}  // namespace med
