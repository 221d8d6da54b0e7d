// Base64 coding and the Base64 resource store: embedded bitmaps, texts and blocks, shared objects.
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextbuffer.h>

#include <random>

#include "graphics/Resources.h"
#include "graphics/Xml.h"
#include "vesk/Exception.h"
#include "graphics_test_support.h"

using namespace graphics;

namespace {

// Registered before the tests run and owned by GoogleTest from then on, so it is not deleted here.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_resources_test"));

// Returns whatever the decoder left in its output, also when it reports failure. The tests can
// therefore check that refused input leaves no partial bytes behind.
std::string decoded(const std::string& text, bool* ok = nullptr) {
    std::vector<unsigned char> out;
    const bool good = decodeBase64(text.data(), text.size(), out);
    if (ok) *ok = good;
    return std::string(out.begin(), out.end());
}

// A shared object that, when its node has a child "ref", reads that child through the store too.
class CFakeResource : public vesk::CObject, public virtual IReusableResource {
public:
    // The id decides whether the store shares the object: the tests use positive ids for shared
    // ones and 0 for candidates that are to be filled from a node.
    explicit CFakeResource(int64_t id) : m_id(id) {}
    void writeXml(wxXmlNode* node, IResourceOutputStore*) override {
        ++writes;
        // The attribute marks a node that received the full content. A node that merely refers to
        // an object written earlier lacks it.
        xml::writeString(node, "payload", "full");
    }
    void readXml(wxXmlNode* node, IResourceInputStore* store) override {
        ++reads;
        // The child goes back through the store, not straight to its own readXml, so a chain of
        // "ref" nodes makes the store call itself. That recursion is what the test of
        // self-reference and nesting depends on.
        if (wxXmlNode* ref = xml::findChild(node, "ref"))
            store->getReusable(ref, "fake", vesk::create<CFakeResource>(0));
    }
    int64_t getUniqueId() const override { return m_id; }
    // Both counters are public so that the tests can tell a shared object from one that was
    // written or read again.
    int writes = 0;
    int reads = 0;

private:
    int64_t m_id;
};

std::unique_ptr<wxXmlNode> element(const char* name = "doc") {
    return std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, name);
}

}  // namespace

TEST(Base64, EncodesUnpaddedAndDecodesStrictly) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, text] : vectors) {
        // Encoding adds no "=" at the end: the four bytes of "foob" give the six characters
        // "Zm9vYg", where padded Base64 would have eight.
        EXPECT_EQ(encodeBase64(plain.data(), plain.size()), text);
        EXPECT_EQ(decoded(text), plain);
    }
    struct Case {
        const char* text;
        bool ok;
        const char* plain;
    } cases[] = {{"Zm9v\nYmFy", true, "foobar"}, {" Zg== ", true, "f"},  {"Zm8=", true, "fo"},
                 {"Zm9v!", false, ""},        {"Zg=v", false, ""},     {"Z", false, ""},
                 {"Zm9\x80", false, ""},       {"Zm-v", false, ""},     {"\t\r\n", true, ""}};
    // Blanks and line breaks are skipped and padding is accepted, but data after padding ("Zg=v")
    // is refused. So is a lone character, whose 6 bits cannot fill a byte, and the "-" of the URL
    // alphabet. The byte 0x80 is negative where char is signed, so it checks that a table lookup
    // does not use it as a raw index.
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(decoded(c.text, &ok), c.plain) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    // The fixed seed gives the same bytes on each run, so a failure can be repeated. Lengths 0 to
    // 199 cover the three possible remainders of a division by 3, with zero bytes and high bytes
    // in between.
    std::mt19937 random(7);
    for (size_t n = 0; n < 200; ++n) {
        std::string bytes(n, '\0');
        for (char& b : bytes) b = char(random());
        EXPECT_EQ(decoded(encodeBase64(bytes.data(), bytes.size())), bytes);
    }
}

TEST(Base64Resources, SharedObjectsAreWrittenOnceAndReadOnce) {
    auto store = vesk::create<CBase64Resources>();
    auto doc = element();
    auto first = vesk::create<CFakeResource>(42);
    wxXmlNode* a = xml::appendElement(doc.get(), "a");
    wxXmlNode* b = xml::appendElement(doc.get(), "b");
    store->storeReusable(a, "text", first.get());
    // The type is compared without regard to case: "Text" matches the earlier "text", so the
    // second node gets the id 42 and no content.
    store->storeReusable(b, "Text", first.get());
    EXPECT_EQ(first->writes, 1);
    EXPECT_EQ(a->GetAttribute("payload"), "full");
    EXPECT_FALSE(b->HasAttribute("payload"));
    EXPECT_EQ(b->GetAttribute("unique"), "42");
    // The id 42 is already known as a text. Storing it under another type must throw, because a
    // reader could not tell which kind of object the reference means.
    try {
        store->storeReusable(xml::appendElement(doc.get(), "c"), "image", first.get());
        FAIL();
    } catch (const vesk::CException& e) {
        EXPECT_STREQ(e.what(), "Error adding unique resource. Type not equal");
    }
    auto untyped = vesk::create<CFakeResource>(7);
    // With an empty type nothing is shared, even with a positive id, and the object is written in
    // full both times.
    store->storeReusable(xml::appendElement(doc.get(), "d"), "", untyped.get());
    store->storeReusable(xml::appendElement(doc.get(), "e"), "", untyped.get());
    EXPECT_EQ(untyped->writes, 2);

    // A new store has no memory of the objects written above, so it has to find them in the nodes.
    // Node a must be read before b, since a alone holds the payload.
    auto reader = vesk::create<CBase64Resources>();
    auto candidateA = vesk::create<CFakeResource>(0);
    auto gotA = reader->getReusable(a, "text", candidateA);
    // The candidate passed here is dropped: the id of b is known by now, so the object read from a
    // comes back and its read count stays at 1.
    auto gotB = reader->getReusable(b, "text", vesk::create<CFakeResource>(0));
    EXPECT_EQ(gotA.get(), gotB.get());
    EXPECT_EQ(candidateA->reads, 1);
    // The type is checked on reading too, even though the object is already there.
    EXPECT_THROW(reader->getReusable(b, "image", vesk::create<CFakeResource>(0)), vesk::CException);

    // Ids of zero or below, or none at all, mean that the object is not shared. The same node read
    // twice then gives two objects.
    for (const char* unique : std::initializer_list<const char*>{"0", "-5", nullptr}) {
        auto node = element("x");
        if (unique) node->AddAttribute("unique", unique);
        auto one = reader->getReusable(node.get(), "t", vesk::create<CFakeResource>(0));
        auto two = reader->getReusable(node.get(), "t", vesk::create<CFakeResource>(0));
        EXPECT_NE(one.get(), two.get()) << (unique ? unique : "none");
    }
}

TEST(Base64Resources, AnObjectThatReachesItselfIsRefused) {
    auto node = element("x");
    node->AddAttribute("unique", "9");
    wxXmlNode* ref = xml::appendElement(node.get(), "ref");
    // The inner node carries the id of the object that is still being read around it. Handing out
    // that half-read object, or reading it again without end, would both be wrong, so the store
    // throws.
    ref->AddAttribute("unique", "9");
    auto reader = vesk::create<CBase64Resources>();
    EXPECT_THROW(reader->getReusable(node.get(), "fake", vesk::create<CFakeResource>(0)), vesk::CException);

    // Without ids the nesting is still bounded.
    auto deep = element("x");
    wxXmlNode* at = deep.get();
    // Five levels beyond the limit, each node the child of the one before. No node has an id, so
    // the check for repeated ids cannot stop this chain and the depth limit has to.
    for (int i = 0; i < CBase64Resources::kMaxNesting + 5; ++i) at = xml::appendElement(at, "ref");
    EXPECT_THROW(reader->getReusable(deep.get(), "fake", vesk::create<CFakeResource>(0)), vesk::CException);
}

TEST(Base64Resources, BitmapsBlocksAndRichTexts) {
    auto store = vesk::create<CBase64Resources>();
    auto doc = element();
    wxImage opaque(8, 6);
    opaque.SetRGB(wxRect(0, 0, 8, 6), 90, 140, 200);
    wxImage alpha = opaque.Copy();
    alpha.InitAlpha();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) alpha.SetAlpha(x, y, 100);
    store->storeBitmap(doc.get(), "plain", wxBitmap(opaque), wxFileName());
    store->storeBitmap(doc.get(), "alpha", wxBitmap(alpha, 32), wxFileName());
    // The format follows from the picture: without alpha it is stored as jpg, with alpha as jng,
    // which keeps the transparency that jpg would lose.
    EXPECT_EQ(xml::findChild(doc.get(), "plain")->GetAttribute("extension"), "jpg");
    EXPECT_EQ(xml::findChild(doc.get(), "alpha")->GetAttribute("extension"), "jng");
    // The path names no existing file, so the load has to fall back on the embedded picture. It
    // also clears the name, so the caller does not go on treating the picture as a file's.
    wxFileName name("/nonexistent/picture.png");
    std::unique_ptr<wxBitmap> back(store->loadBitmap(doc.get(), "plain", &name));
    ASSERT_TRUE(back);
    EXPECT_FALSE(name.IsOk());
    const wxImage backImage = back->ConvertToImage();
    // JPEG is lossy, so the colour is compared within a tolerance of 4.
    EXPECT_NEAR(backImage.GetBlue(4, 3), 200, 4);
    std::unique_ptr<wxBitmap> backAlpha(store->loadBitmap(doc.get(), "alpha", nullptr));
    ASSERT_TRUE(backAlpha);
    EXPECT_NEAR(backAlpha->ConvertToImage().GetAlpha(4, 3), 100, 3);

    // A PNG from another writer reads; empty content reads as no resource.
    wxMemoryOutputStream png;
    opaque.SaveFile(png, wxBITMAP_TYPE_PNG);
    const std::string text = encodeBase64(png.GetOutputStreamBuffer()->GetBufferStart(), png.GetLength());
    wxXmlNode* other = xml::appendElement(doc.get(), "other");
    // The extension is in capitals to check that it is matched without regard to case.
    other->AddAttribute("extension", "PNG");
    other->AddChild(new wxXmlNode(wxXML_CDATA_SECTION_NODE, "", text));
    std::unique_ptr<wxBitmap> fromPng(store->loadBitmap(doc.get(), "other", nullptr));
    ASSERT_TRUE(fromPng);
    // PNG is lossless, so here the colour must match exactly.
    EXPECT_EQ(fromPng->ConvertToImage().GetBlue(0, 0), 200);
    wxXmlNode* empty = xml::appendElement(doc.get(), "empty");
    empty->AddAttribute("extension", "png");
    empty->AddChild(new wxXmlNode(wxXML_CDATA_SECTION_NODE, "", ""));
    EXPECT_EQ(store->loadBitmap(doc.get(), "empty", nullptr), nullptr);
    wxXmlNode* bad = xml::appendElement(doc.get(), "bad");
    bad->AddAttribute("extension", "png");
    // The "*" is outside the Base64 alphabet. Damaged content gives a null bitmap, as empty
    // content does, and no exception.
    bad->AddChild(new wxXmlNode(wxXML_CDATA_SECTION_NODE, "", "iVBO*Rw0"));
    EXPECT_EQ(store->loadBitmap(doc.get(), "bad", nullptr), nullptr);

    wxMemoryBuffer block;
    // The block begins with a zero byte, so its length has to be carried along: anything that
    // treated it as a C string would come back empty.
    block.AppendData("\0\1\2\3\4", 5);
    store->storeMemory(doc.get(), "block", block);
    std::unique_ptr<wxMemoryBuffer> blockBack(store->loadMemory(doc.get(), "block"));
    ASSERT_TRUE(blockBack);
    EXPECT_EQ(blockBack->GetDataLen(), 5u);
    EXPECT_EQ(static_cast<const char*>(blockBack->GetData())[4], 4);

    wxRichTextBuffer buffer;
    buffer.AddParagraph("Hello rich text");
    store->storeRichText(doc.get(), "attachment-richtextbuffer", buffer);
    std::unique_ptr<wxRichTextBuffer> textBack(store->loadRichText(doc.get(), "attachment-richtextbuffer"));
    ASSERT_TRUE(textBack);
    EXPECT_EQ(textBack->GetText(), "Hello rich text");

    // A long paragraph of many pieces for the parser (every "&amp;" is one) comes back whole, with its
    // paragraphs and their styles.
    wxString pieces;
    // The text is 200,000 characters long, and half of them are ampersands that have to be escaped
    // in XML.
    for (int i = 0; i < 100000; ++i) pieces += "a&";
    wxRichTextBuffer longText;
    longText.AddParagraph(pieces);
    longText.AddParagraph("bold");
    wxRichTextAttr bold;
    bold.SetFontWeight(wxFONTWEIGHT_BOLD);
    // The range includes both ends. The first paragraph fills positions 0 to 199,999 and its end
    // mark takes 200,000, so "bold" lies at 200,001 to 200,004.
    longText.SetStyle(wxRichTextRange(pieces.length() + 1, pieces.length() + 4), bold);
    store->storeRichText(doc.get(), "long", longText);
    std::unique_ptr<wxRichTextBuffer> longBack(store->loadRichText(doc.get(), "long"));
    ASSERT_TRUE(longBack);
    // Compared inside EXPECT_TRUE, so a failure does not print both long texts.
    EXPECT_TRUE(longBack->GetText() == pieces + "\nbold");
    EXPECT_EQ(longBack->GetParagraphCount(), 2);
    wxRichTextAttr style;
    // The position is that of the "o" in "bold", inside the styled range.
    ASSERT_TRUE(longBack->GetStyle(pieces.length() + 2, style));
    EXPECT_EQ(style.GetFontWeight(), wxFONTWEIGHT_BOLD);
}

TEST(Base64Resources, ReferencedFilesAndTheirFallback) {
    // wxImage can save a PNG only once its handler is registered, and SaveFile comes before any
    // use of the store.
    ensureImageHandlers();
    // The name wx reserves goes too, not only the picture beside it.
    const wxString reserved = wxFileName::CreateTempFileName("graphics_ref");
    const wxString path = reserved + ".png";
    wxImage picture(4, 4);
    picture.SetRGB(wxRect(0, 0, 4, 4), 255, 0, 0);
    ASSERT_TRUE(picture.SaveFile(path, wxBITMAP_TYPE_PNG));
    auto store = vesk::create<CBase64Resources>();
    store->setReferenceExistingFiles(true);
    auto doc = element();
    // The file is red and the bitmap handed to the store is green, so the colour that comes back
    // tells which of the two was loaded.
    wxImage green(4, 4);
    green.SetRGB(wxRect(0, 0, 4, 4), 0, 255, 0);
    // The file exists, so the store writes no node for it and leaves the path to the caller. For a
    // missing file it embeds the bitmap even though references are switched on.
    store->storeBitmap(doc.get(), "exists", wxBitmap(green), wxFileName(path));
    EXPECT_EQ(xml::findChild(doc.get(), "exists"), nullptr);
    store->storeBitmap(doc.get(), "gone", wxBitmap(green), wxFileName("/nonexistent/x.png"));
    ASSERT_NE(xml::findChild(doc.get(), "gone"), nullptr);

    wxFileName file(path);
    std::unique_ptr<wxBitmap> fromFile(store->loadBitmap(doc.get(), "exists", &file));
    ASSERT_TRUE(fromFile);
    // Nothing was embedded under this name, so the red can only come from the file.
    EXPECT_EQ(fromFile->ConvertToImage().GetRed(1, 1), 255);
    // The file failed to load: the embedded picture is used, not lost.
    wxFileName missing("/nonexistent/x.png");
    std::unique_ptr<wxBitmap> fallback(store->loadBitmap(doc.get(), "gone", &missing));
    ASSERT_TRUE(fallback);
    EXPECT_GT(fallback->ConvertToImage().GetGreen(1, 1), 240);
    // The folder may well exist, but it is not a regular file, so the embedded picture has to be
    // used here too.
    wxFileName folder("/tmp", "");
    std::unique_ptr<wxBitmap> notRegular(store->loadBitmap(doc.get(), "gone", &folder));
    EXPECT_TRUE(notRegular);
    wxRemoveFile(path);
    wxRemoveFile(reserved);
}
