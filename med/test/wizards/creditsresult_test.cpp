// The credits model and its "credits" element: golden files, value texts both ways, the refusals, the
// durations that cannot be read, embedded pictures and copies that share no page.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/sstream.h>

#include "graphics/Geometry.h"
#include "graphics/ImageElement.h"
#include "graphics/TextElement.h"
#include "med/project/CreditsWizardResult.h"
#include "wxutil/EditorError.h"
#include "med_test_support.h"
#include "../../fuzz/CreditsFuzzBody.h"

using namespace med;

namespace {

std::filesystem::path g_root;
// A trailing slash is part of the value, since golden() appends the file name directly.
const std::string kGolden = MED_TEST_DATA "/credits/";

// The element as the project file would hold it, without the XML declaration.
std::string written(const CCreditsWizardResult& result) {
    // Allocated with new because the document takes ownership in SetRoot and deletes the node with
    // itself.
    auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, "credits");
    result.writeXml(element);
    wxXmlDocument document;
    document.SetRoot(element);
    wxStringOutputStream out;
    // Without indentation the writer adds no white space of its own between the elements, so the
    // text can be compared byte for byte.
    document.Save(out, wxXML_NO_INDENTATION);
    const std::string text = out.GetString().utf8_string();
    // Cuts off the XML declaration. The newlines at the end are stripped as well, just as golden()
    // does, so a final newline in a stored file makes no difference.
    std::string xml = text.substr(text.find("<credits"));
    while (!xml.empty() && xml.back() == '\n') xml.pop_back();
    return xml;
}

// Shared-object ids are given anew to every object made, also by reading; the rest must match byte for byte.
std::string withoutIds(const std::string& xml) {
    // Only the value is blanked and the attribute stays: unique="12-7" becomes unique="". A
    // missing attribute would thus still be noticed.
    static const std::regex id("unique=\"[0-9-]+\"");
    return std::regex_replace(xml, id, "unique=\"\"");
}

std::string golden(const std::string& name) {
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
    // which then fails the comparison in the test.
    std::ifstream in(kGolden + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

// Reads the text (a "credits" element) into a fresh result.
vesk::P<CCreditsWizardResult> read(const std::string& xml) {
    wxXmlDocument document;
    wxMemoryInputStream in(xml.data(), xml.size());
    // A test text that is not XML raises a different exception type than CError, so a typing
    // mistake in a test cannot pass for a refusal by the model.
    if (!document.Load(in) || !document.GetRoot()) throw std::runtime_error("bad test XML: " + xml);
    auto result = createCreditsWizardResult();
    // The document and all its nodes are gone once this function returns, so the result must not
    // hold on to any of them.
    result->readXml(document.GetRoot());
    return result;
}

vesk::P<graphics::CGraphicDocument> textPage(const char* text) {
    auto page = vesk::create<graphics::CGraphicDocument>();
    auto line = vesk::create<graphics::CGraphicText>();
    line->setSize(80, 10);
    line->setCenter(50, 20);
    line->setText(wxString::FromUTF8(text), false);
    page->addElement(line);
    return page;
}

// A page with a text line and a PNG picture of two flat 16 x 16 blocks. The store embeds pictures as JPEG,
// which keeps flat blocks exactly, so a page read back writes the same bytes.
vesk::P<graphics::CGraphicDocument> picturePage(unsigned char grey) {
    wxImage drawn(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            // picturePage(200) gives a left half of 200 and a right half of 55; picturePage(20)
            // gives 20 and 235. The change at x = 16 falls on a border between JPEG blocks, so no
            // block holds both greys and each is stored without loss.
            const unsigned char v = x < 16 ? grey : (unsigned char)(255 - grey);
            drawn.SetRGB(x, y, v, v, v);
        }
    // Saving and loading again gives a picture that has come through the PNG decoder, as one
    // opened from a file would.
    wxMemoryOutputStream png;
    drawn.SaveFile(png, wxBITMAP_TYPE_PNG);
    wxMemoryInputStream in(png);
    wxImage image(in, wxBITMAP_TYPE_PNG);
    auto page = textPage("Cast");
    // Added after the text line, so the picture is element 1 of the page.
    page->addElement(vesk::create<graphics::CGraphicImage>(wxBitmap(image), graphics::CRectD(10, 30, 32, 16)));
    return page;
}

class CreditsResultTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list of image handlers belongs to the whole process. Looking for the PNG handler
        // first keeps the second and later tests from registering them all again.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    }
};

TEST_F(CreditsResultTest, WritesTheGoldenFiles) {
    // Every run repeats in a German locale (the build's second pass); the numbers must not follow it.
    std::setlocale(LC_ALL, "");
    // Takes the locale from the environment. With a decimal comma, ordinary formatting would turn
    // 12.5 into "12,500000", so the writer has to be independent of it.
    auto plain = createCreditsWizardResult();
    EXPECT_EQ(written(*plain), golden("default.xml"));

    auto colour = createCreditsWizardResult();
    colour->setColourBackground(wxColour(0x12, 0xAB, 0xEF));
    colour->setDuration(12.5);
    EXPECT_EQ(written(*colour), golden("colour.xml"));

    // The gradient also holds a picture, yet writes only its colour.
    auto gradient = createCreditsWizardResult();
    // The calls below set every field to something other than its default, so a field the writer
    // left out would show in this file.
    gradient->setGradientBackground(wxColour(0, 0x80, 0), wxFileName("/data/gradient.png"));
    gradient->setType(1);
    gradient->setPosition(2);
    gradient->setTopToBottom();
    gradient->setFadeInOut(false);
    EXPECT_EQ(written(*gradient), golden("gradient.xml"));

    auto picture = createCreditsWizardResult();
    picture->setImageBackground(wxFileName("/data/sky line.jpg"));
    picture->setPosition(1);
    EXPECT_EQ(written(*picture), golden("picture.xml"));
    // The locale is process-wide, so it is set back for the tests that follow. The checks above
    // are EXPECT and not ASSERT, which lets a mismatch still reach this line.
    std::setlocale(LC_ALL, "C");
}

TEST_F(CreditsResultTest, DefaultsAndSetters) {
    // The numbers stand for the value texts read further down: background 0 is bt_image, 1
    // bt_singlecolor, 2 bt_gradient and 3 bt_transparent; direction 0 is bottom to top and 1 top
    // to bottom; position 1 is cp_end and 2 cp_timestamp.
    CCreditsWizardResult r;
    EXPECT_EQ(r.getType(), 0);
    EXPECT_EQ(r.getDirection(), 0);
    EXPECT_EQ(r.getBackground(), 3);
    EXPECT_EQ(r.getColor(), *wxBLACK);
    EXPECT_DOUBLE_EQ(r.getDuration(), 30.0);
    EXPECT_TRUE(r.getFadeInOut());
    EXPECT_EQ(r.getPosition(), 0);
    EXPECT_EQ(r.getDocumentCount(), 0);
    r.setGradientBackground(*wxRED, wxFileName("/a/b.png"));
    EXPECT_EQ(r.getBackground(), 2);
    EXPECT_EQ(r.getImageUri().GetFullPath(), "/a/b.png");
    r.setTransparentBackground();
    EXPECT_EQ(r.getBackground(), 3);
    EXPECT_EQ(r.getColor(), *wxRED);  // kept for a later colour choice
    r.addDocument(textPage("a"));
    r.clearDocuments();
    EXPECT_EQ(r.getDocumentCount(), 0);
    // An index without a page throws; no null pointer comes back, so callers have to check
    // getDocumentCount first.
    EXPECT_THROW(r.getDocument(0), std::out_of_range);
}

TEST_F(CreditsResultTest, ReadsTheValueTexts) {
    const char* const docs = "<documents/>";
    auto element = [&](const std::string& attributes) { return "<credits " + attributes + ">" + docs + "</credits>"; };
    // Two spellings matter here: a comma is taken as the decimal point, so "12,5" is 12.5, while
    // fadeinout is true for the lowercase word only and "TRUE" reads as false.
    auto r = read(element("type=\"ct_fading\" position=\"cp_timestamp\" background=\"bt_singlecolor\" "
                          "direction=\"cd_bottomToTop\" duration=\"12,5\" fadeinout=\"TRUE\" color=\"#102030\""));
    EXPECT_EQ(r->getType(), 1);
    EXPECT_EQ(r->getPosition(), 2);
    EXPECT_EQ(r->getBackground(), 1);
    EXPECT_EQ(r->getDirection(), 0);
    EXPECT_DOUBLE_EQ(r->getDuration(), 12.5);
    EXPECT_FALSE(r->getFadeInOut());
    EXPECT_EQ(r->getColor(), wxColour(0x10, 0x20, 0x30));

    // Other texts fall back; a missing direction is top to bottom, a missing duration 0, a missing colour black.
    r = read(element("type=\"CT_FADING\" position=\"end\" background=\"bt_Image\""));
    // Matching is case-sensitive and needs the whole word: "CT_FADING" becomes type 0, "end"
    // without its prefix position 0 and "bt_Image" transparent. Missing attributes do not keep the
    // constructor's values: direction goes from 0 to 1 and duration from 30 to 0.
    EXPECT_EQ(r->getType(), 0);
    EXPECT_EQ(r->getPosition(), 0);
    EXPECT_EQ(r->getBackground(), 3);
    EXPECT_EQ(r->getDirection(), 1);
    EXPECT_DOUBLE_EQ(r->getDuration(), 0);
    EXPECT_FALSE(r->getFadeInOut());

    // An unknown type such as "x" is accepted as type 0; only a missing or empty type is refused.
    r = read(element("type=\"x\" position=\"cp_end\" background=\"bt_gradient\" fadeinout=\"true\""));
    EXPECT_EQ(r->getPosition(), 1);
    EXPECT_EQ(r->getBackground(), 2);
    EXPECT_TRUE(r->getFadeInOut());
    EXPECT_EQ(r->getColor(), *wxBLACK);

    // The attribute is a file address and not a path, so the %20 has to be decoded into a space.
    r = read(element("type=\"x\" position=\"cp_end\" background=\"bt_image\" imageuri=\"file:///data/sky%20line.jpg\""));
    EXPECT_EQ(r->getBackground(), 0);
    EXPECT_EQ(r->getImageUri().GetFullPath(), "/data/sky line.jpg");
}

TEST_F(CreditsResultTest, UnreadableDurationsGiveThirtySeconds) {
    // The whole text must be one finite number that is not negative. "1,5e1" is read as 1.5 x 10 =
    // 15, "1.2.3" has something left over, and 1e400 exceeds a double. Zero is a valid length and
    // stays 0. An empty attribute gives 30, unlike a missing one, which gives 0.
    const struct {
        const char* text;
        double seconds;
    } cases[] = {{"nan", 30},   {"inf", 30},      {"-inf", 30}, {"1e400", 30}, {"-5", 30},  {"abc", 30},
                 {"", 30},      {"12,5", 12.5},   {"0", 0},     {"7.25", 7.25}, {"1,5e1", 15}, {"1.2.3", 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = read(std::string("<credits type=\"ct_scrolling\" position=\"cp_begin\" background=\"bt_transparent\" "
                                  "duration=\"") + c.text + "\"><documents/></credits>");
        EXPECT_DOUBLE_EQ(r->getDuration(), c.seconds);
    }
}

TEST_F(CreditsResultTest, RefusesElementsWithoutTheRequiredParts) {
    // Each row leaves out or empties one required part, with the exact message it must give. A
    // direction may be missing but not empty, and imageuri is needed only for bt_image.
    const struct {
        const char* attributes;
        bool documents;
        const char* text;
    } cases[] = {
        {"position=\"cp_begin\" background=\"bt_transparent\"", true,
         "CCreditsWizardResult: no type was set for credits page"},
        {"type=\"\" position=\"cp_begin\" background=\"bt_transparent\"", true,
         "CCreditsWizardResult: no type was set for credits page"},
        {"type=\"ct_fading\" background=\"bt_transparent\"", true, "CCreditsWizardResult: no position for credits page"},
        {"type=\"ct_fading\" position=\"cp_end\"", true,
         "CCreditsWizardResult: no backgroundtype was set for credits page"},
        {"type=\"ct_fading\" position=\"cp_end\" background=\"bt_transparent\" direction=\"\"", true,
         "CCreditsWizardResult: no direction was set for credits page"},
        {"type=\"ct_fading\" position=\"cp_end\" background=\"bt_image\"", true,
         "CCreditsWizardResult: no imageuri was set for imagetype"},
        {"type=\"ct_fading\" position=\"cp_end\" background=\"bt_image\" imageuri=\"\"", true,
         "CCreditsWizardResult: no imageuri was set for imagetype"},
        {"type=\"ct_fading\" position=\"cp_end\" background=\"bt_transparent\"", false,
         "CCreditsWizardResult: do documents node found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        // The last row gets a document element in place of documents, so a child with a similar
        // name does not satisfy the reader.
        const std::string xml = std::string("<credits duration=\"4\" ") + c.attributes + ">" +
                                (c.documents ? "<documents/>" : "<document/>") + "</credits>";
        wxXmlDocument document;
        wxMemoryInputStream in(xml.data(), xml.size());
        ASSERT_TRUE(document.Load(in));
        // A new result for each row, so that the values checked after a refusal cannot come from
        // an earlier one.
        CCreditsWizardResult r;
        try {
            r.readXml(document.GetRoot());
            // Reached only when readXml returns normally, which would mean that the element was
            // accepted.
            ADD_FAILURE() << "read";
        } catch (const CError& e) {
            // All refusals share the code 7; only the message tells them apart.
            EXPECT_EQ(e.getCode(), 7);
            EXPECT_STREQ(e.getString(), c.text);
        }
        // What was read before the refusal stays.
        if (std::string(c.attributes).find("type=\"ct_fading\"") == 0) {
            // Reading is not undone on failure. Even the row without a position holds type 1 and
            // duration 4 afterwards, so both are read before the position is checked. A caller
            // that catches the error must not go on using the result as if it were untouched.
            EXPECT_EQ(r.getType(), 1);
            EXPECT_DOUBLE_EQ(r.getDuration(), 4);
        }
    }
}

TEST_F(CreditsResultTest, EmbeddedPicturesReadBackByteForByte) {
    auto r = createCreditsWizardResult();
    r->setType(1);
    // Two pages with different greys, so a mix-up of their pictures would change the bytes.
    r->addDocument(picturePage(200));
    r->addDocument(picturePage(20));
    const std::string first = written(*r);
    EXPECT_EQ(first.find("file:"), std::string::npos);  // the pictures travel inside the element
    const auto picture = first.find("<attachment-bitmap");
    ASSERT_NE(picture, std::string::npos);
    // Searching on from just behind the first hit proves a second attachment: each page carries
    // its own picture.
    EXPECT_NE(first.find("<attachment-bitmap", picture + 1), std::string::npos);
    auto back = read(first);
    ASSERT_EQ(back->getDocumentCount(), 2);
    EXPECT_EQ(back->getDocument(1)->getCount(), 2);
    // Writing what was read has to give the same bytes again, apart from the ids. A picture
    // changed by another round of JPEG encoding would show up here.
    EXPECT_EQ(withoutIds(written(*back)), withoutIds(first));
    auto* image = vesk::dynamicCast<graphics::CGraphicImage>(back->getDocument(1)->getElement(1));
    ASSERT_NE(image, nullptr);

    // Reading appends to the pages already held.
    wxXmlDocument document;
    wxMemoryInputStream in(first.data(), first.size());
    ASSERT_TRUE(document.Load(in));
    // The same element is read into a result that already has two pages, which makes 2 + 2 = 4.
    // Whoever wants to replace the pages has to call clearDocuments or start with a fresh result.
    back->readXml(document.GetRoot());
    EXPECT_EQ(back->getDocumentCount(), 4);
}

TEST_F(CreditsResultTest, ACopySharesNoPage) {
    auto source = createCreditsWizardResult();
    source->setType(1);
    source->setPosition(1);
    source->setFadeInOut(false);
    source->setDuration(8.5);
    source->setTopToBottom();
    // The picture path is set although the background is a gradient. The XML leaves it out in that
    // case, so the comparison of the written texts cannot tell whether the copy has it;
    // getImageUri is compared for that.
    source->setGradientBackground(wxColour(1, 2, 3), wxFileName("/p/q.png"));
    source->addDocument(picturePage(90));
    source->addDocument(textPage("The end"));
    auto copy = copyCreditsWizardResult(*source);
    EXPECT_EQ(withoutIds(written(*copy)), withoutIds(written(*source)));
    EXPECT_EQ(copy->getImageUri(), source->getImageUri());
    ASSERT_EQ(copy->getDocumentCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(copy->getDocument(i).get(), source->getDocument(i).get());
        // Different page objects are not enough: two pages could still share their elements, and
        // an edit to one would then appear in the other.
        for (int e = 0; e < source->getDocument(i)->getCount(); ++e)
            EXPECT_NE(copy->getDocument(i)->getElement(e).get(), source->getDocument(i)->getElement(e).get());
    }
    // Changing the copy's page leaves the source alone.
    copy->getDocument(1)->clear();
    // The source page still has its one text line after the copy's page was emptied.
    EXPECT_EQ(source->getDocument(1)->getCount(), 1);
    EXPECT_NE(written(*copy), written(*source));
    // getDocument hands out the page itself.
    EXPECT_EQ(source->getDocument(0).get(), source->getDocument(0).get());
}

// An image address that names no local file is kept as read: written back empty, the saved project would
// no longer open. Choosing a picture replaces it.
TEST_F(CreditsResultTest, AnImageAddressNamingNoFileIsWrittenBackAsRead) {
    // A scheme with a wrong character, an address on a host, a bare word and an escaped zero byte:
    // none of them can be turned into the path of a local file.
    for (const char* uri : {"f#le:///data/sky%20line.jpg", "http://host/a.jpg", "x", "%00"}) {
        SCOPED_TRACE(uri);
        // The attributes stand in the order and number format of the writer, and there are no
        // pages and thus no ids, so the output can be compared with the input directly.
        const std::string xml = std::string("<credits type=\"ct_fading\" background=\"bt_image\" "
                                            "direction=\"cd_topToBottom\" position=\"cp_end\" duration=\"4.000000\" "
                                            "fadeinout=\"false\" imageuri=\"") +
                                uri + "\" color=\"#000000\"><documents/></credits>";
        auto r = read(xml);
        // The path is empty while the address survives, so the result keeps the text apart from
        // the file name. Code that looks only at getImageUri cannot tell such an address from
        // none.
        EXPECT_EQ(r->getImageUri().GetFullPath(), "");
        EXPECT_EQ(written(*r), xml);
        // A second round trip and a copy must carry the kept text as well, not just the first
        // writing.
        EXPECT_EQ(written(*read(written(*r))), xml);
        EXPECT_EQ(written(*copyCreditsWizardResult(*r)), xml);
        r->setImageBackground(wxFileName("/data/a.jpg"));
        // The new path has to win over the kept text; if that text were still preferred when
        // writing, the chosen picture would be lost on saving.
        EXPECT_NE(written(*r).find("imageuri=\"file:///data/a.jpg\""), std::string::npos) << written(*r);
    }
    // A file address is still read as its path and written anew.
    auto r = read("<credits type=\"ct_fading\" background=\"bt_image\" position=\"cp_end\" "
                  "imageuri=\"file:///data/sky%20line.jpg\"><documents/></credits>");
    EXPECT_EQ(r->getImageUri().GetFullPath(), "/data/sky line.jpg");
    // Here the text is built from the path, with the space encoded again as %20.
    EXPECT_NE(written(*r).find("imageuri=\"file:///data/sky%20line.jpg\""), std::string::npos) << written(*r);
}

TEST_F(CreditsResultTest, TheFuzzBodyRunsCleanOnTheGoldenFiles) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kGolden)) {
        SCOPED_TRACE(entry.path().string());
        const std::string bytes = golden(entry.path().filename().string());
        // Nothing is compared afterwards: the check is that the call returns without a crash or an
        // escaping exception. The trace names the file being read.
        med::fuzz::readCreditsOne(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++count;
    }
    // Guards against an empty folder, where the loop would run zero times and the test would pass
    // without having read anything.
    EXPECT_GE(count, 4);
    // And on what fuzzing found.
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(MED_TEST_DATA "/../../fuzz/credits_seeds")) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        // Reads the seed whole, including trailing newlines that golden() would strip, since each
        // byte may matter to the case it stands for. The extra parentheses around the first
        // argument keep the line from being parsed as a function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        med::fuzz::readCreditsOne(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++seeds;
    }
    EXPECT_GE(seeds, 1);
}

}  // namespace

// The value returned by runInPrivateHome becomes the exit status, by which a test runner tells
// success from failure.
int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_creditsresult_test", g_root); }
