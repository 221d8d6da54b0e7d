// The navigation files of a Blu-ray disc and, for a disc with menu pages, the menu description that
// the Java menu reads (BDMV/JAR/res/menu.xml) with its button images.
#pragma once

#include "brm/filesystem/bluray/Disc.h"
#include "brm/structs/Struct.h"

namespace brm::filesystem::bluray {

class CMenu : public vesk::CObject, public virtual IMenu {
public:
    // The disc owns the menu; the menu keeps a plain pointer back.
    CMenu(CDisc* disc, const vesk::P<discmenuxml::CDisplaySettings>& display,
          const vesk::P<discmenuxml::CMenu>& discMenu, std::vector<vesk::P<vesk::IURI>>* writtenFiles);

    virtual void setInfileClipMap(const ClipNameMap& map) { m_clipNames = map; }
    void write(const vesk::IURI* outputFolder) override;

    // The printed menu description: one TAB per level, no declaration, UTF-8.
    std::string menuText();

private:
    void prepareMenu(const vesk::IURI* outputFolder);
    void copyImage(const vesk::IURI* outputFolder, discmenuxml::CState* state);
    vesk::String clipNameOf(const vesk::String& infileId) const;

    CDisc* m_disc;
    vesk::P<discmenuxml::CMenu> m_discMenu;
    vesk::P<discmenuxml::CDisplaySettings> m_display;
    ClipNameMap m_clipNames;
    std::vector<vesk::P<vesk::IURI>>* m_writtenFiles;
    int32_t m_imageCounter = 1;
};

// The BD-J object BDMV/BDJO/<name>.bdjo and the menu application BDMV/JAR/<name>.jar.
class CBDJfile : public vesk::CObject, public virtual IOutputWriter, public virtual IBDJfile {
public:
    CBDJfile(const vesk::String& name, const vesk::String& masterXletClass, bool use720, const vesk::IURI* jarSource,
             std::vector<vesk::P<vesk::IURI>>* writtenFiles);

    vesk::String getName() override { return m_name; }
    vesk::P<vesk::IURI> getJarSource() override { return m_jarSource->clone(); }
    void write(const vesk::IURI* outputFolder) override;

private:
    vesk::String m_name;
    vesk::String m_masterXletClass;
    bool m_use720;
    vesk::P<vesk::IURI> m_jarSource;
    std::vector<vesk::P<vesk::IURI>>* m_writtenFiles;
};

// Replaces the structure file P below the folder and copies it to Q; appends P, then Q.
void writeStructureFile(structs::IBlurayStruct* structure, const vesk::IURI* folder, const vesk::String& path,
                        const vesk::String& backupPath, std::vector<vesk::P<vesk::IURI>>* writtenFiles);

}  // namespace brm::filesystem::bluray
