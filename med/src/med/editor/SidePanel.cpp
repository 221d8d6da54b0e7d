// The main window's side panel: the theme pages, the music effects and the recordings with their
// category choice, and what happens when the user works with them.
#include <algorithm>
#include <string>

#include <wx/choice.h>
#include <wx/hyperlink.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "common/components/wx/BitmapButton.h"
#include "graphics/SkinManager.h"
#include "graphics/TextElement.h"
#include "graphics/TextReplacer.h"
#include "graphics/components/ElementOperations.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/dialogs/EditTitleDialog.h"
#include "med/controls/EditorButtons.h"
#include "med/controls/ProgramMessage.h"
#include "med/editor/RecordingList.h"
#include "med/editor/SidePanel.h"
#include "med/editor/VideoEditorPanelEditor.h"
#include "med/timeline/TrackListBox.h"
#include "med/timeline/TrackListBoxSubtitleItem.h"
#include "med/effects/MusicEffects.h"
#include "med/effects/ThemeDownload.h"
#include "med/effects/ThemeList.h"
#include "med/effects/ThemeManager.h"
#include "med/effects/ThemeThumbnails.h"
#include "vesk/System.h"

namespace med {

namespace {

// The page numbers are notebook positions and depend on the order of building: build() adds the
// theme pages 0 to 2 and then the effects as page 3, and addRecordingPage() adds page 4. Another
// page in between, or fewer theme pages, would shift the tests against these constants.
constexpr int kThemePages = 3;
constexpr int kMusicEffectPage = 3;
constexpr int kRecordingPage = 4;
constexpr int kUserThemesCategory = 1;
constexpr int kThemeCategories = 10;
constexpr int kMusicEffectCategories = 9;

// A missing skin or a colour that the skin cannot deliver gives an invalid wxColour, with which
// wxWidgets windows fall back to their default colour.
wxColour paletteColour(int index) {
    const auto& skins = vesk::getGlobal<CSkinManager>();
    try {
        return skins ? skins->getColour(index) : wxColour();
    } catch (const std::exception&) {
        return wxColour();
    }
}

void skinPage(wxWindow* window) {
    if (const auto& skins = vesk::getGlobal<CSkinManager>()) skins->skinWindow(window);
}

wxPanel* makePage(wxNotebook* notebook) {
    auto* page = new wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    page->SetSizer(new wxBoxSizer(wxVERTICAL));
    return page;
}

template <class List>
void colourList(List* list) {
    list->SetForegroundColour(paletteColour(19));
    list->SetBackgroundColour(paletteColour(20));
}

wxWindow* makePanelButton(wxPanel* page, int id, const wxString& label) {
    auto* button = new CDivadAvidavButton();
    button->setButtonStyle(17);
    button->Create(page, id, label);
    page->GetSizer()->Add(button, 0, wxALL | wxALIGN_RIGHT, scaleForDpi(5));
    return button;
}

// The list's theme at a row; the "No Theme" row has none.
// A tag is stored as an XML element's name: the theme's name goes in as hexadecimal UTF-8.
const wxString kThemeNameTag = "med.theme.name.";

// Each UTF-8 byte becomes two hex digits, so "Sun" gives "med.theme.name.53756e". The cast to
// unsigned char keeps bytes from 0x80 up at two digits; a negative char would be widened and print
// as eight. Different names give different tags, so comparing tags is as good as comparing names.
wxString themeNameTag(const wxString& name) {
    wxString tag = kThemeNameTag;
    for (const char c : std::string(name.utf8_str())) tag += wxString::Format("%02x", unsigned(static_cast<unsigned char>(c)));
    return tag;
}

// With a "No Theme" row at the top the rows stand one ahead of the themes: row 1 is theme 0, and
// row 0 asks for index -1. Callers must test the result for null before they use it.
vesk::P<theme::CTheme> themeOfRow(CThemeList* list, long row) {
    if (!list || row < 0) return nullptr;
    return list->getTheme(int(list->hasNoThemeRow() ? row - 1 : row));
}

// Only themes whose file lies in the user's own themes folder are the user's: nothing else is deleted.
bool isUserTheme(const vesk::P<theme::CTheme>& theme) {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    // A null theme, such as the answer for no selection, is accepted here and counts as not the
    // user's, so callers may pass on what themeOfRow gave them.
    if (!theme || !app || !theme->getFile().IsOk()) return false;
    return isPathInside(wxFileName::DirName(theme->getFile().GetPath()), app->getUserThemesDir());
}

// Deletes without asking and without checking where the file lies: callers must have had
// isUserTheme confirm the theme first. False means that the file was not there or could not be
// deleted.
bool deleteThemeFile(const vesk::P<theme::CTheme>& theme) {
    const auto& system = vesk::getGlobal<vesk::ISystem>();
    const auto uri = system->uriFromPath(fromWx(theme->getFile().GetFullPath()));
    if (!uri || !system->fileExists(uri.get())) return false;
    return system->deleteFile(uri.get());
}

void reloadUserThemes() {
    if (const auto& app = vesk::getGlobal<CDivadAvidavApp>())
        if (const auto& users = app->getUserThemeManager()) users->load();
}

// The first character's look becomes the look of the whole text.
void unifyTextStyle(graphics::CGraphicElement& element) {
    auto* text = dynamic_cast<graphics::CGraphicText*>(&element);
    if (!text || !text->getRichTextBuffer()) return;
    wxRichTextBuffer* buffer = text->getRichTextBuffer();
    const long end = buffer->GetOwnRange().GetEnd();
    if (end <= 0) return;
    wxRichTextAttr first;
    if (!buffer->GetStyle(0, first)) return;
    // With the characters-only flag the look goes to the characters alone, so paragraph settings
    // such as the alignment stay as the theme has them.
    buffer->SetStyle(wxRichTextRange(0, end), first, wxRICHTEXT_SETSTYLE_CHARACTERS_ONLY);
    // One run again, so that placeholders split by the old looks are found whole.
    wxRichTextDrawingContext context(buffer);
    buffer->Defragment(context);
    text->markDirty();
}

// Built at the first call and kept for the rest of the run, so the wording is that of the language
// in force at that moment. Both the $$ markers and the plain English sentences are replaced,
// because either can stand in a theme's text.
graphics::CGraphicElementTextReplacer& placeholderTexts() {
    static vesk::P<graphics::CGraphicElementTextReplacer> replacer = [] {
        auto r = vesk::create<graphics::CGraphicElementTextReplacer>();
        const wxString title = localizeWx("med.theme.inserttitle", "Click here to edit title");
        const wxString subtitle = localizeWx("med.theme.insertsubtitle", "Click here to edit subtitle");
        r->add("$$INSERTTITLE$$", title);
        r->add("Click here to edit title", title);
        r->add("$$INSERTSUBTITLE$$", subtitle);
        r->add("Click here to edit subtitle", subtitle);
        return r;
    }();
    return *replacer;
}

}  // namespace

// ---- building

CSidePanel::CSidePanel(ISidePanelHost& host, const vesk::P<CDivadAvidavApp>& app) : m_host(host), m_app(app) {}

// Creates the windows once, before addRecordingPage() can do its part. The windows are children of
// the panel and wxWidgets destroys them with it; the members and vectors here only point to them
// and must not delete them.
void CSidePanel::build(wxWindow* panel) {
    if (!panel) return;
    m_panel = panel;
    wxSizer* sizer = panel->GetSizer();
    if (!sizer) panel->SetSizer(sizer = new wxBoxSizer(wxVERTICAL));
    const int border = scaleForDpi(5);

    m_categoryLabel =
        new wxStaticText(panel, wxID_ANY, localizeWx("med.CSlideshowDivadAvidavFrame.CategorySelectionLabel", "Themes"));
    sizer->Add(m_categoryLabel, 0, wxALL | wxALIGN_RIGHT, border);
    wxArrayString categories;
    for (int i = 0; i < kThemeCategories; ++i) categories.Add(themeCategoryText(i));
    m_categoryChoice = new wxChoice(panel, kCategoryChoiceId, wxDefaultPosition, wxDefaultSize, categories);
    sizer->Add(m_categoryChoice, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    m_categoryChoice->SetSelection(0);
    m_panelNotebook = new wxNotebook(panel, kPanelNotebookId, wxDefaultPosition, wxDefaultSize, 0);
    sizer->Add(m_panelNotebook, 1, wxEXPAND | wxBOTTOM, 0);
    m_panelNotebook->SetBackgroundColour(paletteColour(13));

    // The loop index w is at once the notebook page, the index in m_themeLists and
    // m_deleteThemeButtons, the slot handed to setThemes and the offset of the delete button's id.
    // refreshThemeLists and onDeleteThemeButton rely on this, so the vectors must be filled in
    // page order.
    for (int w = 0; w < kThemePages && w < theme::getCategoryCount(); ++w) {
        wxPanel* page = makePage(m_panelNotebook);
        auto* list = new CThemeList(page, kThemeListId);
        list->setThemes(m_themeCategory, w);
        colourList(list);
        page->GetSizer()->Add(list, 1, wxEXPAND);
        m_themeLists.push_back(list);
        wxWindow* remove = makePanelButton(
            page, kDeleteThemeFirstId + w, localizeWx("med.CSlideshowDivadAvidavFrame.DeleteThemeButton", "Delete theme"));
        // The panel starts in category 0; onCategoryChanged shows the button when the user's own
        // themes are chosen.
        remove->Hide();
        m_deleteThemeButtons.push_back(remove);
        skinPage(page);
        m_panelNotebook->AddPage(page, theme::getCategoryDisplayName(w), false);
        // The row under the pointer is selected first, because the handler works on the list's
        // selection and not on the position. A click beside the rows leaves the selection as it
        // was, and the menu then concerns that theme.
        list->Bind(wxEVT_RIGHT_UP, [this, list](wxMouseEvent& event) {
            const long row = list->hitTest(event.GetPosition());
            if (row >= 0) list->setSelection(row);
            onThemeListRightClick(list, event.GetPosition());
        });
    }

    wxPanel* effects = makePage(m_panelNotebook);
    auto* effectList =
        new CMusicEffectList(effects, kMusicEffectListId, m_app ? m_app->getMusicEffectManager() : nullptr);
    effectList->fill(m_musicEffectCategory);
    colourList(effectList);
    effects->GetSizer()->Add(effectList, 1, wxEXPAND);
    m_musicEffectLists.push_back(effectList);
    skinPage(effects);
    m_panelNotebook->AddPage(effects, localizeWx("med.CSlideshowDivadAvidavFrame.MusicEffect", "Music effect"), false);

    panel->SetMinSize(wxSize(scaleForDpi(415), -1));
    m_categoryChoice->SetSelection(0);

    // The link appears only if the app has a folder in which downloaded themes can be kept.
    if (m_app && m_app->getDownloadedThemesDir().IsOk() && !m_app->getDownloadedThemesDir().GetFullPath().empty()) {
        auto* link = new wxHyperlinkCtrl(panel, kDownloadThemesId,
                                         localizeWx("CMovieDiscPreviewDlg.MoreThemes", "Download More Themes..."),
                                         wxString(), wxDefaultPosition, wxDefaultSize, 0x200009);
        sizer->Add(link, 0, wxLEFT | wxBOTTOM, border);
    }
    skinPage(panel);
    // The lists' text colour: the darker grey of the light skin read poorly on the dark side panel.
    m_categoryLabel->SetForegroundColour(paletteColour(19));
    if (const auto& skins = vesk::getGlobal<CSkinManager>()) {
        try {
            if (wxFont font = skins->getSkinFont(3); font.IsOk()) m_categoryLabel->SetFont(font);
        } catch (const std::exception&) {
            // A skin without that font keeps the label's own.
        }
    }

}

// Does nothing before build() has made the notebook. It must run after it in any case, since the
// page has to land at position kRecordingPage.
void CSidePanel::addRecordingPage() {
    if (!m_panelNotebook) return;
    wxPanel* page = makePage(m_panelNotebook);
    auto* list = new CRecordingList(page, kRecordingListId, m_app->getRecordingManager());
    list->refresh();
    colourList(list);
    page->GetSizer()->Add(list, 1, wxEXPAND);
    m_recordingLists.push_back(list);
    m_deleteRecordingButton = makePanelButton(
        page, kDeleteRecordingId, localizeWx("med.CSlideshowDivadAvidavFrame.DeleteRecordingButton", "Delete recording"));
    skinPage(page);
    m_panelNotebook->AddPage(page, localizeWx("med.CSlideshowDivadAvidavFrame.Recording", "Recording"), false);
    if (m_panel) m_panel->SetMinSize(wxSize(scaleForDpi(415), -1));
}

// ---- pages and categories

void CSidePanel::onPanelPageChanged(int newPage, int oldPage) {
    // wxWidgets reports -1 when there is no former or no new page, as may happen while pages are
    // being added; there is no category to carry over then.
    if (newPage < 0 || oldPage < 0 || !m_categoryChoice) return;
    // Freeze and Thaw must stay paired: a return added between them would leave the choice control
    // frozen.
    m_categoryChoice->Freeze();
    int d = m_categoryChoice->GetSelection();
    if (d < 0) d = 0;
    // The selection on the effects and recording pages counts in music categories, so it is turned
    // back into a theme category first. The branches below can then start from one numbering,
    // whichever page was left.
    if (oldPage >= kThemePages) d = themeCategoryFromMusicCategory(d);
    auto relabel = [this](const wxString& text) {
        m_categoryLabel->SetLabel(text);
        if (m_categoryLabel->GetParent()) m_categoryLabel->GetParent()->Layout();
    };
    // Recordings have no categories to pick from, so the choice is only shown disabled. The delete
    // button waits for onRecordingSelected to enable it.
    if (newPage == kRecordingPage) {
        m_categoryChoice->SetSelection(musicCategoryFromThemeCategory(d));
        m_categoryChoice->Disable();
        relabel(localizeWx("med.CSlideshowDivadAvidavFrame.RecordingCategoryLabel", "Recording category"));
        if (m_deleteRecordingButton) m_deleteRecordingButton->Disable();
    } else if (newPage == kMusicEffectPage) {
        m_categoryChoice->Enable();
        m_categoryChoice->Clear();
        for (int i = 0; i < kMusicEffectCategories; ++i) m_categoryChoice->Append(musicEffectCategoryText(i));
        m_categoryChoice->SetSelection(musicCategoryFromThemeCategory(d));
        // Clear, Append and SetSelection send no event for the new selection, so the lists are
        // refilled by a direct call.
        onCategoryChanged();
        relabel(localizeWx("med.CSlideshowDivadAvidavFrame.MusicEffectCategoryLabel", "Music effect category"));
    } else if (newPage < kThemePages) {
        // The user's own themes are shown on page 0 alone. Going from there to page 1 or 2 with
        // that category chosen falls back to category 0.
        if (d == kUserThemesCategory && newPage != 0) d = 0;
        m_categoryChoice->Enable();
        m_categoryChoice->Clear();
        for (int i = 0; i < kThemeCategories; ++i) m_categoryChoice->Append(themeCategoryText(i));
        // Visiting the effects or recordings leaves m_themeCategory alone. A user who goes from
        // page 0 in category 1 to page 3 and back therefore finds category 1 again, and as the
        // lists still hold those themes, no refill is needed.
        if (m_themeCategory == kUserThemesCategory && newPage == 0) {
            m_categoryChoice->SetSelection(kUserThemesCategory);
        } else {
            m_categoryChoice->SetSelection(d);
            onCategoryChanged();
        }
        relabel(localizeWx("med.CSlideshowDivadAvidavFrame.ThemeCategoryLabel", "Theme category"));
    }
    m_categoryChoice->Thaw();
}

void CSidePanel::onCategoryChanged() {
    if (!m_categoryChoice || !m_panelNotebook) return;
    // No selection (-1) counts as category 0. The notebook's current page decides whether the
    // number is a music effect or a theme category, so the choice must already hold the entries
    // belonging to that page.
    const int selection = std::max(0, m_categoryChoice->GetSelection());
    if (m_panelNotebook->GetSelection() == kMusicEffectPage) {
        m_musicEffectCategory = selection;
        for (auto* list : m_musicEffectLists) list->fill(m_musicEffectCategory);
    } else {
        m_themeCategory = selection;
        refreshThemeLists(m_themeCategory);
        // The user's own themes live on the first page, so the notebook moves there.
        // ChangeSelection sends no page event, unlike SetSelection; with an event
        // onPanelPageChanged would run and rebuild the choice in the middle of this change.
        if (m_themeCategory == kUserThemesCategory && m_panelNotebook->GetSelection() != 0)
            m_panelNotebook->ChangeSelection(0);
        for (wxWindow* button : m_deleteThemeButtons) {
            button->Show(m_themeCategory == kUserThemesCategory);
            // A hidden button takes no room in its sizer, so each page is laid out again to give
            // the list the space or take it back.
            if (wxWindow* parent = button->GetParent()) {
                if (parent->GetSizer()) parent->GetSizer()->Layout();
                parent->Layout();
            }
        }
    }
    m_panelNotebook->Layout();
    m_host.sidePanelOwner()->Refresh();
}

// Refilling changes which theme stands at which row, so the marked rows are worked out anew
// afterwards. The category is passed in and m_themeCategory is not set here.
void CSidePanel::refreshThemeLists(int category) {
    for (size_t i = 0; i < m_themeLists.size(); ++i) m_themeLists[i]->setThemes(category, int(i));
    showChosenThemes();
}

// Selects in each list the first theme whose name tag is found on an element of the timeline's
// subtitle row. If the timeline holds elements of "Sun", the lists that contain "Sun" select its
// row and the others get -1, which clears them. Without a timeline or subtitle row the selections
// stay untouched.
void CSidePanel::showChosenThemes() {
    CTrackListBox* const timeline = m_host.sidePanelTimeline();
    if (!timeline || !timeline->getSubtitleRow()) return;
    std::vector<wxString> names;
    const auto& row = timeline->getSubtitleRow();
    for (int i = 0; i < row->getItemCount(); ++i) {
        auto* subtitle = dynamic_cast<CTrackListBoxSubtitleItem*>(row->getItem(i).get());
        // Only subtitle items with special use 1 and a document are searched; other items in the
        // row are passed over.
        if (!subtitle || subtitle->getSpecialUse() != 1 || !subtitle->getDocument()) continue;
        for (int e = 0; e < subtitle->getDocument()->getCount(); ++e)
            for (const wxString& tag : subtitle->getDocument()->getElement(e)->getTags())
                if (tag.StartsWith(kThemeNameTag)) names.push_back(tag);
    }
    for (CThemeList* list : m_themeLists) {
        long chosen = -1;
        for (long r = 0; r < list->getItemCount() && chosen < 0; ++r)
            if (auto theme = themeOfRow(list, r);
                theme && std::find(names.begin(), names.end(), themeNameTag(theme->getName())) != names.end())
                chosen = r;
        list->setSelection(chosen);
    }
}

void CSidePanel::layout() {
    if (m_panelNotebook) m_panelNotebook->Layout();
}

void CSidePanel::refreshRecordingLists() {
    for (auto* list : m_recordingLists) list->refresh();
}

// ---- themes

void CSidePanel::onThemeActivated(CThemeList* list) {
    CTrackListBox* const timeline = m_host.sidePanelTimeline();
    CVideoEditorPanelEditor* const canvas = m_host.sidePanelCanvas();
    // The preview is stopped before anything else, so that it is no longer running when the
    // refusal message appears or the canvas is changed.
    m_host.stopPreview();
    if (!timeline || !timeline->hasContent()) {
        wxString title, message;
        m_host.getAddThemeRefusal(title, message);
        showProgramMessage(m_host.sidePanelOwner(), message, title, wxOK | wxICON_INFORMATION);
        return;
    }
    if (!list || !canvas) return;
    const long row = list->getSelection();
    if (row < 0) return;
    // The list's slot gives the tag, so a theme activated on one page replaces only the elements
    // of that slot and leaves those from the other pages standing.
    applyTheme(themeOfRow(list, row), theme::getCategoryTag(list->getSlot()));
}

// Replaces the theme elements on the canvas by those of the chosen theme. An empty tag means all
// slots, another tag only the elements carrying it. False means that nothing was changed: no
// theme, no canvas document, or no format for the current aspect.
bool CSidePanel::applyTheme(const vesk::P<theme::CTheme>& chosen, const wxString& tag) {
    CVideoEditorPanelEditor* const canvas = m_host.sidePanelCanvas();
    if (!chosen || !canvas) return false;
    const int aspect = m_app->getAspectMode();
    chosen->acquireDocuments();
    wxBeginBusyCursor(wxHOURGLASS_CURSOR);
    // Undoes acquireDocuments and the busy cursor on every way out, including the early returns
    // below. The format's document must be cloned while this object lives.
    struct Release {
        theme::CTheme& theme;
        ~Release() {
            theme.releaseDocuments();
            wxEndBusyCursor();
        }
    } release{*chosen};

    // Aspect mode 1 looks for "16:9" and 2 for "4:3". With another mode the text stays empty, no
    // format matches and the method returns false. If several formats carry the same name, the
    // last one is taken.
    const wxString wanted = aspect == 1 ? "16:9" : aspect == 2 ? "4:3" : wxString();
    vesk::P<theme::CThemeFormat> format;
    for (int i = 0; i < chosen->getFormatCount(); ++i)
        if (auto f = chosen->getFormat(i); f && !wanted.empty() && f->getAspectName() == wanted) format = f;
    if (!format) return false;
    graphics::components::CEditor* editor = canvas->getEditor();
    vesk::P<graphics::CGraphicContainer> canvasDocument = editor ? editor->getDocument() : nullptr;
    if (!canvasDocument) return false;

    // The styles, texts and tags below are changed on a clone, so the theme in the list stays as
    // it was and can be applied again.
    const vesk::P<graphics::CGraphicDocument> copy = format->getDocument()->clone();
    for (int i = 0; i < copy->getCount(); ++i) unifyTextStyle(*copy->getElement(i));

    auto stack = vesk::create<CThemeOperationStack>(localizeWx("med.CSlideshowDivadAvidavFrame.themeundo", "change theme"),
                                                    chosen);
    // The removal is collected before the insertion runs, so it names only the elements that were
    // on the canvas until now. Both go into one stack, which the editor receives as a single
    // operation; removal comes first.
    auto removal = vesk::create<graphics::components::COperationDeleteElement>(canvasDocument, wxString());
    for (int i = 0; i < canvasDocument->getCount(); ++i) {
        auto element = canvasDocument->getElement(i);
        // The tag "med.theme" is what marks an element as a theme's: the user's own elements lack
        // it and survive the change. The same tag is put on each inserted element below, or the
        // next theme could not remove it.
        if (element->hasTag("med.theme") && (tag.empty() || element->hasTag(tag))) removal->addElement(element);
    }
    if (removal->getElementCount() > 0) stack->add(removal);
    auto insertion = vesk::create<graphics::components::COperationNewElement>(canvasDocument, wxString());
    for (int i = 0; i < copy->getCount(); ++i) {
        auto element = copy->getElement(i);
        if (!tag.empty() && !element->hasTag(tag)) continue;
        placeholderTexts().replaceIn(*element);
        element->addTag("med.theme");
        // The theme's name goes with its elements into the project, so that a reopened show names it.
        element->addTag(themeNameTag(chosen->getName()));
        insertion->addElement(element);
    }
    stack->add(insertion);

    // The selection is dropped first, as it may hold elements that the operation is about to
    // remove.
    canvas->clearSelection();
    editor->executeOperation(stack);
    m_host.showSaveViewAsThemeButton();
    return true;
}

// Offers the menu for the user's own themes only; on another theme, the "No Theme" row or an empty
// selection nothing opens.
void CSidePanel::onThemeListRightClick(CThemeList* list, const wxPoint& at) {
    if (!list) return;
    const vesk::P<theme::CTheme> chosen = themeOfRow(list, list->getSelection());
    if (!isUserTheme(chosen)) return;
    wxMenu menu;
    auto* item = new wxMenuItem(&menu, kDeleteThemeMenuId, localizeWx("med.CSlideshowDivadAvidavFrame.DeleteTheme", "Delete Theme"));
    if (const auto& graphicSkin = vesk::getGlobal<graphics::CSkinManager>()) {
        const int side = scaleForDpi(16);
        if (wxBitmap* bitmap = graphicSkin->getScaledBitmap("16x16_Remove (Delete).png", side, side, 0);
            bitmap && bitmap->IsOk())
            item->SetBitmap(*bitmap);
    }
    menu.Append(item);
    // PopupMenu returns only when the menu is closed. The theme is held in m_contextItem for just
    // that time, for onDeleteThemeMenu to read, and is cleared afterwards so that a dismissed menu
    // leaves nothing behind.
    m_contextItem = chosen;
    list->PopupMenu(&menu, at);
    m_contextItem = nullptr;
}

void CSidePanel::onDeleteThemeMenu() {
    // The theme is copied out before the member is cleared, which keeps it alive through the
    // deletion and the reload.
    const vesk::P<theme::CTheme> chosen = m_contextItem;
    m_contextItem = nullptr;
    if (!isUserTheme(chosen)) return;
    deleteThemeFile(chosen);
    reloadUserThemes();
    refreshThemeLists(m_themeCategory);
}

void CSidePanel::onDeleteThemeButton(int id) {
    // The button ids run on from kDeleteThemeFirstId in page order, so the difference is the page:
    // the first id gives 0, the next one 1. Ids outside the lists are ignored.
    const int page = id - kDeleteThemeFirstId;
    if (page < 0 || size_t(page) >= m_themeLists.size()) return;
    CThemeList* list = m_themeLists[size_t(page)];
    const vesk::P<theme::CTheme> chosen = themeOfRow(list, list->getSelection());
    if (!chosen) return;
    const int answer = showProgramMessage(
        m_host.sidePanelOwner(),
        localizeWx("med.CSlideshowDivadAvidavFrame.DeleteTheme.Message", "Do you really want to delete the selected theme?"),
        localizeWx("med.CSlideshowDivadAvidavFrame.DeleteTheme.Caption", "Delete theme?"), wxYES_NO | wxICON_QUESTION);
    if (answer != wxID_YES) return;
    // The button shows only for the user's own themes; a theme of the program is never deleted.
    if (!isUserTheme(chosen) || !deleteThemeFile(chosen)) return;
    reloadUserThemes();
    refreshThemeLists(kUserThemesCategory);
}

// An empty answer means that no theme was installed, and the lists stay as they are.
void CSidePanel::onDownloadMoreThemes() {
    const wxString installed = m_host.runThemeDownload();
    if (installed.empty()) return;
    // The download answers the theme's path without its extension; the lists know themes by name.
    const wxString name = wxFileName(installed).GetFullName().Lower();
    for (size_t i = 0; i < m_themeLists.size(); ++i) {
        m_themeLists[i]->addHighlightedName(name);
        m_themeLists[i]->setThemes(m_themeCategory, int(i));
    }
}

void CSidePanel::onSaveViewAsTheme() {
    CVideoEditorPanelEditor* const canvas = m_host.sidePanelCanvas();
    graphics::components::CEditor* editor = canvas ? canvas->getEditor() : nullptr;
    const vesk::P<graphics::CGraphicContainer> shown = editor ? editor->getDocument() : nullptr;
    if (!shown) return;
    auto* dialog = new CEditTitleDialog(m_host.sidePanelOwner(), localizeWx("med.CSlideshowDivadAvidavFrame.usercontent.title", "Edit name"),
                                        localizeWx("med.CSlideshowDivadAvidavFrame.usercontent.toplabel",
                                                   "Please enter a name for your custom theme."));
    wxString name;
    if (dialog->runModal(name)) {
        const vesk::P<graphics::CGraphicDocument> copy = shown->clone();
        // Runs from the back, because removing an element moves the later ones down by one;
        // counting upwards would skip the neighbour of each removed element. Only the copy loses
        // these elements, the canvas keeps them.
        for (int i = copy->getCount() - 1; i >= 0; --i)
            if (auto element = copy->getElement(i); element->hasTag("med.TrackListBox.AddTextEffect"))
                copy->removeElement(element);
        auto made = vesk::create<theme::CTheme>();
        made->setFadeDuration(2.0);
        made->setCategory(kUserThemesCategory);
        // Aspect mode 1 fills format 1, and any other mode format 0. The format is emptied before
        // the canvas elements go in.
        auto format = made->getFormat(m_app->getAspectMode() == 1 ? 1 : 0);
        format->resetDocument();
        format->getDocument()->addElements(*copy);

        const auto& system = vesk::getGlobal<vesk::ISystem>();
        const wxString safe = toWx(system->makeValidFileName(fromWx(wxString::FromUTF8(name.utf8_string())), "_"));
        const wxString folder = m_app->getUserThemesDir().GetPath();
        wxFileName file(folder, wxString::Format("%s.medtheme", safe));
        // An existing theme is not overwritten: if "Lake.medtheme" is there, "Lake (1).medtheme"
        // is tried, then "Lake (2).medtheme", until a name is free.
        for (int counter = 1; file.FileExists(); ++counter)
            file = wxFileName(folder, wxString::Format("%s (%d).medtheme", safe, counter));

        wxBitmap background;
        try {
            background = vesk::getGlobal<CSkinManager>()->getBitmap("theme_thumb_background.png")->getBitmap();
        } catch (const std::exception&) {
            background = wxBitmap(150, 86, 32);
        }
        // On the 150 by 86 fallback background the picture area of 130 by 66 at (10, 10) leaves a
        // border of 10 on each side. The thumbnails are made before write() so that the theme
        // already has them when it is saved.
        auto thumbnails = vesk::create<theme::CThumbnailCreator>(wxRect(10, 10, 130, 66), background);
        thumbnails->createThemeThumbnails(*made);
        if (!made->write(file)) {
            wxString message = localizeWx("med.CSlideshowDivadAvidavFrame.usercontent.writefailed",
                                          "The theme could not be saved as %FILE%.");
            message.Replace("%FILE%", file.GetFullPath());
            showProgramMessage(m_host.sidePanelOwner(), message, localizeWx("med.error.error", "Error"), wxOK | wxICON_ERROR);
        } else {
            reloadUserThemes();
            refreshThemeLists(kUserThemesCategory);
            // SetSelection sends no event; the call of onCategoryChanged at the end picks up the
            // new category, moves to page 0 and shows the delete buttons.
            if (m_categoryChoice) m_categoryChoice->SetSelection(kUserThemesCategory);
        }
        thumbnails = nullptr;
    }
    dialog->Destroy();
    // Runs after a cancelled dialog as well, and then simply applies the category that is
    // selected.
    onCategoryChanged();
}

// ---- music effects and recordings

void CSidePanel::onMusicEffectActivated() {
    CTrackListBox* const timeline = m_host.sidePanelTimeline();
    CVideoEditorPanelEditor* const canvas = m_host.sidePanelCanvas();
    m_host.stopPreview();
    if (!timeline || !timeline->hasContent()) {
        wxString title, message;
        m_host.getAddMusicEffectRefusal(title, message);
        showProgramMessage(m_host.sidePanelOwner(), message, title, wxOK | wxICON_INFORMATION);
        return;
    }
    if (m_musicEffectLists.empty()) return;
    CMusicEffectList* list = m_musicEffectLists.front();
    const long row = list->GetFirstSelected();
    // GetFirstSelected answers -1 without a selection; the upper bound guards getItem against a
    // row beyond the shown effects.
    if (row < 0 || row >= list->getShownCount()) return;
    wxBeginBusyCursor(wxHOURGLASS_CURSOR);
    const vesk::P<CMusicEffect> effect = list->getItem(row);
    const double start = canvas ? canvas->getPosition() : 0.0;
    double length = effect->getDuration();
    // An effect without a known duration gets a length of 10.
    if (length <= 0) length = 10;
    auto music = vesk::create<CMusicItem>(effect->getSoundFile(), 0.0, effect->getVolumeFactor());
    auto item = timeline->addMusicEffect(music, start, length, effect->getTextId(), effect->getDisplayText());
    const double total = timeline->getEndTime();
    // An effect that runs past the end is cut and keeps its start: placed at 55 with length 10 in
    // a show of 60, it lasts from 55 to 60. onRecordingActivated moves the item instead.
    if (item && item->getTo() > total) item->setTo(total);
    m_host.markModified();
    if (canvas) canvas->Refresh();
    m_host.sidePanelOwner()->Refresh();
    wxEndBusyCursor();
}

void CSidePanel::onRecordingActivated() {
    CTrackListBox* const timeline = m_host.sidePanelTimeline();
    CVideoEditorPanelEditor* const canvas = m_host.sidePanelCanvas();
    m_host.stopPreview();
    if (!timeline || !timeline->hasContent()) {
        wxString title, message;
        m_host.getAddRecordingRefusal(title, message);
        showProgramMessage(m_host.sidePanelOwner(), message, title, wxOK | wxICON_INFORMATION);
        return;
    }
    if (m_recordingLists.empty()) return;
    const long row = m_recordingLists.front()->GetFirstSelected();
    // The row serves directly as the manager's index, so the list has to be refreshed after each
    // change to the recordings, or the wrong one would be taken.
    const vesk::P<CMusicItem> recording = m_app->getRecordingManager()->getAt(int(row));
    if (!recording) return;
    wxBeginBusyCursor(wxHOURGLASS_CURSOR);
    const double total = timeline->getEndTime();
    double length = recording->getDuration();
    if (length <= 0) length = 10;
    // A recording longer than the show is limited to the show's length, so total - length below
    // does not fall under 0.
    length = std::min(length, total);
    const double start = canvas ? canvas->getPosition() : 0.0;
    auto item = timeline->addRecording(recording, start, length);
    // A recording that would run past the end is moved forward rather than cut: at position 55
    // with length 10 in a show of 60 it goes to 50 to 60. One of length 90 is limited to 60 and
    // fills the show from 0.
    if (item && item->getTo() > total) {
        item->setFrom(std::max(0.0, total - length));
        item->setTo(total);
    }
    m_host.markModified();
    if (canvas) canvas->Refresh();
    m_host.sidePanelOwner()->Refresh();
    wxEndBusyCursor();
}

void CSidePanel::onRecordingSelected(bool selected) {
    // The page is checked too, so a selection reported while another page is open does not enable
    // the button.
    if (m_deleteRecordingButton)
        m_deleteRecordingButton->Enable(selected && m_panelNotebook && m_panelNotebook->GetSelection() == kRecordingPage);
}

void CSidePanel::onDeleteRecording() {
    CTrackListBox* const timeline = m_host.sidePanelTimeline();
    if (!m_recordingLists.empty()) {
        const long row = m_recordingLists.front()->GetFirstSelected();
        if (const vesk::P<CMusicItem> recording = m_app->getRecordingManager()->getAt(int(row))) {
            // The file name is taken before the removal, because the timeline's items are then
            // found by file. Each use of the recording on the timeline goes with it, not just one.
            const wxFileName file = recording->getFileName();
            m_app->getRecordingManager()->removeRecording(recording);
            refreshRecordingLists();
            if (timeline) {
                timeline->removeRecordingsOfFile(file);
                timeline->Refresh();
            }
            m_host.markModified();
        }
    }
    // Disabled whether or not something was deleted; the next selection in the list enables it
    // again.
    if (m_deleteRecordingButton) m_deleteRecordingButton->Disable();
}

}  // namespace med
