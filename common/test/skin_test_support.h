// Skin folders for the skin tests: the generated default skin and small ones written on the spot.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "common/skin/SkinProvider.h"
#include "vesk/URI.h"
#include "wxutil_test_support.h"

namespace common::test {

// A scratch folder removed with the fixture.
class ScratchFolder {
public:
    ScratchFolder() {
        char pattern[] = "/tmp/common-skin-XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~ScratchFolder() { wxFileName::Rmdir(wxString::FromUTF8(m_path), wxPATH_RMDIR_RECURSIVE); }
    const std::string& path() const { return m_path; }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(m_path + "/" + name, std::ios::binary) << text;
    }
    vesk::P<vesk::IURI> uri() const { return vesk::uriFromPath(vesk::String::fromStdString(m_path + "/")); }

private:
    std::string m_path;
};

inline vesk::P<vesk::IURI> defaultSkinUri() {
    return vesk::uriFromPath(vesk::String::fromStdString(std::string(COMMON_SKIN_DIR) + "/"));
}

// The default skin drawn again into folder, leaving out one name.
inline bool makeSkinWithout(const ScratchFolder& folder, const std::string& name) {
    std::string command = std::string(COMMON_PYTHON) + " " + COMMON_MAKE_SKIN + " " + folder.path() +
                          " --without " + name;
    return std::system(command.c_str()) == 0;
}

}  // namespace common::test
