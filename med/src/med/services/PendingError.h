// What the window tells the application object when it ends the run itself: the explanation the
// error-report question shows at the end. The window knows only this, not the application.
#pragma once

#include <wx/string.h>

namespace med {

class IPendingErrorText {
public:
    virtual ~IPendingErrorText() = default;
    virtual void setPendingErrorText(const wxString& text) = 0;
};

}  // namespace med
