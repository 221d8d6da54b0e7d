// The bodies of the disc project's fuzz targets, shared with the test that replays their seeds.
#pragma once

#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "authed/data/Elements.h"
#include "authed/data/MovieKinds.h"
#include "authed/data/Project.h"
#include "authed/data/Theme.h"
#include "authed/data/ValueSets.h"
#include "graphics/ZipResources.h"
#include "vesk/Exception.h"

namespace authed::fuzz {

// A theme zip: loaded as the program loads one, in full and header only. Errors are answers, not faults.
inline void fuzzTheme(const unsigned char* data, size_t size, const std::string& folder) {
    // The bytes go through a real file because load takes a file name. Each run writes the same
    // path again and unlinks it at the end, so two processes must not share one folder.
    const std::string path = folder + "/fuzz.authedtheme";
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    // Both passes use a fresh theme, so nothing parsed in full can leak into the header-only pass.
    // The try sits inside the loop, so a throw from the full load still lets the header-only load
    // run.
    for (bool header : {true, false}) {
        try {
            auto theme = vesk::create<authed::data::CTheme>();
            if (theme->load(wxFileName(wxString::FromUTF8(path)), header))
                for (int aspect : {0, 1})
                    for (int usage : {1, 2, 3})
                        if (auto format = theme->getFormat(aspect, usage)) format->countMovieSlots();
        } catch (...) {
        }
    }
    ::unlink(path.c_str());
}

// A zip with "project.xml": its "movie", "page" and "volume" children read through the zip store and
// written back.
inline void fuzzProject(const unsigned char* data, size_t size) {
    // Only vesk and standard exceptions count as a proper answer to bad input; anything else
    // thrown leaves the function and stops the fuzzer.
    try {
        wxMemoryInputStream in(data, size);
        wxZipInputStream zip(in, wxConvUTF8);
        auto store = vesk::create<graphics::CZipCatalogue>(zip);
        // The entry's bytes are reached through a pointer that is not owned here, so the store has
        // to stay alive while they are parsed. A zip without this entry ends the run quietly.
        const std::vector<unsigned char>* bytes = store->readEntry("project.xml");
        if (!bytes) return;
        wxMemoryInputStream xmlIn(bytes->data(), bytes->size());
        wxXmlDocument document;
        if (!document.Load(xmlIn, "UTF-8") || !document.GetRoot()) return;
        auto base64 = vesk::create<graphics::CBase64Resources>();
        for (wxXmlNode* child = document.GetRoot()->GetChildren(); child; child = child->GetNext()) {
            // Text and comment nodes between the elements carry no data to read.
            if (child->GetType() != wxXML_ELEMENT_NODE) continue;
            // Each child has its own try, so one that fails to read does not keep its later
            // siblings from being tested.
            try {
                wxXmlNode out(wxXML_ELEMENT_NODE, "out");
                if (child->GetName() == "movie") {
                    vesk::P<authed::data::CMovie> movie =
                        authed::data::createMovie(authed::data::parseMovieType(child->GetAttribute("type")));
                    // A type that yields no movie is skipped before anything is called on it.
                    if (!movie) continue;
                    movie->readXml(child, store.get());
                    movie->createPassInfile(0);
                    movie->writeXml(&out, base64.get());
                } else if (child->GetName() == "page") {
                    authed::data::CPage page;
                    page.readXml(child, store.get());
                    page.writeXml(&out, base64.get());
                } else if (child->GetName() == "volume") {
                    authed::data::CVolume volume;
                    volume.readXml(child, store.get());
                    volume.writeXml(&out, base64.get());
                }
            } catch (const vesk::CException&) {
            } catch (const std::exception&) {
            }
        }
    } catch (const vesk::CException&) {
    } catch (const std::exception&) {
    }
}

}  // namespace authed::fuzz
