// Two-input transitions from mfilter_* plug-in libraries of the program folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace quillmere::core {

class MFilterModule {
public:
    // lib<name>.so beside the engine; null when it is missing or lacks an export. The name is a
    // bare module name: no path parts.
    static std::shared_ptr<MFilterModule> open(const std::string& name);
    ~MFilterModule();

    // out = the filter's picture at t of duration from outgoing (input 0) and incoming (input 1),
    // all width × height, stride width × 4. False when the filter refuses; out is then untouched.
    bool render(double t, double duration, int width, int height, const uint8_t* outgoing, const uint8_t* incoming,
                uint8_t* out) const;

private:
    MFilterModule() = default;
    void* m_library = nullptr;
    struct Functions;
    std::unique_ptr<Functions> m_fn;
};

}  // namespace quillmere::core
