// Orderings of Strings that callers choose, such as the natural order of file names.
#pragma once

#include <cstdint>

#include "vesk/Object.h"
#include "vesk/String.h"

namespace vesk {

class IStringComparer : public virtual IBase {
public:
    // Negative, zero or positive.
    virtual int32_t compare(const String& a, const String& b) const = 0;
};

}  // namespace vesk
