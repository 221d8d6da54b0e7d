/*
 * Checks the volume queries against the machine the tests run on, so most expectations compare
 * answers with each other instead of with fixed values. CVolumeManager reports trouble by raising
 * errors, while CWmiVolumeManager returns a marker value and keeps a result code to be read
 * afterwards. One test replaces the system's mount table with a written file and follows the same
 * facts up through the file system class. The current folder and the mount table file are
 * process-wide settings, and the tests that change them set them back.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/win32/FileSystem.h"
#include "vesk/win32/Volumes.h"

using namespace vesk;
using win32::CVolumeManager;
using win32::CWmiVolumeManager;

namespace {

std::vector<std::string> texts(const std::vector<String>& list) {
    std::vector<std::string> out;
    for (const String& s : list) out.push_back(s.toStdString());
    return out;
}

// The match is exact, so a trailing "/" counts: "/tmp" is not found in a list holding "/tmp/".
bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

TEST(Volumes, RootAndTmpAreOnListedDrivesWithSpace) {
    CVolumeManager volumes;
    const std::vector<std::string> drives = texts(volumes.getLogicalDrives());
    ASSERT_TRUE(contains(drives, "/"));
    for (const std::string& drive : drives) EXPECT_EQ(drive.back(), '/') << drive;
    for (const char* path : {"/", "/tmp", "/tmp/"}) {
        SCOPED_TRACE(path);
        const String root = volumes.getVolumePathName(String(path));
        // Stops here on null, since the queries below are all asked with this root.
        ASSERT_FALSE(root.isNull());
        EXPECT_TRUE(contains(drives, root.toStdString()));
        // Starting at -1 makes an output that was never written fail the checks for zero or more
        // below.
        int64_t forCaller = -1, totalFree = -1;
        volumes.getFreeSpace(root, &forCaller, &totalFree);
        const int64_t size = volumes.getTotalSize(root);
        EXPECT_GT(size, 0);
        // A file system may hold blocks back for the superuser, so the caller's share can be
        // smaller than the total free space but not larger.
        EXPECT_GE(totalFree, forCaller);
        EXPECT_GE(forCaller, 0);
        EXPECT_LE(totalFree, size);
        // Without a trailing separator the same drive answers.
        int64_t again = -1;
        // The null first output shows that one figure can be asked for alone. Both "/tmp" and
        // "/tmp/" are asked as "/tmp" here; "/" has no shorter form.
        volumes.getFreeSpace(String(std::string(path) == "/" ? "/" : "/tmp"), nullptr, &again);
        EXPECT_GT(again, 0);
        EXPECT_NE(volumes.getDriveType(String(path)), CVolumeManager::kNoRootDir);
        EXPECT_NO_THROW(volumes.getVolumeLabel(String(path)));
        EXPECT_NO_THROW(volumes.getStorageSerialNumber(String(path)));
    }
}

TEST(Volumes, VolumeOfAPathThatDoesNotExistYet) {
    CVolumeManager volumes;
    // The volume of a missing path is that of "/tmp", which does exist. The calls below need the
    // path itself: the drive type becomes kNoRootDir, and free space and label raise
    // CFileNotFoundError. The test relies on this folder being absent.
    const String root = volumes.getVolumePathName(String(u"/tmp/vesk-no-such-folder/deeper/file.txt"));
    EXPECT_EQ(root.toStdString(), volumes.getVolumePathName(String(u"/tmp")).toStdString());
    EXPECT_EQ(volumes.getDriveType(String(u"/tmp/vesk-no-such-folder/x")), CVolumeManager::kNoRootDir);
    EXPECT_THROW(volumes.getFreeSpace(String(u"/tmp/vesk-no-such-folder/x"), nullptr, nullptr), CFileNotFoundError);
    EXPECT_THROW(volumes.getVolumeLabel(String(u"/tmp/vesk-no-such-folder")), CFileNotFoundError);
    // Relative paths are taken from the current folder.
    const std::string cwd = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is set back before the result is
    // checked. While it is "/tmp", "some/file" means "/tmp/some/file".
    std::filesystem::current_path("/tmp");
    const String relative = volumes.getVolumePathName(String(u"some/file"));
    std::filesystem::current_path(cwd);
    EXPECT_EQ(relative.toStdString(), root.toStdString());
}

TEST(Volumes, VolumeNamesRoundTrip) {
    CVolumeManager volumes;
    const std::vector<String> names = volumes.listVolumes();
    ASSERT_FALSE(names.empty());
    for (const String& name : names) {
        SCOPED_TRACE(name.toStdString());
        // A volume's name is itself a mount point, and looking it up must give the same name back.
        EXPECT_EQ(volumes.getVolumeNameForMountPoint(name).toStdString(), name.toStdString());
        // The identifier form of the file system: "osfs:" and the name, with or without the last "/".
        const std::string id = "osfs:" + name.toStdString();
        // Cuts the five characters of "osfs:", so "osfs:/home/" gives "/home/" and then "/home".
        // The root keeps its "/", because removing it would leave an empty text.
        std::string back = id.substr(5);
        if (back.size() > 1) back.pop_back();
        EXPECT_EQ(volumes.getVolumeNameForMountPoint(String::fromStdString(back)).toStdString(), name.toStdString());
        // One volume may be mounted in several places; its own name has to be among them, and each
        // of them has to lead back to that name.
        const std::vector<std::string> points = texts(volumes.getMountPoints(name));
        EXPECT_TRUE(contains(points, name.toStdString()));
        for (const std::string& point : points)
            EXPECT_EQ(volumes.getVolumeNameForMountPoint(String::fromStdString(point)).toStdString(),
                      name.toStdString());
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "vesk-volume-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs a writable buffer, and afterwards pattern
    // holds the name of the folder made.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    EXPECT_TRUE(volumes.getVolumeNameForMountPoint(String(pattern.c_str(), copyText)).isNull());  // a folder, no mount
    ::rmdir(pattern.c_str());
    EXPECT_TRUE(volumes.getVolumeNameForMountPoint(String(u"relative")).isNull());
    // An unknown volume gives an empty list, not an error.
    EXPECT_TRUE(volumes.getMountPoints(String(u"/no/such/volume/")).empty());
    EXPECT_TRUE(volumes.hasMountPointSupport());
}

TEST(Volumes, MountTableDecodesItsEscapes) {
    for (const CVolumeManager::CMount& m : CVolumeManager::readMounts(false)) {
        // Fields in the kernel's table are separated by spaces, so a space inside a path is
        // written as \040: "/mnt/my disk" stands there as "/mnt/my\040disk". Finding that sequence
        // here would mean it was passed on undecoded.
        EXPECT_EQ(m.mountPoint.find("\\040"), std::string::npos) << m.mountPoint;
        EXPECT_FALSE(m.mountPoint.empty());
        EXPECT_FALSE(m.fsType.empty());
    }
    // Kernel views are no drives.
    for (const CVolumeManager::CMount& m : CVolumeManager::readMounts()) {
        EXPECT_NE(m.fsType, "proc");
        EXPECT_NE(m.fsType, "sysfs");
        // With a start position of 0, rfind tests the prefix only: it gives 0 for "/proc" and
        // "/proc/bus", and npos otherwise.
        EXPECT_NE(m.mountPoint.rfind("/proc", 0), 0u);
    }
}

TEST(Volumes, StorageSerialNumberErrors) {
    CVolumeManager volumes;
    struct Case {
        const char16_t* drive;
        const char* detail;
    };
    // "c" and the empty text are refused as drive letters, while a path with the right form gets
    // as far as the system and brings back its error text.
    for (const Case& c : {Case{u"c", "Invalid drive letter"}, Case{u"", "Invalid drive letter"},
                          Case{u"/tmp/vesk-no-such-folder", "No such file or directory"}}) {
        try {
            volumes.getStorageSerialNumber(String(c.drive));
            ADD_FAILURE() << "no error";
        } catch (const CError& e) {
            const std::string text = e.getText().toStdString();
            // The common lead and the detail are searched for separately, so the wording between
            // them is left open.
            EXPECT_NE(text.find("Error getting the storage properties for drive letter '"), std::string::npos) << text;
            EXPECT_NE(text.find(c.detail), std::string::npos) << text;
        }
    }
}

TEST(Volumes, WmiFormOfTheSameFacts) {
    CWmiVolumeManager wmi;
    CVolumeManager volumes;
    int64_t totalFree = 0;
    volumes.getFreeSpace(String(u"/"), nullptr, &totalFree);
    const uint64_t wmiFree = wmi.getFreeSpace(String(u"/"));
    // The result code belongs to the latest call, so it is read before the next query replaces it.
    EXPECT_EQ(wmi.getLastResult(), CWmiVolumeManager::kOk);
    // Free space moves while other programs write; the two reads are close.
    EXPECT_NEAR(double(wmiFree), double(totalFree), 256.0 * 1024 * 1024);
    const int32_t type = wmi.getDriveType(String(u"/"));
    EXPECT_TRUE(type == 3 || type == 7 || type == 6 || type == 0) << type;

    EXPECT_TRUE(wmi.getVolumeLabel(String(u"")).isNull());
    EXPECT_EQ(wmi.getLastResult(), CWmiVolumeManager::kInvalidArg);
    // Failure is marked by the value with all 64 bits set, because 0 is a real answer for a full
    // volume. The reason has to be taken from getLastResult.
    EXPECT_EQ(wmi.getFreeSpace(String(u"/tmp/vesk-no-such-folder")), ~uint64_t(0));
    EXPECT_EQ(wmi.getLastResult(), CWmiVolumeManager::kFail);
    EXPECT_TRUE(wmi.getSerialNumberText(String(u"/tmp/vesk-no-such-folder")).isNull());
    const String serial = wmi.getSerialNumber(String(u"/"));
    const String decimal = wmi.getSerialNumberText(String(u"/"));
    // Some file systems offer no serial number, so the decimal form is required only when the text
    // starts with a hex digit. The cast is needed because isxdigit is undefined for negative char
    // values.
    if (!serial.isNull() && std::isxdigit(static_cast<unsigned char>(serial.toStdString()[0]))) {
        EXPECT_FALSE(decimal.isNull());
    }
}

// A chroot made by debootstrap lists no mount for "/": every path there still lies on a volume, the root.
TEST(Volumes, ARootThatTheMountTableDoesNotListIsStillAVolume) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vesk_volume_test.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern;
    const std::string table = dir + "/mountinfo";
    {
        // The block closes the stream, which writes the rows out before the table is read.
        std::ofstream out(table);
        out << "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
               "23 1 0:5 / /dev rw,nosuid - devtmpfs udev rw\n";
    }
    win32::setMountInfoFile(table);
    // Goes back to the system's own table on any way out of the test, including the early return
    // of a failed ASSERT. Otherwise later tests would read this file.
    struct Restore {
        ~Restore() { win32::setMountInfoFile(std::string()); }
    } restore;

    CVolumeManager volumes;
    const std::vector<std::string> drives = texts(volumes.getLogicalDrives());
    EXPECT_TRUE(contains(drives, "/"));
    // Neither row covers the temporary folder, so the answer has to fall back to "/".
    EXPECT_EQ(volumes.getVolumePathName(String(dir.c_str())).toStdString(), "/");
    EXPECT_GT(volumes.getTotalSize(String(dir.c_str())), 0);
    int64_t free = -1;
    volumes.getFreeSpace(String(dir.c_str()), &free, nullptr);
    EXPECT_GE(free, 0);

    // The same facts are now asked through the file system class, whose volume identifier is
    // "osfs:" followed by the volume name, here "/".
    P<win32::CFileSystem> files = create<win32::CFileSystem>();
    P<IURI> uri = uriFromPath(String::fromStdString(dir + "/"));
    P<IFileSystemVolume> volume = files->getVolume(*uri);
    EXPECT_EQ(volume->getID().toStdString(), "osfs:/");
    EXPECT_GT(volume->getTotalSize(), 0);
    EXPECT_EQ(volume->getMountPointName(*uri).toStdString(), "/");
    EXPECT_GE(files->getFreeSpace(*uri), 0);
    P<IConstEnum> mounts = volume->getMountURIs();
    // The root must still offer a mount URI although the table has no row for it; the next line
    // takes the first one without another check.
    ASSERT_TRUE(mounts->hasMore());
    EXPECT_EQ(castTo<IURI>(const_cast<IBase*>(mounts->nextConst().get()))->toString().toStdString(), "file:///");
    // No listed mount of the root's device either: its type comes from the file system itself.
    std::string rootType;
    for (const CVolumeManager::CMount& m : CVolumeManager::readMounts(false))
        if (m.mountPoint == "/") rootType = m.fsType;
    EXPECT_FALSE(rootType.empty());
    // The type found under the replaced table is kept in rootType, so the real table can now be
    // read for comparison. The guard's destructor repeats this setting later.
    win32::setMountInfoFile(std::string());
    // When the real table has no row for "/" either, nothing is compared. A listed "ext3" expects
    // "ext4", while "xfs" expects "xfs".
    for (const CVolumeManager::CMount& m : CVolumeManager::readMounts(false))
        if (m.mountPoint == "/") {
            EXPECT_EQ(rootType, m.fsType.rfind("ext", 0) == 0 ? "ext4" : m.fsType);  // one magic for ext2 to ext4
        }
    std::filesystem::remove_all(dir);
}
