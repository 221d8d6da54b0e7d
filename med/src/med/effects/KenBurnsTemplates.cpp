/*
 * Reads and writes lists of named Ken Burns movements as XML and shows them as picture tiles. The
 * tile list joins two loaders: the built-in one, which the application object reads from the skin
 * folder once and shares, and the user's own, which the list loads when built and saves when
 * destroyed. Row numbers run through the built-in templates first, so a user entry is reached by
 * subtracting the built-in count. Adding or removing touches the user loader alone, sets the
 * changed flag that the destructor looks at, and rebuilds pictures, tile size and accessible name
 * through refreshRows().
 */
#include "med/effects/KenBurnsTemplates.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "common/components/wx/Accessible.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "vesk/Exception.h"
#include "wxutil/Utils.h"

namespace med {

namespace {

const char* const kFileName = "kenburns_effects.xml";

// The list's destructor calls this, and an exception leaving a destructor would end the program,
// so a failure to reach or use the application object is swallowed.
void logError(const wxString& text) {
    try {
        if (const auto& app = vesk::getGlobal<CDivadAvidavApp>()) app->logError(text);
    } catch (...) {
    }
}

// The size asked for matches the image list's cells, 48 pixels scaled for the screen. On failure
// the result is an invalid bitmap, which refreshRows() turns into image -1.
wxBitmap templateImage(const wxString& name) {
    try {
        const int side = scaleForDpi(48);
        const auto bitmap = vesk::getGlobal<CSkinManager>()->loadBitmap(name, false, false, wxSize(side, side));
        if (bitmap) return bitmap->getBitmap();
    } catch (...) {
        // A missing skin picture leaves the tile without an image.
    }
    return wxBitmap();
}

}  // namespace

void CKenBurnsEffectListLoaderItem::read(const wxXmlNode* effect) {
    m_textId = fromWx(effect->GetAttribute("textid"));
    m_text = fromWx(effect->GetAttribute("text"));
    m_img = fromWx(effect->GetAttribute("img"));
    m_params->readXml(effect);
}

void CKenBurnsEffectListLoaderItem::write(wxXmlNode* effect) const {
    wxutil::setXmlProperty(effect, "textid", toWx(m_textId));
    wxutil::setXmlProperty(effect, "text", toWx(m_text));
    wxutil::setXmlProperty(effect, "img", toWx(m_img));
    m_params->writeXml(effect);
}

void CKenBurnsEffectListLoader::load(const wxFileName& file) {
    m_items.clear();
    if (!file.FileExists()) return;
    wxXmlDocument document;
    {
        // Keeps wxWidgets from reporting a malformed file to the user; the block ends the silence
        // before the templates are read.
        wxLogNull quiet;
        if (!document.Load(file.GetFullPath(), "UTF-8") || !document.GetRoot()) return;
    }
    // The root's own name is not checked; the templates are looked for in its "effects" child.
    const wxXmlNode* effects = wxutil::findXmlChild(document.GetRoot(), "effects");
    if (!effects) return;
    for (const wxXmlNode* child = effects->GetChildren(); child; child = child->GetNext()) {
        // Whitespace and comments between the elements are nodes too and are passed over here.
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "effect") continue;
        auto item = vesk::create<CKenBurnsEffectListLoaderItem>();
        try {
            item->read(child);
        } catch (const vesk::CParseError&) {
            break;
        }
        // Reached after a complete read, so a half-filled template does not enter the list.
        m_items.push_back(item);
    }
}

bool CKenBurnsEffectListLoader::save(const wxFileName& file) const {
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "divadavidav");
    wxXmlDocument document;
    // The document now owns the root and, through it, the nodes appended below, so the early
    // returns need no delete.
    document.SetRoot(root);
    auto* effects = wxutil::appendXmlChild(root, new wxXmlNode(wxXML_ELEMENT_NODE, "effects"));
    for (const auto& item : m_items) item->write(wxutil::appendXmlChild(effects, new wxXmlNode(wxXML_ELEMENT_NODE, "effect")));
    const wxString target = file.GetFullPath();
    // The same folder means the same volume, so the rename need not fall back on copying.
    const wxString temporary = target + ".tmp";
    wxLogNull quiet;
    if (!document.Save(temporary, 1)) {
        // A write that breaks off can leave part of the temporary file behind.
        if (wxFileExists(temporary)) wxRemoveFile(temporary);
        return false;
    }
    if (!wxRenameFile(temporary, target, true)) {
        wxRemoveFile(temporary);
        return false;
    }
    return true;
}

void CKenBurnsEffectListLoader::removeAt(int index) {
    if (index >= 0 && index < getCount()) m_items.erase(m_items.begin() + index);
}

// The tile size passed to the base is provisional; refreshRows() at the end replaces it once both
// loaders are filled and the names can be measured.
CKenBurnsEffectList::CKenBurnsEffectList(wxWindow* parent, wxWindowID id, const wxFileName& userFile)
    : CTileGrid(parent, id, wxSize(scaleForDpi(48) + scaleForDpi(5), scaleForDpi(48) + scaleForDpi(5))),
      m_user(vesk::create<CKenBurnsEffectListLoader>()),
      m_userFile(userFile) {
    m_images = std::make_unique<wxImageList>(scaleForDpi(48), scaleForDpi(48), true);
    m_toolTip = vesk::create<common::components::wx::CTrackingToolTip>(this);
    vesk::P<CDivadAvidavApp> app;
    try {
        app = vesk::getGlobal<CDivadAvidavApp>();
    } catch (...) {
    }
    if (app) m_builtIn = app->getKenBurnsTemplates();
    if (!m_builtIn) m_builtIn = vesk::create<CKenBurnsEffectListLoader>();
    // A file given by the caller wins. With neither a file nor an application the name stays
    // invalid, and the destructor then saves nothing.
    if (!m_userFile.IsOk() && app) m_userFile = wxFileName(app->getUserDataDir().GetPath(), kFileName);
    if (m_userFile.IsOk() && m_userFile.FileExists()) m_user->load(m_userFile);
    setImageList(m_images.get());
    // The list's one title names it for assistive tools; each tile is named under its picture.
    SetLabel(localizeWx("med.CKenBurnsEffectList.effects", "Effects"));
    setTextLines(2);
    Bind(wxEVT_MOTION, &CKenBurnsEffectList::onMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &CKenBurnsEffectList::onMotion, this);
    for (auto type : {wxEVT_LIST_ITEM_SELECTED, wxEVT_LIST_ITEM_DESELECTED})
        Bind(type, [this](wxListEvent& event) {
            nameSelection();
            event.Skip();
        });
    refreshRows();
}

// With a template called "Pan" selected the name becomes "Effects: Pan"; without a valid selection
// the tooltip text is empty and the title stands alone.
void CKenBurnsEffectList::nameSelection() {
    // The tiles are pictures: assistive tools hear the list's title and the chosen template's name.
    const wxString list = localizeWx("med.CKenBurnsEffectList.effects", "Effects");
    const wxString chosen = getToolTipText(getSelection());
    common::components::wx::setAccessibleName(this, chosen.empty() ? list : list + ": " + chosen);
}

CKenBurnsEffectList::~CKenBurnsEffectList() {
    // Saving unchanged templates would undo what another list added and saved in the meantime.
    if (!m_userFile.IsOk() || (!m_userChanged && m_userFile.FileExists())) return;
    if (!m_user->save(m_userFile))
        logError(wxString::Format("Could not save the Ken Burns templates to \"%s\"", m_userFile.GetFullPath()));
}

int CKenBurnsEffectList::getCount() const { return builtInCount() + m_user->getCount(); }

// The check matters during refreshRows(), which announces the new row count before m_rowImages is
// filled; a row asked for in between gets no image.
int CKenBurnsEffectList::OnGetItemImage(long row) const {
    return row >= 0 && size_t(row) < m_rowImages.size() ? m_rowImages[size_t(row)] : -1;
}

vesk::P<CKenBurnsParams> CKenBurnsEffectList::getParams(int row) const {
    if (row < 0 || row >= getCount()) return nullptr;
    const int b = builtInCount();
    // With 5 built-in templates, row 4 is the last built-in one and row 7 is the user's entry 2.
    return row < b ? m_builtIn->getItem(row)->getParams() : m_user->getItem(row - b)->getParams();
}

// Start and end are copied into a new movement object, so the caller's params stay separate from
// the stored template. Text id and picture name stay empty.
void CKenBurnsEffectList::addTemplate(const wxString& name, const CKenBurnsParams& params) {
    auto item = vesk::create<CKenBurnsEffectListLoaderItem>();
    item->setText(fromWx(name));
    item->getParams()->setStart(params.getStartX(), params.getStartY(), params.getStartZ());
    item->getParams()->setEnd(params.getEndX(), params.getEndY(), params.getEndZ());
    m_user->add(item);
    m_userChanged = true;
    refreshRows();
}

void CKenBurnsEffectList::removeTemplate(int row) {
    // Negative for a built-in row, which therefore cannot be removed.
    const int index = row - builtInCount();
    if (index >= 0 && index < m_user->getCount()) {
        m_user->removeAt(index);
        m_userChanged = true;
    }
    refreshRows();
}

// Rebuilds everything derived from the two loaders. m_rowImages must get exactly one entry per
// row, in row order, built-in first.
void CKenBurnsEffectList::refreshRows() {
    m_images->RemoveAll();
    m_rowImages.clear();
    setItemCount(getCount());
    const auto add = [this](const wxString& name) {
        const wxBitmap bitmap = templateImage(name);
        // Rows without a picture add nothing to the image list, so row and image numbers drift
        // apart: picture, none, picture gives 0, -1, 1.
        m_rowImages.push_back(bitmap.IsOk() ? m_images->Add(bitmap) : -1);
    };
    for (int i = 0; i < builtInCount(); ++i) {
        const auto item = m_builtIn->getItem(i);
        // A built-in template needs both its text id and its picture; without them it shows no image.
        if (item->getTextId().isEmpty() || item->getImg().isEmpty())
            m_rowImages.push_back(-1);
        else
            add(toWx(item->getImg()));
    }
    for (int i = 0; i < m_user->getCount(); ++i) add("48x48_kenburns_usertemplate.png");
    fitTilesToNames();
    refreshTiles();
    // After a removal the selected row may stand for another template, so the name is set again.
    nameSelection();
}

// All tiles share one width, which grows from name to name and does not shrink again. At a scale
// of 1 it starts at max(53, 80) = 80 and grows in steps of 4 until the name fits or 240 is
// reached, which also ends the loop for a very long word.
void CKenBurnsEffectList::fitTilesToNames() {
    const int picture = scaleForDpi(48), pad = scaleForDpi(5);
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    const int lineHeight = dc.GetTextExtent("Xg").y;
    // Widened until each name takes two lines at most (a single word wider than the cell widens it too).
    int width = std::max(picture + pad, scaleForDpi(80));
    for (long row = 0; row < getCount(); ++row) {
        const wxString name = getToolTipText(row);
        while (width < picture * 5) {
            const auto lines = wrapWords(dc, name, width - 4, 3);
            bool fits = lines.size() <= 2;
            for (const wxString& line : lines) fits = fits && dc.GetTextExtent(line).x <= width - 4;
            if (fits) break;
            width += scaleForDpi(4);
        }
    }
    setTileSpacing(wxSize(width, picture + pad + 2 * lineHeight + 1));
}

wxString CKenBurnsEffectList::getToolTipText(long row) const {
    if (row < 0 || row >= getCount()) return wxString();
    const int b = builtInCount();
    if (row < b) {
        const auto item = m_builtIn->getItem(int(row));
        // A built-in name is looked up by its text id, with the text from the file passed along; a
        // user's name is shown as it was entered.
        return item->getTextId().isEmpty() ? toWx(item->getText()) : localizeWx(item->getTextId(), item->getText());
    }
    return toWx(m_user->getItem(int(row) - b)->getText());
}

void CKenBurnsEffectList::onMotion(wxMouseEvent& event) {
    // A leave event has no tile to look up, so it goes to the tooltip without changing the text.
    if (event.GetEventType() == wxEVT_MOTION) m_toolTip->setText(getToolTipText(hitTest(event.GetPosition())));
    m_toolTip->onMouseMessage(event);
    event.Skip();
}

// Loads on first use and keeps the result, even an empty one from a missing file, so later calls
// do not read the file again. Callers get the same loader, so a change made through it would show
// up everywhere it is used.
vesk::P<CKenBurnsEffectListLoader> CDivadAvidavApp::getKenBurnsTemplates() {
    if (!m_kenBurnsTemplates) {
        auto loader = vesk::create<CKenBurnsEffectListLoader>();
        loader->load(wxFileName(getSkinDir().GetPath(), kFileName));
        m_kenBurnsTemplates = loader;
    }
    return vesk::P<CKenBurnsEffectListLoader>::share(static_cast<CKenBurnsEffectListLoader*>(m_kenBurnsTemplates.get()));
}

}  // namespace med
