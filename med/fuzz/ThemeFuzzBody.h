// What the theme package fuzz target runs on one input; the seed replay test runs the same.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "med/effects/Theme.h"
#include "vesk/Exception.h"

namespace med::fuzz {

// The bytes as a package at path, read in browse mode and then in document mode. Reading reports
// nothing; the documents may raise the graphic model's errors, which the caller of the documents gets.
inline void readThemeOne(const std::string& path, const uint8_t* data, size_t size) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    auto theme = vesk::create<theme::CTheme>();
    theme->open(wxFileName(wxString::FromUTF8(path)));
    if (theme->getDuration() != 30 || theme->getCategory() < 0 || theme->getCategory() > 10) std::abort();
    try {
        theme->acquireDocuments();
    } catch (const vesk::CException&) {
    }
    theme->releaseDocuments();
    if (theme->getLoadCount() != 0) std::abort();
    theme->getDisplayName();
}

}  // namespace med::fuzz
