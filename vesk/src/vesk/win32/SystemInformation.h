// The monitors' geometry, colour depth and DPI, the desktop's work area, the running processes, and the
// check that the screen is large enough for the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vesk/Array.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"
#include "vesk/String.h"
#include "vesk/win32/HardwareInfo.h"

class wxWindow;

namespace vesk {

class ISystemInformation : public virtual IBase {
public:
    virtual int32_t getMonitorCount() = 0;
    // Indexes run from 0 to the count - 1; checking them is the caller's duty.
    virtual void getMonitorRect(int32_t index, int32_t& left, int32_t& top, int32_t& width, int32_t& height) = 0;
    virtual void getWorkArea(int32_t& left, int32_t& top, int32_t& width, int32_t& height) = 0;
    virtual int32_t getMonitorBitsPerPixel(int32_t index) = 0;
    virtual int32_t getMonitorDpi(int32_t index) = 0;
    // The DPI of the monitor that holds the point (0, 0), else of monitor 0.
    virtual int32_t getDpi() = 0;
    // Of IProcessInformation.
    virtual P<IArray> getProcesses() = 0;
    // The processes whose id is 0 or whose parent is not in the list.
    virtual P<IArray> getRootProcesses() = 0;
    // Minimums in pixels at 96 DPI; 0 or less leaves that side unchecked. With show set a message tells the
    // user the minimum, whatever the result.
    virtual bool checkScreenResolution(int32_t minWidth, int32_t minHeight, const String& appName, bool show,
                                       wxWindow* parent) = 0;
};

void createSystemInformation(P<ISystemInformation>& out);

}  // namespace vesk

VESK_DECLARE_GLOBAL(vesk::ISystemInformation)

namespace vesk::win32 {

class CSystemInformation : public CObject, public virtual ISystemInformation {
public:
    struct SMonitor {
        int32_t left = 0, top = 0, width = 0, height = 0, bitsPerPixel = 0, dpi = 0;
    };

    CSystemInformation() = default;

    int32_t getMonitorCount() override;
    void getMonitorRect(int32_t index, int32_t& left, int32_t& top, int32_t& width, int32_t& height) override;
    void getWorkArea(int32_t& left, int32_t& top, int32_t& width, int32_t& height) override;
    int32_t getMonitorBitsPerPixel(int32_t index) override;
    int32_t getMonitorDpi(int32_t index) override;
    int32_t getDpi() override;
    P<IArray> getProcesses() override;
    P<IArray> getRootProcesses() override;
    bool checkScreenResolution(int32_t minWidth, int32_t minHeight, const String& appName, bool show,
                               wxWindow* parent) override;

    // The index of the first monitor holding (0, 0), else 0.
    static int32_t findPrimaryMonitor(const std::vector<SMonitor>& monitors);
    // Of the given processes (IProcessInformation), those with id 0 or a parent that is not among them.
    static P<IArray> selectRootProcesses(IArray* processes);
    // The minimum scaled to the DPI: trunc(dpi * minimum / 96), 0 for a minimum of 0 or less.
    static int32_t requiredPixels(int32_t minimum, int32_t dpi);
    // Whether a monitor of that size meets both minimums at that DPI.
    static bool meetsMinimum(int32_t minWidth, int32_t minHeight, int32_t dpi, int32_t monitorWidth,
                             int32_t monitorHeight);
    // The localised message of the check: height only (minWidth < 0), width only (minHeight < 0), or both.
    static String screenResolutionMessage(int32_t minWidth, int32_t minHeight, int32_t dpi, const String& appName);
    static String screenResolutionCaption();

    // One running process from its /proc entry's texts: stat, comm, the executable's path and argv[0]
    // (either may be empty). False when the stat text cannot be read.
    static bool parseProcess(const std::string& stat, const std::string& comm, const std::string& exePath,
                             const std::string& argv0, uint32_t& pid, uint32_t& parentPid, std::string& name);

protected:
    // The monitors as wx describes them; GUI thread only. Empty when there are none.
    virtual std::vector<SMonitor> readMonitors();

private:
    const SMonitor& monitor(int32_t index);
    void load();

    bool m_loaded = false;
    std::vector<SMonitor> m_monitors;
    int32_t m_primary = -1;
};

}  // namespace vesk::win32
