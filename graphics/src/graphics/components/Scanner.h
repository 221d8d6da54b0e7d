// Pictures from scanners and cameras: a small scanner interface, the manager that hands scanners out and
// the one scanner, which speaks to SANE's library loaded at run time.
#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/window.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"
#include "vesk/Signal.h"

namespace graphics::components {

class IImageScanner : public virtual vesk::IBase {
public:
    class IListener {
    public:
        virtual ~IListener() = default;
        // The bitmap belongs to the scanner until the next picture or its end.
        virtual void onImage(wxBitmap* picture) = 0;
    };

    virtual bool isAvailable() = 0;
    virtual bool selectSource() = 0;
    virtual bool acquire(vesk::ISignal* cancel) = 0;
    virtual void setListener(IListener* listener) = 0;
    virtual IListener* getListener() = 0;
    virtual void setParameter(int unused) = 0;
    // Window messages are a Win32 matter: nothing reaches the source this way here.
    virtual bool processMessage(void* message) = 0;
};

// What a frame's parameters say, as SANE gives them.
struct SScanFrame {
    enum EFormat { kGray = 0, kRGB = 1, kRed = 2, kGreen = 3, kBlue = 4 };
    int format = kGray;
    bool lastFrame = true;
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = 0;  // -1: unknown until the frame ends
    int depth = 8;
};

// Largest frame taken from a scanner, in bytes.
constexpr int64_t kMaxScanBytes = 52428800;

// The bytes a frame needs (bytes per line × lines, 64-bit); -1 for an unknown length.
int64_t scanFrameBytes(const SScanFrame& frame);
// Whether a line of that many bytes holds the frame's pixels.
bool scanLineHoldsPixels(const SScanFrame& frame);
// Puts one frame's bytes into the picture (made on the first frame, kept for the later passes of a
// three-pass scan). False for parameters or bytes that do not make a picture; the picture is then unusable.
bool convertScanFrame(const SScanFrame& frame, const uint8_t* bytes, size_t size, wxImage& picture);

class CScanManager : public vesk::CObject {
public:
    // Null, after the information box, when the scanner library cannot be used.
    vesk::P<IImageScanner> getScanner(wxWindow* window);
    bool isScanningSupported() { return true; }

    // The source chosen in "Select source", kept for the run; empty: the first device.
    std::string getDefaultSource();
    void setDefaultSource(const std::string& name);
    // The library loaded for each scanner; SANE's own unless set.
    static std::string& libraryName();
    // Where the scanner's message boxes go (text, caption); a box unless set.
    static std::function<void(const wxString&, const wxString&)>& messageSink();
    static void showMessage(const wxString& text, const wxString& caption);

private:
    std::mutex m_lock;
    std::string m_defaultSource;
};

void createScanManager(vesk::P<CScanManager>& out);

// The scanner over SANE. Its name is the one the rest of the program knows a scanner by.
class CTwain_MSW : public vesk::CObject, public virtual IImageScanner {
public:
    explicit CTwain_MSW(wxWindow* parent);
    ~CTwain_MSW() override;

    bool isAvailable() override;
    bool selectSource() override;
    bool acquire(vesk::ISignal* cancel) override;
    void setListener(IListener* listener) override { m_listener = listener; }
    IListener* getListener() override { return m_listener; }
    void setParameter(int) override {}
    bool processMessage(void*) override { return false; }

    // The devices the library lists, by name.
    std::vector<std::string> listSources();
    // An option of the device by name, as text ("Gray", "8", "yes"), set when the source opens.
    void presetOption(const std::string& name, const std::string& value) { m_presets.emplace_back(name, value); }
    // The name of the device the last scan used.
    const std::string& getSourceName() const { return m_sourceName; }

protected:
    virtual bool openSource();
    virtual void closeSource();
    virtual bool canClose() { return true; }
    // Turns a finished transfer into the last picture and hands it on; false keeps the source's window open.
    virtual bool copyImage(const wxImage& image);
    // The source's window of options; its buttons start a scan or ask to close.
    virtual void showSourceInterface();

private:
    struct SApi;
    bool initTwain();
    void releaseTwain();
    bool setOptionText(const std::string& name, const std::string& value);
    std::string getOptionText(int index);
    void startScan();
    void stopWorker();
    void scanWorker();
    void finishScan();
    void showReceiveError();

    SApi* m_api = nullptr;
    void* m_library = nullptr;
    void* m_device = nullptr;
    wxWindow* m_parent = nullptr;
    wxBitmap* m_lastPicture = nullptr;
    IListener* m_listener = nullptr;
    bool m_initialised = false;
    bool m_done = false;
    std::string m_sourceName;
    std::vector<std::pair<std::string, std::string>> m_presets;  // in the order given
    wxWindow* m_interface = nullptr;

    // The worker's frame crosses to the GUI thread under the lock; the flag says it is there.
    std::thread m_worker;
    std::mutex m_frameLock;
    std::atomic<bool> m_frameReady{false};
    std::atomic<bool> m_scanning{false};
    int m_scanStatus = 0;  // 0 picture, 1 cancelled, 2 refused (too large, short, broken)
    std::vector<std::pair<SScanFrame, std::vector<uint8_t>>> m_frameBytes;
    // Only the worker calls into the device while it runs: the GUI thread asks it to cancel, and it
    // does so between reads and before the next frame (a cancel from the GUI thread met sane_start or
    // sane_read: a frame started after it was never cancelled, or the backend joined its reader twice).
    std::atomic<bool> m_cancelRequested{false};
};

}  // namespace graphics::components

VESK_DECLARE_GLOBAL(graphics::components::CScanManager)
