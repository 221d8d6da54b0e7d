#include "wxutil/LogManager.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <wx/sstream.h>
#include <wx/wfstream.h>

#include "vesk/Exception.h"
#include "vesk/FileSystem.h"
#include "vesk/Pathes.h"
#include "vesk/System.h"
#include "vesk/Version.h"
#include "vesk/win32/HardwareInfo.h"
#include "vesk/win32/SystemInformation.h"

namespace wxutil {

namespace {

vesk::String fromWx(const wxString& text) { return vesk::String::fromStdString(text.utf8_string()); }

wxString toWx(const vesk::String& text) {
    return text.isNull() ? wxString() : wxString::FromUTF8(text.toStdString().c_str());
}

std::mutex& versionLock() {
    static std::mutex lock;
    return lock;
}

SExecutableVersion& compiledVersion() {
    static SExecutableVersion version;
    return version;
}

// A value entry, or the MISSING! form when the value is empty.
wxString entry(const wxString& name, const wxString& value) {
    return value.empty() ? name + " = MISSING!" : name + " = '" + value + "'";
}

}  // namespace

void setExecutableVersion(const SExecutableVersion& version) {
    std::lock_guard<std::mutex> lock(versionLock());
    compiledVersion() = version;
}

CLogManager::CLogManager(const wxString& logFilePath, const wxString& componentName, const wxString&)
    : m_logFilePath(logFilePath), m_componentName(componentName), m_logManager(vesk::getGlobal<vesk::ILogManager>()) {
    vesk::P<vesk::IURI> uri = vesk::pathToURI(fromWx(logFilePath));
    // Lines reach the file as they come; syncing each to the disk cost the command line's start tens of
    // milliseconds on a busy disk.
    m_textLog = vesk::create<vesk::CTextFileLog>(*uri, vesk::String(), false);
    m_logManager->addLog(vesk::String(u""), m_textLog.get());
    try {
        writeExecutableSection();
        writeDisplaySection();
        writeSystemSection();
        writeProcessorSection();
    } catch (...) {
        // No destructor runs for a manager that failed here: the log it added must not stay behind.
        m_logManager->removeLog(vesk::String(u""), m_textLog.get());
        throw;
    }
}

CLogManager::~CLogManager() {
    m_logManager->removeLog(vesk::String(u""), m_textLog.get());
    m_textLog = nullptr;
    m_logManager = nullptr;
}

void CLogManager::logInfo(const wxString& component, const wxString& text) {
    m_logManager->info(fromWx(component), fromWx(text));
}

void CLogManager::logError(const wxString& component, const wxString& text) {
    m_logManager->error(fromWx(component), vesk::CException(fromWx(text), vesk::String("Error")));
}

void CLogManager::logMessage(const wxString& component, const wxString& text) { logInfo(component, text); }

void CLogManager::logFile(const wxString& title, const wxFileName& file) {
    wxString content;
    if (file.FileExists()) {
        wxFileInputStream in(file.GetFullPath());
        if (in.IsOk()) {
            wxStringOutputStream out(&content);
            in.Read(out);
        }
    }
    logInfo(title + " file", file.GetFullName());
    logInfo(title, content);
}

void CLogManager::info(const wxString& text) { m_logManager->info(fromWx(m_componentName), fromWx(text)); }

void CLogManager::heading(const wxString& title) {
    wxString dashes(wxUniChar('-'), title.length());
    info(dashes);
    info(title);
    info(dashes);
}

void CLogManager::writeExecutableSection() {
    heading("Main executable info");
    vesk::P<vesk::ISystem>& system = vesk::getGlobal<vesk::ISystem>();
    vesk::P<vesk::IURI> executable = system->getExecutableURI();
    SExecutableVersion version;
    {
        std::lock_guard<std::mutex> lock(versionLock());
        version = compiledVersion();
    }
    if (executable) {
        if (vesk::P<vesk::IFileInformation> information = system->getFileInformation(executable.get())) {
            wxString name = toWx(information->getProductName()), product = toWx(information->getProductVersion());
            if (!name.empty()) version.productName = name;
            if (!product.empty()) version.productVersion = product;
            if (information->hasFileVersion() && information->getFileVersion())
                version.fileVersion = toWx(information->getFileVersion()->toString());
        }
    }
    vesk::P<vesk::IURI> folder = system->getCurrentDirectory();
    info(wxString::Format("executable.name            = '%s'", executable ? toWx(vesk::pathOfURI(executable.get(), true)) : wxString()));
    info(entry("executable.product.name   ", version.productName));
    info(entry("executable.product.version", version.productVersion));
    info(wxString::Format("executable.working-folder  = '%s'", folder ? toWx(vesk::pathOfURI(folder.get(), true)) : wxString()));
    info(entry("executable.version        ", version.fileVersion));
}

void CLogManager::writeDisplaySection() {
    heading("Display info");
    vesk::P<vesk::IArray> displays = vesk::getGlobal<vesk::ISystem>()->getDisplayInformation();
    for (int32_t i = 0; displays && i < displays->getCount(); ++i) {
        auto* display = vesk::dynamicCast<vesk::IDisplayInformation>(displays->get(i));
        if (!display) continue;
        int32_t width = 0, height = 0, x = 0, y = 0, bits = 0, dpi = 0;
        if (vesk::P<vesk::IDisplaySetting> setting = display->getCurrentSetting()) {
            setting->getSize(width, height);
            setting->getPosition(x, y);
            bits = setting->getBitsPerPixel();
            dpi = setting->getLogPixels();
        }
        info(wxString::Format("display.%d.name          = '%s'", i, toWx(display->getName())));
        info(wxString::Format("display.%d.dimension     = '%dx%d'", i, width, height));
        info(wxString::Format("display.%d.position      = '%dx%d'", i, x, y));
        info(wxString::Format("display.%d.bit-per-pixel = '%d bpp'", i, bits));
        info(wxString::Format("display.%d.dots-per-inch = '%d dpi'", i, dpi));
    }
}

void CLogManager::writeSystemSection() {
    heading("System info");
    vesk::P<vesk::ISystem>& system = vesk::getGlobal<vesk::ISystem>();
    wxString description;
    if (vesk::P<vesk::COSVersionInfo> os = system->getOSVersion()) {
        description = toWx(os->getServicePack());
        wxString number = toWx(os->toString());
        if (!number.empty()) description += (description.empty() ? "" : " ") + number;
    }
    vesk::CMemoryStatus memory;
    system->getMemoryStatus(memory);
    const uint64_t mb = 1048576;
    info(wxString::Format("os.description = '%s'", description));
    info(wxString::Format("memory.physical.available = '%llu MB'", (unsigned long long)(memory.availablePhysical / mb)));
    info(wxString::Format("memory.physical.total     = '%llu MB'", (unsigned long long)(memory.totalPhysical / mb)));
    info(wxString::Format("memory.virtual.available  = '%llu MB'", (unsigned long long)(memory.availableVirtual / mb)));
    info(wxString::Format("memory.virtual.total      = '%llu MB'", (unsigned long long)(memory.totalVirtual / mb)));
}

void CLogManager::writeProcessorSection() {
    heading("Processor info");
    vesk::P<vesk::IProcessorInformation> cpu = vesk::getGlobal<vesk::ISystem>()->getProcessorInformation();
    if (!cpu) return;
    info(wxString::Format("cpu.brand-string       = '%s'", toWx(cpu->getBrand())));
    info(wxString::Format("cpu.string             = '%s'", toWx(cpu->getVendor())));
    info(wxString::Format("cpu.stepping-id        = '%d'", int(cpu->getStepping())));
    info(wxString::Format("cpu.family             = '%d'", int(cpu->getFamily())));
    info(wxString::Format("cpu.model              = '%d'", int(cpu->getModel())));
    info(wxString::Format("cpu.logical-processors = '%d'", int(cpu->getProcessorCount())));
}

void CLogManager::dumpProcessList() {
    heading("Process list");
    vesk::P<vesk::ISystemInformation>& information = vesk::getGlobal<vesk::ISystemInformation>();
    vesk::P<vesk::IArray> all = information->getProcesses();
    vesk::P<vesk::IArray> roots = information->getRootProcesses();
    std::vector<vesk::IProcessInformation*> rootList, remaining;
    for (int32_t i = 0; roots && i < roots->getCount(); ++i) {
        if (auto* process = vesk::dynamicCast<vesk::IProcessInformation>(roots->get(i))) rootList.push_back(process);
    }
    for (int32_t i = 0; all && i < all->getCount(); ++i) {
        auto* process = vesk::dynamicCast<vesk::IProcessInformation>(all->get(i));
        if (process && std::find(rootList.begin(), rootList.end(), process) == rootList.end() &&
            std::none_of(rootList.begin(), rootList.end(), [process](vesk::IProcessInformation* root) {
                return root->getProcessId() == process->getProcessId() &&
                       root->getParentProcessId() == process->getParentProcessId();
            }))
            remaining.push_back(process);
    }
    // Children are taken out of the remaining set when collected, so a cycle of parents ends.
    auto print = [&](auto& self, vesk::IProcessInformation* process, const wxString& indent) -> void {
        info(wxString::Format("%08d %s%s", int(process->getProcessId()), indent, toWx(process->getName())));
        std::vector<vesk::IProcessInformation*> children;
        for (auto it = remaining.begin(); it != remaining.end();) {
            if ((*it)->getParentProcessId() == process->getProcessId() &&
                (*it)->getProcessId() != process->getProcessId()) {
                children.push_back(*it);
                it = remaining.erase(it);
            } else {
                ++it;
            }
        }
        for (vesk::IProcessInformation* child : children) self(self, child, indent + "  ");
    };
    for (vesk::IProcessInformation* root : rootList) print(print, root, wxString());
}

}  // namespace wxutil
