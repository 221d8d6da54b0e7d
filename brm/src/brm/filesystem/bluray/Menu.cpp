/*
 * Writes the navigation files with their backup copies and, when the menu has pages, the menu
 * description with its button images; a second writer adds the BD-J object and its JAR.
 * CMenu::write gathers the clips from the disc, has the structures built from them and passes
 * these to writeStructureFile. The clip map must be set before write, because prepareMenu uses it
 * to turn infile ids into clip names. Both writers append what they wrote, as paths relative to
 * the output folder, to a list given from outside.
 */
#include "brm/filesystem/bluray/Menu.h"

#include <tinyxml.h>

#include "brm/filesystem/bluray/MenuFiles.h"
#include "brm/structs/Bdjo.h"
#include "moviedisc/infilexml/XmlSupport.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/System.h"
#include "vesk/XmlDocument.h"
#include "vesk/win32/DiskStream.h"

namespace brm::filesystem::bluray {

namespace dm = brm::discmenuxml;
using vesk::P;
using vesk::String;

namespace {

P<vesk::IURI> below(const vesk::IURI* folder, const String& relative) {
    P<vesk::IURI> reference = vesk::create<vesk::CURI>(relative);
    return vesk::create<vesk::CURI>(folder, reference.get());
}

// A null list is allowed and turns recording off.
void record(std::vector<P<vesk::IURI>>* list, const String& relative) {
    if (list) list->push_back(vesk::create<vesk::CURI>(relative));
}

void writeBytes(const vesk::IURI* uri, const std::string& bytes) {
    P<vesk::win32::CDiskOutStream> out = vesk::create<vesk::win32::CDiskOutStream>(*uri, 0, 2, false);
    try {
        if (!bytes.empty()) out->write(bytes.data(), int32_t(bytes.size()));
    } catch (...) {
        out->close();
        throw;
    }
    out->close();
}

// A state's source is a URI text or a plain path.
P<vesk::IURI> sourceURI(const String& source) {
    std::string text = source.toStdString();
    if (!text.empty() && text[0] == '/') return vesk::getGlobal<vesk::ISystem>()->uriFromPath(source);
    return vesk::create<vesk::CURI>(source);
}

}  // namespace

void writeStructureFile(structs::IBlurayStruct* structure, const vesk::IURI* folder, const String& path,
                        const String& backupPath, std::vector<P<vesk::IURI>>* writtenFiles) {
    P<vesk::ISystem> system = vesk::getGlobal<vesk::ISystem>();
    P<vesk::IURI> main = below(folder, path);
    system->deleteFile(main.get());
    P<vesk::win32::CDiskOutStream> out = vesk::create<vesk::win32::CDiskOutStream>(*main, 0, 2, false);
    try {
        structure->write(out.get());
    } catch (...) {
        out->close();
        throw;
    }
    // The copy reads the file through its URI, so the stream has to be closed first or the backup
    // could miss buffered bytes. Recording comes last: if the write or the copy throws, neither
    // path is listed.
    out->close();
    system->copyFile(main.get(), below(folder, backupPath).get(), true);
    record(writtenFiles, path);
    record(writtenFiles, backupPath);
}

// ---- the menu writer

CMenu::CMenu(CDisc* disc, const P<dm::CDisplaySettings>& display, const P<dm::CMenu>& discMenu,
             std::vector<P<vesk::IURI>>* writtenFiles)
    : m_disc(disc), m_discMenu(discMenu), m_display(display), m_writtenFiles(writtenFiles) {}

// An id that is not in the map gives an empty name, not an error, so a play action for an infile
// without a clip ends up with an empty id.
String CMenu::clipNameOf(const String& infileId) const {
    auto found = m_clipNames.find(infileId.toStdString());
    return found == m_clipNames.end() ? String("") : String::fromStdString(found->second);
}

void CMenu::write(const vesk::IURI* outputFolder) {
    if (!outputFolder || !outputFolder->isDirectory()) throw CError("outputDirectory uri is not a folder");
    const bool hasPages = m_discMenu && m_discMenu->getPages()->getCount() > 0;
    std::vector<MenuClip> clips;
    // The disc's order is kept: a clip's position here decides its title number on a disc without
    // pages, and its turn in "play all" on a disc with pages.
    for (int32_t i = 0; i < m_disc->getVideofileCount(); ++i) {
        P<IVideofile> clip = m_disc->getVideofile(i);
        clips.push_back({clip->getName(), clip->getFlag()});
    }
    P<structs::IndexBdmv> index = createIndexBdmv(hasPages, uint32_t(clips.size()));
    writeStructureFile(index.get(), outputFolder, "BDMV/index.bdmv", "BDMV/BACKUP/index.bdmv", m_writtenFiles);
    P<structs::MovieObjectBdmv> objects = createMovieObjectBdmv(hasPages, clips);
    writeStructureFile(objects.get(), outputFolder, "BDMV/MovieObject.bdmv", "BDMV/BACKUP/MovieObject.bdmv",
                       m_writtenFiles);
    if (!hasPages) return;

    // Must run before menuText, which prints the ids and image names set here.
    prepareMenu(outputFolder);
    const std::string text = menuText();
    writeBytes(below(outputFolder, "BDMV/JAR/res/menu.xml").get(), text);
    writeBytes(below(outputFolder, "BDMV/BACKUP/JAR/res/menu.xml").get(), text);
    record(m_writtenFiles, "BDMV/JAR/res/menu.xml");
    record(m_writtenFiles, "BDMV/BACKUP/JAR/res/menu.xml");
}

// Rewrites the menu tree in place, so it fits one run: a second one would look up clip names as if
// they were infile ids and take the new image names for sources.
void CMenu::prepareMenu(const vesk::IURI* outputFolder) {
    P<dm::CPages> pages = m_discMenu->getPages();
    for (int32_t p = 0; p < pages->getCount(); ++p) {
        P<dm::CPage> page = pages->get(p);
        page->setTitle(String(""));
        page->getBackground()->setInfileId(clipNameOf(page->getBackground()->getInfileId()));
        for (int32_t b = 0; b < page->getButtonCount(); ++b) {
            P<dm::CButton> button = page->getButton(b);
            for (int32_t kind : {int32_t(dm::kStateNormal), int32_t(dm::kStateHover)})
                if (P<dm::CState> state = button->findState(kind)) copyImage(outputFolder, state.get());
            for (int e = 0; e < dm::CButton::kEventCount; ++e) {
                auto event = dm::CButton::Event(e);
                for (int32_t a = 0; a < button->getActionCount(event); ++a) {
                    P<dm::CAction> action = button->getAction(event, a);
                    if (action->getType() == dm::kActionPlay) action->setInfileId(clipNameOf(action->getInfileId()));
                }
            }
        }
    }
}

// Copies the image into the main and the backup tree under a number of its own. The counter runs
// through the whole menu, so equal file names from different folders cannot collide, and a picture
// used by two states is copied twice. With ".png" as extension the first image becomes "1.png"; no
// dot is added here.
void CMenu::copyImage(const vesk::IURI* outputFolder, dm::CState* state) {
    P<vesk::ISystem> system = vesk::getGlobal<vesk::ISystem>();
    P<vesk::IURI> source = sourceURI(state->getSource());
    const int32_t n = m_imageCounter++;
    String extension = source->getExtension();
    const String name = String::fromInt64(n) + (extension.isNull() ? String("") : extension);
    const String main = String("BDMV/JAR/res/img/") + name;
    const String backup = String("BDMV/BACKUP/JAR/res/img/") + name;
    system->copyFile(source.get(), below(outputFolder, main).get(), true);
    record(m_writtenFiles, main);
    system->copyFile(source.get(), below(outputFolder, backup).get(), true);
    record(m_writtenFiles, backup);
    state->setSource(name);
}

std::string CMenu::menuText() {
    TiXmlElement menu("menu");
    TiXmlElement settings("display-settings");
    m_display->write(&settings);
    m_discMenu->write(&menu);
    // The settings go in front of what the menu wrote. TinyXML inserts a clone, so they must be
    // filled before this point, and InsertBeforeChild needs an existing child, hence the other
    // branch for an empty menu.
    if (menu.FirstChild())
        menu.InsertBeforeChild(menu.FirstChild(), settings);
    else
        menu.InsertEndChild(settings);
    return vesk::detail::printTinyXml(menu, false);
}

// ---- the BD-J object and its application

CBDJfile::CBDJfile(const String& name, const String& masterXletClass, bool use720, const vesk::IURI* jarSource,
                   std::vector<P<vesk::IURI>>* writtenFiles)
    : m_name(name),
      m_masterXletClass(masterXletClass),
      m_use720(use720),
      m_jarSource(jarSource ? jarSource->clone() : vesk::create<vesk::CURI>()),
      m_writtenFiles(writtenFiles) {}

// The name ties the parts together: it is the file name of both the BD-J object and the JAR, and
// the object's cache entry and application descriptor carry it too. createIndexBdmv gives the menu
// title the object "00000", so title 1 reaches this object only under that name.
void CBDJfile::write(const vesk::IURI* outputFolder) {
    P<structs::BDJO> bdjo = structs::createMenuBdjo(m_use720 ? 720 : 1080, m_masterXletClass);
    // at(0) expects createMenuBdjo to have made a cache entry and an application already; with
    // none it throws before a file is written.
    bdjo->getAppCacheInfo()->entries.at(0)->ref_to_name = m_name;
    bdjo->getApplicationManagementTable()->entries.at(0)->getDescriptor()->base_directory = m_name;
    writeStructureFile(bdjo.get(), outputFolder, String("BDMV/BDJO/") + m_name + ".bdjo",
                       String("BDMV/BACKUP/BDJO/") + m_name + ".bdjo", m_writtenFiles);
    P<vesk::ISystem> system = vesk::getGlobal<vesk::ISystem>();
    const String main = String("BDMV/JAR/") + m_name + ".jar";
    const String backup = String("BDMV/BACKUP/JAR/") + m_name + ".jar";
    system->copyFile(m_jarSource.get(), below(outputFolder, main).get(), true);
    record(m_writtenFiles, main);
    system->copyFile(m_jarSource.get(), below(outputFolder, backup).get(), true);
    record(m_writtenFiles, backup);
}

}  // namespace brm::filesystem::bluray
