#pragma once
// Helpers of the slave tests.
#include <string>

#include "../../vesk/test/test_support.h"

namespace kmf2::test {

// True once the process is neither running nor a zombie.
inline bool processGone(uint32_t pid) {
    const std::string text = vesk::test::procFileText("/proc/" + std::to_string(pid) + "/stat");
    if (text.empty()) return true;
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'X';
}

}  // namespace kmf2::test
