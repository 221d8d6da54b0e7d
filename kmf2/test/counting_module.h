#pragma once
// The control block of the counting test modules: what their plug-in answers, and every call it saw.
#include <string>
#include <vector>

#include "kmf2/common/Plugin.h"

namespace kmf2::test {

struct SCountingCall {
    std::string operation;  // "extensions", "source", "format", "muxer"
    int32_t types = 0;
    bool dontClose = false;
    common::SSourceParams source;
    int32_t sourceId = -1;  // the id the created source answers as getBufferStatus
};

struct SCountingControl {
    std::string name;                     // the plug-in's name
    std::vector<std::string> extensions;  // listed for every mask
    // 0: null, 1: a source that opens, 2: a source that stays closed, 3: raises CKMFError, 4: raises an int
    int sourceBehaviour = 1;
    bool formats = false;  // tryCreateFormat gives a format
    std::vector<SCountingCall> calls;
    int opens = 0, closes = 0, nextId = 0;

    int count(const std::string& operation) const {
        int n = 0;
        for (const auto& call : calls) n += call.operation == operation;
        return n;
    }
};

}  // namespace kmf2::test

// Exported by the counting modules beside kmf2_pluginCreate.
extern "C" kmf2::test::SCountingControl* kmf2_testControl();
