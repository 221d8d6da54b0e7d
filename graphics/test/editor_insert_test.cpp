// The editor's insertions, picture loading, background and arrange commands on a real window, with
// the file dialog answered by a stand-in application object.
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/stdpaths.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zstream.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "drag_test_support.h"
#include "graphics/ImageElement.h"
#include "graphics/SimpleElements.h"
#include "graphics/components/Editor.h"
#include "graphics/components/ModalFrame.h"
#include "graphics_test_support.h"
#include "pump_support.h"

using namespace graphics;
using namespace graphics::components;
using graphics::test::box;

namespace {

const auto* const g_wx =
    ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_editor_insert_test"));

// Answers every file dialog with the next prepared path (none: cancelled).
class CAnsweringApp : public CApp {
public:
    // Title and context are recorded even when no answer is left, so a test can tell a cancelled
    // dialog from one that never opened. Each call uses up at most one answer and returns a single
    // file.
    wxArrayString showFileDialog(wxWindow*, const wxString& title, const wxString& wildcard, const wxString&, bool,
                                 int, const wxString& context) override {
        titles.push_back(title.ToStdString());
        contexts.push_back(context.ToStdString());
        wxArrayString files;
        if (!answers.empty()) {
            files.Add(answers.front());
            answers.erase(answers.begin());
        }
        return files;
    }
    std::vector<wxString> answers;
    std::vector<std::string> titles, contexts;
};

class CCountingEditor : public CEditor {
public:
    using CEditor::CEditor;
    // Counts the calls of showPictureError, whose override does not call the base version, so a
    // refused picture leaves a number to compare.
    int pictureErrors = 0;

protected:
    void showPictureError() override { ++pictureErrors; }
};

// The CRC-32 that PNG chunks carry, computed bit by bit: the register starts with all bits set and
// is inverted at the end.
uint32_t crc32Of(const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        // The mask replaces a branch: a low bit of 1 gives 0u - 1, all ones, and the polynomial is
        // applied; a low bit of 0 gives 0 and the step is only a shift.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

// PNG stores its integers with the high byte first. For 16400, which is 0x4010, the bytes are 00
// 00 40 10.
std::string be32(uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A valid one-bit grey PNG of w x h black pixels: small on disk, huge once decoded.
void writeBlackPng(const wxString& path, uint32_t w, uint32_t h) {
    wxMemoryOutputStream packed;
    {
        // The inner block matters: the destructor of the zlib stream writes out the rest of the
        // compressed data, and the length of packed is read only after that.
        wxZlibOutputStream zip(packed, 9, wxZLIB_ZLIB);
        // One filter byte, then the pixels packed eight to a byte and rounded up: 64 pixels make 1
        // + 8 = 9 bytes, 16400 make 1 + 2050 = 2051. Zero means no filter and black pixels.
        const std::string row(1 + (w + 7) / 8, '\0');
        for (uint32_t y = 0; y < h; ++y) zip.Write(row.data(), row.size());
    }
    std::string data(packed.GetLength(), '\0');
    packed.CopyTo(data.data(), data.size());
    // The length counts the body alone, while the checksum covers the type and the body. A decoder
    // that checks either would reject the file if the two were mixed up.
    auto chunk = [](const std::string& type, const std::string& body) {
        const std::string typed = type + body;
        return be32(uint32_t(body.size())) + typed + be32(crc32Of(typed));
    };
    // Thirteen bytes in all: the two sides, bit depth 1, colour type 0 for grey, then compression,
    // filter and interlace methods, all 0.
    const std::string header = be32(w) + be32(h) + std::string{1, 0, 0, 0, 0};
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", data) +
                            chunk("IEND", "");
    wxFileOutputStream out(path);
    out.Write(png.data(), png.size());
}

class EditorInsert : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler list is global to the process and outlives a test, so the handler is added
        // only when it is not there yet.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        folder = wxFileName::CreateTempFileName("editorinsert");
        // CreateTempFileName leaves an empty file behind. It has to go before a directory can be
        // made under the same name.
        wxRemoveFile(folder);
        wxFileName::Mkdir(folder);
        // The global application object is swapped before the editor exists and put back in
        // TearDown, so file dialogs end up at app for the whole life of the editor.
        saved = vesk::getGlobal<CApp>();
        vesk::getGlobal<CApp>() = app;
        doc->setContentBox(CRectD(0, 0, 400, 300));
        frame = new wxFrame(nullptr, wxID_ANY, "editor", wxPoint(0, 0), wxSize(500, 500));
        editor = new CCountingEditor(frame, wxID_ANY, wxPoint(0, 0), wxSize(420, 420), nullptr, wxBORDER_NONE);
        editor->setDocument(doc);
        frame->Show();
        vesk::test::pumpEvents([] { return false; }, 30, true);
    }
    void TearDown() override {
        frame->Destroy();
        vesk::test::pumpUntilQuiet(true);
        vesk::getGlobal<CApp>() = saved;
        wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    }
    wxString picture(const char* name, int w, int h) {
        const wxString path = folder + "/" + name;
        wxImage image(w, h);
        image.SetRGB(wxRect(0, 0, w, h), 200, 30, 30);
        EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
        return path;
    }
    // Sends the command straight to the editor's handler and returns after it has run, so the
    // callers check the result without pumping events.
    void command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        editor->GetEventHandler()->ProcessEvent(event);
    }
    // Needs at least one recorded operation, as the pointer from getUndoOperation is used
    // unchecked.
    wxString undoName() { return editor->getHistory()->getUndoOperation()->getName(); }

    vesk::P<CAnsweringApp> app = vesk::create<CAnsweringApp>();
    vesk::P<CApp> saved;
    wxString folder;
    vesk::P<CGraphicContainer> doc = vesk::create<CGraphicDocument>();
    wxFrame* frame = nullptr;
    CCountingEditor* editor = nullptr;
};

TEST_F(EditorInsert, ImagesLandOnFreePlacesOrTheirCornerAndCtrlIAsksForAFile) {
    const wxBitmap bitmap(wxImage(40, 20));
    // A place of -1, -1 asks for a free one. The first image is centred on (35, 35); the second
    // finds that centre taken and moves on by (10, 10) to (45, 45).
    const auto first = editor->insertImage(-1, -1, true, &bitmap);
    const auto second = editor->insertImage(-1, -1, true, &bitmap);
    ASSERT_TRUE(first && second);
    EXPECT_NEAR(first->getCenter().x, 35, 1e-9);
    EXPECT_NEAR(first->getCenter().y, 35, 1e-9);
    EXPECT_NEAR(second->getCenter().x, 45, 1e-9);
    EXPECT_NEAR(second->getCenter().y, 45, 1e-9);
    EXPECT_NEAR(second->getSize().x, 120, 1e-9);  // 0.3 of the content box
    EXPECT_NEAR(second->getSize().y, 90, 1e-9);
    EXPECT_EQ(editor->getSelection(), (std::vector<vesk::P<CGraphicElement>>{second}));
    EXPECT_EQ(undoName(), "Add Image");
    // With a real place the image's top left corner goes there, and with false as third argument
    // the selection stays on the second image.
    const auto cornered = editor->insertImage(10, 10, false, &bitmap);
    EXPECT_NEAR(cornered->getBoundingRect().x, 10, 1e-9);
    EXPECT_NEAR(cornered->getBoundingRect().y, 10, 1e-9);
    EXPECT_EQ(editor->getSelection(), (std::vector<vesk::P<CGraphicElement>>{second})) << "not selected";

    // Ctrl+I: no menu shows it, the key posts the command; a cancelled dialog inserts nothing.
    const int count = doc->getCount();
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = 'I';
    key.m_controlDown = true;
    editor->GetEventHandler()->ProcessEvent(key);
    // The key handler only posts the command, so the dialog comes up while events are pumped and
    // not inside ProcessEvent.
    vesk::test::pumpEvents([] { return false; }, 30, true);
    EXPECT_EQ(doc->getCount(), count);
    // One recorded context and an unchanged count together show that the dialog was opened and its
    // cancelling respected.
    ASSERT_EQ(app->contexts.size(), 1u);
    EXPECT_EQ(app->contexts[0], "graphics");

    app->answers = {picture("red.png", 40, 20)};
    editor->GetEventHandler()->ProcessEvent(key);
    vesk::test::pumpEvents([] { return false; }, 30, true);
    ASSERT_EQ(doc->getCount(), count + 1);
    // New elements go to the end of the document, so the old count is the index of the new one.
    auto* image = dynamic_cast<CGraphicImage*>(doc->getElement(count).get());
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->getBitmap());
    EXPECT_EQ(image->getBitmap()->GetWidth(), 40);
    EXPECT_EQ(image->getName(), "red.png");
    // Before any context menu the command's place is the document origin; the picture's shape is kept.
    EXPECT_NEAR(image->getBoundingRect().x, 0, 1e-9);
    EXPECT_NEAR(image->getSize().x / image->getSize().y, 2, 1e-9);
    EXPECT_EQ(editor->getFolder(0).GetFullPath(), wxFileName::DirName(folder).GetFullPath());
}

// Two scalings meet here. The bitmap shrinks by 3000 / 4000 = 0.75 to 3000 x 1500, and the element
// keeps its width of 100 while its height becomes 100 * 1500 / 3000 = 50.
TEST_F(EditorInsert, ABigPictureIsStoredWithin3000AndTheElementKeepsItsShape) {
    auto image = vesk::create<CGraphicImage>();
    image->setSize(100, 100);
    image->setCenter(100, 100);
    doc->addElement(image);
    editor->setSelection({image}, true);
    app->answers = {picture("wide.png", 4000, 2000)};
    command(CEditor::kEdit);
    ASSERT_TRUE(image->getBitmap());
    EXPECT_EQ(image->getBitmap()->GetWidth(), 3000);
    EXPECT_EQ(image->getBitmap()->GetHeight(), 1500);
    EXPECT_NEAR(image->getSize().x, 100, 1e-9);
    EXPECT_NEAR(image->getSize().y, 50, 1e-9);
    EXPECT_EQ(undoName(), "Change Image");
    // A single undo has to take back both the picture and the new height.
    editor->undo();
    // After the undo either no bitmap at all or an invalid one is accepted.
    EXPECT_FALSE(image->getBitmap() && image->getBitmap()->IsOk());
    EXPECT_NEAR(image->getSize().y, 100, 1e-9);
}

TEST_F(EditorInsert, PicturesNamingTooManyPixelsAreRefusedBeforeDecoding) {
    auto image = vesk::create<CGraphicImage>();
    image->setSize(100, 100);
    doc->addElement(image);
    editor->setSelection({image}, true);
    const wxString huge = folder + "/huge.png";
    // 16400 * 16400 is 268,960,000 pixels against 268,435,456 for 2^28. The rows are all zero, so
    // the file still packs small.
    writeBlackPng(huge, 16400, 16400);  // 2^28 and a little more
    // Both ways of loading a picture go through the same checks, so each file is tried once as an
    // element's picture and once as a background.
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"an element's picture", [&] { command(CEditor::kEdit); }},
        {"a background", [&] { command(CEditor::kEditBackground); }},
    };
    // A header naming the largest sides a PNG can (their product overflows a signed count).
    const wxString widest = folder + "/widest.png";
    {
        // Signature, header chunk and four zero bytes for the checksum, with no image data. Read
        // as signed 32-bit numbers both sides would be -1 and their product 1, which would pass a
        // plain upper limit on the pixel count.
        const unsigned char header[33] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 8, 2, 0, 0, 0, 0, 0, 0, 0};
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the editor opens it.
        std::ofstream(widest.ToStdString(), std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof header);
    }
    for (const wxString& file : {huge, widest})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + file.ToStdString());
            // Compared as a difference because the counter runs on through all four combinations;
            // the check after the loop expects 4.
            const int errors = editor->pictureErrors;
            app->answers = {file};
            c.run();
            EXPECT_EQ(editor->pictureErrors, errors + 1);
            // The image was put straight into the document and not through the editor, so an entry
            // in the history could only come from the refused picture.
            EXPECT_FALSE(editor->getHistory()->canUndo());
            EXPECT_EQ(doc->getCount(), 1);
        }
    // An ordinary picture of the same kind loads.
    const wxString small = folder + "/small.png";
    // Shows that the refusals were about size: the same writer with 64 x 32 pixels gives a file
    // that loads and adds a background to the one image.
    writeBlackPng(small, 64, 32);
    app->answers = {small};
    command(CEditor::kEditBackground);
    EXPECT_EQ(editor->pictureErrors, 4);
    EXPECT_EQ(doc->getCount(), 2);
}

TEST_F(EditorInsert, AReflectionHangsBelowTheSelection) {
    auto a = box(10, 20, 100, 40);
    doc->addElement(a);
    editor->setSelection({a}, true);
    // The mirror starts at the lower edge of the selection, 20 + 40 = 60, and takes its left edge
    // and its width of 100. It is 10 high and becomes the selection.
    const auto mirror = editor->insertReflection(true);
    ASSERT_TRUE(mirror);
    EXPECT_EQ(mirror->getType(), GT_MIRROR);
    const CRectD r = mirror->getBoundingRect();
    EXPECT_NEAR(r.x, 10, 1e-9);
    EXPECT_NEAR(r.y, 60, 1e-9);
    EXPECT_NEAR(r.width, 100, 1e-9);
    EXPECT_NEAR(r.height, 10, 1e-9);
    EXPECT_EQ(editor->getSelection(), (std::vector<vesk::P<CGraphicElement>>{mirror}));
    EXPECT_EQ(undoName(), "Create reflection");
}

// Fills every new element as a dialog would, or cancels.
class CFillingListener : public IEditorListener {
public:
    // Setting handled tells the editor that the dialog was dealt with. A null result then stands
    // for cancelling, and an operation for changes that belong to the new element.
    vesk::P<COperation> onEditElement(CGraphicElement* element, bool& handled) override {
        handled = true;
        kinds.push_back(element->getType());
        if (cancel) return nullptr;
        return vesk::create<COperationSetModified>(nullptr, "", true);
    }
    bool cancel = true;
    std::vector<int> kinds;
};

TEST_F(EditorInsert, ElementsFilledInTheirDialogLandOnTheirPlacesCancelledOnesNowhere) {
    CFillingListener listener;
    editor->setListener(&listener);
    // Kept as callables so the same four insertions run twice, first cancelled and then accepted.
    const std::vector<std::function<vesk::P<CGraphicElement>()>> inserts = {
        [&] { return editor->insertText(-1, -1, true); },
        [&] { return editor->insertShape(-1, -1, true, 0, nullptr); },
        [&] { return editor->insertTextCircle(-1, -1, true); },
        [&] { return editor->insertAnimation(-1, -1, true); },
    };
    for (const auto& insert : inserts) EXPECT_FALSE(insert());
    // The kinds are recorded before the cancelling, so this proves that each insertion did reach
    // the dialog although nothing was added.
    EXPECT_EQ(listener.kinds, (std::vector<int>{GT_TEXT, GT_SHAPE, GT_TEXT_CIRCLE, GT_ANIMATION}));
    EXPECT_EQ(doc->getCount(), 0);
    EXPECT_FALSE(editor->getHistory()->canUndo());

    listener.cancel = false;
    struct Want {
        const char* label;
        CPointD centre, size;
    };
    // The shape finds the text's centre taken and moves on by (10, 10).
    const Want wants[] = {
        {"Add Text", {60, 35}, {120, 20}},
        {"Add shape", {70, 45}, {120, 90}},
        {"Add Circular Text", {200, 150}, {90, 90}},
        {"Add Animation", {35, 35}, {120, 90}},
    };
    // The order matters, as the elements stay in the document. The animation still gets (35, 35),
    // because the text, shape and circular text before it have other centres.
    for (size_t i = 0; i < inserts.size(); ++i) {
        SCOPED_TRACE(wants[i].label);
        const auto e = inserts[i]();
        ASSERT_TRUE(e);
        EXPECT_TRUE(e->isModified()) << "the dialog's changes are part of the new element";
        EXPECT_NEAR(e->getCenter().x, wants[i].centre.x, 1e-9);
        EXPECT_NEAR(e->getCenter().y, wants[i].centre.y, 1e-9);
        EXPECT_NEAR(e->getSize().x, wants[i].size.x, 1e-9);
        EXPECT_NEAR(e->getSize().y, wants[i].size.y, 1e-9);
        EXPECT_EQ(undoName(), wants[i].label);
        EXPECT_EQ(editor->getSelection(), (std::vector<vesk::P<CGraphicElement>>{e}));
    }
    // A table needs no dialog.
    const auto table = editor->insertNewTable(-1, -1, true);
    ASSERT_TRUE(table);
    EXPECT_NEAR(table->getSize().y, 45, 1e-9);
    EXPECT_EQ(undoName(), "Add Table");
    // The listener lives on this function's stack while the editor lasts until TearDown, so it is
    // detached before it goes out of scope.
    editor->setListener(nullptr);
}

// The text dialog's stand-in types its text into the new text element.
class CTypingListener : public IEditorListener {
public:
    vesk::P<COperation> onEditElement(CGraphicElement* element, bool& handled) override {
        handled = true;
        // The text is set directly on the element, before the editor gets the operation back and
        // settles the size of the box.
        if (auto* text = dynamic_cast<CGraphicText*>(element)) text->setText(typed, false);
        return vesk::create<COperationSetModified>(nullptr, "", true);
    }
    wxString typed;
};

// A new text's box takes its text as typed: a short line's width and height, a line wider than the
// content wrapped at the content's width, and a box near the corner kept inside the content.
TEST_F(EditorInsert, ANewTextsBoxFitsTheTextTyped) {
    CTypingListener listener;
    editor->setListener(&listener);
    const wxString shortLine = "Holiday";
    wxString longLine;
    for (int i = 0; i < 4; ++i) longLine << "A caption far too long for one line of the page goes on and on. ";
    // Measures on an element outside the document with the editor's own mode and zoom. The
    // expected sizes thus follow the fonts of the machine and are not fixed numbers.
    const auto measured = [&](const wxString& text, double width) {
        CGraphicText alone;
        alone.setText(text, false);
        return alone.measureText(editor->getRulerParam() ? editor->getRulerParam()->mode : 0, editor->getZoom(), width);
    };
    const CPointD oneLine = measured(shortLine, 400);
    // Conditions for the cases below: a line as wide as the starting box could not show that the
    // box was fitted.
    ASSERT_GT(oneLine.x, 5);
    ASSERT_LT(oneLine.x, 100) << "the short line is narrower than the 120 units a new text starts with";
    const struct {
        const char* label;
        wxString text;
        double x, y;
        double width, height;
    } cases[] = {
        {"a short line", shortLine, -1, -1, oneLine.x * 1.04 + 1, oneLine.y * 1.04 + 1},
        {"a line wider than the content", longLine, -1, -1, 400, measured(longLine, 400).y * 1.04 + 1},
        {"a short line at the corner", shortLine, 390, 295, oneLine.x * 1.04 + 1, oneLine.y * 1.04 + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        listener.typed = c.text;
        const auto e = editor->insertText(c.x, c.y, true);
        ASSERT_TRUE(e);
        EXPECT_NEAR(e->getSize().x, c.width, 1e-6);
        EXPECT_NEAR(e->getSize().y, c.height, 1e-6);
        // The third case asks for (390, 295), where the box would stick out of the 400 x 300
        // content. It must be moved inside with its size unchanged.
        const CRectD placed = e->getBoundingRect();
        EXPECT_GE(placed.x, -1e-6);
        EXPECT_GE(placed.y, -1e-6);
        EXPECT_LE(placed.x + placed.width, 400 + 1e-6);
        EXPECT_LE(placed.y + placed.height, 300 + 1e-6);
    }
    // Index 1 is the long text, as each case adds one element at the end. One and a half times the
    // height of a single line can only be passed by wrapping.
    EXPECT_GT(doc->getElement(1)->getSize().y, 1.5 * (oneLine.y * 1.04 + 1)) << "the long line wraps";
    editor->setListener(nullptr);
}

TEST_F(EditorInsert, InsertCommandsPlaceAtTheContextMenusPointOrBeforeAnyAtTheOrigin) {
    CFillingListener listener;
    listener.cancel = false;
    editor->setListener(&listener);
    // documentToScreen is used below to find the menu's point, so the transform is brought up to
    // date first.
    editor->updateTransform();
    struct Case {
        int id;
        // The two cases with false come first in the table, because they check the place used
        // before any menu has been built.
        bool afterMenu;
        CPointD topLeft;
    };
    // (120, 80) is where the menu was opened; a circular text takes its place from the area it lies in.
    const Case cases[] = {
        {CEditor::kAddText, false, {0, 0}},
        {CEditor::kAddShape, false, {0, 0}},
        {CEditor::kAddText, true, {120, 80}},
        {CEditor::kAddShape, true, {120, 80}},
        {CEditor::kAddTable, true, {120, 80}},
        {CEditor::kAddTextCircle, true, {200 - 45, 150 - 45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        if (c.afterMenu) {
            const CPointD p = editor->documentToScreen(CPointD(120, 80));
            wxMenu menu;
            // Building the menu is enough to set the place; it is never shown, and the command is
            // sent by hand afterwards.
            editor->buildContextMenu(&menu, int(std::lround(p.x)), int(std::lround(p.y)), true);
        }
        const int before = doc->getCount();
        command(c.id);
        ASSERT_EQ(doc->getCount(), before + 1);
        const CRectD r = doc->getElement(doc->getCount() - 1)->getBoundingRect();
        // The menu takes whole pixels, so (120, 80) comes back slightly off. The origin involves
        // no rounding and is checked exactly.
        const double tolerance = c.afterMenu ? 1.0 : 1e-9;  // a pixel of the menu's position
        EXPECT_NEAR(r.x, c.topLeft.x, tolerance);
        EXPECT_NEAR(r.y, c.topLeft.y, tolerance);
    }
    editor->setListener(nullptr);
}

TEST_F(EditorInsert, UseAsBackgroundCoversTheBoxInOneStep) {
    doc->setContentBox(CRectD(0, 0, 720, 576));
    auto old = box(0, 0, 720, 576);
    old->addTag("background");
    doc->addElement(old);
    auto other = box(300, 300, 20, 20);
    doc->addElement(other);
    // To cover 720 x 576 a picture of 100 x 50 needs the larger of the ratios 7.2 and 11.52, which
    // gives 1152 x 576. The overhang is shared equally, so the centre stays at 360.
    auto image = vesk::create<CGraphicImage>(wxBitmap(wxImage(100, 50)), CRectD(10, 10, 100, 50));
    doc->addElement(image);
    editor->setSelection({image}, true);
    command(5206);
    // The image turns into the background at index 0 and the old background goes, so three
    // elements become two.
    ASSERT_EQ(doc->getCount(), 2);
    const auto background = doc->getElement(0);
    EXPECT_TRUE(background->hasTag("background"));
    EXPECT_EQ(doc->getElement(1), vesk::P<CGraphicElement>(other));
    EXPECT_NEAR(background->getSize().x, 1152, 1e-9);
    EXPECT_NEAR(background->getSize().y, 576, 1e-9);
    EXPECT_NEAR(background->getCenter().x, 360, 1e-9);
    EXPECT_EQ(background->getName(), "<Background>");
    EXPECT_EQ(editor->getSelection(), (std::vector<vesk::P<CGraphicElement>>{background}));
    editor->undo();
    // One undo must bring back the old background, the order and the count, and leave the history
    // empty.
    EXPECT_EQ(doc->getCount(), 3);
    EXPECT_EQ(doc->getElement(0), vesk::P<CGraphicElement>(old));
    EXPECT_FALSE(editor->getHistory()->canUndo()) << "one step";

    // Loading a background from a file replaces the old one and lies behind everything.
    app->answers = {picture("back.png", 360, 144)};
    command(CEditor::kEditBackground);
    ASSERT_EQ(doc->getCount(), 3);
    EXPECT_TRUE(doc->getElement(0)->hasTag("background"));
    EXPECT_NE(doc->getElement(0), vesk::P<CGraphicElement>(old));
    // Here the ratios are 720 / 360 = 2 and 576 / 144 = 4. The larger wins, giving 1440 x 576.
    EXPECT_NEAR(doc->getElement(0)->getSize().x, 1440, 1e-9);
    EXPECT_NEAR(doc->getElement(0)->getSize().y, 576, 1e-9);
    // Backgrounds remember their folder under index 1, apart from the pictures, which use index 0.
    EXPECT_EQ(editor->getFolder(1).GetFullPath(), wxFileName::DirName(folder).GetFullPath());
    command(CEditor::kClearBackground);
    EXPECT_EQ(doc->getCount(), 2);
}

TEST_F(EditorInsert, ArrangeModesMoveAndScaleOnTheirAxes) {
    struct Case {
        int mode;
        CRectD a, b;  // the two elements afterwards
        bool records;
    };
    // Its centre is (250, 130) and that of the selection (35, 25), so mode 0 shifts both boxes by
    // (215, 105). Modes 1 and 2 do this on the vertical or the horizontal axis alone. Mode 3
    // scales by 100 / 50 = 2 and 60 / 30 = 2, which also doubles the gaps; modes 4 and 5 do so on
    // one axis.
    const CRectD area(200, 100, 100, 60);
    // The selection: (10, 10, 20, 10) and (40, 30, 20, 10), so S = (10, 10, 50, 30).
    const Case cases[] = {
        {0, {225, 115, 20, 10}, {255, 135, 20, 10}, true},
        {1, {10, 115, 20, 10}, {40, 135, 20, 10}, true},
        {2, {225, 10, 20, 10}, {255, 30, 20, 10}, true},
        {3, {200, 100, 40, 20}, {260, 140, 40, 20}, true},
        {4, {10, 100, 20, 20}, {40, 140, 20, 20}, true},
        {5, {200, 10, 40, 10}, {260, 30, 40, 10}, true},
        {9, {10, 10, 20, 10}, {40, 30, 20, 10}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        while (doc->getCount() > 0) doc->removeElement(doc->getElement(0));
        // Each case starts with an empty history, so canUndo speaks for this mode alone. Mode 9
        // changes nothing and must leave no entry.
        editor->clearHistory();
        auto a = box(10, 10, 20, 10), b = box(40, 30, 20, 10);
        doc->addElement(a);
        doc->addElement(b);
        editor->setSelection({a, b}, true);
        editor->arrangeSelection(c.mode, area);
        for (const auto& [e, want] : {std::pair{a, c.a}, std::pair{b, c.b}}) {
            const CRectD r = e->getBoundingRect();
            EXPECT_NEAR(r.x, want.x, 1e-9);
            EXPECT_NEAR(r.y, want.y, 1e-9);
            EXPECT_NEAR(r.width, want.width, 1e-9);
            EXPECT_NEAR(r.height, want.height, 1e-9);
        }
        EXPECT_EQ(editor->getHistory()->canUndo(), c.records);
    }
}

TEST_F(EditorInsert, AFlatSelectionKeepsItsFlatAxisWhenFittedOrResized) {
    // A horizontal line: no height, so the height ratio is undefined.
    auto line = box(10, 50, 100, 0);
    doc->addElement(line);
    editor->setSelection({line}, true);
    // The width doubles, 200 / 100, but 80 / 0 is no usable ratio. The vertical axis is therefore
    // left alone, with y still at 50 and not at the area's top.
    editor->arrangeSelection(3, CRectD(0, 0, 200, 80));
    CRectD r = line->getBoundingRect();
    EXPECT_NEAR(r.x, 0, 1e-9);
    EXPECT_NEAR(r.width, 200, 1e-9);
    EXPECT_NEAR(r.y, 50, 1e-9);
    EXPECT_NEAR(r.height, 0, 1e-9);
    EXPECT_FALSE(std::isnan(line->getCenter().y));

    // Unlike the fitting above, this moves the line to the rectangle's y of 70, while the height
    // stays 0.
    editor->moveResizeSelection(CRectD(20, 70, 50, 30));
    r = line->getBoundingRect();
    EXPECT_NEAR(r.x, 20, 1e-9);
    EXPECT_NEAR(r.width, 50, 1e-9);
    EXPECT_NEAR(r.y, 70, 1e-9);
    EXPECT_NEAR(r.height, 0, 1e-9);
    EXPECT_EQ(undoName(), "Move or Resize");
}

TEST_F(EditorInsert, WhileReadOnlyNoCommandChangesThePage) {
    auto old = box(0, 0, 400, 300);
    old->addTag("background");
    doc->addElement(old);
    auto image = vesk::create<CGraphicImage>(wxBitmap(wxImage(100, 50)), CRectD(10, 10, 100, 50));
    doc->addElement(image);
    editor->setSelection({image}, true);
    editor->setReadOnly(true);
    // Two files stand ready, so a dialog that did open would get an answer and its picture would
    // show up in the count.
    app->answers = {picture("red.png", 40, 20), picture("back.png", 40, 20)};
    for (int id : {int(CEditor::kAddImage), int(CEditor::kAddTable), int(CEditor::kEditBackground),
                   int(CEditor::kClearBackground), 5206, int(CEditor::kClear), int(CEditor::kEdit),
                   int(CEditor::kMirrorForSelection), int(CEditor::kFirstArrangeEntry)})
        command(id);
    // The tool button arrives as another event type than the menu commands, so this way in is
    // tested on its own.
    wxCommandEvent tool(wxEVT_BUTTON, CEditor::kAddImage);
    editor->GetEventHandler()->ProcessEvent(tool);
    EXPECT_EQ(doc->getCount(), 2);
    EXPECT_FALSE(editor->getHistory()->canUndo());
    EXPECT_EQ(app->answers.size(), 2u) << "no file dialog opened";
    for (int id : {int(CEditor::kAddImage), int(CEditor::kEditBackground), int(CEditor::kClear), int(CEditor::kEdit)})
        EXPECT_FALSE(editor->isCommandEnabled(id)) << id;

    editor->setReadOnly(false);
    // The same event now works, which shows that read-only mode was what held it back before.
    editor->GetEventHandler()->ProcessEvent(tool);
    EXPECT_EQ(doc->getCount(), 3) << "the tool button inserts an image";
}

TEST_F(EditorInsert, AnAnimationFileThatLoadsNothingGivesNoChange) {
    for (const char* name : {"broken.gif", "broken.zip"}) {
        SCOPED_TRACE(name);
        const wxString path = folder + "/" + name;
        // The temporary stream is closed at the end of the statement, so all 16 bytes are on disk
        // before the editor reads the file.
        wxFileOutputStream(path).Write("not an animation", 16);
        app->answers = {path};
        EXPECT_FALSE(editor->insertAnimation(-1, -1, true));
        // An emptied list proves that the dialog was asked and the file was picked, so the null
        // result comes from the loading and not from a cancelled dialog.
        EXPECT_TRUE(app->answers.empty()) << "the file was offered";
    }
    EXPECT_EQ(doc->getCount(), 0);
    EXPECT_FALSE(editor->getHistory()->canUndo());
}

}  // namespace
