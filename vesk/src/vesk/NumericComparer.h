// Natural order: numbers inside the text compare by value, so "file2" sorts before "file10".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "vesk/StringComparer.h"

namespace vesk {

class CNumericBasedStringComparer : public CObject, public virtual IStringComparer {
public:
    explicit CNumericBasedStringComparer(bool ignoreCase);

    // Runs of ASCII digits against each other by value (of any length, leading zeros aside), other runs
    // as text; a digit run sorts before a text run.
    int32_t compare(const String& a, const String& b) const override;

    // The comparer's order as bytes: two keys compare byte by byte (a key that begins another sorts first)
    // as compare() orders their texts, and are equal exactly where it gives 0. Sorting many names reads
    // and folds each name once instead of at every comparison.
    std::string sortKey(const String& text) const;

    // The positions of names in this order; equal names keep their given order, also descending.
    std::vector<size_t> order(const std::vector<String>& names, bool descending = false) const;

    // The shared comparer that ignores letter case; borrowed, it lives until the process ends.
    static IStringComparer* getInstance();

private:
    bool m_ignoreCase;
};

}  // namespace vesk
