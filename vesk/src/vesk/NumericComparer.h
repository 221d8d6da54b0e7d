// Natural order: numbers inside the text compare by value, so "file2" sorts before "file10".
#pragma once

#include "vesk/StringComparer.h"

namespace vesk {

class CNumericBasedStringComparer : public CObject, public virtual IStringComparer {
public:
    explicit CNumericBasedStringComparer(bool ignoreCase);

    // Runs of ASCII digits against each other by value (of any length, leading zeros aside), other runs
    // as text; a digit run sorts before a text run.
    int32_t compare(const String& a, const String& b) const override;

    // The shared comparer that ignores letter case; borrowed, it lives until the process ends.
    static IStringComparer* getInstance();

private:
    bool m_ignoreCase;
};

}  // namespace vesk
