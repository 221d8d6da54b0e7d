#include "vesk/NumericComparer.h"

#include <string>

#include "vesk/CharEncoding.h"
#include "vesk/CodePoints.h"

namespace vesk {

namespace {

bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }

// One run: [begin, end) of the text, digits or not.
struct Run {
    size_t begin;
    size_t end;
    bool digits;
};

// The next run from pos, or false at the end.
bool nextRun(const std::u32string& s, size_t& pos, Run& run) {
    if (pos >= s.size()) return false;
    run.begin = pos;
    run.digits = isDigit(s[pos]);
    while (pos < s.size() && isDigit(s[pos]) == run.digits) ++pos;
    run.end = pos;
    return true;
}

// Decimal values of any length: fewer significant digits is smaller, then digit by digit. Never overflows.
int compareNumbers(const std::u32string& a, const Run& ra, const std::u32string& b, const Run& rb) {
    size_t ia = ra.begin, ib = rb.begin;
    while (ia < ra.end && a[ia] == '0') ++ia;
    while (ib < rb.end && b[ib] == '0') ++ib;
    const size_t la = ra.end - ia, lb = rb.end - ib;
    if (la != lb) return la < lb ? -1 : 1;
    for (; ia < ra.end; ++ia, ++ib)
        if (a[ia] != b[ib]) return a[ia] < b[ib] ? -1 : 1;
    return 0;
}

int compareTexts(const std::u32string& a, const Run& ra, const std::u32string& b, const Run& rb, bool ignoreCase) {
    size_t ia = ra.begin, ib = rb.begin;
    for (; ia < ra.end && ib < rb.end; ++ia, ++ib) {
        uint32_t ca = a[ia], cb = b[ib];
        if (ignoreCase) {
            ca = g_caseTable.toLower(ca);
            cb = g_caseTable.toLower(cb);
        }
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (ia < ra.end) return 1;
    if (ib < rb.end) return -1;
    return 0;
}

}  // namespace

CNumericBasedStringComparer::CNumericBasedStringComparer(bool ignoreCase) : m_ignoreCase(ignoreCase) {}

int32_t CNumericBasedStringComparer::compare(const String& a, const String& b) const {
    const bool equal = m_ignoreCase ? a->equalsIgnoreCase(b.get(), 0, -1) : a->equals(b.get(), 0, -1);
    if (equal) return 0;
    const std::u32string ta = codepoints::of(a), tb = codepoints::of(b);
    size_t pa = 0, pb = 0;
    int32_t runsA = 0, runsB = 0;
    Run ra{}, rb{};
    for (;;) {
        const bool hasA = nextRun(ta, pa, ra);
        const bool hasB = nextRun(tb, pb, rb);
        runsA += hasA;
        runsB += hasB;
        if (!hasA || !hasB) break;
        int result;
        if (ra.digits && rb.digits)
            result = compareNumbers(ta, ra, tb, rb);
        else if (ra.digits)
            result = -1;
        else if (rb.digits)
            result = 1;
        else
            result = compareTexts(ta, ra, tb, rb, m_ignoreCase);
        if (result != 0) return result;
    }
    // Count the runs that are left.
    while (nextRun(ta, pa, ra)) ++runsA;
    while (nextRun(tb, pb, rb)) ++runsB;
    return runsA - runsB;
}

IStringComparer* CNumericBasedStringComparer::getInstance() {
    // Never released: callers may use it during the shutdown of other globals.
    static CNumericBasedStringComparer* const instance = new CNumericBasedStringComparer(true);
    return instance;
}

}  // namespace vesk
