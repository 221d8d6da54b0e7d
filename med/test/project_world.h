// A private world for project files: a program tree with the application context on it, media files,
// a project folder with its recordings, three transitions and the music lengths of a table. The golden
// files name the media folder "@MEDIA@" and the project folder "@PROJECTS@".
#pragma once

#include <stdlib.h>
#include <cstdlib>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <wx/filename.h>
#include <wx/image.h>

#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/project/ProjectParts.h"
#include "project_test_support.h"
#include "tracklist_test_support.h"
#include "wxutil/LogManager.h"

namespace med::test {

// Keeps every log entry's text.
class CProjectLog : public vesk::CObject, public virtual wxutil::ILogManager {
public:
    void logInfo(const wxString&, const wxString& t) override { entries.push_back(t); }
    void logError(const wxString&, const wxString& t) override { entries.push_back(t); }
    void logMessage(const wxString&, const wxString& t) override { entries.push_back(t); }
    void logFile(const wxString&, const wxFileName&) override {}
    wxString getLogFilePath() override { return wxString(); }
    int count(const wxString& text) const {
        int n = 0;
        for (const auto& e : entries) n += e == text;
        return n;
    }
    std::vector<wxString> entries;
};

class ProjectWorld {
public:
    // Music lengths by file name; other files have none.
    static inline const std::map<std::string, double> kMusicLengths = {
        {"song1.mp3", 40}, {"song2.mp3", 200}, {"ten.mp3", 10}, {"twenty.mp3", 20}, {"gull.wav", 3}, {"narration.wav", 12}};
    static inline const char* const kMediaFiles[] = {"beach.jpg", "dunes.jpg", "harbour.jpg", "sky.jpg", "clip.mp4",
                                                      "song1.mp3", "song2.mp3", "ten.mp3", "twenty.mp3", "gull.wav"};

    explicit ProjectWorld(const char* name) {
        namespace fs = std::filesystem;
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + ".XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) std::abort();
        root = pattern;
        for (const char* folder : {"skins/default", "animations", "profile", "filter", "lang", "themes",
                                   "skins/graphics", "skins/wxpreview"})
            fs::create_directories(root / "program" / folder);
        fs::create_directories(root / "media");
        fs::create_directories(root / "projects" / "holiday");
        // The photos are pictures: the reader keeps a file that is none as a missing one.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
        for (const char* file : kMediaFiles) {
            const fs::path path = root / "media" / file;
            if (path.extension() == ".jpg") wxImage(4, 3).SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_JPEG);
            else std::ofstream(path) << "media";
        }
        // The time line reads a clip's length from the clip itself.
        if (!sampleClip().empty()) fs::copy_file(sampleClip(), root / "media" / "clip.mp4", fs::copy_options::overwrite_existing);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        writeTrackListSkin(root / "program" / "skins" / "default");
        m_savedSkin = vesk::getGlobal<CSkinManager>();
        vesk::getGlobal<CSkinManager>() = vesk::create<CSkinManager>(
            wxFileName::DirName(wxString::FromUTF8((root / "program" / "skins" / "default").c_str())), wxFileName());
        std::ofstream(root / "projects" / "holiday" / "narration.wav") << "recording";
        // Something a recording name must never reach.
        std::ofstream(root / "projects" / "secret.wav") << "outside";

        m_savedApp = vesk::getGlobal<CDivadAvidavApp>();
        app = vesk::create<CDivadAvidavApp>(wxFileName::DirName(wxString::FromUTF8((root / "program").c_str())));
        vesk::getGlobal<CDivadAvidavApp>() = app;
        log = vesk::create<CProjectLog>();
        app->setLogManager(log);
        // The catalogue as the program loads it; without the special effects it still lists these.
        for (const char* transition : {"fade", "wipe", "cube"})
            std::ofstream(root / "program" / "animations" / (std::string("transition_") + transition + ".xml"))
                << "<transitionfile><name textid=\"" << transition << "\" text=\"" << transition
                << "\"/><sequence src=\"" << transition << ".seq\"/><params hide=\"false\"/></transitionfile>";
        app->getPluginManager()->load();
        CMusicItem::setDurationSource([](const wxFileName& file) {
            const auto found = kMusicLengths.find(file.GetFullName().utf8_string());
            return found == kMusicLengths.end() ? 0.0 : found->second;
        });
    }
    ~ProjectWorld() {
        CMusicItem::setDurationSource(nullptr);
        vesk::getGlobal<CDivadAvidavApp>() = m_savedApp;
        vesk::getGlobal<CSkinManager>() = m_savedSkin;
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    std::string media() const { return (root / "media").string(); }
    std::string projects() const { return (root / "projects").string(); }
    wxFileName projectFile() const { return wxFileName(wxString::FromUTF8(projects()), "holiday.flmprj"); }
    wxFileName mediaFile(const char* name) const { return wxFileName(wxString::FromUTF8(media()), name); }
    std::string uri(const char* name) const { return "file://" + media() + "/" + name; }

    // The placeholders of a golden text made real, and back.
    std::string place(std::string text) const {
        replaceAll(text, "@MEDIA@", media());
        replaceAll(text, "@PROJECTS@", projects());
        return text;
    }
    std::string unplace(std::string text) const {
        replaceAll(text, media(), "@MEDIA@");
        replaceAll(text, projects(), "@PROJECTS@");
        return text;
    }

    static void replaceAll(std::string& text, const std::string& from, const std::string& to) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path root;
    vesk::P<CDivadAvidavApp> app;
    vesk::P<CProjectLog> log;

    // Fourteen seconds of a small test picture, made once per run; empty when ffmpeg is missing.
    static std::filesystem::path sampleClip() {
        // Kept apart from the path: the exit handler runs after the path's own destructor.
        static std::string folder = (std::filesystem::temp_directory_path() / "med_project_clip.XXXXXX").string();
        static const std::filesystem::path clip = [] {
            if (!::mkdtemp(folder.data())) return std::filesystem::path();
            std::atexit([] {
                std::error_code ec;
                std::filesystem::remove_all(folder, ec);
            });
            const std::filesystem::path made = std::filesystem::path(folder) / "clip.mp4";
            const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=25:duration=14 "
                                        "-c:v mpeg4 \"" + made.string() + "\"";
            if (std::system(command.c_str()) != 0) return std::filesystem::path();
            return made;
        }();
        return clip;
    }

private:
    vesk::P<CDivadAvidavApp> m_savedApp;
    vesk::P<CSkinManager> m_savedSkin;
};

// One load into a fresh time line and settings, then the save of what was loaded.
struct LoadedProject {
    vesk::P<CSlideDuration> slideshow = vesk::create<CSlideDuration>();
    vesk::P<CMusicManager> music = vesk::create<CMusicManager>();
    vesk::P<CTextEffect> textEffect = vesk::create<CTextEffect>();
    CProjectTrackList trackList{slideshow, music};
    vesk::P<CSettingsReader> reader;

    bool load(const std::string& bytes, const wxFileName& projectFile) {
        reader = createSettingsReader(slideshow, music, trackList.list, false, textEffect, projectFile);
        reader->setXmlBytes(bytes);
        bool loaded = false;
        try {
            loaded = reader->load();
        } catch (...) {
            trackList.snapshot();
            throw;
        }
        trackList.snapshot();
        if (!loaded) return false;
        applyProjectSettings(*reader, *slideshow, *music);
        return true;
    }
    // What the main window does after a load: the slides follow the project's durations.
    void relayout() {
        const int pictures = trackList.list->countPictures();
        const auto durations = slideshow->computeDurations(pictures, pictures - 1, music->getTotalDuration());
        trackList.list->relayout(slideshow->selectedTransition(), durations.picture, durations.transition, false, false,
                                 false);
        trackList.snapshot();
    }
    std::string save() {
        auto writer = vesk::create<CXmlWriter>(true, CXmlWriter::kCurrentVersion);
        writeProjectSettings(*writer, *slideshow, *music, *textEffect, slideshow->pictureDuration(),
                             slideshow->transitionDuration());
        return CXmlWriter::toFileBytes(writeProjectItems(*trackList.list, *writer, nullptr));
    }
};

}  // namespace med::test
