// The editor's insertions, element editing, background, arrangement and view commands.
#include <wx/app.h>
#include <wx/file.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "graphics/AnimationImage.h"
#include "graphics/Helpers.h"
#include "graphics/SkinManager.h"
#include "graphics/WxText.h"
#include "graphics/components/Editor.h"
#include "graphics/components/ModalFrame.h"
#include "vesk/gui/WindowSystem.h"

namespace graphics::components {

namespace {

// Inserts new elements, loads pictures and backgrounds, arranges and resizes the selection, and
// fills the view menu and tool bar. An insertion creates the element, gives it a size and place in
// the content box, in most cases has the user fill it through runEditDialog, and only then records
// it with one COperationNewElement, so a cancelled dialog leaves the document untouched. Changes
// to existing elements are collected in an operation or stack and passed to executeOperation;
// selection and notifications follow its success. Picture files have their header checked against
// this pixel limit before they are decoded. m_folders keeps the last used directories, entry 0 for
// pictures and animations, entry 1 for backgrounds.
constexpr int64_t kMaxPicturePixels = int64_t(1) << 28;

// These four read unsigned numbers from raw bytes in a fixed byte order, whatever the machine's
// own order is. The bytes 12 34 (hex) give 0x1234 with be16 and 0x3412 with le16. The caller must
// have two or four readable bytes at p.
uint32_t be16(const unsigned char* p) { return (uint32_t(p[0]) << 8) | p[1]; }
uint32_t be32(const unsigned char* p) { return (be16(p) << 16) | be16(p + 2); }
uint32_t le16(const unsigned char* p) { return (uint32_t(p[1]) << 8) | p[0]; }
uint32_t le32(const unsigned char* p) { return (le16(p + 2) << 16) | le16(p); }

// The pixel count a picture file's header names; -1 when the header is of no known kind or unreadable.
int64_t headerPixels(const wxString& path) {
    wxFile file;
    if (!file.Open(path)) return -1;
    unsigned char head[64] = {};
    const ssize_t n = file.Read(head, sizeof head);
    // 26 bytes reach to the end of the BMP height at offset 22, the furthest of the fixed fields
    // read below. A failed read returns a negative count and ends here too.
    if (n < 26) return -1;
    if (std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0) {
        // Sides of up to 2^32 - 1 each: their product would overflow a signed 64-bit count.
        const int64_t w = std::min<int64_t>(be32(head + 16), int64_t(1) << 31);
        // With each side capped at 2^31 the product is at most 2^62, which still fits and is far
        // above the limit, so capping cannot let a huge picture pass.
        const int64_t h = std::min<int64_t>(be32(head + 20), int64_t(1) << 31);
        return w * h;
    }
    // Sides of 16 bits can give about 4.29 billion pixels, more than a signed 32-bit number holds,
    // hence the 64-bit factor.
    if (head[0] == 'G' && head[1] == 'I' && head[2] == 'F') return int64_t(le16(head + 6)) * le16(head + 8);
    if (head[0] == 'B' && head[1] == 'M') {
        const int32_t w = int32_t(le32(head + 18)), h = int32_t(le32(head + 22));
        // A BMP height is negative when rows are stored top to bottom. The values are widened
        // before abs because -2^31 has no positive counterpart in 32 bits.
        return std::abs(int64_t(w)) * std::abs(int64_t(h));
    }
    if (head[0] == 0xFF && head[1] == 0xD8) {
        // Walk the markers to the first frame header.
        wxFileOffset at = 2;
        unsigned char m[9];
        // Each step reads the four bytes of a segment's start: 0xFF, the marker and a two-byte
        // length. A failed seek, a short read or another first byte ends the walk with -1.
        while (file.Seek(at) != wxInvalidOffset && file.Read(m, 4) == 4 && m[0] == 0xFF) {
            const int marker = m[1];
            const uint32_t length = be16(m + 2);
            // 0xC0 to 0xCF are frame headers except C4 (Huffman tables), C8 (reserved) and CC
            // (arithmetic coding), whose contents are not picture sizes.
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                if (file.Read(m, 5) != 5) return -1;
                // The five bytes after the length are the sample precision, then height and width
                // of two bytes each, so the sides start at m + 1 and m + 3.
                return int64_t(be16(m + 1)) * be16(m + 3);
            }
            // The length counts its own two bytes, so a smaller value marks a broken segment.
            if (length < 2) return -1;
            // Two marker bytes plus the length lead to the next segment: one at offset 2 with
            // length 16 is followed by one at 20.
            at += 2 + length;
        }
        return -1;
    }
    return -1;
}

// Builds a wxWidgets wildcard of the form "text|patterns|text|patterns". The replacement brings in
// the bar and the patterns as well, so a translation must keep %FORMATS% or the pairs no longer
// line up.
wxString pictureFilter() {
    wxString all = localizeWx("graphics.CGraphicImage.Files", "All valid formats %FORMATS%");
    all.Replace("%FORMATS%", "(*.png,*.jpg,*.bmp,*.gif,*.tif)|*.png;*.jpg;*.bmp;*.gif;*.tif");
    wxString any = localizeWx("graphics.CGraphicImage.AllFiles", "All files %FORMATS%");
    any.Replace("%FORMATS%", "(*.*)|*.*");
    return all + "|" + any;
}

// Handles queued events, such as repaints left by a closed file dialog, before slow loading
// starts. Any event handler may run inside this call, so callers should not rely on editor state
// read before it.
void dispatchPending() {
    if (wxTheApp)
        while (wxTheApp->Pending()) wxTheApp->Dispatch();
}

vesk::P<CApp> application() {
    auto& app = vesk::getGlobal<CApp>();
    return app;
}

// An axis on which the source has no extent keeps its place and size.
double ratioOf(double target, double source) { return source != 0 ? target / source : 1; }

}  // namespace

// Loads a picture file; one whose header names more pixels than any target can take is refused first.
static bool loadPicture(const wxString& path, wxBitmap& out) {
    // An unknown header gives -1 and passes, so TIFF files, for example, are left to the image
    // loader. The limit itself is allowed: 16384 x 16384 is exactly 2^28 pixels.
    if (headerPixels(path) > kMaxPicturePixels) return false;
    // Keeps wxWidgets' own error messages quiet until the method returns; callers show
    // showPictureError instead.
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(path, wxBITMAP_TYPE_ANY) || !image.IsOk()) return false;
    out = wxBitmap(image);
    return out.IsOk();
}

void CEditor::showPictureError() {
    wxMessageBox(localizeWx("graphics.CEditor.BitmapInvalid", "The image could not be loaded."),
                 localizeWx("graphics.CEditor.Information", "Information"), wxOK | wxCENTRE, this);
}

// ---- editing dialogs ----

vesk::P<COperation> CEditor::editImageElement(CGraphicImage* image) {
    // Builds the change without executing it. editElement runs it for an existing image,
    // fillInDialog for one being inserted, and null stands for a cancelled or failed choice.
    const auto app = application();
    if (!image || !app) return nullptr;
    wxString title = localizeWx("graphics.CGraphicImage.OpenDialog", "Open image %IMAGENAME%");
    title.Replace("%IMAGENAME%", image->getName());
    const wxArrayString files = app->showFileDialog(wxGetTopLevelParent(this), title, pictureFilter(),
                                                    m_folders[0].GetFullPath(), false, 0, "graphics");
    if (files.empty()) return nullptr;
    dispatchPending();
    const wxFileName chosen(files[0]);
    // The folder is kept and the listener told before the picture is loaded, so the next dialog
    // opens there even if this file turns out to be unreadable.
    m_folders[0] = wxFileName::DirName(chosen.GetPath());
    if (m_listener) m_listener->onFolderChanged(0, m_folders[0]);
    wxBitmap bitmap;
    if (!loadPicture(chosen.GetFullPath(), bitmap)) {
        showPictureError();
        return nullptr;
    }
    // Pictures with a side over 3000 are scaled down before they enter the document.
    if (bitmap.GetWidth() > 3000 || bitmap.GetHeight() > 3000) {
        const CPointD fitted = fitSize(CPointD(bitmap.GetWidth(), bitmap.GetHeight()), CPointD(3000, 3000));
        // Rounding can bring a very thin picture to 0 on its short side, as lround(0.3) does; max
        // lifts it to 1, since an image needs at least one pixel each way.
        wxImage scaled = bitmap.ConvertToImage();
        scaled.Rescale(std::max(1, int(std::lround(fitted.x))), std::max(1, int(std::lround(fitted.y))),
                       wxIMAGE_QUALITY_HIGH);
        bitmap = wxBitmap(scaled);
    }
    const auto doc = getDocument();
    const auto shared = vesk::P<CGraphicElement>::share(image);
    auto change = vesk::create<COperationImageChangeBitmap>(nullptr, wxString());
    // The old bitmap, name and file name are taken now, while the element still has them, and
    // stored next to the new ones.
    change->setOldBitmap(image->getBitmap());
    change->setOldName(image->getName());
    change->setOldFileName(image->getFileName());
    change->setNewBitmap(&bitmap);
    change->setNewName(chosen.GetFullName());
    change->setNewFileName(chosen);
    const CPointD size = image->getSize();
    const CPointD fitted = fitSize(CPointD(bitmap.GetWidth(), bitmap.GetHeight()), size);
    auto resize = vesk::create<COperationResize>(doc, wxString(), 0);
    // The operation takes a difference, not a size: a 100 x 100 element whose picture fits as 100
    // x 50 gets (0, -50).
    resize->setDelta(CPointD(fitted.x - size.x, fitted.y - size.y));
    auto modified = vesk::create<COperationSetModified>(doc, wxString(), true);
    auto stack =
        vesk::create<COperationStackElement>(doc, localizeWx("graphics.CGraphicImage.ChangeImage", "Change Image"));
    // The three operations are brought to one pointer type so that each gets the element and joins
    // the stack in this order.
    for (const vesk::P<COperationElement>& op :
         {vesk::P<COperationElement>(change), vesk::P<COperationElement>(resize), vesk::P<COperationElement>(modified)}) {
        op->addElement(shared);
        stack->add(op, false);
    }
    return stack;
}

// Same course as editImageElement, but the file becomes an animation and no old state is passed
// along.
vesk::P<COperation> CEditor::editAnimationElement(animation::CGraphicAnimationImage* element) {
    const auto app = application();
    if (!element || !app) return nullptr;
    wxString title = localizeWx("graphics.CGraphicImage.OpenDialog", "Open image %IMAGENAME%");
    title.Replace("%IMAGENAME%", element->getName());
    wxString all = localizeWx("graphics.CGraphicImage.Files", "All valid formats %FORMATS%");
    all.Replace("%FORMATS%", "*.zip;*.gif|*.zip;*.gif");
    wxString any = localizeWx("graphics.CGraphicImage.AllFiles", "All files %FORMATS%");
    any.Replace("%FORMATS%", "(*.*)|*.*");
    const wxArrayString files = app->showFileDialog(wxGetTopLevelParent(this), title, all + "|" + any,
                                                    m_folders[0].GetFullPath(), false, 0, "graphics");
    if (files.empty()) return nullptr;
    dispatchPending();
    const wxFileName chosen(files[0]);
    vesk::P<animation::IAnimation> loaded;
    // The extension alone picks the loader, whatever its case: gif goes to the GIF loader,
    // everything else is opened as a package.
    if (chosen.GetExt().CmpNoCase("gif") == 0) {
        auto gif = vesk::create<animation::CGIFAnimation>();
        // The GIF header is held against the pixel limit before the file is decoded. A refused or
        // failed file leaves loaded null, which the test below turns into no change.
        if (headerPixels(chosen.GetFullPath()) <= kMaxPicturePixels && gif->loadGif(chosen)) loaded = gif;
    } else {
        auto package = vesk::create<animation::CAnimation>(-1);
        if (package->loadPackage(chosen)) loaded = package;
    }
    // A file that loads as no animation gives no change.
    if (!loaded || loaded->isEmpty()) return nullptr;
    loaded->setLoop(true);
    const auto doc = getDocument();
    const auto shared = vesk::P<CGraphicElement>::share(element);
    const wxString label = localizeWx("graphics.CGraphicImage.ChangeAnimation", "Change Animation");
    auto change = vesk::create<COperationChangeAnimation>(doc, label);
    change->setAnimation(loaded);
    const CPointD size = element->getSize();
    const CPointD fitted = fitSize(CPointD(loaded->getWidth(), loaded->getHeight()), size);
    auto resize = vesk::create<COperationResize>(doc, wxString(), 0);
    // As for images, the element is resized by the difference between the fitted and the present
    // size.
    resize->setDelta(CPointD(fitted.x - size.x, fitted.y - size.y));
    auto modified = vesk::create<COperationSetModified>(doc, wxString(), true);
    auto stack = vesk::create<COperationStackElement>(doc, label);
    for (const vesk::P<COperationElement>& op :
         {vesk::P<COperationElement>(change), vesk::P<COperationElement>(resize), vesk::P<COperationElement>(modified)}) {
        op->addElement(shared);
        stack->add(op, false);
    }
    return stack;
}

// ---- insertions ----

namespace {

// Step 2 of every insertion: the user fills the new element first; its changes are not recorded.
bool fillInDialog(CEditor& editor, const vesk::P<CGraphicElement>& element) {
    // Null means the user cancelled or the kind has no dialog; callers then drop the new element,
    // and the document has not been touched.
    const auto op = editor.runEditDialog(element.get());
    if (!op) return false;
    // The element is not selected yet, so the way editElement adds its target does not work here
    // and it is added directly.
    if (auto* withElements = dynamic_cast<COperationElement*>(op.get())) withElements->addElement(element);
    if (auto* withEditor = dynamic_cast<COperationEditor*>(op.get())) withEditor->setEditor(&editor);
    // Executing the operation directly, and not through the editor, keeps it apart from the
    // insertion, which is recorded afterwards with the filled element.
    op->execute();
    return true;
}

// Coordinates of 0 or more are the top left corner. A negative one, on either axis, asks for the
// fallback, which is used as the centre instead: (0, 0) is a real position, (-1, 10) is not.
void place(CGraphicElement& e, double x, double y, const CPointD& fallback) {
    if (x >= 0 && y >= 0) e.setPosition(x, y);
    else e.setCenter(fallback.x, fallback.y);
}

// A new text's box takes its text as typed, without a wrap or the overflow line, and stays inside the
// content where it fits; a line wider than the content wraps at its width.
void fitToText(CGraphicText& text, const CRectD& area, int unitMode, double scale, bool keepTopLeft) {
    const CPointD needed = text.measureText(unitMode, scale, area.width);
    // Written with a negation so that NaN is rejected along with zero and negative sizes. An empty
    // text thus keeps its provisional box.
    if (!(needed.x > 0) || !(needed.y > 0)) return;
    // A little room: the movie's renderer may measure a letter wider than the editor.
    const double width = std::min(area.width, needed.x * 1.04 + 1), height = needed.y * 1.04 + 1;
    // Both points are read before setSize, because they describe the box the user placed.
    const CPointD topLeft = text.getPosition(), centre = text.getCenter();
    text.setSize(width, height);
    // A text set by a click grows from its top left corner, one placed automatically grows around
    // its centre. For a needed size of 100 x 20 the box becomes 105 x 21.8, if the area is wide
    // enough.
    CRectD box = keepTopLeft ? CRectD(topLeft.x, topLeft.y, width, height)
                             : CRectD(centre.x - width / 2, centre.y - height / 2, width, height);
    if (area.width > 0 && area.height > 0) {
        // Moves the box back inside: in an area from 0 to 200 a box 105 wide at x = 150 goes to
        // 95. The inner max keeps the upper bound from falling below the lower one, which
        // std::clamp requires; a box larger than the area then starts at its edge.
        box.x = std::clamp(box.x, area.x, std::max(area.x, area.x + area.width - width));
        box.y = std::clamp(box.y, area.y, std::max(area.y, area.y + area.height - height));
    }
    text.setCenter(box.x + width / 2, box.y + height / 2);
}

}  // namespace

// Supplies the editor's ruler mode, zoom and the list of texts with a size of their own to
// growTextsToFit; skip and those texts are handed over as exceptions.
bool CEditor::growTexts(CGraphicContainer& container, const CRectD& area, const CGraphicElement* skip) const {
    return growTextsToFit(container, getRulerParam() ? getRulerParam()->mode : 0, getZoom(), area, skip,
                          [this](const CGraphicElement& element) { return keepsOwnSize(element); });
}

void CEditor::setTextGrowth(const CRectD& area, const vesk::P<CGraphicElement>& skip) {
    m_textGrowthArea = area;
    m_textGrowthSkip = skip;
}

// Compares addresses, so a clone of a listed text does not count as listed.
bool CEditor::keepsOwnSize(const CGraphicElement& element) const {
    return std::any_of(m_ownSizedTexts.begin(), m_ownSizedTexts.end(),
                       [&element](const vesk::P<CGraphicElement>& own) { return own.get() == &element; });
}

// Inserts an image from the given bitmap, or from a file the user picks when there is none or it
// is invalid. Returns null when there is no document, the dialog is cancelled or the operation
// fails.
vesk::P<CGraphicElement> CEditor::insertImage(double x, double y, bool select, const wxBitmap* bitmap) {
    const auto doc = getDocument();
    if (!doc) return nullptr;
    const CRectD area = doc->getContentBox();
    auto image = vesk::create<CGraphicImage>();
    if (bitmap && bitmap->IsOk()) image->setBitmap(*bitmap);
    // This size, for instance 120 x 90 on a 400 x 300 page, is also the frame into which
    // editImageElement fits the chosen picture, so it must be set before the dialog.
    image->setSize(0.3 * area.width, 0.3 * area.height);
    place(*image, x, y, findFreePosition(CPointD(35, 35), 10));
    vesk::P<CGraphicElement> e(image);
    if (!(bitmap && bitmap->IsOk()) && !fillInDialog(*this, e)) return nullptr;
    auto ins = vesk::create<COperationNewElement>(doc, localizeWx("graphics.CEditor.AddNewImage", "Add Image"));
    ins->addElement(e);
    if (!executeOperation(ins)) return nullptr;
    // The selection changes only after the operation has put the element into the document.
    if (select) {
        clearSelection(false);
        addToSelection(e, true);
        notifyStructureChanged();
        notifySelectionChanged();
    }
    Refresh(false);
    notifyElementInserted(e.get());
    return e;
}

namespace {

// Steps 3 to 5 of an insertion.
vesk::P<CGraphicElement> record(CEditor& editor, const vesk::P<CGraphicElement>& e, const wxString& label, bool select,
                                bool notifyFirst) {
    // Shared end of the insertions: execute, select if asked, redraw, notify. notifyFirst moves
    // the insertion notice ahead of the selection change; insertTable uses that, the other callers
    // have it last.
    auto ins = vesk::create<COperationNewElement>(editor.getDocument(), label);
    ins->addElement(e);
    if (!editor.executeOperation(ins)) return nullptr;
    if (notifyFirst) editor.notifyElementInserted(e.get());
    if (select) {
        editor.clearSelection(false);
        editor.addToSelection(e, true);
        editor.notifyStructureChanged();
        editor.notifySelectionChanged();
    }
    editor.Refresh(false);
    if (!notifyFirst) editor.notifyElementInserted(e.get());
    return e;
}

}  // namespace

vesk::P<CGraphicElement> CEditor::insertAnimation(double x, double y, bool select) {
    const auto doc = getDocument();
    if (!doc) return nullptr;
    const CRectD area = doc->getContentBox();
    vesk::P<CGraphicElement> e(vesk::create<animation::CGraphicAnimationImage>());
    e->setSize(0.3 * area.width, 0.3 * area.height);
    // findFreePosition is evaluated even when x and y are usable; place() then ignores its result.
    place(*e, x, y, findFreePosition(CPointD(35, 35), 10));
    if (!fillInDialog(*this, e)) return nullptr;
    return record(*this, e, localizeWx("graphics.CEditor.AddNewAnimation", "Add Animation"), select, false);
}

vesk::P<CGraphicElement> CEditor::insertShape(double x, double y, bool select, int shapeKind, CFreeForm* freeForm) {
    const auto doc = getDocument();
    if (!doc) return nullptr;
    const CRectD area = doc->getContentBox();
    auto shape = vesk::create<CGraphicShape>(CRectD(0, 0, 0.3 * area.width, 0.3 * area.height), *wxBLACK_PEN,
                                             *wxWHITE_BRUSH);
    shape->setShapeType(shapeKind);
    // A free form is set after the shape type and before the dialog, so the user starts from it.
    if (freeForm) shape->setFreeForm(freeForm);
    vesk::P<CGraphicElement> e(shape);
    place(*e, x, y, findFreePosition(CPointD(60, 35), 10));
    if (!fillInDialog(*this, e)) return nullptr;
    return record(*this, e, localizeWx("graphics.CEditor.AddNewShape", "Add shape"), select, false);
}

// Takes a ready table and opens no dialog. The table's own size is replaced by 30 by 15 percent of
// the content box before it is recorded.
vesk::P<CGraphicElement> CEditor::insertTable(double x, double y, const vesk::P<CGraphicTable>& table, bool select) {
    const auto doc = getDocument();
    if (!doc || !table) return nullptr;
    const CRectD area = doc->getContentBox();
    table->setSize(0.3 * area.width, 0.15 * area.height);
    place(*table, x, y, findFreePosition(CPointD(60, 35), 10));
    return record(*this, table, localizeWx("graphics.CEditor.AddNewTable", "Add Table"), select, true);
}

// Gives the table its first column and row before insertTable sizes and records it.
vesk::P<CGraphicElement> CEditor::insertNewTable(double x, double y, bool select) {
    auto table = vesk::create<CGraphicTable>();
    table->insertColumns(0, 1, 50);
    table->addRow(-1);
    return insertTable(x, y, table, select);
}

vesk::P<CGraphicElement> CEditor::insertText(double x, double y, bool select) {
    const auto doc = getDocument();
    if (!doc) return nullptr;
    const CRectD area = doc->getContentBox();
    auto text = vesk::create<CGraphicText>();
    // The editor's factory must be in place before the dialog fills the text. Without one the
    // element keeps its own setting.
    if (m_textFactory) text->setRichTextBufferFactory(m_textFactory);
    // The height of 20 is provisional; fitToText replaces it once there is text to measure.
    text->setSize(0.3 * area.width, 20);
    vesk::P<CGraphicElement> e(text);
    place(*e, x, y, findFreePosition(CPointD(60, 35), 10));
    if (!fillInDialog(*this, e)) return nullptr;
    // Runs after the dialog, when there is text, and before record, so the fitted size is part of
    // the inserted element and needs no undo step of its own. The last argument repeats the test
    // in place(), so the corner stays only where the caller chose it.
    fitToText(*text, area, getRulerParam() ? getRulerParam()->mode : 0, getZoom(), x >= 0 && y >= 0);
    return record(*this, e, localizeWx("graphics.CEditor.AddNewText", "Add Text"), select, false);
}

vesk::P<CGraphicElement> CEditor::insertTextCircle(double x, double y, bool select) {
    const auto doc = getDocument();
    if (!doc) return nullptr;
    CRectD target = doc->getContentBox();
    // The point only selects a target: the first page control that contains it, else the whole
    // content box. The circle is centred in that target, not at the point.
    if (x >= 0 && y >= 0 && m_pageControls)
        for (int i = 0; i < m_pageControls->getCount(); ++i) {
            const CRectD r = m_pageControls->getElement(i)->getBoundingRect();
            if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height) {
                target = r;
                break;
            }
        }
    auto circle = vesk::create<CGraphicTextCircle>();
    if (m_textFactory) circle->setRichTextBufferFactory(m_textFactory);
    // The shorter side decides, so the circle's box is square and fits: a 200 x 100 target gives
    // 30 x 30.
    const double side = 0.3 * std::min(target.width, target.height);
    circle->setSize(side, side);
    const CPointD c = target.getCenter();
    circle->setCenter(c.x, c.y);
    vesk::P<CGraphicElement> e(circle);
    if (!fillInDialog(*this, e)) return nullptr;
    return record(*this, e, localizeWx("graphics.CEditor.AddNewTextCircle", "Add Circular Text"), select, false);
}

vesk::P<CGraphicElement> CEditor::insertReflection(bool select) {
    const auto doc = getDocument();
    if (!doc || m_selection.empty()) return nullptr;
    const CRectD s = getSelectionRect();
    // The mirror shows a document of its own that holds the selected elements.
    auto shown = vesk::create<CGraphicDocument>();
    for (const auto& e : m_selection) shown->addElement(e);
    auto mirror = vesk::create<CGraphicMirror>();
    mirror->setDocument(shown);
    mirror->setSize(s.width, 0.25 * s.height);
    // Placed directly below the selection with a quarter of its height: a selection at (10, 10) of
    // 100 x 40 gets a mirror of 100 x 10 at (10, 50).
    mirror->setPosition(s.x, s.y + s.height);
    return record(*this, mirror,
                  localizeWx("graphics.CEditor.AddMirrorForSelection", "Create reflection"), select, false);
}

// ---- selection content and background ----

void CEditor::clearSelectionContent() {
    auto op = vesk::create<COperationClearElement>(getDocument(), localizeWx("graphics.CEditor.Clear", "Clear"));
    addSelectionToOperation(op.get());
    if (!executeOperation(op)) return;
    notifyContentChanged();
    updateSelectionHandles();
}

void CEditor::convertToTextCircle() {
    // Tested again, since the command can arrive without the menu that made the same check; a
    // single element of another kind cancels the conversion for all.
    for (const auto& e : m_selection)
        if (e->getType() != GT_TEXT) return;
    auto op = vesk::create<COperationConvertToTextCircle>(
        getDocument(), localizeWx("graphics.CEditor.ConvertToTextCircle", "Convert to Circular Text"));
    addSelectionToOperation(op.get());
    if (!executeOperation(op)) return;
    Refresh(false);
    notifyStructureChanged();
}

void CEditor::clearBackground() {
    auto op = vesk::create<COperationDeleteElement>(
        getDocument(), localizeWx("graphics.CEditor.ClearBackgroundOperation", "Clear Background"));
    collectBackgroundElements(op.get());
    if (!executeOperation(op)) return;
    // The selection may still hold the deleted background, so it is emptied before the structure
    // notice goes out.
    clearSelection(true);
    notifyStructureChanged();
}

namespace {

// The copy of a picture that covers the box, centred on it.
void coverBox(CGraphicElement& e, const CRectD& box, double w, double h) {
    if (w > 0 && h > 0) {
        // The larger factor makes the picture fill the box on both axes and overhang on one. A 100
        // x 100 picture in a 200 x 100 box gets max(2, 1) = 2, so it becomes 200 x 200 and extends
        // 50 above and below.
        const double f = std::max(box.width / w, box.height / h);
        e.setSize(w * f, h * f);
    } else {
        // Without a usable picture size the element simply takes the box's size.
        e.setSize(box.width, box.height);
    }
    const CPointD c = box.getCenter();
    e.setCenter(c.x, c.y);
    // The tag, not the name, is what the context menu checks to recognise a background.
    e.addTag("background");
    e.setName(localizeWx("graphics.CEditor.Background", "<Background>"));
}

}  // namespace

vesk::P<CGraphicElement> CEditor::loadBackground(const wxBitmap* given) {
    const auto doc = getDocument();
    if (!doc) return nullptr;
    auto stack = vesk::create<COperationStackElement>(
        doc, localizeWx("graphics.CGraphicImage.ChangeBackground", "Change Background"));
    wxBitmap bitmap;
    // A valid bitmap from the caller skips the file dialog and leaves the remembered folder alone.
    if (given && given->IsOk()) {
        bitmap = *given;
    } else {
        const auto app = application();
        if (!app) return nullptr;
        wxString all = localizeWx("graphics.CEditor.Files", "All valid formats %FORMATS%");
        all.Replace("%FORMATS%", "(*.png,*.jpg,*.bmp,*.gif,*.tif)|*.png;*.jpg;*.bmp;*.gif;*.tif");
        wxString any = localizeWx("graphics.CGraphicImage.AllFiles", "All files %FORMATS%");
        any.Replace("%FORMATS%", "(*.*)|*.*");
        const wxArrayString files =
            app->showFileDialog(wxGetTopLevelParent(this), localizeWx("graphics.CEditor.OpenDialog", "Open Background Image"),
                                all + "|" + any, m_folders[1].GetFullPath(), false, 0, "graphics");
        if (files.empty()) return nullptr;
        if (!loadPicture(files[0], bitmap)) {
            showPictureError();
            return nullptr;
        }
        dispatchPending();
        // Here the folder is kept only once the picture has loaded, unlike in editImageElement.
        m_folders[1] = wxFileName::DirName(wxFileName(files[0]).GetPath());
        if (m_listener) m_listener->onFolderChanged(1, m_folders[1]);
    }
    auto del = vesk::create<COperationDeleteElement>(doc, wxString());
    // Old backgrounds are collected before the new one is added, so it cannot end up in its own
    // deletion.
    collectBackgroundElements(del.get());
    // The area of the page controls has precedence over the document's content box.
    const CRectD area = m_pageControls ? m_pageControls->getContentBox() : doc->getContentBox();
    auto image = vesk::create<CGraphicImage>();
    image->setBitmap(bitmap);
    coverBox(*image, area, bitmap.GetWidth(), bitmap.GetHeight());
    vesk::P<CGraphicElement> e(image);
    auto add = vesk::create<COperationNewElement>(doc, wxString());
    add->addElement(e);
    auto back = vesk::create<COperationFrontBack>(doc, wxString(), false);
    back->addElement(e);
    // The order matters: the old background goes, the new element enters the document, and only
    // then can it be moved to the back. As one stack, all three are undone together.
    stack->add(del, false);
    stack->add(add, false);
    stack->add(back, false);
    if (executeOperation(stack)) {
        clearSelection(false);
        addToSelection(e, true);
        notifyStructureChanged();
    }
    return e;
}

void CEditor::useAsBackground(const vesk::P<CGraphicImage>& image) {
    const auto doc = getDocument();
    if (!doc || !image) return;
    auto stack = vesk::create<COperationStackElement>(
        doc, localizeWx("graphics.CGraphicImage.ChangeBackground", "Change Background"));
    auto del = vesk::create<COperationDeleteElement>(doc, wxString());
    // The image may come from outside the document, in which case there is nothing of it to
    // delete.
    if (doc->indexOf(image) >= 0) del->addElement(image);
    collectBackgroundElements(del.get());
    // The original is deleted by this same stack, so a clone becomes the background. Nothing has
    // been executed yet if cloning fails.
    const auto copy = image->clone();
    if (!copy) return;
    const CRectD box = m_pageControls ? m_pageControls->getContentBox() : doc->getContentBox();
    const wxBitmap* bitmap = image->getBitmap();
    const bool has = bitmap && bitmap->IsOk();
    // Zeros for a missing or invalid bitmap make coverBox stretch the element to the box.
    coverBox(*copy, box, has ? bitmap->GetWidth() : 0, has ? bitmap->GetHeight() : 0);
    auto add = vesk::create<COperationNewElement>(doc, wxString());
    add->addElement(copy);
    auto back = vesk::create<COperationFrontBack>(doc, wxString(), false);
    back->addElement(copy);
    stack->add(del, false);
    stack->add(add, false);
    stack->add(back, false);
    if (!executeOperation(stack)) return;
    clearSelection(false);
    addToSelection(copy, true);
    notifyStructureChanged();
}

// ---- arrangement and properties ----

void CEditor::arrangeSelection(int mode, const CRectD& area) {
    const auto doc = getDocument();
    if (!doc || m_selection.empty()) return;
    auto stack = vesk::create<COperationStackElement>(doc, localizeWx("graphics.CEditor.Arrange", "Arrange"));
    const CRectD s = getSelectionRect();
    // Ratios and offsets are taken from the selection as a whole, so its elements keep their
    // layout relative to each other.
    const CPointD ratio(ratioOf(area.width, s.width), ratioOf(area.height, s.height));
    const CPointD ac = area.getCenter(), sc = s.getCenter();
    for (const auto& e : m_selection) {
        const CPointD c = e->getCenter();
        const CPointD size = e->getBoundingSize();
        CPointD offset, delta;
        bool resize = false;
        switch (mode) {
        // Modes 0 to 2 give each element the same offset: centred on both axes, only vertically,
        // or only horizontally. Sizes stay.
        case 0: offset = CPointD(ac.x - sc.x, ac.y - sc.y); break;
        case 1: offset = CPointD(0, ac.y - sc.y); break;
        case 2: offset = CPointD(ac.x - sc.x, 0); break;
        case 3:
        case 4:
        case 5:
            resize = true;
            // Modes 3 to 5 stretch the selection onto the area. With a selection from x = 0, 100
            // wide, and an area from x = 50, 200 wide, the ratio is 2; a centre at 25 moves to 50
            // + 25 * 2 = 100, an offset of 75, and a width of 20 grows by 20.
            offset = CPointD(area.x + (c.x - s.x) * ratio.x - c.x, area.y + (c.y - s.y) * ratio.y - c.y);
            delta = CPointD(size.x * ratio.x - size.x, size.y * ratio.y - size.y);
            // A flat selection keeps its place on the axis it has no extent on.
            if (s.width == 0) offset.x = delta.x = 0;
            if (s.height == 0) offset.y = delta.y = 0;
            // Mode 4 leaves the horizontal axis alone and mode 5 the vertical one; mode 3 uses
            // both.
            if (mode == 4) offset.x = delta.x = 0;
            if (mode == 5) offset.y = delta.y = 0;
            break;
        // continue applies to the loop over the elements, so an unknown mode adds no operation and
        // the empty stack ends the method below.
        default: continue;
        }
        auto move = vesk::create<COperationMove>(doc, wxString());
        move->addElement(e);
        move->setOffset(offset);
        stack->add(move, false);
        if (resize) {
            auto r = vesk::create<COperationResize>(doc, wxString(), 1);
            r->addElement(e);
            r->setDelta(delta);
            stack->add(r, false);
        }
    }
    if (stack->getOperationCount() == 0 || !executeOperation(stack)) return;
    notifyStructureChanged();
    updateHandlePositions();
}

void CEditor::arrangeFromEntry(int id) {
    const int index = id - kFirstArrangeEntry;
    // Ids beyond the list, which is refilled or emptied with each menu, are ignored.
    if (index < 0 || index >= int(m_assignMenuEntries.size())) return;
    // Copied by value, so the entry stays valid even if a handler called during the change
    // rebuilds the list.
    const AssignMenuEntry entry = m_assignMenuEntries[size_t(index)];
    arrangeSelection(entry.mode, entry.area);
}

// Does for a given rectangle what editMoveResize does for a typed one: centres keep their relative
// place and sizes follow the ratio.
void CEditor::moveResizeSelection(const CRectD& edited) {
    const auto doc = getDocument();
    if (!doc || m_selection.empty()) return;
    const CRectD r = getSelectionRect();
    const CPointD s(ratioOf(edited.width, r.width), ratioOf(edited.height, r.height));
    auto stack =
        vesk::create<COperationStackElement>(doc, localizeWx("graphics.CEditor.MoveOrResize", "Move or Resize"));
    for (const auto& e : m_selection) {
        const CPointD c = e->getCenter();
        CPointD moved(edited.x + (c.x - r.x) * s.x, edited.y + (c.y - r.y) * s.y);
        const CPointD b = e->getBoundingSize();
        CPointD delta(b.x * s.x - b.x, b.y * s.y - b.y);
        // A flat selection only moves on the axis it has no extent on.
        if (r.width == 0) moved.x = c.x + edited.x - r.x, delta.x = 0;
        // The comma joins both assignments under the one if. A flat line at y = 10 with a target
        // at y = 30 moves by 20, and its height delta is 0.
        if (r.height == 0) moved.y = c.y + edited.y - r.y, delta.y = 0;
        auto move = vesk::create<COperationMove>(doc, wxString());
        move->addElement(e);
        move->setOffset(CPointD(moved.x - c.x, moved.y - c.y));
        auto resize = vesk::create<COperationResize>(doc, wxString(), 1);
        resize->addElement(e);
        resize->setDelta(delta);
        stack->add(move, false);
        stack->add(resize, false);
    }
    if (!executeOperation(stack)) return;
    Refresh(false);
    notifyModified();
    updateHandlePositions();
}

void CEditor::fitPlaceholderToImage() {
    if (m_selection.empty()) return;
    // Works on the first selected element only, whatever else is selected; anything but an image
    // with a valid bitmap is left as it is.
    auto* image = dynamic_cast<CGraphicImage*>(m_selection.front().get());
    if (!image || !image->getBitmap() || !image->getBitmap()->IsOk()) return;
    const CPointD size = image->getSize();
    const CPointD fitted = fitSize(CPointD(image->getBitmap()->GetWidth(), image->getBitmap()->GetHeight()), size);
    auto op = vesk::create<COperationResize>(
        getDocument(), localizeWx("graphics.CEdit.PlaceholderFitToImage", "Fit placeholder to image"), 0);
    op->addElement(m_selection.front());
    // Shrinks or grows the frame to the fitted picture size, again given as a difference from the
    // present one.
    op->setDelta(CPointD(fitted.x - size.x, fitted.y - size.y));
    if (!executeOperation(op)) return;
    Refresh(false);
    notifyModified();
    updateHandlePositions();
}

void CEditor::zoomToSelection() {
    setZoom(1.0);
    setViewArea(getSelectionRect());
}

// ---- view menu and tool bar ----

namespace {

wxBitmap toolPicture(int id) {
    const auto& skins = vesk::getGlobal<CSkinManager>();
    const int size = vesk::gui::dpiScale(16);
    wxBitmap* icon = nullptr;
    if (skins) {
        switch (id) {
        case CEditor::kUndo: icon = skins->getScaledBitmap("16x16_Undo.png", size, size, 0); break;
        case CEditor::kRedo: icon = skins->getScaledBitmap("16x16_Redo.png", size, size, 0); break;
        case CEditor::kCut: icon = skins->getScaledBitmap("16x16_Cut.png", size, size, 0); break;
        case CEditor::kCopy: icon = skins->getScaledBitmap("16x16_Copy.png", size, size, 0); break;
        case CEditor::kPaste: icon = skins->getScaledBitmap("16x16_Paste from Clipboard.png", size, size, 0); break;
        case CEditor::kDuplicate: icon = skins->getScaledBitmap("16x16_duplicate.png", size, size, 0); break;
        case CEditor::kDelete: icon = skins->getScaledBitmap("16x16_Remove (Delete).png", size, size, 0); break;
        case CEditor::kZoomElement: icon = skins->getScaledBitmap("16x16_Zoom_Selection.png", size, size, 0); break;
        case CEditor::kToFront: icon = skins->getScaledBitmap("16_16_frontbutton.png", size, size, 0); break;
        case CEditor::kToBack: icon = skins->getScaledBitmap("16x16_backbutton.png", size, size, 0); break;
        case CEditor::kRotateLeft: icon = skins->getScaledBitmap("16x16_RotateLeft.png", size, size, 0); break;
        case CEditor::kRotateRight: icon = skins->getScaledBitmap("16x16_RotateRight.png", size, size, 0); break;
        case CEditor::kMirrorX: icon = skins->getScaledBitmap("16x16_mirror_x.png", size, size, 0); break;
        case CEditor::kMirrorY: icon = skins->getScaledBitmap("16x16_mirror_y.png", size, size, 0); break;
        case CEditor::kAcquireImage: icon = skins->getElementTypeIcon(GT_IMAGE, size, size); break;
        default: break;
        }
    }
    // An id without a picture, a missing skin manager or an unusable icon gives a blank bitmap of
    // the same scaled size, so the caller always has a valid one and the tools line up.
    return icon && icon->IsOk() && icon->GetWidth() > 0 ? *icon : wxBitmap(size, size);
}

}  // namespace

int CEditor::appendViewMenuItems(wxMenu* menu) {
    const int size = CView::appendViewMenuItems(menu);
    const auto ruler = getRulerParam();
    // In ruler mode 1 the zoom command is left out here, and appendViewTools leaves it out by the
    // same test.
    if (!menu || (ruler && ruler->mode == 1)) return size;
    auto* item = new wxMenuItem(menu, kZoomElement, getCommandLabel(kZoomElement, "F5"));
    const wxBitmap icon = toolPicture(kZoomElement);
    // As in entry(), the bitmap is set before the item joins the menu.
    item->SetBitmap(getMenuIconModifier() ? getMenuIconModifier()->modify(icon) : icon);
    menu->Append(item);
    return size;
}

void CEditor::appendViewTools(wxToolBar* bar) {
    if (!bar) return;
    // The label is also the tool's tooltip: a tool bar without text shows nothing else.
    auto tool = [&](int id) {
        const wxString label = getCommandLabel(id, wxString());
        bar->AddTool(id, label, toolPicture(id), label);
    };
    tool(kUndo);
    tool(kRedo);
    bar->AddSeparator();
    for (int id : {kCut, kCopy, kPaste, kDuplicate}) tool(id);
    bar->AddSeparator();
    tool(kDelete);
    bar->AddSeparator();
    // The base view's tools stand between Delete and the zoom tool, which shares their section.
    CView::appendViewTools(bar);
    const auto ruler = getRulerParam();
    if (!ruler || ruler->mode != 1) tool(kZoomElement);
    bar->AddSeparator();
    tool(kToFront);
    tool(kToBack);
    bar->AddSeparator();
    for (int id : {kRotateLeft, kRotateRight, kMirrorX, kMirrorY}) tool(id);
    // The same feature bit governs the acquire submenu of the context menu. wxToolBar::Realize
    // must follow the last added tool and is left to the caller.
    if (hasFeature(0x8000000)) {
        bar->AddSeparator();
        tool(kAcquireImage);
    }
}

}  // namespace graphics::components
