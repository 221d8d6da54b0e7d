// The device walk from a volume to its disk, and what a system without libudev answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "vesk/MemoryBlock.h"
#include "vesk/win32/DeviceManager.h"
#include "vesk/win32/Volumes.h"

using namespace vesk;
using namespace vesk::win32;
namespace fs = std::filesystem;

namespace {

// Needs no fixed device name: the path of the current folder gives the mount point, that gives the
// volume, and parents are followed from its device up to a whole disk.
TEST(Devices, TheBuildFoldersVolumeLeadsToItsDisk) {
    CVolumeManager volumes;
    const String mount = volumes.getVolumePathName(String::fromStdString(fs::current_path().native()));
    ASSERT_FALSE(mount.isNull());
    const String volume = volumes.getVolumeNameForMountPoint(mount);
    ASSERT_FALSE(volume.isNull());
    CDeviceManager devices;
    SDeviceInfo device;
    if (!devices.findVolumeDevice(volume, device))
        GTEST_SKIP() << "the build folder's volume " << volume.toStdString() << " lies on no block device";
    // The top level of /sys/block lists whole block devices only; a partition such as sda1 appears
    // beneath sda.
    std::set<std::string> disks;
    for (const auto& e : fs::directory_iterator("/sys/block")) disks.insert(e.path().filename().native());
    bool reached = false;
    std::string walked;
    // The bound of 32 steps ends the walk even if parents form a circle.
    for (int depth = 0; depth < 32 && !reached; ++depth) {
        walked += device.instance + "\n";
        reached = disks.count(fs::path(device.instance).filename().native()) != 0;
        // Stops before asking for a parent, since the checks below need device to be the disk
        // itself.
        if (reached) break;
        SDeviceInfo parent;
        if (!devices.getParentDevice(device, parent)) break;
        device = parent;
    }
    ASSERT_TRUE(reached) << walked;
    EXPECT_EQ(devices.getStringProperty(device, CDeviceManager::kClass).toStdString(), "DiskDrive");
    SDeviceInfo again;
    ASSERT_TRUE(devices.openDeviceByInstance(String::fromStdString(device.instance), again));
    EXPECT_EQ(again.instance, device.instance);
    uint32_t type = 0;
    P<CMemoryBlock> block = create<CMemoryBlock>();
    ASSERT_TRUE(devices.getRegistryProperty(device, CDeviceManager::kClass, type, *block));
    EXPECT_EQ(type, uint32_t(CDeviceManager::kString));
    // The nine letters of DiskDrive and a terminating zero make 10 units of two bytes, so 20
    // bytes.
    EXPECT_EQ(block->getSize(), int32_t(sizeof(char16_t) * 10));
}

TEST(Devices, WithoutLibudevEveryAnswerIsEmpty) {
    // A library name that cannot be loaded stands in for a system without libudev.
    CDeviceManager devices("libudev-hidden-for-this-test.so.0");
    SDeviceInfo device;
    EXPECT_FALSE(devices.findVolumeDevice(String("/"), device));
    EXPECT_FALSE(devices.openDeviceByInstance(String("/sys/block/loop0"), device));
    // Filled by hand, so that the refusals below do not come from an empty instance.
    device.instance = "/sys/block/loop0";
    SDeviceInfo parent;
    EXPECT_FALSE(devices.getParentDevice(device, parent));
    EXPECT_TRUE(devices.getStringProperty(device, CDeviceManager::kClass).isNull());
    uint32_t type = 0;
    P<CMemoryBlock> block = create<CMemoryBlock>();
    EXPECT_FALSE(devices.getRegistryProperty(device, CDeviceManager::kFriendlyName, type, *block));
}

}  // namespace
