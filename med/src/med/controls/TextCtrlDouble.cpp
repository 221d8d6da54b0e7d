#include "med/controls/TextCtrlDouble.h"

namespace med {

// Registered in wx's class registry as "CTextCtrlDouble" with the numeric field as its base.
wxIMPLEMENT_DYNAMIC_CLASS(CTextCtrlDouble, common::components::wx::CNumericTextCtrl);

void registerTextCtrlDouble() {
    // Referencing the class info keeps this file, and with it the registration, in the program.
    (void)CLASSINFO(CTextCtrlDouble);
}

}  // namespace med
