// The wx application the disc project tests run in, zip stores in memory and a private locale folder.
#pragma once

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "../../vesk/test/test_support.h"
#include "../../vesk/test/wx_test_support.h"
#include "authed/data/Elements.h"
#include "graphics/SkinButton.h"
#include "graphics/ZipResources.h"

namespace authed::test {

// Writes through a zip store in memory; the archive's bytes.
template <class Writer>
std::string writeZip(Writer&& writer) {
    // Declared outside the inner block because the zip stream writes into it and must end first;
    // the bytes are read once the block has closed.
    wxMemoryOutputStream memory;
    {
        wxZipOutputStream zip(memory, -1, wxConvUTF8);
        auto store = vesk::create<graphics::CZipResources>(zip);
        writer(*store);
        // Close() writes the archive's central directory, so it has to come after the writer's
        // last entry and before the bytes are copied.
        zip.Close();
    }
    const wxStreamBuffer* buffer = memory.GetOutputStreamBuffer();
    // The length is passed explicitly because zip data contains zero bytes, at which a plain C
    // string would end.
    return std::string(static_cast<const char*>(buffer->GetBufferStart()), memory.GetLength());
}

// Reads from a zip store over the bytes.
template <class Reader>
void readZip(const std::string& bytes, Reader&& reader) {
    // The memory stream reads the caller's bytes in place, and the catalogue reads through both
    // local streams. The reader must therefore finish with the store before it returns.
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxZipInputStream zip(in, wxConvUTF8);
    auto catalogue = vesk::create<graphics::CZipCatalogue>(zip);
    reader(*catalogue);
}

inline wxString printNode(wxXmlNode* node) {
    wxXmlDocument document;
    // The document deletes its root, so it gets a deep copy and the caller keeps its node.
    document.SetRoot(new wxXmlNode(*node));
    wxStringOutputStream out;
    document.Save(out, wxXML_NO_INDENTATION);
    wxString text = out.GetString();
    const int start = text.Find("?>");
    // Cuts the XML declaration and the white space around the rest: a document saved as a
    // declaration, a line break and <a/> gives <a/>. The 2 skips the two characters of the mark
    // that was found.
    return start == wxNOT_FOUND ? text : text.Mid(size_t(start) + 2).Trim(false).Trim();
}

// Runs the tests with the skin and menu element kinds, HOME and the cache in a fresh temporary folder
// (root), removed afterwards.
inline int runInTemporaryHome(int argc, char** argv, const char* name, std::filesystem::path& root) {
    namespace fs = std::filesystem;
    ::testing::InitGoogleTest(&argc, argv);
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + ".XXXXXX")).string();
    // mkdtemp replaces the six X in place, so from here on pattern holds the real folder name.
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "%s: cannot make a temporary folder %s: %s\n", name, pattern.c_str(),
                     std::strerror(errno));
        // RUN_ALL_TESTS returns 0 or 1, so 2 tells a failed setup from a failed test.
        return 2;
    }
    root = pattern;
    fs::create_directories(root / "home");
    // Both variables are set before RUN_ALL_TESTS, so tests that look them up land in the
    // temporary folder; the 1 overwrites values inherited from the shell.
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "home/.cache").c_str(), 1);
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment(name));
    wxInitAllImageHandlers();
    graphics::registerElementFactory(vesk::create<graphics::skin::CGraphicElementSkinFactory>());
    graphics::registerElementFactory(vesk::create<authed::data::CGraphicElementFactory>());
    // The result is kept so that the folder is removed after failing tests too.
    const int result = RUN_ALL_TESTS();
    vesk::test::removeProgramHome(root);
    return result;
}

}  // namespace authed::test

// A main for tests that need wx and its image handlers but neither a home of their own nor the
// element factories. A test that reads skin or menu elements needs runInTemporaryHome or its own
// registration.
#define AUTHED_TEST_MAIN(name)                                                    \
    int main(int argc, char** argv) {                                             \
        ::testing::InitGoogleTest(&argc, argv);                                   \
        ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment(name)); \
        wxInitAllImageHandlers();                                                 \
        return RUN_ALL_TESTS();                                                   \
    }
