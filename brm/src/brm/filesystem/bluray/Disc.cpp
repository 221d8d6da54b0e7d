/*
 * Writes a complete disc below an output folder: first the folder tree, then the clips, the BD-J
 * files, the menu and the certificate copies. Clips, files and the map of clip names must be added
 * before write() is called. Folders and certificate copies are recorded in the caller's lists as
 * paths relative to the disc root, so the entries stay right when the trees are moved afterwards.
 */
#include "brm/filesystem/bluray/Disc.h"

#include "brm/filesystem/bluray/Menu.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/System.h"

namespace brm::filesystem::bluray {

using vesk::P;
using vesk::String;

namespace {

// Resolves the path as a URI reference, so the folder must end in a slash or its last segment
// would be replaced.
P<vesk::IURI> below(const vesk::IURI* folder, const String& relative) {
    P<vesk::IURI> reference = vesk::create<vesk::CURI>(relative);
    return vesk::create<vesk::CURI>(folder, reference.get());
}

// Rejects a null pointer too, so callers can use the folder directly afterwards.
void requireFolder(const vesk::IURI* folder) {
    if (!folder || !folder->isDirectory()) throw CError("outputdirectory is not a folder uri");
}

}  // namespace

// Built on first use and shared by later callers. write() creates the folders in this order, so a
// new entry belongs after its parent.
const std::vector<const char*>& discFolders() {
    static const std::vector<const char*> folders = {
        "BDMV/",          "BDMV/AUXDATA/",     "BDMV/BACKUP/",        "BDMV/BACKUP/BDJO/", "BDMV/BACKUP/CLIPINF/",
        "BDMV/BACKUP/JAR/", "BDMV/BACKUP/JAR/res/", "BDMV/BACKUP/JAR/res/img/", "BDMV/BACKUP/PLAYLIST/",
        "BDMV/BDJO/",     "BDMV/CLIPINF/",     "BDMV/JAR/",           "BDMV/JAR/res/",     "BDMV/JAR/res/img/",
        "BDMV/META/",     "BDMV/PLAYLIST/",    "BDMV/STREAM/",        "CERTIFICATE/",      "CERTIFICATE/BACKUP/"};
    return folders;
}

// The certificate URI is cloned, so the caller's may go away, but the two lists are kept as plain
// pointers. The menu receives this while the disc is still being constructed, so its constructor
// must not call back into the disc.
CDisc::CDisc(const vesk::IURI* certificate, std::vector<P<vesk::IURI>>* createdFolders,
             std::vector<P<vesk::IURI>>* writtenFiles, const P<discmenuxml::CDisplaySettings>& display,
             const P<discmenuxml::CMenu>& discMenu)
    : m_certificate(certificate ? certificate->clone() : vesk::create<vesk::CURI>()),
      m_createdFolders(createdFolders),
      m_writtenFiles(writtenFiles),
      m_menu(vesk::create<CMenu>(this, display, discMenu, writtenFiles)) {}

// Defined here because the header only declares CMenu, and releasing the menu needs the full type.
CDisc::~CDisc() = default;

P<CMenu> CDisc::getMenu() { return m_menu; }

void CDisc::write(const vesk::IURI* outputFolder) {
    requireFolder(outputFolder);
    P<vesk::ISystem> system = vesk::getGlobal<vesk::ISystem>();
    for (const char* folder : discFolders()) {
        system->createFolder(below(outputFolder, folder).get(), false);
        if (m_createdFolders) m_createdFolders->push_back(vesk::create<vesk::CURI>(String(folder)));
    }
    for (const P<IVideofile>& clip : m_clips) clip->write(outputFolder);
    // IBDJfile itself has no write(), so files that don't also implement IOutputWriter are passed
    // over.
    for (const P<IBDJfile>& file : m_bdjFiles)
        if (auto* writer = dynamic_cast<IOutputWriter*>(file.get())) writer->write(outputFolder);
    // The menu gets the clip names just before it is written, so a map set on the disc at any time
    // before write() counts.
    m_menu->setInfileClipMap(m_clipNames);
    m_menu->write(outputFolder);
    writeCertificate(outputFolder);
}

void CDisc::writeCertificate(const vesk::IURI* outputFolder) {
    requireFolder(outputFolder);
    P<vesk::ISystem> system = vesk::getGlobal<vesk::ISystem>();
    for (const char* path : {"CERTIFICATE/app.discroot.crt", "CERTIFICATE/BACKUP/app.discroot.crt"})
        system->copyFile(m_certificate.get(), below(outputFolder, path).get(), true);
    // Recorded only after both copies succeeded, since a copy that throws skips this block.
    if (m_writtenFiles) {
        m_writtenFiles->push_back(vesk::create<vesk::CURI>(String("CERTIFICATE/app.discroot.crt")));
        m_writtenFiles->push_back(vesk::create<vesk::CURI>(String("CERTIFICATE/BACKUP/app.discroot.crt")));
    }
}

P<CDisc> createDisc(const vesk::IURI* certificate, std::vector<P<vesk::IURI>>* createdFolders,
                    std::vector<P<vesk::IURI>>* writtenFiles, const P<discmenuxml::CDisplaySettings>& display,
                    const P<discmenuxml::CMenu>& discMenu) {
    return vesk::create<CDisc>(certificate, createdFolders, writtenFiles, display, discMenu);
}

}  // namespace brm::filesystem::bluray
