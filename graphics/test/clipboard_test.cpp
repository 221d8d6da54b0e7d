// Documents, bitmaps and texts between two programs through the X clipboard, and document archives
// from any program.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <wx/mstream.h>
#include <wx/zipstrm.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "graphics/Clipboard.h"
#include "graphics/ImageElement.h"
#include "graphics/TextElement.h"
#include "graphics/ZipResources.h"
#include "clip_holder_support.h"
#include "graphics_test_support.h"

// Runs a second program that owns the X clipboard and reads its data both from outside, through
// xclip, and from inside, through CClipboard. The formats offered, the layout of the document
// archive and the pasted pixels are compared with what that program is known to put there. The
// last test needs no clipboard: it builds archives in memory and feeds them to the document
// reader, including malformed and oversized ones, then writes a document and reads it back.
extern char** environ;

using namespace graphics;

namespace {

const auto* const g_wx =
    ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_clipboard_test", true));

// Gives what the command printed on its standard output; the exit status is dropped. An empty
// string can mean that nothing was printed or that the pipe could not be opened. The shell parses
// the command, so paths put into it must hold no spaces or quotes.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

// The names come one per line in the order of the archive's directory, so positions in the string
// can be compared to check that order.
std::string zipNames(const std::string& path) {
    return run("python3 -c \"import zipfile,sys; print('\\n'.join(zipfile.ZipFile(sys.argv[1]).namelist()))\" " + path);
}

TEST(Clipboard, DocumentsBetweenPrograms) {
    if (run("command -v xclip").empty()) GTEST_SKIP() << "xclip is not installed";
    // The holder has to live until the last paste: an X selection is served by its owner on
    // request, and the destructor ends that program.
    graphics::test::CClipHolder holder("image");
    ASSERT_TRUE(holder.ready());
    const std::string targets = run("xclip -selection clipboard -t TARGETS -o");
    EXPECT_NE(targets.find("image/"), std::string::npos) << targets;
    EXPECT_NE(targets.find("tervalon.graphics.graphic-document"), std::string::npos) << targets;

    const wxString dir = wxFileName::CreateTempFileName("clip");
    // The call above creates a file to reserve the name; it must go before a directory can take
    // its place.
    wxRemoveFile(dir);
    wxFileName::Mkdir(dir);
    const std::string archive = (dir + "/doc.zip").utf8_string();
    run("xclip -selection clipboard -t tervalon.graphics.graphic-document -o > " + archive);
    const std::string names = zipNames(archive);
    // The short name matches image0.jpg as well as image0.jng, whichever the writer chose.
    const size_t image = names.find("image0.j"), xml = names.find("graphic-document.xml");
    ASSERT_NE(image, std::string::npos) << names;
    ASSERT_NE(xml, std::string::npos) << names;
    EXPECT_LT(image, xml);
    EXPECT_TRUE(names.find("image0.jpg") != std::string::npos || names.find("image0.jng") != std::string::npos);
    const std::string xmlText = run("python3 -c \"import zipfile,sys; sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read('graphic-document.xml').decode())\" " + archive);
    EXPECT_NE(xmlText.find("<project"), std::string::npos);

    auto clipboard = CClipboard::getInstance();
    // From here on this process asks for the same data itself, still served by the holder.
    EXPECT_TRUE(clipboard->canPasteDocument());
    EXPECT_TRUE(clipboard->canPasteBitmap());
    const auto pasted = clipboard->pasteDocument();
    ASSERT_TRUE(pasted);
    ASSERT_EQ(pasted->getCount(), 1);
    auto* element = vesk::dynamicCast<CGraphicImage>(pasted->getElement(0));
    ASSERT_TRUE(element && element->getBitmap());
    EXPECT_EQ(element->getBitmap()->GetWidth(), 64);
    // Pasting twice shows that the first paste leaves the clipboard readable.
    for (int i = 0; i < 2; ++i) {
        const wxBitmap bitmap = clipboard->pasteBitmap();
        ASSERT_TRUE(bitmap.IsOk()) << "paste " << i;
        EXPECT_EQ(bitmap.GetWidth(), 64);
        const wxImage pixels = bitmap.ConvertToImage();
        // The holder's picture is 64 by 48 with a blue upper left quarter of 32 by 24 and red
        // elsewhere. (5, 5) lies in the blue part and (50, 40) in the red one; the tolerance of 12
        // allows for lossy compression.
        EXPECT_NEAR(pixels.GetBlue(5, 5), 200, 12);
        EXPECT_NEAR(pixels.GetRed(50, 40), 200, 12);
    }
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
}

TEST(Clipboard, OnlyTheDocumentFormatWithoutOneBitmap) {
    if (run("command -v xclip").empty()) GTEST_SKIP() << "xclip is not installed";
    // One document has an image without a bitmap, the other has two images, so neither stands for
    // exactly one picture. Each holder ends with its round of the loop, before the next one takes
    // the clipboard.
    for (const char* what : {"empty-image", "two"}) {
        graphics::test::CClipHolder holder(what);
        ASSERT_TRUE(holder.ready());
        const std::string targets = run("xclip -selection clipboard -t TARGETS -o");
        EXPECT_EQ(targets.find("image/"), std::string::npos) << what << ": " << targets;
        EXPECT_NE(targets.find("tervalon.graphics.graphic-document"), std::string::npos) << targets;
        EXPECT_FALSE(CClipboard::getInstance()->canPasteBitmap());
    }
    graphics::test::CClipHolder text("text");
    ASSERT_TRUE(text.ready());
    EXPECT_EQ(run("xclip -selection clipboard -o"), "Hello\nclipboard");
    EXPECT_EQ(CClipboard::getInstance()->pasteText(), "Hello\nclipboard");
}

// Builds a zip archive in memory with the entries in the given order. Names are not checked, so a
// test can leave out the document entry or use any other name.
std::vector<unsigned char> archiveOf(std::initializer_list<std::pair<const char*, std::string>> entries) {
    wxMemoryOutputStream memory;
    {
        wxZipOutputStream zip(memory);
        for (const auto& [name, text] : entries) {
            zip.PutNextEntry(name);
            zip.Write(text.data(), text.size());
        }
        // Closing writes the central directory, so it has to happen before the bytes are copied
        // out below.
        zip.Close();
    }
    std::vector<unsigned char> bytes(size_t(memory.GetLength()));
    memory.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

TEST(Clipboard, ArchivesFromAnyProgram) {
    auto doc = vesk::create<CGraphicDocument>();
    const auto missing = archiveOf({{"other.xml", "<project/>"}});
    // Without an entry called graphic-document.xml the read fails.
    EXPECT_FALSE(readGraphicDocumentBytes(missing.data(), missing.size(), *doc));
    const auto broken = archiveOf({{"graphic-document.xml", "<project><image"}});
    // The return value tells whether the document entry was found, not whether its XML could be
    // parsed: broken XML gives true and an empty document.
    EXPECT_TRUE(readGraphicDocumentBytes(broken.data(), broken.size(), *doc));
    EXPECT_EQ(doc->getCount(), 0);
    std::string deep;
    // 100000 open tags could exhaust the stack of a parser or reader that recurses once per level.
    // The read has to return and leave the document empty.
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    const auto nested = archiveOf({{"graphic-document.xml", "<project>" + deep}});
    EXPECT_TRUE(readGraphicDocumentBytes(nested.data(), nested.size(), *doc));
    EXPECT_EQ(doc->getCount(), 0);
    // Names resolve only to entries: a path outside the archive loads nothing.
    const auto outside = archiveOf({{"graphic-document.xml",
                                     "<project><image><bitmap name=\"/etc/passwd\"/></image><text><attachment-richtextbuffer "
                                     "name=\"../x.xml\"/></text></project>"}});
    EXPECT_TRUE(readGraphicDocumentBytes(outside.data(), outside.size(), *doc));
    // Both elements are still created; just their content is missing.
    ASSERT_EQ(doc->getCount(), 2);
    EXPECT_TRUE(doc->getElement(0)->isEmpty());
    EXPECT_TRUE(doc->getElement(1)->isEmpty());
    EXPECT_TRUE(readGraphicDocumentBytes("garbage", 7, *doc) == false);
    // An entry beyond the cap is not inflated; a small one beside it is read.
    const std::string zeros(CZipCatalogue::kMaxEntryBytes + 1, '\0');
    const auto bomb = archiveOf({{"memory0", zeros}, {"memory1", "small"}});
    // The zeros compress so well that the whole archive stays below 1 MiB, so its size says
    // nothing about the size of its entries once inflated.
    EXPECT_LT(bomb.size(), size_t(1) << 20);
    {
        wxMemoryInputStream memory(bomb.data(), bomb.size());
        wxZipInputStream zip(memory);
        auto catalogue = vesk::create<CZipCatalogue>(zip);
        EXPECT_FALSE(catalogue->readEntry("memory0"));
        const auto* small = catalogue->readEntry("memory1");
        ASSERT_TRUE(small);
        EXPECT_EQ(std::string(small->begin(), small->end()), "small");
        // The name is not reduced to its last part, or this would find memory1.
        EXPECT_FALSE(catalogue->readEntry("../memory1"));
    }

    // Written and read back without the clipboard: resources first, then the XML.
    auto source = vesk::create<CGraphicDocument>();
    auto text = vesk::create<CGraphicText>();
    text->setText("Round trip", false);
    source->addElement(text);
    source->addElement(vesk::create<CGraphicImage>(wxBitmap(wxImage(8, 8)), CRectD(0, 0, 8, 8)));
    CDataObjectGraphicDocument data;
    writeGraphicDocumentData(data, *source);
    auto back = vesk::create<CGraphicDocument>();
    ASSERT_TRUE(readGraphicDocumentData(data, *back));
    ASSERT_EQ(back->getCount(), 2);
    // The elements come back in the order they were added, text first and image second.
    EXPECT_EQ(vesk::dynamicCast<CGraphicText>(back->getElement(0))->getPlainText(), "Round trip");
    EXPECT_FALSE(back->getElement(1)->isEmpty());
}

}  // namespace
