/*
 * Authors a DVD by handing a printed job description to the disc engine and then placing the
 * engine's title files on the destination. CDiscCreator::create registers the input files with an
 * engine context, runs the engine into a temporary folder through CMoviediscHandler, and calls
 * placeTitleFiles only after the run succeeded. While the engine works, its status records come
 * back through a static callback that forwards them to the listener and can stop the run. Strings
 * cross the engine's boundary as bytes, mostly in the code page form.
 */
#include "brm/filesystem/dvd/DiscCreator.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "brm/discmenuxml/Menu.h"
#include "brm/filesystem/dvd/Job.h"
#include "moviedisc/infilexml/XmlSupport.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/System.h"
#include "vesk/URI.h"

namespace brm::filesystem {

namespace xml = moviedisc::infilexml::xml;

namespace {

// The engine's error texts may be null; they become empty strings so that the message can still be
// put together.
vesk::String textOr(const char* text) { return text ? xml::codePageText(text) : vesk::String(""); }

// 1 is video, 2 is audio; a null or unknown stream name gives 0.
int32_t mediaOf(const char* stream) {
    if (!stream) return 0;
    std::string s = stream;
    return s == "video" ? 1 : s == "audio" ? 2 : 0;
}

}  // namespace

void CMoviediscHandler::encode(const vesk::String& job, const vesk::String& rootUri, const vesk::String& tempFolder,
                               const vesk::String& filterFolder, const vesk::String& animationsFolder,
                               const vesk::String& themesFolder, const vesk::String& downloadedThemesFolder,
                               uint64_t freeSpace, IDiscCreatorListener* listener, moviedisc::IContext* context) {
    // The engine takes bare char pointers, so the converted strings are held in named locals that
    // live until the call returns. Only the root URI is passed as UTF-8.
    const std::string jobText = xml::codePageBytes(job), root = xml::utf8Bytes(rootUri),
                      temp = xml::codePageBytes(tempFolder), filter = xml::codePageBytes(filterFolder),
                      animations = xml::codePageBytes(animationsFolder), themes = xml::codePageBytes(themesFolder),
                      downloaded = xml::codePageBytes(downloadedThemesFolder);
    // The listener travels as the untyped user pointer. The callback casts it back to
    // IDiscCreatorListener, so exactly that pointer type must be passed here.
    int32_t result = m_engine->encode(jobText.c_str(), root.c_str(), temp.c_str(), filter.c_str(), animations.c_str(),
                                      themes.c_str(), downloaded.c_str(), freeSpace, &CMoviediscHandler::statusCallback,
                                      listener, context);
    // Zero means failure for this engine; any other result is success.
    if (result != 0) return;
    vesk::P<moviedisc::IError> error = m_engine->getLastError();
    vesk::String string = error ? textOr(error->getString()) : vesk::String("");
    vesk::String what = error ? textOr(error->getWhat()) : vesk::String("");
    vesk::String details = error ? textOr(error->getXML()) : vesk::String("");
    // The texts were copied into strings above, so the error object can be released before the
    // throw. If the engine gave no error object, the exception is thrown with empty texts.
    error = nullptr;
    throw CError("String: " + string + "\nWhat: " + what + "\n\nXml:\n" + details, "Moviediscerror");
}

// Returning 1 lets the engine go on, 0 stops it. A null listener or record counts as nothing to
// report and does not stop the run.
int32_t CMoviediscHandler::statusCallback(void* user, const moviedisc::EncodeStatus* status) {
    auto* listener = static_cast<IDiscCreatorListener*>(user);
    if (!listener || !status) return 1;
    // Asked before anything is forwarded, so an aborted run sends the listener no further
    // progress.
    if (listener->isAborted()) return 0;
    vesk::String name = status->partName ? xml::codePageText(status->partName) : vesk::String("");
    // The listener knows this part under another name than the engine does.
    if (name == "main") name = "mainpage";
    switch (status->kind) {
    case 0: listener->onEncodeProgress(status->d1, status->d3); break;
    case 2: listener->onStreamStatusA(name, mediaOf(status->stream), status->value, status->text); break;
    case 3: listener->onStreamStatusB(name, mediaOf(status->stream), status->value, status->text); break;
    case 4:
        // The width is worked out from the stride at four bytes a pixel: a stride of -2880 gives
        // 2880 / 4 = 720. The signed stride is passed on too, as the listener needs its sign to
        // know the row order.
        listener->onPreviewImage(name, status->value, std::abs(status->stride) / 4, status->height, status->pixels,
                                 status->stride);
        break;
    case 5: listener->onFinalPhaseProgress(name, status->value, 0, status->d2); break;
    case 6: listener->onFinalPhaseStart(); break;
    default: break;
    }
    // Sent after every record, including kinds the switch ignores.
    listener->onStatusChanged("", -1, 0);
    return 1;
}

}  // namespace brm::filesystem

namespace brm::filesystem::dvd {

namespace xml = moviedisc::infilexml::xml;

namespace {

// Null is allowed, since the optional folders reach the engine as empty strings.
vesk::String pathOf(const vesk::IURI* uri) {
    return uri ? vesk::getGlobal<vesk::ISystem>()->pathFromURI(uri, 0) : vesk::String("");
}

}  // namespace

// Fetched on first use and then kept, so the context and the encode that uses it come from the
// same engine.
moviedisc::handler::CMovieDiscHandler& CDiscCreator::engine() {
    if (!m_engine) m_engine = vesk::getGlobal<moviedisc::handler::CMovieDiscHandler>();
    return *m_engine;
}

// Only the total duration, the capacity and whether the format is "minidvd" count; picture sizes
// are ignored. Durations of 1800 and 2400 are passed on as 4200, and a null array as 0.
int64_t CDiscCreator::getNeededSpace(const vesk::String& format, int64_t capacity, int32_t, int32_t,
                                     int32_t infileCount, const int32_t*, const int32_t*, const double* durations) {
    double sum = 0;
    for (int32_t i = 0; durations && i < infileCount; ++i) sum += durations[i];
    return engine().getTempSpaceBytesNeeded(format == "minidvd", sum, uint64_t(capacity));
}

void CDiscCreator::create(const vesk::IURI* destination, const vesk::IURI* workFolder,
                          std::vector<vesk::P<vesk::IURI>>* createdFolders,
                          std::vector<vesk::P<vesk::IURI>>* writtenFiles, const vesk::IURI* filterFolder,
                          const vesk::IURI* animationsFolder, const vesk::IURI* themesFolder,
                          const vesk::IURI* downloadedThemesFolder, discmenuxml::CContent* content, uint64_t freeSpace,
                          IDiscCreatorListener* listener) {
    vesk::P<moviedisc::IContext> context = engine().createContext(0);
    vesk::P<CDisc> disc = createDisc(*content);
    vesk::P<discmenuxml::CInfiles> infiles = content->getInfiles();
    // Video and audio texts are registered under the same id. This has to happen before the encode
    // below, which receives this very context.
    for (int32_t i = 0; infiles && i < infiles->getCount(); ++i) {
        vesk::P<discmenuxml::CInfile> entry = infiles->get(i);
        const std::string id = xml::codePageBytes(entry->getId());
        context->registerInfile(id.c_str(), xml::codePageBytes(entry->getVideoText()).c_str());
        context->registerInfile(id.c_str(), xml::codePageBytes(entry->getAudioText()).c_str());
    }
    vesk::String job = printJob(*disc);

    vesk::P<vesk::ISystem> system = vesk::getGlobal<vesk::ISystem>();
    vesk::P<vesk::IURI> temp = system->createUniqueFolder(workFolder, "tvl_", "_tmp");
    vesk::String tempPath = pathOf(temp.get());
    if (!destination || !system->isFolder(destination)) throw CError("destination dir is not a folder");
    for (const char* folder : {"VIDEO_TS/", "AUDIO_TS/"}) {
        vesk::P<vesk::IURI> reference = vesk::create<vesk::CURI>(vesk::String(folder));
        vesk::P<vesk::IURI> made = vesk::create<vesk::CURI>(destination, reference.get());
        system->createFolder(made.get(), false);
        // These are full URIs, unlike the entries of the written list, which are relative to the
        // destination.
        if (createdFolders) createdFolders->push_back(made);
    }
    CMoviediscHandler(m_engine ? m_engine.get() : &engine())
        .encode(job, "file:///C:/", tempPath, pathOf(filterFolder), pathOf(animationsFolder), pathOf(themesFolder),
                pathOf(downloadedThemesFolder), freeSpace, listener, context.get());
    // Reached only when the encode did not throw, so title files of a failed run are never placed.
    placeTitleFiles(tempPath, destination, writtenFiles);
}

void placeTitleFiles(const vesk::String& tempFolder, const vesk::IURI* destination,
                     std::vector<vesk::P<vesk::IURI>>* writtenFiles) {
    vesk::P<vesk::ISystem> system = vesk::getGlobal<vesk::ISystem>();
    // Staging lies inside the destination, so the last step moves a folder within one parent
    // instead of carrying files over from the work folder.
    vesk::P<vesk::IURI> staging = system->createUniqueFolder(destination, "tvl_", "_tmp");
    auto below = [](const vesk::IURI* folder, const char* name) {
        vesk::P<vesk::IURI> reference = vesk::create<vesk::CURI>(vesk::String(name));
        return vesk::P<vesk::IURI>(vesk::create<vesk::CURI>(folder, reference.get()));
    };
    // Collected apart from the caller's list, which gains entries only once the whole folder is in
    // place.
    std::vector<vesk::P<vesk::IURI>> written;
    try {
        // Must exist before moveTitleFiles runs, which moves files into VIDEO_TS but does not
        // create it.
        system->createFolder(below(staging.get(), "VIDEO_TS/").get(), false);
        moveTitleFiles(tempFolder, pathOf(staging.get()), &written);
        // The folder made empty for the run simply goes; an older disc's goes to the trash as a whole.
        std::error_code notEmpty;
        // Removes a directory only when it is empty; for a filled one it just sets the error code,
        // which is deliberately not looked at.
        std::filesystem::remove(std::filesystem::path(xml::codePageBytes(pathOf(destination))) / "VIDEO_TS", notEmpty);
        system->moveFolder(below(staging.get(), "VIDEO_TS/").get(), below(destination, "VIDEO_TS/").get(), true);
    } catch (...) {
        // The title files were moved, not copied, so those already in staging go with it and the
        // temporary folder no longer has them.
        system->deleteFolderTree(staging.get());
        throw;
    }
    system->deleteFolderTree(staging.get());
    if (writtenFiles) writtenFiles->insert(writtenFiles->end(), written.begin(), written.end());
}

void moveTitleFiles(const vesk::String& tempFolder, const vesk::String& destination,
                    std::vector<vesk::P<vesk::IURI>>* writtenFiles) {
    vesk::P<vesk::ISystem> system = vesk::getGlobal<vesk::ISystem>();
    std::vector<std::string> names;
    // The folders' own bytes: a name that is not UTF-8 keeps them.
    const std::string temp = xml::codePageBytes(tempFolder);
    // Names are gathered first and moved afterwards, because moving files while iterating would
    // change the folder being read. The prefix test is case-sensitive and looks at the start only:
    // "VTS_01_1.VOB" is taken, "my_VTS_01.VOB" is not.
    for (const auto& entry : std::filesystem::directory_iterator(temp)) {
        std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && (name.rfind("VTS_", 0) == 0 || name.rfind("VIDEO_", 0) == 0)) names.push_back(name);
    }
    // Directory iteration has no fixed order; sorting makes the moves and the written list
    // repeatable.
    std::sort(names.begin(), names.end());
    // Trailing slashes are cut so that the joined path has a single one: "/out/disc/" becomes
    // "/out/disc" and then "/out/disc/VIDEO_TS/...".
    std::string dest = xml::codePageBytes(destination);
    while (!dest.empty() && dest.back() == '/') dest.pop_back();
    for (const std::string& name : names) {
        vesk::P<vesk::IURI> from = vesk::fileURIOfPathBytes(temp + "/" + name);
        vesk::P<vesk::IURI> to = vesk::fileURIOfPathBytes(dest + "/VIDEO_TS/" + name);
        system->moveFile(from.get(), to.get(), true);
        if (writtenFiles) writtenFiles->push_back(vesk::create<vesk::CURI>(vesk::String::fromStdString("VIDEO_TS/" + name)));
    }
}

vesk::P<IDiscCreator> createDiscCreator() { return vesk::create<CDiscCreator>(); }

}  // namespace brm::filesystem::dvd
