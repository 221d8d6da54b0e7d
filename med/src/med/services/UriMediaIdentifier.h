// Whether a media address lies on a fixed local hard disk, for the warning about files on drives that
// may go away (removable and external disks, network drives, cameras and portable devices).
#pragma once

#include <wx/string.h>

#include "vesk/FileSystem.h"
#include "vesk/URI.h"
#include "vesk/win32/Volumes.h"

class wxWindow;

namespace med {

class CUriMediaIdentifier : public vesk::CObject {
public:
    explicit CUriMediaIdentifier(const vesk::P<vesk::IURI>& address);

    // 1 on a fixed local hard disk, 0 on another medium or for an address outside the file system,
    // -1 when it cannot be told.
    int isWin32HardDiscDrive();

private:
    vesk::P<vesk::IURI> m_address;
    vesk::P<vesk::IFileSystemVolume> m_volume;
    vesk::P<vesk::win32::CWmiVolumeManager> m_wmi;
    int m_wmiDriveType = 0;
};

// False for camera and portable-device addresses and for what lies on another medium; an address that
// cannot be told counts as local.
bool isOnLocalHardDisk(const vesk::P<vesk::IURI>& address);

// Once per program run, at the first address not on a local hard disk: the warning box on the parent.
void warnExternalDriveFiles(wxWindow* parent, const vesk::P<vesk::IArray>& addresses);
// Test hook: as at the start of a run.
void resetExternalDriveWarning();

}  // namespace med
