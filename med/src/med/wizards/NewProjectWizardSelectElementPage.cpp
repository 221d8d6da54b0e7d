/*
 * Lets the user gather, order, turn, caption and narrate the pictures of a slideshow, in a list
 * view or one at a time in a details view. Files from the dialog or a drop pass through addFiles,
 * which filters them, has a thread copy them and puts the new items into free placeholders first.
 * One current item links the list, the caption field and the recording label; handlers change it
 * through setCurrentItem and then call updateControls, which reads that state. Thumbnails arrive
 * later as events from a resolver that runs while the page is shown. Leaving forward hands the
 * item list to the wizard's result.
 */
#include "med/wizards/NewProjectWizardSelectElementPage.h"

#include <cmath>
#include <memory>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/dcmemory.h>
#include <wx/dnd.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "common/dialog/wx/FileCollector.h"
#include "graphics/Helpers.h"
#include "graphics/PhotoLoading.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/MessageBox.h"
#include "med/services/SkinManager.h"
#include "med/services/UriMediaIdentifier.h"
#include "med/dialogs/RecordDialog.h"
#include "med/controls/SkinnedButtons.h"
#include "med/services/MovieDiscHandler.h"
#include "vesk/Pathes.h"
#include "vesk/URI.h"
#include "wxutil/Utils.h"

namespace med {

namespace {

using Page = CNewProjectWizard::CSelectElementPage;

// Gives wxNullBitmap when there is no skin, no such picture or an exception, so callers need no
// check of their own.
wxBitmap skinPicture(const wxString& name) {
    try {
        if (const auto& skin = vesk::getGlobal<CSkinManager>())
            if (const auto bitmap = skin->getBitmap(name)) return bitmap->getBitmap();
    } catch (...) {
        // A page without the picture still works.
    }
    return wxNullBitmap;
}

// The fallback is returned without a skin, for an invalid colour and on an exception, which is why
// callers pass a colour that works by itself.
wxColour paletteColour(int index, const wxColour& fallback) {
    try {
        if (const auto& skin = vesk::getGlobal<CSkinManager>()) {
            const wxColour colour = skin->getColour(index);
            if (colour.IsOk()) return colour;
        }
    } catch (...) {
    }
    return fallback;
}

// The name of a file as the failure list shows it, also for addresses that are no local path.
wxFileName fileOf(const vesk::IURI* uri) {
    const wxString path = toWx(vesk::pathOfURI(uri, false));
    return wxFileName(path.empty() ? toWx(uri->toString()) : path);
}

// Brings an angle in radians into the range above -pi and up to pi. Three quarter turns, 3*pi/2,
// become -pi/2, and -pi becomes pi, so one position never has two values there.
double normaliseAngle(double a) {
    while (a > M_PI) a -= 2 * M_PI;
    while (a <= -M_PI) a += 2 * M_PI;
    return a;
}

}  // namespace

// ---- the adding thread

Page::CAddFilesThread::CAddFilesThread(const vesk::P<vesk::ISignal>& done, CMoviediscStatusFrame* status,
                                       const std::vector<vesk::P<vesk::IURI>>& files,
                                       std::vector<vesk::P<CNewProjectWizardItem>>* newItems,
                                       std::vector<wxFileName>* failedFiles,
                                       const vesk::P<CNewProjectWizardItemResolver>& resolver)
    : wxThread(wxTHREAD_DETACHED),
      m_done(done),
      m_status(status),
      m_files(files),
      m_newItems(newItems),
      m_failedFiles(failedFiles),
      m_resolver(resolver) {}

// Gives back the shared references alone. The lists and the status frame belong to addFiles, which
// may already have returned when this detached thread is destroyed, so they must not be touched
// here.
Page::CAddFilesThread::~CAddFilesThread() {
    m_resolver.reset();
    m_files.clear();
    m_done.reset();
}

// Runs off the main thread and fills the two lists that addFiles owns. That is sound because
// addFiles reads them only after the done signal. After an abort the items made so far remain in
// the list and are still added.
wxThread::ExitCode Page::CAddFilesThread::Entry() {
    vesk::P<vesk::IURI> copies;
    if (const auto& app = vesk::getGlobal<CDivadAvidavApp>()) {
        // Copies go into a Pictures folder under the program's temporary folder. Without an
        // application there is no such folder, and the sources are used where they are.
        wxFileName folder = wxFileName::DirName(app->getTempDir().GetPath());
        folder.AppendDir("Pictures");
        copies = vesk::pathToURI(fromWx(folder.GetPath()));
    }
    const int count = int(m_files.size());
    for (int i = 0; i < count; ++i) {
        // Only Abort stops the adding; a file that fails is listed and the next one follows.
        if (m_status && m_status->isAborted()) break;
        // Counts from 1, so the first of 10 files shows as 1 of 10 while it is being worked on.
        if (m_status) m_status->setProgress(i + 1, count);
        const vesk::P<vesk::IURI>& source = m_files[size_t(i)];
        try {
            vesk::P<vesk::IURI> local =
                copies ? copyToLocalFile(copies.get(), source.get(), m_status ? m_status->getCopyListener() : nullptr)
                       : source;
            // A missing copy and an exception end the same way: the source is listed as failed,
            // and no item is made for it.
            if (!local) {
                m_failedFiles->push_back(fileOf(source.get()));
                continue;
            }
            const wxFileName file(toWx(vesk::pathOfURI(local.get(), false)));
            auto item = vesk::create<CNewProjectWizardItem>(m_resolver, file, false);
            item->requestThumbnail();
            m_newItems->push_back(item);
        } catch (...) {
            m_failedFiles->push_back(fileOf(source.get()));
        }
    }
    // Setting the signal must stay the last step, as addFiles may then leave and take both lists
    // with it. The local reference keeps the signal alive until set has returned.
    vesk::P<vesk::ISignal> done = m_done;
    done->set();
    return 0;
}

// ---- the page

Page::CSelectElementPage(common::dialog::wx::CWizard* wizard, const vesk::P<CNewProjectWizardResult>& result)
    : CXrcHelpWizardPage(wizard, "med.NewSimpleProjectWizard.SelectElement", "med_CNewProjectWizard_CSelectElementPage"),
      m_pCaptionTimer(this, kCaptionTimerId),
      m_pResult(result) {
    wxWindow* panel = createContent(
        localizeWx("med.CNewProject.SelectElement.firsttitle", "Add files"),
        localizeWx("med.CNewProject.SelectElement.seconddtitle", "Please add images for use in your slideshow."),
        skinPicture("48x48_top_add_pics.png"));
    DragAcceptFiles(true);
    // The resolver gets this page as the receiver of its thumbnail events, which ProcessEvent
    // picks up; the items hold a reference to it as well.
    m_pResolver = vesk::create<CNewProjectWizardItemResolver>(this);

    m_notebook = findControl<wxNotebook>(panel, "ElementNote");
    m_notebook->SetForegroundColour(paletteColour(19, m_notebook->GetForegroundColour()));
    m_notebook->SetBackgroundColour(paletteColour(20, m_notebook->GetBackgroundColour()));
    wxPanel* listPanel = wxXmlResource::Get()->LoadPanel(m_notebook, "med.NewSimpleProjectWizard.ElementListPanel");
    wxPanel* detailPanel = wxXmlResource::Get()->LoadPanel(m_notebook, "med.NewSimpleProjectWizard.ElementDetailPanel");
    // Both panels are checked before any control is looked up in them, since LoadPanel gives null
    // for a name the resources do not have.
    if (!listPanel) missingControl("med.NewSimpleProjectWizard.ElementListPanel");
    if (!detailPanel) missingControl("med.NewSimpleProjectWizard.ElementDetailPanel");

    const wxColour buttonColour = paletteColour(2, GetBackgroundColour());
    // Dresses a button and enters it in m_buttons under its resource name. The entry is made after
    // the try block, so it exists even if the pictures fail to load. bind and updateControls look
    // buttons up by these names, so a new button has to pass through here first.
    auto skinButton = [&](wxWindow* parent, const char* name, const wxSize& size, const char* key, const char* english,
                          const wxString& prefix) {
        auto* button = findControl<CDivadAvidavBitmapButton>(parent, name);
        try {
            layoutSkinnedButton(button, localizeWx(key, english), prefix + "normal.png", prefix + "hover.png",
                                prefix + "pressed.png", prefix + "disabled.png", wxPoint(), wxPoint(), size,
                                buttonColour);
        } catch (...) {
            // Without its pictures the button still works.
        }
        m_buttons[name] = button;
        return button;
    };
    m_detailPreview = findControl<wxStaticBitmap>(detailPanel, "DetailPicPreview");
    skinButton(detailPanel, "NextButton", wxSize(34, 34), "id:Next", "Next", "30x30_button_icon_next_");
    skinButton(detailPanel, "BackButton", wxSize(34, 34), "id:Back", "Back", "30x30_button_icon_back_");

    // The resource file has just an empty host panel for the list; the list is created inside it
    // and a sizer makes it fill the host.
    wxWindow* listHost = findControl<wxWindow>(listPanel, "ElementListViewPanel");
    m_pElementList = new CElementList(listHost, kElementListId, this);
    // The window takes ownership of the drop target and deletes it.
    m_pElementList->SetDropTarget(new CwxDropTarget(this));
    m_pElementList->SetForegroundColour(paletteColour(19, m_pElementList->GetForegroundColour()));
    m_pElementList->SetBackgroundColour(paletteColour(20, m_pElementList->GetBackgroundColour()));
    auto* listSizer = new wxBoxSizer(wxVERTICAL);
    listSizer->Add(m_pElementList, 1, wxEXPAND);
    listHost->SetSizer(listSizer);
    m_listControlPanel = findControl<wxWindow>(listPanel, "ListViewControlPanel");

    m_addButton = skinButton(listPanel, "AddElement", wxSize(74, 38), "id:Add", "Add", "74x38_button_icon_add_");
    skinButton(listPanel, "DeleteElement", wxSize(30, 30), "id:Delete", "Delete", "30x30_button_icon_delete_");
    skinButton(listPanel, "RandomElement", wxSize(30, 30), "id:Random", "Random", "30x30_button_icon_random_");
    skinButton(listPanel, "RotationLeft", wxSize(30, 30), "id:RotateLeft", "Rotate Left", "30x30_button_icon_rotateleft_");
    skinButton(listPanel, "RotationRight", wxSize(30, 30), "id:RotateRight", "Rotate Right",
               "30x30_button_icon_rotateright_");
    skinButton(listPanel, "MoveUp", wxSize(30, 30), "id:MoveUp", "Move Up", "30x30_button_icon_moveup_");
    skinButton(listPanel, "MoveDown", wxSize(30, 30), "id:MoveDown", "Move Down", "30x30_button_icon_movedown_");
    // Starts hidden; updateControls shows it once the list holds more items than recommended.
    skinButton(listPanel, "WarningButton", wxSize(30, 30), "med.CNewProject.SelectElement.warning.tooltip",
               "The length of the slideshow may differ from the specified duration depending on the number of "
               "selected images.",
               "30x30_button_icon_warning_")
        ->Hide();
    skinButton(panel, "Recording", wxSize(30, 30), "id:Recording", "Recording", "30x30_button_icon_record_");
    skinButton(panel, "DeleteRecording", wxSize(30, 30), "id:Delete", "Delete", "30x30_button_icon_delete_");

    try {
        if (const auto& skin = vesk::getGlobal<CSkinManager>())
            m_addButton->setStateSkinBadge(0, skin->loadBitmap("button_add_notification_icon.png"),
                                           paletteColour(53, *wxWHITE), skin->getFont(13), wxPoint(-3, -6),
                                           wxALIGN_RIGHT | wxALIGN_BOTTOM);
    } catch (...) {
        // The count still shows without the badge picture.
    }
    setBadge(0);

    wxWindow* info = findControl<wxWindow>(panel, "ImageInfoPanel");
    if (info->GetSizer()) info->GetSizer()->Add(0, 0, 0, wxLEFT, scaleForDpi(180));
    m_recordingText = findControl<wxStaticText>(panel, "RecordingText");
    m_imageText = findControl<wxTextCtrl>(panel, "ImageText");
    m_stripline = findControl<wxWindow>(panel, "Stripline");

    m_notebook->AddPage(listPanel, localizeWx("med.CNewProject.SelectElement.ListView", "List view"), true);
    m_notebook->AddPage(detailPanel, localizeWx("med.CNewProject.SelectElement.DetailView", "Details view"));
    m_notebook->SetSelection(0);

    m_pElementList->setResolver(m_pResolver.get());

    auto bind = [this](const char* name, auto handler) { m_buttons[name]->Bind(wxEVT_BUTTON, handler); };
    bind("AddElement", [this](wxCommandEvent& e) { onAdd(e); });
    bind("DeleteElement", [this](wxCommandEvent&) { deleteSelection(); });
    bind("MoveUp", [this](wxCommandEvent&) { moveSelectedItems(-1); });
    bind("MoveDown", [this](wxCommandEvent&) { moveSelectedItems(1); });
    bind("Recording", [this](wxCommandEvent& e) { onRecord(e); });
    bind("DeleteRecording", [this](wxCommandEvent& e) { onDeleteRecording(e); });
    bind("RotationLeft", [this](wxCommandEvent&) { rotate(true); });
    bind("RotationRight", [this](wxCommandEvent&) { rotate(false); });
    bind("RandomElement", [this](wxCommandEvent&) { shuffle(); });
    bind("WarningButton", [this](wxCommandEvent& e) { onWarning(e); });
    bind("NextButton", [this](wxCommandEvent&) { onStep(1); });
    bind("BackButton", [this](wxCommandEvent&) { onStep(-1); });
    // Bound after the pages were added and the first one selected, so building the notebook does
    // not run the view handlers on a half-made page.
    m_notebook->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, &Page::onViewChanging, this);
    m_notebook->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &Page::onViewChanged, this);
    // Reacts to typing. Code that fills the field uses ChangeValue, which sends no text event and
    // so starts no caption timer.
    m_imageText->Bind(wxEVT_TEXT, &Page::onCaptionEdited, this);
    m_pElementList->Bind(wxEVT_LIST_ITEM_SELECTED, &Page::onSelected, this);
    m_pElementList->Bind(wxEVT_LIST_ITEM_DESELECTED, &Page::onDeselected, this);
    m_pElementList->Bind(wxEVT_LIST_BEGIN_DRAG, [this](wxListEvent&) { beginDrag(); });
    Bind(wxEVT_TIMER, &Page::onCaptionTimer, this, kCaptionTimerId);
    Bind(wxEVT_DROP_FILES, &Page::onDropFiles, this);
    Bind(wxEVT_KEY_DOWN, &Page::onKeyDown, this);
    // The list hands its presses on to the page; a Shift press has just changed the selected range.
    Bind(wxEVT_LEFT_DOWN, &Page::onShiftClick, this);
    // Key events do not climb from a child to its parent, so the list needs its own binding. For
    // the same reason the Delete key in the caption field edits text and removes no picture.
    m_pElementList->Bind(wxEVT_KEY_DOWN, &Page::onKeyDown, this);

    // Nothing is selected yet, so this disables the buttons that act on an item.
    updateControls(-1);
    try {
        if (const auto& skin = vesk::getGlobal<CSkinManager>()) skin->skinWindow(this);
    } catch (...) {
    }
}

Page::~CSelectElementPage() {
    // Stopped first, so that no caption update can run while the page is being taken apart.
    m_pCaptionTimer.Stop();
    // The worker posts to this page: it ends before the page does (items may keep the resolver alive).
    if (m_pResolver) {
        m_pResolver->stop();
        m_pResolver->clear();
        m_pResolver->waitForWorker();
    }
    // The child windows still exist in the destructor's body, so the list can be read and
    // deleteRecordingOf can clear the label.
    if (m_pResult && m_pResult->isDiscardRecordings() && m_pElementList)
        for (const auto& item : m_pElementList->getItems()) deleteRecordingOf(item);
    m_pCurrentItem.reset();
}

// Takes finished thumbnails before the normal handling. The id alone does not prove the class,
// hence the cast. The thumbnail goes into its item and just that item is redrawn; the event is
// then skipped and passed on to the base class like the others.
bool Page::ProcessEvent(wxEvent& event) {
    if (event.GetId() == kWizardThumbnailEventId) {
        if (auto* thumbnail = dynamic_cast<CNewProjectWizardItemResolverCommandEvent*>(&event)) {
            if (const auto item = thumbnail->getItem()) {
                item->takeThumbnail(*thumbnail);
                m_pElementList->invalidateItem(item.get());
            }
            event.Skip();
        }
    }
    return CXrcHelpWizardPage::ProcessEvent(event);
}

// Shows how many places are still open. Counts outside 1 to 999 are turned into 0: 1000 gives 0,
// not a cut-off number.
void Page::setBadge(int count) { m_addButton->setBadgeCount(count >= 1 && count <= 999 ? count : 0); }

// The resolver starts again whichever way the page is entered, as canLeave stops it. The places
// are matched to the recommendation only on the way forward; coming back leaves the list as it
// was.
void Page::onShown(bool forward) {
    m_pResolver->start();
    if (!forward) return;
    m_recommendedCount = m_pResult->getRecommendedPictureCount();
    if (m_pResult->getSlideshowMode() == 1) {
        setBadge(0);
        return;
    }
    const int n = m_pElementList->getCount();
    int open = 0;
    // An empty list gets one placeholder for each recommended picture, and all of them are open.
    if (n == 0) {
        for (int i = 0; i < m_recommendedCount; ++i)
            m_pElementList->addItem(vesk::create<CNewProjectWizardItem>(m_pResolver, wxFileName(), true), true);
        open = m_recommendedCount;
    } else if (n < m_recommendedCount) {
        // A short list keeps its items and is filled up at the end; placeholders already there
        // count as open along with the new ones.
        for (int i = 0; i < n; ++i) open += m_pElementList->getItem(i)->isPlaceholder();
        for (int i = n; i < m_recommendedCount; ++i) {
            m_pElementList->addItem(vesk::create<CNewProjectWizardItem>(m_pResolver, wxFileName(), true), true);
            ++open;
        }
    } else {
        // Placeholders beyond the recommendation are removed from the back, so the remaining
        // indices stay valid; pictures are never dropped. With 4 pictures, 3 placeholders and a
        // recommendation of 5, the rows 6 and 5 go and one place stays open.
        for (int i = n - 1; i >= m_recommendedCount; --i)
            if (m_pElementList->getItem(i)->isPlaceholder()) m_pElementList->removeItemAt(i);
        for (int i = 0; i < std::min(m_recommendedCount, m_pElementList->getCount()); ++i)
            open += m_pElementList->getItem(i)->isPlaceholder();
    }
    setBadge(open);
    m_pElementList->rebuild();
    updateControls(-1);
}

// Going back is always allowed and leaves the result untouched. Going forward needs at least two
// real pictures; otherwise the user is told and the page stays, with the resolver still running.
bool Page::canLeave(bool forward) {
    m_pCaptionTimer.Stop();
    if (!forward) {
        m_pResolver->stop();
        return true;
    }
    // The caption timer has just been stopped, so text typed within the last half second is stored
    // here or it would be lost.
    if (m_pCurrentItem) m_pCurrentItem->setCaption(m_imageText->GetValue());
    const auto& items = m_pElementList->getItems();
    int pictures = 0;
    for (const auto& item : items) pictures += !item->isPlaceholder();
    if (pictures > 1) {
        // The whole list is handed over, open placeholders included; writeVideoTrack passes over
        // them.
        m_pResult->setPictureItems(items);
        m_pResolver->stop();
        return true;
    }
    askUser(localizeWx("med.CNewProject.SelectElement.noElement.message",
                       "Please add at least two pictures for your slideshow."),
            localizeWx("med.CNewProject.SelectElement.noElement.caption", "Add Pictures"), wxOK);
    return false;
}

// The messages of this page go through here, with the page as parent. The answer is compared with
// ids such as wxID_YES.
int Page::askUser(const wxString& message, const wxString& caption, long style) {
    return showMessageBox(message, caption, style, this);
}

// An empty result means that there is no application, that the dialog gave no list or that the
// collector found no file. The chosen list passes through withFoldersMarked and the collector, as
// a drop does, so addFiles gets the same kind of list from both.
std::vector<vesk::P<vesk::IURI>> Page::chooseFiles() {
    std::vector<vesk::P<vesk::IURI>> out;
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    if (!app) return out;
    wxArrayString extensions;
    CMovieDiscHandler::getSupportedExtensions(2, extensions);
    const wxString filter = wxString::Format("%s|%s", localizeWx("med.filetypes.picture", "Image files"),
                                             wxutil::makeWildcard(extensions));
    vesk::P<vesk::IArray> chosen;
    app->showFileDialog(chosen, this, localizeWx("med.CNewProject.SelectElement.AddPicture", "Select Picture"), filter,
                        extensions, true, 1, "addFile");
    if (!chosen) return out;
    auto list = withFoldersMarked(chosen.get());
    auto collected = vesk::createArray();
    common::dialog::wx::CFileCollector collector(this);
    collector.collect(list, extensions, *collected);
    for (int32_t i = 0; i < collected->getCount(); ++i)
        if (auto* uri = vesk::dynamicCast<vesk::IURI>(collected->get(i))) out.push_back(vesk::P<vesk::IURI>::share(uri));
    return out;
}

void Page::onAdd(wxCommandEvent&) {
    addFiles(chooseFiles());
    updateControls(-1);
}

void Page::onDropFiles(wxDropFilesEvent& event) {
    // Drops are refused while the details view is open; onViewChanged switches this flag.
    if (!m_acceptDrops) return;
    wxArrayString extensions;
    CMovieDiscHandler::getSupportedExtensions(2, extensions);
    auto dropped = vesk::createArray();
    for (int i = 0; i < event.GetNumberOfFiles(); ++i) dropped->add(vesk::pathToURI(fromWx(event.GetFiles()[i])).get());
    auto list = withFoldersMarked(dropped.get());
    auto collected = vesk::createArray();
    common::dialog::wx::CFileCollector collector(this);
    collector.collect(list, extensions, *collected);
    std::vector<vesk::P<vesk::IURI>> uris;
    for (int32_t i = 0; i < collected->getCount(); ++i)
        if (auto* uri = vesk::dynamicCast<vesk::IURI>(collected->get(i))) uris.push_back(vesk::P<vesk::IURI>::share(uri));
    addFiles(uris);
    updateControls(-1);
}

// Works in stages: sort the offered files, name the refused ones, ask if there are too many, run
// the thread, then fill the list. Files that could not be opened are collected across the stages
// and named once, just before the method ends or after the new items are in.
void Page::addFiles(const std::vector<vesk::P<vesk::IURI>>& offered) {
    // A slideshow takes pictures only: anything else is named now, not taken and lost at Finish.
    wxArrayString extensions;
    CMovieDiscHandler::getSupportedExtensions(2, extensions);
    std::vector<vesk::P<vesk::IURI>> uris;
    wxString refused;
    std::vector<wxFileName> failed;
    // Clears the list after showing it, and does nothing when it is empty, so each way out can
    // call it without repeating a message.
    const auto nameUnopened = [this, &failed] {
        if (failed.empty()) return;
        wxString text = localizeWx("med.openfiles.error.message",
                                   "Following files couldn't be opened. Either no codec is installed or the file is "
                                   "erroneous.\n\n");
        for (const auto& file : failed) text += file.GetFullName() + "\n";
        askUser(text, localizeWx("med.openfiles.error.title", "Error while opening"), wxOK | wxICON_INFORMATION);
        failed.clear();
    };
    // Sorts the offers into three groups: unsupported extensions are refused, local files that do
    // not exist have failed, and the rest is taken. Both sides are compared in lower case, so
    // "IMG.JPG" matches an entry ".jpg".
    for (const auto& uri : offered) {
        // The address's own name: one of another scheme has no local path.
        const wxFileName file(toWx(uri->getFileName()));
        // The list's extensions carry their dot.
        const wxString extension = "." + file.GetExt().Lower();
        bool picture = false;
        for (const auto& known : extensions) picture = picture || extension == known.Lower();
        // A typed name of no file at all is named too, not shown as an empty entry.
        if (picture && uri->isScheme("file") && !wxFileName::FileExists(toWx(vesk::pathOfURI(uri.get(), false))))
            failed.push_back(file);
        else if (picture)
            uris.push_back(uri);
        else
            refused += file.GetFullName() + "\n";
    }
    if (!refused.empty()) {
        // The formats as the list has them, so that the message never promises one the program refuses.
        wxString formats;
        // Mid(1) drops the leading dot, so ".jpg" is shown as "JPG".
        for (const auto& known : extensions) formats += (formats.empty() ? "" : ", ") + known.Mid(1).Upper();
        wxString text = localizeWx("med.CNewProject.SelectElement.notPictures.message",
                                   "A slideshow is made of pictures in these formats: %FORMATS%. It takes no video "
                                   "clips and no other kinds of pictures. These files were not added:\n\n");
        text.Replace("%FORMATS%", formats);
        askUser(text + refused,
                localizeWx("med.CNewProject.SelectElement.notPictures.caption", "Files not added"),
                wxOK | wxICON_INFORMATION);
    }
    if (uris.empty()) {
        nameUnopened();
        return;
    }
    // Compares the files offered this time, not the total in the list. A recommendation of 0 means
    // there is no limit and no question.
    if (m_recommendedCount > 0 && int(uris.size()) > m_recommendedCount) {
        wxString text = localizeWx("med.CNewProject.SelectElement.recommendedPictureValue.message",
                                   "The number of selected images exceeds the recommended amount for this slideshow, "
                                   "i.e. %PICCOUNT%. Proceed?");
        text.Replace("%PICCOUNT%", wxString::Format("%d", m_recommendedCount));
        if (askUser(text, localizeWx("med.CNewProject.SelectElement.recommendedPictureValue.caption", "Information"),
                    wxYES_NO | wxICON_QUESTION) != wxID_YES) {
            // The user declined the question, but files that do not exist still have to be named.
            nameUnopened();
            return;
        }
    }
    auto* status = new CMoviediscStatusFrame(this, "fileopenanimation.anm");
    status->SetTitle(localizeWx("med.CSelectMusicDialog.addMusic", "Analyzing files"));
    status->setSecondStatusText(wxString());
    status->Show();
    std::vector<vesk::P<CNewProjectWizardItem>> newItems;
    {
        // Every window but the status frame: Cancel must not destroy the lists the thread fills.
        wxWindowDisabler disabler(status);
        // The thread holds plain pointers to newItems and failed, which are locals of this method;
        // that is why the method must not go on before the signal is set.
        vesk::P<vesk::ISignal> done = vesk::createSignal();
        auto* thread = new CAddFilesThread(done, status, uris, &newItems, &failed, m_pResolver);
        // If the thread could not start, nobody else would set the signal and the loop below would
        // never end.
        if (!startAdding(thread, status)) done->set();
        // Events are dispatched between waits of 10, so the status frame keeps painting and its
        // Abort button can be pressed.
        while (!done->isSet()) {
            wxutil::dispatchPendingEvents();
            done->wait(10);
        }
    }
    // The row to fill is the first placeholder, or the end of the list if there is none.
    int row = m_pElementList->getCount();
    for (int i = 0; i < m_pElementList->getCount(); ++i)
        if (m_pElementList->getItem(i)->isPlaceholder()) {
            row = i;
            break;
        }
    // Counts everything from that row on as open, which holds as long as the placeholders stand
    // together at the end. With 3 pictures and 5 placeholders, row is 3 and open is 5; two new
    // pictures leave row 5 and 3 open.
    int open = m_pElementList->getCount() - row;
    for (const auto& item : newItems) {
        const auto slot = m_pElementList->getItem(row);
        if (slot && slot->isPlaceholder()) {
            // The placeholder object itself becomes the picture and keeps its place; of the
            // thread's item just the file is used. The thumbnail therefore has to be requested
            // again for this object.
            slot->setFile(item->getFile());
            slot->setPlaceholder(false);
            slot->requestThumbnail();
            m_pElementList->invalidateRow(row);
            ++row;
            --open;
        } else {
            // No placeholder is left at this row, so the item is appended. With more than one new
            // item the list is told so, and one rebuild follows after the loop.
            m_pElementList->addItem(item, newItems.size() > 1);
        }
    }
    if (newItems.size() > 1) m_pElementList->rebuild();
    setBadge(open);
    nameUnopened();
    auto added = vesk::createArray();
    // The external drive check looks at the addresses as they were offered, not at the copies the
    // thread made.
    for (const auto& uri : uris) added->add(uri.get());
    try {
        warnExternalDriveFiles(status, added);
    } catch (...) {
    }
    m_pResolver->start();
    // Comes last because the check above still uses the frame.
    status->Destroy();
}

// A detached thread deletes itself once it has run, so after a successful start the pointer must
// not be used again. One that never started has to be deleted here.
bool Page::startAdding(CAddFilesThread* thread, CMoviediscStatusFrame*) {
    if (thread->Run() == wxTHREAD_NO_ERROR) return true;
    delete thread;
    return false;
}

// Callers rely on ascending order: deleteSelection takes the front as the topmost row, and it and
// beginDrag walk the result backwards.
std::vector<int> Page::selectedPositions() const {
    std::vector<int> out;
    for (long row : m_pElementList->getSelectedRows()) out.push_back(int(row));
    return out;
}

// The index is the row that Move Up and Move Down are judged by, and -1 turns both off. The rest
// follows from the selection, the current item, the recording label and m_detailIndex, so those
// must be up to date before the call.
void Page::updateControls(int index) {
    const int last = m_pElementList->getCount() - 1;
    const bool multi = selectedCount() > 1;
    const bool hasPrevious = index > 0;
    const auto next = m_pElementList->getItem(index + 1);
    // A picture may not move down past the pictures into the open places, so a placeholder below
    // blocks the move as the end of the list does.
    const bool canMoveDown = index >= 0 && index < last && next && !next->isPlaceholder();
    auto enable = [this](const char* name, bool on) { m_buttons[name]->Enable(on); };
    // With nothing selected, or a placeholder as current item, there is no picture to act on. A
    // placeholder can still be deleted, which takes away an open place.
    if (selectedCount() == 0 || (m_pCurrentItem && m_pCurrentItem->isPlaceholder())) {
        if (multi) enable("AddElement", false);
        for (const char* name : {"MoveUp", "MoveDown", "Recording", "DeleteRecording", "RotationLeft", "RotationRight",
                                 "RandomElement", "NextButton", "BackButton"})
            enable(name, false);
        m_imageText->Enable(false);
        enable("DeleteElement", m_pCurrentItem && m_pCurrentItem->isPlaceholder());
    } else {
        if (multi) {
            m_recordingText->SetLabel(wxString());
            m_imageText->ChangeValue(wxString());
        }
        enable("MoveUp", hasPrevious && !multi);
        enable("MoveDown", canMoveDown && !multi);
        enable("AddElement", true);
        enable("DeleteElement", m_pCurrentItem || multi);
        m_imageText->Enable(bool(m_pCurrentItem));
        enable("Recording", bool(m_pCurrentItem));
        // Goes by the label text, not by the item's narration, so the label has to be set first.
        enable("DeleteRecording", !m_recordingText->GetLabel().empty());
        enable("RotationLeft", m_pCurrentItem && !multi);
        enable("RotationRight", m_pCurrentItem && !multi);
        // Needs at least three items, as last is the highest index and must be above 1.
        enable("RandomElement", last > 1 && !multi);
        // Next and Back follow the position in the details view, not the index passed in.
        enable("NextButton", m_detailIndex < last);
        enable("BackButton", m_detailIndex > 0);
    }
    auto* warning = m_buttons["WarningButton"];
    const bool show = m_recommendedCount >= 2 && m_pElementList->getCount() > m_recommendedCount;
    // The panel is laid out again only when the button appears or vanishes, which spares a redraw
    // on each selection change.
    if (show != warning->IsShown()) {
        warning->Show(show);
        m_listControlPanel->Layout();
        m_listControlPanel->Refresh();
    }
}

// The caption of the item being left is stored before the switch, since its timer may not have
// fired yet. Null is allowed and empties the label and the caption field.
void Page::setCurrentItem(const vesk::P<CNewProjectWizardItem>& item) {
    if (m_pCurrentItem) m_pCurrentItem->setCaption(m_imageText->GetValue());
    m_pCurrentItem = item;
    m_pElementList->setCurrentItem(item);
    const auto narration = item ? item->getNarration() : nullptr;
    m_recordingText->SetLabel(narration ? narration->getFileName().GetFullName() : wxString());
    m_imageText->ChangeValue(item ? item->getCaption() : wxString());
}

void Page::showItemPreview(const vesk::P<CNewProjectWizardItem>& item) {
    if (!item || item->isPlaceholder()) return;
    const wxSize size = m_detailPreview->GetSize();
    // At least 1 by 1, so that no division or bitmap below gets a zero size before the control has
    // been laid out.
    const int w = std::max(size.x, 1), h = std::max(size.y, 1);
    // The photo reader turns the picture upright by its EXIF orientation and then by the item's angle.
    std::unique_ptr<wxBitmap> loaded(
        freeimage::loadCroppedBitmap(item->getFile(), item->getRotation(), w, 1.7777777777777777, 0, 0, 1, 1).first);
    wxImage picture;
    if (loaded && loaded->IsOk()) picture = loaded->ConvertToImage();
    if (picture.IsOk() && picture.GetHeight() > 0 && picture.GetWidth() > 0) {
        const double pw = picture.GetWidth(), ph = picture.GetHeight();
        wxSize fitted;
        // Fits the picture into the control without distorting it. For a control of 400 by 200 and
        // a picture of 1600 by 900, the full width would need a height of 225, so the height
        // limits it: 355 by 200. An upright one of 900 by 1600 becomes 112 by 200.
        if (pw >= ph) {
            const double g = w / (pw / ph);
            fitted = h < g ? wxSize(int(pw / ph * h), h) : wxSize(w, int(g));
        } else {
            const double f = h / (ph / pw);
            fitted = f > w ? wxSize(w, int(ph / pw * w)) : wxSize(int(f), h);
        }
        picture.Rescale(std::max(fitted.x, 1), std::max(fitted.y, 1), wxIMAGE_QUALITY_HIGH);
    }
    // An unreadable picture gives a tiny bitmap, so the previous item's picture does not stay on
    // show.
    if (!picture.IsOk()) {
        m_detailPreview->SetBitmap(wxBitmap(5, 5));
        return;
    }
    wxBitmap canvas(w, h, 24);
    {
        // The inner block ends the drawing context before the bitmap is handed to the control,
        // since a bitmap should not be used elsewhere while a memory context has it selected.
        wxMemoryDC dc(canvas);
        const wxColour background = m_pElementList->GetBackgroundColour();
        dc.SetPen(wxPen(background));
        dc.SetBrush(wxBrush(background));
        dc.DrawRectangle(0, 0, w, h);
        // Centred; the bars beside or above the picture keep the list's background colour.
        dc.DrawBitmap(wxBitmap(picture), (w - picture.GetWidth()) / 2, (h - picture.GetHeight()) / 2);
        // Numbers from 1 up are drawn in the lower right corner, 4 pixels from the edges; the
        // caption mark goes into the upper right one.
        if (item->getNumber() > 0) {
            dc.SetTextForeground(paletteColour(48, *wxWHITE));
            const wxString number = wxString::Format("%i", item->getNumber());
            const wxSize extent = dc.GetTextExtent(number);
            dc.DrawText(number, w - extent.x - 4, h - extent.y - 4);
        }
        if (!item->getCaption().empty()) {
            dc.SetTextForeground(paletteColour(49, *wxWHITE));
            const wxString mark = localizeWx("med.ElementList.Textmarker", "T");
            dc.DrawText(mark, w - dc.GetTextExtent(mark).x - 4, 4);
        }
    }
    m_detailPreview->SetBitmap(canvas);
    m_detailPreview->Refresh();
    if (m_detailPreview->GetParent()) m_detailPreview->GetParent()->Refresh();
}

// Deletes the recorded file from the disk, not just the link to it, so this cannot be undone. An
// item without a narration is left alone. wxLogNull silences the library's messages until the
// method returns, so a file that cannot be removed shows no error, and the item loses its
// narration all the same.
void Page::deleteRecordingOf(const vesk::P<CNewProjectWizardItem>& item) {
    if (!item || !item->getNarration()) return;
    const wxFileName file = item->getNarration()->getFileName();
    wxLogNull quiet;
    if (file.FileExists()) wxRemoveFile(file.GetFullPath());
    item->setNarration(nullptr);
    m_recordingText->SetLabel(wxString());
}

void Page::onDeleteRecording(wxCommandEvent&) { deleteRecordingOf(m_pCurrentItem); }

void Page::deleteSelection() {
    if (!m_pCurrentItem) return;
    m_pElementList->Freeze();
    int lowest = -1;
    const std::vector<int> selected = selectedPositions();
    const int top = selected.empty() ? 0 : selected.front();
    // From the bottom up, so the rows still to be removed keep their positions: with 2 and 5
    // selected, 5 goes first and 2 is still right. The recordings are deleted along with the
    // items.
    for (auto at = selected.rbegin(); at != selected.rend(); ++at) {
        deleteRecordingOf(m_pElementList->getItem(*at));
        m_pElementList->removeItemAt(*at);
        lowest = *at;
    }
    // Keeps the view near the deleted rows. The position is limited to the last remaining item and
    // is -1 for an empty list, which skips the scrolling. With 3 columns, item 7 lies in row 2.
    const int shown = std::min(top, m_pElementList->getCount() - 1);
    if (shown >= 0) m_pElementList->ScrollToRow(size_t(shown / m_pElementList->getColumnCount()));
    // The selection goes by position and would now point at other items, so it is cleared together
    // with the current item.
    m_pElementList->setSelection(-1);
    setCurrentItem(nullptr);
    updateControls(lowest);
    m_pElementList->Thaw();
}

void Page::moveSelectedItems(int steps) {
    const int count = m_pElementList->getCount();
    if (steps < 0) {
        // Upward moves start with the topmost selected item, so a block keeps its order: with 2
        // and 3 selected, 2 goes to 1 and then 3 to 2. The other direction starts from below for
        // the same reason.
        for (int i = 0; i < count; ++i) {
            if (!m_pElementList->isSelected(i)) continue;
            const int target = std::max(0, i + steps);
            for (int at = i; at > target; --at) {
                // Selection belongs to the row, not to the item, so it is taken off before the
                // swap and set on the new row afterwards.
                m_pElementList->select(at, false);
                m_pElementList->swapWith(at - 1, m_pElementList->getItem(at).get());
                m_pElementList->select(at - 1, true);
            }
        }
    } else if (steps > 0) {
        // Starts at the last row but one, because the last row has nowhere to go.
        for (int i = count - 2; i >= 0; --i) {
            if (!m_pElementList->isSelected(i)) continue;
            for (int at = i, moved = 0; moved < steps && at < count - 1; ++at, ++moved) {
                m_pElementList->select(at, false);
                m_pElementList->swapWith(at + 1, m_pElementList->getItem(at).get());
                m_pElementList->select(at + 1, true);
            }
        }
    }
    const auto positions = selectedPositions();
    updateControls(positions.empty() ? -1 : positions.front());
}

void Page::shuffle() {
    const auto& items = m_pElementList->getItems();
    if (items.empty()) return;
    // The whole order is replaced, so the rows have to be built anew afterwards.
    m_pElementList->setItems(shuffled(items));
    m_pElementList->rebuild();
}

void Page::rotate(bool left) {
    if (!m_pCurrentItem) return;
    // The angle and the quarter turns describe the same position in different units and must
    // change together. A left turn adds pi/2 to the angle, while the turns are counted to the
    // right, so left adds 3 modulo 4. Three left turns give -pi/2 and 1, the same as one right
    // turn.
    m_pCurrentItem->setRotation(normaliseAngle(m_pCurrentItem->getRotation() + (left ? M_PI / 2 : -M_PI / 2)));
    m_pCurrentItem->setQuarterTurns((m_pCurrentItem->getQuarterTurns() + (left ? 3 : 1)) % 4);
    m_pElementList->invalidateItem(m_pCurrentItem.get());
}

// Looks for an input device before opening the dialog. No media system, an empty device list and
// an exception from the media layer all count as no device and lead to the same message.
void Page::onRecord(wxCommandEvent&) {
    bool found = false;
    try {
        if (const auto& media = vesk::getGlobal<vesk::media::ISystem>()) {
            const auto inputs = media->getAudioInDevices();
            found = inputs && inputs->getCount() > 0;
        }
    } catch (const vesk::CException&) {
    }
    if (!found) {
        askUser(localizeWx("med.CRecordDialog.NoneDivice.message", "No audio device was found"),
                localizeWx("med.CRecordDialog.NoneDivice.caption", "Not found"), wxOK | wxICON_INFORMATION);
        return;
    }
    CRecordDialog dialog(this);
    if (dialog.ShowModal() != wxID_OK || !m_pCurrentItem) return;
    // Narration first, then label, then updateControls: the button for deleting a recording is
    // enabled by the label's text.
    m_pCurrentItem->setNarration(dialog.getRecording());
    if (const auto recording = dialog.getRecording()) m_recordingText->SetLabel(recording->getFileName().GetFullName());
    const auto positions = selectedPositions();
    updateControls(positions.empty() ? 0 : positions.front());
}

void Page::onWarning(wxCommandEvent&) {
    wxString text = localizeWx("med.CNewProject.SelectElement.warning.message",
                               "The length of the slideshow may differ from your initially specified duration. We "
                               "recommend using %COUNT% images in your project.");
    text.Replace("%COUNT%", wxString::Format("%d", m_pResult->getRecommendedPictureCount()));
    askUser(text, localizeWx("med.CNewProject.SelectElement.warning.caption", "Warning"), wxOK | wxICON_WARNING);
}

void Page::onSelected(wxListEvent& event) {
    const int row = int(event.GetIndex());
    // An item becomes current only while it is the sole selection; adding further rows leaves the
    // earlier one current. This comes before updateControls, which reads the current item.
    if (selectedCount() == 1) setCurrentItem(m_pElementList->getItem(row));
    updateControls(row);
}

void Page::onDeselected(wxListEvent&) {
    const int remaining = selectedCount();
    if (remaining > 0) {
        if (remaining == 1) setCurrentItem(m_pCurrentItem);
        // The move buttons are judged by the current item's row, not by the row that was just
        // deselected.
        updateControls(m_pCurrentItem ? m_pElementList->indexOf(m_pCurrentItem.get()) : -1);
    } else {
        // Nothing is selected any more, so there is no current item and the caption field is
        // emptied.
        setCurrentItem(nullptr);
        updateControls(-1);
    }
}

// Each change starts the half second anew, so the caption is stored and the row redrawn once
// typing pauses, not at each key.
void Page::onCaptionEdited(wxCommandEvent&) { m_pCaptionTimer.StartOnce(500); }

void Page::onCaptionTimer(wxTimerEvent&) {
    if (!m_pCurrentItem) {
        m_pCaptionTimer.Stop();
        return;
    }
    const auto positions = selectedPositions();
    // Without a selected row there is no place to redraw, and the text is not taken over.
    if (positions.empty()) return;
    m_pCurrentItem->setCaption(m_imageText->GetValue());
    m_pElementList->invalidateRow(positions.front());
}

void Page::onViewChanging(wxBookCtrlEvent& event) {
    m_pCaptionTimer.Stop();
    m_stripline->Hide();
    // The details view shows a single item, so the change is refused while several are selected.
    if (selectedCount() > 1) event.Veto();
}

void Page::onViewChanged(wxBookCtrlEvent& event) {
    if (event.GetSelection() == 0) {
        m_acceptDrops = true;
        // Captions and recordings may have changed in the details view, so the rows are made
        // afresh.
        m_pElementList->rebuild();
        m_stripline->Show();
        return;
    }
    m_acceptDrops = false;
    // The details view opens on the current item, or on the first one when none is current. That
    // first item is then selected in the list as well, so both views agree.
    if (m_pCurrentItem) {
        showItemPreview(m_pCurrentItem);
        m_detailIndex = m_pElementList->indexOf(m_pCurrentItem.get());
    } else if (m_pElementList->getCount() > 0) {
        setCurrentItem(m_pElementList->getItem(0));
        showItemPreview(m_pCurrentItem);
        m_detailIndex = 0;
        m_pElementList->select(0, true);
    }
    // m_detailIndex was set above because Next and Back are enabled by it.
    updateControls(m_detailIndex);
}

// Moves through the details view and stops at both ends: from index 3 of 4 items, a step of 1
// gives 4 and is ignored. The list's selection moves along, and setCurrentItem stores the caption
// of the picture being left before the new one is shown.
void Page::onStep(int delta) {
    const int target = m_detailIndex + delta;
    if (target < 0 || target >= m_pElementList->getCount()) return;
    m_pElementList->select(m_detailIndex, false);
    m_detailIndex = target;
    setCurrentItem(m_pElementList->getItem(target));
    m_pElementList->select(target, true);
    showItemPreview(m_pCurrentItem);
    updateControls(m_detailIndex);
}

void Page::onShiftClick(wxMouseEvent& event) {
    // Skipped first, so the normal handling of the click goes on in every case.
    event.Skip();
    if (!event.ShiftDown()) return;
    updateControls(m_pCurrentItem ? m_pElementList->indexOf(m_pCurrentItem.get()) : -1);
}

void Page::onKeyDown(wxKeyEvent& event) {
    // The Delete key is used up here; all other keys are skipped so that the list can still move
    // its selection with them.
    if (event.GetKeyCode() == WXK_DELETE) {
        deleteSelection();
        return;
    }
    event.Skip();
}

void Page::beginDrag() {
    m_pCaptionTimer.Stop();
    const auto positions = selectedPositions();
    // One placeholder among the selected rows calls off the whole drag.
    for (int position : positions)
        if (m_pElementList->getItem(position)->isPlaceholder()) return;
    std::vector<vesk::P<CNewProjectWizardItem>> dragged;
    // Collected from the bottom up, which moveDraggedItems needs: it inserts them one after
    // another at the same position, so the last one inserted ends up on top.
    for (auto at = positions.rbegin(); at != positions.rend(); ++at) dragged.push_back(m_pElementList->getItem(*at));
    if (dragged.empty()) return;
    // Returns once the drag has ended; in the meantime onDragOver has been noting the target in
    // m_dropIndex.
    runDrag();
    moveDraggedItems(dragged);
    m_pElementList->rebuild();
}

void Page::runDrag() {
    CwxDropTarget::CListviewDragDropDataObject data;
    wxDropSource source(data, this);
    source.DoDragDrop(wxDrag_AllowMove);
}

wxDragResult Page::onDragOver(wxCoord x, wxCoord y, wxDragResult suggested) {
    // Near the upper or lower edge the list scrolls by a row and keeps the last target; elsewhere
    // the item under the pointer becomes the target. In a list 400 high, the strips are y up to 24
    // and y above 375.
    const size_t first = m_pElementList->GetVisibleRowsBegin();
    const int height = m_pElementList->GetClientSize().y;
    if (y <= 24 && first >= 1) {
        m_pElementList->ScrollRows(-1);
    } else if (y > height - 25 && m_pElementList->GetVisibleRowsEnd() < m_pElementList->GetRowCount()) {
        m_pElementList->ScrollRows(1);
    } else {
        m_dropIndex = int(m_pElementList->hitTest(wxPoint(x, y)));
    }
    // The source allows moving only, so a suggested copy is answered with a move.
    return suggested == wxDragCopy ? wxDragMove : suggested;
}

// Expects the items from the bottom up, so back() is the topmost one. Copies are inserted first
// and the originals removed afterwards, found by identity, so shifting positions do not matter.
void Page::moveDraggedItems(const std::vector<vesk::P<CNewProjectWizardItem>>& dragged) {
    m_pCaptionTimer.Stop();
    if (dragged.empty()) return;
    int firstPlaceholder = -1;
    for (int i = 0; i < m_pElementList->getCount(); ++i)
        if (m_pElementList->getItem(i)->isPlaceholder()) {
            firstPlaceholder = i;
            break;
        }
    const int lastReal = firstPlaceholder > 0 ? firstPlaceholder - 1 : -1;
    // A target among the open places is pulled back to the last picture, so pictures stay ahead of
    // placeholders. A negative target also means the last picture, or the end of the list when
    // there are no placeholders.
    if (lastReal >= 0 && m_dropIndex > lastReal) m_dropIndex = lastReal;
    else if (m_dropIndex < 0) m_dropIndex = lastReal;
    const int topmost = m_pElementList->indexOf(dragged.back().get());
    int insertAt;
    if (m_dropIndex < 0) insertAt = m_pElementList->getCount();
    else insertAt = m_dropIndex >= topmost ? m_dropIndex + 1 : m_dropIndex;
    std::vector<vesk::P<CNewProjectWizardItem>> copies;
    for (const auto& item : dragged) {
        auto copy = item->clone();
        m_pElementList->insertItemAt(insertAt, copy);
        copies.push_back(copy);
    }
    m_pElementList->rebuild();
    m_pElementList->setSelection(-1);
    for (const auto& item : dragged) m_pElementList->removeItemAt(m_pElementList->indexOf(item.get()));
    for (const auto& copy : copies) m_pElementList->select(m_pElementList->indexOf(copy.get()), true);
    // The current item may be one of the removed originals, so it is replaced by its copy; both
    // lists have the same order, so the index matches. Assigning it directly leaves the caption
    // field as it is.
    if (m_pCurrentItem)
        for (size_t i = 0; i < dragged.size(); ++i)
            if (dragged[i] == m_pCurrentItem) m_pCurrentItem = copies[i];
}

}  // namespace med
