// The Blu-ray disc: its clips, BD-J files and menu, written as the BDMV and CERTIFICATE trees.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "brm/discmenuxml/Menu.h"
#include "brm/filesystem/Disc.h"

namespace brm::filesystem::bluray {

// Infile id to five-digit clip name.
using ClipNameMap = std::map<std::string, std::string>;

// Has no write() of its own: a file that should be written to the disc must also implement
// IOutputWriter, which the disc finds by a cast.
class IBDJfile : public virtual vesk::IBase {
public:
    virtual vesk::String getName() = 0;
    virtual vesk::P<vesk::IURI> getJarSource() = 0;
};

// A declaration is enough for the pointers here, but code that uses the menu must include its
// header.
class CMenu;

// Keeps what only Blu-ray has apart from IDisc, which knows nothing but clips.
class IBlurayDisc : public virtual vesk::IBase {
public:
    virtual void addBDJfile(const vesk::P<IBDJfile>& file) = 0;
    virtual int32_t getBDJfileCount() = 0;
    virtual vesk::P<IBDJfile> getBDJfile(int32_t index) = 0;
    // Replaces the whole map instead of merging. Call it before write(), which hands the map to
    // the menu.
    virtual void setInfileClipMap(const ClipNameMap& map) = 0;
    virtual vesk::P<CMenu> getMenu() = 0;
};

class CDisc : public vesk::CObject, public virtual IOutputWriter, public virtual IDisc, public virtual IBlurayDisc {
public:
    // Either list may be null, which turns its recording off. A list that is given must outlive
    // the disc's use of it.
    CDisc(const vesk::IURI* certificate, std::vector<vesk::P<vesk::IURI>>* createdFolders,
          std::vector<vesk::P<vesk::IURI>>* writtenFiles, const vesk::P<discmenuxml::CDisplaySettings>& display,
          const vesk::P<discmenuxml::CMenu>& discMenu);
    ~CDisc() override;

    void write(const vesk::IURI* outputFolder) override;

    // Clips are written in the order they were added, and neither duplicates nor null are checked
    // for.
    void addVideofile(const vesk::P<IVideofile>& clip) override { m_clips.push_back(clip); }
    int32_t getVideofileCount() override { return int32_t(m_clips.size()); }
    // at() throws std::out_of_range for a bad index. A negative one becomes a huge size_t and
    // throws as well.
    vesk::P<IVideofile> getVideofile(int32_t index) override { return m_clips.at(size_t(index)); }

    void addBDJfile(const vesk::P<IBDJfile>& file) override { m_bdjFiles.push_back(file); }
    int32_t getBDJfileCount() override { return int32_t(m_bdjFiles.size()); }
    vesk::P<IBDJfile> getBDJfile(int32_t index) override { return m_bdjFiles.at(size_t(index)); }
    void setInfileClipMap(const ClipNameMap& map) override { m_clipNames = map; }
    vesk::P<CMenu> getMenu() override;

private:
    void writeCertificate(const vesk::IURI* outputFolder);

    // A clone owned by the disc, or an empty URI if none was given.
    vesk::P<vesk::IURI> m_certificate;
    // Borrowed from the caller, as is m_writtenFiles; the disc appends and never clears them.
    std::vector<vesk::P<vesk::IURI>>* m_createdFolders;
    std::vector<vesk::P<vesk::IURI>>* m_writtenFiles;
    vesk::P<CMenu> m_menu;
    std::vector<vesk::P<IVideofile>> m_clips;
    std::vector<vesk::P<IBDJfile>> m_bdjFiles;
    // A copy, so later changes to the caller's map have no effect.
    ClipNameMap m_clipNames;
};

vesk::P<CDisc> createDisc(const vesk::IURI* certificate, std::vector<vesk::P<vesk::IURI>>* createdFolders,
                          std::vector<vesk::P<vesk::IURI>>* writtenFiles,
                          const vesk::P<discmenuxml::CDisplaySettings>& display,
                          const vesk::P<discmenuxml::CMenu>& discMenu);

// The nineteen folders of a disc, parents first.
const std::vector<const char*>& discFolders();

}  // namespace brm::filesystem::bluray
