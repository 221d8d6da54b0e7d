/*
 * Turns the XML text of an infile into a Movie of plain values. parseMovie hands the document's
 * two top-level lists to readList, which makes a Track per track element and calls readItem for
 * its content; readItem calls readList again for nested lists, and both pass a depth along to
 * bound the recursion. Attributes are converted while reading, but effect parameters stay strings
 * in Item::params until param, paramDouble or paramBool asks for them. Missing or unreadable
 * numbers become fallbacks, while broken XML, a wrong root or too deep nesting throws.
 */
#include "Movie.h"

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "Xml.h"

namespace quillmere::core {

namespace {

// Numbers are "%g" in the C locale whatever the process locale is.
double number(const char* text, double fallback) {
    if (!text || !*text) return fallback;
    // Created on the first call and kept for the whole run. Under a process locale with a decimal
    // comma, plain strtod would read "1.5" as 1.
    static locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    char* end = nullptr;
    const double value = strtod_l(text, &end, c);
    // strtod_l leaves end at text when it converts nothing, which gives the fallback. Trailing
    // characters are ignored, so "12px" is 12; "inf" and "nan" do convert, and callers have to
    // deal with them.
    return end && end != text ? value : fallback;
}

// Numbers beyond any real time or size are cut to ±1e12, so that times in samples and frames stay
// inside 64 bits; NaN is the fallback.
double attr(const TiXmlElement* e, const char* name, double fallback = 0) {
    const double value = number(e->Attribute(name), fallback);
    // NaN is tested first because std::clamp would pass it through; infinities are cut to the
    // bounds.
    return std::isnan(value) ? fallback : std::clamp(value, -1e12, 1e12);
}

int attrInt(const TiXmlElement* e, const char* name, int fallback = 0) {
    // The tighter bound comes before the cast, since converting a double outside int's range is
    // undefined. Fractions are dropped: "2.9" gives 2.
    return int(std::clamp(attr(e, name, fallback), -1e9, 1e9));
}

void readParams(const TiXmlElement* filter, Item& item) {
    for (const TiXmlElement* p = filter->FirstChildElement(); p; p = p->NextSiblingElement()) {
        const char* name = p->Attribute("name");
        if (!name) continue;
        const char* value = p->Attribute("value");
        if (!value) value = p->GetText();
        // A later parameter of the same name replaces an earlier one. One with neither attribute
        // nor text is stored as an empty string, so it counts as present for param.
        item.params[name] = value ? value : "";
    }
}

std::string text(const TiXmlElement* e, const char* name) {
    const char* v = e->Attribute(name);
    return v ? v : "";
}

bool flag(const TiXmlElement* e, const char* name) {
    const std::string v = text(e, name);
    return v == "1" || v == "true";
}

TrackList readList(const TiXmlElement* list, int depth);

// Nesting deeper than this is refused: loops and lists recurse.
constexpr int kMaxDepth = 32;

Item readItem(const TiXmlElement* e, int depth) {
    // Items of the top-level lists have depth 0, and each loop or nested list adds one.
    if (depth > kMaxDepth) throw std::runtime_error("infile: items nested too deeply");
    Item item;
    item.element = e->Value();
    item.duration = attr(e, "duration");
    if (item.element == "filter") {
        item.kind = Item::Kind::Filter;
        item.src = text(e, "src");
        readParams(e, item);
    } else if (item.element == "audio") {
        item.kind = Item::Kind::Audio;
        item.src = text(e, "src");
        item.startTime = attr(e, "starttime");
        item.fadeIn = attr(e, "fade-in");
        item.fadeOut = attr(e, "fade-out");
        item.volume = attr(e, "volumefactor", 1.0);
        // A factor below 0 is one never analysed: the sound plays at its own level, not inverted.
        if (item.volume < 0) item.volume = 1.0;
    } else if (item.element == "video") {
        item.kind = Item::Kind::Video;
        item.src = text(e, "src");
        item.infileId = text(e, "infile-id");
        item.startTime = attr(e, "starttime");
        item.rotation = attr(e, "rotation");
        item.mirrorVertical = flag(e, "mirrorvertical");
        item.mirrorHorizontal = flag(e, "mirrorhorizontal");
        item.forcedParNum = attrInt(e, "forced-pixel-aspect-num", -1);
        item.forcedParDen = attrInt(e, "forced-pixel-aspect-den", -1);
        if (const TiXmlElement* r = e->FirstChildElement("clippingrect")) {
            item.clipped = true;
            item.clipX = attrInt(r, "x"), item.clipY = attrInt(r, "y");
            item.clipWidth = attrInt(r, "width"), item.clipHeight = attrInt(r, "height");
        }
    } else if (item.element == "effect") {
        // A container of typed parameters naming its effect by uri, like a filter's src.
        item.kind = Item::Kind::Filter;
        item.src = text(e, "uri");
        // Here the parameters sit one level lower than in a filter, inside the first parameter
        // element.
        if (const TiXmlElement* p = e->FirstChildElement("parameter")) readParams(p, item);
    } else if (item.element == "picture") {
        // The still with pan and zoom, its start and end triples as the Ken Burns parameters.
        item.kind = Item::Kind::Filter;
        item.src = "kenburns";
        if (const TiXmlElement* p = e->FirstChildElement("parameter")) {
            item.params["first"] = text(p, "uri");
            item.params["rotation"] = text(p, "rotation");
            item.params["enableshadow"] = text(p, "shadow");
            // Builds the keys startx to endz. An axis that is absent gets no entry, so a reader's
            // own fallback applies to it.
            for (const char* end : {"start", "end"})
                if (const TiXmlElement* triple = p->FirstChildElement(end))
                    for (const char* axis : {"x", "y", "z"})
                        if (const char* v = triple->Attribute(axis)) item.params[std::string(end) + axis] = v;
            if (const TiXmlElement* c = p->FirstChildElement("color")) {
                char colour[8];
                // Clamping keeps each channel to two hex digits, so the text and its terminator
                // exactly fill the 8 bytes: 300, 128, 0 gives "#ff8000".
                std::snprintf(colour, sizeof colour, "#%02x%02x%02x", std::clamp(attrInt(c, "r"), 0, 255),
                              std::clamp(attrInt(c, "g"), 0, 255), std::clamp(attrInt(c, "b"), 0, 255));
                item.params["color"] = colour;
            }
        }
    } else if (item.element == "theme") {
        // The theme's movies, each a file or a registered infile.
        item.kind = Item::Kind::Theme;
        item.src = text(e, "src");
        for (const TiXmlElement* m = e->FirstChildElement("movie"); m; m = m->NextSiblingElement("movie")) {
            auto movie = std::make_shared<Item>();
            movie->kind = Item::Kind::Video;
            movie->element = "movie";
            movie->src = text(m, "src");
            movie->infileId = text(m, "infile-id");
            if (!movie->src.empty() || !movie->infileId.empty()) item.movies.push_back(std::move(movie));
        }
    } else if (item.element == "loop") {
        item.kind = Item::Kind::Loop;
        // Only the first child element is repeated; for an empty loop child stays null.
        if (const TiXmlElement* c = e->FirstChildElement()) item.child = std::make_shared<Item>(readItem(c, depth + 1));
    } else if (item.element == "videotracklist" || item.element == "audiotracklist") {
        item.kind = Item::Kind::List;
        item.list = std::make_shared<TrackList>(readList(e, depth + 1));
        item.duration = item.list->duration;
    }
    // An element of any other name arrives here as Kind::Unknown with its name and duration kept,
    // and is no error.
    return item;
}

TrackList readList(const TiXmlElement* list, int depth) {
    TrackList out;
    // A missing list is read as an empty one, so an infile may lack its video or audio part.
    if (!list) return out;
    if (const char* id = list->Attribute("id")) out.id = id;
    out.duration = attr(list, "duration");
    out.normalize = flag(list, "normalize");
    int order = 0;
    for (const TiXmlElement* t = list->FirstChildElement("track"); t; t = t->NextSiblingElement("track")) {
        Track track;
        track.start = attr(t, "start");
        track.duration = attr(t, "duration");
        track.x = attr(t, "x");
        track.y = attr(t, "y");
        track.width = attr(t, "width");
        track.height = attr(t, "height");
        // The cast cannot overflow, as attr has already cut the value to 1e12.
        track.index = static_cast<long long>(attr(t, "index"));
        const char* enabled = t->Attribute("enabled");
        // Unlike flag, a missing attribute or unknown text means true here.
        track.enabled = !enabled || (std::string(enabled) != "0" && std::string(enabled) != "false");
        // Disabled and empty tracks take a number too.
        track.order = order++;
        if (const TiXmlElement* item = t->FirstChildElement()) track.item = readItem(item, depth);
        out.tracks.push_back(std::move(track));
    }
    return out;
}

}  // namespace

double Item::ownDuration() const {
    if (kind == Kind::Loop) return 0;
    if (kind == Kind::List && list) return list->duration;
    return duration;
}

double Track::progressAt(double t) const {
    // Also avoids dividing by zero: a track without length counts as finished. Otherwise start 2
    // and duration 4 give 0.25 at t = 3.
    if (duration <= 0) return 1.0;
    return std::clamp((t - start) / duration, 0.0, 1.0);
}

Movie parseMovie(const std::string& text) {
    TiXmlDocument doc;
    parseXmlText(doc, text);
    if (doc.Error()) throw std::runtime_error(std::string("infile: ") + doc.ErrorDesc());
    const TiXmlElement* root = doc.RootElement();
    if (!root || std::string(root->Value()) != "infile") throw std::runtime_error("infile: no infile element");
    Movie movie;
    movie.video = readList(root->FirstChildElement("videotracklist"), 0);
    movie.audio = readList(root->FirstChildElement("audiotracklist"), 0);
    return movie;
}

std::string param(const Item& item, const std::string& name, const std::string& fallback) {
    auto it = item.params.find(name);
    // The fallback is for an absent name only; an empty value is returned as it is.
    return it == item.params.end() ? fallback : it->second;
}

double paramDouble(const Item& item, const std::string& name, double fallback) {
    auto it = item.params.find(name);
    // An empty or unreadable value gives the fallback too, through number.
    const double value = it == item.params.end() ? fallback : number(it->second.c_str(), fallback);
    return std::isnan(value) ? fallback : std::clamp(value, -1e12, 1e12);
}

bool paramBool(const Item& item, const std::string& name, bool fallback) {
    // An absent parameter comes back as an empty string, which matches neither list below and ends
    // at the fallback.
    const std::string v = param(item, name);
    if (v == "1" || v == "true") return true;
    if (v == "0" || v == "false") return false;
    return fallback;
}

}  // namespace quillmere::core
