#include <cmath>
#include <stdexcept>
#include <string>

#include <tinyxml.h>

#include "dvd/Author.h"
#include "core/Xml.h"

namespace quillmere::dvd {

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
        job.minidvd = format && std::string(format) == "minidvd";
        job.wide = !aspect || std::string(aspect) != "4:3";
        job.pal = !norm || std::string(norm) != "ntsc";
    }
    job.hasMenus = root->FirstChildElement("menus") != nullptr;
    if (const TiXmlElement* clips = root->FirstChildElement("clips"))
        for (const TiXmlElement* c = clips->FirstChildElement("clip"); c; c = c->NextSiblingElement("clip")) {
            Clip clip;
            if (const char* id = c->Attribute("id")) clip.id = id;
            if (const TiXmlElement* chapters = c->FirstChildElement("chapters"))
                for (const TiXmlElement* m = chapters->FirstChildElement("chapter"); m; m = m->NextSiblingElement("chapter")) {
                    double t = 0;
                    if (m->QueryDoubleAttribute("timestamp", &t) == TIXML_SUCCESS && std::isfinite(t) && t >= 0)
                        clip.chapters.push_back(t);
                }
            job.clips.push_back(std::move(clip));
        }
    if (job.clips.empty()) throw std::runtime_error("the job has no clips");
    // A disc without the menu it asks for would be a wrong disc.
    if (job.hasMenus) throw std::runtime_error("DVD menus are not available yet");
    return job;
}

}  // namespace quillmere::dvd
