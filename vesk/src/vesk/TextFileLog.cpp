/*
 * Formats log entries and writes them to a stream under a mutex. A disk path is opened through a
 * chain of checks on its folder and on the opened file, and the file is emptied only once these
 * pass; other locations go through the general stream opener. The level shorthands all end in log,
 * which filters, fills in the line format, writes and flushes where needed.
 */
#include "vesk/TextFileLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "vesk/Exception.h"
#include "vesk/StreamManager.h"
#include "vesk/StringFormat.h"
#include "vesk/System.h"
#include "vesk/TextFile.h"
#include "vesk/Time.h"
#include "vesk/win32/DiskStream.h"

namespace vesk {

namespace {

// Always throws, so the checks below can go on as if their condition held.
[[noreturn]] void refuse(const std::string& path, const std::string& why, const IURI& uri) {
    throw CFileAccessDeniedError(
        String::fromStdString("The log file '" + path + "' cannot be used safely: " + why), &uri);
}

// The folder is made private when missing; an existing one must be a real folder of ours.
void checkFolder(const std::string& folder, const IURI& uri) {
    if (folder.empty()) return;
    // Only the last folder is created; a missing parent gives ENOENT and is reported as not found.
    // EEXIST is no failure, but what exists must still pass the checks below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (errno == ENOENT) throw CFileNotFoundError(&uri);
        refuse(folder, std::strerror(errno), uri);
    }
    struct stat st {};
    // lstat looks at the entry itself, so a link to a folder fails the S_ISDIR test.
    if (::lstat(folder.c_str(), &st) != 0) refuse(folder, std::strerror(errno), uri);
    if (!S_ISDIR(st.st_mode)) refuse(folder, "the folder is not a folder", uri);
    if (st.st_uid != ::geteuid()) refuse(folder, "the folder belongs to another user", uri);
}

P<IOutStream> openPrivateLog(const std::string& path, const IURI& uri) {
    size_t slash = path.rfind('/');
    // "logs/a.txt" checks "logs" and "/a.txt" checks "/". A bare name gives an empty folder, which
    // skips the check.
    checkFolder(slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash), uri);
    int fd;
    do {
        // There is no O_TRUNC, since the file must keep its content until it has been checked.
        // O_NOFOLLOW turns a link in the last place into ELOOP. O_NONBLOCK keeps the open from
        // hanging on a pipe without a reader and is cleared once the checks have passed.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ELOOP) refuse(path, "it is a link", uri);
        if (errno == ENOENT) throw CFileNotFoundError(&uri);
        if (errno == EACCES || errno == EPERM) throw CFileAccessDeniedError(&uri);
        throw CFileError(String::fromStdString(std::strerror(errno)), &uri);
    }
    struct stat st {};
    std::string problem;
    // The checks use the descriptor, not the path, so they concern the very file that will be
    // written even if the name is changed meanwhile. The first failure ends the chain, and
    // truncation comes last so that a refused file keeps its content. A mode of 0644 has bits in
    // 077 and is narrowed to 0600. The lock is shared: several holders can coexist, and an
    // exclusive one elsewhere leads to refusal.
    if (::fstat(fd, &st) != 0)
        problem = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        problem = "it is not a plain file";
    else if (st.st_uid != ::geteuid())
        problem = "it belongs to another user";
    else if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0)
        problem = std::strerror(errno);
    else if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        problem = "it is locked by another program";
    else if (::ftruncate(fd, 0) != 0)
        problem = std::strerror(errno);
    if (!problem.empty()) {
        ::close(fd);
        // Throws, which is why the descriptor is closed first; the reason was already saved as
        // text, so close cannot disturb errno.
        refuse(path, problem, uri);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return adopt<IOutStream>(new win32::CDiskStream(fd, path, &uri, false));
}

}  // namespace

CTextFileLog::CTextFileLog(const IURI& uri, const String&, bool flushEveryLine)
    : m_mutex(createMutex()), m_uri(uri.clone()), m_flush(flushEveryLine), m_format(kDefaultFormat) {
    std::string path;
    if (win32::diskPathFromURI(uri, path))
        m_stream = openPrivateLog(path, uri);
    else
        m_stream = openOutStream(uri, 1, 2, false);
}

CTextFileLog::~CTextFileLog() {
    try {
        if (m_stream && !m_stream->isClosed()) m_stream->flush();
    } catch (...) {
        // A destructor cannot report a failed flush.
    }
}

String CTextFileLog::levelName(int32_t level) {
    switch (level) {
        case kLogDebug: return String(u"DEBUG");
        case kLogInfo: return String(u"INFO");
        case kLogWarning: return String(u"WARNING");
        case kLogError: return String(u"ERROR");
        default: return String(u"UNKNOWN");
    }
}

String CTextFileLog::timeText(int64_t time) {
    ITimeManager* clock = getGlobal<ITimeManager>().get();
    // -1 is reserved for "now" and cannot stand for a real time.
    if (time == -1) time = clock->now();
    SDateTime local = clock->toLocalTime(time);
    CStringFormat format(String(u"%02d:%02d:%02d"));
    format % local.hour % local.minute % local.second;
    return format.toString();
}

// The component is ignored: one format serves the whole log.
void CTextFileLog::setLineFormat(const String&, const String& format) { m_format = format; }

void CTextFileLog::setLevel(int32_t level) {
    CMutexLock lock(m_mutex);
    m_level = level;
}

int32_t CTextFileLog::getLevel() {
    CMutexLock lock(m_mutex);
    return m_level;
}

void CTextFileLog::log(int32_t level, const String& component, const String& text, int64_t time) {
    // Held through filtering, formatting and writing, so entries from several threads cannot mix
    // within a line.
    CMutexLock lock(m_mutex);
    // An entry exactly at the threshold is written.
    if (level < m_level) return;
    // The text goes in last, so a %COMPONENT% inside a message stays as it is. With the default
    // format, component "net" and text "up" give a line like "09:05:07 [INFO] net: up".
    String line = m_format.replaceStrings(String(u"%TIMESTAMP%"), timeText(time))
                      .replaceStrings(String(u"%LOGLEVEL%"), levelName(level))
                      .replaceStrings(String(u"%COMPONENT%"), component.isNull() ? String::makeEmpty() : component)
                      .replaceStrings(String(u"%LOG%"), text.isNull() ? String::makeEmpty() : text);
    line += getGlobal<ISystem>()->getLineSeparator();
    String utf8 = line.toUTF8Unterminated();
    // Each line reaches the file at once (the stream keeps no buffer), so a crash loses none; an error is
    // also made durable at once, the rest when the log closes.
    m_stream->write(utf8->getBuffer(), utf8->getByteLength());
    if (m_flush || level >= kLogError) m_stream->flush();
}

// The shorthands pass -1, so the time is taken inside log, once the lock is held.
void CTextFileLog::debug(const String& component, const String& text) { log(kLogDebug, component, text, -1); }
void CTextFileLog::info(const String& component, const String& text) { log(kLogInfo, component, text, -1); }
void CTextFileLog::warning(const String& component, const String& text) { log(kLogWarning, component, text, -1); }
void CTextFileLog::error(const String& component, const String& text) { log(kLogError, component, text, -1); }
void CTextFileLog::error(const String& component, const CException& exception) {
    // Only the text of the exception is recorded.
    log(kLogError, component, exception.getText(), -1);
}

}  // namespace vesk
