/*
 * Finds a date for a picture, asking the picture's metadata first and the file system second. Both
 * routes end in a wxDateTime, where an invalid value means no date could be had and the current
 * time means the picture could not be read.
 */
#include "graphics/ImageCreationDate.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "graphics/PhotoLoading.h"
#include "vesk/gui/win32/WxFileNames.h"

namespace graphics {

namespace {

std::u16string widePath(const wxFileName& file) {
    wxMBConvUTF16 utf16;
    const wxCharBuffer bytes = file.GetFullPath().mb_str(utf16);
    return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.length() / 2);
}

// A form that does not match gives an invalid date. The end position is not looked at, so text
// left over after the seconds does not spoil a match.
wxDateTime parseRecordedDate(const wxString& text) {
    wxDateTime date;
    wxString::const_iterator end;
    if (text.empty() || !date.ParseFormat(text, "%Y:%m:%d %H:%M:%S", &end)) return wxDateTime();
    return date;
}

}  // namespace

wxDateTime getImageCreationDate(const wxFileName& file) {
    try {
        const auto reader = freeimage::createReader(widePath(file));
        if (!reader) return wxDateTime::Now();
        reader->readMetadata();
        const auto* plain = dynamic_cast<freeimage::CFreeImageReader*>(reader.get());
        if (plain && !plain->metadataFound()) return wxDateTime::Now();
        const char* recorded = reader->getDateTime();
        if (recorded && *recorded) return parseRecordedDate(wxString(recorded, wxConvISO8859_1));
        // The file's own time, written as a date text, rarely fits the recorded form: no date then.
        const wxDateTime created = getFileCreationTime(file);
        return created.IsValid() ? parseRecordedDate(created.Format()) : wxDateTime();
    } catch (...) {
        // An exception from the reader ends here, so a damaged picture gives the current time
        // instead of reaching the caller.
        return wxDateTime::Now();
    }
}

wxDateTime getFileCreationTime(const wxFileName& file) {
    const std::string path = vesk::gui::win32::fileNameBytes(file.GetFullPath());
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) == 0) {
        // The returned mask tells which fields were really filled in; asking for the birth time
        // does not guarantee it.
        const struct statx_timestamp& when = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
        return wxDateTime(time_t(when.tv_sec)) + wxTimeSpan::Milliseconds(when.tv_nsec / 1000000);
    }
    // Reached when statx fails, for instance on a kernel without it; plain stat knows no birth
    // time.
    struct stat plain {};
    if (::stat(path.c_str(), &plain) != 0) return wxDateTime();
    return wxDateTime(time_t(plain.st_mtim.tv_sec)) + wxTimeSpan::Milliseconds(plain.st_mtim.tv_nsec / 1000000);
}

}  // namespace graphics
