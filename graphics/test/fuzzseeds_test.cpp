// The fuzz targets' seed inputs, replayed in every build.
#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/ffile.h>

#include "FuzzBodies.h"
#include "graphics_test_support.h"
#include "../../vesk/test/test_support.h"

// A home of the program's own: the program's private temporary folder is made there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/graphics_fuzzseeds_test.XXXXXX");

namespace {

// Runs each fuzz entry point over its folder of stored inputs; the outcome of a single run is not
// examined, so a test fails on a crash or when its folder yields no files.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_fuzzseeds_test"));

// Hands the whole content of each file in the corpus folder to run and returns how many files
// there were. The callers require more than 0, so a missing or empty folder cannot pass unnoticed.
template <class F>
int replay(const char* corpus, F run) {
    const wxString folder = wxString(graphics::test::fuzzSeedFolder()) + "/" + corpus;
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES);
    for (const wxString& name : files) {
        wxFFile file(name, "rb");
        std::vector<uint8_t> bytes(size_t(file.Length()));
        // An empty file skips the read but is still replayed, with size 0 and a data pointer that
        // may be null.
        if (!bytes.empty()) file.Read(bytes.data(), bytes.size());
        run(bytes.data(), bytes.size());
    }
    return int(files.size());
}

}  // namespace

TEST(FuzzSeeds, Base64) { EXPECT_GT(replay("base64", graphics::fuzz::decodeOne), 0); }

TEST(FuzzSeeds, DocumentReader) { EXPECT_GT(replay("readxml", graphics::fuzz::readOne), 0); }

TEST(FuzzSeeds, ClipboardArchive) { EXPECT_GT(replay("paste", graphics::fuzz::pasteOne), 0); }

TEST(FuzzSeeds, Photos) { EXPECT_GT(replay("photo", graphics::fuzz::photoOne), 0); }

TEST(FuzzSeeds, PhotoReader) { EXPECT_GT(replay("photoreader", graphics::fuzz::photoReaderOne), 0); }

TEST(FuzzSeeds, ZipCatalogue) { EXPECT_GT(replay("zipcatalogue", graphics::fuzz::zipCatalogueOne), 0); }

TEST(FuzzSeeds, SkinPackage) { EXPECT_GT(replay("package", graphics::fuzz::packageOne), 0); }

TEST(FuzzSeeds, AnimationPackage) { EXPECT_GT(replay("animationpackage", graphics::fuzz::animationPackageOne), 0); }
