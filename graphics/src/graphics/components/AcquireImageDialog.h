// The dialog that fetches one picture (file, clipboard, web address, scanner or the run's earlier
// pictures), lets the user turn, mirror and crop it, and hands the pixels back.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <atomic>
#include <vector>

#include "curlpp/Http.h"
#include "graphics/GraphicElement.h"
#include "graphics/ImageElement.h"
#include "graphics/components/Scanner.h"
#include "graphics/components/View.h"
#include "vesk/MemoryBlock.h"
#include "vesk/URI.h"

namespace graphics::components {

class CEditor;

class CAcquireImageDialogBaseFB : public wxDialog {
public:
    CAcquireImageDialogBaseFB(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                              const wxSize& size, long style = wxDEFAULT_DIALOG_STYLE);
    ~CAcquireImageDialogBaseFB() override;

    virtual void onImportClicked(wxCommandEvent& event) { event.Skip(); }
    virtual void onHelpClicked(wxCommandEvent& event) { event.Skip(); }
    virtual void onReadyClicked(wxCommandEvent& event) { event.Skip(); }
    virtual void onReadyUpdate(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void onCancelClicked(wxCommandEvent& event) { event.Skip(); }

    wxPanel* m_leftPanel;
    wxPanel* m_rightPanel;
    wxToolBar* m_toolBar;
    wxPanel* m_previewPanel;
    wxButton* m_importButton;
    wxButton* m_helpButton;
    wxButton* m_readyButton;
    wxButton* m_cancelButton;
};

class CEnterURLDialogBaseFB : public wxDialog {
public:
    CEnterURLDialogBaseFB(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                          const wxSize& size, long style = wxDEFAULT_DIALOG_STYLE);

    virtual void onHelpClicked(wxCommandEvent& event) { event.Skip(); }

    wxTextCtrl* m_address;
    wxButton* m_helpButton;
    wxButton* m_okButton;
    wxButton* m_cancelButton;
};

class CEnterURLDialog : public CEnterURLDialogBaseFB {
public:
    explicit CEnterURLDialog(wxWindow* parent);
    bool askForAddress(wxString& address);
    void onHelpClicked(wxCommandEvent& event) override;
};

// Every picture acquired in this run, with its thumbnail; nothing of it reaches the disk.
class CRecentImagesManager : public vesk::CObject {
public:
    CRecentImagesManager();
    ~CRecentImagesManager() override;
    void addImage(const wxBitmap& picture);
    int getCount() const { return int(m_pictures.size()); }
    wxBitmap* getImage(int index);
    wxImageList* getImageList() { return m_thumbnails; }

private:
    std::vector<wxBitmap> m_pictures;
    wxImageList* m_thumbnails;
};

void createRecentImagesManager(vesk::P<CRecentImagesManager>& out);

// The recent pictures, newest first. GTK's list is virtual only in report mode, so this is a plain icon list.
class CRecentImagesList : public wxListView {
public:
    CRecentImagesList(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size);
    // The store's picture an entry shows.
    int pictureIndexOf(long item) const;
};

// The bytes a web address answered with, read through a temporary file; an empty block for anything
// but a full 200 answer within the size limit. Only http and https are asked.
std::vector<vesk::P<vesk::IMemoryBlock>> downloadPictureBytes(const vesk::P<vesk::IURI>& address,
                                                              const vesk::P<curlpp::http::IHTTPListener>& listener);
// Largest download taken, in bytes.
constexpr int64_t kMaxDownloadBytes = 52428800;
// Whether the address is one the dialog fetches (http or https).
bool isWebAddress(const wxString& address);

class CAcquireImageDialog : public CAcquireImageDialogBaseFB, public IImageScanner::IListener {
public:
    enum { kRecentList = 1001, kFromClipboard = 1002, kFromInternet = 1003, kFromFile = 1004, kFromScanner = 1005,
           kSelectSource = 1006 };

    class CPainter : public vesk::CObject, public virtual IPainter {
    public:
        explicit CPainter(CAcquireImageDialog* dialog) : m_dialog(dialog) {}
        void paint(IView* view, const CPaintContext& context) override;

    private:
        CAcquireImageDialog* m_dialog;
    };

    class CHttpListener : public vesk::CObject, public virtual curlpp::http::IHTTPListener {
    public:
        bool onRedirect(vesk::IURI* location) override;
        void onLocation(vesk::IURI*) override { m_finished = true; }
        bool onProgress(int direction, int64_t total, int64_t done, int64_t bytesPerSecond) override;
        bool onIdle() override { return !m_aborted; }
        bool isFinished() const { return m_finished; }
        double getFraction() const { return m_fraction; }
        // The waiting side gave up: the next progress report aborts the transfer.
        void abort() { m_aborted = true; }

    private:
        std::atomic<bool> m_finished{false};
        std::atomic<double> m_fraction{0.0};
        std::atomic<bool> m_aborted{false};
    };

    CAcquireImageDialog(wxWindow* parent, CEditor* callerEditor);
    ~CAcquireImageDialog() override;

    wxBitmap* acquireImage();
    void setImage(const wxBitmap& picture, bool fromRecentList);
    bool Show(bool show = true) override;
    // During a scan the dialog only hides and cancels; it goes when the scan has ended.
    bool Destroy() override;
    // During a scan the modal loop ends once the scan has returned.
    void EndModal(int code) override;
    void onImage(wxBitmap* picture) override;

    void onImportClicked(wxCommandEvent& event) override;
    void onHelpClicked(wxCommandEvent& event) override;
    void onReadyClicked(wxCommandEvent& event) override;
    void onReadyUpdate(wxUpdateUIEvent& event) override;
    void onCancelClicked(wxCommandEvent& event) override;

    // The import menu's steps, one per entry.
    void fromClipboard();
    void fromInternet();
    void fromFile();
    void fromScanner();
    void selectSource();
    // Downloads the address and takes the picture; false when the error box was shown.
    bool downloadImage(const wxString& address);
    // Turns (5222 left, 5249 right) or mirrors (5223 top to bottom, 5224 left to right) the picture.
    void transformImage(int command);
    // The import menu as it would pop up now.
    wxMenu* buildImportMenu(bool withScanner);

    wxBitmap* getPicture() const { return m_picture; }
    CEditor* getPreviewEditor() const { return m_previewEditor; }
    vesk::P<CGraphicDummy> getCropFrame() const { return m_cropFrame; }
    vesk::P<CGraphicImage> getPictureElement() const { return m_pictureElement; }
    CRecentImagesList* getRecentList() const { return m_recentList; }
    bool isFromRecentList() const { return m_fromRecentList; }
    bool isScanning() const { return bool(m_scanCancel); }
    // The highest gauge value the last download showed.
    int getLastGaugeValue() const { return m_lastGauge; }

protected:
    // Message boxes: OK, centred, without parent.
    virtual void showMessage(const wxString& text, const wxString& caption);
    // How long a download may take, in milliseconds.
    virtual long downloadTimeLimit() const { return 10000; }

private:
    void cancelScan();
    void endDialog(int code);

    vesk::P<vesk::ISignal> m_scanCancel;
    vesk::P<vesk::ISignal> m_scanDone;
    bool m_fromRecentList = false;
    wxBitmap* m_picture = nullptr;
    wxBitmap* m_croppedPicture = nullptr;
    CEditor* m_previewEditor = nullptr;
    CEditor* m_callerEditor = nullptr;
    vesk::P<CGraphicDummy> m_cropFrame;
    vesk::P<CGraphicImage> m_pictureElement;
    vesk::P<CPainter> m_painter;
    CRecentImagesList* m_recentList = nullptr;
    int m_lastGauge = 0;
    bool m_destroyAfterScan = false;
    int m_endAfterScan = 0;
};

}  // namespace graphics::components

VESK_DECLARE_GLOBAL(graphics::components::CRecentImagesManager)
