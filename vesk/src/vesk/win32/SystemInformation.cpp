/*
 * Answers questions about the monitors, the desktop's work area and the running processes, and
 * checks a program's minimum size against the screen. Monitor records are read through wx on the
 * GUI thread at first need and then kept; the getters that take an index go through monitor(),
 * which loads the records and checks the index. Processes are not kept: each request walks /proc
 * again, turns the texts of each entry into a record and, for the roots, filters the finished
 * list. The parsing, selection and scaling steps are static and work on their arguments alone,
 * apart from the localised texts.
 */
#include "vesk/win32/SystemInformation.h"

#include <dirent.h>
#include <unistd.h>

#include <wx/display.h>
#include <wx/gdicmn.h>
#include <wx/msgdlg.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

#include "vesk/Exception.h"
#include "vesk/Localize.h"
#include "vesk/Thread.h"
#include "vesk/win32/MainThreadRunner.h"

namespace vesk::win32 {

namespace {

// Gives an empty string when the file cannot be opened, which getProcesses takes as a process that
// is gone. It reads up to the end of the stream and asks for no size, because files in /proc
// report a size of 0.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readLink(const std::string& path) {
    std::array<char, 4096> target{};
    // readlink writes no terminating zero, so the string is built from the returned length. A
    // failure (-1) gives an empty string, and parseProcess accepts an empty path.
    ssize_t n = ::readlink(path.c_str(), target.data(), target.size() - 1);
    return n > 0 ? std::string(target.data(), size_t(n)) : std::string();
}

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Runs a query on the GUI thread, where wx may be asked.
template <class F>
auto onGuiThread(F&& call) {
    // On the main thread the call runs directly; from another thread it goes through the runner,
    // and the result comes back to the caller either way.
    if (getGlobal<IThreadManager>()->isMainThread()) return call();
    return getGlobal<CMainThreadRunner>()->run(std::forward<F>(call));
}

}  // namespace

// ---- monitors

std::vector<CSystemInformation::SMonitor> CSystemInformation::readMonitors() {
    return onGuiThread([] {
        std::vector<SMonitor> monitors;
        unsigned count = wxDisplay::GetCount();
        for (unsigned i = 0; i < count; ++i) {
            wxDisplay display(i);
            wxRect r = display.GetGeometry();
            // The values follow the field order of SMonitor, and a record's position in the vector
            // is its wx display index.
            monitors.push_back({r.x, r.y, r.width, r.height, display.GetDepth(), logicalDpiOfDisplay(i)});
        }
        return monitors;
    });
}

void CSystemInformation::load() {
    // The records are read once per object, so monitors attached or changed later do not alter the
    // answers.
    if (m_loaded) return;
    m_monitors.clear();
    // Read into a local first: when this throws, m_loaded stays false and the next call tries
    // again. After a successful load there is at least one record, so index 0 is valid.
    std::vector<SMonitor> monitors = readMonitors();
    if (monitors.empty())
        throw CError(localize(String(u"vesk.CSystemInformation.ErrorFetchingMonitorInfo"),
                              String(u"Error while fetching monitor information")));
    m_monitors = std::move(monitors);
    m_loaded = true;
}

// The reference points into m_monitors and stays good for the object's life, as the vector is not
// changed once loaded.
const CSystemInformation::SMonitor& CSystemInformation::monitor(int32_t index) {
    load();
    // A wrong index is the caller's fault, but it must not read outside the records.
    if (index < 0 || size_t(index) >= m_monitors.size())
        throw CInvalidArgError(String(u"index"), String(u"CSystemInformation::monitor"));
    return m_monitors[size_t(index)];
}

int32_t CSystemInformation::getMonitorCount() {
    load();
    return int32_t(m_monitors.size());
}

void CSystemInformation::getMonitorRect(int32_t index, int32_t& left, int32_t& top, int32_t& width,
                                        int32_t& height) {
    const SMonitor& m = monitor(index);
    left = m.left;
    top = m.top;
    width = m.width;
    height = m.height;
}

void CSystemInformation::getWorkArea(int32_t& left, int32_t& top, int32_t& width, int32_t& height) {
    // Asked anew on each call, unlike the monitor records.
    wxRect r = onGuiThread([] { return wxGetClientDisplayRect(); });
    left = r.x;
    top = r.y;
    width = r.width;
    height = r.height;
}

int32_t CSystemInformation::getMonitorBitsPerPixel(int32_t index) { return monitor(index).bitsPerPixel; }

int32_t CSystemInformation::getMonitorDpi(int32_t index) { return monitor(index).dpi; }

int32_t CSystemInformation::findPrimaryMonitor(const std::vector<SMonitor>& monitors) {
    for (size_t i = 0; i < monitors.size(); ++i) {
        const SMonitor& m = monitors[i];
        // The last pixel is left + width - 1. A monitor at -1920 with width 1920 ends at -1 and
        // does not hold 0; one at 0 ends at 1919 and does.
        if (m.left <= 0 && m.top <= 0 && m.left + m.width - 1 >= 0 && m.top + m.height - 1 >= 0) return int32_t(i);
    }
    return 0;
}

int32_t CSystemInformation::getDpi() {
    load();
    // -1 means not searched yet. The search needs the records, so load() comes first.
    if (m_primary < 0) m_primary = findPrimaryMonitor(m_monitors);
    return monitor(m_primary).dpi;
}

// ---- processes

bool CSystemInformation::parseProcess(const std::string& stat, const std::string& comm, const std::string& exePath,
                                      const std::string& argv0, uint32_t& pid, uint32_t& parentPid,
                                      std::string& name) {
    // "pid (comm) state ppid ...": the name may hold blanks and parentheses, so the last ')' ends it.
    size_t open = stat.find('(');
    size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    char state = 0;
    unsigned long id = 0, parent = 0;
    if (std::sscanf(stat.c_str(), "%lu", &id) != 1) return false;
    // The state is read just to step over it: "42 (a (b)) S 7" gives id 42 and parent 7.
    if (std::sscanf(stat.c_str() + close + 1, " %c %lu", &state, &parent) != 2) return false;
    // The outputs are written after both scans succeed, so a false return leaves them untouched.
    pid = uint32_t(id);
    parentPid = uint32_t(parent);
    name = comm;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\0')) name.pop_back();
    if (name.empty()) name = stat.substr(open + 1, close - open - 1);
    // The kernel cuts names at 15 bytes; the executable's file name, where it starts the same, is whole.
    if (name.size() >= 15) {
        // For example, "web-content-pro" (15 bytes) becomes "web-content-proc" when the
        // executable's file name is that. A name of exactly 15 bytes that was not cut stays, since
        // a replacement must be longer.
        std::string exe = baseName(exePath);
        const std::string deleted = " (deleted)";
        // The kernel appends this suffix to the link's target once the executable's file is
        // removed.
        if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
            exe.resize(exe.size() - deleted.size());
        // Second choice, since the starting program picks argv[0] freely; it helps when the link
        // could not be read or names another file.
        std::string arg = baseName(argv0);
        if (exe.size() > name.size() && exe.compare(0, name.size(), name) == 0) {
            name = exe;
        } else if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0) {
            name = arg;
        }
    }
    return true;
}

P<IArray> CSystemInformation::getProcesses() {
    P<IArray> result = createArray(10);
    DIR* proc = ::opendir("/proc");
    if (!proc) return result;
    while (struct dirent* entry = ::readdir(proc)) {
        const char* n = entry->d_name;
        // Process folders are named by their id; other entries such as "self" are passed over.
        if (*n < '1' || *n > '9') continue;
        bool numeric = true;
        for (const char* c = n; *c; ++c) numeric = numeric && *c >= '0' && *c <= '9';
        if (!numeric) continue;
        std::string base = std::string("/proc/") + n;
        std::string stat = readFile(base + "/stat");
        if (stat.empty()) continue;  // ended meanwhile
        std::string comm = readFile(base + "/comm");
        std::string name;
        uint32_t pid = 0, parent = 0;
        // Only a name the kernel may have cut (15 bytes and the newline) needs the longer sources.
        bool cut = comm.size() >= 16;
        std::string exe = cut ? readLink(base + "/exe") : std::string();
        std::string argv0;
        if (cut) {
            std::string cmdline = readFile(base + "/cmdline");
            // Arguments are separated by zero bytes. Without one, find gives npos and the whole
            // text is taken.
            argv0 = cmdline.substr(0, cmdline.find('\0'));
        }
        if (!parseProcess(stat, comm, exe, argv0, pid, parent, name)) continue;
        result->add(create<CProcessInformation>(pid, parent, String::fromStdString(name)).get());
    }
    ::closedir(proc);
    return result;
}

P<IArray> CSystemInformation::selectRootProcesses(IArray* processes) {
    P<IArray> roots = createArray(10);
    if (!processes) return roots;
    // The ids are gathered in a pass of their own, because a parent may stand later in the list
    // than its child.
    std::set<uint32_t> ids;
    for (int32_t i = 0; i < processes->getCount(); ++i)
        if (auto* p = dynamic_cast<IProcessInformation*>(processes->get(i))) ids.insert(p->getProcessId());
    for (int32_t i = 0; i < processes->getCount(); ++i) {
        auto* p = dynamic_cast<IProcessInformation*>(processes->get(i));
        // With ids 1, 2 and 50 and parents 0, 0 and 2, the roots are 1 and 2. The test for id 0
        // keeps such a process a root even if it names itself as parent.
        if (p && (p->getProcessId() == 0 || !ids.count(p->getParentProcessId()))) roots->add(processes->get(i));
    }
    return roots;
}

P<IArray> CSystemInformation::getRootProcesses() {
    P<IArray> all = getProcesses();
    return selectRootProcesses(all.get());
}

// ---- screen check

int32_t CSystemInformation::requiredPixels(int32_t minimum, int32_t dpi) {
    if (minimum <= 0) return 0;
    // Calculated in double so that the division loses nothing before the final cut: 1366 at 120
    // DPI is 1707.5 and gives 1707.
    return int32_t(double(dpi) * (double(minimum) / 96.0));
}

bool CSystemInformation::meetsMinimum(int32_t minWidth, int32_t minHeight, int32_t dpi, int32_t monitorWidth,
                                      int32_t monitorHeight) {
    // The minimums are sizes at 96 DPI; at the monitor's DPI they need that many more pixels.
    bool ok = true;
    // Equality passes: 1200 x 720 at 144 DPI needs 1800 x 1080, and a monitor of just that size is
    // enough.
    if (minWidth > 0) ok = ok && requiredPixels(minWidth, dpi) <= monitorWidth;
    if (minHeight > 0) ok = ok && requiredPixels(minHeight, dpi) <= monitorHeight;
    return ok;
}

String CSystemInformation::screenResolutionCaption() {
    return localize(String(u"vesk.CDisplayInformation.MonitorSize.Caption"), String(u"Screen resolution not supported"));
}

String CSystemInformation::screenResolutionMessage(int32_t minWidth, int32_t minHeight, int32_t dpi,
                                                   const String& appName) {
    String text;
    if (minWidth < 0) {
        text = localize(String(u"vesk.CDisplayInformation.MonitorHeight.Message"),
                        String(u"%APPNAME% is designed for a minimum vertical screen resolution of %YRES% pixels at a "
                               u"scaling of %DPISCALE% DPI. To avoid graphical problems please switch to a higher "
                               u"resolution."));
    } else if (minHeight < 0) {
        text = localize(String(u"vesk.CDisplayInformation.MonitorWidth.Message"),
                        String(u"%APPNAME% is designed for a minimum horizontal screen resolution of %XRES% pixels at "
                               u"a scaling of %DPISCALE% DPI. To avoid graphical problems please switch to a higher "
                               u"resolution."));
    } else {
        text = localize(String(u"vesk.CDisplayInformation.MonitorSize.Message"),
                        String(u"%APPNAME% is designed for a minimum screen resolution of %XRES% x %YRES% at a "
                               u"scaling of %DPISCALE% DPI. To avoid graphical problems please switch to a higher "
                               u"resolution."));
    }
    // The sizes shown are the scaled ones, so a minimum height of 720 at 144 DPI reads 1080.
    // Filling in after the translation lets each language place the marks in its own order.
    return text.replaceStrings(String(u"%APPNAME%"), appName)
        .replaceStrings(String(u"%XRES%"), String::fromInt(requiredPixels(minWidth, dpi)))
        .replaceStrings(String(u"%YRES%"), String::fromInt(requiredPixels(minHeight, dpi)))
        .replaceStrings(String(u"%DPISCALE%"), String::fromInt(dpi));
}

bool CSystemInformation::checkScreenResolution(int32_t minWidth, int32_t minHeight, const String& appName, bool show,
                                               wxWindow* parent) {
    // With neither side to check, no monitor is read and no message appears, even with show set.
    if (minWidth < 1 && minHeight < 1) return true;
    // Size and DPI both come from monitor 0, which need not be the monitor getDpi() uses.
    int32_t dpi = getMonitorDpi(0);
    int32_t left = 0, top = 0, width = 0, height = 0;
    getMonitorRect(0, left, top, width, height);
    bool ok = meetsMinimum(minWidth, minHeight, dpi, width, height);
    if (show) {
        String text = screenResolutionMessage(minWidth, minHeight, dpi, appName);
        String caption = screenResolutionCaption();
        // The texts are captured by reference, so the box must be closed before this call returns.
        onGuiThread([&] {
            wxMessageBox(wxString::FromUTF8(text.toStdString()), wxString::FromUTF8(caption.toStdString()),
                         wxOK | wxICON_INFORMATION, parent);
            return 0;
        });
    }
    return ok;
}

}  // namespace vesk::win32

namespace vesk {

// Creation reads nothing; a failure to get the monitors shows at the first query that needs them.
void createSystemInformation(P<ISystemInformation>& out) {
    out = adopt<ISystemInformation>(new win32::CSystemInformation());
}

}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::ISystemInformation, vesk::createSystemInformation)
