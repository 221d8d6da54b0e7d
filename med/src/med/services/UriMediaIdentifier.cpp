/*
 * Tells addresses on a fixed local disk from those on a medium that can go away, and warns once
 * when files of the second kind are added. Each address gets its own identifier object: the
 * constructor resolves the address and looks up its volume, and the query then weighs the volume's
 * drive type and a WMI answer. The warning runs an array of addresses through this test and stops
 * at the first external one. A process-wide atomic flag holds back further boxes until it is
 * reset.
 */
#include "med/services/UriMediaIdentifier.h"

#include <atomic>
#include <exception>

#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/MessageBox.h"
#include "vesk/Exception.h"
#include "vesk/Pathes.h"
#include "vesk/win32/FileObject.h"
#include "vesk/win32/FileSystem.h"

namespace med {

namespace {

bool emptyAddress(const vesk::P<vesk::IURI>& address) { return !address || address->isEmpty(); }

void logToApp(const wxString& text) {
    if (vesk::P<CDivadAvidavApp> app = vesk::getGlobal<CDivadAvidavApp>()) app->logError(text);
}

std::atomic<bool> g_warned{false};

}  // namespace

// Works on a clone of the address. A null or empty one returns early and leaves the volume and the
// WMI manager null, so the query must check for emptiness before it touches either.
CUriMediaIdentifier::CUriMediaIdentifier(const vesk::P<vesk::IURI>& address)
    : m_address(address ? address->clone() : nullptr) {
    if (emptyAddress(m_address)) return;
    // Resolving has to come before the volume lookup below, so that the volume belongs to the
    // place the shell item stands for.
    if (m_address->isScheme(vesk::String(u"shellid"))) {
        try {
            vesk::P<vesk::IURI> resolved = vesk::win32::resolveShellURI(*m_address);
            if (resolved && !resolved->isEmpty()) m_address = resolved->clone();
        } catch (...) {
            // An item that cannot be resolved is tested as it is.
        }
    }
    try {
        m_volume = vesk::getGlobal<vesk::IFileSystemManager>()->getVolume(*m_address->clone());
    } catch (const vesk::CError&) {
        m_volume = nullptr;
    }
    m_wmi = vesk::create<vesk::win32::CWmiVolumeManager>();
}

int CUriMediaIdentifier::isWin32HardDiscDrive() {
    if (emptyAddress(m_address)) return -1;
    if (m_address->getScheme().isEmpty() ||
        (!m_address->isScheme(vesk::String(u"file")) && !m_address->isScheme(vesk::String(u"shellid"))))
        return 0;
    auto* volume = vesk::dynamicCast<vesk::win32::IWin32FileSystemVolume>(m_volume.get());
    // Without a Win32 volume the answer is -1, which isOnLocalHardDisk counts as local, so no
    // warning comes from a failed lookup.
    if (!volume) return -1;
    try {
        // Only a medium that can go away is external: RAM disks, mapped and overlaid disks and places the
        // mount table does not list are local.
        using Volumes = vesk::win32::CVolumeManager;
        const int32_t type = volume->getDriveType(*m_address);
        if (type == Volumes::kRemote || type == Volumes::kCdRom || type == Volumes::kRemovable) return 0;
        // WMI is asked only when the volume's own type has not settled the matter. Zero stands for
        // "no answer yet": another value is kept for later calls, while a zero is asked for again.
        if (m_wmiDriveType == 0) m_wmiDriveType = m_wmi->getDriveType(vesk::pathOfURI(m_address.get(), false));
        if (m_wmiDriveType == 2 || m_wmiDriveType == 7) return 0;
        return 1;
    } catch (const std::exception& e) {
        logToApp("CUriMediaIdentifier::isWin32HardDiscDrive -> EXCEPTION (std) during getDriveType check\n" +
                 wxString::FromUTF8(e.what()) + "\n");
    } catch (...) {
        logToApp("CUriMediaIdentifier::isWin32HardDiscDrive -> EXCEPTION during getDriveType check");
    }
    return -1;
}

bool isOnLocalHardDisk(const vesk::P<vesk::IURI>& address) {
    if (!emptyAddress(address) &&
        (address->isScheme(vesk::String(u"wmd")) || address->isScheme(vesk::String(u"wpd"))))
        return false;
    auto identifier = vesk::create<CUriMediaIdentifier>(address);
    return identifier->isWin32HardDiscDrive() != 0;
}

void warnExternalDriveFiles(wxWindow* parent, const vesk::P<vesk::IArray>& addresses) {
    if (g_warned || !addresses) return;
    for (int32_t i = 0; i < addresses->getCount(); ++i) {
        // The array keeps its own reference; this one is shared, not taken over.
        auto address = vesk::P<vesk::IURI>::share(vesk::dynamicCast<vesk::IURI>(addresses->get(i)));
        if (!address || isOnLocalHardDisk(address)) continue;
        // Set before the modal box opens, because its event loop can run code that calls this
        // function again; such a call then returns at the top.
        g_warned = true;
        showMessageBox(localizeWx("med.openfiles.warning.message",
                                  "Some files were added from external or network drives.\nRemoving the affected "
                                  "drives may cause errors."),
                       localizeWx("med.openfiles.warning.title", "Added files from external or network drives"),
                       wxOK | wxICON_EXCLAMATION, parent);
        return;
    }
}

void resetExternalDriveWarning() { g_warned = false; }

}  // namespace med
