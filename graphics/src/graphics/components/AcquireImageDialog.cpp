// The acquire-image dialog, its address dialog and the store of recent pictures.
#include "graphics/components/AcquireImageDialog.h"

#include <fcntl.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/file.h>
#include <wx/graphics.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <chrono>
#include <cstring>
#include <cmath>
#include <future>
#include <memory>
#include <utility>
#include <thread>

#include "graphics/Clipboard.h"
#include "graphics/Helpers.h"
#include "graphics/SkinManager.h"
#include "graphics/WxText.h"
#include "graphics/components/DialogSupport.h"
#include "graphics/components/Editor.h"
#include "graphics/components/ModalFrame.h"
#include "graphics/components/PictureBytes.h"
#include "vesk/System.h"
#include "vesk/URI.h"
#include "wxutil/StatusDialog.h"

VESK_DEFINE_GLOBAL(graphics::components::CRecentImagesManager, graphics::components::createRecentImagesManager)

namespace graphics::components {

namespace {

int dpi(int pixels) { return pixels * scaleSizeForDpi(wxSize(96, 96)).x / 96; }

wxBitmap skinBitmap(const char* name, int size) {
    auto& skins = vesk::getGlobal<CSkinManager>();
    if (wxBitmap* b = skins ? skins->getScaledBitmap(name, size, size, 0) : nullptr; b && b->IsOk()) return *b;
    return wxBitmap();
}

void dispatchPending() {
    if (wxTheApp)
        while (wxTheApp->Pending()) wxTheApp->Dispatch();
}

// Runs the GUI for up to a few milliseconds, in the active loop or a nested one.
void dispatchFor(int milliseconds) {
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        loop->DispatchTimeout(unsigned(milliseconds));
        return;
    }
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    loop.DispatchTimeout(unsigned(milliseconds));
}

bool readFile(const wxString& path, std::vector<uint8_t>& out) {
    wxFile file;
    if (!file.Open(path)) return false;
    const wxFileOffset length = file.Length();
    if (length <= 0 || length > kMaxDownloadBytes) return false;
    out.resize(size_t(length));
    return file.Read(out.data(), size_t(length)) == ssize_t(length);
}

// The body goes straight into the private temporary file; past the limit the transfer is refused.
class CFileResponse : public curlpp::http::CHTTPBaseResponse {
public:
    explicit CFileResponse(int fd) : m_fd(fd) {}
    vesk::String getBodyText() override { return vesk::String(); }
    size_t write(const void* data, size_t size) override {
        if (m_written + int64_t(size) > kMaxDownloadBytes) {
            m_tooLarge = true;
            return 0;
        }
        const auto* p = static_cast<const char*>(data);
        size_t left = size;
        while (left > 0) {
            const ssize_t n = ::write(m_fd, p, left);
            if (n <= 0) return 0;
            p += n;
            left -= size_t(n);
        }
        m_written += int64_t(size);
        return size;
    }
    void finish() override {}
    bool isTooLarge() const { return m_tooLarge; }

private:
    int m_fd;
    int64_t m_written = 0;
    bool m_tooLarge = false;
};

}  // namespace

// ---- downloads

bool isWebAddress(const wxString& address) {
    const wxString lower = address.Lower();
    return lower.StartsWith("http://") || lower.StartsWith("https://");
}

std::vector<vesk::P<vesk::IMemoryBlock>> downloadPictureBytes(const vesk::P<vesk::IURI>& address,
                                                              const vesk::P<curlpp::http::IHTTPListener>& listener) {
    vesk::P<vesk::IMemoryBlock> result = vesk::create<vesk::CMemoryBlock>();
    if (!address || !isWebAddress(toWx(address->toString()))) return {result};
    auto& system = vesk::getGlobal<vesk::ISystem>();
    vesk::P<vesk::IURI> temp;
    try {
        temp = system->createTempFile(vesk::String("themedownload"), vesk::String(".download"));
        const std::string path = vesk::pathBytesFromURI(temp.get());
        // The file was made private and new; it is opened again without following links.
        const int fd = ::open(path.c_str(), O_RDWR | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) throw std::runtime_error("the download file cannot be opened");
        struct SClose {
            int fd;
            ~SClose() { ::close(fd); }
        } closer{fd};
        int status = 0;
        {
            auto client = vesk::create<curlpp::http::CHTTPClient>();
            if (listener) client->addListener(listener);
            auto request = vesk::create<curlpp::http::CHTTPGetRequest>(address.get());
            auto response = vesk::create<CFileResponse>(fd);
            status = client->perform(*request, *response);
            if (response->isTooLarge()) status = 0;
        }
        if (status == 200) {
            const off_t length = ::lseek(fd, 0, SEEK_END);
            if (length > 0 && length <= kMaxDownloadBytes && ::lseek(fd, 0, SEEK_SET) == 0) {
                auto block = vesk::create<vesk::CMemoryBlock>(int32_t(length));
                uint8_t* at = block->getData();
                off_t left = length;
                while (left > 0) {
                    const ssize_t n = ::read(fd, at, size_t(left));
                    if (n <= 0) throw std::runtime_error("the download file cannot be read");
                    at += n;
                    left -= n;
                }
                result = block;
            }
        }
    } catch (...) {
        result = vesk::create<vesk::CMemoryBlock>();
    }
    if (temp) {
        try {
            system->deleteFile(temp.get());
        } catch (...) {
        }
    }
    return {result};
}

bool CAcquireImageDialog::CHttpListener::onRedirect(vesk::IURI* location) {
    return location && isWebAddress(toWx(location->toString()));
}

bool CAcquireImageDialog::CHttpListener::onProgress(int direction, int64_t total, int64_t done, int64_t) {
    if (m_aborted) return false;
    if (direction != 0) return true;
    if (total > kMaxDownloadBytes || done > kMaxDownloadBytes) return false;
    if (total > 0) m_fraction = double(done) / double(total);
    return true;
}

// ---- layout bases

CAcquireImageDialogBaseFB::CAcquireImageDialogBaseFB(wxWindow* parent, wxWindowID id, const wxString& title,
                                                     const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* panels = new wxBoxSizer(wxHORIZONTAL);
    m_leftPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_leftPanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    panels->Add(m_leftPanel, 0, wxEXPAND);
    m_rightPanel = new wxPanel(this, wxID_ANY);
    auto* right = new wxBoxSizer(wxVERTICAL);
    m_toolBar = new wxToolBar(m_rightPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTB_FLAT | wxTB_HORIZONTAL | wxTB_NODIVIDER);
    right->Add(m_toolBar, 0, wxEXPAND);
    m_previewPanel = new wxPanel(m_rightPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_previewPanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    right->Add(m_previewPanel, 1, wxEXPAND);
    m_rightPanel->SetSizer(right);
    panels->Add(m_rightPanel, 1, wxEXPAND);
    top->Add(panels, 1, wxEXPAND);
    top->Add(new wxStaticLine(this), 0, wxEXPAND);
    auto* importRow = new wxBoxSizer(wxHORIZONTAL);
    importRow->AddStretchSpacer();
    m_importButton = new wxButton(this, wxID_ANY, wxGetTranslation("Import image"));
    importRow->Add(m_importButton, 0, wxTOP | wxBOTTOM, 4);
    importRow->AddSpacer(4);
    top->Add(importRow, 0, wxEXPAND);
    top->Add(new wxStaticLine(this), 0, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_helpButton = new wxButton(this, wxID_ANY, wxGetTranslation("Help"));
    buttons->Add(m_helpButton, 0, wxALL, 4);
    buttons->AddStretchSpacer();
    m_readyButton = new wxButton(this, wxID_ANY, wxGetTranslation("&Ready"));
    buttons->Add(m_readyButton, 0, wxALL, 4);
    m_cancelButton = new wxButton(this, wxID_ANY, wxGetTranslation("&Cancel"));
    buttons->Add(m_cancelButton, 0, wxALL, 4);
    top->Add(buttons, 0, wxEXPAND);
    SetSizer(top);
    m_importButton->Bind(wxEVT_BUTTON, &CAcquireImageDialogBaseFB::onImportClicked, this);
    m_helpButton->Bind(wxEVT_BUTTON, &CAcquireImageDialogBaseFB::onHelpClicked, this);
    m_readyButton->Bind(wxEVT_BUTTON, &CAcquireImageDialogBaseFB::onReadyClicked, this);
    m_readyButton->Bind(wxEVT_UPDATE_UI, &CAcquireImageDialogBaseFB::onReadyUpdate, this);
    m_cancelButton->Bind(wxEVT_BUTTON, &CAcquireImageDialogBaseFB::onCancelClicked, this);
}

CAcquireImageDialogBaseFB::~CAcquireImageDialogBaseFB() {
    m_importButton->Unbind(wxEVT_BUTTON, &CAcquireImageDialogBaseFB::onImportClicked, this);
    m_helpButton->Unbind(wxEVT_BUTTON, &CAcquireImageDialogBaseFB::onHelpClicked, this);
    m_readyButton->Unbind(wxEVT_BUTTON, &CAcquireImageDialogBaseFB::onReadyClicked, this);
    m_readyButton->Unbind(wxEVT_UPDATE_UI, &CAcquireImageDialogBaseFB::onReadyUpdate, this);
    m_cancelButton->Unbind(wxEVT_BUTTON, &CAcquireImageDialogBaseFB::onCancelClicked, this);
}

CEnterURLDialogBaseFB::CEnterURLDialogBaseFB(wxWindow* parent, wxWindowID id, const wxString& title,
                                             const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->AddSpacer(8);
    top->AddSpacer(8);
    auto* fields = new wxBoxSizer(wxVERTICAL);
    m_address = new wxTextCtrl(this, wxID_ANY, wxEmptyString);
    fields->Add(m_address, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    fields->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation("e.g. https://www.example.com/pictures/photo.jpg")),
                0, wxALL, 8);
    top->Add(fields, 1, wxEXPAND);
    top->Add(new wxStaticLine(this), 0, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_helpButton = new wxButton(this, wxID_ANY, wxGetTranslation("Help"));
    buttons->Add(m_helpButton, 0, wxALL, 4);
    buttons->AddStretchSpacer();
    m_okButton = new wxButton(this, wxID_OK, wxGetTranslation("&Ok"));
    buttons->Add(m_okButton, 0, wxALL, 4);
    m_cancelButton = new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel"));
    buttons->Add(m_cancelButton, 0, wxALL, 4);
    top->Add(buttons, 0, wxEXPAND);
    SetSizer(top);
    m_helpButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { onHelpClicked(e); });
}

CEnterURLDialog::CEnterURLDialog(wxWindow* parent)
    : CEnterURLDialogBaseFB(parent, wxID_ANY, wxGetTranslation("Enter the internet address"), wxDefaultPosition,
                            wxSize(368, 138)) {
    SetSize(dpi(300), dpi(150));
    m_helpButton->Show(hasHelp());
    addHelpAccelerator(this, m_helpButton->GetId());
    skinDialog(this);
}

bool CEnterURLDialog::askForAddress(wxString& address) {
    CentreOnParent();
    m_address->SetValue(address);
    if (ShowModal() != wxID_OK) return false;
    address = m_address->GetValue();
    return true;
}

void CEnterURLDialog::onHelpClicked(wxCommandEvent&) { showHelpTopic("graphics_enter_url"); }

// ---- recent pictures

void createRecentImagesManager(vesk::P<CRecentImagesManager>& out) { out = vesk::create<CRecentImagesManager>(); }

CRecentImagesManager::CRecentImagesManager() : m_thumbnails(new wxImageList(128, 96, true, 1)) {}

CRecentImagesManager::~CRecentImagesManager() { delete m_thumbnails; }

wxBitmap* CRecentImagesManager::getImage(int index) {
    if (index < 0 || index >= getCount()) return nullptr;
    return &m_pictures[size_t(index)];
}

void CRecentImagesManager::addImage(const wxBitmap& picture) {
    m_pictures.push_back(picture.GetSubBitmap(wxRect(0, 0, picture.GetWidth(), picture.GetHeight())));
    wxBitmap templ;
    if (auto& skins = vesk::getGlobal<CSkinManager>())
        if (wxBitmap* t = skins->getBitmap("template_background.png", true); t && t->IsOk()) templ = *t;
    wxImage base = templ.IsOk() ? templ.ConvertToImage() : wxImage(128, 96);
    if (!base.HasAlpha()) base.InitAlpha();
    wxImage result = base.Copy();
    const double factor = std::min(124.0 / picture.GetWidth(), 92.0 / picture.GetHeight());
    const int w = std::max(1, int(picture.GetWidth() * factor)), h = std::max(1, int(picture.GetHeight() * factor));
    wxImage scaled = picture.ConvertToImage().Scale(w, h, wxIMAGE_QUALITY_NORMAL);
    result.Paste(scaled, base.GetWidth() / 2 - w / 2, base.GetHeight() / 2 - h / 2);
    // The template's alpha shapes the thumbnail.
    if (!result.HasAlpha()) result.InitAlpha();
    std::memcpy(result.GetAlpha(), base.GetAlpha(), size_t(base.GetWidth()) * base.GetHeight());
    if (result.GetWidth() != 128 || result.GetHeight() != 96) result.Rescale(128, 96);
    m_thumbnails->Add(wxBitmap(result));
}

CRecentImagesList::CRecentImagesList(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxListView(parent, id, position, size, wxLC_ICON | wxLC_ALIGN_TOP | wxVSCROLL) {
    auto& manager = vesk::getGlobal<CRecentImagesManager>();
    if (!manager) return;
    SetImageList(manager->getImageList(), wxIMAGE_LIST_NORMAL);
    const int count = manager->getCount();
    for (int i = 0; i < count; ++i) {
        wxString text = localizeWx("graphics.components.CRecentImagesList.Image", "Image %IMAGENR%");
        text.Replace("%IMAGENR%", wxString::Format("%d", count - i));
        InsertItem(i, text, count - 1 - i);
    }
}

int CRecentImagesList::pictureIndexOf(long item) const { return GetItemCount() - 1 - int(item); }

// ---- the dialog

CAcquireImageDialog::CAcquireImageDialog(wxWindow* parent, CEditor* callerEditor)
    : CAcquireImageDialogBaseFB(parent, wxID_ANY, wxGetTranslation("Acquire Image"), wxDefaultPosition,
                                wxSize(573, 442)),
      m_callerEditor(callerEditor) {
    m_previewEditor = new CEditor(m_previewPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize);
    m_previewPanel->GetSizer()->Add(m_previewEditor, 1, wxEXPAND);
    m_helpButton->Show(hasHelp());
    addHelpAccelerator(this, m_helpButton->GetId());
    const int size = dpi(16);
    m_toolBar->SetToolBitmapSize(wxSize(size, size));
    struct STool {
        int id;
        const char* key;
        const char* text;
        const char* bitmap;
    };
    const STool tools[] = {
        {CEditor::kRotateLeft, "graphics.components.CAcquireImageDialog.RotateLeft", "Rotate Left", "16x16_RotateLeft.png"},
        {CEditor::kRotateRight, "graphics.components.CAcquireImageDialog.RotateRight", "Rotate Right", "16x16_RotateRight.png"},
        {CEditor::kMirrorX, "graphics.components.CAcquireImageDialog.MirrorX", "Flip vertical", "16x16_mirror_x.png"},
        {CEditor::kMirrorY, "graphics.components.CAcquireImageDialog.MirrorY", "Flip horizontal", "16x16_mirror_y.png"}};
    for (const STool& tool : tools) {
        const wxString label = localizeWx(tool.key, tool.text);
        wxBitmap bitmap = skinBitmap(tool.bitmap, size);
        if (!bitmap.IsOk()) bitmap = wxBitmap(size, size);
        m_toolBar->AddTool(tool.id, label, bitmap, label);
        // The tools act on the dialog's picture only: the events stop here, before the preview editor.
        m_toolBar->Bind(wxEVT_TOOL, [this, id = tool.id](wxCommandEvent&) { transformImage(id); }, tool.id);
        m_toolBar->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(m_picture != nullptr); }, tool.id);
    }
    m_toolBar->Realize();
    m_recentList = new CRecentImagesList(m_leftPanel, kRecentList, wxDefaultPosition, wxSize(198, -1));
    m_leftPanel->GetSizer()->Add(m_recentList, 1, wxEXPAND | wxALL, 5);
    m_recentList->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) {
        auto& manager = vesk::getGlobal<CRecentImagesManager>();
        if (wxBitmap* picture = manager ? manager->getImage(m_recentList->pictureIndexOf(event.GetIndex())) : nullptr)
            setImage(*picture, true);
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { fromClipboard(); }, kFromClipboard);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { fromInternet(); }, kFromInternet);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { fromFile(); }, kFromFile);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { fromScanner(); }, kFromScanner);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { selectSource(); }, kSelectSource);
    m_previewEditor->setInfoText(
        localizeWx("graphics.components.CAcquireImageDialog.NoImageAcquired", "No Image acquired"));
    m_previewEditor->setInfoTextPlacement(0);
    m_previewEditor->removeFeatureFlags(0x8000 | 0x80000 | 0x400000 | 0x800000);
    m_previewEditor->setCaptionVisible(false);
    m_painter = vesk::create<CPainter>(this);
    m_previewEditor->addPainterLayer(1, m_painter);
    m_previewEditor->setScrollBarMode(0);
    Layout();
    skinDialog(this);
}

CAcquireImageDialog::~CAcquireImageDialog() {
    cancelScan();
    delete m_picture;
    delete m_croppedPicture;
    if (m_previewEditor) m_previewEditor->removeLayer(m_painter.get());
    m_painter = nullptr;
    m_pictureElement = nullptr;
    m_cropFrame = nullptr;
    m_scanCancel = nullptr;
    m_scanDone = nullptr;
}

void CAcquireImageDialog::cancelScan() {
    if (m_scanCancel) m_scanCancel->set();
}

bool CAcquireImageDialog::Show(bool show) {
    if (!show) cancelScan();
    return wxDialog::Show(show);
}

bool CAcquireImageDialog::Destroy() {
    // fromScanner is still on the stack in the scan's own event loop, which may run wx's pending
    // deletions: deleting now would free the dialog, its cancel signal and the source's window under it.
    if (isScanning()) {
        m_destroyAfterScan = true;
        Show(false);
        return true;
    }
    return CAcquireImageDialogBaseFB::Destroy();
}

void CAcquireImageDialog::showMessage(const wxString& text, const wxString& caption) {
    wxMessageBox(text, caption, wxOK | wxCENTRE, nullptr);
}

void CAcquireImageDialog::onHelpClicked(wxCommandEvent&) { showHelpTopic("graphics_acquire_image"); }

void CAcquireImageDialog::onReadyClicked(wxCommandEvent&) { endDialog(wxID_OK); }

void CAcquireImageDialog::onReadyUpdate(wxUpdateUIEvent& event) { event.Enable(m_picture != nullptr); }

void CAcquireImageDialog::onCancelClicked(wxCommandEvent&) { endDialog(wxID_CANCEL); }

void CAcquireImageDialog::endDialog(int code) {
    cancelScan();
    if (IsModal()) EndModal(code);
    else SetReturnCode(code);
}

void CAcquireImageDialog::EndModal(int code) {
    cancelScan();
    // During a scan its own event loop is the active one and wx drops an EndModal made under it (the
    // close box's too): the modal loop would go on with the dialog hidden. The scan ends the dialog
    // once it has returned.
    if (isScanning()) {
        m_endAfterScan = code;
        return;
    }
    CAcquireImageDialogBaseFB::EndModal(code);
}

wxMenu* CAcquireImageDialog::buildImportMenu(bool withScanner) {
    auto* menu = new wxMenu();
    const int size = dpi(16);
    auto add = [&](int id, const char* key, const char* text, const char* bitmap) {
        auto* item = new wxMenuItem(menu, id, localizeWx(key, text));
        if (wxBitmap b = skinBitmap(bitmap, size); b.IsOk()) item->SetBitmap(b);
        menu->Append(item);
    };
    vesk::P<IImageScanner> scanner;
    auto& scans = vesk::getGlobal<CScanManager>();
    if (withScanner && scans) scanner = scans->getScanner(this);
    if (CClipboard::getInstance()->canPasteBitmap())
        add(kFromClipboard, "graphics.components.CAcquireImageDialog.FromClipboard", "From clipboard", "16x16_Clipboard.png");
    add(kFromInternet, "graphics.components.CAcquireImageDialog.FromInternet", "From internet", "16x16_Internet.png");
    add(kFromFile, "graphics.components.CAcquireImageDialog.FromFile", "From file", "16x16_File.png");
    if (scanner && scans->isScanningSupported())
        add(kFromScanner, "graphics.components.CAcquireImageDialog.FromScannerOrcCamer", "From scanner or camera",
            "16x16_Scanner.png");
    if (scanner)
        add(kSelectSource, "graphics.components.CAcquireImageDialog.SelectSource", "Select source",
            "16x16_OtherSource.png");
    return menu;
}

void CAcquireImageDialog::onImportClicked(wxCommandEvent&) {
    std::unique_ptr<wxMenu> menu(buildImportMenu(true));
    const wxRect r = m_importButton->GetRect();
    PopupMenu(menu.get(), r.x + r.width, r.y);
}

void CAcquireImageDialog::fromFile() {
    const auto& app = vesk::getGlobal<CApp>();
    if (!app) return;
    wxString all = localizeWx("graphics.components.CAcquireImageDialog.Files", "All valid formats %FORMATS%");
    all.Replace("%FORMATS%", "(*.png,*.jpg,*.bmp,*.gif,*.tif)");
    wxString any = localizeWx("graphics.components.CAcquireImageDialog.AllFiles", "All files %FORMATS%");
    any.Replace("%FORMATS%", "(*.*)");
    const wxString wildcard = all + "|*.png;*.PNG;*.jpg;*.JPG;*.bmp;*.BMP;*.gif;*.GIF;*.tif;*.TIF|" + any + "|*.*";
    const wxString start = m_callerEditor ? m_callerEditor->getFolder(0).GetFullPath() : wxString();
    const wxArrayString files =
        app->showFileDialog(wxGetTopLevelParent(this), localizeWx("graphics.components.CAcquireImageDialog.OpenDialog", "Open image"),
                            wildcard, start, false, 0, "graphics");
    if (files.empty()) return;
    dispatchPending();
    std::vector<uint8_t> bytes;
    wxImage image;
    if (readFile(files[0], bytes) && decodePictureBytes(bytes.data(), bytes.size(), image)) setImage(wxBitmap(image), false);
}

void CAcquireImageDialog::fromClipboard() {
    auto clipboard = CClipboard::getInstance();
    if (!clipboard->canPasteBitmap()) return;
    // A PNG on the clipboard is read as bytes, so its header is checked before anything decodes it.
    {
        wxClipboardLocker lock;
        if (!!lock) {
            wxCustomDataObject png{wxDataFormat("image/png")};
            if (wxTheClipboard->IsSupported(png.GetFormat()) && wxTheClipboard->GetData(png)) {
                wxImage image;
                if (decodePictureBytes(static_cast<const uint8_t*>(png.GetData()), png.GetSize(), image))
                    setImage(wxBitmap(image), false);
                return;
            }
        }
    }
    const wxBitmap bitmap = clipboard->pasteBitmap();
    if (bitmap.IsOk() && int64_t(bitmap.GetWidth()) * bitmap.GetHeight() <= kMaxAcquiredPixels) setImage(bitmap, false);
}

void CAcquireImageDialog::fromInternet() {
    Enable(false);
    wxString address;
    {
        CEnterURLDialog ask(this);
        if (!ask.askForAddress(address) || address.empty()) {
            Enable(true);
            return;
        }
    }
    downloadImage(address);
    Enable(true);
}

bool CAcquireImageDialog::downloadImage(const wxString& address) {
    if (!isWebAddress(address)) {
        showMessage(localizeWx("graphics.components.CAcquireImageDialog.CouldntReceiveImage",
                               "Image could not be loaded from the given location."),
                    localizeWx("graphics.components.CAcquireImageDialog.Error", "Error"));
        return false;
    }
    auto* status = new common::dialog::wx::CStatusFrame(this, true, false);
    status->setBitmap(skinBitmap("24x24_Open.png", dpi(24)));
    status->setText(localizeWx("graphics.components.CAcquireImageDialog.DownloadImage", "Downloading Image"));
    status->start(100);
    status->SetSize(dpi(200), dpi(100));
    status->CentreOnParent();
    status->Show();
    m_lastGauge = 0;

    auto uri = vesk::create<vesk::CURI>(fromWx(address));
    auto listener = vesk::create<CHttpListener>();
    // The task owns its references; a task that outlives the wait ends on its own, its result dropped.
    auto promise = std::make_shared<std::promise<std::vector<vesk::P<vesk::IMemoryBlock>>>>();
    std::future<std::vector<vesk::P<vesk::IMemoryBlock>>> result = promise->get_future();
    std::thread([promise, uri, listener] {
        promise->set_value(downloadPictureBytes(uri, listener));
    }).detach();

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto lastGauge = start;
    bool failed = true;
    while (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        if (Clock::now() - start >= std::chrono::milliseconds(downloadTimeLimit())) break;
        Enable(false);
        dispatchFor(20);
        if (Clock::now() - lastGauge > std::chrono::milliseconds(200)) {
            lastGauge = Clock::now();
            const int value = int(listener->getFraction() * 100);
            status->setValue(value);
            m_lastGauge = std::max(m_lastGauge, value);
        }
    }
    if (result.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        try {
            const auto blocks = result.get();
            m_lastGauge = std::max(m_lastGauge, int(listener->getFraction() * 100));
            if (!blocks.empty() && blocks.front() && blocks.front()->getSize() > 0) {
                failed = false;
                wxImage image;
                if (decodePictureBytes(blocks.front()->getData(), size_t(blocks.front()->getSize()), image))
                    setImage(wxBitmap(image), false);
            }
        } catch (...) {
            failed = true;
        }
    } else {
        listener->abort();
    }
    status->Hide();
    status->Destroy();
    if (failed)
        showMessage(localizeWx("graphics.components.CAcquireImageDialog.CouldntReceiveImage",
                               "Image could not be loaded from the given location."),
                    localizeWx("graphics.components.CAcquireImageDialog.Error", "Error"));
    Enable(true);
    return !failed;
}

void CAcquireImageDialog::fromScanner() {
    m_previewEditor->setCaptionText(
        localizeWx("graphics.components.CAcquireImageDialog.WaitForFinishedScan", "Wait for scan to be finished"));
    m_previewEditor->setCaptionVisible(true);
    m_importButton->Enable(false);
    dispatchPending();
    m_scanCancel = vesk::createSignal();
    m_scanDone = vesk::createSignal();
    auto& scans = vesk::getGlobal<CScanManager>();
    vesk::P<IImageScanner> scanner = scans ? scans->getScanner(this) : nullptr;
    if (scanner) {
        scanner->setListener(this);
        scanner->acquire(m_scanCancel.get());
        scanner->setListener(nullptr);
    }
    m_previewEditor->setCaptionVisible(false);
    m_scanCancel = nullptr;
    m_importButton->Enable(true);
    UpdateWindowUI(wxUPDATE_UI_RECURSE);
    m_scanDone->set();
    // The scanner goes after the worker is joined, in its destructor.
    scanner = nullptr;
    if (const int code = std::exchange(m_endAfterScan, 0))
        if (IsModal()) EndModal(code);
    if (m_destroyAfterScan) {
        m_destroyAfterScan = false;
        CAcquireImageDialogBaseFB::Destroy();
    }
}

void CAcquireImageDialog::selectSource() {
    auto& scans = vesk::getGlobal<CScanManager>();
    if (vesk::P<IImageScanner> scanner = scans ? scans->getScanner(this) : nullptr) scanner->selectSource();
}

void CAcquireImageDialog::onImage(wxBitmap* picture) {
    if (!picture || !picture->IsOk()) return;
    try {
        const int w = picture->GetWidth(), h = picture->GetHeight();
        if (w > 3000 || h > 3000) {
            const double factor = std::min(3000.0 / w, 3000.0 / h);
            const int nw = std::max(1, int(w * factor)), nh = std::max(1, int(h * factor));
            wxImage scaled = picture->ConvertToImage().Scale(nw, nh, wxIMAGE_QUALITY_HIGH);
            setImage(wxBitmap(scaled), false);
        } else {
            setImage(*picture, false);
        }
    } catch (...) {
        showMessage(localizeWx("ced.CTwain_MSW.CouldntReceiveImage",
                               "Image could not be received from the scanner.\nPlease try a smaller resolution and try again."),
                    localizeWx("ced.CTwain_MSW.Error", "Error"));
    }
}

void CAcquireImageDialog::transformImage(int command) {
    if (!m_picture) return;
    wxImage image = m_picture->ConvertToImage();
    switch (command) {
    case CEditor::kRotateLeft: image = image.Rotate90(false); break;
    case CEditor::kRotateRight: image = image.Rotate90(true); break;
    case CEditor::kMirrorX: image = image.Mirror(false); break;
    case CEditor::kMirrorY: image = image.Mirror(true); break;
    default: return;
    }
    setImage(wxBitmap(image), m_fromRecentList);
}

void CAcquireImageDialog::setImage(const wxBitmap& picture, bool fromRecentList) {
    // The copy is taken before the old picture goes: the given one may be it.
    auto* copy = new wxBitmap(picture.GetSubBitmap(wxRect(0, 0, picture.GetWidth(), picture.GetHeight())));
    delete m_picture;
    m_picture = copy;
    m_fromRecentList = fromRecentList;
    m_previewEditor->setInfoText(wxString());
    auto document = vesk::create<CGraphicDocument>();
    m_pictureElement = vesk::create<CGraphicImage>();
    m_pictureElement->setSize(double(m_picture->GetWidth()), double(m_picture->GetHeight()));
    m_pictureElement->setBitmap(*m_picture);
    document->setContentBox(m_pictureElement->getBoundingRect());
    document->addElement(m_pictureElement);
    m_cropFrame = vesk::create<CGraphicDummy>();
    const CRectD box = m_pictureElement->getBoundingRect();
    m_cropFrame->setCenter(m_pictureElement->getCenter().x, m_pictureElement->getCenter().y);
    m_cropFrame->setSize(box.width, box.height);
    m_cropFrame->setMinimumSize(CPointD(box.width / 4, box.height / 4));
    document->addElement(m_cropFrame);
    m_previewEditor->setDocument(document);
    m_previewEditor->addToSelection(m_cropFrame, true);
    m_previewEditor->setBoundingRect(box);
    m_previewEditor->Refresh(false);
}

wxBitmap* CAcquireImageDialog::acquireImage() {
    SetSize(dpi(600), dpi(450));
    CentreOnParent();
    Layout();
    const int answer = ShowModal();
    wxBitmap* result = nullptr;
    if (answer == wxID_OK && m_picture) {
        const CRectD frame = m_cropFrame->getBoundingRect();
        const CRectD pic = m_pictureElement->getBoundingRect();
        const int x = int(frame.x - pic.x), y = int(frame.y - pic.y);
        const int w = int(frame.width), h = int(frame.height);
        if (w == m_picture->GetWidth() && h == m_picture->GetHeight()) {
            result = m_picture;
        } else {
            if (!m_croppedPicture) {
                // The frame cannot leave the picture; the rectangle is clipped all the same.
                const wxRect inside = wxRect(x, y, w, h).Intersect(wxRect(0, 0, m_picture->GetWidth(), m_picture->GetHeight()));
                if (!inside.IsEmpty()) m_croppedPicture = new wxBitmap(m_picture->GetSubBitmap(inside));
            }
            result = m_croppedPicture;
        }
        auto& manager = vesk::getGlobal<CRecentImagesManager>();
        if (result && !m_fromRecentList && manager) manager->addImage(*result);
    }
    cancelScan();
    return result;
}

void CAcquireImageDialog::CPainter::paint(IView*, const CPaintContext& context) {
    if (!m_dialog || !m_dialog->m_pictureElement || !m_dialog->m_cropFrame || !context.dc) return;
    const CRectD p = CMatrixD::transformRect(context.matrix, m_dialog->m_pictureElement->getBoundingRect());
    const CRectD c = CMatrixD::transformRect(context.matrix, m_dialog->m_cropFrame->getBoundingRect());
    std::unique_ptr<wxGraphicsContext> gc;
    if (auto* memory = dynamic_cast<wxMemoryDC*>(context.dc)) gc.reset(wxGraphicsContext::Create(*memory));
    else if (auto* window = dynamic_cast<wxWindowDC*>(context.dc)) gc.reset(wxGraphicsContext::Create(*window));
    if (!gc) return;
    gc->SetBrush(wxBrush(wxColour(128, 128, 128, 100)));
    gc->SetPen(*wxTRANSPARENT_PEN);
    auto band = [&](double x1, double y1, double x2, double y2) {
        const int l = int(x1), t = int(y1), r = int(x2), b = int(y2);
        if (std::abs(double(r - l)) < 0.0001 || std::abs(double(b - t)) < 0.0001) return;
        gc->DrawRectangle(l, t, r - l, b - t);
    };
    band(c.x, p.y, c.x + c.width, c.y);
    band(c.x, c.y + c.height, c.x + c.width, p.y + p.height);
    band(p.x, p.y, c.x, p.y + p.height);
    band(c.x + c.width, p.y, p.x + p.width, p.y + p.height);
}

}  // namespace graphics::components
