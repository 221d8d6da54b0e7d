/*
 * Creates a Blu-ray disc from its description: encodes the infiles, builds a disc from the
 * resulting streams and writes it into a staging folder below the destination. Only when
 * everything is written are the two trees moved into place, so a failure while writing leaves no
 * half-written tree under its final name. The encoder and the disc assembly are linked by a map
 * from infile ids to file paths. A separate estimate of the needed space uses the bitrate
 * calculator alone.
 */
#include "brm/filesystem/bluray/DiscCreator.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "brm/filesystem/bluray/BitrateCalculator.h"
#include "brm/filesystem/bluray/Disc.h"
#include "brm/filesystem/bluray/Menu.h"
#include "brm/filesystem/bluray/Videofile.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/System.h"
#include "vesk/win32/Trace.h"

namespace brm::filesystem::bluray {

namespace dm = brm::discmenuxml;
namespace fs = std::filesystem;
using vesk::P;
using vesk::String;

namespace {

// Stored without a slash, because the names serve both as file system paths and, with a slash
// added, as folder URIs.
const char* const kTrees[] = {"BDMV", "CERTIFICATE"};

P<vesk::IURI> below(const vesk::IURI* folder, const String& relative) {
    P<vesk::IURI> reference = vesk::create<vesk::CURI>(relative);
    return vesk::create<vesk::CURI>(folder, reference.get());
}

std::string pathOf(const vesk::IURI* uri) {
    return vesk::pathBytesFromURI(uri);
}

// Without the closing slash, resolving "BDMV/" against the staging folder would replace its last
// segment and land beside it.
P<vesk::IURI> asFolder(const P<vesk::IURI>& uri) {
    if (uri->isDirectory()) return uri;
    return vesk::create<vesk::CURI>(uri->toUTF8String() + "/");
}

}  // namespace

// Null sources become empty URIs, so the members can be used without null checks. An empty encoder
// maker makes create() use CVideoEncoder.
CDiscCreator::CDiscCreator(bool useSlave, const vesk::IURI* jarSource, const vesk::IURI* certificateSource,
                           EncoderMaker encoders)
    : m_useSlave(useSlave),
      m_jarSource(jarSource ? jarSource->clone() : vesk::create<vesk::CURI>()),
      m_certificateSource(certificateSource ? certificateSource->clone() : vesk::create<vesk::CURI>()),
      m_encoders(std::move(encoders)) {}

// Pads to five digits: 7 becomes "00007", while 123456 keeps its six digits. The buffer of 12
// holds the longest int32_t, a sign and ten digits, plus the terminator.
String CDiscCreator::makeClipName(int32_t number) {
    char digits[12];
    std::snprintf(digits, sizeof digits, "%d", number);
    std::string name;
    for (size_t n = std::string(digits).size(); n < 5; ++n) name += '0';
    return String::fromStdString(name + digits);
}

// Reads the class name from the first line of a text file beside the jar, so menu.jar needs
// menu.xlet. A file with Windows line ends works too, because the trailing carriage return is cut
// off.
String CDiscCreator::readMasterXletClass() const {
    fs::path jar = pathOf(m_jarSource.get());
    fs::path file = jar;
    file.replace_extension(".xlet");
    std::ifstream in(file);
    std::string name;
    if (in) std::getline(in, name);
    while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
    // A missing file and a blank first line both end here, since either leaves the name empty.
    if (name.empty()) throw CError(String::fromStdString("the menu application names no Xlet class: " + file.string()));
    return String::fromStdString(name);
}

int64_t CDiscCreator::getNeededSpace(const String&, int64_t capacity, int32_t targetWidth, int32_t targetHeight,
                                     int32_t count, const int32_t* widths, const int32_t* heights,
                                     const double* durations) {
    // A negative capacity is taken as 0, because the cast would otherwise make it an enormous one.
    P<CBitrateCalculator> budget = CBitrateCalculator::create(capacity < 0 ? 0 : uint64_t(capacity), false,
                                                              targetWidth, targetHeight, count, widths, heights,
                                                              durations);
    const int64_t total = budget->getNeededSpace();
    char line[64];
    std::snprintf(line, sizeof line, "needed space %2.2f GB\n", double(total / 1024 / 1024 / 1024));
    // Widening char by char is enough here, as the formatted line is plain ASCII.
    std::u16string text(line, line + std::char_traits<char>::length(line));
    vesk::win32::debugOutput(text.c_str());
    return total;
}

// The order matters: encoding comes first because the clips need its files, and the destination is
// touched only after every infile has been mapped and the Xlet class read.
void CDiscCreator::create(const vesk::IURI* destination, const vesk::IURI* workFolder,
                          std::vector<P<vesk::IURI>>* createdFolders, std::vector<P<vesk::IURI>>* writtenFiles,
                          const vesk::IURI* filterFolder, const vesk::IURI* animationsFolder,
                          const vesk::IURI* themesFolder, const vesk::IURI* downloadedThemesFolder,
                          dm::CContent* content, uint64_t freeSpace, IDiscCreatorListener* listener) {
    if (!content) throw CError("no disc description");
    // The encoder fills this with two entries per clip: the infile id leads to the stream, and the
    // id followed by "-meta" to the metadata file.
    std::map<std::string, std::string> files;
    // A supplied maker replaces the standard encoder and gets only the content and the free space;
    // the folders reach it through encode().
    P<IVideoEncoder> encoder =
        m_encoders ? m_encoders(content, freeSpace)
                   : P<IVideoEncoder>(vesk::create<CVideoEncoder>(m_useSlave, content->getDisplaySettings(), freeSpace,
                                                                  content->getInfiles(), filterFolder,
                                                                  animationsFolder, themesFolder,
                                                                  downloadedThemesFolder));
    vesk::P<IDiscCreatorListener> held;
    held = listener;  // adds a reference
    encoder->setListener(held);
    encoder->encode(workFolder, filterFolder, animationsFolder, themesFolder, &files);
    // An abort ends the call without an error, before a disc object exists or the destination is
    // touched.
    if (listener && listener->isAborted()) return;

    P<CDisc> disc = createDisc(m_certificateSource.get(), createdFolders, writtenFiles, content->getDisplaySettings(),
                               content->getMenu());
    ClipNameMap clipNames;
    P<dm::CInfiles> infiles = content->getInfiles();
    P<vesk::ISystem> system = vesk::getGlobal<vesk::ISystem>();
    for (int32_t i = 0; i < infiles->getCount(); ++i) {
        P<dm::CInfile> infile = infiles->get(i);
        // Skipped infiles still use up their index. If infiles 0 and 2 are movies, their clips are
        // named 00000 and 00002, so the numbers may have gaps.
        if (!infile->isMovieOrBackground()) continue;
        const std::string id = infile->getId().toStdString();
        auto stream = files.find(id);
        auto metadata = files.find(id + "-meta");
        // Both files are required, and an empty path counts as missing. Failing here keeps an
        // incomplete disc from being written.
        if (stream == files.end() || stream->second.empty() || metadata == files.end() || metadata->second.empty())
            throw CError("could not map infileid to video uri", "map error/");
        const String name = makeClipName(i);
        // The last argument is true for a background infile and false for a movie.
        P<IVideofile> clip = createVideofile(name, system->uriFromPath(String::fromStdString(stream->second)),
                                             writtenFiles, infile->getType() == dm::kInfileBackground);
        clip->setMetadataFile(system->uriFromPath(String::fromStdString(metadata->second)));
        // Chapters at 0.1 seconds or earlier are left out: of 0, 0.05 and 300, only 300 is added.
        for (int32_t c = 0; c < infile->getChapterCount(); ++c)
            if (infile->getChapter(c) > 0.1) clip->addChapter(infile->getChapter(c));
        disc->addVideofile(clip);
        // Uses the same name as the clip, so the menu can find the clip of an infile.
        clipNames[id] = name.toStdString();
    }
    const int32_t height = content->getDisplaySettings()->getHeight();
    // The third argument is true for every height other than 1080. Reading the Xlet class can
    // throw, and does so before the destination is changed.
    disc->addBDJfile(vesk::create<CBDJfile>("00000", readMasterXletClass(), height != 1080, m_jarSource.get(),
                                            writtenFiles));
    disc->setInfileClipMap(clipNames);

    if (!destination || !destination->isDirectory()) throw CError("outputdirectory is not a folder uri");
    system->createFolder(destination, false);
    // A file where a tree belongs fails as the folder creation would, before anything is written.
    for (const char* tree : kTrees) {
        fs::path path = fs::path(pathOf(destination)) / tree;
        std::error_code ec;
        // symlink_status also sees a dangling link, which exists() on the target would miss.
        // is_directory follows links, so a link to a folder passes.
        if (fs::exists(fs::symlink_status(path, ec)) && !fs::is_directory(path, ec))
            system->createFolder(below(destination, String(tree) + "/").get(), false);
    }
    // Lying below the destination, the staging folder is normally on the same volume, where a move
    // can be a rename instead of a copy. Its unique name keeps runs apart.
    P<vesk::IURI> staging = asFolder(system->createUniqueFolder(destination, "tvl_", "_tmp"));
    try {
        disc->write(staging.get());
        moveTreesIntoPlace(staging.get(), destination);
    } catch (...) {
        // Removes the staging folder with all it holds, then passes the same exception on, so the
        // caller learns the cause.
        system->deleteFolderTree(staging.get());
        throw;
    }
    // Both trees have been moved out by now, so removing the folder itself is enough and no tree
    // deletion is needed.
    system->deleteFolder(staging.get());
}

// Expects both trees to exist in staging, which the disc's write() ensures by creating its folder
// list first. BDMV moves before CERTIFICATE.
void moveTreesIntoPlace(const vesk::IURI* staging, const vesk::IURI* outputFolder) {
    P<vesk::ISystem> system = vesk::getGlobal<vesk::ISystem>();
    for (const char* tree : kTrees)
        system->moveFolder(below(staging, String(tree) + "/").get(), below(outputFolder, String(tree) + "/").get(),
                           true);
}

// Leaves the encoder maker at its default and returns the creator through its interface, so
// callers don't depend on the class.
P<IDiscCreator> createDiscCreator(bool useSlave, const vesk::IURI* jarSource, const vesk::IURI* certificateSource) {
    return vesk::create<CDiscCreator>(useSlave, jarSource, certificateSource);
}

}  // namespace brm::filesystem::bluray
