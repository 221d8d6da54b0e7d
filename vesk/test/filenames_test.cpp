// File names across the wx edge: bytes to text and back, the same text as the foundation's strings, and
// wx's own file calls finding what the system holds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <wx/dir.h>
#include <wx/filename.h>

#include "test_support.h"
#include "vesk/CodePoints.h"
#include "vesk/String.h"
#include "vesk/URI.h"
#include "vesk/gui/win32/WxFileNames.h"
#include "vesk/gui/win32/WxText.h"

using namespace vesk;
using namespace vesk::gui::win32;

namespace {

std::vector<uint32_t> charsOf(const wxString& text) {
    std::vector<uint32_t> chars;
    for (const wxUniChar c : text) chars.push_back(c.GetValue());
    return chars;
}

std::vector<uint32_t> ascii(const char* text) { return std::vector<uint32_t>(text, text + std::strlen(text)); }

std::vector<uint32_t> operator+(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct NameCase {
    const char* what;
    std::string bytes;
    std::vector<uint32_t> text;   // the characters of the name's text
    std::vector<uint32_t> shown;  // what the user sees
};

const std::vector<NameCase>& names() {
    static const std::vector<NameCase> cases = {
        {"valid UTF-8", "caf\xC3\xA9.jpg", ascii("caf") + std::vector<uint32_t>{0xE9} + ascii(".jpg"),
         ascii("caf") + std::vector<uint32_t>{0xE9} + ascii(".jpg")},
        {"valid four-byte UTF-8", "\xF0\x9F\x93\xB7.jpg", std::vector<uint32_t>{0x1F4F7} + ascii(".jpg"),
         std::vector<uint32_t>{0x1F4F7} + ascii(".jpg")},
        // wx's own conversion maps bytes to this private-use range: a real character must stay one.
        {"valid UTF-8 of a private-use character", "\xF4\x80\x83\xA9.jpg",
         std::vector<uint32_t>{0x1000E9} + ascii(".jpg"), std::vector<uint32_t>{0x1000E9} + ascii(".jpg")},
        {"Latin-1 byte", "caf\xE9.jpg", ascii("caf") + std::vector<uint32_t>{0xDCE9} + ascii(".jpg"),
         ascii("caf") + std::vector<uint32_t>{0xFFFD} + ascii(".jpg")},
        {"lone continuation byte", "\x80", {0xDC80}, {0xFFFD}},
        {"truncated lead at the end", "a\xC3", {'a', 0xDCC3}, {'a', 0xFFFD}},
        {"surrogate form", "\xED\xB3\xA9", {0xDCED, 0xDCB3, 0xDCA9}, {0xFFFD, 0xFFFD, 0xFFFD}},
        {"mixed", "M\xC3\xB6we \xFC\x62\x65r \xE2\x82\xAC\xFF",
         ascii("M") + std::vector<uint32_t>{0xF6} + ascii("we ") + std::vector<uint32_t>{0xDCFC} + ascii("ber ") +
             std::vector<uint32_t>{0x20AC, 0xDCFF},
         ascii("M") + std::vector<uint32_t>{0xF6} + ascii("we ") + std::vector<uint32_t>{0xFFFD} + ascii("ber ") +
             std::vector<uint32_t>{0x20AC, 0xFFFD}},
    };
    return cases;
}

}  // namespace

TEST(FileNames, BytesBecomeTextAndTheSameBytesAgain) {
    for (const NameCase& c : names()) {
        SCOPED_TRACE(c.what);
        const wxString text = fileNameText(c.bytes);
        EXPECT_EQ(charsOf(text), c.text);
        EXPECT_EQ(fileNameBytes(text), c.bytes);
        EXPECT_EQ(charsOf(shownFileName(text)), c.shown);
        // The foundation's strings hold the same characters: its code page gives the same bytes.
        EXPECT_EQ(fromWx(text).toCodePage().c_str(), c.bytes);
        EXPECT_EQ(charsOf(toWx(String::copyFromCodePage(c.bytes.c_str(), int(c.bytes.size())))), c.text);
        // Wide text handed on keeps the bytes, made by the foundation or by wx's UTF-16.
        EXPECT_EQ(codepoints::pathBytesOfWide(codepoints::wideKeepingBytes(fromWx(text))), c.bytes);
        const wxCharBuffer wide = text.mb_str(wxMBConvUTF16());
        EXPECT_EQ(codepoints::pathBytesOfWide(
                      std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.length() / 2)),
                  c.bytes);
        // And so does a file URI of the name, which the media libraries and slave programs open.
        EXPECT_EQ(pathBytesFromURI(uriFromPath(fromWx("/tmp/" + text)).get()), "/tmp/" + c.bytes);
    }
}

TEST(FileNames, ATextWithoutBytesConvertsToNone) {
    // A surrogate that stands for no byte, and a value past Unicode, have no file-name form.
    for (const uint32_t c : {0xD800u, 0xDC7Fu, 0xDFFFu, 0x110000u}) {
        SCOPED_TRACE(c);
        wxString text("a");
        text += wxUniChar(c);
        EXPECT_EQ(fileNameBytes(text), "");
    }
}

class FileNamesInWx : public test::TempFolderTest {
protected:
    FileNamesInWx() : TempFolderTest("/tmp/vesk_filenames_XXXXXX") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        m_before = wxConvFileName;
        useCodePageFileNames();
    }
    void TearDown() override {
        wxConvFileName = m_before;
        TempFolderTest::TearDown();
    }
    wxMBConv* m_before = nullptr;
};

TEST_F(FileNamesInWx, FindAndListWhatTheSystemHolds) {
    for (const NameCase& c : names()) {
        SCOPED_TRACE(c.what);
        const std::string file = path(c.bytes);
        const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
        // The path as the foundation gives it (a file URI's path, a folder's entry) is found by wx.
        const wxString text = toWx(String::copyFromCodePage(file.c_str(), int(file.size())));
        EXPECT_TRUE(wxFileName::FileExists(text));
        EXPECT_EQ(std::string(wxFileName(text).GetFullPath().fn_str()), file);
        // A folder listed by wx names it by the same text.
        wxDir folder(toWx(String::copyFromCodePage(m_dir.c_str(), int(m_dir.size()))));
        ASSERT_TRUE(folder.IsOpened());
        bool listed = false;
        wxString name;
        for (bool more = folder.GetFirst(&name); more; more = folder.GetNext(&name))
            listed = listed || charsOf(name) == c.text;
        EXPECT_TRUE(listed);
        ::unlink(file.c_str());
    }
}
