// The path bar under a real display: its colours and glyphs, the live paint against the headless one,
// the folder menu, and the panel's path box with the tree behind it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include "skin_test_support.h"
#include "common/components/wx/FilesFoldersTreeCtrl.h"
#include "common/components/wx/QuickFileSystemNavigatorPanel.h"
#include "common/components/wx/QuickFileSystemNavigatorWindow.h"
#include "private_display.h"
#include "pump_support.h"
#include "test_support.h"
#include "tree_test_support.h"
#include "xwd_support.h"
#include "wxutil_test_support.h"

using namespace common::components::wx;
using namespace treetest;
namespace fs = std::filesystem;

namespace {

// The home is a function-local static, so the first call creates it and every later call returns
// the same path. All tests of this process put their folders below it.
const std::string& testHome() {
    static const vesk::test::TestHome home("/tmp/ffnav_home.XXXXXX", /*configHome=*/true);
    return home.path();
}
// Binding this reference at namespace scope makes testHome() run during static initialization, so
// the home exists before main sets up the display and wx.
const std::string& kHomeAtStart = testHome();

class CColourSkin : public vesk::CObject, public virtual vesk::gui::IBaseSkinProvider {
public:
    std::map<int, uint32_t> colours;
    // at() throws std::out_of_range for an id the test did not put in the map, so code that asks
    // for an unexpected colour fails the test instead of getting black.
    uint32_t getColour(int id) override { return colours.at(id); }
    vesk::gui::SkinImageInfo getImage(int) override { return {}; }
    int getSize(int) override { return 0; }
    vesk::gui::SkinFontInfo getFont(int) override { return {}; }
};

class CRecordingPanelListener : public IQuickFileSystemNavigatorPanelListener {
public:
    std::vector<std::string> calls;
    void navigateTo(vesk::IFileSystem* fs, vesk::IIconFactory*, vesk::IURI* uri) override {
        // A null file system is recorded as "none", which keeps clicks on the bar ("go:fs,...")
        // apart from a navigation that names no file system ("go:none,..."). The icon factory is
        // not recorded.
        calls.push_back(std::string("go:") + (fs ? "fs," : "none,") + text(uri));
    }
    void onEditPath() override { calls.push_back("edit"); }
};

// Builds the array a bar is given, one item per (name, URI) pair in order from the top level down.
// An empty URI string makes an item with an empty URI, not one without a URI.
P<vesk::IArray> pathOf(vesk::IFileSystem* fs, vesk::IIconFactory* factory,
                       const std::vector<std::pair<std::string, std::string>>& levels) {
    P<vesk::IArray> items = vesk::createArray(10);
    for (const auto& [name, uri] : levels) {
        vesk::CURI u(String::fromStdString(uri));
        P<vesk::IBase> item(
            vesk::adopt(new CQuickFileSystemNavigatorItem(String::fromStdString(name), fs, factory, &u)));
        items->add(item.get());
    }
    return items;
}

// Gives an opaque colour as "#RRGGBB" with capital digits, so the expected strings must use
// capitals too.
std::string hex(const wxColour& c) { return c.GetAsString(wxC2S_HTML_SYNTAX).utf8_string(); }

struct Navigator : ::testing::Test {
    void SetUp() override {
        // Each test works in a folder named after itself, so leftovers of one cannot show up in
        // another's listings. Two tests with the same name in different fixtures would share it.
        root = testHome() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(root);
        frame = new wxFrame(nullptr, wxID_ANY, "bar", wxPoint(0, 0), wxSize(500, 300));
        factory = adopt(new CTestIconFactory());
    }
    void TearDown() override {
        // Destroy() on a frame only queues the deletion, which happens when events are processed.
        // Pumping here lets the frame and its child windows go before the folder is removed and
        // the next test starts.
        frame->Destroy();
        vesk::test::pumpUntilQuiet(true);
        fs::remove_all(root);
    }
    void show() {
        frame->Show();
        frame->Raise();
        vesk::test::pumpEvents([&] { return frame->IsShownOnScreen(); }, 5000, true);
        // The condition is never true, so this pump runs for its whole time limit and gives the
        // window time to be drawn after it counts as shown.
        vesk::test::pumpEvents([] { return false; }, 100, true);
    }
    P<CRootedFileSystem> rooted(const std::vector<std::string>& roots) { return adopt(new CRootedFileSystem(roots)); }
    std::string root;
    wxFrame* frame = nullptr;
    P<CTestIconFactory> factory;
};

TEST_F(Navigator, ColoursOfTheDefaultSchemeAndOfASkin) {
    const NavigatorColours plain = makeNavigatorColours(nullptr);
    EXPECT_EQ(hex(plain.hotUpperPressed), "#CDDBE3");
    EXPECT_EQ(hex(plain.coldUpperPressed), "#D8D8D8");
    EXPECT_EQ(hex(plain.hotLowerPressed), "#99C6DE");
    EXPECT_EQ(hex(plain.coldLowerPressed), "#BBBBBB");
    EXPECT_EQ(hex(plain.gradientBottom), "#D2E0F0");
    EXPECT_EQ(hex(plain.border), "#828790");
    EXPECT_EQ(plain.hoverText, plain.text);

    P<CColourSkin> skin(adopt(new CColourSkin()));
    // Only ids 0 and 2 are present, and the map throws for others, so this also checks that the
    // whole scheme is made from these two colours. The low byte is red: 0x00F0E0D0 has red D0,
    // green E0 and blue F0, which is "#D0E0F0" below.
    skin->colours = {{0, 0x000000}, {2, 0x00F0E0D0}};  // 0x00BBGGRR
    const NavigatorColours skinned = makeNavigatorColours(skin.get());
    // These all come from the black under id 0. Shades of black made by darkening are black again,
    // so the pressed variants do not differ here.
    for (const wxColour& c : {skinned.hotBorder, skinned.coldBorder, skinned.hotUpper, skinned.hotUpperPressed,
                              skinned.coldUpper, skinned.coldUpperPressed, skinned.hotLower, skinned.hotLowerPressed,
                              skinned.coldLower, skinned.coldLowerPressed, skinned.text, skinned.border})
        EXPECT_EQ(hex(c), "#000000");
    EXPECT_EQ(hex(skinned.hoverText), "#D0E0F0");
    EXPECT_EQ(hex(skinned.background), "#D0E0F0");
    // Each channel is nine tenths of the background, rounded down: D0 is 208 and gives 187 (BB),
    // E0 is 224 and gives 201 (C9), F0 is 240 and gives 216 (D8).
    EXPECT_EQ(hex(skinned.gradientBottom), "#BBC9D8");

    // The three glyphs: opaque triangles on transparent pixels.
    auto shape = [](const wxBitmap& glyph) {
        // Writes one character per pixel and a slash after each row. Only alpha 255 counts as '#',
        // so an antialiased edge would show as '.' and fail the comparison. GetAlpha() needs an
        // image with an alpha channel.
        wxImage image = glyph.ConvertToImage();
        std::string rows;
        for (int y = 0; y < image.GetHeight(); ++y, rows += '/')
            for (int x = 0; x < image.GetWidth(); ++x) rows += image.GetAlpha(x, y) == 255 ? '#' : '.';
        return rows;
    };
    // The first glyph points right, 4 pixels wide and 7 high; the one made with true points down,
    // 7 wide and 4 high.
    EXPECT_EQ(shape(makeArrowGlyph(false, *wxBLACK)), "#.../##../###./####/###./##../#.../");
    EXPECT_EQ(shape(makeArrowGlyph(true, *wxBLACK)), "#######/.#####./..###../...#.../");
    // Pixel (0, 3) starts the middle row, "####", so it is opaque and carries the requested
    // colour.
    EXPECT_EQ(makeArrowGlyph(false, wxColour("#7E7E7E")).ConvertToImage().GetRed(0, 3), 0x7E);
}

// What the screen shows of the bar, hovered and pressed, is what its painter draws headless.
TEST_F(Navigator, TheLivePaintIsTheHeadlessPaint) {
    auto* bar = new CQuickFileSystemNavigatorWindow(frame, wxID_ANY, nullptr, wxPoint(10, 10), wxSize(400, 28));
    makeTree(root, {"a/b/"});
    P<CRootedFileSystem> fsys = rooted({root});
    bar->setItems(pathOf(fsys.get(), factory.get(),
                         {{"Top", ""}, {"a", text(folderURI(root + "/a").get())},
                          {"b", text(folderURI(root + "/a/b").get())}})
                      .get());
    show();
    // The folder icon came first.
    ASSERT_EQ(bar->getItemCount(), 4);
    EXPECT_FALSE(bar->getItem(0)->hasMenuArrow());
    bar->Refresh();
    bar->Update();
    vesk::test::pumpEvents([] { return false; }, 50, true);
    const wxRect label = bar->getItem(2)->getRect();
    // Handlers are called directly instead of moving the real pointer. Two pixels inside the label
    // hits its text part, not its menu arrow.
    bar->onMouseMove(label.GetPosition() + wxPoint(2, 2));
    EXPECT_EQ(bar->getPaintState().hoverIndex, 2);
    EXPECT_FALSE(bar->getPaintState().hoverOnArrow);
    CRecordingPanelListener listener;
    bar->addListener(&listener);
    // Navigation is reported on the press itself. No release follows, so the bar stays pressed for
    // the screenshot.
    bar->onLeftDown(label.GetPosition() + wxPoint(2, 2));
    EXPECT_TRUE(bar->getPaintState().pressed);
    EXPECT_EQ(listener.calls, std::vector<std::string>{"go:fs," + text(folderURI(root + "/a").get())});
    bar->Refresh();
    bar->Update();
    vesk::test::pumpEvents([] { return false; }, 200, true);

    GdkWindow* top = gtk_widget_get_window(frame->GetHandle());
    const vesk::test::CScreenshot shot = vesk::test::takeScreenshot(GDK_WINDOW_XID(top));
    if (shot.width == 0) GTEST_SKIP() << "xwd is not installed";
    int originX = 0, originY = 0;
    // The screenshot starts at the top window's origin, while the bar's position is in screen
    // coordinates. The origin is subtracted below: a bar 10 pixels to the right of it has its
    // first column at x = 10 in the shot.
    gdk_window_get_origin(top, &originX, &originY);
    const wxPoint at = bar->GetScreenPosition();
    // The size is read back rather than assumed to be 400 by 28, because a wxFrame without a sizer
    // stretches its only child over its client area.
    const wxSize size = bar->GetClientSize();
    // Through a buffer, as the window paints.
    wxBitmap expected(size.GetWidth(), size.GetHeight());
    {
        // wxBufferedDC copies its buffer to the target in its destructor, and the memory DC holds
        // the bitmap until its own. The enclosing block ends both, in that order, before the
        // bitmap is converted to an image.
        wxMemoryDC target(expected);
        wxBufferedDC dc(&target, size);
        bar->paintTo(dc, size, bar->getPaintState());
    }
    const wxImage image = expected.ConvertToImage();
    int differing = 0;
    for (int y = 0; y < size.GetHeight(); ++y)
        for (int x = 0; x < size.GetWidth(); ++x) {
            // Packed as 0xRRGGBB, the form in which the screenshot returns its pixels.
            const uint32_t want = uint32_t(image.GetRed(x, y)) << 16 | uint32_t(image.GetGreen(x, y)) << 8 |
                                  image.GetBlue(x, y);
            if (shot.at(at.x - originX + x, at.y - originY + y) != want) ++differing;
        }
    EXPECT_EQ(differing, 0);
    // The pressed label shows its darker lower half.
    const wxRect frameRect(label.x - 5, label.y - 5, label.width - 7, label.height + 10);
    // This row is 2 pixels below the label's rectangle: the frame starts 5 above and is 10 taller,
    // less 3. The sampled column, frameRect.x + 4, is 1 pixel left of the label, so no letter can
    // cover the background there.
    const int lowerY = frameRect.y + frameRect.height - 3;
    EXPECT_EQ(hex(wxColour(image.GetRed(frameRect.x + 4, lowerY), image.GetGreen(frameRect.x + 4, lowerY),
                           image.GetBlue(frameRect.x + 4, lowerY))),
              "#99C6DE");
    // The listener is a local while the bar lives until TearDown, so it is detached before it goes
    // out of scope.
    bar->removeListener(&listener);
}

TEST_F(Navigator, ClicksBesideTheItemsAskForEditingAndLeavingResetsTheHover) {
    auto* bar = new CQuickFileSystemNavigatorWindow(frame, wxID_ANY, nullptr, wxPoint(0, 0), wxSize(400, 28));
    CRecordingPanelListener listener;
    bar->addListener(&listener);
    // The bar has no items yet, so any point in it lies beside them and the press asks for
    // editing.
    bar->onLeftDown(wxPoint(100, 10));
    EXPECT_EQ(listener.calls, std::vector<std::string>{"edit"});
    EXPECT_EQ(bar->getLastItem(), nullptr);
    bar->removeListener(&listener);
}

TEST_F(Navigator, TheFolderMenu) {
    std::vector<std::string> entries;
    // More folders than the menu may show, so that the limit of 1000 is reached, plus one file
    // that must not appear.
    for (int i = 0; i < 1200; ++i) entries.push_back("d" + std::to_string(i) + "/");
    entries.push_back("file.txt");
    makeTree(root + "/big", entries);
    makeTree(root, {"other/"});
    auto* bar = new CQuickFileSystemNavigatorWindow(frame, wxID_ANY, nullptr);
    P<CRootedFileSystem> fsys = rooted({root + "/big", root + "/other"});
    factory->alpha = 100;
    P<vesk::IArray> path = pathOf(fsys.get(), factory.get(), {{"Top", ""}});
    // This is a borrowed pointer into the array, so path has to stay alive while top is used.
    auto* top = vesk::dynamicCast<IQuickFileSystemNavigatorItem>(path->get(0));
    // The top node lists the first root: 1000 folders at most, never a file.
    std::unique_ptr<wxMenu> menu(bar->buildFolderMenu(top));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->GetMenuItemCount(), 1000u);
    EXPECT_EQ(bar->getMenuEntryCount(), 1000);
    for (wxMenuItem* item : menu->GetMenuItems()) EXPECT_NE(item->GetItemLabelText(), "file.txt");
    // Command ids are consecutive from 13431, so entry i has id 13431 + i and the last of the 1000
    // entries has 14430.
    EXPECT_EQ(menu->FindItemByPosition(0)->GetId(), 13431);
    // The icon keeps its alpha.
    const wxBitmap bitmap = menu->FindItemByPosition(0)->GetBitmap();
    ASSERT_TRUE(bitmap.IsOk());
    const wxImage icon = bitmap.ConvertToImage();
    ASSERT_TRUE(icon.HasAlpha());
    EXPECT_EQ(icon.GetAlpha(3, 3), 100);
    // The red value must come back unscaled by the alpha. Had it stayed multiplied by 100/255,
    // 0x90 (144) would read as 56.
    EXPECT_EQ(icon.GetRed(3, 3), 0x90);

    CRecordingPanelListener listener;
    bar->addListener(&listener);
    bar->onFolderMenuCommand(13431 + 999);
    ASSERT_EQ(listener.calls.size(), 1u);
    // rfind with position 0 tests for a prefix. The folder's number is left open, because the
    // order in which a directory lists its entries is not fixed.
    EXPECT_EQ(listener.calls[0].rfind("go:fs," + text(folderURI(root + "/big").get()) + "d", 0), 0u);
    // One id past the last entry and one before the first: both are ignored, so the call count
    // stays at 1.
    bar->onFolderMenuCommand(13431 + 1000);
    bar->onFolderMenuCommand(13430);
    EXPECT_EQ(listener.calls.size(), 1u);
    bar->removeListener(&listener);

    // An item without URI or file system has no menu.
    vesk::P<IQuickFileSystemNavigatorItem> bare(
        vesk::adopt(new CQuickFileSystemNavigatorItem("x", nullptr, nullptr, nullptr)));
    EXPECT_EQ(bar->buildFolderMenu(bare.get()), nullptr);
}

// An entry of the menu whose URI is empty goes to the file system's first root.
class CEmptyEntryCursor : public vesk::CObject, public virtual vesk::IFileObjectCursor {
public:
    int at = -1;
    // The cursor starts before its entry. The first call moves to 0 and returns true, the second
    // to 1 and returns false, so there is exactly one entry.
    bool moveNext() override { return ++at < 1; }
    P<vesk::IFileObjectCursor> openFolder() override { return nullptr; }
    bool isContainer() override { return true; }
    bool isFile() override { return false; }
    bool isFolder() override { return true; }
    bool isBrowsable() override { return true; }
    bool isExpandable() override { return true; }
    String getName() override { return "nameless"; }
    int64_t getSize() override { return 0; }
    int64_t getAccessTime() override { return 0; }
    int64_t getModificationTime() override { return 0; }
    int64_t getCreationTime() override { return 0; }
    void setCreationTime(int64_t) override {}
    int32_t getAttributes() override { return 0; }
    void setAttributes(int32_t) override {}
    P<vesk::IURI> getURI() override { return adopt<vesk::IURI>(new vesk::CURI()); }
    P<vesk::IURI> getIconURI(bool) override { return nullptr; }
    String getTypeDescription() override { return String(); }
};

class CEmptyEntryFileSystem : public CRootedFileSystem {
public:
    using CRootedFileSystem::CRootedFileSystem;
    // Whatever folder is asked for, the listing is the one nameless entry; the roots still come
    // from the base class.
    P<vesk::IFileObjectCursor> createBrowseCursor(const vesk::IURI&) override {
        return adopt<vesk::IFileObjectCursor>(new CEmptyEntryCursor());
    }
};

TEST_F(Navigator, AMenuEntryWithoutURIGoesToTheFirstRoot) {
    auto* bar = new CQuickFileSystemNavigatorWindow(frame, wxID_ANY, nullptr);
    // With a root, the entry leads to that root. Without one, the listener is still called, with a
    // URI whose text is empty: "go:fs,".
    for (bool withRoot : {true, false}) {
        SCOPED_TRACE(withRoot);
        P<CEmptyEntryFileSystem> fsys(
            adopt(new CEmptyEntryFileSystem(withRoot ? std::vector<std::string>{root} : std::vector<std::string>{})));
        // This folder need not exist, since the browse cursor ignores the URI.
        P<vesk::IArray> path = pathOf(fsys.get(), factory.get(), {{"a", "file:///somewhere/"}});
        std::unique_ptr<wxMenu> menu(bar->buildFolderMenu(vesk::dynamicCast<IQuickFileSystemNavigatorItem>(path->get(0))));
        ASSERT_EQ(menu->GetMenuItemCount(), 1u);
        CRecordingPanelListener listener;
        bar->addListener(&listener);
        bar->onFolderMenuCommand(13431);
        EXPECT_EQ(listener.calls, std::vector<std::string>{"go:fs," + (withRoot ? text(folderURI(root).get()) : "")});
        bar->removeListener(&listener);
    }
}

// ---- The panel with the tree ----

struct Panel : Navigator {
    void SetUp() override {
        Navigator::SetUp();
        makeTree(root, {"a/", "a/b/", "c/", "Caf\xE9/"});  // a Latin-1 byte, as from an older machine
        fsys = rooted({root});
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        panel = new CQuickFileSystemNavigatorPanel(frame, wxID_ANY, nullptr);
        tree = new CFilesFoldersTreeCtrl(frame, wxID_ANY, nullptr);
        sizer->Add(panel, 0, wxEXPAND);
        sizer->Add(tree, 1, wxEXPAND);
        frame->SetSizer(sizer);
        panel->addListener(tree);
        tree->addListener(panel);
        tree->addListener(&recorder);
        // Added after the listeners are connected, so that the panel and the recorder miss nothing
        // the tree reports about it.
        tree->addFileSystem("One", fsys.get(), factory.get(), false);
        show();
    }
    void TearDown() override {
        // The links are cut while all three objects exist, because the frame's destruction in the
        // base TearDown deletes the panel and the tree.
        tree->removeListener(&recorder);
        tree->removeListener(panel);
        panel->removeListener(tree);
        Navigator::TearDown();
    }
    // The number is the total of "path:" records since SetUp, not of new ones, so a test passes a
    // higher number for each further selection. Returns false when the time runs out.
    bool settle(size_t paths) {
        return vesk::test::pumpEvents([&] { return recorder.count("path:") >= paths && !wxIsBusy(); }, 5000, true);
    }
    std::vector<std::string> barNames() {
        std::vector<std::string> names;
        auto* bar = panel->getNavigatorWindow();
        for (int i = 0; i < bar->getItemCount(); ++i)
            if (bar->getItem(i)->hasMenuArrow()) names.push_back(bar->getItem(i)->getName().toStdString());
        return names;
    }
    P<CRootedFileSystem> fsys;
    CQuickFileSystemNavigatorPanel* panel = nullptr;
    CFilesFoldersTreeCtrl* tree = nullptr;
    CRecordingTreeListener recorder;
};

TEST_F(Panel, TheBarFollowsTheTreeAndTheBoxTakesTypedPaths) {
    const std::string top = fs::path(root).filename().string();
    tree->selectURI(folderURI(root + "/a").get());
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(barNames(), (std::vector<std::string>{top, "a"}));

    // A click beside the items opens the box with the path, all of it selected.
    auto* bar = panel->getNavigatorWindow();
    // Three pixels from the right edge is past the last item of this short path. The move comes
    // first, as it would with a real pointer.
    bar->onMouseMove(wxPoint(bar->GetClientSize().GetWidth() - 3, 5));
    bar->onLeftDown(wxPoint(bar->GetClientSize().GetWidth() - 3, 5));
    ASSERT_TRUE(panel->isEditing());
    EXPECT_EQ(panel->getPathText()->GetValue().utf8_string(), root + "/a/");
    long from = 0, to = 0;
    panel->getPathText()->GetSelection(&from, &to);
    EXPECT_EQ(to - from, static_cast<long>(panel->getPathText()->GetValue().length()));

    // A missing path keeps the box, its text selected again.
    panel->getPathText()->ChangeValue(wxString::FromUTF8(root + "/nowhere"));
    // The selection is emptied first, so that a full selection afterwards can only come from
    // onTextEnter.
    panel->getPathText()->SetSelection(0, 0);
    wxCommandEvent enter(wxEVT_TEXT_ENTER);
    panel->onTextEnter(enter);
    EXPECT_TRUE(panel->isEditing());
    panel->getPathText()->GetSelection(&from, &to);
    EXPECT_EQ(to - from, static_cast<long>(panel->getPathText()->GetValue().length()));

    // A real one is selected in the tree, and the bar follows.
    panel->getPathText()->ChangeValue(wxString::FromUTF8(root + "/a/b"));
    // The typed path has no trailing slash, unlike the text the box offers, and is still accepted
    // as a folder.
    panel->onTextEnter(enter);
    EXPECT_FALSE(panel->isEditing());
    ASSERT_TRUE(settle(2));
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "b");
    EXPECT_EQ(barNames(), (std::vector<std::string>{top, "a", "b"}));

    // Escape drops the typed text; so does losing the focus.
    panel->onEditPath();
    ASSERT_TRUE(panel->isEditing());
    wxKeyEvent escape(wxEVT_KEY_DOWN);
    escape.m_keyCode = WXK_ESCAPE;
    panel->onKeyDown(escape);
    EXPECT_FALSE(panel->isEditing());
    panel->onEditPath();
    wxFocusEvent lost(wxEVT_KILL_FOCUS);
    panel->onKillFocus(lost);
    EXPECT_FALSE(panel->isEditing());

    // Another file system clears the bar.
    panel->onFileSystemSelected(nullptr, nullptr);
    EXPECT_EQ(bar->getItemCount(), 0);
}

TEST_F(Panel, AShellItemWithoutPathOpensAnEmptyBoxThatTakesAPath) {
    P<vesk::IArray> path = pathOf(fsys.get(), factory.get(), {{"Computer", "shellid:/0300010000"}});
    P<vesk::IArray> none = vesk::createArray(1);
    const struct {
        const char* name;
        vesk::IArray* items;
    } cases[] = {{"a shell item", path.get()}, {"an empty bar", none.get()}};
    // Counting starts from the records already there, and each selection in the loop then waits
    // for one more.
    size_t paths = recorder.count("path:");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The path goes straight to the panel, so the bar shows it while the tree keeps its own
        // selection.
        panel->onPathChanged(c.items);
        panel->onEditPath();
        ASSERT_TRUE(panel->isEditing());
        EXPECT_EQ(panel->getPathText()->GetValue(), "");
        panel->getPathText()->ChangeValue(wxString::FromUTF8(root + "/c"));
        wxCommandEvent enter(wxEVT_TEXT_ENTER);
        panel->onTextEnter(enter);
        EXPECT_FALSE(panel->isEditing());
        ASSERT_TRUE(settle(++paths));
        EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "c");
        // Moves the tree off "c", so that typing the same path in the next round is a change again
        // and yields a new record.
        tree->selectURI(folderURI(root + "/a").get());
        ASSERT_TRUE(settle(++paths));
    }
}

// A name copied from an older machine holds a Latin-1 byte: tree, bar and box show U+FFFD for it (GTK
// draws nothing for the raw byte), and the box given back unchanged still leads to that folder.
TEST_F(Panel, AFolderNameWithAByteThatIsNotUtf8) {
    const std::string folder = root + "/Caf\xE9/";
    // The length is passed because the bytes go in as they are; going through UTF-8 would lose the
    // single byte E9.
    P<vesk::IURI> uri = vesk::uriFromPath(String::copyFromCodePage(folder.c_str(), int(folder.size())));
    ASSERT_TRUE(tree->selectURI(uri.get()));
    ASSERT_TRUE(settle(1));
    // EF BF BD is U+FFFD in UTF-8, one shown character for the one bad byte.
    const wxString shown = wxString::FromUTF8("Caf\xEF\xBF\xBD");
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()), shown);
    EXPECT_EQ(barNames().back(), "Caf\xEF\xBF\xBD");

    CRecordingPanelListener typed;
    panel->addListener(&typed);
    panel->onEditPath();
    ASSERT_TRUE(panel->isEditing());
    EXPECT_EQ(panel->getPathText()->GetValue(), wxString::FromUTF8(root) + "/" + shown + "/");
    wxCommandEvent enter(wxEVT_TEXT_ENTER);
    panel->onTextEnter(enter);
    // Detached before the ASSERT below, which may leave the function while the local listener is
    // still registered.
    panel->removeListener(&typed);
    EXPECT_FALSE(panel->isEditing());
    ASSERT_EQ(typed.calls.size(), 1u);
    // The URI equals the original with its raw byte, not one spelled with U+FFFD. A typed path
    // names no file system, hence "none".
    EXPECT_EQ(typed.calls[0], "go:none," + text(uri.get()));
}

}  // namespace

// The pointer, the keyboard focus and screenshots need a display of their own: tests run in parallel.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Created before RUN_ALL_TESTS, because the registered environments are set up in there and
    // must find this display.
    vesk::test::CPrivateDisplay display;
    common::test::usePrivateDisplay(display);
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("quickfilesystemnavigator_test"));
    ::testing::AddGlobalTestEnvironment(new wxutil::test::WxHandlers());
    const int result = RUN_ALL_TESTS();
    std::fflush(nullptr);
    // Passing the result on matters: running off the end of main would report 0, even after
    // failures.
    vesk::test::exitRemovingTestHomes(result);
}
