// The wx application the disc project tests run in, zip stores in memory and a private locale folder.
#pragma once

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <memory>
#include <string>

#include "../../vesk/test/wx_test_support.h"
#include "graphics/ZipResources.h"

namespace authed::test {

// Writes through a zip store in memory; the archive's bytes.
template <class Writer>
std::string writeZip(Writer&& writer) {
    wxMemoryOutputStream memory;
    {
        wxZipOutputStream zip(memory, -1, wxConvUTF8);
        auto store = vesk::create<graphics::CZipResources>(zip);
        writer(*store);
        zip.Close();
    }
    const wxStreamBuffer* buffer = memory.GetOutputStreamBuffer();
    return std::string(static_cast<const char*>(buffer->GetBufferStart()), memory.GetLength());
}

// Reads from a zip store over the bytes.
template <class Reader>
void readZip(const std::string& bytes, Reader&& reader) {
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxZipInputStream zip(in, wxConvUTF8);
    auto catalogue = vesk::create<graphics::CZipCatalogue>(zip);
    reader(*catalogue);
}

inline wxString printNode(wxXmlNode* node) {
    wxXmlDocument document;
    document.SetRoot(new wxXmlNode(*node));
    wxStringOutputStream out;
    document.Save(out, wxXML_NO_INDENTATION);
    wxString text = out.GetString();
    const int start = text.Find("?>");
    return start == wxNOT_FOUND ? text : text.Mid(size_t(start) + 2).Trim(false).Trim();
}

}  // namespace authed::test

#define AUTHED_TEST_MAIN(name)                                                    \
    int main(int argc, char** argv) {                                             \
        ::testing::InitGoogleTest(&argc, argv);                                   \
        ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment(name)); \
        wxInitAllImageHandlers();                                                 \
        return RUN_ALL_TESTS();                                                   \
    }
