// wx's picture handlers: what libtiff says while a TIFF is read goes to the program's log, not to wx's
// boxes.
#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/LogManager.h"
#include "vesk/win32/WxImageHandlers.h"

using namespace vesk;

namespace {

// Every message wx's log would show (in a box, in the program).
class CWxMessages : public wxLog {
public:
    std::vector<std::string> messages;

protected:
    // In wx a smaller level is more severe, so this keeps errors, warnings and notices up to
    // wxLOG_Info and drops debug and trace output. Nothing is passed on to a window.
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override {
        if (level <= wxLOG_Info) messages.push_back(text.utf8_string());
    }
};

// Collects log texts in memory. The convenience methods all end in log() with levels 0 to 3, so
// the filter there is the one place that decides what is kept.
class CWarnings : public CObject, public virtual ILog {
public:
    std::vector<std::string> lines;
    void setLineFormat(const String&, const String&) override {}
    void setLevel(int32_t) override {}
    int32_t getLevel() override { return 0; }
    void log(int32_t level, const String&, const String& text, int64_t) override {
        // Level 2 is a warning and 3 an error; debug and info texts are dropped.
        if (level >= 2) lines.push_back(text.toStdString());
    }
    void debug(const String& c, const String& t) override { log(0, c, t, -1); }
    void info(const String& c, const String& t) override { log(1, c, t, -1); }
    void warning(const String& c, const String& t) override { log(2, c, t, -1); }
    void error(const String& c, const String& t) override { log(3, c, t, -1); }
    void error(const String& c, const CException& e) override { log(3, c, e.getText(), -1); }
};

// A grey 1 x 1 TIFF with a private tag 0xc000 that libtiff does not know, as cameras and editors write.
std::vector<uint8_t> tiffWithUnknownTag() {
    // Little-endian byte order, the TIFF mark 42, and 8 as the offset of the directory that
    // follows directly.
    std::vector<uint8_t> bytes = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto u16 = [&](unsigned v) { bytes.push_back(uint8_t(v)); bytes.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    struct Entry { unsigned tag, type; uint32_t value; };
    // Header, entry count, ten 12-byte entries and the closing offset: 8 + 2 + 120 + 4 = 134,
    // where the single pixel byte lies. Adding an entry means changing the 10 here and in the
    // count written below.
    const uint32_t pixels = 8 + 2 + 10 * 12 + 4;
    // Entries must stay in ascending tag order. Type 3 is a 16-bit value and type 4 a 32-bit one.
    const Entry entries[] = {{256, 3, 1}, {257, 3, 1}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1},
                             {273, 4, pixels}, {277, 3, 1}, {278, 3, 1}, {279, 4, 1}, {0xC000, 3, 7}};
    u16(10);
    for (const Entry& e : entries) {
        u16(e.tag);
        u16(e.type);
        u32(1);
        // A 16-bit value fills the first half of the four-byte field and needs two zero bytes
        // after it to keep the entry 12 bytes long.
        if (e.type == 3) { u16(e.value); u16(0); } else u32(e.value);
    }
    // Offset 0 says that no further directory follows.
    u32(0);
    bytes.push_back(128);
    return bytes;
}

}  // namespace

TEST(ImageHandlers, TiffMessagesGoToTheLogOnceAndNeverToWx) {
    wxInitializer wx;
    ASSERT_TRUE(wx.IsOk());
    vesk::win32::addMissingImageHandlers();
    auto* messages = new CWxMessages;
    // wx hands back the previous target, which the test must reinstall itself.
    wxLog* before = wxLog::SetActiveTarget(messages);
    P<CWarnings> warnings = create<CWarnings>();
    P<ILogManager> log = getGlobal<ILogManager>();
    log->addLog(String(u""), warnings.get());
    const std::vector<uint8_t> tiff = tiffWithUnknownTag();
    // Three loads against one expected line: repeats of the same message must not be logged again.
    for (int i = 0; i < 3; ++i) {
        wxMemoryInputStream in(tiff.data(), tiff.size());
        wxImage image;
        EXPECT_TRUE(image.LoadFile(in, wxBITMAP_TYPE_TIFF));
        EXPECT_EQ(image.GetWidth(), 1);
    }
    log->removeLog(String(u""), warnings.get());
    // The old target has to be back before messages is deleted, or wx would keep a dangling
    // pointer.
    wxLog::SetActiveTarget(before);
    EXPECT_EQ(messages->messages, std::vector<std::string>{});
    delete messages;
    // ASSERT stops the test here when the list is empty, since the next line reads element 0.
    ASSERT_EQ(warnings->lines.size(), 1u);
    EXPECT_NE(warnings->lines[0].find("0xc000"), std::string::npos) << warnings->lines[0];
}
