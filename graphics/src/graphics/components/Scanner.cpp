// The scanner manager and the scanner over SANE. The library is loaded for each scanner and unloaded when
// it goes; frames are read on a worker thread and turned into a picture on the GUI thread.
#include <dlfcn.h>
#include <sane/sane.h>
#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "graphics/WxText.h"
#include "graphics/components/Scanner.h"

VESK_DEFINE_GLOBAL(graphics::components::CScanManager, graphics::components::createScanManager)

namespace graphics::components {

void createScanManager(vesk::P<CScanManager>& out) { out = vesk::create<CScanManager>(); }

// Returned by reference so that callers can replace the name. initTwain reads it, so a change
// reaches scanners created afterwards, not one already loaded.
std::string& CScanManager::libraryName() {
    static std::string name = "libsane.so.1";
    return name;
}

// Empty at first, in which case showMessage opens a message box; a function stored here receives
// the text and caption instead.
std::function<void(const wxString&, const wxString&)>& CScanManager::messageSink() {
    static std::function<void(const wxString&, const wxString&)> sink;
    return sink;
}

void CScanManager::showMessage(const wxString& text, const wxString& caption) {
    if (messageSink()) messageSink()(text, caption);
    else wxMessageBox(text, caption, wxOK | wxCENTRE, nullptr);
}

std::string CScanManager::getDefaultSource() {
    std::lock_guard<std::mutex> lock(m_lock);
    // The copy is made while the lock is held, so callers get no reference to the guarded string.
    return m_defaultSource;
}

void CScanManager::setDefaultSource(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_defaultSource = name;
}

// The constructor has already tried to load the library, so isAvailable gives the outcome. On
// failure the user is told and the caller gets null; a null window ends there too, because the
// constructor then skips the loading.
vesk::P<IImageScanner> CScanManager::getScanner(wxWindow* window) {
    auto scanner = vesk::create<CTwain_MSW>(window);
    if (!scanner->isAvailable()) {
        showMessage(localizeWx("ced.CScanManager.CouldntInitializeScanner",
                               "Scanner could not be initialized. Scanning not possible."),
                    localizeWx("ced.CScanManager.Information", "Information"));
        return nullptr;
    }
    return scanner;
}

// ---- the library's entry points

struct CTwain_MSW::SApi {
    // These signatures have to match the library's C functions exactly: bind casts whatever
    // address dlsym finds, and the compiler can't check it.
    SANE_Status (*init)(SANE_Int*, SANE_Auth_Callback) = nullptr;
    void (*exit)() = nullptr;
    SANE_Status (*getDevices)(const SANE_Device***, SANE_Bool) = nullptr;
    SANE_Status (*open)(SANE_String_Const, SANE_Handle*) = nullptr;
    void (*close)(SANE_Handle) = nullptr;
    const SANE_Option_Descriptor* (*getOption)(SANE_Handle, SANE_Int) = nullptr;
    SANE_Status (*control)(SANE_Handle, SANE_Int, SANE_Action, void*, SANE_Int*) = nullptr;
    SANE_Status (*getParameters)(SANE_Handle, SANE_Parameters*) = nullptr;
    SANE_Status (*start)(SANE_Handle) = nullptr;
    SANE_Status (*read)(SANE_Handle, SANE_Byte*, SANE_Int, SANE_Int*) = nullptr;
    void (*cancel)(SANE_Handle) = nullptr;
};

namespace {

template <class F>
bool bind(void* library, const char* name, F& out) {
    // F is deduced from the SApi member, which gives the cast its type. A missing symbol leaves
    // the member null and ends the && chain in initTwain.
    out = reinterpret_cast<F>(dlsym(library, name));
    return out != nullptr;
}

}  // namespace

CTwain_MSW::CTwain_MSW(wxWindow* parent) : m_parent(parent) {
    if (parent) initTwain();
}

CTwain_MSW::~CTwain_MSW() {
    // The worker uses m_api and m_device, so it has to be joined before anything else goes. The
    // library is unloaded last.
    stopWorker();
    if (m_interface) m_interface->Destroy();
    delete m_lastPicture;
    releaseTwain();
}

// All or nothing: the members are set after every symbol is bound and sane_init has succeeded, and
// a failure on the way unloads the library again. m_initialised therefore implies a usable m_api.
bool CTwain_MSW::initTwain() {
    if (m_initialised) return true;
    m_library = dlopen(CScanManager::libraryName().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) return false;
    auto* api = new SApi;
    const bool all = bind(m_library, "sane_init", api->init) && bind(m_library, "sane_exit", api->exit) &&
                     bind(m_library, "sane_get_devices", api->getDevices) && bind(m_library, "sane_open", api->open) &&
                     bind(m_library, "sane_close", api->close) &&
                     bind(m_library, "sane_get_option_descriptor", api->getOption) &&
                     bind(m_library, "sane_control_option", api->control) &&
                     bind(m_library, "sane_get_parameters", api->getParameters) &&
                     bind(m_library, "sane_start", api->start) && bind(m_library, "sane_read", api->read) &&
                     bind(m_library, "sane_cancel", api->cancel);
    SANE_Int version = 0;
    // The || keeps init from being called through a null pointer when a symbol is missing. The
    // null callback means that SANE has no way to ask for a user name or password.
    if (!all || api->init(&version, nullptr) != SANE_STATUS_GOOD) {
        delete api;
        dlclose(m_library);
        m_library = nullptr;
        return false;
    }
    m_api = api;
    m_initialised = true;
    return true;
}

void CTwain_MSW::releaseTwain() {
    if (!m_initialised) return;
    // The order matters: the device is closed before sane_exit, and the library is unloaded after
    // the last call through m_api, whose pointers lead into it.
    closeSource();
    m_api->exit();
    delete m_api;
    m_api = nullptr;
    dlclose(m_library);
    m_library = nullptr;
    m_initialised = false;
}

bool CTwain_MSW::isAvailable() { return m_initialised; }

std::vector<std::string> CTwain_MSW::listSources() {
    std::vector<std::string> names;
    if (!m_initialised) return names;
    const SANE_Device** devices = nullptr;
    // SANE_TRUE restricts the list to devices attached to this machine. The array belongs to SANE
    // and is valid until the next such call or sane_exit, which is why the names are copied; a
    // null pointer ends it.
    if (m_api->getDevices(&devices, SANE_TRUE) != SANE_STATUS_GOOD || !devices) return names;
    for (int i = 0; devices[i]; ++i)
        if (devices[i]->name) names.emplace_back(devices[i]->name);
    return names;
}

// True means that a default source is set on return, not that the user picked one: cancelling with
// an earlier default still gives true. The choice is merely stored, and a device that is already
// open stays in use until closeSource.
bool CTwain_MSW::selectSource() {
    auto& manager = vesk::getGlobal<CScanManager>();
    const bool hadSource = manager && !manager->getDefaultSource().empty();
    const std::vector<std::string> names = listSources();
    if (names.empty() || !manager) return hadSource;
    wxArrayString choices;
    // The first entry is preselected when the stored default is not among the devices found.
    int current = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        choices.Add(wxString::FromUTF8(names[i]));
        if (names[i] == manager->getDefaultSource()) current = int(i);
    }
    wxSingleChoiceDialog dialog(m_parent, localizeWx("ced.CTwain_MSW.SelectSourceText", "Select the scanner or camera"),
                                localizeWx("ced.CTwain_MSW.SelectSource", "Select source"), choices);
    dialog.SetName("scanner-sources");
    dialog.SetSelection(current);
    if (dialog.ShowModal() != wxID_OK || dialog.GetSelection() < 0) return hadSource;
    manager->setDefaultSource(names[size_t(dialog.GetSelection())]);
    return true;
}

bool CTwain_MSW::openSource() {
    if (!m_initialised) return false;
    if (m_device) return true;
    auto& manager = vesk::getGlobal<CScanManager>();
    // A stored default is opened by name without looking it up in the list; the first device found
    // serves when there is none.
    std::string name = manager ? manager->getDefaultSource() : std::string();
    if (name.empty()) {
        const std::vector<std::string> names = listSources();
        if (names.empty()) return false;
        name = names.front();
    }
    SANE_Handle handle = nullptr;
    if (m_api->open(name.c_str(), &handle) != SANE_STATUS_GOOD || !handle) return false;
    m_device = handle;
    m_sourceName = name;
    // Presets go in after m_device is set, since setOptionText refuses to work without a device. A
    // preset that the device lacks or rejects is skipped and does not fail the opening.
    for (const auto& [option, value] : m_presets) setOptionText(option, value);
    return true;
}

// Joins the worker first, as it may be reading from this handle. With no device open, m_api is not
// touched, so the call also works before initialisation.
void CTwain_MSW::closeSource() {
    stopWorker();
    if (m_device) m_api->close(m_device);
    m_device = nullptr;
}

bool CTwain_MSW::setOptionText(const std::string& name, const std::string& value) {
    if (!m_device) return false;
    // Option 0 holds the number of options in SANE, so the search starts at 1 and ends at the
    // first index without a descriptor.
    for (int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = m_api->getOption(m_device, i);
        if (!d) return false;
        if (!d->name || name != d->name) continue;
        // Whether an option is active can depend on the values of others, so the same name may be
        // refused now and accepted after another option has changed.
        if (!SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap)) return false;
        SANE_Int info = 0;
        switch (d->type) {
        case SANE_TYPE_BOOL: {
            // Any text other than these three switches the option off.
            SANE_Bool on = (value == "yes" || value == "1" || value == "true") ? SANE_TRUE : SANE_FALSE;
            return m_api->control(m_device, i, SANE_ACTION_SET_VALUE, &on, &info) == SANE_STATUS_GOOD;
        }
        case SANE_TYPE_INT:
        case SANE_TYPE_FIXED: {
            // Options that hold an array of words are refused, because a single word is passed
            // below.
            if (d->size != sizeof(SANE_Word)) return false;
            double number = 0;
            if (!wxString::FromUTF8(value).ToCDouble(&number)) return false;
            // SANE_FIX makes a 16.16 fixed-point word: 1.5 becomes 98304. For an integer option
            // the fraction is cut off, so "300.7" sets 300.
            SANE_Word word = d->type == SANE_TYPE_INT ? SANE_Word(number) : SANE_FIX(number);
            return m_api->control(m_device, i, SANE_ACTION_SET_VALUE, &word, &info) == SANE_STATUS_GOOD;
        }
        case SANE_TYPE_STRING: {
            // The size of a SANE string option includes the terminating zero. With size 6 at most
            // five characters are copied and the last byte stays 0; longer values are cut.
            std::vector<char> text(size_t(std::max<SANE_Int>(d->size, 1)), 0);
            std::strncpy(text.data(), value.c_str(), text.size() - 1);
            return m_api->control(m_device, i, SANE_ACTION_SET_VALUE, text.data(), &info) == SANE_STATUS_GOOD;
        }
        default: return false;
        }
    }
}

std::string CTwain_MSW::getOptionText(int index) {
    const SANE_Option_Descriptor* d = m_api->getOption(m_device, index);
    if (!d || d->size <= 0) return std::string();
    // The extra zero byte ends the string even if the device fills the whole buffer.
    std::vector<char> value(size_t(d->size) + 1, 0);
    if (m_api->control(m_device, index, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
        return std::string();
    if (d->type == SANE_TYPE_STRING) return std::string(value.data());
    SANE_Word word;
    std::memcpy(&word, value.data(), sizeof word);
    // The fraction is dropped, so a fixed-point 300.5 reads as "300", the same form in which the
    // window lists its values. A boolean comes out as "0" or "1".
    if (d->type == SANE_TYPE_FIXED) return std::to_string(int(SANE_UNFIX(word)));
    return std::to_string(word);
}

// ---- the source's window: mode, resolution and source of the device, Scan and Cancel

void CTwain_MSW::showSourceInterface() {
    auto* dialog = new wxDialog(m_parent, wxID_ANY, localizeWx("ced.CTwain_MSW.Options", "Scanner options"),
                                wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
    dialog->SetName("scanner-options");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    struct SField {
        const char* option;
        const char* key;
        const char* text;
    };
    const SField fields[] = {{"mode", "ced.CTwain_MSW.Mode", "Mode"},
                             {"resolution", "ced.CTwain_MSW.Resolution", "Resolution"},
                             {"source", "ced.CTwain_MSW.Source", "Source"}};
    // Shared with the Scan handler, which runs long after this function has returned.
    auto controls = std::make_shared<std::vector<std::pair<std::string, wxChoice*>>>();
    for (const SField& field : fields) {
        for (int i = 1;; ++i) {
            const SANE_Option_Descriptor* d = m_api->getOption(m_device, i);
            if (!d) break;
            if (!d->name || std::strcmp(d->name, field.option) != 0 || !SANE_OPTION_IS_ACTIVE(d->cap)) continue;
            // The choices follow from the option's constraint. A string list ends with a null
            // pointer, whereas a word list carries its length in element 0, so its values start at
            // index 1.
            wxArrayString values;
            if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
                for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s) values.Add(wxString::FromUTF8(*s));
            else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST)
                for (int k = 1; k <= d->constraint.word_list[0]; ++k)
                    values.Add(wxString::Format("%d", d->type == SANE_TYPE_FIXED
                                                          ? int(SANE_UNFIX(d->constraint.word_list[k]))
                                                          : d->constraint.word_list[k]));
            else if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
                const SANE_Range* r = d->constraint.range;
                const bool fixed = d->type == SANE_TYPE_FIXED;
                const int lo = fixed ? int(SANE_UNFIX(r->min)) : r->min, hi = fixed ? int(SANE_UNFIX(r->max)) : r->max;
                // A range is offered as common steps rather than every value: 75 to 600 gives 75,
                // 100, 150, 200, 300 and 600.
                for (int dpi : {50, 75, 100, 150, 200, 300, 600, 1200})
                    if (dpi >= lo && dpi <= hi) values.Add(wxString::Format("%d", dpi));
            }
            const wxString current = wxString::FromUTF8(getOptionText(i));
            // Keeps the device's present value selectable, for instance 240 in a range. Without it
            // nothing would be selected for that option, and one without a constraint would have
            // an empty list.
            if (values.Index(current) == wxNOT_FOUND) values.Insert(current, 0);
            grid->Add(new wxStaticText(dialog, wxID_ANY, localizeWx(field.key, field.text)), 0, wxALIGN_CENTER_VERTICAL);
            auto* choice = new wxChoice(dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, values);
            choice->SetName(field.option);
            choice->SetStringSelection(current);
            grid->Add(choice, 1, wxEXPAND);
            controls->emplace_back(field.option, choice);
            break;
        }
    }
    sizer->Add(grid, 1, wxEXPAND | wxALL, 8);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    auto* scan = new wxButton(dialog, wxID_OK, localizeWx("ced.CTwain_MSW.Scan", "Scan"));
    auto* cancel = new wxButton(dialog, wxID_CANCEL, wxGetTranslation("&Cancel"));
    row->Add(scan, 0, wxRIGHT, 4);
    row->Add(cancel);
    sizer->Add(row, 0, wxEXPAND | wxALL, 8);
    dialog->SetSizerAndFit(sizer);
    // The event is not skipped, so the dialog's own handling of wxID_OK does not run and the
    // window stays open during the scan. Further clicks are ignored until m_scanning is cleared.
    scan->Bind(wxEVT_BUTTON, [this, controls](wxCommandEvent&) {
        if (m_scanning) return;
        for (const auto& [option, choice] : *controls) {
            const std::string chosen = choice->GetStringSelection().utf8_string();
            if (!chosen.empty()) setOptionText(option, chosen);
        }
        startScan();
    });
    // Cancel and the close box are the source's close request.
    auto close = [this] {
        // The worker is joined first, so canClose is asked when no scan is running any more.
        // m_done then ends the loop in acquire, which removes the window.
        stopWorker();
        if (canClose()) m_done = true;
    };
    cancel->Bind(wxEVT_BUTTON, [close](wxCommandEvent&) { close(); });
    // Not skipping the event keeps the window in existence; m_interface must stay valid until
    // acquire or the destructor destroys it.
    dialog->Bind(wxEVT_CLOSE_WINDOW, [close](wxCloseEvent&) { close(); });
    dialog->CentreOnParent();
    dialog->Show();
    m_interface = dialog;
}

// ---- scanning

void CTwain_MSW::startScan() {
    if (!m_device || m_scanning) return;
    // A worker that has finished is still joinable, and assigning to a joinable std::thread
    // terminates the program. The flags are set after this call because it clears m_scanning, and
    // because an old worker must still see its cancel request.
    stopWorker();
    m_frameReady = false;
    m_scanning = true;
    m_cancelRequested = false;
    m_worker = std::thread([this] { scanWorker(); });
}

// Blocks until the worker's current SANE call returns; calling it without a worker is harmless.
void CTwain_MSW::stopWorker() {
    if (m_worker.joinable()) {
        // The worker cancels between reads: SANE backends are not safe against a cancel from another
        // thread while sane_read runs (the test backend then joins its reader thread twice and hangs).
        m_cancelRequested = true;
        m_worker.join();
    }
    m_scanning = false;
}

namespace {

struct SReadFrame {
    SScanFrame frame;
    std::vector<uint8_t> bytes;
};

}  // namespace

// Runs on the worker thread and collects frames locally; the GUI thread sees nothing until the
// hand-over at the end. The status is 0 for a complete scan, 1 for cancelled, 2 for a device or
// data error and 3 for too much data.
void CTwain_MSW::scanWorker() {
    std::vector<SReadFrame> frames;
    int status = 0;
    int64_t total = 0;
    std::vector<uint8_t> buffer(65536);
    for (;;) {
        SANE_Parameters p{};
        if (m_cancelRequested) {
            status = 1;
            break;
        }
        // A frame known to be too large is refused before the device starts: backends cancel their reader
        // thread asynchronously, and one cancelled while it sets up (inside the allocator) keeps the
        // allocator's lock for ever, hanging the whole program.
        if (m_api->getParameters(m_device, &p) == SANE_STATUS_GOOD) {
            SScanFrame estimate;
            estimate.bytesPerLine = p.bytes_per_line;
            estimate.lines = p.lines;
            // The limit covers all frames together, hence the subtraction of total. An unknown
            // length, -1 lines, makes scanFrameBytes return -1 and passes here; the read loop
            // checks it as data arrives.
            if (scanFrameBytes(estimate) > kMaxScanBytes - total) {
                status = 3;
                break;
            }
        }
        const SANE_Status started = m_api->start(m_device);
        if (started != SANE_STATUS_GOOD) {
            status = started == SANE_STATUS_CANCELLED ? 1 : 2;
            break;
        }
        // Before sane_start the parameters are an estimate; from here on they describe the frame
        // actually being sent.
        if (m_api->getParameters(m_device, &p) != SANE_STATUS_GOOD) {
            status = 2;
            break;
        }
        SReadFrame read;
        // The number is taken over as it is, so the constants of SScanFrame have to equal those of
        // SANE_Frame.
        read.frame.format = int(p.format);
        read.frame.lastFrame = p.last_frame != SANE_FALSE;
        read.frame.bytesPerLine = p.bytes_per_line;
        read.frame.pixelsPerLine = p.pixels_per_line;
        read.frame.lines = p.lines;
        read.frame.depth = p.depth;
        const int64_t expected = scanFrameBytes(read.frame);
        // A line count of -1 means unknown and is let through, while 0 and other negatives are
        // refused. scanLineHoldsPixels also ensures a positive bytesPerLine, by which the line
        // count is divided later.
        if (!scanLineHoldsPixels(read.frame) || read.frame.lines == 0 || read.frame.lines < -1) {
            status = 2;
            break;
        }
        if (expected > kMaxScanBytes - total) {
            // Larger than its estimate: the reader is let past its set-up (the first data) before the cancel.
            SANE_Int n = 0;
            m_api->read(m_device, buffer.data(), SANE_Int(buffer.size()), &n);
            status = 3;
            break;
        }
        for (;;) {
            if (m_cancelRequested) {
                status = 1;
                break;
            }
            SANE_Int n = 0;
            const SANE_Status st = m_api->read(m_device, buffer.data(), SANE_Int(buffer.size()), &n);
            // End of data closes this frame, not the scan: the status stays 0 and the outer loop
            // goes on to the next frame.
            if (st == SANE_STATUS_EOF) break;
            if (st != SANE_STATUS_GOOD) {
                status = st == SANE_STATUS_CANCELLED ? 1 : 2;
                break;
            }
            // n is used as an offset into the buffer below, so a count outside it is refused
            // first.
            if (n < 0 || n > SANE_Int(buffer.size())) {
                status = 2;
                break;
            }
            // A frame of unknown length is not read past the limit.
            if (int64_t(read.bytes.size()) + n > kMaxScanBytes - total) {
                status = 3;
                break;
            }
            read.bytes.insert(read.bytes.end(), buffer.begin(), buffer.begin() + n);
        }
        // The breaks above leave just the read loop; this one passes their status on to the end of
        // the scan.
        if (status != 0) break;
        if (read.frame.lines < 0) {
            // With the length unknown, the data decides: 2550400 bytes at 2550 per line give 1000
            // lines, and the 400 bytes left over are not used.
            read.frame.lines = int(int64_t(read.bytes.size()) / read.frame.bytesPerLine);
            if (read.frame.lines == 0) {
                status = 2;
                break;
            }
        } else if (int64_t(read.bytes.size()) < expected) {
            status = 2;  // the frame ended early
            break;
        }
        total += int64_t(read.bytes.size());
        const bool last = read.frame.lastFrame;
        frames.push_back(std::move(read));
        // A three-pass scanner sends one frame per colour, so three are the most a picture needs,
        // even if the device never marks a last one.
        if (last || frames.size() >= 3) break;
    }
    // SANE wants this after a successful scan as well, before the device can be used for another
    // one. It is called here so that it can't overlap with a read.
    m_api->cancel(m_device);
    std::lock_guard<std::mutex> lock(m_frameLock);
    m_scanStatus = status;
    m_frameBytes.clear();
    for (SReadFrame& f : frames) m_frameBytes.emplace_back(f.frame, std::move(f.bytes));
    // Set last, since acquire takes it as the sign that status and frames are in place.
    m_frameReady = true;
}

void CTwain_MSW::showReceiveError() {
    CScanManager::showMessage(
        localizeWx("ced.CTwain_MSW.CouldntReceiveImage",
                   "Image could not be received from the scanner.\nPlease try a smaller resolution and try again."),
        localizeWx("ced.CTwain_MSW.Error", "Error"));
}

void CTwain_MSW::finishScan() {
    // The flag is the worker's last step, so this wait is short; it leaves no joinable thread
    // behind.
    if (m_worker.joinable()) m_worker.join();
    m_scanning = false;
    m_frameReady = false;
    int status;
    std::vector<std::pair<SScanFrame, std::vector<uint8_t>>> frames;
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        status = m_scanStatus;
        // Swapping empties the shared list and lets the slow conversion run without the lock.
        frames.swap(m_frameBytes);
    }
    // A cancelled scan shows no error, and the window stays open for another try unless m_done has
    // been set.
    if (status == 1) return;
    // One picture is passed through all frames: the first single-colour frame creates it and the
    // following ones fill in their own channel.
    wxImage picture;
    bool ok = status == 0 && !frames.empty();
    for (const auto& [frame, bytes] : frames)
        ok = ok && convertScanFrame(frame, bytes.data(), bytes.size(), picture);
    if (!ok || !picture.IsOk()) {
        showReceiveError();
        return;
    }
    if (copyImage(picture)) m_done = true;
}

// Returns true after a failure too, once the error has been shown, so finishScan ends the session
// either way.
bool CTwain_MSW::copyImage(const wxImage& image) {
    try {
        delete m_lastPicture;
        // Cleared before the new bitmap is made: if that throws, the destructor would otherwise
        // delete the old one a second time.
        m_lastPicture = nullptr;
        m_lastPicture = new wxBitmap(image);
        if (!m_lastPicture->IsOk()) throw std::runtime_error("no bitmap");
        // The bitmap remains the scanner's property. The listener's pointer is good until the next
        // picture or the scanner's destruction, so it has to copy what it wants to keep.
        if (m_listener) m_listener->onImage(m_lastPicture);
    } catch (...) {
        showReceiveError();
    }
    return true;
}

// Blocks until a picture has been handled, the window is closed or cancel is set. True means that
// the source could be opened, not that a picture arrived; that is learned through the listener.
bool CTwain_MSW::acquire(vesk::ISignal* cancel) {
    if (!m_initialised || !openSource()) return false;
    // m_done is not reset here, so a call after a finished session returns without showing the
    // window.
    if (m_done) return true;
    showSourceInterface();
    {
        wxGUIEventLoop loop;
        // Makes this loop the active one and restores the previous loop at the end of the block,
        // before the clean-up below.
        wxEventLoopActivator active(&loop);
        while (!m_done && !(cancel && cancel->isSet())) {
            // The worker sets m_frameReady without sending an event, and cancel is just a flag, so
            // the wait ends after 20 ms at the latest to look at both.
            loop.DispatchTimeout(20);
            // A frame that arrives after the cancel reaches nobody.
            if (m_frameReady && !(cancel && cancel->isSet())) finishScan();
        }
    }
    // Needed when cancel ended the loop in the middle of a scan. The device itself stays open, so
    // the next openSource returns at once.
    stopWorker();
    if (m_interface) {
        m_interface->Destroy();
        // Keeps the destructor from destroying the window again.
        m_interface = nullptr;
    }
    return true;
}

}  // namespace graphics::components
