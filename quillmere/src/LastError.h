// The last error of each calling thread, and the guard that keeps exceptions inside the library.
#pragma once

#include <exception>
#include <string>

#include "quillmere/MovieDisc.h"

namespace quillmere {

struct ErrorRecord {
    int32_t code = 0;
    std::string text;
    std::string what;
    std::string xml;
};

// Text made safe for XML attributes and content.
std::string xmlEscaped(const std::string& text);

void setLastError(int32_t code, const std::string& text, const std::string& what = std::string());
void clearLastError();
// A new error object holding a copy of this thread's last error.
moviedisc::IError* copyLastError();

// Runs body; any exception becomes the thread's last error and the fallback result.
template <class R, class F>
R guarded(const char* entry, R fallback, F&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        setLastError(1, e.what(), entry);
    } catch (...) {
        setLastError(1, "unknown failure", entry);
    }
    return fallback;
}

// The fallback result with the thread's last error set to "<entry>: <text>".
template <class R>
R fail(const char* entry, R fallback, const std::string& text) {
    setLastError(1, text, entry);
    return fallback;
}

}  // namespace quillmere
