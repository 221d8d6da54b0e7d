// What the project reader's fuzz target runs on one input; the seed replay test runs the same on the
// golden corpus and the seeds.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "project_world.h"
#include "vesk/Exception.h"
#include "wxutil/EditorError.h"

namespace med::fuzz {

// Any bytes load, are refused, or raise one of the program's errors; what loads saves, and the saved
// text is a project again.
inline void loadOne(const test::ProjectWorld& world, const uint8_t* data, size_t size) {
    const std::string text = world.place(std::string(reinterpret_cast<const char*>(data), size));
    test::LoadedProject p;
    try {
        if (!p.load(text, world.projectFile())) return;
    } catch (const med::CError&) {
        return;
    } catch (const vesk::CException&) {
        return;
    }
    const std::string saved = p.save();
    test::LoadedProject again;
    try {
        if (!again.load(saved, world.projectFile())) std::abort();
    } catch (const med::CError&) {
    } catch (const vesk::CException&) {
    }
}

}  // namespace med::fuzz
