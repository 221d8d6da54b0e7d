// The local copy of media that are no plain files, over a test copier, and the order of added
// files: by name, by file date, by the pictures' recorded dates (real JPEGs with and without one),
// at random, with the date reading aborted, and Cancel.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <fstream>
#include <set>

#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>

#include "graphics/ImageCreationDate.h"
#include "item_dialog_support.h"
#include "med/dialogs/LocalFileCopyDialog.h"
#include "med/dialogs/SelectFileOrderDialog.h"
#include "vesk/Exception.h"
#include "vesk/Random.h"
#include "wxutil/StatusDialog.h"

namespace {

namespace fs = std::filesystem;
// Tests two dialogs and the size text one of them shows. The copy tests replace the copier with a
// function that reports progress and answers a made-up local address, then compare the list of
// addresses before and after. The order tests fill the order dialog, apply an entry of its radio
// boxes and compare the resulting names. Copier and date reader are static in their dialogs, so
// each fixture resets them in TearDown. Tests that run a dialog modally act on it from a function
// called while it is open.
fs::path g_root;

using med::test::press;

// ---- sizes

TEST(ByteSize, StrictLimitsAndTruncatedNumbers) {
    // The unit changes only above its limit: 1024 stays in bytes while 2048 is "2 KB", and 1048576
    // is still "1024 KB". Without gigabytes the text stops at megabytes, so 3221225472 reads "3072
    // MB". Zero and negative sizes stay in bytes.
    struct Case {
        int64_t size;
        bool gigabytes;
        const char* text;
    } cases[] = {
        {500, true, "500 Bytes"},       {1024, true, "1024 Bytes"},       {2048, true, "2 KB"},
        {1048576, true, "1024 KB"},      {5242880, true, "5 MB"},          {3221225472LL, true, "3 GB"},
        {3221225472LL, false, "3072 MB"}, {1073741824LL, true, "1024 MB"}, {-5, true, "-5 Bytes"},
        {0, true, "0 Bytes"},
    };
    for (const Case& c : cases) EXPECT_EQ(med::formatByteSize(c.size, c.gigabytes), c.text) << c.size;
}

// ---- local copy

vesk::P<vesk::IURI> uri(const std::string& text) { return vesk::create<vesk::CURI>(vesk::String::fromStdString(text)); }

std::vector<std::string> texts(const std::vector<vesk::P<vesk::IURI>>& uris) {
    std::vector<std::string> out;
    for (const auto& u : uris) out.push_back(u->toString().toStdString());
    return out;
}

// Builds the copy dialog on the base fixture's frame, which stands for the other windows that are
// disabled while copying.
class LocalCopy : public med::test::ItemDialogTest {
protected:
    void SetUp() override {
        ItemDialogTest::SetUp();
        folder = uri("file://" + (g_root / "copies").string() + "/");
        dialog = new med::CLocalFileCopyDialog(frame);
    }
    void TearDown() override {
        // The copier is shared by all such dialogs and its function refers to this fixture, so it
        // must go before the fixture does.
        med::CLocalFileCopyDialog::setCopier(nullptr);
        dialog->Destroy();
        ItemDialogTest::TearDown();
    }
    // What the dialog shows at the moment the copier is called, before any bytes of that file are
    // reported.
    struct Seen {
        std::string files;
        int filesBar;
        bool othersDisabled;
    };
    // Copies as the real one does: reports the bytes, then answers a local file; the step may act
    // before the last report.
    void useCopier(std::function<void(int call)> beforeLastReport = nullptr, int64_t size = 3000) {
        med::CLocalFileCopyDialog::setCopier([this, beforeLastReport, size](const vesk::IURI*, const vesk::IURI* source,
                                                                          vesk::ICopyLocalProgessListener* listener) {
            // The count of earlier snapshots, taken before this one is added, so the first call is
            // 0.
            const int call = int(seen.size());
            seen.push_back({dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName("StatusLabel1", dialog))
                                ->GetLabel()
                                .utf8_string(),
                            dynamic_cast<wxGauge*>(wxWindow::FindWindowByName("Progressbar1", dialog))->GetValue(),
                            !frame->IsEnabled()});
            // Half the size, then all of it. False from the listener means the user cancelled; a
            // null address then says that there is no copy.
            if (!listener->localCopyProgress(vesk::String(u"part"), size / 2, size)) return vesk::P<vesk::IURI>();
            // Runs between the two reports, so a Cancel made here is seen by the last one.
            if (beforeLastReport) beforeLastReport(call);
            if (!listener->localCopyProgress(vesk::String(u"part"), size, size)) return vesk::P<vesk::IURI>();
            const std::string name = source->toString().toStdString();
            return uri("file:///copies/" + name.substr(name.rfind('/') + 1));
        });
    }
    vesk::P<vesk::IURI> folder;
    med::CLocalFileCopyDialog* dialog = nullptr;
    std::vector<Seen> seen;
};

// With no remote entry the copier is not called, and the dialog does not even appear.
TEST_F(LocalCopy, PlainFilesNeedNoCopy) {
    useCopier();
    std::vector<vesk::P<vesk::IURI>> list{uri("file:///pictures/a.jpg"), uri("file:///pictures/b.jpg")};
    EXPECT_TRUE(dialog->copyFiles(folder.get(), list));
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(texts(list), (std::vector<std::string>{"file:///pictures/a.jpg", "file:///pictures/b.jpg"}));
}

TEST_F(LocalCopy, EachRemoteEntryIsReplacedByItsCopyWithTheFilesShown) {
    useCopier();
    std::vector<vesk::P<vesk::IURI>> list{uri("mtp://phone/DCIM/1.jpg"), uri("file:///pictures/a.jpg"),
                                         uri("smb://share/2.jpg"), uri("mtp://phone/DCIM/3.mp4")};
    EXPECT_TRUE(dialog->copyFiles(folder.get(), list));
    // Three of the four entries are remote; the plain file is neither copied nor counted.
    ASSERT_EQ(seen.size(), 3u);
    const char* lines[] = {"1 of 3 files copied", "2 of 3 files copied", "3 of 3 files copied"};
    // The bar counts finished files while the text counts the current one: before the second file
    // that is 1 * 100 / 3, cut to 33, beside "2 of 3".
    const int bars[] = {0, 33, 66};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].files, lines[i]);
        EXPECT_EQ(seen[i].filesBar, bars[i]);
        EXPECT_TRUE(seen[i].othersDisabled) << "the other windows wait while copying";
    }
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_EQ(texts(list), (std::vector<std::string>{"file:///copies/1.jpg", "file:///pictures/a.jpg",
                                                     "file:///copies/2.jpg", "file:///copies/3.mp4"}));
    // The copier reports 3000 bytes, which is 2.9 KB and is cut to 2.
    EXPECT_EQ(dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName("StatusLabel2", dialog))->GetLabel(),
              "2 KB of 2 KB copied");
    EXPECT_EQ(dynamic_cast<wxGauge*>(wxWindow::FindWindowByName("Progressbar2", dialog))->GetValue(), 100);
}

// A size of zero cannot give a percentage, so the bar pulses; a size of -1 is treated in the same
// way. The true result tells the copier to go on.
TEST_F(LocalCopy, AnUnknownSizePulsesInsteadOfDividing) {
    useCopier(nullptr, 0);
    std::vector<vesk::P<vesk::IURI>> list{uri("mtp://phone/empty.jpg")};
    EXPECT_TRUE(dialog->copyFiles(folder.get(), list));
    EXPECT_TRUE(dialog->isPulsing());
    EXPECT_EQ(texts(list), (std::vector<std::string>{"file:///copies/empty.jpg"}));
    EXPECT_TRUE(dialog->onCopyProgress(vesk::String(), 10, -1));
    EXPECT_TRUE(dialog->isPulsing());
}

TEST_F(LocalCopy, CancelDuringTheSecondKeepsTheFirstCopyAndTheRestUntouched) {
    useCopier([this](int call) {
        // Calls count from 0, so this cancels in the second file. Its last report then answers
        // false, the copier gives no address, and the third file is not begun.
        if (call != 1) return;
        wxCommandEvent click;
        dialog->onCancel(click);
    });
    std::vector<vesk::P<vesk::IURI>> list{uri("mtp://phone/1.jpg"), uri("mtp://phone/2.jpg"), uri("mtp://phone/3.jpg")};
    EXPECT_FALSE(dialog->copyFiles(folder.get(), list));
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(texts(list),
              (std::vector<std::string>{"file:///copies/1.jpg", "mtp://phone/2.jpg", "mtp://phone/3.jpg"}));
    EXPECT_TRUE(frame->IsEnabled());
    // The next run starts afresh.
    seen.clear();
    // The Cancel must not carry over. The first entry is a local file by now, so this run copies
    // only the other two.
    useCopier();
    EXPECT_TRUE(dialog->copyFiles(folder.get(), list));
}

// A null address without a Cancel ends the run as well: the result is false and both entries keep
// their old address.
TEST_F(LocalCopy, ACopyThatStopsByItselfIsNoSuccess) {
    med::CLocalFileCopyDialog::setCopier(
        [](const vesk::IURI*, const vesk::IURI*, vesk::ICopyLocalProgessListener*) { return vesk::P<vesk::IURI>(); });
    std::vector<vesk::P<vesk::IURI>> list{uri("mtp://phone/1.jpg"), uri("mtp://phone/2.jpg")};
    EXPECT_FALSE(dialog->copyFiles(folder.get(), list));
    EXPECT_EQ(texts(list), (std::vector<std::string>{"mtp://phone/1.jpg", "mtp://phone/2.jpg"}));
}

TEST_F(LocalCopy, AFailedCopyIsReportedWithTheFilesNotCopied) {
    int calls = 0;
    med::CLocalFileCopyDialog::setCopier([&](const vesk::IURI*, const vesk::IURI* source, vesk::ICopyLocalProgessListener*) {
        // Counts calls, not entries: the plain file in between is skipped, so the second call is
        // for 2.jpg.
        if (++calls == 2) throw vesk::CError(vesk::String(u"the device went away"));
        const std::string name = source->toString().toStdString();
        return uri("file:///copies/" + name.substr(name.rfind('/') + 1));
    });
    std::vector<vesk::P<vesk::IURI>> list{uri("mtp://phone/1.jpg"), uri("file:///here.jpg"), uri("mtp://phone/2.jpg"),
                                         uri("mtp://phone/3.jpg")};
    // Starts as true, so the false expected below can only come from copyFiles.
    bool result = true;
    const auto box = med::test::answeringBoxes([&] { result = dialog->copyFiles(folder.get(), list); });
    EXPECT_FALSE(result);
    EXPECT_EQ(box.second, "Copy failed");
    EXPECT_NE(box.first.find("mtp://phone/2.jpg"), std::string::npos) << box.first;
    EXPECT_NE(box.first.find("mtp://phone/3.jpg"), std::string::npos) << box.first;
    EXPECT_NE(box.first.find("the device went away"), std::string::npos) << box.first;
    // The file that failed and those not yet begun; the finished copy and the plain file are not
    // among them.
    EXPECT_EQ(texts(dialog->getNotCopied()), (std::vector<std::string>{"mtp://phone/2.jpg", "mtp://phone/3.jpg"}));
    EXPECT_EQ(texts(list), (std::vector<std::string>{"file:///copies/1.jpg", "file:///here.jpg", "mtp://phone/2.jpg",
                                                     "mtp://phone/3.jpg"}));
    EXPECT_TRUE(frame->IsEnabled()) << "the windows come back";
}

// ---- file order

// A JPEG of the colour, with an EXIF block holding the date when one is given.
void writeJpeg(const fs::path& file, const std::string& date) {
    wxImage image(16, 16);
    image.SetRGB(wxRect(0, 0, 16, 16), 40, 80, 120);
    // The plain picture goes to a temporary file first, since the date block has to be put into
    // its bytes. The type is given explicitly because the name ends in ".tmp".
    const wxString temp = wxString::FromUTF8((file.string() + ".tmp").c_str());
    ASSERT_TRUE(image.SaveFile(temp, wxBITMAP_TYPE_JPEG));
    std::ifstream in(temp.utf8_string(), std::ios::binary);
    std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    fs::remove(temp.utf8_string());
    if (!date.empty()) {
        // Little-endian TIFF: IFD0 with one entry, DateTimeOriginal (0x9003) as 20 ASCII bytes.
        std::string tiff("II*\0\x08\0\0\0", 8);
        // Both helpers write the low byte first, as the "II" at the head of the block announces.
        auto u16 = [&](uint16_t v) { tiff += char(v & 0xff), tiff += char(v >> 8); };
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) tiff += char((v >> (8 * i)) & 0xff);
        };
        u16(1);
        // Tag, type 2 for ASCII, 20 bytes, and where they begin: after the header (8), the entry
        // count (2), this entry (12) and the link to the next directory (4), so at 26.
        u16(0x9003), u16(2), u32(20), u32(8 + 2 + 12 + 4);
        // A zero link: no further directory follows.
        u32(0);
        tiff += date;
        // The date has 19 characters; the closing zero makes the 20 bytes the entry declares.
        tiff += '\0';
        const std::string body = std::string("Exif\0\0", 6) + tiff;
        // A JPEG segment's length counts its own two bytes but not the marker. Here 46 bytes of
        // TIFF and 6 of "Exif" header give 52, so 54 is written, high byte first.
        const size_t length = body.size() + 2;
        const std::string app1 = std::string("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + body;
        // Goes in directly after the two-byte start marker, ahead of the other segments.
        jpeg.insert(2, app1);
    }
    std::ofstream out(file, std::ios::binary);
    out << jpeg;
}

wxArrayString paths(const fs::path& folder, std::initializer_list<const char*> names) {
    wxArrayString out;
    for (const char* name : names) out.push_back(wxString::FromUTF8((folder / name).c_str()));
    return out;
}

// Drops the folders, which keeps the expected lists short but makes equal names in different
// folders look alike.
std::vector<std::string> names(const wxArrayString& files) {
    std::vector<std::string> out;
    for (const wxString& f : files) out.push_back(wxFileName(f).GetFullName().utf8_string());
    return out;
}

class FileOrder : public med::test::ItemDialogTest {
protected:
    void SetUp() override {
        ItemDialogTest::SetUp();
        dialog = new med::CSelectFileOrderDialog(frame);
    }
    void TearDown() override {
        // The reader is static too, and a test's function refers to that test's local variables.
        med::CSelectFileOrderDialog::setDateReader(nullptr);
        dialog->Destroy();
        ItemDialogTest::TearDown();
    }
    // SetSelection sends no event, so the order is applied explicitly. The tests use order 0 for
    // names by number value, 1 for names by character code, 2 for file dates, 3 for picture dates,
    // 4 for random and 5 for unchanged; sequence 0 is ascending and 1 descending.
    std::vector<std::string> ordered(const wxArrayString& files, int order, int sequence) {
        dialog->setFiles(files);
        dialog->getSortOrder()->SetSelection(order);
        dialog->getSequence()->SetSelection(sequence);
        dialog->applyOrder();
        return names(dialog->getFiles());
    }
    // The user picks an order in the dialog's radio box.
    void pickOrder(int entry) {
        auto* order = dialog->getSortOrder();
        order->SetSelection(entry);
        // Selecting from code does not notify the dialog, so the event a click would cause is sent
        // by hand.
        wxCommandEvent pick(wxEVT_RADIOBOX, order->GetId());
        pick.SetEventObject(order);
        pick.SetInt(entry);
        order->GetEventHandler()->ProcessEvent(pick);
    }
    med::CSelectFileOrderDialog* dialog = nullptr;
};

TEST_F(FileOrder, NamesSortByNumberValueOrByCharacterCode) {
    using V = std::vector<std::string>;
    const wxArrayString files = paths("/pictures", {"img10.jpg", "img2.jpg", "img1.jpg"});
    // By value 2 comes before 10; by character code, two lines on, "img10" comes before "img2"
    // because '1' is below '2'.
    EXPECT_EQ(ordered(files, 0, 0), (V{"img1.jpg", "img2.jpg", "img10.jpg"}));
    EXPECT_EQ(ordered(files, 0, 1), (V{"img10.jpg", "img2.jpg", "img1.jpg"}));
    EXPECT_EQ(ordered(files, 1, 0), (V{"img1.jpg", "img10.jpg", "img2.jpg"}));
    EXPECT_EQ(ordered(files, 1, 1), (V{"img2.jpg", "img10.jpg", "img1.jpg"}));
    // Character codes put all capitals before the small letters.
    EXPECT_EQ(ordered(paths("/p", {"b.jpg", "a.jpg", "B.jpg", "A.jpg"}), 1, 0), (V{"A.jpg", "B.jpg", "a.jpg", "b.jpg"}));
    // The folder plays no part.
    EXPECT_EQ(ordered(paths("/", {"z/img2.jpg", "a/img3.jpg", "m/img1.jpg"}), 0, 0), (V{"img1.jpg", "img2.jpg", "img3.jpg"}));
    // "Unchanged" leaves the order.
    EXPECT_EQ(ordered(files, 5, 0), (V{"img10.jpg", "img2.jpg", "img1.jpg"}));
    // The list shows the names in the order.
    auto* list = dialog->getPreviewList();
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(0), "img10.jpg");
    EXPECT_EQ(list->GetItemText(2), "img1.jpg");
    // Names the number order holds equal ("7" and "007") keep the order they came in, either way round.
    wxArrayString twins;
    // Alternates img7.jpg and img007.jpg, with the folder number recording the place each came in.
    for (int i = 0; i < 40; ++i) twins.push_back(wxString::Format("/f%02d/img%s7.jpg", i, i % 2 ? "00" : ""));
    for (int sequence : {0, 1}) {
        ordered(twins, 0, sequence);
        // Full paths are compared, as the bare names could not show whether two equal ones changed
        // places. Descending order must therefore not be the ascending one simply reversed.
        const wxArrayString got = dialog->getFiles();
        EXPECT_EQ(std::vector<wxString>(got.begin(), got.end()), std::vector<wxString>(twins.begin(), twins.end()))
            << "sequence " << sequence;
    }
}

TEST_F(FileOrder, PictureDatesPutUndatedPicturesLastAscendingAndFirstDescending) {
    const fs::path folder = g_root / "dated";
    fs::create_directories(folder);
    writeJpeg(folder / "a.jpg", "2021:06:01 12:00:00");
    writeJpeg(folder / "b.jpg", "");
    writeJpeg(folder / "c.jpg", "2019:01:02 08:30:00");
    writeJpeg(folder / "d.jpg", "2020:12:24 18:00:05");
    // Shows that the block built by writeJpeg is read back as the date written, so the orders
    // below rest on real dates.
    EXPECT_EQ(graphics::getImageCreationDate(wxFileName(wxString::FromUTF8((folder / "c.jpg").c_str()))),
              wxDateTime(2, wxDateTime::Jan, 2019, 8, 30, 0));
    EXPECT_FALSE(graphics::getImageCreationDate(wxFileName(wxString::FromUTF8((folder / "b.jpg").c_str()))).IsValid());
    EXPECT_TRUE(graphics::getImageCreationDate(wxFileName(wxString::FromUTF8((folder / "gone.jpg").c_str()))).IsValid())
        << "a picture that cannot be opened takes the current time";
    const wxArrayString files = paths(folder, {"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    using V = std::vector<std::string>;
    // An undated picture counts as the newest: b.jpg comes after 2019, 2020 and 2021 ascending,
    // and before them descending.
    EXPECT_EQ(ordered(files, 3, 0), (V{"c.jpg", "d.jpg", "a.jpg", "b.jpg"}));
    EXPECT_EQ(ordered(files, 3, 1), (V{"b.jpg", "a.jpg", "d.jpg", "c.jpg"}));
    // The choice stays at picture dates, unlike after an abort, which sets it back to names.
    EXPECT_EQ(dialog->getSortOrder()->GetSelection(), 3);
}

TEST_F(FileOrder, FileDatesSortOlderFilesFirst) {
    const fs::path folder = g_root / "times";
    fs::create_directories(folder);
    // Made in this order, with modification times in the same order where no birth time is kept;
    // each file waits until the clock of the file system has moved on from the one before.
    const char* made[] = {"y.jpg", "x.jpg", "z.jpg"};
    wxDateTime previous;
    for (int i = 0; i < 3; ++i) {
        const fs::path file = folder / made[i];
        for (;;) {
            writeJpeg(file, "");
            struct utimbuf times {};
            // One thousand seconds apart, so a file system without birth times still gives y, x,
            // z.
            times.actime = times.modtime = 1000000000 + i * 1000;
            ::utime(file.c_str(), &times);
            const wxDateTime born = graphics::getFileCreationTime(wxFileName(wxString::FromUTF8(file.c_str())));
            ASSERT_TRUE(born.IsValid());
            // Strictly later: two files born at the same clock step would have no defined order.
            if (!previous.IsValid() || born.IsLaterThan(previous)) {
                previous = born;
                break;
            }
            // Removed so that the next round creates a new file; writing over this one would keep
            // its birth time.
            fs::remove(file);
        }
    }
    using V = std::vector<std::string>;
    // Given in an order that is neither by name nor by date, so the result must come from sorting.
    const wxArrayString files = paths(folder, {"x.jpg", "z.jpg", "y.jpg"});
    EXPECT_EQ(ordered(files, 2, 0), (V{"y.jpg", "x.jpg", "z.jpg"}));
    EXPECT_EQ(ordered(files, 2, 1), (V{"z.jpg", "x.jpg", "y.jpg"}));
}

TEST_F(FileOrder, AbortingTheDateReadingFallsBackToTheNameOrder) {
    int read = 0;
    bool statusShown = false;
    med::CSelectFileOrderDialog::setDateReader([&](const wxFileName&) {
        // The second reading finds the status window among the top-level windows and presses its
        // Abort, as a user would in the middle of the work.
        if (++read == 2)
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* status = dynamic_cast<common::dialog::wx::CStatusDialog*>(top)) {
                    statusShown = status->IsShown();
                    wxCommandEvent click;
                    status->onAbortClicked(click);
                }
        return wxDateTime(1, wxDateTime::Jan, 2000 + read);
    });
    const wxArrayString files = paths("/p", {"img10.jpg", "img3.jpg", "img2.jpg", "img1.jpg"});
    EXPECT_EQ(ordered(files, 3, 1), (std::vector<std::string>{"img10.jpg", "img3.jpg", "img2.jpg", "img1.jpg"}))
        << "descending name order";
    EXPECT_TRUE(statusShown);
    // The first date is discarded and the remaining two pictures are not opened; the chosen
    // descending sequence still applies to the names.
    EXPECT_EQ(read, 2) << "no picture is read after the abort";
    EXPECT_EQ(dialog->getSortOrder()->GetSelection(), 0);
    for (wxWindow* top : wxTopLevelWindows)
        EXPECT_EQ(dynamic_cast<common::dialog::wx::CStatusDialog*>(top), nullptr) << "the status window is gone";
}

TEST_F(FileOrder, RandomOrdersAreEvenlySpreadAndAnotherOrderStartsFromTheShownOne) {
    // A fixed seed makes the shuffles, and so the counts, the same in each run of the test.
    vesk::getGlobal<vesk::CMersenneTwisterRandomNumberGenerator>()->seed(17);
    const wxArrayString files = paths("/p", {"A.jpg", "B.jpg", "C.jpg"});
    int counts[3][3] = {};
    dialog->setFiles(files);
    dialog->getSortOrder()->SetSelection(4);
    for (int run = 0; run < 3000; ++run) {
        // The files are set only once, so each run shuffles the order the last one left.
        dialog->applyOrder();
        const auto shown = names(dialog->getFiles());
        // Three different names mean that no file was lost or doubled by the shuffle.
        ASSERT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), 3u);
        for (int place = 0; place < 3; ++place) ++counts[shown[size_t(place)][0] - 'A'][place];
    }
    for (int name = 0; name < 3; ++name)
        for (int place = 0; place < 3; ++place) {
            // Each name should take each place about 1000 times in 3000 runs. Chance alone spreads
            // that by about 26, so 150 either way leaves ample room yet catches an uneven shuffle.
            EXPECT_GT(counts[name][place], 850) << name << " at " << place;
            EXPECT_LT(counts[name][place], 1150) << name << " at " << place;
        }
    dialog->getSortOrder()->SetSelection(1);
    dialog->applyOrder();
    EXPECT_EQ(names(dialog->getFiles()), (std::vector<std::string>{"A.jpg", "B.jpg", "C.jpg"}));
}

TEST_F(FileOrder, TheListShowsWholeNamesWhileItHasRoom) {
    frame->SetSize(960, 720);
    const char* const longName = "a_rather_long_name_of_a_holiday_picture_2026.jpg";
    wxArrayString files = paths("/p", {"b.jpg", longName, "c.jpg"});
    auto* list = dialog->getPreviewList();
    // What the one column must hold: the list's width, and never less than the longest name.
    auto spans = [&] {
        return list->GetColumnWidth(0) >= list->GetClientSize().x &&
               list->GetColumnWidth(0) >= list->GetTextExtent(longName).x;
    };
    bool fitted = false, refitted = false, fittedAfterReorder = false;
    // The last function opens the dialog and blocks; the one before it runs while the dialog is
    // open and must close it, or the call would not return.
    whenModal(
        dialog,
        [&] {
            fitted = vesk::test::pumpEvents(spans, 2000, true);
            // Wider after the user drags the dialog's border.
            const int before = list->GetClientSize().x;
            dialog->SetSize(dialog->GetSize() + wxSize(200, 0));
            // Waits for the list itself to grow as well, since the old width would already satisfy
            // spans().
            refitted = vesk::test::pumpEvents([&] { return list->GetClientSize().x > before && spans(); }, 2000, true);
            pickOrder(1);
            // Checked without pumping, so the column has to fit as soon as the new order is shown.
            fittedAfterReorder = spans();
            press(dialog, "OkButton");
        },
        [&] { return dialog->selectFileOrder(files); });
    EXPECT_TRUE(fitted) << list->GetColumnWidth(0) << " of " << list->GetClientSize().x;
    EXPECT_TRUE(refitted) << list->GetColumnWidth(0) << " of " << list->GetClientSize().x;
    EXPECT_TRUE(fittedAfterReorder);
}

TEST_F(FileOrder, OkReturnsTheShownOrderAndCancelLeavesTheList) {
    // Large enough that the dialog's share lies above its layout's smallest size.
    frame->SetSize(960, 720);
    for (const char* button : {"CancelButton", "OkButton"}) {
        SCOPED_TRACE(button);
        wxArrayString files = paths("/p", {"img10.jpg", "img2.jpg", "img1.jpg"});
        const bool ok = whenModal(
            dialog,
            [&] {
                const wxSize parent = frame->GetSize();
                // Fractions are cut: a frame of 960 by 720 gives a dialog of 800 by 540.
                EXPECT_EQ(dialog->GetSize(), wxSize(int(parent.x * 0.8333333333333334), int(parent.y * 0.75)));
                pickOrder(1);
                press(dialog, button);
            },
            [&] { return dialog->selectFileOrder(files); });
        EXPECT_EQ(ok, std::string(button) == "OkButton");
        // The order picked is shown in the dialog in both rounds, but only OK writes it back to
        // the caller's list.
        EXPECT_EQ(names(files), ok ? (std::vector<std::string>{"img1.jpg", "img10.jpg", "img2.jpg"})
                                   : (std::vector<std::string>{"img10.jpg", "img2.jpg", "img1.jpg"}));
        // The same dialog serves the next round, so the choice is put back for it.
        dialog->getSortOrder()->SetSelection(0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Without the handlers writeJpeg could not save its pictures.
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_filecopyorder_test", g_root);
}
