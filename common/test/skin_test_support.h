// Skin folders for the skin tests: the generated default skin and small ones written on the spot.
#pragma once

#include <filesystem>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "common/skin/SkinProvider.h"
#include "vesk/Exception.h"
#include "vesk/LogManager.h"
#include "vesk/URI.h"
#include "vesk/win32/SystemInformation.h"
#include "vesk/gui/ImageManager.h"
#include "vesk/gui/PngLoader.h"
#include "vesk/gui/SvgLoader.h"
#include "../../vesk/test/private_display.h"
#include "wxutil_test_support.h"

namespace common::test {

// A scratch folder removed with the fixture.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "common-skin-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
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

// Records what the program's log hears while it lives.
class LogRecorder : public vesk::CObject, public virtual vesk::ILog {
public:
    std::string text;
    void setLineFormat(const vesk::String&, const vesk::String&) override {}
    void setLevel(int32_t) override {}
    int32_t getLevel() override { return 0; }
    void log(int32_t, const vesk::String& c, const vesk::String& t, int64_t) override {
        text += c.toStdString() + ": " + t.toStdString() + "\n";
    }
    void debug(const vesk::String& c, const vesk::String& t) override { log(0, c, t, -1); }
    void info(const vesk::String& c, const vesk::String& t) override { log(1, c, t, -1); }
    void warning(const vesk::String& c, const vesk::String& t) override { log(2, c, t, -1); }
    void error(const vesk::String& c, const vesk::String& t) override { log(3, c, t, -1); }
    void error(const vesk::String& c, const vesk::CException& e) override { log(3, c, e.getText(), -1); }
};

class ScopedLog {
public:
    ScopedLog() : recorder(vesk::create<LogRecorder>()) { vesk::getGlobal<vesk::ILogManager>()->addLog("", recorder.get()); }
    ~ScopedLog() { vesk::getGlobal<vesk::ILogManager>()->removeLog("", recorder.get()); }
    vesk::P<LogRecorder> recorder;
};

// The image loaders the program registers at start, for the skin's PNG and SVG files.
class SkinImageLoaders : public ::testing::Environment {
public:
    void SetUp() override {
        auto& images = vesk::getGlobal<vesk::gui::IImageManager>();
        images->addLoader(vesk::create<vesk::gui::format::svg::CSvgLoader>());
        images->addLoader(vesk::create<vesk::gui::format::mng::CMNGLoader>());
    }
};

// The screen's resolution as the program reads it, fixed while the object lives.
class CFixedDpi : public vesk::win32::CSystemInformation {
public:
    explicit CFixedDpi(int32_t dpi) : m_dpi(dpi) {}
    int32_t getDpi() override { return m_dpi; }

private:
    int32_t m_dpi;
};

class ScopedDpi {
public:
    explicit ScopedDpi(int dpi) : m_saved(vesk::getGlobal<vesk::ISystemInformation>()) {
        vesk::getGlobal<vesk::ISystemInformation>() = vesk::create<CFixedDpi>(dpi);
    }
    ~ScopedDpi() { vesk::getGlobal<vesk::ISystemInformation>() = m_saved; }

private:
    vesk::P<vesk::ISystemInformation> m_saved;
};

// Tests that move the pointer, take the focus or read what GTK draws run on an X server of their own:
// the tests of one run share the outer display.
using vesk::test::usePrivateDisplay;

}  // namespace common::test
