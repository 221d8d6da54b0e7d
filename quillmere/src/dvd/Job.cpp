/*
 * Turns the XML text of a job into a Job value. parseJob walks the tree from the root, first the
 * display settings, then the menus, then the clips; menuOf builds one menu with its buttons and
 * actionOf turns one action element into a MenuAction. The helpers below replace absent or
 * malformed values with a neutral default, while a job that breaks a structural rule ends in
 * std::runtime_error. Button targets and infile ids are stored as read, without being looked up
 * here.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include <tinyxml.h>

#include "dvd/Author.h"
#include "core/Xml.h"

namespace quillmere::dvd {

namespace {

// A null element and an absent attribute both give an empty string, so callers can pass the result
// of FirstChildElement straight in.
std::string attr(const TiXmlElement* e, const char* name) {
    const char* value = e ? e->Attribute(name) : nullptr;
    return value ? value : "";
}

// Reads a double first, so "12.7" gives 12. NaN and infinity are refused and the rest is clamped
// before the cast, because converting a double outside int's range is undefined.
int integer(const TiXmlElement* e, const char* name) {
    double v = 0;
    if (!e || e->QueryDoubleAttribute(name, &v) != TIXML_SUCCESS || !std::isfinite(v)) return 0;
    return int(std::clamp(v, -1e6, 1e6));
}

// "#aarrggbb" (or "#rrggbb", opaque); anything else is transparent black.
uint32_t argb(const std::string& t) {
    if (t.size() != 9 && t.size() != 7) return 0;
    // Checking the digits first keeps std::stoul from throwing or from accepting a sign or a
    // space. "#ff8000" then becomes 0xffff8000, while "#80ff0000" keeps its own alpha of 0x80.
    if (t[0] != '#' || t.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) return 0;
    const uint32_t v = uint32_t(std::stoul(t.substr(1), nullptr, 16));
    return t.size() == 7 ? 0xff000000u | v : v;
}

// A select child wins over a play child; with neither, the result is empty and menuOf skips the
// action.
std::optional<MenuAction> actionOf(const TiXmlElement* action) {
    if (!action) return std::nullopt;
    MenuAction a;
    if (const TiXmlElement* select = action->FirstChildElement("select")) {
        a.kind = MenuAction::Kind::Select;
        a.target = attr(select, "button");
        return a;
    }
    const TiXmlElement* play = action->FirstChildElement("play");
    if (!play) return std::nullopt;
    // The order decides when several attributes are present: menu comes before index, and a play
    // element with neither means all clips. Negative clip and chapter numbers become 0.
    if (play->Attribute("menu")) {
        a.kind = MenuAction::Kind::Menu;
        a.target = attr(play, "menu");
    } else if (play->Attribute("index")) {
        a.clip = std::max(0, integer(play, "index"));
        a.chapter = std::max(0, integer(play, "chapter"));
    } else {
        a.kind = MenuAction::Kind::PlayAll;
    }
    return a;
}

Menu menuOf(const TiXmlElement* m) {
    Menu menu;
    menu.id = attr(m, "id");
    if (const TiXmlElement* background = m->FirstChildElement("background")) {
        menu.videoId = attr(background->FirstChildElement("video"), "infile-id");
        menu.audioId = attr(background->FirstChildElement("audio"), "infile-id");
        if (const TiXmlElement* sub = background->FirstChildElement("subpicture")) {
            menu.hoverId = attr(sub, "infile-id");
            // Colours take their index from the order of the entries. A malformed one still uses
            // up its index as 0, so later colours do not shift; entries after the fourth are
            // ignored and missing ones stay 0.
            int index = 0;
            if (const TiXmlElement* map = sub->FirstChildElement("rgb-index-map"))
                for (const TiXmlElement* e = map->FirstChildElement("entry"); e && index < 4; e = e->NextSiblingElement("entry"))
                    menu.rgbIndexMap[index++] = argb(attr(e, "rgb"));
        }
    }
    // Only the background video is required; audioId and hoverId may stay empty.
    if (menu.videoId.empty()) throw std::runtime_error("the menu " + menu.id + " has no background");
    if (const TiXmlElement* buttons = m->FirstChildElement("buttons")) {
        menu.focusedButton = attr(buttons, "default");
        for (const TiXmlElement* b = buttons->FirstChildElement("button"); b; b = b->NextSiblingElement("button")) {
            // The DVD's highlight information holds at most 36 buttons.
            if (menu.buttons.size() == 36) throw std::runtime_error("the menu " + menu.id + " has more than 36 buttons");
            MenuButton button;
            button.id = attr(b, "id");
            // Without a display-rect this is null, and integer then gives 0 for all four values.
            const TiXmlElement* rect = b->FirstChildElement("display-rect");
            button.x = integer(rect, "x");
            button.y = integer(rect, "y");
            button.width = integer(rect, "width");
            button.height = integer(rect, "height");
            for (const TiXmlElement* a = b->FirstChildElement("action"); a; a = a->NextSiblingElement("action")) {
                const std::string key = attr(a, "key");
                std::optional<MenuAction> action = actionOf(a);
                if (!action) continue;
                // Enter accepts any kind of action, so it is handled before the filter for the
                // arrow keys. If a key occurs twice, the later usable action replaces the earlier
                // one.
                if (key == "enter") {
                    button.enter = action;
                    continue;
                }
                // The arrow keys of a DVD only move the highlight.
                if (action->kind != MenuAction::Kind::Select) continue;
                if (key == "up") button.up = action->target;
                if (key == "down") button.down = action->target;
                if (key == "left") button.left = action->target;
                if (key == "right") button.right = action->target;
            }
            menu.buttons.push_back(std::move(button));
        }
    }
    return menu;
}

}  // namespace

Job parseJob(const std::string& text) {
    TiXmlDocument document;
    core::parseXmlText(document, text, TIXML_DEFAULT_ENCODING);
    if (document.Error()) throw std::runtime_error(std::string("job does not parse: ") + document.ErrorDesc());
    const TiXmlElement* root = document.RootElement();
    if (!root || std::string(root->Value()) != "moviedisc") throw std::runtime_error("no moviedisc job");
    Job job;
    if (const TiXmlElement* display = root->FirstChildElement("display-system")) {
        const char* format = display->Attribute("format");
        const char* aspect = display->Attribute("aspect-ratio");
        const char* norm = display->Attribute("norm");
        // Only the exact texts "minidvd", "4:3" and "ntsc" change anything. An absent or unknown
        // value gives a wide PAL job that is not minidvd, the same as Job's own defaults when
        // display-system is missing.
        job.minidvd = format && std::string(format) == "minidvd";
        job.wide = !aspect || std::string(aspect) != "4:3";
        job.pal = !norm || std::string(norm) != "ntsc";
    }
    if (const TiXmlElement* menus = root->FirstChildElement("menus")) {
        job.hasMenus = true;
        const std::string first = attr(menus, "default");
        for (const TiXmlElement* m = menus->FirstChildElement("menu"); m; m = m->NextSiblingElement("menu")) {
            if (job.menus.size() == 99) throw std::runtime_error("more than 99 menus");
            job.menus.push_back(menuOf(m));
            // Compares the menu just added with those before it; the bound i + 1 keeps it from
            // being compared with itself. Two menus without an id also clash, as both ids are
            // empty.
            for (size_t i = 0; i + 1 < job.menus.size(); ++i)
                if (job.menus[i].id == job.menus.back().id) throw std::runtime_error("two menus are named " + job.menus[i].id);
        }
        if (job.menus.empty()) throw std::runtime_error("the job's menus hold no menu");
        auto main = std::find_if(job.menus.begin(), job.menus.end(), [&](const Menu& m) { return m.id == first; });
        // Moves the default menu to the front and keeps the others in order: A, B, C with default
        // C becomes C, A, B. If no id matches, the first menu of the document stays in front.
        if (main != job.menus.end()) std::rotate(job.menus.begin(), main, main + 1);
    }
    if (const TiXmlElement* clips = root->FirstChildElement("clips"))
        for (const TiXmlElement* c = clips->FirstChildElement("clip"); c; c = c->NextSiblingElement("clip")) {
            Clip clip;
            // A clip without an id is still added, so positions in job.clips match the order of
            // the clip elements.
            if (const char* id = c->Attribute("id")) clip.id = id;
            if (const TiXmlElement* chapters = c->FirstChildElement("chapters"))
                for (const TiXmlElement* m = chapters->FirstChildElement("chapter"); m; m = m->NextSiblingElement("chapter")) {
                    double t = 0;
                    // An unusable timestamp drops just that chapter; the others keep their
                    // document order.
                    if (m->QueryDoubleAttribute("timestamp", &t) == TIXML_SUCCESS && std::isfinite(t) && t >= 0)
                        clip.chapters.push_back(t);
                }
            job.clips.push_back(std::move(clip));
        }
    if (job.clips.empty()) throw std::runtime_error("the job has no clips");
    return job;
}

}  // namespace quillmere::dvd
