// The zip resource store and catalogue: entry names and formats, shared objects, type clashes,
// memory entries, entry look-up and image fitting.
#include <filesystem>
#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/wfstream.h>

#include <cstdio>
#include <fstream>

#include "graphics/ZipResources.h"
#include "graphics/Xml.h"
#include "graphics_test_support.h"
#include "vesk/Exception.h"

using namespace graphics;

namespace {

const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_zipstore_test"));

// A shareable resource that counts its calls, so that the tests can see whether the store wrote
// it, or the catalogue read it, once or again.
class CShared : public vesk::CObject, public virtual IReusableResource {
public:
    explicit CShared(int64_t id) : m_id(id) {}
    void writeXml(wxXmlNode* node, IResourceOutputStore*) override {
        ++writes;
        xml::writeString(node, "content", "full");
    }
    void readXml(wxXmlNode* node, IResourceInputStore*) override {
        ++reads;
        xml::readString(node, "content", &content);
    }
    // The id identifies the object to the store, which puts it into the node's "unique" attribute.
    int64_t getUniqueId() const override { return m_id; }
    int writes = 0, reads = 0;
    wxString content;

private:
    int64_t m_id;
};

// Has no alpha channel, which is what leads the store to JPEG when it is not lossless.
wxBitmap opaque(int w, int h) {
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), 10, 200, 30);
    return wxBitmap(image);
}

// InitAlpha makes the pixels opaque and only (0, 0) is then cleared: one transparent pixel is
// enough to make the store choose a format with alpha. The depth of 32 keeps the channel in the
// bitmap.
wxBitmap transparent(int w, int h) {
    wxImage image(w, h);
    image.InitAlpha();
    image.SetAlpha(0, 0, 0);
    return wxBitmap(image, 32);
}

// Runs the writer over a zip in memory and returns the archive's bytes.
template <class Writer>
std::string writeZip(Writer&& writer) {
    wxMemoryOutputStream memory;
    {
        // The inner scope ends the store and the zip stream before the bytes are taken, as both
        // write into memory.
        wxZipOutputStream zip(memory, -1, wxConvUTF8);
        auto store = vesk::create<CZipResources>(zip);
        writer(*store, zip);
        // Close writes the zip's central directory. Without it the bytes would be no complete
        // archive.
        zip.Close();
    }
    const wxStreamBuffer* buffer = memory.GetOutputStreamBuffer();
    // The length comes from the stream, because its buffer may be larger than what was written.
    // The string is a copy, so it outlives the stream.
    return std::string(static_cast<const char*>(buffer->GetBufferStart()), memory.GetLength());
}

// Lists the names, one per line in archive order, with the external unzip tool, so the archive is
// checked by something other than the code under test.
std::string unzipList(const std::string& bytes) {
    std::string name = (std::filesystem::temp_directory_path() / "zipstoreXXXXXX").string();
    // mkstemp creates the file and replaces the XXXXXX in name itself. The descriptor is not
    // needed, as the file is written by name.
    const int fd = mkstemp(name.data());
    EXPECT_GE(fd, 0);
    close(fd);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before unzip opens it.
    std::ofstream(name, std::ios::binary) << bytes;
    std::string out;
    // If the tool cannot be run the list stays empty and the caller's comparison fails.
    if (FILE* p = popen((std::string("unzip -Z1 ") + name).c_str(), "r")) {
        char line[512];
        while (fgets(line, sizeof line, p)) out += line;
        pclose(p);
    }
    std::remove(name.c_str());
    return out;
}

TEST(ZipStore, EntriesShareOneCounterAndPickTheirFormat) {
    wxXmlNode root(wxXML_ELEMENT_NODE, "doc");
    const std::string bytes = writeZip([&](CZipResources& store, wxZipOutputStream&) {
        store.storeBitmap(&root, "a", opaque(8, 8), wxFileName());
        store.storeBitmap(&root, "b", transparent(8, 8), wxFileName());
        wxRichTextBuffer text;
        text.AddParagraph("hello");
        store.storeRichText(&root, "t", text);
        wxMemoryBuffer block;
        block.AppendData("12345", 5);
        store.storeMemory(&root, "m", block);
    });
    // The number counts entries of all kinds together, here 0 to 3, and the extension shows the
    // format chosen: JPEG for the opaque picture, JNG for the one with alpha, none for a raw
    // block.
    EXPECT_EQ(unzipList(bytes), "image0.jpg\nimage1.jng\ntext2.xml\nmemory3\n");
    EXPECT_EQ(xml::findChild(&root, "m")->GetAttribute("size"), "5");
    EXPECT_EQ(xml::findChild(&root, "b")->GetAttribute("name"), "image1.jng");

    // Lossless: PNG, except for pictures loaded from an icon.
    wxXmlNode lossless(wxXML_ELEMENT_NODE, "doc");
    const std::string png = writeZip([&](CZipResources& store, wxZipOutputStream&) {
        store.setLossless(true);
        EXPECT_TRUE(store.isLossless());
        // The source name matters only for icons: photo.jpg is still stored as PNG, while .ICO
        // gives an icon, whatever its case.
        store.storeBitmap(&lossless, "a", opaque(8, 8), wxFileName("/x/photo.jpg"));
        store.storeBitmap(&lossless, "b", transparent(16, 16), wxFileName("/x/icon.ICO"));
    });
    EXPECT_EQ(unzipList(png), "image0.png\nimage1.ico\n");

    // Read back: the pictures, the text and the block.
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxZipInputStream zip(in, wxConvUTF8);
    auto catalogue = vesk::create<CZipCatalogue>(zip);
    EXPECT_EQ(catalogue->getEntryCount(), 4);
    EXPECT_EQ(catalogue->getEntry(2).GetName(), "text2.xml");
    // Set to a valid name beforehand to show that loadBitmap clears it. The next call passes null,
    // so the argument is optional.
    wxFileName source("/somewhere/file.png");
    std::unique_ptr<wxBitmap> a(catalogue->loadBitmap(&root, "a", &source));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetWidth(), 8);
    EXPECT_FALSE(source.IsOk());
    std::unique_ptr<wxBitmap> b(catalogue->loadBitmap(&root, "b", nullptr));
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->ConvertToImage().HasAlpha());
    std::unique_ptr<wxRichTextBuffer> text(catalogue->loadRichText(&root, "t"));
    ASSERT_TRUE(text);
    EXPECT_NE(text->GetText().Find("hello"), wxNOT_FOUND);
    std::unique_ptr<wxMemoryBuffer> block(catalogue->loadMemory(&root, "m"));
    ASSERT_TRUE(block);
    EXPECT_EQ(std::string(static_cast<const char*>(block->GetData()), block->GetDataLen()), "12345");
}

TEST(ZipStore, MemoryEntriesShorterThanTheirSizeGiveNothing) {
    wxXmlNode root(wxXML_ELEMENT_NODE, "doc");
    const std::string bytes = writeZip([&](CZipResources& store, wxZipOutputStream&) {
        wxMemoryBuffer block;
        block.AppendData("12345", 5);
        store.storeMemory(&root, "m", block);
    });
    struct Case {
        const char* size;
        // The entry holds five bytes. A smaller size gives the beginning, a larger one gives no
        // block rather than a short one, and zero or a negative size gives none either.
        const char* expected;  // null: no block
    } cases[] = {{"5", "12345"}, {"3", "123"}, {"6", nullptr}, {"2000000000", nullptr}, {"0", nullptr}, {"-4", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        wxXmlNode* child = xml::findChild(&root, "m");
        child->DeleteAttribute("size");
        child->AddAttribute("size", c.size);
        // Each case opens the archive anew, so a read that ran past the end cannot disturb the
        // next one.
        wxMemoryInputStream in(bytes.data(), bytes.size());
        wxZipInputStream zip(in, wxConvUTF8);
        auto catalogue = vesk::create<CZipCatalogue>(zip);
        std::unique_ptr<wxMemoryBuffer> block(catalogue->loadMemory(&root, "m"));
        if (!c.expected) {
            EXPECT_FALSE(block);
            continue;
        }
        ASSERT_TRUE(block);
        EXPECT_EQ(std::string(static_cast<const char*>(block->GetData()), block->GetDataLen()), c.expected);
    }
}

TEST(ZipStore, SharedObjectsAreWrittenOnceAndReadAsOne) {
    wxXmlNode root(wxXML_ELEMENT_NODE, "doc");
    auto shared = vesk::create<CShared>(77);
    wxXmlNode* first = xml::appendElement(&root, "one");
    wxXmlNode* second = xml::appendElement(&root, "two");
    wxXmlNode* third = xml::appendElement(&root, "three");
    const std::string bytes = writeZip([&](CZipResources& store, wxZipOutputStream&) {
        store.storeReusable(first, "skin", shared.get());
        // The same id and type again, with the type in other letters: it counts as equal, and
        // nothing but a reference goes into the node.
        store.storeReusable(second, "SKIN", shared.get());
        EXPECT_EQ(shared->writes, 1);
        try {
            // An id already stored under one type is refused under another. The "SKIN" checked
            // below shows that the refused call left the node's type alone.
            store.storeReusable(second, "movie", shared.get());
            ADD_FAILURE();
        } catch (const vesk::CException& e) {
            EXPECT_EQ(e.getText().toStdString(), "Error adding unique resource. Type not equal");
        }
        // Forgets which objects were written, so the next call writes the content in full again.
        store.clearReusables();
        store.storeReusable(third, "skin", shared.get());
        EXPECT_EQ(shared->writes, 2);
    });
    EXPECT_EQ(first->GetAttribute("unique"), "77");
    EXPECT_EQ(second->GetAttribute("type"), "SKIN");
    EXPECT_FALSE(second->HasAttribute("content"));
    EXPECT_EQ(third->GetAttribute("content"), "full");

    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxZipInputStream zip(in, wxConvUTF8);
    auto catalogue = vesk::create<CZipCatalogue>(zip);
    auto a = vesk::create<CShared>(0), b = vesk::create<CShared>(0);
    // The order matters: only the first node carries the content, the second just refers to it.
    // The catalogue hands out a for both, and b is never read.
    const auto gotA = catalogue->getReusable(first, "skin", a);
    const auto gotB = catalogue->getReusable(second, "skin", b);
    EXPECT_EQ(gotA.get(), gotB.get());
    EXPECT_EQ(a->content, "full");
    EXPECT_EQ(b->reads, 0);
    try {
        // The type is checked on reading as well, so a known id cannot come back as another kind
        // of object.
        catalogue->getReusable(second, "movie", vesk::create<CShared>(0));
        ADD_FAILURE();
    } catch (const vesk::CException& e) {
        EXPECT_EQ(e.getText().toStdString(), "Error get reuseable resource. Type different");
    }
}

TEST(ZipStore, CatalogueLooksUpEntriesAndFitsImages) {
    const std::string bytes = writeZip([&](CZipResources&, wxZipOutputStream& zip) {
        wxImage image(40, 20);
        wxMemoryOutputStream png;
        image.SaveFile(png, wxBITMAP_TYPE_PNG);
        const wxStreamBuffer* buffer = png.GetOutputStreamBuffer();
        // The same PNG bytes go into all three entries, written past the store. When the GIF entry
        // is refused below, its name is the reason and not its content.
        for (const char* name : {"dir/pic.png", "image0.gif", "plain.png"}) {
            zip.PutNextEntry(name);
            zip.Write(buffer->GetBufferStart(), png.GetLength());
            zip.CloseEntry();
        }
    });
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxZipInputStream zip(in, wxConvUTF8);
    auto catalogue = vesk::create<CZipCatalogue>(zip);
    // Stored with a slash and found with a backslash: the look-up treats the separators alike.
    EXPECT_TRUE(catalogue->openEntry("dir\\pic.png"));
    EXPECT_FALSE(catalogue->openEntry("nothing.png"));
    // Fitting: 40 x 20 into 10 x 10 gives 10 x 5, into 100 x 100 enlarges to 100 x 50.
    ASSERT_TRUE(catalogue->openEntry("plain.png"));
    // The smaller ratio decides: 10 / 40 = 0.25 against 10 / 20 = 0.5, so 20 becomes 5 and the
    // proportions stay.
    std::unique_ptr<wxBitmap> fitted(catalogue->loadImage("plain.png", wxSize(10, 10)));
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->GetSize(), wxSize(10, 5));
    // The entry is opened again before each load, so the test does not depend on where the last
    // one left the zip stream.
    ASSERT_TRUE(catalogue->openEntry("plain.png"));
    std::unique_ptr<wxBitmap> large(catalogue->loadImage("plain.png", wxSize(100, 100)));
    EXPECT_EQ(large->GetSize(), wxSize(100, 50));
    ASSERT_TRUE(catalogue->openEntry("plain.png"));
    // A size of -1 by -1 means no fitting.
    std::unique_ptr<wxBitmap> natural(catalogue->loadImage("plain.png", wxSize(-1, -1)));
    EXPECT_EQ(natural->GetSize(), wxSize(40, 20));
    // A GIF name is no picture of the stores.
    wxXmlNode root(wxXML_ELEMENT_NODE, "doc");
    xml::writeString(xml::appendElement(&root, "g"), "name", "image0.gif");
    EXPECT_EQ(catalogue->loadBitmap(&root, "g", nullptr), nullptr);
    // Opening succeeds, so the null below comes from refusing the format and not from a missing
    // entry.
    ASSERT_TRUE(catalogue->openEntry("image0.gif"));
    EXPECT_EQ(catalogue->loadImage("image0.gif", wxSize(-1, -1)), nullptr);
}

}  // namespace
