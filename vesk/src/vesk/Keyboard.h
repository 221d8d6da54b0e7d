// The process-wide keyboard manager: which keys are down, by the foundation's own key codes.
#pragma once

#include <cstdint>

#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"

namespace vesk {

class IKeyboardManager : public virtual IBase {
public:
    // Whether the key is down at this moment; false for a code the manager does not know.
    virtual bool isKeyDown(int32_t keyCode) = 0;
};

// Creator of the global service.
void createKeyboardManager(P<IKeyboardManager>& out);

}  // namespace vesk

VESK_DECLARE_GLOBAL(vesk::IKeyboardManager)
