/*
 * Encodes a movie into a hidden file beside its target, so that an existing target stays whole
 * until the new file is complete. produceVideoFile first sweeps up what killed runs left, then
 * reserves the hidden name, builds the encoder and hands it to the caller's runner.
 * replaceWithEncodedFile moves the result onto the target and has to run before produceVideoFile
 * returns, because the reservation then deletes whatever is left under the hidden name. Processes
 * share no memory for this: a locked record in the temporary folder names each reserved file, and
 * a record that can be locked exclusively has lost its owner.
 */
#include "med/production/FileProduction.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/production/ProduceWorkflow.h"
#include "wxutil/Utils.h"

#include <wx/filename.h>

namespace med {

// Turns a quality from 0 to 1 into a target size on the line between the smallest and the largest
// size, then lets the calculator pick the rates for it. With sizes of 100 and 500, a quality of
// 0.25 aims at 200. Values outside the range are clamped; a missing profile, video or audio ladder
// gives null.
vesk::P<CBitrateCalculatorResult> bitrateForQuality(profile::IProfile* profile, double duration, double quality,
                                                    int videoNorm, int aspectMode) {
    if (!profile) return nullptr;
    int a = -1, b = -1;
    frameRateOfNorm(videoNorm, a, b);
    vesk::P<profile::IVideoAspect> video = videoLadderOf(profile, aspectMode);
    vesk::P<profile::IAudio> audio = audioLadderOf(profile);
    if (!video || !audio) return nullptr;
    vesk::P<CBitrateCalculator> calculator = CBitrateCalculator::create(video, audio, duration, a, b);
    const double q = std::clamp(quality, 0.0, 1.0);
    const double target = calculator->minSize() + (calculator->maxSize() - calculator->minSize()) * q;
    return calculator->computeResult(target, video, audio);
}

// Returns bytes, or 0 when a ladder is missing. The helper's megabytes are units of 2^20, so 700
// of them become 734,003,200 bytes.
uint64_t estimatedFileSize(profile::IProfile* profile, double duration, double quality, int videoNorm, int aspectMode) {
    vesk::P<profile::IVideoAspect> video = videoLadderOf(profile, aspectMode);
    vesk::P<profile::IAudio> audio = audioLadderOf(profile);
    if (!video || !audio) return 0;
    int a = -1, b = -1;
    frameRateOfNorm(videoNorm, a, b);
    vesk::P<CBitrateCalculator> calculator = CBitrateCalculator::create(video, audio, duration, a, b);
    return uint64_t(estimatedMegabytes(*calculator, quality) * 1024 * 1024);
}

void removeEncodedFile(const wxString& encoded) {
    // Without this test an empty path would delete a file called ".metadata" in the current
    // folder. The calls below take an error code and do not throw for a missing file, which
    // matters because the destructor of CReservedSibling comes through here.
    if (encoded.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(fileNameBytes(encoded), ignored);
    std::filesystem::remove(fileNameBytes(encoded + ".metadata"), ignored);
}

namespace {

// The zero padding keeps the length at eight: the value 0x1a2b gives "00001a2b". The name checks
// below rely on that length and on lower case digits.
std::string eightHex(std::mt19937& random) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", unsigned(random()));
    return hex;
}

bool isEightHex(const std::string& text, size_t at) {
    if (text.size() < at + 8) return false;
    for (size_t i = at; i < at + 8; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])) && (text[i] < 'a' || text[i] > 'f')) return false;
    return true;
}

// "tvl_XXXXXXXX<suffix>" with prefix before.
bool isRecordName(const std::string& name, const std::string& prefix, const std::string& suffix) {
    // The exact length is compared first, so the later positions are within the name.
    // "tvl_00001a2b_sibling" has 0 + 4 + 8 + 8 = 20 characters.
    return name.size() == prefix.size() + 4 + 8 + suffix.size() && name.compare(0, prefix.size() + 4, prefix + "tvl_") == 0 &&
           isEightHex(name, prefix.size() + 4) && name.compare(prefix.size() + 12, suffix.size(), suffix) == 0;
}

// The record's whole content is the text; false with errno when it could not be written.
bool writeRecord(int fd, const std::string& text) {
    // Old text is cut off first, so a shorter path leaves no tail of a longer one. An empty text
    // only clears the record.
    if (::ftruncate(fd, 0) != 0) return false;
    for (size_t done = 0; done < text.size();) {
        // pwrite may write less than asked, so the loop goes on from what is done. A result of 0
        // counts as failure, since the loop would not end otherwise.
        const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

std::string readRecord(int fd) {
    std::string text;
    char buffer[4096];
    // Reading stops at the end, at an error or once 65536 bytes are reached. The text may
    // therefore be cut short, and the caller checks it before acting on it.
    for (off_t at = 0; text.size() < 65536;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, size_t(n));
        at += n;
    }
    return text;
}

}  // namespace

// Guards the deletion in the sweep: only names of the form the constructor makes are accepted. In
// ".film.tvl_00001a2b.mp4" the mark is at 5, the digits start at 10 and end before 18, where the
// extension begins. The last mark counts, so a movie whose own name contains ".tvl_" still works.
// At least one character must stand between the leading dot and the mark.
bool isEncodingSiblingName(const std::string& name) {
    const size_t mark = name.rfind(".tvl_");
    if (name.empty() || name[0] != '.' || name.find('/') != std::string::npos || mark == std::string::npos || mark < 2)
        return false;
    if (!isEightHex(name, mark + 5)) return false;
    const size_t end = mark + 13;
    if (end == name.size()) return true;
    return name[end] == '.' && end + 1 < name.size() && name.find('.', end + 1) == std::string::npos;
}

// Does not throw on failure: path() stays empty and error() tells why, and the caller must test
// for it.
CReservedSibling::CReservedSibling(const wxString& target, const wxString& recordFolder) {
    static std::mt19937 random{std::random_device{}()};
    const std::string records = fileNameBytes(recordFolder);
    // The record is locked under a name no sweep reads, then takes the name a sweep finds: never seen unheld.
    for (int attempt = 0; attempt < 16 && m_fd < 0 && !records.empty(); ++attempt) {
        const std::string hex = eightHex(random);
        const std::string making = records + "/.tvl_" + hex + "_making", record = records + "/tvl_" + hex + "_sibling";
        const int fd = ::open(making.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            break;
        }
        // The lock belongs to the open file, and the system drops it when the process ends, even
        // if killed; this is how a sweep recognises an abandoned record. RENAME_NOREPLACE keeps
        // another run's record of the same name intact, and the loop then tries new digits.
        if (::flock(fd, LOCK_SH) == 0 &&
            ::renameat2(AT_FDCWD, making.c_str(), AT_FDCWD, record.c_str(), RENAME_NOREPLACE) == 0) {
            m_fd = fd;
            m_record = record;
            break;
        }
        // Saved before close and unlink, which may change errno.
        const int error = errno;
        ::close(fd);
        ::unlink(making.c_str());
        if (error != EEXIST) break;
    }
    if (m_fd < 0) {
        m_error = "the temporary folder \"" + recordFolder + "\" takes no new file";
        return;
    }
    const wxFileName file(target);
    for (int attempt = 0; attempt < 16; ++attempt) {
        // "film.mp4" becomes ".film.tvl_00001a2b.mp4" in the same folder, which keeps the final
        // rename within one folder.
        wxString name = "." + file.GetName() + ".tvl_" + eightHex(random);
        if (file.HasExt()) name += "." + file.GetExt();
        const wxString path = wxFileName(file.GetPath(), name).GetFullPath();
        const std::string bytes = fileNameBytes(path);
        // The record names the file before the file exists. A run killed in between leaves a
        // record that points to nothing, which a sweep clears; the other order could leave a file
        // that no record names.
        if (!writeRecord(m_fd, bytes)) break;
        // O_EXCL makes the creation fail if the name is taken, so an existing file is neither
        // opened nor emptied.
        const int fd = ::open(bytes.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            m_path = path;
            return;
        }
        const int error = errno;
        // A file that is not ours: the record may not name it.
        writeRecord(m_fd, "");
        if (error != EEXIST) break;
    }
    m_error = "the folder of \"" + target + "\" takes no new file";
    ::unlink(m_record.c_str());
    ::close(m_fd);
    // Tells the destructor that the record is already gone and closed.
    m_fd = -1;
}

CReservedSibling::~CReservedSibling() {
    // The encoded file goes before the record and its lock. If the process dies between the steps,
    // the record is still there to lead a sweep to the file.
    removeEncodedFile(m_path);
    if (m_fd < 0) return;
    ::unlink(m_record.c_str());
    ::close(m_fd);
}

// Works in three passes: sort the records into held and abandoned, drop unfinished ones, then
// delete the files of the abandoned ones. Returns the number of encoded files removed, without
// their ".metadata" companions.
int removeAbandonedEncodingSiblings(const wxString& recordFolder) {
    const std::string records = fileNameBytes(recordFolder);
    DIR* listing = records.empty() ? nullptr : ::opendir(records.c_str());
    if (!listing) return 0;
    std::vector<std::string> names, making;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (isRecordName(name, "", "_sibling")) names.push_back(records + "/" + name);
        if (isRecordName(name, ".", "_making")) making.push_back(records + "/" + name);
    }
    ::closedir(listing);
    // A record a running process holds keeps its sibling, whatever else names it.
    struct SRecord {
        std::string path, sibling;
        // Stays open until the record is dealt with, because closing it gives up the exclusive
        // lock.
        int fd;
    };
    std::vector<SRecord> abandoned;
    std::set<std::string> held;
    // True only with the exclusive lock on the file that still has this name. The descriptor may
    // be open even when the result is false, so callers close it by its own value.
    auto openUnheld = [](const std::string& path, int& fd) {
        // O_NONBLOCK keeps the open from waiting on a named pipe, and O_NOFOLLOW refuses a
        // symbolic link; the check for a regular file follows on the opened file itself.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) return false;
        struct stat opened {}, named {};
        // Still the file of that name once locked: another sweep may have removed it meanwhile.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            return true;
        return false;
    };
    for (const std::string& path : names) {
        int fd = -1;
        const bool unheld = openUnheld(path, fd);
        if (fd < 0) continue;
        const std::string sibling = readRecord(fd);
        if (unheld) {
            abandoned.push_back({path, sibling, fd});
            continue;
        }
        // The set is complete before the deletions start, so a file named by both an abandoned and
        // a held record stays.
        held.insert(sibling);
        ::close(fd);
    }
    // A record its maker never named: it names no sibling yet.
    for (const std::string& path : making) {
        int fd = -1;
        if (openUnheld(path, fd)) ::unlink(path.c_str());
        if (fd >= 0) ::close(fd);
    }
    int removed = 0;
    for (const SRecord& record : abandoned) {
        // Decides whether the record may go too. It stays while its file could not be dealt with,
        // so that a later sweep can try again.
        bool settled = true;
        const std::filesystem::path sibling(record.sibling);
        struct stat folder {};
        // An empty, cut or foreign text ends here: no file is touched, and the record itself is
        // removed below.
        if (!sibling.is_absolute() || !isEncodingSiblingName(sibling.filename().string()) || held.count(record.sibling)) {
            // Names nothing of ours.
        } else if (::stat(sibling.parent_path().c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
            // The folder cannot be reached now, for instance on a drive that is not mounted, so
            // the record is kept.
            settled = false;
        } else {
            for (const std::string& file : {record.sibling, record.sibling + ".metadata"}) {
                struct stat info {};
                // A file that is already missing counts as done. lstat does not follow links, and
                // whatever is not a regular file is left in place.
                if (::lstat(file.c_str(), &info) != 0) {
                    if (errno != ENOENT) settled = false;
                } else if (S_ISREG(info.st_mode)) {
                    if (::unlink(file.c_str()) != 0)
                        settled = false;
                    else if (file == record.sibling)
                        ++removed;
                }
            }
        }
        // Removed while the lock is still held, so no other sweep can take the record in between.
        if (settled) ::unlink(record.path.c_str());
        ::close(record.fd);
    }
    return removed;
}

// Returns an empty string on success and the reason otherwise. In the error cases the target has
// not been replaced.
wxString replaceWithEncodedFile(const wxString& encoded, const wxString& target) {
    const std::string from = fileNameBytes(encoded), to = fileNameBytes(target);
    // A movie is never empty: an encoder that wrote nothing (or wrote under another name) costs no old file.
    struct stat made {};
    if (::stat(from.c_str(), &made) != 0) return systemErrorText(errno);
    if (made.st_size == 0) return localizeWx("med.FileProduction.nothingencoded", "the encoder wrote nothing into it");
    struct stat old {};
    // Renaming over a file the user may not write would replace it all the same.
    if (::stat(to.c_str(), &old) == 0 && S_ISREG(old.st_mode) && ::access(to.c_str(), W_OK) != 0)
        return systemErrorText(EACCES);
    // The new file takes over the old permission bits before the rename, so the target never shows
    // up with others: a file of mode 0640 stays 0640.
    if (::stat(to.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::chmod(from.c_str(), old.st_mode & 07777);
    // One rename in the same folder: the name holds the old file or the new one, never a part.
    if (std::rename(from.c_str(), to.c_str()) != 0) return systemErrorText(errno);
    std::error_code ignored;
    // The companion follows only after the movie is in place, and a failure here does not turn the
    // result into an error.
    if (std::filesystem::exists(from + ".metadata", ignored))
        std::filesystem::rename(from + ".metadata", to + ".metadata", ignored);
    return wxString();
}

bool produceVideoFile(const SVideoFileJob& job, const VideoFileRunner& run) {
    if (!job.profile || !job.format || !job.bitrate) throw CError(CError::kInternal, "the produce wizard gave no profile");
    // What killed productions left beside their targets, then this run's own sibling; whatever ends the run,
    // it goes, and after the replacement there is nothing under its name.
    removeAbandonedEncodingSiblings(job.tempDir);
    // Declared before the builder and the encoder, so it is destroyed after them and the file is
    // deleted only once they are gone, also when an exception is thrown.
    const CReservedSibling sibling(job.outputPath, job.tempDir);
    if (sibling.path().empty()) throw CError(CError::kInternal, sibling.error());
    const wxString encodedPath = sibling.path();
    // The encoder is given the hidden file as its output; the real target only served to derive
    // that name.
    const vesk::P<vesk::IURI> output = vesk::uriFromPath(fromWx(encodedPath));
    const vesk::P<vesk::IURI> temp = vesk::uriFromPath(fromWx(job.tempDir));
    const std::string videoExtension =
        job.profile->getVideoCount() > 0 ? job.profile->getVideo(0)->getExtension() : "";
    const std::string audioExtension =
        job.profile->getAudioCount() > 0 ? job.profile->getAudio(0)->getExtension() : "";

    std::vector<wxString> lines;
    vesk::P<mge::IGraphBuilderFactory> factory = mge::moviedisc_kmf2::createGraphBuilderFactory(nullptr, nullptr);
    lines.push_back(wxString::FromUTF8(job.format->getText()));
    lines.push_back(wxString::Format("   Extensions: Video=%s, Audio=%s", wxString::FromUTF8(videoExtension),
                                     wxString::FromUTF8(audioExtension)));
    const int width = job.bitrate->getVideoQuality() ? job.bitrate->getVideoQuality()->getWidth() : 0;
    // Two passes need both the job's wish to show the first one and a width and quality that call
    // for it. Without a video quality the width counts as 0.
    const bool twoPass = job.showsFirstPass && isTwoPassEncoding(width, job.quality);
    vesk::P<mge::IGraphBuilder> builder = factory->createElementaryStreamGraphBuilder(
        true, output, vesk::String::fromStdString(videoExtension), vesk::String::fromStdString(audioExtension), temp,
        twoPass, job.format->getType() == kFormatM2ts);

    SEncoderTexts texts;
    texts.video = job.videoText.utf8_string();
    texts.audio = job.audioText.utf8_string();
    texts.filterUri = wxutil::pathToURI(job.filterDir).utf8_string();
    texts.animationsUri = wxutil::pathToURI(job.animationsDir).utf8_string();
    std::vector<mge::VideoEncoderInfo> video{makeVideoEncoderInfo(
        *job.bitrate, job.format->getType(), texts,
        job.listener ? job.listener(twoPass) : vesk::P<moviedisc::kmfstatus::IProcessListener>())};
    std::vector<mge::AudioEncoderInfo> audio{makeAudioEncoderInfo(*job.bitrate, texts)};
    for (const wxString& line : encoderProfileLines(video[0], audio[0])) lines.push_back(line);
    // Logged before the encoder is created, so the chosen profile is in the log even if that step
    // fails.
    if (job.log) {
        job.log("Selectedprofile");
        for (const wxString& line : lines) job.log(line);
    }
    vesk::P<mge::IEncoder> encoder = builder->createEncoder(video, audio, nullptr);
    if (!encoder) throw CError(CError::kInternal, "no encoder for the profile");
    // The builder and the encoder are lent for the duration of the call only. The runner must not
    // keep references to them, and its result is passed on unchanged.
    return run(*builder, *encoder, twoPass, output);
}

}  // namespace med
