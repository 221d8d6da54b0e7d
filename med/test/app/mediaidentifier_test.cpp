// Which media lie on a fixed local disk, over a mount table and block devices of the test's own, and
// the warning about the others once per run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/modalhook.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "med/services/DivadAvidavApp.h"
#include "med/services/UriMediaIdentifier.h"
#include "med_test_support.h"
#include "vesk/Array.h"
#include "vesk/win32/Volumes.h"

namespace fs = std::filesystem;

namespace {

// Made by main with mkdtemp and kept apart from the private home. It holds the fake mount points,
// the mount table and the sysfs tree, so it must exist before the suite is set up.
fs::path g_root;

// Answers every dialog without showing it and writes down its title.
class CBoxHook : public wxModalDialogHook {
public:
    // Registration lasts as long as the object, so declare the hook before the code that may open
    // a dialog.
    CBoxHook() { Register(); }
    ~CBoxHook() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        titles.push_back(dialog->GetTitle().utf8_string());
        // Any result but wxID_NONE makes the modal call return at once with that value, so no test
        // waits for a user.
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
    std::vector<std::string> titles;
};

// A disk behind a block device number: its folder under devices, a partition below it.
void blockDevice(const fs::path& sys, const std::string& number, const std::string& diskPath, bool removable) {
    const fs::path disk = sys / "devices" / diskPath;
    // For a disk folder ending in sda the partition folder is sda/sda1, as in the real sysfs.
    const fs::path part = disk / (disk.filename().string() + "1");
    fs::create_directories(part);
    std::ofstream(part / "partition") << "1\n";
    // The removable flag lies in the disk's folder, not the partition's. Code that starts at the
    // partition has to go up one level to find it.
    std::ofstream(disk / "removable") << (removable ? "1\n" : "0\n");
    fs::create_directories(sys / "dev" / "block");
    // A device number from the mount table is looked up here. The link's target carries the whole
    // device path, and its usb2 part is the one thing that tells 8:17 from the internal disk 8:49.
    fs::create_symlink(part, sys / "dev" / "block" / number);
}

class MediaIdentifierTest : public ::testing::Test {
protected:
    // Built once for the suite and shared by its tests, which only read it.
    static void SetUpTestSuite() {
        const fs::path sys = g_root / "sys";
        blockDevice(sys, "8:1", "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda", false);
        blockDevice(sys, "8:17", "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb", false);
        // A second internal disk: the same as the USB one but for the bus.
        blockDevice(sys, "8:49", "pci0000:00/0000:00:17.0/ata3/host2/target2:0:0/2:0:0:0/block/sdd", false);
        // The reverse of the USB case: an ATA path with the removable flag set, so the flag alone
        // must rule it out.
        blockDevice(sys, "8:33", "pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0/block/sdc", true);
        std::ofstream table(g_root / "mountinfo");
        table << "20 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n";
        // Just the 8:x numbers have entries in the sysfs tree. The network shares, the CD, the RAM
        // disk and the mapper volume must be judged without one.
        const struct {
            const char *name, *device, *type, *source;
        } mounts[] = {{"usb", "8:17", "vfat", "/dev/sdb1"},
                      {"sata", "8:49", "ext4", "/dev/sdd1"},
                      {"nfs", "0:51", "nfs4", "server:/photos"},
                      {"smb", "0:52", "cifs", "//server/photos"},
                      {"card", "8:33", "vfat", "/dev/sdc1"},
                      {"cd", "11:0", "iso9660", "/dev/sr0"},
                      {"ram", "0:60", "tmpfs", "tmpfs"},
                      {"mapper", "254:0", "ext4", "/dev/mapper/root"}};
        int id = 21;
        for (const auto& m : mounts) {
            fs::create_directories(g_root / m.name);
            std::ofstream(g_root / m.name / "photo.jpg") << "jpeg";
            // Ids count up from 21 and the parent is the root mount 20. The first row reads "21 20
            // 8:17 / <g_root>/usb rw - vfat /dev/sdb1 rw".
            table << id++ << " 20 " << m.device << " / " << (g_root / m.name).string() << " rw - " << m.type << " "
                  << m.source << " rw\n";
        }
        // This folder gets no row of its own, so its file belongs to the root mount on 8:1, the
        // fixed disk sda.
        fs::create_directories(g_root / "fixed");
        std::ofstream(g_root / "fixed" / "photo.jpg") << "jpeg";
        // The stream is still in scope, so without the close its last rows could remain in the
        // buffer when the table is read.
        table.close();
        vesk::win32::setMountInfoFile((g_root / "mountinfo").string());
        vesk::win32::setSysfsRoot(sys.string());
    }
    static void TearDownTestSuite() {
        vesk::win32::setMountInfoFile(std::string());
        vesk::win32::setSysfsRoot(std::string());
    }
    // The flag behind the once-per-run warning outlives a test. Without this reset, the first test
    // to raise the warning would silence it in the tests after it.
    void SetUp() override { med::resetExternalDriveWarning(); }

    static vesk::P<vesk::IURI> file(const char* folder) {
        return vesk::uriFromPath(vesk::String::fromStdString((g_root / folder / "photo.jpg").string()));
    }
    static vesk::P<vesk::IURI> address(const char* text) {
        return vesk::create<vesk::CURI>(vesk::String::fromStdString(text));
    }
};

// The drive answer has three values: 1 for a fixed disk, 0 for anything else and -1 when there is
// no address to judge. isOnLocalHardDisk turns 1 and -1 into true, so a null or empty address does
// not count as external.
TEST_F(MediaIdentifierTest, FixedDisksAreLocalEveryOtherMediumIsNot) {
    const struct {
        vesk::P<vesk::IURI> address;
        int drive;
        bool local;
    } cases[] = {
        {file("fixed"), 1, true},
        {file("sata"), 1, true},
        {file("usb"), 0, false},   // a disk on a USB bus
        {file("nfs"), 0, false},   // network file systems
        {file("smb"), 0, false},
        {file("card"), 0, false},  // removable media
        {file("cd"), 0, false},
        {file("ram"), 1, true},     // a RAM disk stays put
        {file("mapper"), 1, true},  // an encrypted or logical volume: no block device of its own in sysfs
        {address("http://example.com/photo.jpg"), 0, false},
        {address("mtp://phone/photo.jpg"), 0, false},
        {address("photo.jpg"), 0, false},  // no scheme: not a file-system address
        {vesk::create<vesk::CURI>(), -1, true},
        {nullptr, -1, true},
    };
    for (const auto& c : cases) {
        // The last case has a null address, which must not be dereferenced for the failure text.
        const std::string text = c.address ? c.address->toString().toStdString() : "(null)";
        auto identifier = vesk::create<med::CUriMediaIdentifier>(c.address);
        EXPECT_EQ(identifier->isWin32HardDiscDrive(), c.drive) << text;
        // The answer is kept: asking twice gives the same.
        EXPECT_EQ(identifier->isWin32HardDiscDrive(), c.drive) << text;
        EXPECT_EQ(med::isOnLocalHardDisk(c.address), c.local) << text;
    }
    // Camera and portable-device addresses are never local, whatever their path says.
    for (const char* text : {"wpd://phone/DCIM/photo.jpg", "wmd://camera/photo.jpg"})
        EXPECT_FALSE(med::isOnLocalHardDisk(address(text))) << text;
}

vesk::P<vesk::IArray> addresses(const std::vector<vesk::P<vesk::IURI>>& list) {
    vesk::P<vesk::IArray> array = vesk::createArray();
    for (const auto& a : list) array->add(a.get());
    return array;
}

TEST_F(MediaIdentifierTest, TheWarningLeavesTheAddressesItLookedAtAsTheyWere) {
    CBoxHook boxes;
    wxFrame* parent = new wxFrame(nullptr, wxID_ANY, "adding");
    med::resetExternalDriveWarning();
    std::vector<vesk::P<vesk::IURI>> list{file("fixed"), file("sata"), file("usb")};
    auto array = addresses(list);
    std::vector<int32_t> before;
    // Counted after the array is built, so whatever the array holds is already included. A
    // difference afterwards can only come from the warning call.
    for (const auto& a : list) before.push_back(dynamic_cast<vesk::CObject*>(a.get())->getRefCount());
    med::warnExternalDriveFiles(parent, array);
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(dynamic_cast<vesk::CObject*>(list[i].get())->getRefCount(), before[i]) << i;
    // The USB file is last in the list, so one box shows that the check went past the two local
    // files before it.
    EXPECT_EQ(boxes.titles.size(), 1u);
    // A wxFrame is released through Destroy, not delete, so that events still pending for it do
    // not reach a freed window.
    parent->Destroy();
}

TEST_F(MediaIdentifierTest, TheWarningComesOncePerRun) {
    CBoxHook boxes;
    wxFrame* parent = new wxFrame(nullptr, wxID_ANY, "adding");
    // A list with local files alone shows nothing and does not use up the single warning; the next
    // call can still raise it.
    med::warnExternalDriveFiles(parent, addresses({file("fixed"), file("fixed")}));
    EXPECT_TRUE(boxes.titles.empty());
    // Two of these three files are external, yet one box covers the whole list.
    med::warnExternalDriveFiles(parent, addresses({file("fixed"), file("usb"), file("nfs")}));
    ASSERT_EQ(boxes.titles.size(), 1u);
    EXPECT_EQ(boxes.titles[0], "Added files from external or network drives");
    med::warnExternalDriveFiles(parent, addresses({file("nfs")}));
    EXPECT_EQ(boxes.titles.size(), 1u);
    // A null list is accepted and shows nothing, though by now the warning has already been given.
    med::warnExternalDriveFiles(parent, nullptr);
    EXPECT_EQ(boxes.titles.size(), 1u);
    parent->Destroy();
}

// The check borrows the caller's addresses: every one keeps its references, looked at or not.
TEST_F(MediaIdentifierTest, TheCheckLeavesTheAddressesWithTheirOwner) {
    CBoxHook boxes;
    wxFrame* parent = new wxFrame(nullptr, wxID_ANY, "adding");
    const std::vector<vesk::P<vesk::IURI>> kept{file("fixed"), file("usb"), file("nfs")};
    vesk::P<vesk::IArray> list = addresses(kept);
    std::vector<int32_t> before;
    for (const auto& uri : kept) before.push_back(dynamic_cast<vesk::CObject*>(uri.get())->getRefCount());
    med::warnExternalDriveFiles(parent, list);
    // The second call runs when the warning has already been shown. The counts must hold on that
    // path as well as on the one that raises the box.
    med::warnExternalDriveFiles(parent, list);
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(dynamic_cast<vesk::CObject*>(kept[i].get())->getRefCount(), before[i]) << i;
    EXPECT_EQ(boxes.titles.size(), 1u);
    parent->Destroy();
}

}  // namespace

int main(int argc, char** argv) {
    // mkdtemp replaces the X characters in place, so the template must be a writable string;
    // afterwards it holds the real path.
    std::string pattern = "/tmp/med_mediaidentifier.XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot make a temporary folder %s: %s\n", pattern.c_str(), std::strerror(errno));
        return 2;
    }
    g_root = pattern;
    // runInPrivateHome gets a variable of its own, so that g_root keeps the mkdtemp folder.
    fs::path home;
    const int result = med::test::runInPrivateHome(argc, argv, "med_mediaidentifier_test", home);
    std::error_code ec;
    // With the error code overload a failed removal does not throw, and the exit code remains that
    // of the tests.
    fs::remove_all(g_root, ec);
    return result;
}
