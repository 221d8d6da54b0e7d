#pragma once
// Helpers of the slave tests.
#include <fstream>
#include <iterator>
#include <string>

namespace kmf2::test {

// True once the process is neither running nor a zombie.
inline bool processGone(uint32_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return true;
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'X';
}

}  // namespace kmf2::test
