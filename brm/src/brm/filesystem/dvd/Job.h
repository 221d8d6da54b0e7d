// The DVD job description: the "moviedisc" element the disc engine authors a DVD from.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "brm/discmenuxml/DiscMenu.h"
#include "brm/discmenuxml/Menu.h"
#include "brm/filesystem/DiscCreator.h"

class TiXmlElement;

namespace brm::filesystem {

class IXmlWriter : public virtual vesk::IBase {
public:
    virtual void writeXml(TiXmlElement* element) = 0;
};

}  // namespace brm::filesystem

namespace brm::filesystem::dvd {

class CDisplaySettings : public vesk::CObject, public virtual IXmlWriter {
public:
    explicit CDisplaySettings(const vesk::P<discmenuxml::CDisplaySettings>& settings) : m_settings(settings) {}
    // The "display-system" element's attributes.
    void writeXml(TiXmlElement* element) override;

private:
    vesk::P<discmenuxml::CDisplaySettings> m_settings;
};

class CVideoFile : public vesk::CObject, public virtual IXmlWriter, public virtual IVideofile {
public:
    CVideoFile(const vesk::String& id, const vesk::P<moviedisc::infilexml::CInfile>& movie) : m_id(id), m_movie(movie) {}
    // Its track lists into "infile", its clip into "clips" and its play into the main playlist.
    void writeParts(TiXmlElement* infile, TiXmlElement* clips, TiXmlElement* playlist);
    void writeXml(TiXmlElement* element) override;

    vesk::String getName() override { return m_id; }
    vesk::P<vesk::IURI> getStreamFile() override { return nullptr; }
    bool getFlag() override { return false; }
    void addChapter(double seconds) override { m_chapters.push_back(seconds); }
    int32_t getChapterCount() override { return int32_t(m_chapters.size()); }
    double getChapter(int32_t index) override { return m_chapters.at(size_t(index)); }
    void setMetadataFile(const vesk::P<vesk::IURI>&) override {}
    vesk::P<vesk::IURI> getMetadataFile() override { return nullptr; }
    // Nothing: the engine writes the DVD's files.
    void write(const vesk::IURI*) override {}

private:
    vesk::String m_id;
    vesk::P<moviedisc::infilexml::CInfile> m_movie;
    std::vector<double> m_chapters;
};

class CMenu : public vesk::CObject, public virtual IXmlWriter, public virtual IOutputWriter {
public:
    CMenu(const vesk::P<discmenuxml::CDisplaySettings>& settings, const vesk::P<discmenuxml::CMenu>& menu)
        : m_settings(settings), m_menu(menu) {}
    void setClipIndexMap(const std::map<std::string, int32_t>& map) { m_clipIndex = map; }
    bool hasPages() const;
    // Writes into "menus".
    void writeXml(TiXmlElement* element) override;
    void write(const vesk::IURI*) override {}

private:
    void writePage(TiXmlElement* menus, const discmenuxml::CPage& page);
    void writeButton(TiXmlElement* buttons, const discmenuxml::CButton& button);
    void writeAction(TiXmlElement* parent, const discmenuxml::CAction& action);

    vesk::P<discmenuxml::CDisplaySettings> m_settings;
    vesk::P<discmenuxml::CMenu> m_menu;
    std::map<std::string, int32_t> m_clipIndex;
};

class CDisc : public vesk::CObject, public virtual IXmlWriter, public virtual IOutputWriter {
public:
    CDisc(const vesk::P<discmenuxml::CDisplaySettings>& settings, const vesk::P<discmenuxml::CMenu>& menu);
    void addVideoFile(const vesk::P<CVideoFile>& file) { m_files.push_back(file); }
    int32_t getVideoFileCount() const { return int32_t(m_files.size()); }
    vesk::P<CVideoFile> getVideoFile(int32_t index) const { return m_files.at(size_t(index)); }
    // Fills the "moviedisc" element.
    void writeXml(TiXmlElement* element) override;
    void write(const vesk::IURI*) override {}

private:
    vesk::P<CDisplaySettings> m_display;
    vesk::P<CMenu> m_menu;
    std::vector<vesk::P<CVideoFile>> m_files;
};

// The disc of a content: one video file per movie entry, with the entry's chapters.
vesk::P<CDisc> createDisc(const discmenuxml::CContent& content);
// The job text: "moviedisc" printed with one TAB per level, "\n" line breaks and no declaration.
vesk::String printJob(CDisc& disc);

}  // namespace brm::filesystem::dvd
