/*
 * Turns disc menu content into the "moviedisc" XML tree and prints it as the DVD job text.
 * createDisc gathers the movie entries into a CDisc, and printJob hands that disc a root element
 * to fill. CDisc::writeXml lays out the sections, lets the display settings and the video files
 * write into them, and comes to the menu last. That order matters because play actions in the menu
 * find their clip through the index map built while the files are written. A format, aspect, norm
 * or action type without a mapping raises CError and ends the job.
 */
#include "brm/filesystem/dvd/Job.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <tinyxml.h>

#include "moviedisc/infilexml/XmlSupport.h"

namespace brm::filesystem::dvd {

namespace xml = moviedisc::infilexml::xml;
using namespace brm::discmenuxml;

namespace {

// The parent takes ownership of the new element, so the returned pointer is borrowed and valid as
// long as the parent tree lives. Children print in the order of these calls.
TiXmlElement* child(TiXmlNode* parent, const char* name) {
    return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
}

void text(TiXmlElement* element, const char* name, const vesk::String& value) {
    xml::setCodePageAttribute(element, name, value);
}

// Used for a menu's own id and for page action targets alike, so links still match after
// "mainpage" has become "main", the name that "default" and "default-play" refer to.
vesk::String menuId(const vesk::String& pageId) { return pageId == "mainpage" ? vesk::String("main") : pageId; }

// Drops the top byte: 0x80FF0010 gives "#ff0010".
std::string rgb(uint32_t color) {
    char t[16];
    std::snprintf(t, sizeof t, "#%06x", color & 0xFFFFFF);
    return t;
}

// Keeps the top byte in front: 0x80FF0010 gives "#80ff0010".
std::string argb(uint32_t color) {
    char t[16];
    std::snprintf(t, sizeof t, "#%08x", color);
    return t;
}

// Scales the top byte from 0..255 to 0..15 and cuts the fraction: 255 gives 15, 254 gives 14 and
// 128 gives 7 (7.53).
int32_t alpha15(uint32_t color) {
    double value = double(color >> 24) / 255.0 * 15.0;
    return std::clamp(int32_t(value), 0, 15);
}

void colorScheme(TiXmlElement* parent, const int32_t (&alphas)[4]) {
    TiXmlElement* scheme = child(parent, "color-scheme");
    for (int i = 0; i < 4; ++i) {
        TiXmlElement* entry = child(scheme, "entry");
        xml::setIntAttribute(entry, "index", i);
        xml::setIntAttribute(entry, "alpha", alphas[i]);
    }
}

}  // namespace

// Attributes are added one by one, so a throw in a later switch leaves the earlier ones on the
// element.
void CDisplaySettings::writeXml(TiXmlElement* element) {
    switch (m_settings->getFormat()) {
    case kFormatDvd: text(element, "format", "dvd"); break;
    case kFormatMiniDvd: text(element, "format", "minidvd"); break;
    default: throw CError("unknown format for dvd disc creation");
    }
    switch (m_settings->getAspect()) {
    case kAspect16To9: text(element, "aspect-ratio", "16:9"); break;
    case kAspect4To3: text(element, "aspect-ratio", "4:3"); break;
    default: throw CError("unknown aspect ratio for dvd disc creation");
    }
    switch (m_settings->getDisplayFormat()) {
    case kDisplayPal: text(element, "norm", "pal"); break;
    case kDisplayNtsc: text(element, "norm", "ntsc"); break;
    default: throw CError("unknown display format for dvd disc creation");
    }
}

void CVideoFile::writeParts(TiXmlElement* infile, TiXmlElement* clips, TiXmlElement* playlist) {
    vesk::String videoId = m_id + "_video", audioId = m_id + "_audio";
    // The ids must be set before the track lists are written, since the clip refers to them by "#"
    // plus id. A file "a1" gets "a1_video" and the clip's video src "#a1_video".
    m_movie->getVideoTracklist()->setListId(videoId);
    m_movie->getAudioTracklist()->setListId(audioId);
    m_movie->getVideoTracklist()->writeXml(child(infile, "videotracklist"));
    m_movie->getAudioTracklist()->writeXml(child(infile, "audiotracklist"));
    TiXmlElement* clip = child(clips, "clip");
    text(clip, "id", m_id);
    text(child(clip, "video"), "src", "#" + videoId);
    text(child(clip, "audio"), "src", "#" + audioId);
    if (!m_chapters.empty()) {
        TiXmlElement* chapters = child(clip, "chapters");
        for (double t : m_chapters) xml::setDoubleAttribute(child(chapters, "chapter"), "timestamp", t);
    }
    TiXmlElement* play = child(playlist, "play");
    text(play, "clip", m_id);
    text(play, "menu-entry", "true");
}

// Stand-alone form with containers of its own. CDisc calls writeParts instead, because its files
// share one set of containers.
void CVideoFile::writeXml(TiXmlElement* element) {
    writeParts(child(element, "infile"), child(element, "clips"), child(element, "playlist"));
}

// The tests run left to right, so a null menu or page list answers false before anything is
// dereferenced.
bool CMenu::hasPages() const { return m_menu && m_menu->getPages() && m_menu->getPages()->getCount() > 0; }

void CMenu::writeXml(TiXmlElement* element) {
    if (!hasPages()) return;
    text(element, "default", "main");
    vesk::P<CPages> pages = m_menu->getPages();
    for (int32_t i = 0; i < pages->getCount(); ++i) writePage(element, *pages->get(i));
}

// Palette, schemes and index map keep one colour order: the page's three colours at 0 to 2, then a
// fixed black at 3. Changing the order in one place breaks the match with the others.
void CMenu::writePage(TiXmlElement* menus, const CPage& page) {
    TiXmlElement* menu = child(menus, "menu");
    text(menu, "id", menuId(page.getId()));
    vesk::P<CDVDPalette> palette = page.getDVDPalette();
    uint32_t colors[3] = {palette->getColor(0), palette->getColor(1), palette->getColor(2)};
    TiXmlElement* entries = child(menu, "palette");
    for (uint32_t c : colors) child(entries, "entry")->SetAttribute("rgb", rgb(c).c_str());
    child(entries, "entry")->SetAttribute("rgb", "#000000");
    TiXmlElement* schemes = child(menu, "color-schemes");
    // rgb() has dropped the alpha from the palette entries, so it is carried here on the 0..15
    // scale. The fourth colour gets 0.
    const int32_t alphas[4] = {alpha15(colors[0]), alpha15(colors[1]), alpha15(colors[2]), 0};
    for (int i = 0; i < 3; ++i) colorScheme(schemes, alphas);

    TiXmlElement* background = child(menu, "background");
    text(background, "loop", "true");
    // One id serves both the video and the audio element, so picture and sound come from the same
    // infile.
    vesk::String backgroundId = page.getBackground() ? page.getBackground()->getInfileId() : vesk::String("");
    text(child(background, "video"), "infile-id", backgroundId);
    vesk::String hoverId = page.getHover() ? page.getHover()->getInfileId() : vesk::String("");
    if (!hoverId.isEmpty()) {
        TiXmlElement* subpicture = child(background, "subpicture");
        text(subpicture, "infile-id", hoverId);
        TiXmlElement* map = child(subpicture, "rgb-index-map");
        for (uint32_t c : colors) child(map, "entry")->SetAttribute("rgb", argb(c).c_str());
        child(map, "entry")->SetAttribute("rgb", "#00000000");
        // The subpicture's own scheme has alpha 0 throughout; the alphas taken from the page's
        // colours stand in the menu's "color-schemes".
        const int32_t clear[4] = {0, 0, 0, 0};
        colorScheme(subpicture, clear);
    }
    text(child(background, "audio"), "infile-id", backgroundId);

    TiXmlElement* buttons = child(menu, "buttons");
    text(buttons, "default", page.getFocusedId());
    for (int32_t i = 0; i < page.getButtonCount(); ++i) writeButton(buttons, *page.getButton(i));
}

void CMenu::writeButton(TiXmlElement* buttons, const CButton& button) {
    TiXmlElement* element = child(buttons, "button");
    text(element, "id", button.getId());
    double W = m_settings->getWidth(), H = m_settings->getHeight();
    Rect r = button.getRect();
    // The rect holds fractions of the display size. Height is taken from H - 2, so a full-height
    // button on 576 lines is 574 high.
    double x = W * r.x, y = H * r.y, width = W * r.width, height = (H - 2) * r.height;
    if (button.getStateCount() > 1) {
        // State 1 is in display units, not fractions: its position is added as an offset, while
        // its size replaces the computed one if positive. A zero size keeps the button's own.
        Rect s = button.getState(1)->getRect();
        x += s.x;
        y += s.y;
        if (s.width > 0) width = s.width;
        if (s.height > 0) height = s.height;
    }
    if (m_settings->getAspect() == kAspect16To9 && W > 0) {
        // For 16:9 just the horizontal values are scaled, to a width of 720. With W = 1024 the
        // factor is 0.703125, so x 256 becomes 180 and width 128 becomes 90. The W > 0 test keeps
        // the division valid.
        double scale = 720.0 / W;
        x = std::trunc(x * scale);
        width = std::trunc(width * scale + 0.5);
    } else if (m_settings->getAspect() == kAspect4To3) {
        // For 4:3 just the vertical values change. At H = 576 the factor is 1: y 288 becomes 287,
        // y 0 stays 0 because trunc cuts toward zero, and height 57.4 becomes 57.
        double scale = H / 576.0;
        y = std::trunc(y * scale - 0.5);
        height = std::trunc(height * scale + 0.5);
    }
    TiXmlElement* rect = child(element, "display-rect");
    xml::setIntAttribute(rect, "x", int64_t(x));
    xml::setIntAttribute(rect, "y", int64_t(y));
    xml::setIntAttribute(rect, "width", int64_t(width));
    xml::setIntAttribute(rect, "height", int64_t(height));
    text(child(element, "color-scheme"), "index", "1");
    const std::pair<const char*, CButton::Event> keys[] = {{"up", CButton::kOnUp},
                                                           {"down", CButton::kOnDown},
                                                           {"left", CButton::kOnLeft},
                                                           {"right", CButton::kOnRight},
                                                           {"enter", CButton::kOnSelect}};
    // An event without actions gets no element; with several, the first one counts.
    for (auto& [key, event] : keys) {
        if (button.getActionCount(event) == 0) continue;
        TiXmlElement* action = child(element, "action");
        text(action, "key", key);
        writeAction(action, *button.getAction(event, 0));
    }
}

void CMenu::writeAction(TiXmlElement* parent, const CAction& action) {
    switch (action.getType()) {
    case kActionPlay: {
        TiXmlElement* play = child(parent, "play");
        text(play, "playlist", "main");
        auto it = m_clipIndex.find(action.getInfileId().toStdString());
        // The index is the clip's position in the main playlist. An infile that is not in the map
        // falls back to 0, the first clip.
        xml::setIntAttribute(play, "index", it == m_clipIndex.end() ? 0 : it->second);
        // Chapters count from 1; a smaller value leaves the attribute out.
        if (action.getChapter() >= 1) xml::setIntAttribute(play, "chapter", action.getChapter());
        break;
    }
    case kActionSelect: text(child(parent, "select"), "button", action.getTarget()); break;
    case kActionPage: text(child(parent, "play"), "menu", menuId(action.getTarget())); break;
    case kActionPlayAll: text(child(parent, "play"), "playlist", "main"); break;
    default: throw CError("invalid action for dvd menu");
    }
}

CDisc::CDisc(const vesk::P<discmenuxml::CDisplaySettings>& settings, const vesk::P<discmenuxml::CMenu>& menu)
    : m_display(vesk::create<CDisplaySettings>(settings)), m_menu(vesk::create<CMenu>(settings, menu)) {}

void CDisc::writeXml(TiXmlElement* element) {
    TiXmlElement* display = child(element, "display-system");
    TiXmlElement* infile = child(element, "infile");
    TiXmlElement* clips = child(element, "clips");
    TiXmlElement* playlist = child(child(element, "playlists"), "playlist");
    text(playlist, "id", "main");
    TiXmlElement* defaultPlay = child(element, "default-play");
    // The attribute name itself depends on the menu: menu="main" with pages, playlist="main"
    // without.
    text(defaultPlay, m_menu->hasPages() ? "menu" : "playlist", "main");
    child(element, "label")->LinkEndChild(new TiXmlText("dvd"));
    m_display->writeXml(display);
    std::map<std::string, int32_t> clipIndex;
    for (size_t i = 0; i < m_files.size(); ++i) {
        m_files[i]->writeParts(infile, clips, playlist);
        // A file writes one play element, so i matches its place in the playlist. emplace keeps
        // the first index of a repeated name: "a", "b", "a" maps a to 0 and b to 1.
        clipIndex.emplace(m_files[i]->getName().toStdString(), int32_t(i));
    }
    // Must come before the menu is written, as writeAction reads this map.
    m_menu->setClipIndexMap(clipIndex);
    if (m_menu->hasPages()) m_menu->writeXml(child(element, "menus"));
}

vesk::P<CDisc> createDisc(const CContent& content) {
    vesk::P<CDisc> disc = vesk::create<CDisc>(content.getDisplaySettings(), content.getMenu());
    vesk::P<CInfiles> infiles = content.getInfiles();
    for (int32_t i = 0; infiles && i < infiles->getCount(); ++i) {
        vesk::P<discmenuxml::CInfile> entry = infiles->get(i);
        // Skipped entries take no clip index: movie, other, movie gives the two movies 0 and 1.
        if (entry->getType() != kInfileMovie) continue;
        vesk::P<CVideoFile> file = vesk::create<CVideoFile>(entry->getId(), entry->getInfile());
        for (int32_t c = 0; c < entry->getChapterCount(); ++c) file->addChapter(entry->getChapter(c));
        disc->addVideoFile(file);
    }
    return disc;
}

vesk::String printJob(CDisc& disc) {
    // The root lives on the stack and frees the whole tree on return, also when a writer throws.
    TiXmlElement element("moviedisc");
    disc.writeXml(&element);
    return xml::printElement(element);
}

}  // namespace brm::filesystem::dvd
