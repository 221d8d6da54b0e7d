// The picture acquisition's fuzz seeds, replayed in every build, and what the header guard says of them.
#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/ffile.h>

#include <vector>

#include "AcquireFuzzBodies.h"
#include "graphics_test_support.h"

namespace {

// Runs stored seed files through the picture acquisition code and compares the outcome with what
// each test expects. The two replay tests hand whole folders to the fuzz bodies and ask no more
// than that every call returns and at least one file was there. The other two load single files by
// name and check the pixel count read from the header, the decoder's answer and whether wx's image
// handlers were offered the bytes at all. The handler list belongs to wx and is shared by the
// whole process, so these two tests fill it when PNG is missing and can run in either order.
const auto* const g_wx =
    ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_acquirefuzzseeds_test"));

// A file that can't be opened gives an empty vector, the same as an empty file, so callers assert
// that the bytes are there before they use them.
std::vector<uint8_t> seed(const char* corpus, const char* name) {
    wxFFile file(wxString(graphics::test::fuzzSeedFolder()) + "/" + corpus + "/" + name, "rb");
    std::vector<uint8_t> bytes(file.IsOpened() ? size_t(file.Length()) : 0);
    if (!bytes.empty()) file.Read(bytes.data(), bytes.size());
    return bytes;
}

// Answers how many files were run. The tests demand more than 0, since a missing or empty folder
// would otherwise pass without having tried anything.
template <class F>
int replay(const char* corpus, F run) {
    wxArrayString files;
    wxDir::GetAllFiles(wxString(graphics::test::fuzzSeedFolder()) + "/" + corpus, &files, wxEmptyString, wxDIR_FILES);
    for (const wxString& name : files) {
        wxFFile file(name, "rb");
        std::vector<uint8_t> bytes(size_t(file.Length()));
        if (!bytes.empty()) file.Read(bytes.data(), bytes.size());
        // An empty seed is run too, with size 0 and a data pointer that may be null.
        run(bytes.data(), bytes.size());
    }
    return int(files.size());
}

TEST(AcquireFuzzSeeds, ScanFrames) { EXPECT_GT(replay("scanframe", graphics::fuzz::scanFrameOne), 0); }

TEST(AcquireFuzzSeeds, Downloads) { EXPECT_GT(replay("download", graphics::fuzz::downloadOne), 0); }

TEST(AcquireFuzzSeeds, HeadersNamingTooManyPixelsAreRefusedBeforeDecoding) {
    using graphics::components::decodePictureBytes;
    using graphics::components::headerPixelCount;
    using graphics::components::kMaxAcquiredPixels;
    // The program registers every standard reader at start-up.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    // Two separate answers: a file may stay under the pixel limit and still not decode, as
    // "garbage" does with false and false.
    struct Case {
        const char* name;
        bool tooMany;
        bool decodes;
    };
    for (const Case& c : {Case{"small.png", false, true}, Case{"huge_header.png", true, false},
                          Case{"bmp_header.bmp", false, false}, Case{"tiff_header.tif", true, false},
                          Case{"garbage", false, false}, Case{"tga_huge", false, false},
                          Case{"broken_gif", false, false}, Case{"bmp_negative_width.bmp", false, false},
                          Case{"tiff_width_tag_repeated.tif", true, false}}) {
        const std::vector<uint8_t> bytes = seed("download", c.name);
        ASSERT_FALSE(bytes.empty()) << c.name;
        // A count equal to the limit is still allowed; tooMany begins one pixel above it.
        EXPECT_EQ(headerPixelCount(bytes.data(), bytes.size()) > kMaxAcquiredPixels, c.tooMany) << c.name;
        wxImage picture;
        EXPECT_EQ(decodePictureBytes(bytes.data(), bytes.size(), picture), c.decodes) << c.name;
    }
    wxImage picture;
    const std::vector<uint8_t> small = seed("download", "small.png");
    ASSERT_TRUE(decodePictureBytes(small.data(), small.size(), picture));
    // Size and one known pixel show that the picture was really decoded, not just reported as
    // such.
    EXPECT_EQ(picture.GetSize(), wxSize(4, 3));
    EXPECT_EQ(picture.GetRed(1, 0), 40);
}

// A PNG reader put before wx's own that only notes what it was offered.
class CSpyPngHandler : public wxImageHandler {
public:
    CSpyPngHandler() {
        // A type of its own: wx keeps one handler per type.
        SetName("spy");
        SetType(wxBITMAP_TYPE_MACCURSOR);
    }
    bool LoadFile(wxImage*, wxInputStream&, bool, int) override { return false; }
    // Counting and then declining lets wx go on to its next handler, so small.png still decodes
    // with the spy in front.
    bool DoCanRead(wxInputStream&) override {
        ++offered;
        return false;
    }
    int offered = 0;
};

TEST(AcquireFuzzSeeds, APngWhoseChunksRunPastTheBytesNeverReachesTheDecoder) {
    using graphics::components::decodePictureBytes;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    // InsertHandler hands the spy over to wx's list, and RemoveHandler deletes it, so the pointer
    // must not be used after that call.
    auto* spy = new CSpyPngHandler;
    wxImage::InsertHandler(spy);
    struct Case {
        const char* name;
        bool reaches;
    };
    for (const Case& c : {Case{"small.png", true}, Case{"idat_claims_gigabytes.png", false}}) {
        const std::vector<uint8_t> bytes = seed("download", c.name);
        ASSERT_FALSE(bytes.empty()) << c.name;
        spy->offered = 0;
        wxImage picture;
        EXPECT_EQ(decodePictureBytes(bytes.data(), bytes.size(), picture), c.reaches) << c.name;
        EXPECT_EQ(spy->offered > 0, c.reaches) << c.name;
    }
    // Cut short anywhere, the small picture is refused before the decoder too.
    const std::vector<uint8_t> small = seed("download", "small.png");
    // A PNG's signature and header chunk take 8 + 25 = 33 bytes, so 40 ends inside the 8 bytes
    // that open the next chunk. The last size lacks a single byte.
    for (size_t size : {size_t(40), size_t(80), small.size() - 1}) {
        spy->offered = 0;
        wxImage picture;
        EXPECT_FALSE(decodePictureBytes(small.data(), size, picture)) << size;
        EXPECT_EQ(spy->offered, 0) << size;
    }
    wxImage::RemoveHandler("spy");
}

}  // namespace
