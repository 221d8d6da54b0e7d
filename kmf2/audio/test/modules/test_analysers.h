#pragma once
// The control block of the test audio tools library, reached through its export "sonbrookTest_control".
#include <string>

#include "sonbrook/NormalizeAnalysator.h"

namespace sonbrook::test {

struct SAnalyserControl {
    int creates = 0;
    int inits = 0;
    int initArguments[3] = {0, 0, 0};
    int initResult = 0;
    int processCalls = 0;
    int releases = 0;
    int converts = 0;
    double level = 89.0;
    std::string bytes;
};

}  // namespace sonbrook::test
