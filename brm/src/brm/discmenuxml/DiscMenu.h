// The disc menu description: what a produced disc shows and plays, as the tree under "content".
#pragma once

#include <cstdint>
#include <vector>

#include "moviedisc/infilexml/DiscMenuError.h"
#include "moviedisc/infilexml/Infile.h"
#include "vesk/Object.h"
#include "vesk/String.h"

class TiXmlElement;

namespace brm::discmenuxml {

// A node never names its own element: the parent creates, names and appends it.
class IDiscMenuNode : public virtual vesk::IBase {
public:
    // Expects an element the caller has already picked. Refused content raises, and the node may
    // then be partly filled, so drop it after an error.
    virtual void read(const TiXmlElement* element) = 0;
    // Adds attributes and children to an element the caller made. It may raise when a needed field
    // is unset, possibly after some attributes were written.
    virtual void write(TiXmlElement* element) = 0;
};

// The numbers of these enums stay in memory; the XML holds the texts paired with them in
// DiscMenu.cpp.
enum DiscFormat : int32_t { kFormatDvd = 0, kFormatMiniDvd = 1, kFormatBluray = 2 };
enum AspectRatio : int32_t { kAspect16To9 = 0, kAspect4To3 = 1 };
// Starts at 1, so 0 is no display format and raises when turned into text.
enum DisplayFormat : int32_t { kDisplayPal = 1, kDisplayNtsc = 2 };
// The type decides whether audio is needed: CInfile::read accepts an entry without audio tracks
// when it is kInfileDependent.
enum InfileType : int32_t { kInfileMovie = 0, kInfileBackground = 1, kInfileDependent = 2, kInfileHover = 3 };
enum InfileSubtype : int32_t {
    kSubtypeMovie = 0,
    kSubtypeSlideshow = 1,
    kSubtypeEditedMovie = 2,
    kSubtypeBackground = 3,
    kSubtypeThemeM3d = 4
};
enum StateName : int32_t { kStateNormal = 0, kStateHover = 1 };
enum ActionType : int32_t { kActionPlay = 0, kActionSelect = 1, kActionBack = 2, kActionPage = 3, kActionPlayAll = 4 };

// The texts of the value sets; anything outside a set raises CDiscMenuError.
int32_t parseFormat(const vesk::String& text);
// For example, formatToText(2) gives "bluray" and parseFormat turns that back into 2, while
// formatToText(-1) raises.
vesk::String formatToText(int32_t value);
int32_t parseAspect(const vesk::String& text);
vesk::String aspectToText(int32_t value);
int32_t parseDisplayFormat(const vesk::String& text);
vesk::String displayFormatToText(int32_t value);
int32_t parseInfileType(const vesk::String& text);
vesk::String infileTypeToText(int32_t value);
int32_t parseInfileSubtype(const vesk::String& text);
vesk::String infileSubtypeToText(int32_t value);
int32_t parseStateName(const vesk::String& text);
vesk::String stateNameToText(int32_t value);
int32_t parseActionType(const vesk::String& text);
vesk::String actionTypeToText(int32_t value);

// Setters store any number unchecked; a value outside its set is found when write() looks up its
// text.
class CDisplaySettings : public vesk::CObject, public virtual IDiscMenuNode {
public:
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) override;

    int32_t getFormat() const { return m_format; }
    void setFormat(int32_t format) { m_format = format; }
    int32_t getAspect() const { return m_aspect; }
    void setAspect(int32_t aspect) { m_aspect = aspect; }
    int32_t getDisplayFormat() const { return m_displayFormat; }
    void setDisplayFormat(int32_t format) { m_displayFormat = format; }
    int32_t getWidth() const { return m_width; }
    void setWidth(int32_t width) { m_width = width; }
    int32_t getHeight() const { return m_height; }
    void setHeight(int32_t height) { m_height = height; }

private:
    // Format and aspect have no usable default: -1 stands for unset and must be replaced before
    // writing.
    int32_t m_format = -1;
    int32_t m_aspect = -1;
    int32_t m_displayFormat = kDisplayPal;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

// One movie, background or hover overlay that goes onto the disc, with its own movie description.
class CInfile : public vesk::CObject, public virtual IDiscMenuNode {
public:
    CInfile();
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) override;

    // Chapters keep the order in which they are added; nothing here sorts them or drops
    // duplicates.
    void addChapter(double time) { m_chapters.push_back(time); }
    int32_t getChapterCount() const { return int32_t(m_chapters.size()); }
    // The index is not checked and must lie from 0 to getChapterCount() - 1.
    double getChapter(int32_t index) const { return m_chapters[size_t(index)]; }
    vesk::P<moviedisc::infilexml::CInfile> getInfile() const { return m_infile; }
    // Pass a non-null pointer: read, write and the two text getters go straight through it.
    void setInfile(const vesk::P<moviedisc::infilexml::CInfile>& infile) { m_infile = infile; }
    int32_t getVideoWidth() const { return m_videoWidth; }
    void setVideoWidth(int32_t width) { m_videoWidth = width; }
    int32_t getVideoHeight() const { return m_videoHeight; }
    void setVideoHeight(int32_t height) { m_videoHeight = height; }
    bool getNormalizeAudio() const { return m_normalizeAudio; }
    void setNormalizeAudio(bool normalize) { m_normalizeAudio = normalize; }
    vesk::String getId() const { return m_id; }
    void setId(const vesk::String& id) { m_id = id; }
    vesk::String getTitle() const { return m_title; }
    void setTitle(const vesk::String& title) { m_title = title; }
    int32_t getType() const { return m_type; }
    void setType(int32_t type) { m_type = type; }
    int32_t getSubtype() const { return m_subtype; }
    void setSubtype(int32_t subtype) { m_subtype = subtype; }
    // True for types 0 and 1, false for dependent and hover entries.
    bool isMovieOrBackground() const { return m_type == kInfileMovie || m_type == kInfileBackground; }
    vesk::String getAudioText() { return m_infile->getAudioText(); }
    vesk::String getVideoText() { return m_infile->getVideoText(); }

private:
    std::vector<double> m_chapters;
    // Created by the constructor, so a new entry has a movie description to fill without a setter
    // call.
    vesk::P<moviedisc::infilexml::CInfile> m_infile;
    int32_t m_videoWidth = 0;
    int32_t m_videoHeight = 0;
    bool m_normalizeAudio = false;
    // Must be non-empty before writing. Menu pages and play actions name an infile by an id of
    // this kind.
    vesk::String m_id;
    vesk::String m_title;
    int32_t m_type = kInfileMovie;
    int32_t m_subtype = kSubtypeMovie;
};

// Keeps the entries in the order they were added. It offers no lookup by id, so a caller that
// holds an infile id has to walk the list.
class CInfiles : public vesk::CObject, public virtual IDiscMenuNode {
public:
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) override;
    void add(const vesk::P<CInfile>& infile) { m_infiles.push_back(infile); }
    int32_t getCount() const { return int32_t(m_infiles.size()); }
    // Needs an index from 0 to getCount() - 1; there is no check.
    vesk::P<CInfile> get(int32_t index) const { return m_infiles[size_t(index)]; }

private:
    std::vector<vesk::P<CInfile>> m_infiles;
};

// A forward declaration is all that fits here: Menu.h includes this header, so this header cannot
// include Menu.h in turn.
class CMenu;

// The root of the description. The constructor creates all three sections and no setter replaces
// them, so callers fill the objects they get from the getters. Reading needs all three sections to
// be present.
class CContent : public vesk::CObject, public virtual IDiscMenuNode {
public:
    CContent();
    ~CContent() override;
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) override;

    vesk::P<CDisplaySettings> getDisplaySettings() const { return m_displaySettings; }
    vesk::P<CMenu> getMenu() const;
    vesk::P<CInfiles> getInfiles() const { return m_infiles; }
    // The "content" element, one tab per level, "\n" line breaks, no declaration, as code-page text.
    vesk::String toXmlText();

private:
    vesk::P<CDisplaySettings> m_displaySettings;
    vesk::P<CMenu> m_menu;
    vesk::P<CInfiles> m_infiles;
};

}  // namespace brm::discmenuxml
