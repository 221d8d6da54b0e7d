// Theme packages: what a written package holds and reads back, settings as stored files give them,
// packages from elsewhere (broken, oversized, pointing outside), shared use of the documents, display
// names, and writes that fail or are cut off.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <iostream>
#include <fstream>

#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "graphics/Shape.h"
#include "graphics/TextElement.h"
#include "graphics/ZipResources.h"
#include "med/effects/Theme.h"
#include "med_test_support.h"

namespace {

namespace fs = std::filesystem;
using med::theme::CTheme;
// Handed to runInPrivateHome in main; each test's own folder lies below it, so it must hold a path
// before the first SetUp runs.
std::filesystem::path g_root;

wxFileName fileAt(const fs::path& path) { return wxFileName(wxString::FromUTF8(path.string())); }

wxBitmap solid(int w, int h, const wxColour& colour) {
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

// A title with a logo shape and a subtitle text, tags given twice to see them collected once.
vesk::P<graphics::CGraphicDocument> titleDocument() {
    auto doc = vesk::adopt(new graphics::CGraphicDocument());
    auto logo = vesk::adopt(new graphics::CGraphicShape());
    logo->addTag("med.CThemeCategory.logo");
    // Both elements carry this tag, so the list of collected tags must show it once.
    logo->addTag("zeta");
    doc->addElement(logo);
    // The text goes in second: AcquiredDocumentsStayUntilTheLastRelease fetches it as element 1
    // and expects two elements in all.
    auto text = vesk::adopt(new graphics::CGraphicText());
    text->setText("$$INSERTTITLE$$", false);
    text->addTag("med.CThemeCategory.tc_subtitle");
    text->addTag("zeta");
    doc->addElement(text);
    return doc;
}

// Zip entries as given, in order.
void writeZip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    // The file is declared before the zip stream that writes into it, so it is destroyed after it.
    wxFileOutputStream file(wxString::FromUTF8(path.string()));
    wxZipOutputStream zip(file, -1, wxConvUTF8);
    for (const auto& [name, content] : entries) {
        zip.PutNextEntry(wxString::FromUTF8(name));
        zip.Write(content.data(), content.size());
    }
    // Close writes the zip's directory, without which the package would not read. A failed
    // assertion returns from this helper only, and the calling test goes on.
    ASSERT_TRUE(zip.Close());
}

// Pixels that no coder shrinks much.
wxBitmap noise(int w, int h) {
    wxImage image(w, h);
    unsigned char* data = image.GetData();
    // A fixed start gives the same picture on each run. The first step yields 3554416254, whose
    // top byte, 211, becomes the first colour value; the low bits of such a generator repeat too
    // soon to be used.
    uint32_t state = 12345;
    for (int i = 0; i < w * h * 3; ++i) data[i] = (state = state * 1103515245u + 12345u) >> 24;
    return wxBitmap(image);
}

// The picture's content plays no part, only its size is compared later. Saving needs the PNG
// handler that SetUp registers.
std::string pngBytes(int w, int h) {
    wxMemoryOutputStream out;
    wxImage image(w, h);
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// Reads the entry with the plain zip reader instead of the theme code, so a mistake shared by the
// theme's writer and reader still shows. A missing entry and an empty one both give an empty
// string.
std::string entryOf(const fs::path& package, const wxString& name) {
    wxFileInputStream file(wxString::FromUTF8(package.string()));
    wxZipInputStream zip(file, wxConvUTF8);
    // The caller owns each entry returned, hence the unique_ptr. Null marks the end of the
    // archive.
    while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
        if (entry->GetName() != name) continue;
        std::string bytes;
        char chunk[4096];
        while (zip.Read(chunk, sizeof chunk).LastRead() > 0) bytes.append(chunk, zip.LastRead());
        return bytes;
    }
    return std::string();
}

// Binary, so that two versions of a package compare byte for byte. A file that cannot be opened
// gives an empty string.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test a folder named after itself, so packages and side files of one test are not seen
// by another, even where the file names match.
class Theme : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixtures' own pictures are PNG, also when a test runs alone.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
        dir = g_root / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(dir);
    }

    // A 4:3-only theme with fade 2.5, category 2, thumbnails in slots 0 and 2 and a transparent slot 0.
    vesk::P<CTheme> narrowTheme() {
        // Format 1 is left untouched on purpose: other tests rely on it being absent from the
        // package. The gap at slot 1 shows whether slot numbers survive writing, and the three
        // sizes differ so that mixed-up pictures are noticed.
        auto theme = vesk::create<CTheme>();
        theme->setFadeDuration(2.5);
        theme->setCategory(2);
        auto format = theme->getFormat(0);
        format->getDocument()->copyElementsFrom(*titleDocument());
        format->setThumbnail(0, solid(20, 10, *wxRED));
        format->setThumbnail(2, solid(30, 12, *wxBLUE));
        format->setTransparentThumbnail(0, solid(40, 14, *wxGREEN));
        return theme;
    }

    // Expects open to return true even for packages that cannot be read; whether anything was
    // found is told by isLoaded on the formats. Several tests below pass broken or missing files
    // through here.
    vesk::P<CTheme> opened(const fs::path& path) {
        auto theme = vesk::create<CTheme>();
        EXPECT_TRUE(theme->open(fileAt(path)));
        return theme;
    }

    fs::path dir;
};

// Writes a theme under a comma locale, looks at the raw theme.xml, then opens the package and
// compares it with what narrowTheme set.
TEST_F(Theme, AWrittenPackageReadsBackInBrowseMode) {
    const fs::path path = dir / "Sea.medtheme";
    // Written where the decimal separator is a comma.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // Null means the locale is not installed. The locale then stays as it was, and the test still
    // runs but proves less.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    if (german) { EXPECT_EQ(std::string(std::localeconv()->decimal_point), ","); }
    // The result is kept and asserted only after the locale is restored, since a failing assertion
    // would leave the test and pass the comma locale on to later ones.
    const bool written = narrowTheme()->write(fileAt(path));
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_TRUE(written);
    if (!german) std::cout << "de_DE.UTF-8 is missing: written in the C locale only\n";

    const std::string xml = entryOf(path, "theme.xml");
    EXPECT_NE(xml.find("format_43"), std::string::npos);
    // A format without content gets no element at all, which is why format 1 reads back as not
    // loaded.
    EXPECT_EQ(xml.find("format_169"), std::string::npos);
    // Also in a German process (the tests run again under de_DE).
    EXPECT_NE(xml.find("fadeduration=\"2.500000\""), std::string::npos) << xml.substr(0, 300);
    EXPECT_NE(xml.find("duration=\"30.000000\""), std::string::npos);
    EXPECT_NE(xml.find("imagedata-uncompressed"), std::string::npos);

    auto theme = opened(path);
    EXPECT_TRUE(theme->getFormat(0)->isLoaded());
    EXPECT_FALSE(theme->getFormat(1)->isLoaded());
    EXPECT_DOUBLE_EQ(theme->getFadeDuration(), 2.5);
    EXPECT_EQ(theme->getCategory(), 2);
    EXPECT_DOUBLE_EQ(theme->getDuration(), 30);
    EXPECT_EQ(theme->getName(), "Sea");
    auto format = theme->getFormat(0);
    // The elements give logo, zeta, tc_subtitle, zeta in that order; the format lists three tags,
    // sorted and without the repeat.
    EXPECT_EQ(format->getTags(),
              (std::vector<wxString>{"med.CThemeCategory.logo", "med.CThemeCategory.tc_subtitle", "zeta"}));
    ASSERT_NE(format->getThumbnail(0), nullptr);
    EXPECT_EQ(format->getThumbnail(0)->GetSize(), wxSize(20, 10));
    // Slot 1 was never set. It reads back as null, and slot 2 does not move down to fill it.
    EXPECT_EQ(format->getThumbnail(1), nullptr);
    ASSERT_NE(format->getThumbnail(2), nullptr);
    EXPECT_EQ(format->getThumbnail(2)->GetSize(), wxSize(30, 12));
    ASSERT_NE(format->getTransparentThumbnail(0), nullptr);
    EXPECT_EQ(format->getTransparentThumbnail(0)->GetSize(), wxSize(40, 14));
    // Browse mode leaves the documents unread.
    EXPECT_FALSE(format->hasDocument());
}

// Lists the package with the external unzip tool, one name per line in the order of the zip's
// directory, and keeps the last name seen.
TEST_F(Theme, ThemeXmlIsTheLastEntry) {
    const fs::path path = dir / "Last.medtheme";
    ASSERT_TRUE(narrowTheme()->write(fileAt(path)));
    const std::string command = "unzip -Z1 '" + path.string() + "'";
    FILE* listing = ::popen(command.c_str(), "r");
    ASSERT_NE(listing, nullptr);
    std::string last, line;
    char buffer[512];
    int count = 0;
    while (std::fgets(buffer, sizeof buffer, listing)) {
        line = buffer;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        last = line;
        ++count;
    }
    // The exit status covers both an unreadable package and a missing unzip, so an empty listing
    // is not mistaken for a wrong order.
    ASSERT_EQ(::pclose(listing), 0) << "unzip could not read the package";
    EXPECT_EQ(last, "theme.xml");
    // Three thumbnails, the transparent one twice, plus theme.xml at least.
    EXPECT_GE(count, 5);
}

// Out-of-range or unreadable categories become 0: 11 and -1 fall back while 10 is kept, and so
// does the text x. A missing fade reads as 1. The stored duration of 99 is ignored and stays 30.
TEST_F(Theme, SettingsReadAsStored) {
    struct Case {
        // Pasted as it stands between the theme element and its formats; the empty string leaves
        // the settings element out altogether.
        const char* settings;
        int category;
        double fade;
    } cases[] = {
        {"<settings category=\"11\" fadeduration=\"2\"/>", 0, 2},
        {"<settings category=\"10\"/>", 10, 1},
        {"<settings category=\"-1\" fadeduration=\"0.25\" duration=\"99\"/>", 0, 0.25},
        {"<settings category=\"x\"/>", 0, 1},
        {"", 0, 1},
    };
    for (const Case& c : cases) {
        // The same file is written anew for each case, and a fresh theme opens it, so nothing
        // carries over.
        const fs::path path = dir / "s.medtheme";
        writeZip(path, {{"theme.xml", std::string("<theme version=\"1\">") + c.settings +
                                          "<formats><format_169/></formats></theme>"}});
        auto theme = opened(path);
        EXPECT_EQ(theme->getCategory(), c.category) << c.settings;
        EXPECT_DOUBLE_EQ(theme->getFadeDuration(), c.fade) << c.settings;
        EXPECT_DOUBLE_EQ(theme->getDuration(), 30) << c.settings;
        EXPECT_FALSE(theme->getFormat(0)->isLoaded()) << c.settings;
        EXPECT_TRUE(theme->getFormat(1)->isLoaded()) << c.settings;
    }
}

// Three thumbnails name the same picture, with index 5, no index and index 1. Only the last may
// land in a slot; a missing index must not count as 0.
TEST_F(Theme, ThumbnailsOutsideTheSlotsAreSkipped) {
    const fs::path path = dir / "t.medtheme";
    writeZip(path, {{"a.png", pngBytes(3, 3)},
                    {"theme.xml",
                     "<theme><formats><format_43><tags><tag name=\"B\"/><tag name=\"a\"/></tags><thumbnails>"
                     "<thumbnail index=\"5\"><imagedata name=\"a.png\"/></thumbnail>"
                     "<thumbnail><imagedata name=\"a.png\"/></thumbnail>"
                     "<thumbnail index=\"1\"><imagedata name=\"a.png\"/></thumbnail>"
                     "</thumbnails></format_43></formats></theme>"}});
    // The theme itself is dropped at the end of this statement, so the checks below need the
    // format to outlive it.
    auto format = opened(path)->getFormat(0);
    EXPECT_TRUE(format->isLoaded());
    // Tags in the order stored.
    EXPECT_EQ(format->getTags(), (std::vector<wxString>{"B", "a"}));
    EXPECT_EQ(format->getThumbnail(0), nullptr);
    ASSERT_NE(format->getThumbnail(1), nullptr);
    EXPECT_EQ(format->getThumbnail(1)->GetSize(), wxSize(3, 3));
    EXPECT_EQ(format->getThumbnail(2), nullptr);
}

// Covers packages that are zips with unusable content, a file that is no zip, a missing file and a
// picture reference leading out of the archive. None of them may make open return false.
TEST_F(Theme, PackagesThatDoNotReadOpenSilentlyWithNothingLoaded) {
    // A real, readable picture, so that the null thumbnail at the end means the path was not
    // followed rather than that nothing was there.
    const fs::path outside = dir / "outside.png";
    {
        std::ofstream out(outside, std::ios::binary);
        out << pngBytes(4, 4);
    }
    struct Case {
        const char* what;
        // The first case holds a well-formed theme under another entry name, so it fails for the
        // name alone.
        std::vector<std::pair<std::string, std::string>> entries;
    } cases[] = {
        {"no theme.xml", {{"other.xml", "<theme><formats><format_43/></formats></theme>"}}},
        {"broken xml", {{"theme.xml", "<theme><formats><format_43>"}}},
        {"no formats", {{"theme.xml", "<theme><settings category=\"1\"/></theme>"}}},
    };
    for (const Case& c : cases) {
        const fs::path path = dir / "bad.medtheme";
        writeZip(path, c.entries);
        auto theme = opened(path);
        EXPECT_FALSE(theme->getFormat(0)->isLoaded()) << c.what;
        EXPECT_FALSE(theme->getFormat(1)->isLoaded()) << c.what;
    }
    // Not a zip at all, and no file.
    {
        std::ofstream out(dir / "text.medtheme");
        out << "just text";
    }
    for (const char* name : {"text.medtheme", "missing.medtheme"}) {
        auto theme = opened(dir / name);
        EXPECT_FALSE(theme->getFormat(0)->isLoaded()) << name;
        EXPECT_EQ(theme->getCategory(), 0) << name;
    }
    // A picture named by a path of this machine is not one of the archive's entries.
    const fs::path path = dir / "pointing.medtheme";
    writeZip(path, {{"theme.xml", "<theme><formats><format_43><thumbnails><thumbnail index=\"0\"><imagedata name=\"" +
                                      outside.string() + "\"/></thumbnail></thumbnails></format_43></formats></theme>"}});
    auto pointing = opened(path);
    // The bad reference costs only the picture; the format around it still counts as loaded.
    EXPECT_TRUE(pointing->getFormat(0)->isLoaded());
    EXPECT_EQ(pointing->getFormat(0)->getThumbnail(0), nullptr);
}

// The XML is well-formed and asks for category 3, so a category of 0 and an unloaded format can
// only come from refusing its size.
TEST_F(Theme, AnOversizedThemeXmlIsRefusedBeforeInflating) {
    // Deflates to well under a megabyte; inflated it is past the cap of one entry.
    const fs::path path = dir / "bomb.medtheme";
    {
        wxFileOutputStream file(wxString::FromUTF8(path.string()));
        wxZipOutputStream zip(file, 1, wxConvUTF8);
        zip.PutNextEntry("theme.xml");
        const std::string head = "<theme><settings category=\"3\"/><formats><format_43/></formats>";
        zip.Write(head.data(), head.size());
        const std::vector<char> spaces(1 << 20, ' ');
        // The shift turns the cap into a number of 1 MiB blocks, and the <= adds one more. With a
        // cap of 64 MiB, for instance, 65 blocks would be written.
        for (size_t i = 0; i <= graphics::CZipCatalogue::kMaxEntryBytes >> 20; ++i) zip.Write(spaces.data(), spaces.size());
        zip.Write("</theme>", 8);
        ASSERT_TRUE(zip.Close());
    }
    // Guards the test itself: the package has to be small on disk, so that only the inflated size
    // can be what is refused.
    EXPECT_LT(fs::file_size(path), size_t(4) << 20);
    auto theme = opened(path);
    EXPECT_FALSE(theme->getFormat(0)->isLoaded());
    EXPECT_EQ(theme->getCategory(), 0);
}

// Acquiring is counted: two acquires need two releases before the documents are dropped, and a
// later acquire reads them from the file again.
TEST_F(Theme, AcquiredDocumentsStayUntilTheLastRelease) {
    const fs::path path = dir / "Use.medtheme";
    ASSERT_TRUE(narrowTheme()->write(fileAt(path)));
    auto theme = opened(path);
    auto format = theme->getFormat(0);
    theme->acquireDocuments();
    theme->acquireDocuments();
    ASSERT_EQ(format->getDocument()->getCount(), 2);
    // The package has no 16:9 format, so acquiring creates no document for it.
    EXPECT_EQ(theme->getFormat(1)->hasDocument(), false);
    theme->releaseDocuments();
    EXPECT_EQ(format->getDocument()->getCount(), 2);
    theme->releaseDocuments();
    // After the last release getDocument still returns a document, but an empty one.
    EXPECT_EQ(format->getDocument()->getCount(), 0);
    EXPECT_EQ(theme->getLoadCount(), 0);
    // Thumbnails and tags stay throughout.
    EXPECT_NE(format->getThumbnail(0), nullptr);
    // Tags match regardless of case but only as a whole; the bare prefix on the next line is not a
    // match.
    EXPECT_TRUE(format->hasTag("MED.cthemecategory.LOGO"));
    EXPECT_FALSE(format->hasTag("med.CThemeCategory"));
    // The read document is the one written: its text and content box.
    theme->acquireDocuments();
    auto doc = format->getDocument();
    // Element 1 is the text from titleDocument, so the order of elements has to survive writing
    // and reading.
    auto* text = dynamic_cast<graphics::CGraphicText*>(doc->getElement(1).get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getPlainText(), "$$INSERTTITLE$$");
    EXPECT_DOUBLE_EQ(doc->getContentBox().height, 120);
    theme->releaseDocuments();
    // A clone reads the same file afresh, in browse mode.
    auto copy = theme->clone();
    EXPECT_EQ(copy->getFile(), theme->getFile());
    EXPECT_TRUE(copy->getFormat(0)->isLoaded());
    EXPECT_FALSE(copy->getFormat(0)->hasDocument());
}

// The side file is read at each call, so the one theme opened here sees every change to it without
// being opened again.
TEST_F(Theme, DisplayNamesComeFromTheSideFileElseTheLanguage) {
    const fs::path path = dir / "Forest.medtheme";
    writeZip(path, {{"theme.xml", "<theme/>"}});
    auto theme = opened(path);
    EXPECT_EQ(theme->getDisplayName(), "Forest");
    {
        std::ofstream out(dir / "Forest.displayname", std::ios::binary);
        // The literal is split because a hex escape takes in all hex digits that follow: unsplit,
        // the b and e of the next word would become part of it.
        out << "Wald \xC3\xBC" "ber alles";
    }
    EXPECT_EQ(theme->getDisplayName(), wxString::FromUTF8("Wald \xC3\xBC" "ber alles"));
    // 499 ASCII bytes and a two-byte character across the 500th byte: the character goes whole.
    {
        std::ofstream out(dir / "Forest.displayname", std::ios::binary);
        // Byte 500 is the first half of the character and byte 501 the second, so the name is cut
        // back to 499 bytes.
        out << std::string(499, 'a') << "\xC3\xBC" << "tail";
    }
    EXPECT_EQ(theme->getDisplayName(), wxString(std::string(499, 'a')));
    // A three-byte character ending exactly at 500 stays.
    {
        std::ofstream out(dir / "Forest.displayname", std::ios::binary);
        // Here 497 bytes and the three of the character make exactly 500, so nothing of it is lost
        // and only the tail goes.
        out << std::string(497, 'b') << "\xE2\x82\xAC" << "more";
    }
    EXPECT_EQ(theme->getDisplayName(), wxString::FromUTF8((std::string(497, 'b') + "\xE2\x82\xAC").c_str()));
}

TEST_F(Theme, CategoriesHaveNamesAndTags) {
    EXPECT_EQ(med::theme::getCategoryCount(), 3);
    const wxString tags[] = {"", "med.CThemeCategory.logo", "med.CThemeCategory.tc_subtitle", ""};
    const wxString names[] = {"Theme", "Logos", "Subtitle", "Unknown"};
    // Runs one past the last category, to see the empty tag and the name given for an unknown one.
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(med::theme::getCategoryTag(c), tags[c]) << c;
        EXPECT_EQ(med::theme::getCategoryDisplayName(c), names[c]) << c;
    }
    // A theme that was never opened already has both formats; an index beyond them gives null.
    CTheme theme;
    EXPECT_EQ(theme.getFormat(0)->getAspectName(), "4:3");
    EXPECT_EQ(theme.getFormat(1)->getElementName(), "format_169");
    EXPECT_DOUBLE_EQ(theme.getFormat(1)->getDocumentRect().height, 90);
    EXPECT_EQ(theme.getFormat(2), nullptr);
}

// In a child process whose files may not grow past a few kilobytes, so that the write fails midway.
TEST_F(Theme, AFailedWriteKeepsTheOldPackage) {
    const fs::path path = dir / "Keep.medtheme";
    ASSERT_TRUE(narrowTheme()->write(fileAt(path)));
    const std::string before = readText(path);
    // The size limit cannot be raised again once lowered, so it is set in a child and the test
    // process keeps its own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it neither returns into the test runner nor runs the
    // parent's exit handlers. SIGXFSZ is ignored because it would otherwise kill the child at the
    // limit instead of letting the write return an error.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{2048, 2048};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto big = vesk::create<CTheme>();
        big->getFormat(1)->getDocument()->copyElementsFrom(*titleDocument());
        // 300 by 300 pixels are 270000 bytes of noise, which no compression brings below the limit
        // of 2048.
        big->getFormat(1)->setThumbnail(0, noise(300, 300));
        ::_exit(big->write(fileAt(path)) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code to judge, so that case fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut-off write was reported as done";
    EXPECT_TRUE(readText(path) == before);
    // No leftover beside it.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(Theme, AWriteIntoAReadOnlyFolderFails) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const fs::path path = dir / "Ro.medtheme";
    ASSERT_TRUE(narrowTheme()->write(fileAt(path)));
    const std::string before = readText(path);
    fs::permissions(dir, fs::perms(0555));
    // An expectation, not an assertion: the test must go on to the next line, or the folder would
    // stay read-only.
    EXPECT_FALSE(narrowTheme()->write(fileAt(path)));
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_TRUE(readText(path) == before);
}

// The child writes the package over and over while the parent watches the folder, kills it once a
// temporary sibling appears and checks what is left under the real name.
TEST_F(Theme, AWriteKilledMidwayLeavesTheOldPackageWhole) {
    const fs::path path = dir / "Killed.medtheme";
    ASSERT_TRUE(narrowTheme()->write(fileAt(path)));
    const std::string before = readText(path);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        auto big = vesk::create<CTheme>();
        // The sibling exists once the first thumbnail is stored; the writer tells the parent from there on.
        big->getFormat(1)->getDocument()->copyElementsFrom(*titleDocument());
        // Each picture is 4320000 bytes of noise, so a write takes long enough for the parent to
        // catch it under way.
        for (int i = 0; i < 3; ++i) big->getFormat(1)->setThumbnail(i, noise(1200, 1200));
        ::write(ready[1], "x", 1);
        while (true) big->write(fileAt(path));
    }
    ::close(ready[1]);
    char byte;
    // Blocks until the child has built its pictures. The parent has closed its own write end, so a
    // child that dies early gives 0 here instead of a wait without end.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    // Wait until a sibling is being written, then kill the writer in the middle of it.
    bool sibling = false;
    while (!sibling)
        for (const auto& entry : fs::directory_iterator(dir))
            sibling = sibling || entry.path().filename().string().find(".writing-") != std::string::npos;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    // Either the old package or a complete new one, never a torn one.
    auto theme = opened(path);
    // Both outcomes are allowed, as a write may have finished before the kill. The old package has
    // only the 4:3 format, the new one only 16:9, whose last thumbnail shows that it is complete.
    if (readText(path) == before) {
        EXPECT_TRUE(theme->getFormat(0)->isLoaded());
    } else {
        EXPECT_TRUE(theme->getFormat(1)->isLoaded());
        EXPECT_NE(theme->getFormat(1)->getThumbnail(2), nullptr);
    }
    // A killed writer cannot tidy up after itself, so its unfinished sibling is removed here.
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".writing-") != std::string::npos) fs::remove(entry.path());
}

}  // namespace

// A main of its own, because g_root has to be passed along before the tests run.
int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_theme_test", g_root); }
